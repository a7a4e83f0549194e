#include "dump_map.h"

#include <algorithm>
#include <thread>

namespace {

// Wide enough to tell kilobytes apart in a large dump, few enough rows to fit a window beside
// the sheet's header at the widths of common screens.
constexpr int32_t MAP_COLUMNS = 512;
constexpr int32_t MAX_MAP_ROWS = 64;
// A small dump's map is no thin strip: fewer pixels a row, about eight times as many as rows.
constexpr uint64_t MAP_SHAPE = 8;

void Paint(DumpMap& map, uint64_t pixel, const MapColour& colour)
{
    std::copy(colour.begin(), colour.end(), map.rgb.begin() + static_cast<std::ptrdiff_t>(3 * pixel));
}

}

MapColour LookColour(SpanLook look)
{
    switch (look) {
    case SpanLook::Blank:
        return {0xF4, 0xF4, 0xF4};
    case SpanLook::Text:
        return {0x8C, 0xC8, 0x8C};
    case SpanLook::Data:
        return {0x78, 0x8C, 0xC8};
    case SpanLook::Random:
        return {0x30, 0x30, 0x40};
    }
    return {};
}

DumpMap DrawDumpMap(std::span<const uint8_t> dump, const std::vector<FoundRegion>& regions, int32_t threads)
{
    DumpMap map;
    map.span = LOOK_BLOCK_BYTES;
    const uint64_t size = dump.size();
    while ((size + map.span - 1) / map.span > uint64_t{MAP_COLUMNS} * MAX_MAP_ROWS)
        map.span *= 2;
    const uint64_t pixels = std::max<uint64_t>(1, (size + map.span - 1) / map.span);
    uint64_t columns = 1;
    while (columns < MAP_COLUMNS && columns * columns < MAP_SHAPE * pixels)
        columns *= 2;
    map.columns = static_cast<int32_t>(columns);
    map.rows = static_cast<int32_t>((pixels + map.columns - 1) / map.columns);
    map.rgb.assign(3 * static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows), 0xFF);

    // Each worker shades its own run of pixels.
    const uint64_t workers = std::clamp<uint64_t>(static_cast<uint64_t>(threads), 1, pixels);
    {
        std::vector<std::jthread> pool;
        for (uint64_t worker = 0; worker < workers; ++worker)
            pool.emplace_back([&, worker] {
                for (uint64_t pixel = pixels * worker / workers; pixel < pixels * (worker + 1) / workers; ++pixel) {
                    const uint64_t start = pixel * map.span;
                    if (start < size)
                        Paint(map, pixel,
                              LookColour(LookOfSpan(dump.subspan(start, std::min(map.span, size - start)))));
                }
            });
    }
    for (const FoundRegion& region : regions) {
        const uint64_t start = static_cast<uint32_t>(region.offset);
        const uint64_t end = std::min<uint64_t>(size, start + static_cast<uint32_t>(region.length));
        for (uint64_t pixel = start / map.span; pixel * map.span < end; ++pixel)
            Paint(map, pixel, REGION_COLOUR);
    }
    return map;
}
