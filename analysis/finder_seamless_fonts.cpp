/*
 * Finds glyph columns of a fixed pitch in the bytes no earlier region took, by the statistics of
 * the bytes and without needing a blank column between glyphs. Windows that look like font columns
 * and whose ink stands out at a pitch become seeds, gathered piece by piece on several threads.
 * One thread then merges the seeds of a pitch, grows each run glyph by glyph inside its free span
 * and judges the whole again. What passes is joined across small gaps, thinned to the best scored
 * where readings overlap, and lastly either added to a neighbouring font table or kept as a
 * region. The joining steps search the regions by offset, so these must be sorted on entry and are
 * sorted again at the end.
 */
#include "finder_seamless_fonts.h"

#include "finder_free_spans.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "font_columns.h"
#include "view_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>

namespace {

// A window is the sum of this many neighbouring step counts, which gives exact window totals
// because the steps fill it with nothing left over.
constexpr size_t WINDOW_STEPS = SEAMLESS_WINDOW_BYTES / SEAMLESS_STEP_BYTES;
static_assert(WINDOW_STEPS * SEAMLESS_STEP_BYTES == SEAMLESS_WINDOW_BYTES, "windows of whole steps");
// The windows of one free span are weighed this many bytes at a time on each thread.
constexpr size_t PIECE_BYTES = size_t{1} << 20;

// A run of bytes [begin, end) in the dump that stands out at `pitch`, in bytes per glyph, as a
// column is one byte here. It starts as one window and widens when overlapping windows of the same
// pitch are merged.
struct Seed {
    size_t begin;
    size_t end;
    int32_t pitch;
};

// The counts of a step of bytes that the look of a window adds up.
struct StepCounts {
    // Each count can reach SEAMLESS_STEP_BYTES, so a step has to stay within 255 bytes or the
    // counts wrap.
    uint8_t top, bottom, zero, printable;
};

std::string Described(int32_t pitch)
{
    return "byte layout, pitch " + std::to_string(pitch);
}

// The shares are tested in turn and the first one out of range is the one reported. A share
// exactly at its limit passes, and a result without a named limit stands for a pass.
Check JudgeLook(const ColumnLook& look)
{
    if (look.edgeRow > MAX_EDGE_ROW_SHARE)
        return Failed("MAX_EDGE_ROW_SHARE", look.edgeRow, MAX_EDGE_ROW_SHARE);
    if (look.zero < MIN_FONT_ZERO_SHARE)
        return Failed("MIN_FONT_ZERO_SHARE", look.zero, MIN_FONT_ZERO_SHARE);
    if (look.zero > MAX_FONT_ZERO_SHARE)
        return Failed("MAX_FONT_ZERO_SHARE", look.zero, MAX_FONT_ZERO_SHARE);
    if (look.printable > MAX_PRINTABLE_SHARE)
        return Failed("MAX_PRINTABLE_SHARE", look.printable, MAX_PRINTABLE_SHARE);
    return {};
}

// Whether the places of glyphs `pitch` columns wide stand out in `bytes`, by `excess`, and not
// those of records twice as long.
Check JudgePlaces(std::span<const uint8_t> bytes, int32_t pitch, double excess)
{
    if (excess < MIN_SEAMLESS_EXCESS)
        return Failed("MIN_SEAMLESS_EXCESS", excess, MIN_SEAMLESS_EXCESS);
    // The division relies on the test above having turned away small excesses. Records of two
    // unlike halves stand out more at twice the pitch: an excess of 4 at the pitch and 6 at its
    // double gives 1.5, which is held against the limit.
    const double doubled = PlaceExcess(bytes, 2 * pitch) / excess;
    if (doubled > MAX_DOUBLE_PITCH_EXCESS)
        return Failed("MAX_DOUBLE_PITCH_EXCESS", doubled, MAX_DOUBLE_PITCH_EXCESS);
    // The excess is known to pass by now; this makes a passed check that carries the value and its
    // limit for the explanation.
    return AtLeast("MIN_SEAMLESS_EXCESS", excess, MIN_SEAMLESS_EXCESS);
}

// The windows from `first` on, a step apart, that lie in [first, end) and are not past `last`.
void SeedWindows(std::span<const uint8_t> dump, size_t first, size_t last, size_t end, std::vector<Seed>& seeds,
                 FindExplanation* explanation)
{
    // Steps are counted once and then shared by the overlapping windows. Reading goes on past
    // `last` so that a window starting just before it is still whole, but not past `end`; bytes at
    // the end too few for a step are left out.
    std::vector<StepCounts> steps;
    for (size_t at = first; at + SEAMLESS_STEP_BYTES <= end && at < last + SEAMLESS_WINDOW_BYTES; at += SEAMLESS_STEP_BYTES) {
        StepCounts c{};
        for (size_t i = at; i < at + SEAMLESS_STEP_BYTES; ++i) {
            const uint8_t b = dump[i];
            // Bit 0 is the top pixel row of a column and bit 7 the bottom one.
            c.top = static_cast<uint8_t>(c.top + (b & 1u));
            c.bottom = static_cast<uint8_t>(c.bottom + (b >> 7));
            c.zero = static_cast<uint8_t>(c.zero + (b == 0));
            c.printable = static_cast<uint8_t>(c.printable + (b >= 0x20 && b <= 0x7E));
        }
        steps.push_back(c);
    }
    // The places' ink of the last steps read, a slot a step: windows that pass the look come in
    // runs, a step apart, and share all their steps but one.
    constexpr size_t PITCHES = std::size(SEAMLESS_PITCHES);
    // A ring: step k lives in slot k % WINDOW_STEPS. With 8 steps to a window, step 11 takes the
    // slot of step 3, which the window of steps 4 to 11 no longer needs.
    std::array<std::array<PlaceInk, PITCHES>, WINDOW_STEPS> slots{};
    std::array<size_t, WINDOW_STEPS> slotStep;
    // No step has the index SIZE_MAX, so every slot counts as unread at first.
    slotStep.fill(SIZE_MAX);
    for (size_t s = 0; s + WINDOW_STEPS <= steps.size(); ++s) {
        const size_t begin = first + s * SEAMLESS_STEP_BYTES;
        // A window starting here or later belongs to the next piece; taking it would seed it
        // twice.
        if (begin >= last)
            break;
        size_t top = 0, bottom = 0, zero = 0, printable = 0;
        for (size_t k = s; k < s + WINDOW_STEPS; ++k) {
            top += steps[k].top;
            bottom += steps[k].bottom;
            zero += steps[k].zero;
            printable += steps[k].printable;
        }
        const double n = static_cast<double>(SEAMLESS_WINDOW_BYTES);
        const size_t inked = SEAMLESS_WINDOW_BYTES - zero;
        // The smaller edge row counts, so glyphs may fill one edge as long as the other stays
        // mostly clear: 100 top and 10 bottom pixels in 256 columns give 10 / 256, about 0.04.
        // Printable bytes are weighed against the inked ones, as blanks would hide text among
        // them, and a blank window gets 0 instead of a division by zero.
        const ColumnLook look{static_cast<double>(std::min(top, bottom)) / n, static_cast<double>(zero) / n,
                              inked ? static_cast<double>(printable) / static_cast<double>(inked) : 0.0};
        const size_t windowEnd = begin + SEAMLESS_WINDOW_BYTES;
        const bool explained = explanation && explanation->Covers(begin, windowEnd);
        const Check looked = JudgeLook(look);
        if (!looked.Passed()) {
            // Code, sound and noise fill both edge rows far past the limit: the windows told are
            // those that come near a font's look.
            if (explained && zero < SEAMLESS_WINDOW_BYTES && look.edgeRow <= 2 * MAX_EDGE_ROW_SHARE)
                explanation->Add({FinderStage::SeamlessFonts, begin, windowEnd, "byte layout, the look of a font's columns",
                                  looked, std::nullopt});
            continue;
        }
        std::array<PlaceInk, PITCHES> window{};
        for (size_t k = s; k < s + WINDOW_STEPS; ++k) {
            const size_t slot = k % WINDOW_STEPS, at = first + k * SEAMLESS_STEP_BYTES;
            // Slots are filled only for windows that pass the look, so after a stretch of failed
            // ones several may hold old steps. The remembered step number tells which to read
            // again.
            if (slotStep[slot] != k) {
                slotStep[slot] = k;
                // A step's last pair ends in the byte after it.
                const size_t pairsEnd = std::min(at + SEAMLESS_STEP_BYTES + 1, end);
                for (size_t q = 0; q < PITCHES; ++q) {
                    slots[slot][q] = {};
                    // The tally serves windows with different starts, so its places go by the
                    // step's offset in the dump and not by the window's begin. Otherwise the sums
                    // below would mix different places.
                    AddPlaceInk(dump.subspan(at, pairsEnd - at), at, SEAMLESS_PITCHES[q], slots[slot][q]);
                }
            }
            for (size_t q = 0; q < PITCHES; ++q)
                for (size_t place = 0; place < MAX_PLACE_PITCH; ++place) {
                    window[q].shared[place] += slots[slot][q].shared[place];
                    window[q].inked[place] += slots[slot][q].inked[place];
                }
        }
        // Each pitch is judged on its own, so one window may seed several. Overlapping fonts that
        // come of this are settled by score in AddSeamlessFonts.
        for (size_t q = 0; q < PITCHES; ++q) {
            const int32_t pitch = SEAMLESS_PITCHES[q];
            const double excess = ExcessOverChance(PlaceChiSquare(window[q], pitch), pitch);
            const Check placed = JudgePlaces(dump.subspan(begin, SEAMLESS_WINDOW_BYTES), pitch, excess);
            if (explained)
                explanation->Add({FinderStage::SeamlessFonts, begin, windowEnd, Described(pitch) + ", a window", placed,
                                  std::nullopt});
            if (placed.Passed())
                seeds.push_back({begin, windowEnd, pitch});
        }
    }
}

// The span grown from `seed` inside `free`, glyphs at a time, while the window at its new edge
// stands out at the pitch and the whole keeps the look of a font.
ByteSpan Grow(std::span<const uint8_t> dump, const Seed& seed, const ByteSpan& free)
{
    // `most` caps the span at a font's glyph count. A seed already that long has no room left and
    // is returned as it is.
    const size_t p = static_cast<size_t>(seed.pitch), most = MAX_SMALL_FONT_GLYPHS * p;
    ByteSpan span{seed.begin, seed.end};
    // Tests the span [begin, end) as it would be after growing. The pitch is measured in one
    // window at the new edge, since over the whole span the strong middle would hide foreign bytes
    // added there; the look is taken over everything. The full span is read only when the edge
    // passes.
    auto grows = [&](size_t begin, size_t end, size_t edge) {
        // Keeps the window inside the span; a span shorter than a window is measured whole. The
        // upper bound never falls below `begin`, as clamp requires.
        const size_t windowBegin = std::clamp(edge, begin, end - std::min(end - begin, SEAMLESS_WINDOW_BYTES));
        const size_t windowEnd = std::min(end, windowBegin + SEAMLESS_WINDOW_BYTES);
        return PlaceExcess(dump.subspan(windowBegin, windowEnd - windowBegin), seed.pitch) >= MIN_GROWING_SEAMLESS_EXCESS &&
               JudgeLook(LookOfColumns(dump.subspan(begin, end - begin))).Passed();
    };
    // Each round tries one stretch on either side and ends the loop when neither is taken. A
    // stretch taken adds at least one glyph, so the cap or the free span stops the growth in the
    // end.
    for (bool grown = true; grown;) {
        grown = false;
        const size_t room = most - std::min(most, span.end - span.begin);
        // Rounded down to whole glyphs, which keeps the places in step with the seed: at a pitch
        // of 6 with 15 free bytes, 15 / 6 * 6 gives 12. Less than a glyph gives 0 and no growth.
        const size_t before = std::min({SEAMLESS_GROWTH_GLYPHS * p, span.begin - free.begin, room}) / p * p;
        if (before > 0 && grows(span.begin - before, span.end, span.begin - before)) {
            span.begin -= before;
            grown = true;
        }
        // Counted anew, as the stretch before may just have used some of the room.
        const size_t roomAfter = most - std::min(most, span.end - span.begin);
        const size_t after = std::min({SEAMLESS_GROWTH_GLYPHS * p, free.end - span.end, roomAfter}) / p * p;
        // The edge is the start of the last window of the grown span, held at 0 where the span
        // ends less than a window into the dump.
        if (after > 0 && grows(span.begin, span.end + after, span.end + after - std::min(span.end + after, SEAMLESS_WINDOW_BYTES))) {
            span.end += after;
            grown = true;
        }
    }
    return span;
}

// The first glyph's first column in `span`: ink starts at a glyph's left, so the place blank most
// often is a glyph's last.
size_t FirstColumn(std::span<const uint8_t> bytes, int32_t pitch)
{
    const size_t p = static_cast<size_t>(pitch);
    // Holds one count for each place of a glyph, so the pitch must not exceed MAX_PLACE_PITCH.
    std::array<size_t, MAX_PLACE_PITCH> blank{};
    for (size_t i = 0; i < bytes.size(); ++i)
        blank[i % p] += bytes[i] == 0;
    // At a pitch of 6, blanks most often at place 2 make place 3 the first column, while place 5
    // wraps round to 0. On a tie the lowest place is taken.
    const size_t last = static_cast<size_t>(std::max_element(blank.begin(), blank.begin() + pitch) - blank.begin());
    return (last + 1) % p;
}

// Joins the parts of one font at one pitch, at most MAX_SEAMLESS_GAP_GLYPHS apart, with none
// of `regions` (sorted by offset) between them.
void JoinParts(const std::vector<FoundRegion>& regions, std::vector<FoundRegion>& fonts)
{
    // Fonts of one width, and so of one pitch, come next to each other in order of offset, which
    // is why comparing with the last joined one is enough.
    std::sort(fonts.begin(), fonts.end(), [](const FoundRegion& a, const FoundRegion& b) {
        return std::tie(a.width, a.offset) < std::tie(b.width, b.offset);
    });
    std::vector<FoundRegion> joined;
    for (const FoundRegion& font : fonts) {
        if (!joined.empty()) {
            FoundRegion& last = joined.back();
            // The width was made as GLYPHS_PER_ROW times the pitch, so the division gives the
            // pitch back exactly.
            const int32_t pitch = font.width / GLYPHS_PER_ROW, end = last.offset + last.length;
            // Glyphs from the start of the first part to the end of this one, gap included. At a
            // pitch of 6, a part at 1000 and one at 1312 with 240 bytes give 552 / 6, or 92.
            const int32_t glyphs = (font.offset + font.length - last.offset) / pitch;
            const auto between = std::lower_bound(regions.begin(), regions.end(), end,
                                                  [](const FoundRegion& r, int32_t at) { return r.offset < at; });
            // `between` is the first region starting at or after the end of the last part; when it
            // starts before this font, it parts the two. Parts that overlap have a negative gap
            // and pass the gap test below.
            const bool apart = between != regions.end() && between->offset < font.offset;
            if (!apart && font.width == last.width &&
                font.offset - end <= static_cast<int32_t>(MAX_SEAMLESS_GAP_GLYPHS) * pitch &&
                glyphs <= static_cast<int32_t>(MAX_SMALL_FONT_GLYPHS)) {
                last.length = font.offset + font.length - last.offset;
                last.score = std::max(last.score, font.score);
                continue;
            }
        }
        joined.push_back(font);
    }
    fonts = std::move(joined);
}

// A font table of the glyph-table stage may go on in glyphs no blank column parts (the box
// drawings and symbols of a face of 256): a font of `fonts` at its pitch, beside it within
// MAX_SEAMLESS_GAP_GLYPHS with nothing between, is the rest of it, and joins it.
void JoinToTables(std::vector<FoundRegion>& regions, std::vector<FoundRegion>& fonts, FindExplanation* explanation)
{
    // The predicate does the joining as well: it widens the table in `regions` and returns true to
    // drop the font from `fonts`. The regions stay in order, as a table's begin moves back no
    // further than the font's, which lies after the region before it.
    std::erase_if(fonts, [&](const FoundRegion& font) {
        const int32_t pitch = font.width / GLYPHS_PER_ROW, reach = static_cast<int32_t>(MAX_SEAMLESS_GAP_GLYPHS) * pitch;
        const auto after = std::lower_bound(regions.begin(), regions.end(), font.offset,
                                            [](const FoundRegion& r, int32_t at) { return r.offset < at; });
        // The joined length, gap included, must still fit a font. A font that overlaps the table
        // has a negative gap and does not join.
        auto joins = [&](std::vector<FoundRegion>::iterator table, int32_t gap) {
            const int32_t end = std::max(table->offset + table->length, font.offset + font.length);
            const int32_t begin = std::min(table->offset, font.offset);
            return table->kind == RegionKind::Font && table->layout == font.layout && table->width == font.width &&
                   gap >= 0 && gap <= reach && (end - begin) / pitch <= static_cast<int32_t>(MAX_SMALL_FONT_GLYPHS);
        };
        std::vector<FoundRegion>::iterator table = regions.end();
        int32_t gap = 0;
        // The table before the font is tried first, then the one after it. `gap` is set inside the
        // conditions, so that it ends up as the distance to the table that was chosen, for the
        // explanation below.
        if (after != regions.begin() &&
            joins(std::prev(after), gap = font.offset - (std::prev(after)->offset + std::prev(after)->length)))
            table = std::prev(after);
        else if (after != regions.end() && joins(after, gap = after->offset - (font.offset + font.length)))
            table = after;
        if (table == regions.end())
            return false;
        // The end is worked out before the offset changes, as it needs the table's old begin.
        const int32_t end = std::max(table->offset + table->length, font.offset + font.length);
        table->offset = std::min(table->offset, font.offset);
        table->length = end - table->offset;
        // Asked of the whole joined table, so an explained offset in the old part of the table is
        // told of the joining too.
        if (explanation && explanation->Covers(static_cast<size_t>(table->offset), static_cast<size_t>(end)))
            explanation->Add({FinderStage::SeamlessFonts, static_cast<size_t>(font.offset),
                              static_cast<size_t>(font.offset + font.length), "the rest of the font table beside it, joined",
                              AtMost("MAX_SEAMLESS_GAP_GLYPHS", static_cast<double>(gap) / pitch,
                                     static_cast<double>(MAX_SEAMLESS_GAP_GLYPHS)), *table});
        return true;
    });
}

}

