#include "region_finder.h"

#include "block_statistics.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

constexpr size_t BLOCK_BYTES = 64;
// Blank blocks between graphic ones still belong to the picture: empty rows of a drawing.
constexpr size_t MAX_BLANK_BLOCKS_INSIDE = 4;
constexpr size_t WINDOW_BYTES = 1024;
// A group of windows is read again as a whole, from its start, over at most this many bytes.
constexpr size_t MAX_REREAD_BYTES = 16384;
constexpr int32_t MIN_PICTURE_WIDTH = 8;
// Widths this close to the best one share its outlines' slants.
constexpr int32_t NEIGHBOUR_WIDTHS = 3;
// Narrower "pictures" are glyphs taller than a band stacked down one column.
constexpr int32_t MAX_STACKED_GLYPH_WIDTH = 24;
// Found on the training corpus: below these the evidence is what plain data gives too. Glyphs
// stored one after another are left to `widths`: their repeating columns are matched as well by
// the records of plain data, so no pitch score of theirs tells them apart.
constexpr double MIN_BYTE_PICTURE_SCORE = 0.18;
constexpr double MIN_PACKED_PICTURE_SCORE = 0.22;

struct ByteRange {
    size_t begin;
    size_t end;
};

struct Reading {
    bool found = false;
    int32_t layout = LAYOUT_BYTE;
    int32_t width = 0;
    RegionKind kind = RegionKind::Other;
    double score = 0;
    size_t phase = 0;
};

// Runs work(i) for every i below count on up to `threads` threads.
template <typename Work>
void RunParallel(size_t count, int32_t threads, const Work& work)
{
    std::atomic<size_t> next = 0;
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::jthread> helpers;
    for (int32_t t = 1; t < threads && static_cast<size_t>(t) < count; ++t)
        helpers.emplace_back(run);
    run();
}

std::vector<BlockClass> ClassifyBlocks(std::span<const uint8_t> dump, int32_t threads)
{
    std::vector<BlockClass> classes((dump.size() + BLOCK_BYTES - 1) / BLOCK_BYTES);
    constexpr size_t BLOCKS_PER_TASK = 4096;
    RunParallel((classes.size() + BLOCKS_PER_TASK - 1) / BLOCKS_PER_TASK, threads, [&](size_t task) {
        const size_t last = std::min(classes.size(), (task + 1) * BLOCKS_PER_TASK);
        for (size_t b = task * BLOCKS_PER_TASK; b < last; ++b) {
            const size_t begin = b * BLOCK_BYTES;
            classes[b] = ClassifyBlock(MeasureBlock(dump.subspan(begin, std::min(BLOCK_BYTES, dump.size() - begin))));
        }
    });
    return classes;
}

// Runs of graphic blocks, bridging short runs of blank blocks between them.
std::vector<ByteRange> GraphicRanges(const std::vector<BlockClass>& classes, size_t dumpSize)
{
    std::vector<ByteRange> ranges;
    size_t b = 0;
    while (b < classes.size()) {
        if (classes[b] != BlockClass::Graphic) {
            ++b;
            continue;
        }
        size_t end = b + 1;
        for (size_t probe = end; probe < classes.size() && probe <= end + MAX_BLANK_BLOCKS_INSIDE; ++probe) {
            if (classes[probe] == BlockClass::Other)
                break;
            if (classes[probe] == BlockClass::Graphic)
                end = probe + 1;
        }
        ranges.push_back({b * BLOCK_BYTES, std::min(end * BLOCK_BYTES, dumpSize)});
        b = end;
    }
    return ranges;
}

Reading BestOf(Reading best, const Reading& other)
{
    return other.found && (!best.found || other.score > best.score) ? other : best;
}

// A picture continues its bands at one width only; plain data with records of some length
// continues at every multiple of it. So the evidence is how far the best width stands out from
// the best one not next to it.
double BestAwayFrom(const std::vector<double>& scores, int32_t width)
{
    double best = 0;
    for (int32_t w = MIN_PICTURE_WIDTH; w < static_cast<int32_t>(scores.size()); ++w)
        if (std::abs(w - width) > NEIGHBOUR_WIDTHS)
            best = std::max(best, scores[w]);
    return best;
}

