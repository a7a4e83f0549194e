#include "finder_dithers.h"

#include "bit_mirror.h"
#include "finder_looks.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "glyph_tables.h"
#include "ink_correlations.h"
#include "layout.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The bytes a correlation weighs at the least: fewer pairs make chance figures.
constexpr size_t MIN_PAIRS = 128;

// An ordered dither's matrix repeats every 2, 4 or 8 columns, and its grey with it: columns
// this many apart are the neighbours whose ink is alike.
constexpr size_t MATRIX_PERIODS[] = {1, 2, 4};
// Fewer changes say nothing of where in a byte they fall.
constexpr int64_t MIN_WEIGHED_CHANGES = 256;
// Fewer pairs of bytes other than 0x00 and 0xFF say nothing of how their inks correlate.
constexpr size_t MIN_MIXED_PAIRS = 64;

// Whether a block's columns change ink as slowly as a dither's, and in any of their rows: the
// rule it failed, if any.
Check LooksDithered(std::span<const uint8_t> block)
{
    int32_t lowChanges = 0, changes = 0;
    uint8_t ink[BLOCK_BYTES];
    size_t i = 0;
    // Eight changes at a time, from two words a byte apart.
    for (; i + 9 <= block.size(); i += 8) {
        uint64_t here, next;
        std::memcpy(&here, block.data() + i, 8);
        std::memcpy(&next, block.data() + i + 1, 8);
        const uint64_t change = here ^ next;
        lowChanges += std::popcount(change & 0x0F0F0F0F0F0F0F0Full);
        changes += std::popcount(change);
    }
    for (; i + 1 < block.size(); ++i) {
        const unsigned change = block[i] ^ block[i + 1];
        lowChanges += std::popcount(change & 0x0Fu);
        changes += std::popcount(change);
    }
    if (changes == 0)
        return Rejected("one byte value throughout");
    if (lowChanges > MAX_DITHER_LOW_CHANGE_SHARE * changes)
        return Failed("MAX_DITHER_LOW_CHANGE_SHARE", double(lowChanges) / changes, MAX_DITHER_LOW_CHANGE_SHARE);
    for (size_t b = 0; b < block.size(); ++b)
        ink[b] = static_cast<uint8_t>(std::popcount(block[b]));
    double least = 8;
    for (const size_t period : MATRIX_PERIODS) {
        if (block.size() <= period)
            break;
        int32_t inkSteps = 0;
        for (size_t b = 0; b + period < block.size(); ++b)
            inkSteps += std::abs(ink[b] - ink[b + period]);
        least = std::min(least, static_cast<double>(inkSteps) / static_cast<double>(block.size() - period));
        if (least <= MAX_DITHER_INK_STEP)
            return {};
    }
    return Failed("MAX_DITHER_INK_STEP", least, MAX_DITHER_INK_STEP);
}

bool IsBlank(std::span<const uint8_t> dump, size_t block)
{
    const auto bytes = dump.subspan(block * BLOCK_BYTES, std::min(BLOCK_BYTES, dump.size() - block * BLOCK_BYTES));
    return std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; });
}

// The most of the changes between bytes 1, 2 or 4 apart that fall in their low four bits:
// numbers of 8, 16 or 32 bits change there, a drawing's rows anywhere.
double LowChangeShare(std::span<const uint8_t> bytes)
{
    double most = 0;
    for (const size_t period : MATRIX_PERIODS) {
        int64_t lowChanges = 0, changes = 0;
        size_t i = 0;
        for (; i + period + 8 <= bytes.size(); i += 8) {
            uint64_t here, there;
            std::memcpy(&here, bytes.data() + i, 8);
            std::memcpy(&there, bytes.data() + i + period, 8);
            const uint64_t change = here ^ there;
            lowChanges += std::popcount(change & 0x0F0F0F0F0F0F0F0Full);
            changes += std::popcount(change);
        }
        for (; i + period < bytes.size(); ++i) {
            const unsigned change = bytes[i] ^ bytes[i + period];
            lowChanges += std::popcount(change & 0x0Fu);
            changes += std::popcount(change);
        }
        if (changes >= MIN_WEIGHED_CHANGES)
            most = std::max(most, static_cast<double>(lowChanges) / static_cast<double>(changes));
    }
    return most;
}

