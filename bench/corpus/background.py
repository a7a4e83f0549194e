"""What lies between the graphics of a dump: real machine code, data, text and compressed blocks
of this machine, padding, lookup tables and noise."""

import gzip
import hashlib
import lzma
import math
import os
import re
import struct
import zlib

ELF_MAGIC = b"\x7fELF"
BINARY_FOLDERS = ("/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/lib/i386-linux-gnu")
ARM_FOLDER = "/usr/arm-linux-gnueabihf/lib"  # Thumb-2 code, as most LCD devices run
TEXT_FOLDERS = ("/usr/share/common-licenses", "/usr/share/perl5", "/usr/share/dict")
BINARY_COUNT = 40
POOL_CAP = 24 << 20
SECTION_CAP = 2 << 20
COMPRESS_INPUT = 3 << 20


def elf_sections(path, wanted):
    """The named sections of an ELF file, as bytes; nothing when it is not one."""
    with open(path, "rb") as f:
        head = f.read(64)
        if len(head) < 64 or head[:4] != ELF_MAGIC or head[5] != 1:
            return {}
        wide = head[4] == 2
        if wide:
            shoff, = struct.unpack_from("<Q", head, 0x28)
            shentsize, shnum, shstrndx = struct.unpack_from("<HHH", head, 0x3A)
        else:
            shoff, = struct.unpack_from("<I", head, 0x20)
            shentsize, shnum, shstrndx = struct.unpack_from("<HHH", head, 0x2E)
        if not shnum or shstrndx >= shnum:
            return {}
        f.seek(shoff)
        table = f.read(shentsize * shnum)
        headers = []
        for i in range(shnum):
            entry = table[i * shentsize:(i + 1) * shentsize]
            if len(entry) < shentsize:
                return {}
            if wide:
                name, kind, _, _, offset, size = struct.unpack_from("<IIQQQQ", entry)
            else:
                name, kind, _, _, offset, size = struct.unpack_from("<IIIIII", entry)
            headers.append((name, kind, offset, size))
        _, _, names_offset, names_size = headers[shstrndx]
        f.seek(names_offset)
        names = f.read(names_size)
        found = {}
        for name, kind, offset, size in headers:
            label = names[name:names.find(b"\0", name)].decode("ascii", "replace")
            if label in wanted and kind != 8:  # 8: no bits in the file
                f.seek(offset)
                found[label] = f.read(min(size, SECTION_CAP))
        return found


def candidate_binaries(folders):
    """Files that may be ELF binaries, in an order that other packages on the machine hardly
    change (by a hash of the path), so that the corpus stays much the same from machine to machine."""
    paths = []
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for entry in os.scandir(folder):
            if entry.is_file(follow_symlinks=False) and 64 << 10 <= entry.stat().st_size <= 32 << 20:
                paths.append(entry.path)
    return sorted(paths, key=lambda p: hashlib.sha1(p.encode()).digest())


def read_binaries(paths, count):
    """The code and the data sections of the first `count` ELF files among `paths`."""
    code, data = bytearray(), bytearray()
    for path in paths:
        if count == 0 or len(code) > POOL_CAP:
            break
        sections = elf_sections(path, {".text", ".rodata", ".data", ".rela.dyn", ".dynsym"})
        if ".text" not in sections:
            continue
        count -= 1
        code += sections.pop(".text")
        for part in sections.values():
            data += part
    return bytes(code), bytes(data)


def text_files():
    paths = []
    for folder in TEXT_FOLDERS:
        for root, _, files in sorted(os.walk(folder)):
            paths += [os.path.join(root, name) for name in sorted(files)]
    return paths


PRINTABLE_RUN = re.compile(rb"[\x20-\x7e]{5,}")


