#include "width_suggestion.h"

#include "band_seams.h"
#include "bit_mirror.h"
#include "block_statistics.h"
#include "finder_dithers.h"
#include "finder_width_evidence.h"
#include "layout.h"
#include "row_widths.h"
#include "upright_glyphs.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Candidates = std::vector<WidthCandidate>;

// Display controllers drive rows a whole multiple of this many wide, most of them; when the
// band seams leave the exact width unsure, such a width near the best one is offered beside it.
constexpr int32_t ROUND_WIDTH = 8;
// How far from the lead such a width may sit, what share of the lead's score it needs, and what
// each cell of distance costs it against the other round widths.
constexpr int32_t ROUND_REACH = 8;
constexpr double ROUND_SHARE = 0.5;
constexpr double ROUND_DISTANCE_COST = 0.01;
// Half the best width is offered third when it scores this share of the best: a picture whose
// two halves are alike reads at double its width nearly as well.
constexpr double HALF_SHARE = 0.3;
// Narrower rows read as continuous in nearly any data; a wide picture's width is offered after them.
constexpr int32_t MIN_PICTURE_WIDTH = 5;
constexpr int32_t MIN_LEAD_WIDTH = 2 * ROUND_WIDTH;

// How far from the lead, in pixels of the packed layout (three cells), and by how much more the
// rows two apart must read a width to lead instead (packed layout only: in the byte layout the
// rule moves more leads off their width than onto it).
constexpr int32_t TWO_ROWS_LEAD_REACH = 6;
constexpr double TWO_ROWS_LEAD_MARGIN = 0.05;

// A span of up to this many bands, as a picture taken whole, has too few seams to read its
// width well: the widths that cut it into whole bands are likelier than others.
constexpr size_t MAX_SHORT_SPAN_BANDS = 4;
// How far from a lead whose bands do not fill the span a width whose bands do is looked for: as
// far as a round width beside it.
constexpr int32_t WHOLE_BANDS_REACH = 8;
// A lead whose bands do not fill the span gives way to a width within that reach whose bands do
// and that scores this share of it: the slants and long edges of a picture taken whole move its
// best width by a few cells, while its bands fill the span at its own width only.
constexpr double WHOLE_BANDS_LEAD_SHARE = 0.4;
// A dither's seams read no width, or one far off; its grey reads one within a few cells, where
// the seams of a drawing read its exact width.
constexpr int32_t DITHER_LEAD_REACH = 8;
// A drawing's strokes and areas leave hardly a set pixel alone, a dither's grey leaves some even
// in its darkest parts: below this share the seams are trusted.
constexpr double MAX_DRAWN_ISOLATED_INK = 0.01;

double RoundMerit(const WidthCandidate& candidate, const WidthCandidate& lead)
{
    return candidate.score / lead.score - ROUND_DISTANCE_COST * std::abs(candidate.width - lead.width);
}

// The best round width near `lead`, or the end when none scores nearly as well.
Candidates::iterator RoundNeighbour(Candidates& candidates, const WidthCandidate& lead)
{
    auto chosen = candidates.end();
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if (it->width == lead.width || it->width % ROUND_WIDTH != 0 || std::abs(it->width - lead.width) > ROUND_REACH ||
            it->score < ROUND_SHARE * lead.score)
            continue;
        if (chosen == candidates.end() || RoundMerit(*it, lead) > RoundMerit(*chosen, lead))
            chosen = it;
    }
    return chosen;
}

// Moves `from` to `to` unless it already stands among the first `shown`.
void Promote(Candidates& candidates, Candidates::iterator to, Candidates::iterator from, ptrdiff_t shown)
{
    if (from != candidates.end() && from - candidates.begin() >= shown)
        std::rotate(to, from, from + 1);
}

