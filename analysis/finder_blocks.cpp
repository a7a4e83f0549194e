/*
 * Classes the dump block by block and joins the classes into the byte ranges that are worth a
 * closer look. ClassifyBlocks has to run first: both range builders read its result, one entry per
 * block in dump order, and turn block numbers back into byte offsets cut off at the dump's end.
 * AddWindows cuts one range into windows of several sizes, and ExplainBlocks tells how the block
 * at a single offset fared.
 */
#include "finder_blocks.h"

#include "finder_parallel.h"
#include "finder_tunables.h"

#include <algorithm>
#include <string>

std::vector<BlockClass> ClassifyBlocks(std::span<const uint8_t> dump, int32_t threads)
{
    // Rounded up so that a partial last block has an entry too: 130 bytes in blocks of 64 make 3
    // entries, the third for 2 bytes.
    std::vector<BlockClass> classes((dump.size() + BLOCK_BYTES - 1) / BLOCK_BYTES);
    constexpr size_t BLOCKS_PER_TASK = 4096;
    // Each task writes only its own stretch of `classes`, whose size is already fixed, so the
    // tasks need no lock.
    RunParallel((classes.size() + BLOCKS_PER_TASK - 1) / BLOCKS_PER_TASK, threads, [&](size_t task) {
        const size_t last = std::min(classes.size(), (task + 1) * BLOCKS_PER_TASK);
        for (size_t b = task * BLOCKS_PER_TASK; b < last; ++b) {
            const size_t begin = b * BLOCK_BYTES;
            classes[b] = ClassifyDumpBlock(dump.subspan(begin, std::min(BLOCK_BYTES, dump.size() - begin)));
        }
    });
    return classes;
}

// The ranges ascend but may overlap: for blocks graphic, other, graphic, the first range holds
// blocks 0 and 1, the second blocks 1 and 2.
std::vector<ByteSpan> GraphicRanges(const std::vector<BlockClass>& classes, size_t dumpSize)
{
    std::vector<ByteSpan> ranges;
    size_t b = 0;
    while (b < classes.size()) {
        if (classes[b] != BlockClass::Graphic) {
            ++b;
            continue;
        }
        size_t end = b + 1;
        // The limit moves with `end`, so the allowance of blank blocks starts anew at each graphic
        // one; blanks with no graphic block after them leave `end` where it is.
        for (size_t probe = end; probe < classes.size() && probe <= end + MAX_BLANK_BLOCKS_INSIDE; ++probe) {
            if (classes[probe] == BlockClass::Other)
                break;
            if (classes[probe] == BlockClass::Graphic)
                end = probe + 1;
        }
        // The blocks at either end hold the picture's first and last bytes mixed with others.
        ranges.push_back({(b - std::min<size_t>(b, 1)) * BLOCK_BYTES, std::min((end + 1) * BLOCK_BYTES, dumpSize)});
        b = end;
    }
    return ranges;
}

std::vector<ByteSpan> FontSpans(const std::vector<BlockClass>& classes, size_t dumpSize)
{
    std::vector<ByteSpan> spans;
    for (size_t b = 0; b < classes.size(); ++b) {
        if (classes[b] != BlockClass::Graphic)
            continue;
        const size_t begin = (b - std::min(b, FONT_REACH_BLOCKS)) * BLOCK_BYTES;
        const size_t end = std::min((b + 1 + FONT_REACH_BLOCKS) * BLOCK_BYTES, dumpSize);
        // Begins never fall as `b` grows, so a look at the last span is enough to keep the spans
        // sorted and apart.
        if (!spans.empty() && begin <= spans.back().end)
            spans.back().end = end;
        else
            spans.push_back({begin, end});
    }
    return spans;
}

void AddWindows(const ByteSpan& range, std::vector<Window>& windows)
{
    const size_t length = range.end - range.begin;
    if (length > LOGO_WINDOW_BYTES && length <= MAX_LOGO_RANGE_BYTES)
        for (size_t begin = range.begin;; begin += LOGO_WINDOW_BYTES / 2) {
            const size_t end = std::min(begin + LOGO_WINDOW_BYTES, range.end);
            // The last window is moved back to end with the range, so it keeps its full size.
            windows.push_back({{end - LOGO_WINDOW_BYTES, end}, true});
            if (end == range.end)
                break;
        }
    for (const size_t size : WINDOW_BYTES) {
        // The first size that holds the whole range ends the loop, so the sizes after it add no
        // duplicates.
        if (length <= size) {
            windows.push_back({range, false});
            return;
        }
        // For a range of 2200 bytes, an overlapping size of 1000 gives windows starting at 0, 500,
        // 1000 and 1200.
        for (size_t begin = range.begin;; begin += size < LARGEST_OVERLAPPING_WINDOW ? size / 2 : size) {
            const size_t end = std::min(begin + size, range.end);
            windows.push_back({{end - size, end}, false});
            if (end == range.end)
                break;
        }
    }
}

void ExplainBlocks(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes,
                   const std::vector<ByteSpan>& ranges, size_t minLength, FindExplanation& explanation)
{
    // The offset must lie inside the dump, as it picks an entry of `classes`.
    const size_t at = explanation.Offset(), begin = at / BLOCK_BYTES * BLOCK_BYTES;
    const size_t end = std::min(begin + BLOCK_BYTES, dump.size());
    const BlockClass kind = classes[at / BLOCK_BYTES];
    const char* name = kind == BlockClass::Graphic ? "graphic" : kind == BlockClass::Blank ? "blank" : "other";
    const auto range = std::find_if(ranges.begin(), ranges.end(), [&](const ByteSpan& r) { return explanation.Covers(r.begin, r.end); });
    if (range != ranges.end()) {
        const size_t length = range->end - range->begin;
        explanation.Add({FinderStage::Blocks, range->begin, range->end,
                         std::string("graphic range, the block at the offset ") + name,
                         AtLeast("--min-length", static_cast<double>(length), static_cast<double>(minLength)), std::nullopt});
        return;
    }
    Check check = Rejected("one byte value throughout");
    // The classes keep no figures, so the block is measured again; a later limit is weighed only
    // once the earlier ones pass, which leaves the first one broken in `check`.
    if (kind == BlockClass::Other) {
        const BlockStatistics s = MeasureBlock(dump.subspan(begin, end - begin));
        check = AtMost("MAX_BLOCK_ROW_CHANGES", s.rowChanges, MAX_BLOCK_ROW_CHANGES);
        if (check.Passed())
            check = AtMost("MAX_BLOCK_COLUMN_CHANGES", s.columnChanges, MAX_BLOCK_COLUMN_CHANGES);
        if (check.Passed())
            check = AtMost("MAX_BLOCK_ASCII_SHARE", s.asciiShare, MAX_BLOCK_ASCII_SHARE);
    }
    explanation.Add({FinderStage::Blocks, begin, end, std::string(name) + " block, in no graphic range", check, std::nullopt});
}