// The best correlation of ink, at 1, 2 or 4 bytes apart, between bytes other than 0x00 and 0xFF
// only; nothing when too few such pairs say nothing.
std::optional<double> MixedNeighbourCorrelation(std::span<const uint8_t> bytes)
{
    std::optional<double> best;
    for (const size_t period : MATRIX_PERIODS) {
        double first = 0, second = 0, firstSquares = 0, secondSquares = 0, products = 0;
        size_t pairs = 0;
        for (size_t i = 0; i + period < bytes.size(); ++i) {
            const uint8_t a = bytes[i], b = bytes[i + period];
            if (a == 0x00 || a == 0xFF || b == 0x00 || b == 0xFF)
                continue;
            const double x = std::popcount(a), y = std::popcount(b);
            first += x, second += y, firstSquares += x * x, secondSquares += y * y, products += x * y;
            ++pairs;
        }
        if (pairs < MIN_MIXED_PAIRS)
            continue;
        const double n = static_cast<double>(pairs);
        const double firstSpread = firstSquares - first * first / n, secondSpread = secondSquares - second * second / n;
        if (firstSpread > 0 && secondSpread > 0)
            best = std::max(best.value_or(-1), (products - first * second / n) / std::sqrt(firstSpread * secondSpread));
    }
    return best;
}

double MixedShare(std::span<const uint8_t> bytes)
{
    const auto mixed = std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0x00 && b != 0xFF; });
    return static_cast<double>(mixed) / static_cast<double>(bytes.size());
}

// The share of the bytes other than 0x00 and 0xFF at the parity of address that holds more of
// them; 0 when there are none.
double ParityOfMixed(std::span<const uint8_t> bytes)
{
    size_t parity[2] = {};
    for (size_t i = 0; i < bytes.size(); ++i)
        parity[i % 2] += bytes[i] != 0x00 && bytes[i] != 0xFF;
    const size_t mixed = parity[0] + parity[1];
    return mixed == 0 ? 0.0 : static_cast<double>(std::max(parity[0], parity[1])) / static_cast<double>(mixed);
}

// How unlike the rows inside a band are the rows either side of the seams at `width`: the share
// of pixels that agree 1 to SEAM_ROWS rows apart, across a seam against inside a byte. At its
// width a picture's seams are rows like any other; a cell off, they pair pixels on a slant.
constexpr uint32_t SEAM_ROWS = 7;

double SeamUnlikeness(std::span<const uint8_t> bytes, size_t width)
{
    int64_t inside[SEAM_ROWS + 1] = {}, across[SEAM_ROWS + 1] = {};
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned byte = bytes[i];
        const unsigned column = i + width < bytes.size() ? byte | static_cast<unsigned>(bytes[i + width]) << 8 : 0;
        for (uint32_t d = 1; d <= SEAM_ROWS; ++d) {
            inside[d] += std::popcount((byte ^ (byte >> d)) & ((1u << (8 - d)) - 1));
            // The pairs d rows apart with one pixel in each band: the d bottom rows of this one.
            if (i + width < bytes.size())
                across[d] += std::popcount((column ^ (column >> d)) & (((1u << d) - 1) << (8 - d)));
        }
    }
    const double pairs = static_cast<double>(bytes.size() - std::min(width, bytes.size()));
    const double size = static_cast<double>(bytes.size());
    double unlikeness = 0;
    for (uint32_t d = 1; d <= SEAM_ROWS; ++d)
        unlikeness += std::abs(static_cast<double>(across[d]) / (d * pairs) - static_cast<double>(inside[d]) / ((8 - d) * size));
    return unlikeness;
}