// Fills the places after the best with the alternatives most likely right when the best is not:
// a wide width after a narrow best, a round width beside the lead, half the best.
void DiversifyAlternatives(Candidates& candidates, int32_t layout)
{
    constexpr ptrdiff_t SHOWN = 3;
    if (candidates.size() < 2)
        return;
    auto lead = candidates.begin();
    if (lead->width < MIN_PICTURE_WIDTH) {
        Promote(candidates, candidates.begin() + 1,
                std::find_if(candidates.begin(), candidates.end(),
                             [](const WidthCandidate& c) { return c.width >= MIN_LEAD_WIDTH; }),
                2);
        lead = candidates.begin() + 1;
        if (lead->width < MIN_LEAD_WIDTH)
            return;
    }
    if (lead->width % ROUND_WIDTH != 0)
        Promote(candidates, lead + 1, RoundNeighbour(candidates, *lead), SHOWN);
    if (lead == candidates.begin() && candidates.size() > SHOWN) {
        const int32_t unit = CellPixels(layout);
        const int32_t half = (lead->width + unit) / (2 * unit) * unit;
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [half](const WidthCandidate& c) { return c.width == half; });
        if (it != candidates.end() && it->score >= HALF_SHARE * lead->score)
            Promote(candidates, candidates.begin() + 2, it, SHOWN);
    }
}

// Of the widths that cut a span of `bytes` into one to a few whole bands, the one whose seams
// read best; the single band when none reads; 0 when none fits.
int32_t WholeBandsWidth(const Candidates& candidates, size_t bytes, int32_t layout)
{
    const size_t cellBytes = BandBytes(layout, 1);
    const int32_t cellPixels = CellPixels(layout);
    int32_t chosen = 0;
    double best = -1;
    for (size_t bands = 1; bands <= MAX_SHORT_SPAN_BANDS; ++bands) {
        if (bytes % (bands * cellBytes) != 0)
            continue;
        const int32_t width = static_cast<int32_t>(bytes / (bands * cellBytes)) * cellPixels;
        if (width < MIN_LEAD_WIDTH || width > MAX_SUGGESTED_WIDTH)
            continue;
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [width](const WidthCandidate& c) { return c.width == width; });
        const double score = it == candidates.end() ? 0.0 : it->score;
        if ((bands == 1 || score > 0) && score > best) {
            best = score;
            chosen = width;
        }
    }
    return chosen;
}

// The width nearest the lead, within reach, at which the span is two or more whole bands, when
// the lead's bands do not fill it; 0 otherwise.
int32_t DividingNeighbour(int32_t lead, size_t bytes, int32_t layout)
{
    auto whole = [&](int32_t width) {
        const size_t band = BandBytes(layout, width);
        return bytes % band == 0 && bytes / band >= 2;
    };
    if (whole(lead))
        return 0;
    for (int32_t distance = 1; distance <= WHOLE_BANDS_REACH; ++distance)
        for (const int32_t width : {lead - distance, lead + distance})
            if (width >= MIN_LEAD_WIDTH && whole(width))
                return width;
    return 0;
}

// Shows `width` third at the latest, unless it is shown already; one the seams gave no score
// joins the list first.
void ShowByThird(Candidates& candidates, int32_t width)
{
    constexpr ptrdiff_t SHOWN = 3;
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [width](const WidthCandidate& c) { return c.width == width; });
    if (it == candidates.end()) {
        candidates.push_back({width, 0.0});
        it = candidates.end() - 1;
    }
    Promote(candidates, candidates.begin() + std::min<ptrdiff_t>(SHOWN - 1, it - candidates.begin()), it, SHOWN);
}

// A dithered picture's neighbouring rows alternate, so the seams of neighbouring rows may miss its
// width, while rows two apart across the seam still agree at it: beside a picture width the
// seams read, the best width of rows two apart is offered.
void OfferTwoRowsWidth(Candidates& candidates, const std::vector<double>& twoRows)
{
    if (candidates.empty() || candidates.front().width < MIN_LEAD_WIDTH)
        return;
    if (const int32_t width = BestWidth(twoRows, MIN_LEAD_WIDTH))
        ShowByThird(candidates, width);
}

