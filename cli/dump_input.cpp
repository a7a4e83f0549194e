/*
 * Reads a dump, or a window of it, into a DumpBuffer, and works out how many bytes a drawn page
 * covers. Both loaders go through ReadSpan: a whole file is the span from 0 with the greatest
 * length allowed. The buffer is marked loaded only once the read has succeeded, so callers must
 * look at the result before they use the bytes.
 */
#include "dump_input.h"

#include "file_reading.h"
#include "layout.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>

namespace {

// DumpBuffer counts its bytes in an int32_t, and the casts below rely on this limit.
constexpr uint64_t MAX_DUMP_SIZE = std::numeric_limits<int32_t>::max();

bool ReadSpan(const std::string& path, uint64_t begin, uint64_t length, DumpBuffer& dump, uint32_t& dumpSize,
              std::string& error)
{
    InputFile file;
    if (!file.Open(path, error))
        return false;
    if (file.Size() > MAX_DUMP_SIZE) {
        error = path + ": " + std::to_string(file.Size()) +
                " bytes is longer than the viewer shows (2147483647 bytes at most)";
        return false;
    }
    dumpSize = static_cast<uint32_t>(file.Size());
    // A begin at or past the end gives an empty span, not an error. In a dump of 100 bytes, begin
    // 90 and length 64 give 10 bytes.
    const uint64_t size = begin < dumpSize ? std::min<uint64_t>(length, dumpSize - begin) : 0;
    CloseDump(dump);
    // At least one byte is allocated, so that an empty span still has a pointer that is not null.
    dump.data.reset(new (std::nothrow) uint8_t[std::max<uint64_t>(size, 1)]);
    if (!dump.data) {
        error = path + ": " + std::to_string(size) + " bytes do not fit in memory";
        return false;
    }
    if (!file.ReadAt(begin, std::span<uint8_t>(dump.data.get(), size), error))
        return false;
    dump.size = static_cast<int32_t>(size);
    dump.loaded = true;
    StoreDumpPath(dump, path.c_str());
    return true;
}

}

bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error)
{
    uint32_t dumpSize = 0;
    return ReadSpan(path, 0, MAX_DUMP_SIZE, dump, dumpSize, error);
}

bool LoadDumpWindow(const std::string& path, uint32_t begin, uint64_t length, DumpWindow& window,
                    std::string& error)
{
    window.begin = begin;
    return ReadSpan(path, begin, length, window.bytes, window.dumpSize, error);
}

uint64_t PageSpan(const ViewState& view)
{
    const CellLayout* layout = FindCellLayout(view.layout);
    if (!layout)
        return 0;
    // The painter's walk: whole rows down each column, columns across while they start on the page.
    const int64_t rowPitch = std::max<int64_t>(1, int64_t{view.rowPitch} - DEFAULT_ROW_PITCH + layout->cellHeight);
    const int64_t columnPitch = RowPixels(*layout, view.width) + COLUMN_GAP;
    // Rounding up counts a row that the page's edge cuts through; the columns are rounded
    // likewise.
    const int64_t rows = (PAGE_HEIGHT + rowPitch - 1) / rowPitch;
    const int64_t columns = (PAGE_WIDTH + columnPitch - 1) / columnPitch;
    return static_cast<uint64_t>(columns * rows * RowBytes(*layout, view.width));
}
