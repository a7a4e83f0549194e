/*
 * Measures a width's score against its rivals in a vector indexed by width. ReachOf and
 * WidestWithAwaySeams turn the chosen width into the neighbourhood to skip and the widest rival to
 * admit, WidthAwayFrom scans what remains, and BestAwayFrom gives the score a caller subtracts.
 * The functions share no state and leave the scores unchanged.
 */
#include "finder_width_evidence.h"

#include "band_seams.h"
#include "finder_tunables.h"
#include "layout.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <iterator>
#include <limits>

int32_t ReachOf(int32_t width)
{
    return width >= MAX_STACKED_GLYPH_WIDTH ? std::max(WIDE_PICTURE_NEIGHBOUR_WIDTHS, width / WIDE_PICTURE_REACH_DIVISOR)
                                           : NEIGHBOUR_WIDTHS;
}

int32_t WidestWithAwaySeams(size_t bytes, int32_t width)
{
    const size_t awayBands = MIN_AWAY_SEAMS + 1;
    // The width must be above zero. With three bands needed, 9000 bytes at width 1000 hold nine,
    // so rivals stop at 3000.
    return bytes / static_cast<size_t>(width) > awayBands ? static_cast<int32_t>(bytes / awayBands)
                                                          : MAX_SUGGESTED_WIDTH;
}

double MinPictureScore(int32_t layout)
{
    return layout == LAYOUT_BYTE ? MIN_BYTE_PICTURE_SCORE : MIN_PACKED_PICTURE_SCORE;
}

int32_t WidthAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                      int32_t narrowest, int32_t widest)
{
    const int32_t reach = reachCells * CellPixels(layout);
    // The widths near it, its double and its half, as closed spans; the widths between them are
    // scanned for the best with one comparison each, as windows are read by the hundred thousand.
    struct Span {
        int32_t low, high;
    };
    // The half's low end rounds up and its high end down: width 101 with reach 4 skips 49 to 52,
    // whose doubles 98 to 104 lie within 97 to 105.
    const Span near[] = {{width - reach, width + reach},
                         {2 * width - reach, 2 * width + reach},
                         {std::max(0, width - reach + 1) / 2, (width + reach) / 2}};
    const int32_t end = std::min(static_cast<int32_t>(scores.size()), widest + 1);
    int32_t best = 0;
    double top = -std::numeric_limits<double>::infinity();
    for (int32_t w = narrowest; w < end;) {
        const Span* inside = std::find_if(std::begin(near), std::end(near),
                                          [w](const Span& span) { return span.low <= w && w <= span.high; });
        if (inside != std::end(near)) {
            // Spans may overlap, so the next pass tests the new width again.
            w = inside->high + 1;
            continue;
        }
        int32_t stop = end;
        for (const Span& span : near)
            if (span.low > w)
                stop = std::min(stop, span.low);
        // The strict comparison keeps the narrowest of equal scores.
        for (; w < stop; ++w)
            if (scores[w] > top) {
                top = scores[w];
                best = w;
            }
    }
    return best;
}

double BestAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                    int32_t narrowest, int32_t widest)
{
    const int32_t away = WidthAwayFrom(scores, width, layout, reachCells, narrowest, widest);
    // Zero means no rival, so the width's own score stands whole.
    return away == 0 ? 0.0 : scores[away];
}

int32_t HalfWidthIfAsGood(const std::vector<double>& scores, int32_t layout, int32_t width)
{
    const int32_t half = width / 2;
    // The size check also covers the smaller index, half.
    if (layout != LAYOUT_PACKED || width % (2 * PACKED_CELL_PIXELS) != 0 || half < MAX_STACKED_GLYPH_WIDTH ||
        width >= static_cast<int32_t>(scores.size()))
        return width;
    return scores[half] >= MIN_HALF_WIDTH_SHARE * scores[width] ? half : width;
}