// In the packed layout, where a cell is two pixels wide, a dithered picture's neighbouring rows
// lead a cell or two beside its width now and then: when the rows two apart read a width that
// close clearly better than at the lead, and better than the lead reads, that width leads.
void LeadWithTwoRowsWidth(Candidates& candidates, const std::vector<double>& twoRows)
{
    if (candidates.empty() || candidates.front().width < MIN_LEAD_WIDTH)
        return;
    const int32_t lead = candidates.front().width, width = BestWidth(twoRows, MIN_LEAD_WIDTH);
    if (width == 0 || std::abs(width - lead) > TWO_ROWS_LEAD_REACH || static_cast<size_t>(lead) >= twoRows.size() ||
        twoRows[width] <= candidates.front().score || twoRows[width] - twoRows[lead] <= TWO_ROWS_LEAD_MARGIN)
        return;
    const auto it = std::find_if(candidates.begin(), candidates.end(),
                                 [width](const WidthCandidate& c) { return c.width == width; });
    if (it != candidates.end())
        std::rotate(candidates.begin(), it, it + 1);
}

// Bytes of many lone pixels whose ink reads as a dithered picture lead with its width, unless the seams read one
// within a few cells of it, or one that fills the span with whole bands where the dither's does
// not; a dither's seams read its half or its double as often as not.
void LeadWithDitherWidth(Candidates& candidates, std::span<const uint8_t> bytes)
{
    if (IsolatedInkShare(bytes) <= MAX_DRAWN_ISOLATED_INK)
        return;
    const DitherReading dither = ReadDither(bytes);
    if (!dither.found)
        return;
    auto whole = [&](int32_t width) {
        return bytes.size() % static_cast<size_t>(width) == 0 && bytes.size() / static_cast<size_t>(width) >= 2;
    };
    if (!candidates.empty() && (std::abs(candidates.front().width - dither.width) <= DITHER_LEAD_REACH ||
                                (whole(candidates.front().width) && !whole(dither.width)))) {
        ShowByThird(candidates, dither.width);
        return;
    }
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const WidthCandidate& c) { return c.width == dither.width; });
    if (it == candidates.end()) {
        candidates.push_back({dither.width, dither.continuity});
        it = candidates.end() - 1;
    }
    it->score = std::max(it->score, candidates.front().score);
    std::rotate(candidates.begin(), it, it + 1);
}

// A span taken to ask for its width is mostly one picture, or one that `find` reported, so it
// holds whole bands: when the seams read no picture width (the best is narrow or none), the
// width that cuts a short span into whole bands is offered; beside a lead whose bands do not fill
// the span, the nearest width whose bands do.
void OfferWholeBands(Candidates& candidates, size_t bytes, int32_t layout)
{
    if (candidates.empty() || candidates.front().width < MIN_LEAD_WIDTH) {
        if (const int32_t width = WholeBandsWidth(candidates, bytes, layout))
            ShowByThird(candidates, width);
    } else if (const int32_t width = DividingNeighbour(candidates.front().width, bytes, layout)) {
        ShowByThird(candidates, width);
    }
}

// The span asked about is mostly one picture: the nearest width beside a lead whose bands do not
// fill it that fills it with two or more whole bands, and scores nearly as well, leads instead.
void LeadWithWholeBands(Candidates& candidates, size_t bytes, int32_t layout)
{
    if (candidates.empty() || candidates.front().width < MIN_LEAD_WIDTH)
        return;
    auto whole = [&](int32_t width) {
        const size_t band = BandBytes(layout, width);
        return bytes % band == 0 && bytes / band >= 2;
    };
    const WidthCandidate lead = candidates.front();
    if (whole(lead.width))
        return;
    for (int32_t distance = 1; distance <= WHOLE_BANDS_REACH; ++distance)
        for (const int32_t width : {lead.width - distance * CellPixels(layout), lead.width + distance * CellPixels(layout)}) {
            const auto it = std::find_if(candidates.begin(), candidates.end(),
                                         [width](const WidthCandidate& c) { return c.width == width; });
            if (width >= MIN_LEAD_WIDTH && whole(width) && it != candidates.end()) {
                if (it->score >= WHOLE_BANDS_LEAD_SHARE * lead.score)
                    std::rotate(candidates.begin(), it, it + 1);
                return;
            }
        }
}

}

