#include "row_regions.h"

#include "byte_words.h"
#include "finder_check.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "glyph_sides.h"
#include "glyph_tables.h"
#include "lag_signals.h"
#include "layout.h"
#include "row_widths.h"
#include "upright_glyphs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Windows long enough to hold a few rows of the widest row, half overlapping.
constexpr size_t ROW_WINDOW_BYTES = 512;
constexpr size_t ROW_WINDOW_STEP = ROW_WINDOW_BYTES / 2;
// Before any row length is tried: windows nearly blank or nearly full show nothing, text is no
// picture, and in machine code and packed numbers neighbouring bits of a byte differ about half
// the time (3.5 of 7 pairs), where a drawing's pixels beside each other mostly agree.
constexpr double MIN_INK_SHARE = 0.01;
constexpr double MAX_INK_SHARE = 0.99;
constexpr double MAX_ASCII_SHARE = 0.8;
constexpr double MAX_CHANGES_PER_BYTE = 1.2;
// A picture's seed: how much more than chance a pixel is like the one under it at the row
// length, and like the pixels beside it inside a byte and across the boundary to the next.
// Tables of numbers that change slowly repeat at their record's length and keep their high
// bits alike, so only drawings that hang together this well seed a picture.
constexpr double MIN_ROW_CONTINUITY = 0.7;
constexpr double MIN_INSIDE_CONTINUITY = 0.3;
constexpr double MIN_ACROSS_CONTINUITY = 0.35;
// Strokes and areas of a drawing hang together: a set pixel with no set neighbour beside or
// under it is rare.
constexpr double MAX_ISOLATED_INK = 0.01;
// A drawing's rows change down the picture: rows the same all along are a fill pattern.
constexpr double MIN_CHANGED_ROW_SHARE = 0.05;
// Tables of 16- and 32-bit numbers whose high bytes barely change read as vertical stripes: in
// most of their byte columns the drawn bytes stay the same from row to row, where a drawing's
// columns change down it but for a frame's edges.
constexpr double MAX_STRIPE_COLUMN_SHARE = 0.5;
constexpr double MIN_STRIPE_SAME_SHARE = 0.9;
// A font of glyphs one or two bytes across stored glyph after glyph repeats at the bytes of one glyph:
// rows at that distance are more alike than chance, and more than a row either side of it; most
// glyphs leave the same row blank; each row continues the one above it. Records of small
// numbers repeat so too, with blank fields, but their next field does not continue the last.
// The rows continue down the glyph more than pixels do along a row, as a glyph's stems run down
// more than its bars across, where a glyph of the byte layout read in rows lies on its side. A
// font is seeded where all of this holds clearly and grows over the windows where it holds
// loosely.
struct GlyphRule {
    double rowContinuity;
    double blankRowShare;
    double repeatPeak;
    double repeat;
    double isolatedInk;
    // Text padded with zeros and tables of numbers read a byte a row as stripes: one bit column
    // set in nearly every drawn row (bit 6 in letters, the top bit of addresses high in memory),
    // where a font's glyphs draw each column in some rows and leave it in others.
    double stripeShare;
    // Whether the rows drawn in most glyphs must make one body (see OneBodyOfRows).
    bool oneBody;
    // How much more the rows continue down the glyph than pixels inside a byte do along its row.
    double uprightMargin;
    // How well strokes continue down the glyph at least (see StrokeContinuity), where weighed.
    std::optional<double> strokes;
    // Glyphs differ from one to the next: records of numbers repeat their fields far better.
    double maxRepeat;
    // Glyphs two bytes across run on across the middle of their rows (see AcrossRowMiddles).
    double acrossMiddle;
    // Whether rows two apart must be less alike than neighbours, or the glyphs must stand upright
    // (see GlyphsStandUpright).
    bool rowsFade;
    bool upright;
};
constexpr GlyphRule GLYPH_SEED = {0.3, 0.9, 0.12, 0.2, 0.03, 0.8, true, 0.1, 0.15, 0.6, 0.5, true, false};
// Glyphs that stand upright in cells with blank columns, as a character ROM's 5-pixel glyphs in
// their 8 bits, seed where their rows continue and repeat less and fewer rows are blank in all
// glyphs: records of numbers whose high bits stay clear stand upright so too, but make no one
// body of rows.
constexpr GlyphRule GLYPH_UPRIGHT_SEED = {0.0, 0.8, 0.12, 0.0, 0.03, 0.8, true, 0.1, 0.15, 0.6, 0.5, false, true};
constexpr GlyphRule GLYPH_GROWTH = {0.1, 0.0, 0.02, 0.05, 0.2, 1.0, false, 0.0, std::nullopt, 1.0, 0.2, true, false};
// Strokes a pixel or two wide change along a glyph's row more often than areas of a picture do.
constexpr double MAX_GLYPH_CHANGES_PER_BYTE = 3;
// A picture grows row by row while each row continues the one above it: at most this share of
// the pixels set in either differs, or this share of the sparser row's pixels is set in both;
// a few blank rows are bridged.
constexpr double MAX_ROW_DIFFERENCE = 0.5;
constexpr double MIN_SPARSER_ROW_SHARED = 0.75;
constexpr size_t MAX_BLANK_ROWS = 2;
constexpr size_t MAX_JOINED_GAP = 2 * ROW_WINDOW_BYTES;

// Rules whose figure must pass the limit strictly, and rules that weigh no figure.
Check Above(const char* rule, double value, double limit)
{
    return {rule, static_cast<float>(value), static_cast<float>(limit), value > limit};
}

Check Below(const char* rule, double value, double limit)
{
    return {rule, static_cast<float>(value), static_cast<float>(limit), value < limit};
}

Check Holds(const char* rule, bool holds)
{
    Check check = Rejected(rule);
    check.met = holds;
    return check;
}

