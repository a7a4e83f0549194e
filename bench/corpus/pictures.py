"""Pictures shipped as PNG files turned into one-bit bitmaps, as firmware makers convert them."""

import functools

from PIL import Image, ImageFilter, ImageOps

# How often each conversion is used: most LCD art is drawn or thresholded, a photo now and then dithered.
METHOD_WEIGHTS = {"threshold": 4, "dither": 1, "silhouette": 2, "outline": 2}
DITHERS = ("dither", "ordered")  # error diffusion (Floyd-Steinberg) and ordered (Bayer) dithering
BAYER_4 = (0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5)
LOADED_SIDE = 1600  # larger pictures are shrunk once when loaded, as no picture here is wider than 616


def choose_method(rng, opaque=False):
    """A conversion for a picture; silhouette and outline need a picture with transparency."""
    methods = ("threshold", "dither") if opaque else tuple(METHOD_WEIGHTS)
    return rng.choices(methods, [METHOD_WEIGHTS[m] for m in methods])[0]


@functools.lru_cache(maxsize=16)
def load_gray(path):
    """Luminance on a white background, and the picture's coverage (its alpha)."""
    image = Image.open(path)
    image.load()
    if max(image.size) > LOADED_SIDE:
        image.thumbnail((LOADED_SIDE, LOADED_SIDE), Image.LANCZOS)
    rgba = image.convert("RGBA")
    white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    gray = Image.alpha_composite(white, rgba).convert("L")
    return gray, rgba.getchannel("A")


def solid_part(alpha):
    """Where the picture covers its background: at least half as opaque as its most opaque
    pixel, so that a half-transparent drawing keeps its shape."""
    half = max(1, (alpha.getextrema()[1] + 1) // 2)
    return alpha.point(lambda v: 255 if v >= half else 0)


def mean_of_solid(gray, solid):
    """The mean luminance of the picture's own pixels: pale pictures keep their shapes, and a
    picture of one colour becomes its silhouette."""
    shown = [g for g, c in zip(gray.tobytes(), solid.tobytes()) if c]
    return sum(shown) / len(shown) if shown else 128


def centre_box(size, aspect):
    """The largest box of the given aspect (width / height) in the middle of a picture."""
    width, height = size
    if width > height * aspect:
        cut = round(height * aspect)
        return ((width - cut) // 2, 0, (width - cut) // 2 + cut, height)
    cut = round(width / aspect)
    return (0, (height - cut) // 2, width, (height - cut) // 2 + cut)


def one_bit(path, width, method, height=None):
    """The picture scaled to `width` pixels and made one-bit (1 is black): keeping its aspect,
    or cut to fill `height` rows when that is given, as a splash screen is."""
    gray, alpha = load_gray(path)
    if height is None:
        height = max(1, round(gray.height * width / gray.width))
    else:
        box = centre_box(gray.size, width / height)
        gray, alpha = gray.crop(box), alpha.crop(box)
    gray = gray.resize((width, height), Image.LANCZOS, reducing_gap=3)
    alpha = alpha.resize((width, height), Image.LANCZOS, reducing_gap=3)
    solid = solid_part(alpha)
    if method == "threshold":
        level = mean_of_solid(gray, solid)
        shades = gray.tobytes()
        pixels = bytes(c and shades[i] <= level for i, c in enumerate(solid.tobytes()))
    elif method == "dither":
        pixels = ImageOps.invert(ImageOps.autocontrast(gray, cutoff=1)).convert("1").convert("L").tobytes()
    elif method == "ordered":
        dark = ImageOps.invert(ImageOps.autocontrast(gray, cutoff=1)).tobytes()
        pixels = bytes(dark[i] * 16 > 255 * BAYER_4[(i // width % 4) * 4 + i % width % 4] + 127
                       for i in range(width * height))
    elif method == "silhouette":
        pixels = solid.tobytes()
    else:
        pixels = solid.filter(ImageFilter.FIND_EDGES).point(lambda v: 255 if v >= 128 else 0).tobytes()
    return [[1 if v else 0 for v in pixels[y * width:(y + 1) * width]] for y in range(height)]


def ink_share(bitmap):
    total = sum(len(row) for row in bitmap)
    return sum(map(sum, bitmap)) / total if total else 0.0