// The bytes of a picture read at `width` where windows from `chain.begin` to `chain.end` read
// as one: the blocks at the chain's ends whose columns' ink is not clearly closer to that of the
// columns a band away than to that of columns half a row away are left out, down to
// MIN_DITHER_BYTES, and the blocks beyond it that are so and that no picture took are taken.
ByteSpan PictureBytes(std::span<const uint8_t> dump, const std::vector<uint8_t>& taken, ByteSpan chain, size_t width)
{
    auto step = [&](size_t i, size_t lag) {
        const size_t other = i + lag < dump.size() ? i + lag : i - std::min(i, lag);
        return std::abs(std::popcount(dump[i]) - std::popcount(dump[other]));
    };
    auto continues = [&](size_t block) {
        const size_t begin = block * BLOCK_BYTES, end = std::min(begin + BLOCK_BYTES, dump.size());
        int32_t down = 0, across = 0;
        for (size_t i = begin; i < end; ++i) {
            down += step(i, width);
            across += step(i, width / 2);
        }
        return across > 0 && down <= MAX_DITHER_BLOCK_STEP_SHARE * across;
    };
    const size_t chainFirst = chain.begin / BLOCK_BYTES, chainLast = (chain.end + BLOCK_BYTES - 1) / BLOCK_BYTES;
    size_t first = chainFirst, last = chainLast;
    while ((last - first - 1) * BLOCK_BYTES >= MIN_DITHER_BYTES && !continues(first))
        ++first;
    while ((last - first - 1) * BLOCK_BYTES >= MIN_DITHER_BYTES && !continues(last - 1))
        --last;
    if (first == chainFirst)
        while (first > 0 && !taken[first - 1] && continues(first - 1))
            --first;
    if (last == chainLast)
        while (last < taken.size() && !taken[last] && continues(last))
            ++last;
    return {first * BLOCK_BYTES, std::min(last * BLOCK_BYTES, dump.size())};
}

struct SeamReading {
    int32_t width;
    double unlikeness;
};

// The width a few cells from `width` at which the seams are most like the rows inside a byte,
// and of those a couple of cells apart the one on a display's round number of cells.
SeamReading ReadSeams(std::span<const uint8_t> bytes, int32_t width)
{
    std::vector<double> unlikeness(2 * DITHER_WIDTH_REACH + 1);
    auto unlike = [&](int32_t other) -> double& { return unlikeness[other - width + DITHER_WIDTH_REACH]; };
    for (int32_t other = width - DITHER_WIDTH_REACH; other <= width + DITHER_WIDTH_REACH; ++other)
        unlike(other) = other < MIN_DITHER_WIDTH ? 1e9 : SeamUnlikeness(bytes, static_cast<size_t>(other));
    const auto least = std::min_element(unlikeness.begin(), unlikeness.end());
    const int32_t best = width - DITHER_WIDTH_REACH + static_cast<int32_t>(least - unlikeness.begin());
    int32_t round = best;
    for (int32_t other = std::max(best - 2, width - DITHER_WIDTH_REACH); other <= std::min(best + 2, width + DITHER_WIDTH_REACH); ++other)
        if (other % ROUND_WIDTH == 0 && (round % ROUND_WIDTH != 0 || unlike(other) < unlike(round)))
            round = other;
    return {round, unlike(best)};
}

std::string DescribeDither(const DitherReading& reading, const char* what, int32_t layout = LAYOUT_BYTE)
{
    return std::string(FindCellLayout(layout)->name) + " layout, " + what +
           (reading.width == 0 ? std::string(", no width reads") : ", width " + std::to_string(reading.width));
}

double TextShare(std::span<const uint8_t> bytes)
{
    const auto text = std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b >= 0x20 && b < 0x7F; });
    return static_cast<double>(text) / static_cast<double>(bytes.size());
}

}