constexpr std::array<uint8_t, 256> NEIGHBOUR_CHANGES = [] {
    std::array<uint8_t, 256> changes{};
    for (int b = 0; b < 256; ++b)
        changes[static_cast<size_t>(b)] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>((b ^ (b >> 1)) & 0x7F)));
    return changes;
}();

// The counts the first look at a window weighs, kept per half window so that each byte is
// counted once.
struct ByteCounts {
    uint32_t ink = 0;
    uint32_t changes = 0;
    uint32_t ascii = 0;
    uint32_t bytes = 0;

    ByteCounts operator+(const ByteCounts& other) const
    {
        return {ink + other.ink, changes + other.changes, ascii + other.ascii, bytes + other.bytes};
    }
};

ByteCounts CountBytes(std::span<const uint8_t> bytes)
{
    ByteCounts counts;
    // Ink and changes eight bytes a word: a byte's bit 7 has no neighbour after it in the byte.
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        const uint64_t eight = EightBytes(&bytes[i]);
        counts.ink += static_cast<uint32_t>(std::popcount(eight));
        counts.changes += static_cast<uint32_t>(std::popcount((eight ^ eight >> 1) & 0x7F7F7F7F7F7F7F7Fu));
    }
    for (; i < bytes.size(); ++i) {
        counts.ink += static_cast<uint32_t>(std::popcount(bytes[i]));
        counts.changes += NEIGHBOUR_CHANGES[bytes[i]];
    }
    // Apart, so that the compiler counts the characters many bytes at a time.
    for (const uint8_t b : bytes)
        counts.ascii += (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
    counts.bytes = static_cast<uint32_t>(bytes.size());
    return counts;
}

// Pixels beside each other across a byte boundary in one bit order: bit 0 of a byte against bit
// 7 of the next in `row`, bit 7 against bit 0 in `row-lsb`.
double AcrossBytes(std::span<const uint8_t> bytes, bool lowBitLeft)
{
    PairCounts counts;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        counts.Add(lowBitLeft ? bytes[i] >> 7 : bytes[i] & 1u, lowBitLeft ? bytes[i + 1] & 1u : bytes[i + 1] >> 7);
    return Correlation(counts);
}

// Set pixels with no set pixel around them (beside them in their byte or the edge bit of the
// byte beside, over or under them, and with `aslant` diagonally within their byte), as a share
// of all set pixels. The thin strokes of glyphs touch aslant.
double IsolatedRowInk(std::span<const uint8_t> bytes, size_t rowBytes, bool lowBitLeft, bool aslant)
{
    const auto spread = [aslant](unsigned b) { return aslant ? (b | b << 1 | b >> 1) & 0xFFu : b; };
    uint64_t ink = 0, isolated = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned b = bytes[i];
        const unsigned before = i > 0 ? bytes[i - 1] : 0, after = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const unsigned above = i >= rowBytes ? bytes[i - rowBytes] : 0;
        const unsigned below = i + rowBytes < bytes.size() ? bytes[i + rowBytes] : 0;
        // In `row` bit 7 is leftmost, so the byte before's bit 0 lies beside it.
        const unsigned fromLeft = lowBitLeft ? (b << 1 | before >> 7) & 0xFFu : b >> 1 | (before & 1u) << 7;
        const unsigned fromRight = lowBitLeft ? b >> 1 | (after & 1u) << 7 : (b << 1 | after >> 7) & 0xFFu;
        ink += static_cast<unsigned>(std::popcount(b));
        isolated += static_cast<unsigned>(std::popcount(b & ~(fromLeft | fromRight | spread(above) | spread(below)) & 0xFFu));
    }
    return ink ? static_cast<double>(isolated) / static_cast<double>(ink) : 1.0;
}

// A row all clear, or all set as erased flash is: no drawing's row, but a margin or the fill
// around one.
bool BlankRow(std::span<const uint8_t> row)
{
    return std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; }) ||
           std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0xFF; });
}

bool ClearRow(std::span<const uint8_t> row)
{
    return std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; });
}

struct RowReading {
    int32_t layout = LAYOUT_ROW;
    int32_t rowBytes = 0;
    RegionKind kind = RegionKind::Image;
    double score = 0;
    // Whether a region may start here, or only grow over it.
    bool seed = true;
    // The rule that decided, for an explanation: the first one failed, or the last one passed.
    Check check;
    // Rows two bytes long start this many bytes into the window, which starts on an even byte.
    size_t phase = 0;
    // A picture read in the calm stretch of its window only lies there.
    ByteSpan lies{0, ROW_WINDOW_BYTES};
};

// Whether the rows drawn in most glyphs are one run, cyclic, as long as half a glyph at least:
// a glyph's body lies between its blank rows, where the fields of a record that hold numbers lie
// apart or take little of it.
bool OneBodyOfRows(std::span<const uint8_t> bytes, size_t glyphRows, size_t rowBytes)
{
    const size_t glyphBytes = glyphRows * rowBytes;
    std::vector<bool> drawn(glyphRows);
    for (size_t row = 0; row < glyphRows; ++row) {
        size_t set = 0, glyphs = 0;
        for (size_t i = row * rowBytes; i + rowBytes <= bytes.size(); i += glyphBytes, ++glyphs)
            set += !ClearRow(bytes.subspan(i, rowBytes));
        drawn[row] = 2 * set >= glyphs;
    }
    size_t starts = 0, rows = 0;
    for (size_t row = 0; row < glyphRows; ++row) {
        rows += drawn[row];
        starts += drawn[row] && !drawn[(row + glyphRows - 1) % glyphRows];
    }
    return starts == 1 && 2 * rows >= glyphRows;
}

