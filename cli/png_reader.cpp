/*
 * Decodes a PNG held in memory to RGBA with libspng. One status runs through the calls, so the
 * first failure skips the rest and supplies the error text, and the caller's picture is assigned
 * only on success.
 */
#include "png_reader.h"

#include <spng.h>

#include <memory>

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}

PngDecoding DecodePngToRgba(const std::string& file, uint64_t maxPixels, RgbaPicture& picture, std::string& error)
{
    const std::unique_ptr<spng_ctx, SpngContextDeleter> ctx(spng_ctx_new(0));
    spng_ihdr ihdr = {};
    size_t size = 0;
    int status = ctx ? spng_set_png_buffer(ctx.get(), file.data(), file.size()) : SPNG_EMEM;
    if (status == 0)
        status = spng_get_ihdr(ctx.get(), &ihdr);
    // Tested on the header alone, before any pixel memory is allocated, and in 64 bits because the
    // product of two 32-bit sides can wrap. The error text is left untouched.
    if (status == 0 && uint64_t{ihdr.width} * ihdr.height > maxPixels)
        return PngDecoding::TooLarge;
    if (status == 0)
        status = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    std::vector<uint8_t> pixels(status == 0 ? size : 0);
    // The flag applies a tRNS chunk to alpha; without it such pixels would come out opaque.
    if (status == 0)
        status = spng_decode_image(ctx.get(), pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (status != 0) {
        error = spng_strerror(status);
        return PngDecoding::Unreadable;
    }
    picture = {ihdr.width, ihdr.height, std::move(pixels)};
    return PngDecoding::Decoded;
}
