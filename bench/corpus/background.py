"""What lies between the graphics of a dump: real machine code, data, text and compressed blocks
of this machine, sound, padding, lookup tables and noise. Each set has processor families and
sounds of its own beside the common ones; the unseen set shares no binary with the others."""

import glob
import gzip
import hashlib
import lzma
import math
import os
import random
import re
import struct
import subprocess
import wave
import zlib

ELF_MAGIC = b"\x7fELF"
BINARY_FOLDERS = ("/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/lib/i386-linux-gnu")
ARM_FOLDER = "/usr/arm-linux-gnueabihf/lib"  # Thumb-2 code, as most LCD devices run
# Big-endian and other families, their own to each set: MIPS, PA-RISC and SPARC for training,
# PowerPC held out, s390x and m68k unseen.
FAMILY_FOLDERS = {"train": ("mips, hppa and sparc64 code", ("/usr/mips-linux-gnu/lib", "/usr/hppa-linux-gnu/lib",
                                                             "/usr/sparc64-linux-gnu/lib64")),
                  "heldout": ("powerpc code", ("/usr/powerpc-linux-gnu/lib",)),
                  "unseen": ("s390x and m68k code", ("/usr/s390x-linux-gnu/lib", "/usr/m68k-linux-gnu/lib"))}
SOUND_FOLDER = "/usr/share/sounds/sound-icons"  # recorded sounds, the unseen set's
SOUND_RATES = (8000, 11025, 16000, 22050)
TEXT_FOLDERS = ("/usr/share/common-licenses", "/usr/share/perl5", "/usr/share/dict")
BINARY_COUNT = 40
POOL_CAP = 24 << 20
SECTION_CAP = 2 << 20
COMPRESS_INPUT = 3 << 20


def elf_sections(path, wanted):
    """The named sections of an ELF file, as bytes; nothing when it is not one."""
    with open(path, "rb") as f:
        head = f.read(64)
        if len(head) < 64 or head[:4] != ELF_MAGIC or head[5] not in (1, 2):
            return {}
        wide, order = head[4] == 2, "<" if head[5] == 1 else ">"
        if wide:
            shoff, = struct.unpack_from(order + "Q", head, 0x28)
            shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", head, 0x3A)
        else:
            shoff, = struct.unpack_from(order + "I", head, 0x20)
            shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", head, 0x2E)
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
                name, kind, _, _, offset, size = struct.unpack_from(order + "IIQQQQ", entry)
            else:
                name, kind, _, _, offset, size = struct.unpack_from(order + "IIIIII", entry)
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


def read_binaries(paths, count, skip=0):
    """The code and the data sections of the first `count` ELF files among `paths`, past the
    first `skip` of them."""
    code, data = bytearray(), bytearray()
    for path in paths:
        if skip:
            skip -= bool(elf_sections(path, {".text"}))
            continue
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


def synthesised_sound(rng):
    """Tones and chords that die away, square beeps, plucked strings, sweeps and bursts of noise,
    as a device's beeps and chimes are made: 8-bit unsigned or 16-bit signed samples of either
    byte order."""
    rate = rng.choice(SOUND_RATES)
    samples = []
    for _ in range(rng.randint(2, 6)):
        length = int(rate * rng.uniform(0.05, 0.6))
        shape = rng.choice(("tone", "chord", "sweep", "noise", "square", "pluck"))
        notes = [rng.uniform(200, 2000) for _ in range(3 if shape == "chord" else 1)]
        decay = rng.uniform(2, 12)
        string = [rng.uniform(-1, 1) for _ in range(max(2, int(rate / notes[0])))]
        for i in range(length):
            t = i / rate
            if shape == "noise":
                value = rng.uniform(-1, 1)
            elif shape == "sweep":
                value = math.sin(2 * math.pi * notes[0] * t * (1 + 2 * t))
            elif shape == "square":
                value = 1.0 if (notes[0] * t) % 1 < 0.5 else -1.0
            elif shape == "pluck":  # a string of noise, averaged round and round (Karplus-Strong)
                k = i % len(string)
                string[k] = 0.5 * (string[k] + string[k - 1])
                value = string[k]
            else:
                value = sum(math.sin(2 * math.pi * f * t) for f in notes) / len(notes)
            samples.append(value * math.exp(-decay * t) * 0.9)
    kind = rng.choice(("u8", "le16", "be16"))
    if kind == "u8":
        return bytes(round(127.5 + 127 * v) for v in samples)
    return struct.pack(f"{'<' if kind == 'le16' else '>'}{len(samples)}h", *(round(32767 * v) for v in samples))