// Of the drawn rows (bytes neither clear nor all set), the largest share that one column is set in.
double StripeShare(std::span<const uint8_t> bytes)
{
    // Over all bytes, less what the full ones add, without a branch a byte.
    const ByteBits bits = CountByteBits(bytes);
    const uint64_t drawn = bytes.size() - bits.clear - bits.full;
    return drawn ? static_cast<double>(*std::max_element(bits.ones.begin(), bits.ones.end()) - bits.full) /
                       static_cast<double>(drawn)
                 : 0.0;
}

// The share of glyphs whose row at the same place is blank, at the best place.
double BlankRowShare(std::span<const uint8_t> bytes, size_t glyphRows, size_t rowBytes)
{
    const size_t glyphBytes = glyphRows * rowBytes;
    double best = 0;
    for (size_t row = 0; row < glyphRows; ++row) {
        size_t blank = 0, glyphs = 0;
        for (size_t i = row * rowBytes; i + rowBytes <= bytes.size(); i += glyphBytes, ++glyphs)
            blank += ClearRow(bytes.subspan(i, rowBytes));
        best = std::max(best, static_cast<double>(blank) / static_cast<double>(std::max<size_t>(glyphs, 1)));
    }
    return best;
}

// How much more a glyph's pixel is like the one under it than chance, where chance knows how
// often each pixel of the glyph's cell is set: rows of records whose fields keep bits of their
// own alike, and glyphs that share their blank rows, look alike from row to row by that alone.
double StrokeContinuity(std::span<const uint8_t> bytes, size_t glyphRows, size_t rowBytes)
{
    const size_t glyphBytes = glyphRows * rowBytes, glyphs = bytes.size() / glyphBytes;
    if (glyphs < 2)
        return 0;
    double covariance = 0, spread = 0;
    const double n = static_cast<double>(glyphs);
    for (size_t at = 0; at + rowBytes < glyphBytes; ++at)
        for (size_t bit = 0; bit < 8; ++bit) {
            size_t upper = 0, lower = 0, both = 0;
            for (size_t g = 0; g < glyphs; ++g) {
                const bool a = (bytes[g * glyphBytes + at] >> bit) & 1u, b = (bytes[g * glyphBytes + at + rowBytes] >> bit) & 1u;
                upper += a;
                lower += b;
                both += a && b;
            }
            const double pa = static_cast<double>(upper) / n, pb = static_cast<double>(lower) / n;
            covariance += static_cast<double>(both) / n - pa * pb;
            spread += std::sqrt(pa * (1 - pa) * pb * (1 - pb));
        }
    return spread > 0 ? covariance / spread : 0.0;
}

// Pixels beside each other across the middle of rows two bytes long, in the bit order and from
// the first byte they join best at: how well they join, and in which layout.
struct MiddleJoin {
    double join = 0;
    int32_t layout = LAYOUT_ROW;
    size_t first = 0;
};
MiddleJoin AcrossRowMiddles(std::span<const uint8_t> bytes)
{
    MiddleJoin best;
    for (size_t first = 0; first < 2; ++first) {
        PairCounts row, rowLsb;
        for (size_t i = first; i + 1 < bytes.size(); i += 2) {
            row.Add(bytes[i] & 1u, bytes[i + 1] >> 7);
            rowLsb.Add(bytes[i] >> 7, bytes[i + 1] & 1u);
        }
        if (Correlation(row) > best.join)
            best = {Correlation(row), LAYOUT_ROW, first};
        if (Correlation(rowLsb) > best.join)
            best = {Correlation(rowLsb), LAYOUT_ROW_LSB, first};
    }
    return best;
}

// Glyphs 9 to 12 pixels wide stored two bytes a row end in padding: the far half of each row's
// second byte stays clear, where the same half of the first byte carries ink. Of the two bit
// orders and the two bytes a row may start at, the one whose second bytes are clearest there.
struct PaddedEnd {
    double clearShare = 0;
    double inkedShare = 0;
    int32_t layout = LAYOUT_ROW;
    size_t first = 0;
};
PaddedEnd PaddedRowEnds(std::span<const uint8_t> bytes)
{
    PaddedEnd best;
    for (size_t first = 0; first < 2; ++first)
        for (const int32_t layout : {LAYOUT_ROW, LAYOUT_ROW_LSB}) {
            // In `row` the second byte's low bits lie furthest right.
            const unsigned far = layout == LAYOUT_ROW ? 0x0Fu : 0xF0u;
            size_t rows = 0, clear = 0, drawn = 0, inked = 0;
            for (size_t i = first; i + 1 < bytes.size(); i += 2) {
                ++rows;
                clear += (bytes[i + 1] & far) == 0;
                drawn += bytes[i] != 0;
                inked += (bytes[i] & far) != 0;
            }
            if (rows == 0 || drawn == 0)
                continue;
            const PaddedEnd end = {static_cast<double>(clear) / static_cast<double>(rows),
                                   static_cast<double>(inked) / static_cast<double>(drawn), layout, first};
            if (end.clearShare > best.clearShare || (end.clearShare == best.clearShare && end.inkedShare > best.inkedShare))
                best = end;
        }
    return best;
}

// The figures the glyph rules weigh for one row length, each measured once, when first weighed:
// the seed's rule and the growth's weigh the same figures.
class GlyphFigures {
public:
    GlyphFigures(std::span<const uint8_t> window, const std::vector<double>& continuity, int32_t rowBytes)
        : window_(window), continuity_(continuity), rowBytes_(rowBytes), repeat_(FindGlyphRepeat(continuity, rowBytes))
    {
    }

