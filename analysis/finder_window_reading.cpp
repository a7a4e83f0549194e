#include "finder_window_reading.h"

#include "block_statistics.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "finder_width_evidence.h"
#include "lag_signals.h"
#include "width_scores.h"

#include <algorithm>
#include <string>

namespace {

Reading BestOf(Reading best, const Reading& other)
{
    return other.found && (!best.found || other.score > best.score) ? other : best;
}

// The reading of a window among the widths from `narrowest` on, judged against those from
// `judged` on; with `fewBands`, only against the widths at which the window holds two seams.
// `rule` names the limit.
Reading ReadAtWidths(const std::vector<double>& scores, size_t windowBytes, int32_t layout, size_t phase,
                     int32_t narrowest, int32_t judged, const char* rule, double limit, bool fewBands)
{
    Reading reading;
    reading.width = BestWidth(scores, narrowest);
    reading.layout = layout;
    reading.phase = static_cast<uint8_t>(phase);
    // Packed glyphs are not stacked band after band, and narrow packed "pictures" are plain data.
    reading.found = reading.width > 0 && scores[reading.width] >= limit &&
                    (layout == LAYOUT_BYTE || reading.width >= MAX_STACKED_GLYPH_WIDTH);
    // Most windows hold no picture, and their best width alone misses the limit: only the others
    // are measured against the widths away from it.
    if (reading.found) {
        const int32_t reach = layout == LAYOUT_PACKED && reading.width >= MIN_SCREEN_WIDTH
                                  ? std::max(ReachOf(reading.width), PACKED_SCREEN_NEIGHBOUR_WIDTHS)
                              : reading.width >= MIN_WIDTH_SEEDED_WITH_WIDE_REACH ? ReachOf(reading.width)
                                                                                  : NEIGHBOUR_WIDTHS;
        const int32_t widest = fewBands ? WidestWithAwaySeams(windowBytes, reading.width) : MAX_SUGGESTED_WIDTH;
        reading.score = scores[reading.width] - BestAwayFrom(scores, reading.width, layout, reach, judged, widest);
        reading.found = reading.score >= limit;
        reading.check = AtLeast(rule, reading.score, limit);
        // The double's lead is still the evidence of a picture; only its width gives way.
        if (const int32_t half = HalfWidthIfAsGood(scores, layout, reading.width); reading.found && half != reading.width) {
            reading.check = AtLeast("MIN_HALF_WIDTH_SHARE", scores[half] / scores[reading.width], MIN_HALF_WIDTH_SHARE);
            reading.width = half;
        }
    } else if (reading.width == 0 || scores[reading.width] < limit) {
        reading.check = Failed(rule, reading.width == 0 ? 0.0 : scores[reading.width], limit);
    } else {
        reading.check = Failed("MAX_STACKED_GLYPH_WIDTH", reading.width, MAX_STACKED_GLYPH_WIDTH);
    }
    return reading;
}

// A window read as a picture (as a logo, of a few bands); in the byte layout, with `wideRows`,
// also how it reads among wide rows when it reads as no picture. `scores` is room for the
// window's scores.
Reading ReadPictures(std::span<const uint8_t> bytes, int32_t layout, size_t phase, std::vector<double>& scores,
                     bool logo = false, Reading* wideRows = nullptr)
{
    // Widths below the narrowest picture are weighed neither for the best nor for the away one.
    PictureScores(bytes.subspan(std::min(phase, bytes.size())), layout, MIN_PICTURE_WIDTH, scores);
    const char* rule = logo                     ? "LOGO_SEED_SHARE * MIN_BYTE_PICTURE_SCORE"
                       : layout == LAYOUT_BYTE ? "SEED_SHARE * MIN_BYTE_PICTURE_SCORE"
                                               : "SEED_SHARE * MIN_PACKED_PICTURE_SCORE";
    const Reading reading = ReadAtWidths(scores, bytes.size(), layout, phase, MIN_PICTURE_WIDTH, MIN_PICTURE_WIDTH, rule,
                                         (logo ? LOGO_SEED_SHARE : SEED_SHARE) * MinPictureScore(layout), logo);
    if (wideRows && !reading.found && layout == LAYOUT_BYTE && bytes.size() >= MIN_WIDE_ROWS_WINDOW) {
        *wideRows = ReadAtWidths(scores, bytes.size(), layout, phase, MIN_SCREEN_WIDTH, MIN_WIDTH_JUDGED_WITHOUT_WORDS,
                                 "MIN_WIDE_ROWS_SEED_SCORE", MIN_WIDE_ROWS_SEED_SCORE, false);
        wideRows->screen = true;
    }
    return reading;
}

// The most likely way to read these bytes as a picture, in either layout.
Reading ReadBytes(std::span<const uint8_t> bytes, std::vector<double>& scores)
{
    Reading wideRows;
    const Reading byte = ReadPictures(bytes, LAYOUT_BYTE, 0, scores, false, &wideRows);
    // A window that reads as neither is explained by its byte reading.
    const Reading& unpacked = byte.found || !wideRows.found ? byte : wideRows;
    // A picture of the byte layout read in cells of three bytes still continues at about the
    // same bytes per row: the packed reading must do clearly better, and its cells' rows must
    // run on across their bytes. Bytes that read as no picture in the byte layout, as dithers
    // mostly do, need no margin.
    auto taken = [&](const Reading& packed, double rows) {
        return rows >= 0 && (!byte.found ||
                             packed.score >= byte.score + (rows > CLEAR_CELL_ROWS ? CLEAR_CELL_ROWS_MARGIN : PACKED_MARGIN));
    };
    bool read[3] = {};
    double rows[3] = {};
    for (size_t phase = 0; phase < 3 && phase < bytes.size(); ++phase) {
        read[phase] = PackedColumnChanges(bytes.subspan(phase)) <= MAX_PACKED_WINDOW_COLUMN_CHANGES;
        if (read[phase])
            rows[phase] = PackedCellRowContinuity(bytes, phase);
    }
    // The phase that reads best is taken or not: one whose rows do not run on never is, so the
    // others are read first, and those only when the best of the first would be taken. In a byte
    // picture the bits of a byte agree more than those of neighbouring bytes, and plain data
    // reads as no packed picture: most windows need no phase of the second kind read.
    Reading readings[3];
    Reading packed;
    for (size_t phase = 0; phase < 3; ++phase)
        if (read[phase] && rows[phase] >= 0)
            packed = BestOf(packed, readings[phase] = ReadPictures(bytes, LAYOUT_PACKED, phase, scores));
    if (!packed.found || !taken(packed, rows[packed.phase]))
        return unpacked;
    packed = Reading{};
    for (size_t phase = 0; phase < 3; ++phase)
        if (read[phase])
            packed = BestOf(packed, rows[phase] >= 0 ? readings[phase] : ReadPictures(bytes, LAYOUT_PACKED, phase, scores));
    return taken(packed, rows[packed.phase]) ? packed : unpacked;
}

}