DitherReading ReadDither(std::span<const uint8_t> bytes)
{
    DitherReading reading;
    if (bytes.size() < MIN_DITHER_BYTES) {
        reading.check = Failed("MIN_DITHER_BYTES", static_cast<double>(bytes.size()), MIN_DITHER_BYTES);
        return reading;
    }
    // The cheapest tests first, and first of those the one that compressed and random bytes fail.
    struct Limit {
        const char* rule;
        double (*measure)(std::span<const uint8_t>);
        double most;
    };
    for (const Limit& limit : {Limit{"MAX_DITHER_MIXED_SHARE", MixedShare, MAX_DITHER_MIXED_SHARE},
                               Limit{"MAX_DITHER_TEXT_SHARE", TextShare, MAX_DITHER_TEXT_SHARE},
                               Limit{"MAX_DITHER_LOW_CHANGE_SHARE", LowChangeShare, MAX_DITHER_LOW_CHANGE_SHARE},
                               Limit{"MAX_DITHER_MIXED_PARITY_SHARE", ParityOfMixed, MAX_DITHER_MIXED_PARITY_SHARE},
                               Limit{"MAX_PLACED_MIXED_SHARE", PlacedMixedShare, MAX_PLACED_MIXED_SHARE}}) {
        reading.check = AtMost(limit.rule, limit.measure(bytes), limit.most);
        if (!reading.check.met)
            return reading;
    }
    // Three bands at the least; MIN_DITHER_BYTES holds three of the narrowest.
    const int32_t widest = std::min<int32_t>(MAX_SUGGESTED_WIDTH, static_cast<int32_t>(bytes.size() / 3));
    // Most spans are plain data whose neighbouring bytes have unrelated ink: they are turned
    // away before any width is read.
    const InkCorrelations correlations(bytes, MIN_PAIRS);
    double neighbours = -1;
    for (const size_t period : MATRIX_PERIODS)
        neighbours = std::max(neighbours, correlations.At(period));
    if (neighbours < MIN_DITHER_NEIGHBOUR_CORRELATION) {
        reading.check = Failed("MIN_DITHER_NEIGHBOUR_CORRELATION", neighbours, MIN_DITHER_NEIGHBOUR_CORRELATION);
        return reading;
    }
    const std::vector<double> r = correlations.UpTo(static_cast<size_t>(widest) + 3);
    // A width's figure is pooled with the widths a cell either side, which a picture's grey
    // continues into as well.
    std::vector<double> pooledAt(r.size() - 1);
    for (size_t lag = 1; lag + 1 < r.size(); ++lag)
        pooledAt[lag] = (r[lag - 1] + r[lag] + r[lag + 1]) / 3;
    auto pooled = [&](int32_t lag) { return pooledAt[static_cast<size_t>(lag)]; };
    // How far a width's figure rises above those of the widths about half as wide: the ink of
    // columns half a row apart is unrelated in a picture, where smooth data follows it as well.
    auto prominenceAt = [&](int32_t width) {
        double half = -1;
        for (int32_t lag = width * 2 / 5; lag <= width * 3 / 5; ++lag)
            half = std::max(half, pooled(lag));
        return pooled(width) - half;
    };
    std::vector<double> prominences(static_cast<size_t>(widest) + 1);
    double prominence = 0;
    for (int32_t width = MIN_SHORTER_DITHER_PERIOD; width <= widest; ++width) {
        prominences[width] = prominenceAt(width);
        if (width >= MIN_DITHER_WIDTH && prominences[width] > prominence) {
            prominence = prominences[width];
            reading.width = width;
        }
    }
    if (reading.width == 0) {
        reading.check = Failed("MIN_DITHER_PROMINENCE", 0, MIN_DITHER_PROMINENCE);
        return reading;
    }
    const int32_t width = reading.width;
    reading.continuity = pooled(width);
    double shorter = 0;
    for (int32_t period = MIN_SHORTER_DITHER_PERIOD; period <= width * 2 / 5; ++period)
        shorter = std::max(shorter, prominences[period]);
    const double sharpness = r[width] - std::max(r[width - 3], r[width + 3]);
    const double step = std::max(std::abs(r[width] - r[width - 1]), std::abs(r[width] - r[width + 1]));
    for (const Check& check : {AtLeast("MIN_DITHER_CONTINUITY", reading.continuity, MIN_DITHER_CONTINUITY),
                               AtLeast("MIN_DITHER_PROMINENCE", prominence, MIN_DITHER_PROMINENCE),
                               AtMost("MAX_DITHER_PEAK_SHARPNESS", sharpness, MAX_DITHER_PEAK_SHARPNESS),
                               AtMost("MAX_DITHER_PEAK_STEP", step, MAX_DITHER_PEAK_STEP),
                               AtMost("MAX_SHORTER_DITHER_PERIOD_SHARE", shorter / prominence, MAX_SHORTER_DITHER_PERIOD_SHARE)}) {
        reading.check = check;
        if (!check.met)
            return reading;
    }
    // The grey continues as well a few cells either side of the width; the pixels at the seams
    // tell which is the width, in the bit order whose seams pair the right rows.
    const SeamReading plain = ReadSeams(bytes, width);
    const SeamReading mirrored = ReadSeams(MirroredBytes(bytes), width);
    reading.mirrored = mirrored.unlikeness < MAX_MIRRORED_DITHER_SEAM_SHARE * plain.unlikeness;
    reading.width = reading.mirrored ? mirrored.width : plain.width;
    reading.found = true;
    return reading;
}