    int32_t RowBytes() const { return rowBytes_; }
    const GlyphRepeat& Repeat() const { return repeat_; }
    double At(int32_t lag) const { return continuity_[static_cast<size_t>(lag)]; }
    double BlankRows() { return Measured(blankRows_, [&] { return BlankRowShare(window_, Rows(), Row()); }); }
    double Isolated() { return Measured(isolated_, [&] { return IsolatedRowInk(window_, Row(), false, true); }); }
    double Stripes() { return Measured(stripes_, [&] { return StripeShare(window_); }); }
    bool OneBody() { return Measured(oneBody_, [&] { return OneBodyOfRows(window_, Rows(), Row()); }); }
    double Inside() { return Measured(inside_, [&] { return InsideByteContinuity(window_); }); }
    double Strokes() { return Measured(strokes_, [&] { return StrokeContinuity(window_, Rows(), Row()); }); }
    MiddleJoin Middle() { return Measured(middle_, [&] { return AcrossRowMiddles(window_); }); }
    PaddedEnd Padded() { return Measured(padded_, [&] { return PaddedRowEnds(window_); }); }
    bool Upright() { return Measured(upright_, [&] { return GlyphsStandUpright(window_, rowBytes_); }); }

private:
    size_t Rows() const { return static_cast<size_t>(repeat_.rows); }
    size_t Row() const { return static_cast<size_t>(rowBytes_); }
    template <typename T, typename Measure>
    static T Measured(std::optional<T>& figure, Measure measure)
    {
        if (!figure)
            figure = measure();
        return *figure;
    }

    std::span<const uint8_t> window_;
    const std::vector<double>& continuity_;
    int32_t rowBytes_;
    GlyphRepeat repeat_;
    std::optional<double> blankRows_, isolated_, stripes_, inside_, strokes_;
    std::optional<bool> oneBody_, upright_;
    std::optional<MiddleJoin> middle_;
    std::optional<PaddedEnd> padded_;
};

// Glyphs one or two bytes across (rows that long) by the rule's figures, or none.
RowReading ReadGlyphRows(GlyphFigures& figures, const GlyphRule& rule)
{
    const GlyphRepeat& repeat = figures.Repeat();
    if (repeat.rows == 0)
        return {.check = Rejected("no repeat of glyphs")};
    const int32_t rowBytes = figures.RowBytes();
    const double down = figures.At(rowBytes), repeated = figures.At(repeat.rows * rowBytes);
    // The rules in turn, the cheap ones first; the first one failed decides.
    Check check;
    const auto fails = [&check](Check next) {
        check = next;
        return !check.met;
    };
    if (fails(AtLeast("GlyphRule::repeatPeak", repeat.peak, rule.repeatPeak)) ||
        fails(AtLeast("GlyphRule::repeat", repeated, rule.repeat)) ||
        fails(AtMost("GlyphRule::maxRepeat", repeated, rule.maxRepeat)) ||
        fails(AtLeast("GlyphRule::rowContinuity", down, rule.rowContinuity)) ||
        (rule.rowsFade && fails(AtLeast("rows two apart less alike than neighbours", down, figures.At(2 * rowBytes)))) ||
        fails(AtLeast("GlyphRule::blankRowShare", figures.BlankRows(), rule.blankRowShare)) ||
        fails(AtMost("GlyphRule::isolatedInk", figures.Isolated(), rule.isolatedInk)) ||
        fails(AtMost("GlyphRule::stripeShare", figures.Stripes(), rule.stripeShare)) ||
        (rule.oneBody && fails(Holds("GlyphRule::oneBody", figures.OneBody()))) ||
        fails(Above("GlyphRule::uprightMargin", down - figures.Inside(), rule.uprightMargin)) ||
        (rule.strokes && fails(AtLeast("GlyphRule::strokes", figures.Strokes(), *rule.strokes))) ||
        (rule.upright && fails(Holds("GlyphRule::upright", figures.Upright()))))
        return {.check = check};
    // Glyphs a byte across show no pixels beside each other across bytes: their bit order is
    // left as most fonts store it.
    int32_t layout = LAYOUT_ROW;
    size_t phase = 0;
    if (rowBytes == 2) {
        // Glyphs whose ninth column is seldom drawn hardly join across the middle, but their rows
        // end in padding. A window holds too few of those pixels to tell the bit order: the whole
        // font does (PaddedFontOrder).
        const PaddedEnd padded = figures.Padded();
        if (padded.clearShare >= MIN_PADDED_END_SHARE && padded.inkedShare >= MIN_PADDED_FIRST_INK_SHARE) {
            check = AtLeast("MIN_PADDED_END_SHARE", padded.clearShare, MIN_PADDED_END_SHARE);
            phase = padded.first;
        } else {
            if (fails(AtLeast("GlyphRule::acrossMiddle", figures.Middle().join, rule.acrossMiddle)))
                return {.check = check};
            layout = figures.Middle().layout;
            phase = figures.Middle().first;
        }
    }
    return {layout, rowBytes, RegionKind::Font, down, true, check, phase};
}

bool RowsChange(std::span<const uint8_t> bytes, size_t rowBytes, double minShare)
{
    size_t changed = 0;
    for (size_t i = 0; i + rowBytes < bytes.size(); ++i)
        changed += bytes[i] != bytes[i + rowBytes];
    return static_cast<double>(changed) >= minShare * static_cast<double>(bytes.size());
}

// The share of the byte columns at this row length whose drawn bytes (neither clear nor all set)
// in a quarter of the rows at least are the same as the one above in nearly every row.
double StripeColumnShare(std::span<const uint8_t> bytes, size_t rowBytes)
{
    const size_t rows = bytes.size() / rowBytes;
    const auto drawn = [](uint8_t b) { return b != 0 && b != 0xFF; };
    size_t stripes = 0;
    for (size_t column = 0; column < rowBytes; ++column) {
        size_t pairs = 0, same = 0;
        for (size_t i = column + rowBytes; i < rows * rowBytes; i += rowBytes)
            if (drawn(bytes[i]) && drawn(bytes[i - rowBytes])) {
                ++pairs;
                same += bytes[i] == bytes[i - rowBytes];
            }
        stripes += 4 * pairs >= rows && static_cast<double>(same) >= MIN_STRIPE_SAME_SHARE * static_cast<double>(pairs);
    }
    return static_cast<double>(stripes) / static_cast<double>(rowBytes);
}

