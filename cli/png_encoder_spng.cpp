#include "png_writer.h"

#include <spng.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace {

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}

bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error)
{
    const std::unique_ptr<spng_ctx, SpngContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        error = "out of memory";
        return false;
    }
    spng_ihdr ihdr = {};
    ihdr.width = static_cast<uint32_t>(PICTURE_WIDTH * scale);
    ihdr.height = static_cast<uint32_t>(PICTURE_HEIGHT * scale);
    ihdr.bit_depth = 1;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    int status = spng_set_png_file(ctx.get(), out);
    if (status == 0)
        status = spng_set_ihdr(ctx.get(), &ihdr);
    // Filters do not help one-bit rows, as the PNG format itself advises.
    if (status == 0)
        status = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
    // zlib's fastest level keeps one-bit pages within 3 % of its default level's size in about 15 %
    // less time; scaled pages repeat every row and pixel, which only the default level finds.
    if (status == 0)
        status = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL,
                                 scale == 1 ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION);
    if (status == 0)
        status = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const size_t wideBytes = (static_cast<size_t>(ihdr.width) + 7) / 8;
    std::vector<uint8_t> wide(wideBytes);
    for (int32_t y = 0; y < PICTURE_HEIGHT && status == 0; ++y) {
        const uint8_t* row = picture.Row(y);
        if (scale > 1) {
            WidenRow(row, scale, wide);
            row = wide.data();
        }
        for (int32_t i = 0; i < scale && status == 0; ++i)
            status = spng_encode_row(ctx.get(), row, wideBytes);
    }
    if (status != 0 && status != SPNG_EOI) {
        error = spng_strerror(status);
        return false;
    }
    return true;
}