std::vector<WidthCandidate> SuggestWidths(std::span<const uint8_t> bytes, int32_t layout, size_t count)
{
    if (layout == LAYOUT_BYTE_MSB)
        return SuggestWidths(MirroredBytes(bytes), LAYOUT_BYTE, count);
    if (layout == LAYOUT_ROW || layout == LAYOUT_ROW_LSB) {
        // A font stored row by row repeats at every multiple of its glyph's bytes, as clearly as at
        // the glyph, while it reads upright only one glyph row a row: where glyphs of one or two
        // bytes a row stand upright, that row leads.
        std::vector<WidthCandidate> candidates = SuggestRowWidths(bytes, count);
        const int32_t glyphRow = GlyphsStandUpright(bytes, 1) ? 1 : GlyphsStandUpright(bytes, 2) ? 2 : 0;
        if (glyphRow > 0 && count > 0) {
            const auto it = std::find_if(candidates.begin(), candidates.end(),
                                         [glyphRow](const WidthCandidate& c) { return c.width == glyphRow; });
            const double score = candidates.empty() ? 0.0 : candidates.front().score;
            if (it != candidates.end())
                candidates.erase(it);
            candidates.insert(candidates.begin(), {glyphRow, score});
            candidates.resize(std::min(candidates.size(), count));
        }
        return candidates;
    }
    std::vector<double> picture = PictureScores(bytes, layout);
    AlignToSlants(bytes, layout, picture);
    const std::vector<double> glyphs = GlyphPitchScores(bytes, layout);
    Candidates candidates;
    for (size_t w = 1; w < glyphs.size(); ++w) {
        const double score = std::max(w < picture.size() ? picture[w] : 0.0, glyphs[w]);
        if (score > 0)
            candidates.push_back({static_cast<int32_t>(w), score});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const WidthCandidate& a, const WidthCandidate& b) { return a.score > b.score; });
    if (!candidates.empty())
        if (const int32_t half = HalfWidthIfAsGood(picture, layout, candidates.front().width);
            half != candidates.front().width) {
            const auto at = std::find_if(candidates.begin(), candidates.end(),
                                         [half](const WidthCandidate& c) { return c.width == half; });
            if (at != candidates.end())
                std::rotate(candidates.begin(), at, at + 1);
        }
    const std::vector<double> twoRows = TwoRowScores(bytes, layout);
    if (layout == LAYOUT_PACKED)
        LeadWithTwoRowsWidth(candidates, twoRows);
    if (layout == LAYOUT_BYTE || layout == LAYOUT_PACKED)
        LeadWithWholeBands(candidates, bytes.size(), layout);
    DiversifyAlternatives(candidates, layout);
    OfferTwoRowsWidth(candidates, twoRows);
    const bool drawn = std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    if (drawn && (layout == LAYOUT_BYTE || layout == LAYOUT_PACKED))
        OfferWholeBands(candidates, bytes.size(), layout);
    if (layout == LAYOUT_BYTE)
        LeadWithDitherWidth(candidates, bytes);
    // An alternative moved up keeps its own score, so the widths it passed would read as more
    // likely than the place they are shown in: they score no more than the width before them.
    for (size_t i = 1; i < candidates.size(); ++i)
        candidates[i].score = std::min(candidates[i].score, candidates[i - 1].score);
    candidates.resize(std::min(candidates.size(), count));
    return candidates;
}