Reading ReadPictures(std::span<const uint8_t> bytes, int32_t layout, size_t phase)
{
    const std::vector<double> scores = PictureScores(bytes.subspan(std::min(phase, bytes.size())), layout);
    Reading reading;
    reading.width = BestWidth(scores, MIN_PICTURE_WIDTH);
    reading.score = scores[reading.width] - BestAwayFrom(scores, reading.width);
    reading.layout = layout;
    reading.phase = phase;
    reading.kind = reading.width < MAX_STACKED_GLYPH_WIDTH ? RegionKind::Font : RegionKind::Image;
    // Packed glyphs are not stacked band after band, and narrow packed "pictures" are plain data.
    reading.found = reading.width > 0 &&
                    (layout == LAYOUT_BYTE ? reading.score >= MIN_BYTE_PICTURE_SCORE
                                           : reading.score >= MIN_PACKED_PICTURE_SCORE && reading.kind == RegionKind::Image);
    return reading;
}

// The most likely way to read these bytes as a picture, in either layout.
Reading ReadBytes(std::span<const uint8_t> bytes)
{
    Reading best = ReadPictures(bytes, LAYOUT_BYTE, 0);
    for (size_t phase = 0; phase < 3; ++phase)
        best = BestOf(best, ReadPictures(bytes, LAYOUT_PACKED, phase));
    return best;
}

bool SameReading(const Reading& a, const Reading& b)
{
    if (!a.found || !b.found || a.layout != b.layout || a.kind != b.kind)
        return false;
    if (a.kind == RegionKind::Font)
        return std::max(a.width, b.width) % std::min(a.width, b.width) == 0;
    return a.width == b.width;
}

}

const char* RegionKindName(RegionKind kind)
{
    switch (kind) {
    case RegionKind::Image:
        return "image";
    case RegionKind::Font:
        return "font";
    case RegionKind::Other:
        break;
    }
    return "other";
}

std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options)
{
    const size_t minLength = static_cast<size_t>(std::max(options.minLength, 1));
    std::vector<ByteRange> windows;
    for (const ByteRange& range : GraphicRanges(ClassifyBlocks(dump, options.threads), dump.size())) {
        if (range.end - range.begin < minLength)
            continue;
        for (size_t begin = range.begin; begin < range.end; begin += WINDOW_BYTES) {
            // A short tail joins the window before it.
            const size_t end = range.end - begin < 3 * WINDOW_BYTES / 2 ? range.end : begin + WINDOW_BYTES;
            windows.push_back({begin, end});
            begin = end - WINDOW_BYTES;
        }
    }
    std::vector<Reading> readings(windows.size());
    RunParallel(windows.size(), options.threads, [&](size_t w) {
        readings[w] = ReadBytes(dump.subspan(windows[w].begin, windows[w].end - windows[w].begin));
    });

    std::vector<ByteRange> groups;
    for (size_t w = 0; w < windows.size(); ++w) {
        if (!readings[w].found)
            continue;
        if (!groups.empty() && groups.back().end == windows[w].begin && SameReading(readings[w - 1], readings[w]))
            groups.back().end = windows[w].end;
        else
            groups.push_back(windows[w]);
    }
    std::vector<Reading> final(groups.size());
    RunParallel(groups.size(), options.threads, [&](size_t g) {
        const size_t length = std::min(groups[g].end - groups[g].begin, MAX_REREAD_BYTES);
        final[g] = ReadBytes(dump.subspan(groups[g].begin, length));
    });
    std::vector<FoundRegion> regions;
    for (size_t g = 0; g < groups.size(); ++g) {
        const size_t begin = groups[g].begin + final[g].phase;
        if (!final[g].found || groups[g].end - begin < minLength)
            continue;
        regions.push_back({static_cast<int32_t>(begin), static_cast<int32_t>(groups[g].end - begin), final[g].width,
                           final[g].layout, final[g].kind, final[g].score});
    }
    return regions;
}