// The row length and bit order a window reads best at as a picture, or as a font, or neither;
// with the rules that decided each reading.
struct WindowReading {
    RowReading reading;
    Check picture;
    Check glyphs;
};

// A window's reading, and where it seeded nothing whole, its calm stretch read as a picture with
// the rule that decided.
struct CalmReading {
    WindowReading read;
    std::optional<ByteSpan> calm;
    Check picture;
};

// The first look at a window, before any row length is tried (see MIN_INK_SHARE): the first
// rule failed, or the last one passed.
Check FirstLook(const ByteCounts& counts)
{
    const double n = static_cast<double>(counts.bytes);
    const double inkShare = counts.ink / (8 * n);
    const std::array<Check, 4> checks = {AtLeast("MIN_INK_SHARE", inkShare, MIN_INK_SHARE),
                                         AtMost("MAX_INK_SHARE", inkShare, MAX_INK_SHARE),
                                         AtMost("MAX_ASCII_SHARE", counts.ascii / n, MAX_ASCII_SHARE),
                                         AtMost("MAX_GLYPH_CHANGES_PER_BYTE", counts.changes / n, MAX_GLYPH_CHANGES_PER_BYTE)};
    for (const Check& check : checks)
        if (!check.met)
            return check;
    return checks.back();
}

// Outlines and thin lines continue down a picture less than areas do, but only at its row
// length: a byte either side shifts the rows eight pixels, where a table's records, which stay
// alike at their record's length, keep their fields alike a byte off as well. Of the lengths
// whose rows continue well enough, the one that stands out most above its neighbours, and the
// rule that decided.
struct OutlineLength {
    int32_t rowBytes = 0;
    Check check;
};
OutlineLength FindOutlineLength(const std::vector<double>& continuity, int32_t maxRowBytes)
{
    const auto at = [&](int32_t lag) { return continuity[static_cast<size_t>(lag)]; };
    OutlineLength best;
    double bestPeak = -1;
    for (int32_t rowBytes = 3; rowBytes < maxRowBytes; ++rowBytes) {
        const double peak = at(rowBytes) - std::max(at(rowBytes - 1), at(rowBytes + 1));
        if (at(rowBytes) >= MIN_OUTLINE_ROW_CONTINUITY && peak > bestPeak) {
            bestPeak = peak;
            best.rowBytes = rowBytes;
        }
    }
    if (best.rowBytes == 0)
        return {0, Rejected("MIN_OUTLINE_ROW_CONTINUITY")};
    best.check = AtLeast("MIN_OUTLINE_ROW_PEAK", bestPeak, MIN_OUTLINE_ROW_PEAK);
    if (!best.check.met)
        best.rowBytes = 0;
    return best;
}

// The row length from 2 to `maxRowBytes` and the bit order a window, or a window's calm stretch,
// reads best at as a picture, if it does; with the rule that decided.
RowReading ReadPicture(std::span<const uint8_t> window, const std::vector<double>& continuity, int32_t maxRowBytes,
                       bool calmStretch)
{
    Check check;
    const auto fails = [&check](Check next) {
        check = next;
        return !check.met;
    };
    RowReading reading;
    for (int32_t rowBytes = 2; rowBytes <= maxRowBytes; ++rowBytes)
        if (continuity[static_cast<size_t>(rowBytes)] > reading.score)
            reading = {LAYOUT_ROW, rowBytes, RegionKind::Image, continuity[static_cast<size_t>(rowBytes)], true, {}};
    // Beside the byte layout, whose pixels beside each other are the same bit of the next byte:
    // rows of bytes join across the byte boundary in one order better than that.
    const double row = AcrossBytes(window, false), rowLsb = AcrossBytes(window, true);
    reading.layout = rowLsb > row ? LAYOUT_ROW_LSB : LAYOUT_ROW;
    const double across = std::max(row, rowLsb);
    // Outlines join across bytes in one bit order clearly better than the other, where bits at
    // the two ends of numbers join alike either way; their thin lines run on less inside a byte.
    double minInside = MIN_INSIDE_CONTINUITY;
    if (fails(AtLeast("MIN_ROW_CONTINUITY", reading.score, MIN_ROW_CONTINUITY))) {
        const OutlineLength outline = FindOutlineLength(continuity, maxRowBytes);
        if (fails(outline.check) || fails(AtLeast("MIN_OUTLINE_ORDER_MARGIN", std::abs(row - rowLsb), MIN_OUTLINE_ORDER_MARGIN)))
            return {.check = check};
        reading.rowBytes = outline.rowBytes;
        reading.score = continuity[static_cast<size_t>(outline.rowBytes)];
        minInside = MIN_OUTLINE_INSIDE_CONTINUITY;
    }
    const size_t rowBytes = static_cast<size_t>(std::max(reading.rowBytes, 1));
    if (fails(AtLeast("MIN_ACROSS_CONTINUITY", across, MIN_ACROSS_CONTINUITY)) ||
        fails(Above("pixels beside each other across bytes alike more than a byte apart", across, continuity[1])) ||
        fails(AtLeast("MIN_INSIDE_CONTINUITY", InsideByteContinuity(window), minInside)) ||
        fails(AtMost("MAX_ISOLATED_INK", IsolatedRowInk(window, rowBytes, reading.layout == LAYOUT_ROW_LSB, false),
                     MAX_ISOLATED_INK)) ||
        fails(Holds(calmStretch ? "MIN_CALM_CHANGED_ROW_SHARE" : "MIN_CHANGED_ROW_SHARE",
                    RowsChange(window, rowBytes, calmStretch ? MIN_CALM_CHANGED_ROW_SHARE : MIN_CHANGED_ROW_SHARE))) ||
        fails(Below("MAX_STRIPE_COLUMN_SHARE", StripeColumnShare(window, rowBytes), MAX_STRIPE_COLUMN_SHARE)))
        return {.check = check};
    reading.check = check;
    return reading;
}

