"""Pictures shipped as PNG files turned into one-bit bitmaps, as firmware makers convert them."""

from PIL import Image, ImageFilter, ImageOps

METHODS = ("threshold", "dither", "silhouette", "outline")


def load_gray(path):
    """Luminance on a white background, and the picture's coverage (its alpha)."""
    image = Image.open(path)
    image.load()
    rgba = image.convert("RGBA")
    white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    gray = Image.alpha_composite(white, rgba).convert("L")
    return gray, rgba.getchannel("A")


def one_bit(path, width, method, height=None):
    """The picture scaled to `width` pixels (keeping its aspect unless `height` is given) and
    made one-bit: 1 is a black pixel."""
    gray, alpha = load_gray(path)
    if height is None:
        height = max(1, round(gray.height * width / gray.width))
    gray = gray.resize((width, height), Image.LANCZOS)
    alpha = alpha.resize((width, height), Image.LANCZOS)
    if method == "threshold":
        mono = gray.point(lambda v: 255 if v < 128 else 0)
    elif method == "dither":
        mono = ImageOps.invert(gray).convert("1")
    elif method == "silhouette":
        mono = alpha.point(lambda v: 255 if v >= 128 else 0)
    else:
        edges = alpha.point(lambda v: 255 if v >= 128 else 0).filter(ImageFilter.FIND_EDGES)
        mono = edges.point(lambda v: 255 if v >= 128 else 0)
    pixels = mono.convert("L").tobytes()
    return [[1 if pixels[y * width + x] else 0 for x in range(width)] for y in range(height)]


def ink_share(bitmap):
    total = sum(len(row) for row in bitmap)
    return sum(map(sum, bitmap)) / total if total else 0.0