void AddSeamlessFonts(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                      std::vector<FoundRegion>& regions, FindExplanation* explanation)
{
    const std::vector<ByteSpan> free = FreeSpans(regions, dump.size());
    // `first` and `last` bound where the windows of a piece start, not what they read: a window
    // may run on into the next piece of the same span, up to the span's end.
    struct Piece {
        size_t span;
        size_t first;
        size_t last;
    };
    std::vector<Piece> pieces;
    for (size_t f = 0; f < free.size(); ++f)
        if (free[f].end - free[f].begin >= std::max(SEAMLESS_WINDOW_BYTES, minLength))
            for (size_t at = free[f].begin; at + SEAMLESS_WINDOW_BYTES <= free[f].end; at += PIECE_BYTES)
                pieces.push_back({f, at, std::min(at + PIECE_BYTES, free[f].end)});
    std::vector<std::vector<Seed>> seeds(pieces.size());
    // Each piece fills a seed list of its own, so the lists need no lock, and the order of the
    // results does not depend on which thread ends first.
    RunParallel(pieces.size(), threads, [&](size_t p) {
        SeedWindows(dump, pieces[p].first, pieces[p].last, free[pieces[p].span].end, seeds[p], explanation);
    });
    std::vector<FoundRegion> fonts;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const ByteSpan& around = free[pieces[p].span];
        std::vector<Seed>& found = seeds[p];
        // Windows were seeded by rising begin, and a stable sort keeps that order within a pitch;
        // the merging below needs it.
        std::stable_sort(found.begin(), found.end(), [](const Seed& a, const Seed& b) { return a.pitch < b.pitch; });
        for (size_t s = 0; s < found.size();) {
            Seed merged = found[s];
            // Windows that overlap or touch become one seed: [0, 512) and [64, 576) give [0, 576).
            // A run cut by a piece's edge gives a seed in each piece, which JoinParts can bring
            // together after growing.
            for (++s; s < found.size() && found[s].pitch == merged.pitch && found[s].begin <= merged.end; ++s)
                merged.end = std::max(merged.end, found[s].end);
            const ByteSpan grown = Grow(dump, merged, around);
            const std::span<const uint8_t> bytes = dump.subspan(grown.begin, grown.end - grown.begin);
            // The glyphs grown on to may stand out less than the seeds' did.
            const double excess = std::max(PlaceExcess(bytes, merged.pitch),
                                           PlaceExcess(dump.subspan(merged.begin, merged.end - merged.begin), merged.pitch));
            Check judged = JudgeLook(LookOfColumns(bytes));
            if (judged.Passed())
                judged = AtLeast("MIN_GROWN_SEAMLESS_EXCESS", excess, MIN_GROWN_SEAMLESS_EXCESS);
            if (judged.Passed()) {
                // Measured over the whole grown span, where records of twice the pitch can show
                // that a single window left unclear.
                const double doubled = DoubledPitchExcess(bytes, merged.pitch);
                if (doubled > MAX_GROWN_DOUBLED_EXCESS)
                    judged = Failed("MAX_GROWN_DOUBLED_EXCESS", doubled, MAX_GROWN_DOUBLED_EXCESS);
            }
            if (judged.Passed() && grown.end - grown.begin < minLength)
                judged = Failed("--min-length", static_cast<double>(grown.end - grown.begin), static_cast<double>(minLength));
            const bool explained = explanation && explanation->Covers(grown.begin, grown.end);
            if (!judged.Passed()) {
                if (explained)
                    explanation->Add({FinderStage::SeamlessFonts, grown.begin, grown.end, Described(merged.pitch) + ", grown",
                                      judged, std::nullopt});
                continue;
            }
            // The seed's begin came from the window steps and may fall inside a glyph. The start
            // moves on by less than one glyph and the end stays.
            const size_t begin = grown.begin + FirstColumn(bytes, merged.pitch);
            // The score is 0.5 for an excess just at the limit, 0.75 at twice the limit, and nears
            // 1 as the excess rises, so a clearer font always ranks higher.
            fonts.push_back({static_cast<int32_t>(begin), static_cast<int32_t>(grown.end - begin),
                             GLYPHS_PER_ROW * merged.pitch, LAYOUT_BYTE, RegionKind::Font,
                             1 - MIN_GROWN_SEAMLESS_EXCESS / excess / 2});
            if (explained)
                explanation->Add({FinderStage::SeamlessFonts, grown.begin, grown.end, Described(merged.pitch) + ", grown",
                                  judged, fonts.back()});
        }
    }
    // Done before the overlaps are settled, so that a font found in parts competes as a whole and
    // with the best score among its parts.
    JoinParts(regions, fonts);
    // The same glyphs may stand out at both pitches: the clearer reading stays.
    std::stable_sort(fonts.begin(), fonts.end(), [](const FoundRegion& a, const FoundRegion& b) { return a.score > b.score; });
    std::vector<FoundRegion> kept;
    for (const FoundRegion& font : fonts)
        if (std::none_of(kept.begin(), kept.end(), [&](const FoundRegion& k) {
                // Half-open ranges: fonts that merely touch do not overlap, and both stay.
                return font.offset < k.offset + k.length && k.offset < font.offset + font.length;
            }))
            kept.push_back(font);
    // Must come before `kept` is added to `regions`: the search there needs sorted regions, and a
    // font already among them could be found as its own neighbour.
    JoinToTables(regions, kept, explanation);
    if (explanation)
        for (const FoundRegion& font : kept)
            if (explanation->Covers(static_cast<size_t>(font.offset), static_cast<size_t>(font.offset + font.length))) {
                // Fonts that joined a table have left `kept` by now, so this names just those that
                // become regions of their own.
                explanation->found = font;
                explanation->foundBy = FinderStage::SeamlessFonts;
            }
    regions.insert(regions.end(), kept.begin(), kept.end());
    // The new fonts were appended in order of score; sorting restores the order by offset that
    // searches in the regions rely on.
    std::sort(regions.begin(), regions.end(), [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
}