void AddDitheredPictures(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                         std::vector<FoundRegion>& regions, FindExplanation* explanation)
{
    const size_t blocks = (dump.size() + BLOCK_BYTES - 1) / BLOCK_BYTES;
    // Blocks that hold bytes a picture took are not read again.
    std::vector<uint8_t> taken(blocks);
    for (const FoundRegion& region : regions)
        for (size_t b = static_cast<size_t>(region.offset) / BLOCK_BYTES;
             b * BLOCK_BYTES < static_cast<size_t>(region.offset + region.length) && b < blocks; ++b)
            taken[b] = true;
    std::vector<uint8_t> dithered(blocks);
    constexpr size_t BLOCKS_PER_TASK = 4096;
    RunParallel((blocks + BLOCKS_PER_TASK - 1) / BLOCKS_PER_TASK, threads, [&](size_t task) {
        const size_t last = std::min(blocks, (task + 1) * BLOCKS_PER_TASK);
        for (size_t b = task * BLOCKS_PER_TASK; b < last; ++b) {
            const size_t begin = b * BLOCK_BYTES;
            dithered[b] = !taken[b] && LooksDithered(dump.subspan(begin, std::min(BLOCK_BYTES, dump.size() - begin))).Passed();
        }
    });
    if (explanation) {
        const size_t b = explanation->Offset() / BLOCK_BYTES, begin = b * BLOCK_BYTES;
        const size_t end = std::min(begin + BLOCK_BYTES, dump.size());
        if (!taken[b] && !dithered[b])
            explanation->Add({FinderStage::Dithers, begin, end, "the block at the offset",
                              LooksDithered(dump.subspan(begin, end - begin)), std::nullopt});
    }
    // The runs of blocks of slowly changing ink that no picture took.
    auto ditheredSpans = [&](bool acrossFields) {
        std::vector<ByteSpan> spans;
        for (size_t b = 0; b < dithered.size();) {
            if (!dithered[b] || taken[b]) {
                ++b;
                continue;
            }
            // A block of noisier grey between two others is part of the picture, and, once the
            // pictures of the runs without them are found, so is a blank field of it: a few blocks
            // of one byte value, with a block at either end that holds the field's edge.
            size_t end = b + 1;
            bool bridged = false;
            while (end < dithered.size()) {
                size_t next = end;
                while (next < dithered.size() && !dithered[next] && !taken[next] &&
                       next - end < (acrossFields ? MAX_DITHER_BLANK_BLOCKS + 2 : 1))
                    ++next;
                if (next == dithered.size() || !dithered[next] || taken[next])
                    break;
                bool field = next - end > 1;
                for (size_t inner = end + 1; inner + 1 < next; ++inner)
                    field = field && IsBlank(dump, inner);
                if (next - end == 2)
                    field = IsBlank(dump, end) || IsBlank(dump, end + 1);
                if (next - end > 1 && !field)
                    break;
                bridged = bridged || next - end > 1;
                end = next + 1;
            }
            const size_t length = std::min(end * BLOCK_BYTES, dump.size()) - b * BLOCK_BYTES;
            if (acrossFields && !bridged) {
                b = end;
                continue;
            }
            if (length >= std::max(MIN_DITHER_BYTES, minLength))
                spans.push_back({b * BLOCK_BYTES, b * BLOCK_BYTES + length});
            else if (explanation && explanation->Covers(b * BLOCK_BYTES, b * BLOCK_BYTES + length))
                explanation->Add({FinderStage::Dithers, b * BLOCK_BYTES, b * BLOCK_BYTES + length,
                                  acrossFields ? "blocks of slowly changing ink across blank fields" : "blocks of slowly changing ink",
                                  Failed(length < MIN_DITHER_BYTES ? "MIN_DITHER_BYTES" : "--min-length", static_cast<double>(length),
                                         static_cast<double>(std::max(MIN_DITHER_BYTES, minLength))),
                                  std::nullopt});
            b = end;
        }
        return spans;
    };
    std::vector<FoundRegion> added;
    auto readSpans = [&](const std::vector<ByteSpan>& spans) {
        // A span longer than a window may hold a picture among other smooth bytes, or several: it
        // is read in windows overlapping by half.
        std::vector<ByteSpan> windows;
        for (const ByteSpan& span : spans) {
            if (span.end - span.begin < 2 * DITHER_WINDOW_BYTES) {
                windows.push_back(span);
                continue;
            }
            for (size_t begin = span.begin;; begin += DITHER_WINDOW_BYTES / 2) {
                const size_t end = std::min(begin + DITHER_WINDOW_BYTES, span.end);
                windows.push_back({end - DITHER_WINDOW_BYTES, end});
                if (end == span.end)
                    break;
            }
        }
        std::vector<DitherReading> readings(windows.size());
        RunParallel(windows.size(), threads,
                    [&](size_t w) { readings[w] = ReadDither(dump.subspan(windows[w].begin, windows[w].end - windows[w].begin)); });
        for (size_t w = 0; w < windows.size(); ++w) {
            if (explanation && explanation->Covers(windows[w].begin, windows[w].end))
                explanation->Add({FinderStage::Dithers, windows[w].begin, windows[w].end, DescribeDither(readings[w], "window"),
                                  readings[w].check, std::nullopt});
            if (!readings[w].found)
                continue;
            // Windows that overlap and read at about one width are one picture, read again whole.
            size_t last = w;
            while (last + 1 < windows.size() && windows[last + 1].begin < windows[last].end && readings[last + 1].found &&
                   std::abs(readings[last + 1].width - readings[w].width) <= DITHER_WIDTH_REACH)
                ++last;
            // A picture found before may have grown into the first windows of this one.
            size_t chainBegin = windows[w].begin, chainEnd = windows[last].end;
            while (chainBegin < chainEnd && taken[chainBegin / BLOCK_BYTES])
                chainBegin = (chainBegin / BLOCK_BYTES + 1) * BLOCK_BYTES;
            if (chainEnd - std::min(chainBegin, chainEnd) < MIN_DITHER_BYTES) {
                w = last;
                continue;
            }
            DitherReading reading = last == w ? readings[w] : ReadDither(dump.subspan(chainBegin, chainEnd - chainBegin));
            if (!reading.found)
                reading = readings[w];
            const ByteSpan kept = PictureBytes(dump, taken, {chainBegin, chainEnd}, static_cast<size_t>(reading.width));
            const size_t begin = kept.begin, end = kept.end;
            // Zero fields among random ones correlate as well, but not the random ones among
            // themselves; judged on the picture's own bytes, which the windows held among others.
            const std::optional<double> mixed = MixedNeighbourCorrelation(dump.subspan(begin, end - begin));
            const Check check = end - begin < minLength
                                    ? Failed("--min-length", static_cast<double>(end - begin), static_cast<double>(minLength))
                                : mixed ? AtLeast("MIN_DITHER_MIXED_NEIGHBOUR_CORRELATION", *mixed, MIN_DITHER_MIXED_NEIGHBOUR_CORRELATION)
                                        : Check{};
            if (!check.Passed()) {
                if (explanation && explanation->Covers(begin, end))
                    explanation->Add({FinderStage::Dithers, begin, end, DescribeDither(reading, "picture"), check, std::nullopt});
                w = last;
                continue;
            }
            const FoundRegion region{static_cast<int32_t>(begin), static_cast<int32_t>(end - begin), reading.width,
                                     reading.mirrored ? LAYOUT_BYTE_MSB : LAYOUT_BYTE, RegionKind::Image,
                                     std::min(1.0, reading.continuity)};
            added.push_back(region);
            std::fill(taken.begin() + static_cast<ptrdiff_t>(begin / BLOCK_BYTES),
                      taken.begin() + static_cast<ptrdiff_t>((end + BLOCK_BYTES - 1) / BLOCK_BYTES), 1);
            if (explanation && explanation->Covers(begin, end)) {
                explanation->Add({FinderStage::Dithers, begin, end, DescribeDither(reading, "picture", region.layout), reading.check, region});
                explanation->found = region;
                explanation->foundBy = FinderStage::Dithers;
            }
            w = last;
        }
    };
    readSpans(ditheredSpans(false));
    readSpans(ditheredSpans(true));
    if (added.empty())
        return;
    regions.insert(regions.end(), added.begin(), added.end());
    std::sort(regions.begin(), regions.end(), [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
}