// The longest run of whole blocks in a window whose pixels change along their rows no more than
// a picture's do (MAX_CHANGES_PER_BYTE): a small picture beside code or numbers.
ByteSpan CalmStretch(std::span<const uint8_t> window)
{
    ByteSpan best{0, 0};
    size_t begin = 0;
    for (size_t at = 0; at + CALM_BLOCK_BYTES <= window.size(); at += CALM_BLOCK_BYTES) {
        uint32_t changes = 0;
        for (size_t i = at; i < at + CALM_BLOCK_BYTES; ++i)
            changes += NEIGHBOUR_CHANGES[window[i]];
        if (changes > MAX_CHANGES_PER_BYTE * CALM_BLOCK_BYTES) {
            begin = at + CALM_BLOCK_BYTES;
            continue;
        }
        if (at + CALM_BLOCK_BYTES - begin > best.end - best.begin)
            best = {begin, at + CALM_BLOCK_BYTES};
    }
    return best;
}

WindowReading ReadWindowRows(std::span<const uint8_t> window, const ByteCounts& counts)
{
    const double changesPerByte = counts.changes / static_cast<double>(counts.bytes);
    if (const Check look = FirstLook(counts); !look.met)
        return {{}, look, look};
    // Glyphs a byte across continue from one byte to the next, which most data does not: that
    // one lag is weighed before all the others.
    const Check changes = AtMost("MAX_CHANGES_PER_BYTE", changesPerByte, MAX_CHANGES_PER_BYTE);
    if (!changes.met)
        if (const Check down = AtLeast("GlyphRule::rowContinuity", RowContinuity(window, 1)[1], GLYPH_GROWTH.rowContinuity);
            !down.met)
            return {{}, changes, down};
    const std::vector<double> continuity = RowContinuity(window, MAX_ROW_BYTES);
    const auto glyphs = [&](Check picture) -> WindowReading {
        std::array<GlyphFigures, 2> figures = {GlyphFigures(window, continuity, 1), GlyphFigures(window, continuity, 2)};
        std::array<Check, 2> seedChecks;
        for (size_t k = 0; k < figures.size(); ++k) {
            const RowReading seed = ReadGlyphRows(figures[k], GLYPH_SEED);
            if (seed.rowBytes > 0)
                return {seed, picture, seed.check};
            if (const RowReading upright = ReadGlyphRows(figures[k], GLYPH_UPRIGHT_SEED); upright.rowBytes > 0)
                return {upright, picture, upright.check};
            seedChecks[k] = seed.check;
        }
        // Where glyphs only grow, the seed's rule says why they do not seed.
        for (size_t k = 0; k < figures.size(); ++k)
            if (RowReading growth = ReadGlyphRows(figures[k], GLYPH_GROWTH); growth.rowBytes > 0) {
                growth.seed = false;
                return {growth, picture, seedChecks[k]};
            }
        return {{}, picture, seedChecks[0]};
    };
    if (!changes.met)
        return glyphs(changes);
    const RowReading picture = ReadPicture(window, continuity, MAX_ROW_BYTES, false);
    if (picture.rowBytes == 0)
        return glyphs(picture.check);
    // Glyphs two bytes across hang together as a picture's rows do, but repeat glyph by glyph.
    if (picture.rowBytes == 2) {
        GlyphFigures figures(window, continuity, 2);
        if (const RowReading font = ReadGlyphRows(figures, GLYPH_SEED); font.rowBytes > 0)
            return {font, picture.check, font.check};
    }
    return {picture, picture.check, {}};
}

// A window that reads as nothing whole, or as glyphs that only grow a region, may hold a small
// picture in its calm stretch, read by the picture's rules alone.
CalmReading ReadRows(std::span<const uint8_t> window, const ByteCounts& counts)
{
    CalmReading read{ReadWindowRows(window, counts), std::nullopt, {}};
    if (read.read.reading.rowBytes > 0 && read.read.reading.seed)
        return read;
    const ByteSpan calm = CalmStretch(window);
    if (calm.end - calm.begin < MIN_CALM_STRETCH_BYTES || calm.end - calm.begin == window.size())
        return read;
    const std::span<const uint8_t> stretch = window.subspan(calm.begin, calm.end - calm.begin);
    read.calm = calm;
    if (read.picture = FirstLook(CountBytes(stretch)); !read.picture.met)
        return read;
    const int32_t maxRowBytes = std::min<int32_t>(MAX_ROW_BYTES, static_cast<int32_t>(stretch.size() / MIN_CALM_ROWS));
    RowReading picture = ReadPicture(stretch, RowContinuity(stretch, maxRowBytes), maxRowBytes, true);
    read.picture = picture.check;
    if (picture.rowBytes == 0)
        return read;
    // A short stretch holds too few rows to tell a picture 16 or 32 pixels wide from a table
    // of 16- or 32-bit numbers, the commonest data there is.
    if (picture.rowBytes == 2 || picture.rowBytes == 4) {
        read.picture = Holds("calm stretch read at a word's length, 2 or 4 bytes a row", false);
        return read;
    }
    picture.lies = calm;
    read.read.reading = picture;
    read.read.picture = picture.check;
    return read;
}