class Pools:
    """Large buffers of real bytes, made once per run; segments are slices of them."""

    def __init__(self):
        self.code, self.data = read_binaries(candidate_binaries(BINARY_FOLDERS), BINARY_COUNT)
        self.arm_code, arm_data = read_binaries(candidate_binaries([ARM_FOLDER]), BINARY_COUNT)
        if not self.arm_code:
            raise SystemExit(f"no ARM binaries under {ARM_FOLDER}: run tools/setup test")
        self.data += arm_data
        strings = PRINTABLE_RUN.findall(self.data)
        self.strings = b"\0".join(strings) + b"\0"
        prose = bytearray()
        for path in text_files():
            if len(prose) > COMPRESS_INPUT:
                break
            with open(path, "rb") as f:
                prose += f.read(256 << 10)
        self.prose = bytes(prose)
        mixed = self.code[:COMPRESS_INPUT // 2] + self.prose[:COMPRESS_INPUT // 2]
        self.deflated = zlib.compress(mixed, 6)
        self.gzipped = gzip.compress(self.data[:COMPRESS_INPUT // 2], 9, mtime=0)
        self.xz = lzma.compress(mixed[:COMPRESS_INPUT // 2], preset=1)

    def slice(self, rng, pool, length, align=1):
        if len(pool) <= length:
            return (pool * (length // max(1, len(pool)) + 1))[:length]
        start = rng.randrange(0, len(pool) - length) // align * align
        return pool[start:start + length]


def lookup_table(rng):
    """One of the tables firmware carries: sines, CRCs, gamma ramps, counters, exponentials."""
    kind = rng.choice(("sine8", "sine16", "crc32", "crc16", "gamma", "ramp8", "ramp16", "ramp32", "exp"))
    if kind == "sine8":
        n = rng.choice((64, 256, 1024))
        return kind, bytes(round(127.5 + 127.5 * math.sin(2 * math.pi * i / n)) for i in range(n))
    if kind == "sine16":
        n = rng.choice((256, 512, 1024))
        return kind, b"".join(struct.pack("<h", round(32767 * math.sin(2 * math.pi * i / n))) for i in range(n))
    if kind == "crc32":
        table = []
        for i in range(256):
            c = i
            for _ in range(8):
                c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
            table.append(c)
        return kind, struct.pack("<256I", *table)
    if kind == "crc16":
        table = []
        for i in range(256):
            c = i << 8
            for _ in range(8):
                c = ((c << 1) ^ 0x1021 if c & 0x8000 else c << 1) & 0xFFFF
            table.append(c)
        return kind, struct.pack("<256H", *table)
    if kind == "gamma":
        g = rng.choice((1.8, 2.2, 2.4, 1 / 2.2))
        return kind, bytes(round(255 * (i / 255) ** g) for i in range(256)) * rng.choice((1, 3))
    if kind == "exp":
        return kind, bytes(min(255, round(math.exp(i / 46))) for i in range(256))
    step = rng.choice((1, 2, 3, 4, 16))
    start = rng.randrange(0, 1 << 12)
    n = rng.choice((64, 256, 1024))
    if kind == "ramp8":
        return kind, bytes((start + i * step) & 0xFF for i in range(n))
    if kind == "ramp16":
        return kind, b"".join(struct.pack("<H", (start + i * step) & 0xFFFF) for i in range(n))
    return kind, b"".join(struct.pack("<I", start + i * step) for i in range(n))


SEGMENT_WEIGHTS = (("code", 14), ("arm code", 20), ("data", 20), ("deflate", 6), ("gzip", 3), ("xz", 5), ("strings", 9),
                   ("text", 3), ("zeros", 8), ("ones", 6), ("table", 3), ("noise", 3))


def segment(rng, pools, length):
    """A background segment of about `length` bytes: its kind and its bytes."""
    kinds, weights = zip(*SEGMENT_WEIGHTS)
    kind = rng.choices(kinds, weights)[0]
    if kind == "code":
        return kind, pools.slice(rng, pools.code, length, 16)
    if kind == "arm code":
        return kind, pools.slice(rng, pools.arm_code, length, 4)
    if kind == "data":
        return kind, pools.slice(rng, pools.data, length, 8)
    if kind == "deflate":
        return kind, pools.slice(rng, pools.deflated, length)
    if kind == "gzip":
        return kind, pools.slice(rng, pools.gzipped, length)
    if kind == "xz":
        return kind, pools.slice(rng, pools.xz, length)
    if kind == "strings":
        return kind, pools.slice(rng, pools.strings, length)
    if kind == "text":
        return kind, pools.slice(rng, pools.prose, length)
    if kind == "zeros":
        return kind, bytes(length)
    if kind == "ones":
        return kind, b"\xff" * length
    if kind == "table":
        name, table = lookup_table(rng)
        return f"table {name}", table
    return kind, rng.randbytes(length)
