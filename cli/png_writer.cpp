#include "png_writer.h"

#include <spng.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Where the encoder's bytes go, and why the first write that failed did.
struct FileSink {
    std::FILE* file;
    int failure = 0;
};

int WriteToFile(spng_ctx*, void* user, void* data, size_t length)
{
    FileSink& sink = *static_cast<FileSink*>(user);
    errno = 0;
    if (std::fwrite(data, 1, length, sink.file) == length)
        return 0;
    sink.failure = errno != 0 ? errno : EIO;
    return SPNG_IO_ERROR;
}

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}

bool EncodePng(const PngRows& picture, int32_t scale, std::FILE* out, std::string& error)
{
    const std::unique_ptr<spng_ctx, SpngContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        error = "out of memory";
        return false;
    }
    spng_ihdr ihdr = {};
    const bool oneBit = picture.colours == PngColours::OneBit;
    ihdr.width = picture.width * static_cast<uint32_t>(scale);
    ihdr.height = picture.height * static_cast<uint32_t>(scale);
    ihdr.bit_depth = oneBit ? 1 : 8;
    ihdr.color_type = oneBit ? SPNG_COLOR_TYPE_GRAYSCALE : SPNG_COLOR_TYPE_TRUECOLOR;
    FileSink sink{out};
    int status = spng_set_png_stream(ctx.get(), WriteToFile, &sink);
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
    const size_t wideBytes = oneBit ? (static_cast<size_t>(ihdr.width) + 7) / 8 : 3 * static_cast<size_t>(ihdr.width);
    std::vector<uint8_t> wide(wideBytes);
    for (uint32_t y = 0; y < picture.height && status == 0; ++y) {
        const uint8_t* row = picture.data + y * picture.rowBytes;
        if (scale > 1) {
            WidenRow(picture, row, scale, wide);
            row = wide.data();
        }
        for (int32_t i = 0; i < scale && status == 0; ++i)
            status = spng_encode_row(ctx.get(), row, wideBytes);
    }
    if (status != 0 && status != SPNG_EOI) {
        error = sink.failure != 0 ? std::strerror(sink.failure) : spng_strerror(status);
        return false;
    }
    return true;
}