// Whether a row carries on from its neighbour: few of the pixels set in either differ, or most
// of the pixels set in the sparser one are set in the other too, as where a bar ends in the
// edges below it.
bool RowContinues(std::span<const uint8_t> row, std::span<const uint8_t> neighbour)
{
    uint32_t differ = 0, ink = 0, both = 0, rowInk = 0, neighbourInk = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        differ += static_cast<uint32_t>(std::popcount(static_cast<unsigned>(row[i] ^ neighbour[i])));
        ink += static_cast<uint32_t>(std::popcount(static_cast<unsigned>(row[i] | neighbour[i])));
        both += static_cast<uint32_t>(std::popcount(static_cast<unsigned>(row[i] & neighbour[i])));
        rowInk += static_cast<uint32_t>(std::popcount(static_cast<unsigned>(row[i])));
        neighbourInk += static_cast<uint32_t>(std::popcount(static_cast<unsigned>(neighbour[i])));
    }
    return differ <= MAX_ROW_DIFFERENCE * ink || both >= MIN_SPARSER_ROW_SHARED * std::min(rowInk, neighbourInk);
}

// Grows a picture row by row from [begin, end) while each row continues the last drawn one, and
// leaves its blank rows at either end out.
ByteSpan GrowRows(std::span<const uint8_t> dump, ByteSpan run, size_t rowBytes, size_t low)
{
    const auto row = [&](size_t at) { return dump.subspan(at, rowBytes); };
    size_t lastDrawn = run.end - rowBytes;
    for (size_t blank = 0; run.end + rowBytes <= dump.size(); run.end += rowBytes) {
        if (BlankRow(row(run.end))) {
            if (++blank > MAX_BLANK_ROWS)
                break;
            continue;
        }
        if (!RowContinues(row(run.end), row(lastDrawn)))
            break;
        lastDrawn = run.end;
        blank = 0;
    }
    size_t firstDrawn = run.begin;
    for (size_t blank = 0; run.begin >= low + rowBytes; run.begin -= rowBytes) {
        const size_t at = run.begin - rowBytes;
        if (BlankRow(row(at))) {
            if (++blank > MAX_BLANK_ROWS)
                break;
            continue;
        }
        if (!RowContinues(row(at), row(firstDrawn)))
            break;
        firstDrawn = at;
        blank = 0;
    }
    while (run.end - run.begin > rowBytes && BlankRow(row(run.end - rowBytes)))
        run.end -= rowBytes;
    while (run.end - run.begin > rowBytes && BlankRow(row(run.begin)))
        run.begin += rowBytes;
    return run;
}

std::string CalmPlace(size_t windowBegin, ByteSpan calm)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), " in the calm stretch %06zXh-%06zXh", windowBegin + calm.begin, windowBegin + calm.end);
    return text.data();
}

// Records how the windows over the explained offset read.
void ExplainRowWindows(std::span<const uint8_t> dump, const std::vector<ByteCounts>& counts, size_t windows,
                       FindExplanation& explanation)
{
    const auto layoutName = [](int32_t layout) { return std::string(FindCellLayout(layout)->name) + " layout"; };
    for (size_t w = 0; w < windows; ++w) {
        const size_t begin = w * ROW_WINDOW_STEP, end = begin + ROW_WINDOW_BYTES;
        if (!explanation.Covers(begin, end))
            continue;
        const CalmReading calmRead = ReadRows(dump.subspan(begin, ROW_WINDOW_BYTES), counts[w] + counts[w + 1]);
        const WindowReading& read = calmRead.read;
        const RowReading& reading = read.reading;
        const bool picture = reading.rowBytes > 0 && reading.kind == RegionKind::Image;
        // The first look turns away both readings alike.
        if (read.picture.rule == read.glyphs.rule && !read.picture.met) {
            explanation.Add({FinderStage::RowLayouts, begin, end, "read in rows", read.picture, std::nullopt});
            continue;
        }
        explanation.Add({FinderStage::RowLayouts, begin, end,
                         picture ? layoutName(reading.layout) + ", " + std::to_string(reading.rowBytes) + " bytes a row, a picture" +
                                       (reading.lies.end - reading.lies.begin < ROW_WINDOW_BYTES ? CalmPlace(begin, reading.lies) : "")
                                 : "read as a picture",
                         read.picture, std::nullopt});
        if (picture)
            continue;
        if (calmRead.calm)
            explanation.Add({FinderStage::RowLayouts, begin + calmRead.calm->begin, begin + calmRead.calm->end,
                             "read as a picture" + CalmPlace(begin, *calmRead.calm), calmRead.picture, std::nullopt});
        std::string glyphs = "read as glyphs one or two bytes a row";
        if (reading.rowBytes > 0)
            glyphs = layoutName(reading.layout) + ", glyphs " + std::to_string(reading.rowBytes) +
                     (reading.rowBytes == 1 ? " byte a row" : " bytes a row") +
                     (reading.seed ? "" : ", grows a region but seeds none");
        explanation.Add({FinderStage::RowLayouts, begin, end, glyphs, read.glyphs, std::nullopt});
    }
}