Reading ReadLogo(std::span<const uint8_t> bytes)
{
    std::vector<double> scores;
    return ReadLogo(bytes, scores);
}

Reading ReadLogo(std::span<const uint8_t> bytes, std::vector<double>& scores)
{
    Reading reading = ReadPictures(bytes, LAYOUT_BYTE, 0, scores, true);
    if (reading.found && reading.width < MAX_STACKED_GLYPH_WIDTH) {
        reading.found = false;
        reading.check = Failed("MAX_STACKED_GLYPH_WIDTH", reading.width, MAX_STACKED_GLYPH_WIDTH);
    }
    reading.logo = true;
    return reading;
}

std::string DescribeReading(const Reading& reading)
{
    std::string text = reading.layout == LAYOUT_BYTE ? "byte layout" : "packed layout";
    text += reading.width == 0 ? ", no width reads" : ", width " + std::to_string(reading.width);
    if (reading.logo)
        text += ", logo window";
    if (reading.screen)
        text += ", among screen widths";
    return text;
}

std::vector<Reading> ReadWindows(std::span<const uint8_t> dump, const std::vector<Window>& windows, int32_t threads,
                                 FindExplanation* explanation)
{
    std::vector<Reading> readings(windows.size());
    RunParallelWith<std::vector<double>>(windows.size(), threads, [&](size_t w, std::vector<double>& scores) {
        const std::span<const uint8_t> bytes = dump.subspan(windows[w].bytes.begin, windows[w].bytes.end - windows[w].bytes.begin);
        readings[w] = windows[w].logo ? ReadLogo(bytes, scores) : ReadBytes(bytes, scores);
        if (explanation && explanation->Covers(windows[w].bytes.begin, windows[w].bytes.end))
            explanation->Add({FinderStage::Windows, windows[w].bytes.begin, windows[w].bytes.end,
                              DescribeReading(readings[w]), readings[w].check,
                              std::nullopt});
    });
    return readings;
}
