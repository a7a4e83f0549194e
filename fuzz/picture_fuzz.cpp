// Regions of random small dumps in every layout, taken out as extract takes them, written as PBM
// and PNG and read back as put reads them: the unchanged picture stores the region's bytes back
// exactly, and a picture cut to fewer rows changes only the pixels it covers. Arbitrary bytes
// are read as a picture file too, which must fail cleanly or give a picture of its stated size.
#include "fuzz_input.h"
#include "layout.h"
#include "picture_files.h"
#include "picture_reader.h"
#include "region_edit.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t MAX_DUMP = 4096;

std::string PngFile(const RegionPicture& picture)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    std::string error;
    const bool encoded = EncodePng(PictureRows(picture), 1, out, error);
    std::fclose(out);
    std::string file(buffer, size);
    std::free(buffer);
    if (!encoded)
        Fail();
    return file;
}

RegionPicture ReadBack(const std::string& file)
{
    RegionPicture picture;
    std::string error;
    if (!ParsePicture(file, false, picture, error))
        Fail();
    return picture;
}

void CheckArbitraryPicture(const uint8_t* data, size_t size, bool threshold)
{
    RegionPicture picture;
    std::string error;
    if (ParsePicture(std::string(reinterpret_cast<const char*>(data), size), threshold, picture, error) &&
        picture.ink.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        Fail();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint32_t mode = input.Take(1);
    if (mode % 8 == 0) {
        CheckArbitraryPicture(input.Rest(), input.RestSize(), mode & 16);
        return 0;
    }
    const int32_t layout = static_cast<int32_t>(input.Take(1) % LAYOUT_COUNT);
    const int32_t width = static_cast<int32_t>(1 + input.Take(1) % 48);
    const bool invert = mode & 8;
    const uint32_t offsetPick = input.Take(2);
    const uint32_t lengthPick = input.Take(2);
    const uint32_t rowsPick = input.Take(1);
    const std::vector<uint8_t> dump(input.Rest(), input.Rest() + std::min(input.RestSize(), MAX_DUMP));
    if (dump.empty())
        return 0;

    RegionShape shape{static_cast<int64_t>(offsetPick % dump.size()), 0, width, layout};
    shape.length = 1 + lengthPick % static_cast<int64_t>(dump.size() - static_cast<size_t>(shape.offset));
    // put takes whole rows of cells, which must end inside the dump.
    shape.length = RegionRows(shape) * RowBytes(*FindCellLayout(layout), width);
    if (shape.offset + shape.length > static_cast<int64_t>(dump.size()))
        return 0;
    const std::vector<uint8_t> region(dump.begin() + shape.offset, dump.begin() + shape.offset + shape.length);

    const RegionPicture picture = ExtractedPicture(dump, shape, invert);
    for (const std::string& file : {PbmFile(picture), PngFile(picture)}) {
        const RegionPicture read = ReadBack(file);
        if (read.width != picture.width || read.height != picture.height || read.ink != picture.ink)
            Fail();
        if (EditedRegion(dump, shape, read, invert) != region)
            Fail();
    }

    // The top rows drawn anew, every pixel flipped: those change, the rest stay.
    RegionPicture top = picture;
    top.height = static_cast<int32_t>(1 + rowsPick % static_cast<uint32_t>(picture.height));
    top.ink.resize(static_cast<size_t>(top.width) * static_cast<size_t>(top.height));
    for (uint8_t& pixel : top.ink)
        pixel = pixel ? 0 : 1;
    std::vector<uint8_t> edited = dump;
    const std::vector<uint8_t> stored = EditedRegion(dump, shape, ReadBack(PbmFile(top)), invert);
    std::copy(stored.begin(), stored.end(), edited.begin() + shape.offset);
    const RegionPicture after = ExtractedPicture(edited, shape, invert);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (after.At(x, y) != (y < top.height ? !picture.At(x, y) : picture.At(x, y)))
                Fail();
    return 0;
}