// The bit order of a font two bytes a row whose rows start at its first byte: where the far half
// of its second bytes is mostly clear, the order that leaves it clear in more rows; where both
// orders do alike, as the glyphs hardly draw their ninth column, the side their stems stand on in
// the first bytes; else the order its windows joined across the middle in.
GlyphBitOrder PaddedFontOrder(std::span<const uint8_t> font, int32_t layout)
{
    size_t rows = 0, rowClear = 0, lsbClear = 0;
    std::vector<uint8_t> firsts;
    for (size_t i = 0; i + 1 < font.size(); i += 2) {
        ++rows;
        rowClear += (font[i + 1] & 0x0Fu) == 0;
        lsbClear += (font[i + 1] & 0xF0u) == 0;
        firsts.push_back(font[i]);
    }
    const double n = static_cast<double>(std::max<size_t>(rows, 1));
    const double rowShare = static_cast<double>(rowClear) / n, lsbShare = static_cast<double>(lsbClear) / n;
    if (std::max(rowShare, lsbShare) < MIN_PADDED_FONT_END_SHARE) {
        Check joined = Rejected("GlyphRule::acrossMiddle, the order its windows joined in");
        joined.met = true;
        return {layout, joined};
    }
    if (std::abs(rowShare - lsbShare) < MIN_PADDED_ORDER_MARGIN)
        return ChooseGlyphBitOrder(CountStemSides(firsts));
    return {rowShare > lsbShare ? LAYOUT_ROW : LAYOUT_ROW_LSB,
            AtLeast("MIN_PADDED_ORDER_MARGIN", std::abs(rowShare - lsbShare), MIN_PADDED_ORDER_MARGIN)};
}

}

std::vector<FoundRegion> FindRowRegions(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                                        FindExplanation* explanation)
{
    const size_t windows = dump.size() >= ROW_WINDOW_BYTES ? (dump.size() - ROW_WINDOW_BYTES) / ROW_WINDOW_STEP + 1 : 0;
    const size_t halves = dump.size() / ROW_WINDOW_STEP;
    std::vector<ByteCounts> counts(halves);
    RunParallel(halves, threads, [&](size_t h) { counts[h] = CountBytes(dump.subspan(h * ROW_WINDOW_STEP, ROW_WINDOW_STEP)); });
    std::vector<RowReading> readings(windows);
    RunParallel(windows, threads, [&](size_t w) {
        readings[w] = ReadRows(dump.subspan(w * ROW_WINDOW_STEP, ROW_WINDOW_BYTES), counts[w] + counts[w + 1]).read.reading;
    });
    if (explanation)
        ExplainRowWindows(dump, counts, windows, *explanation);

    std::vector<FoundRegion> regions;
    size_t taken = 0;
    // Fonts two bytes a row take their bit order from the whole font, below, as their windows
    // may read either order.
    const auto sameOrder = [](int32_t layout, const RowReading& seed) {
        return layout == seed.layout || (seed.kind == RegionKind::Font && seed.rowBytes == 2);
    };
    const auto alike = [&](size_t w, const RowReading& seed) {
        return readings[w].rowBytes == seed.rowBytes && sameOrder(readings[w].layout, seed);
    };
    for (size_t w = 0; w < windows;) {
        const RowReading seed = readings[w];
        if (seed.rowBytes == 0 || !seed.seed || w * ROW_WINDOW_STEP < taken) {
            ++w;
            continue;
        }
        // Neighbouring windows that read alike make one run with the seed; a picture grows on
        // from it.
        size_t first = w, last = w;
        while (first > 0 && (first - 1) * ROW_WINDOW_STEP >= taken && alike(first - 1, seed))
            --first;
        while (last + 1 < windows && alike(last + 1, seed))
            ++last;
        double scores = 0;
        for (size_t k = first; k <= last; ++k)
            scores += readings[k].score;
        ByteSpan run{first * ROW_WINDOW_STEP + std::max(seed.phase, readings[first].lies.begin),
                     last * ROW_WINDOW_STEP + readings[last].lies.end};
        if (seed.kind == RegionKind::Image)
            run = GrowRows(dump, run, static_cast<size_t>(seed.rowBytes), taken);
        // Parts of one picture that a row of another kind split, as a bar across it or a gap
        // between two screens, join again.
        if (!regions.empty() && regions.back().width == seed.rowBytes && sameOrder(regions.back().layout, seed) &&
            run.begin <= static_cast<size_t>(regions.back().offset + regions.back().length) + MAX_JOINED_GAP) {
            regions.back().length = static_cast<int32_t>(run.end) - regions.back().offset;
        } else if (run.end - run.begin >= minLength) {
            regions.push_back({static_cast<int32_t>(run.begin), static_cast<int32_t>(run.end - run.begin), seed.rowBytes,
                               seed.layout, seed.kind,
                               std::min(1.0, scores / static_cast<double>(last - first + 1))});
        }
        taken = std::max(taken, run.end);
        w = last + 1;
    }
    // The windows read glyphs a byte across in `row`, and rarely see the pixels that tell the
    // order of glyphs two bytes across: the whole font tells its bit order.
    for (FoundRegion& region : regions) {
        const size_t begin = static_cast<size_t>(region.offset), end = begin + static_cast<size_t>(region.length);
        if (region.kind != RegionKind::Font)
            continue;
        const std::span<const uint8_t> font = dump.subspan(begin, end - begin);
        const StemSides sides = CountStemSides(font);
        const GlyphBitOrder order = region.width == 1 ? ChooseGlyphBitOrder(sides) : PaddedFontOrder(font, region.layout);
        region.layout = order.layout;
        if (explanation && explanation->Covers(begin, end))
            explanation->Add({FinderStage::RowLayouts, begin, end,
                              region.width == 1 ? "glyphs a byte across: " + std::to_string(sides.left) +
                                                      " stand on stems on the left, " + std::to_string(sides.right) +
                                                      " on the right, read in row"
                                                : std::string("the bit order of glyphs two bytes across"),
                              order.check, std::nullopt});
    }
    if (explanation)
        for (const FoundRegion& region : regions)
            if (explanation->Covers(static_cast<size_t>(region.offset), static_cast<size_t>(region.offset) + static_cast<size_t>(region.length)))
                explanation->Add({FinderStage::RowLayouts, static_cast<size_t>(region.offset),
                                  static_cast<size_t>(region.offset) + static_cast<size_t>(region.length),
                                  "the windows that read alike, grown", {}, region});
    return regions;
}