def sox_sounds():
    """Plucked strings, sweeps and filtered noise made by sox, in the sample formats devices play:
    8-bit unsigned, 16-bit signed of either byte order; repeatable (-R), as its noise is random."""
    sounds = []
    effects = (["synth", "1.5", "pluck", "C4", "pluck", "E4"], ["synth", "1", "sine", "300-3000"],
               ["synth", "0.8", "pinknoise", "fade", "0", "0.8", "0.7"], ["synth", "1.2", "square", "440", "tremolo", "6"],
               ["synth", "1", "trapezium", "220-880", "reverb"], ["synth", "0.6", "brownnoise", "lowpass", "800"])
    formats = (["-e", "unsigned", "-b", "8"], ["-e", "signed", "-b", "16", "-L"], ["-e", "signed", "-b", "16", "-B"])
    for i, effect in enumerate(effects):
        for j, fmt in enumerate(formats):
            rate = str(SOUND_RATES[(i + j) % len(SOUND_RATES)])
            done = subprocess.run(["sox", "-R", "-n", "-r", rate, "-c", "1", *fmt, "-t", "raw", "-", *effect],
                                  capture_output=True)
            if done.returncode != 0:
                raise SystemExit("sox failed: run tools/setup test")
            sounds.append(done.stdout)
    return b"".join(sounds)


def recorded_sounds():
    """The samples of the sound files of a package, as they are stored."""
    frames = bytearray()
    for path in sorted(glob.glob(os.path.join(SOUND_FOLDER, "*.wav"))):
        with wave.open(path) as w:
            frames += w.readframes(w.getnframes())
    if not frames:
        raise SystemExit(f"no sounds under {SOUND_FOLDER}: run tools/setup test")
    return bytes(frames)


class Pools:
    """Large buffers of real bytes, made once per run for the sets asked for; segments are slices
    of them."""

    def __init__(self, set_names):
        ordered = candidate_binaries(BINARY_FOLDERS)
        self.code, self.data = read_binaries(ordered, BINARY_COUNT)
        self.arm_code, arm_data = read_binaries(candidate_binaries([ARM_FOLDER]), BINARY_COUNT)
        if not self.arm_code:
            raise SystemExit(f"no ARM binaries under {ARM_FOLDER}: run tools/setup test")
        self.data += arm_data
        self.family, self.family_data, self.sound = {}, {}, {}
        for set_name in set_names:
            name, folders = FAMILY_FOLDERS[set_name]
            code, data = read_binaries(candidate_binaries(folders), BINARY_COUNT)
            if not code:
                raise SystemExit(f"no {name} under {folders[0]}: run tools/setup test")
            self.family[set_name], self.family_data[set_name] = code, data
        if "train" in set_names:
            self.sound["train"] = b"".join(synthesised_sound(random.Random(f"sound:{i}")) for i in range(16))
        if "heldout" in set_names:
            self.sound["heldout"] = sox_sounds()
        if "unseen" in set_names:
            self.sound["unseen"] = recorded_sounds()
            self.unseen_code, self.unseen_data = read_binaries(ordered, BINARY_COUNT, skip=BINARY_COUNT)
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
                   ("text", 3), ("zeros", 8), ("ones", 6), ("table", 3), ("noise", 3), ("family code", 10),
                   ("family data", 5), ("sound", 6))


def segment(rng, pools, length, set_name="train"):
    """A background segment of about `length` bytes for a set: its kind and its bytes."""
    kinds, weights = zip(*SEGMENT_WEIGHTS)
    kind = rng.choices(kinds, weights)[0]
    if kind == "code":
        return kind, pools.slice(rng, pools.unseen_code if set_name == "unseen" else pools.code, length, 16)
    if kind == "arm code":
        return kind, pools.slice(rng, pools.arm_code, length, 4)
    if kind == "data":
        return kind, pools.slice(rng, pools.unseen_data if set_name == "unseen" else pools.data, length, 8)
    if kind == "family code":
        return FAMILY_FOLDERS[set_name][0], pools.slice(rng, pools.family[set_name], length, 4)
    if kind == "family data":
        return FAMILY_FOLDERS[set_name][0].replace("code", "data"), pools.slice(rng, pools.family_data[set_name], length, 8)
    if kind == "sound":
        return "sound", pools.slice(rng, pools.sound[set_name], length, 2)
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
