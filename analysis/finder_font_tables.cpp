#include "finder_font_tables.h"

#include "band_seams.h"
#include "finder_looks.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

std::vector<ByteSpan> WideGlyphWindows(const std::vector<Window>& windows, const std::vector<Reading>& readings)
{
    std::vector<ByteSpan> wideGlyphs;
    for (size_t w = 0; w < windows.size(); ++w)
        if (readings[w].found && readings[w].layout == LAYOUT_BYTE && readings[w].width > MAX_BYTE_GLYPH_PITCH &&
            readings[w].width < MAX_STACKED_GLYPH_WIDTH)
            wideGlyphs.push_back(windows[w].bytes);
    std::sort(wideGlyphs.begin(), wideGlyphs.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.end < b.end; });
    return wideGlyphs;
}

namespace {

// A character set's upper half is often left undefined, its glyphs stored blank: the zeros right
// after a table, whole glyphs of them, belong to it where they end before the table would pass
// MAX_CHARSET_GLYPHS and hold at most MAX_BLANK_TAIL_SHARE of its drawn glyphs. Padding runs on
// further, or ends in a picture's bytes.
size_t BlankGlyphsAfter(std::span<const uint8_t> dump, const GlyphTable& table, size_t begin, size_t end,
                        const std::map<size_t, size_t>& taken)
{
    const size_t pitch = static_cast<size_t>(table.pitch), drawn = (end - begin) / pitch;
    const size_t most = std::min(MAX_CHARSET_GLYPHS - std::min(MAX_CHARSET_GLYPHS, drawn),
                                 static_cast<size_t>(MAX_BLANK_TAIL_SHARE * static_cast<double>(drawn)));
    const auto next = taken.lower_bound(end);
    const size_t limit = std::min(dump.size(), next == taken.end() ? dump.size() : next->first);
    size_t zeros = end;
    while (zeros < limit && zeros - end <= most * pitch && dump[zeros] == 0)
        ++zeros;
    const size_t glyphs = (zeros - end) / pitch;
    const bool ended = zeros < dump.size() && (zeros == limit || dump[zeros] != 0);
    return ended && glyphs >= MIN_BLANK_TAIL_GLYPHS && glyphs <= most ? glyphs * pitch : 0;
}

}

// Lines of text on a screen join down their glyphs as a tall font's halves do, but the screen's
// bands join better still at its own width.
static Check StackedSeamAgainstPicture(std::span<const uint8_t> bytes, int32_t bandWidth, int32_t pictureWidth)
{
    const std::vector<double> seams = ByteBandContinuity(bytes, bandWidth, pictureWidth);
    return AtLeast("MIN_STACKED_SEAM_OF_PICTURE", seams[bandWidth] / std::max(seams[pictureWidth], 1e-9),
                   MIN_STACKED_SEAM_OF_PICTURE);
}

void AddFontTables(std::span<const uint8_t> dump, const std::vector<ByteSpan>& spans,
                   const std::vector<ByteSpan>& wide, size_t minLength, int32_t threads, TakenRegions& found,
                   FindExplanation* explanation)
{
    std::map<size_t, size_t>& taken = found.taken;
    std::map<size_t, size_t>& owners = found.owners;
    std::vector<FoundRegion>& regions = found.regions;
    std::vector<std::vector<GlyphTable>> tables(spans.size());
    RunParallelWith<GlyphTableRoom>(spans.size(), threads, [&](size_t s, GlyphTableRoom& room) {
        const size_t begin = spans[s].begin, end = spans[s].end, reach = FONT_REACH_BLOCKS * BLOCK_BYTES;
        // No window is longer than the largest: those that end past it start past the span.
        const size_t longest = std::end(WINDOW_BYTES)[-1];
        std::vector<ByteSpan> around;
        for (auto w = std::lower_bound(wide.begin(), wide.end(), begin, [](const ByteSpan& r, size_t at) { return r.end < at; });
             w != wide.end() && w->end < end + longest; ++w)
            if (w->begin < end)
                around.push_back({std::max(begin, w->begin - std::min(w->begin, reach)) - begin,
                                  std::min(end, w->end + reach) - begin});
        std::sort(around.begin(), around.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
        std::vector<ByteSpan> wideSpans;
        for (const ByteSpan& a : around)
            if (!wideSpans.empty() && a.begin <= wideSpans.back().end)
                wideSpans.back().end = std::max(wideSpans.back().end, a.end);
            else
                wideSpans.push_back(a);
        tables[s] = FindGlyphTables(dump.subspan(begin, end - begin), wideSpans, room);
    });
    std::vector<bool> replaced(regions.size(), false);
    for (size_t s = 0; s < spans.size(); ++s)
        for (const GlyphTable& table : tables[s]) {
            const size_t begin = spans[s].begin + table.begin;
            size_t end = spans[s].begin + table.end;
            const bool explained = explanation && explanation->Covers(begin, end);
            const std::string what = std::string(table.layout == LAYOUT_BYTE ? "byte" : "packed") + " layout, pitch " +
                                     std::to_string(table.pitch);
            if (end - begin < minLength) {
                if (explained)
                    explanation->Add({FinderStage::GlyphTables, begin, end, what,
                                      Failed("--min-length", static_cast<double>(end - begin), static_cast<double>(minLength)),
                                      std::nullopt});
                continue;
            }
            // A packed glyph's bytes are one band of a byte glyph half as wide again: glyphs
            // wider than a byte table's stacked band after band read as such a packed table.
            const int32_t bandWidth = static_cast<int32_t>(BandBytes(table.layout, table.pitch));
            const bool stacked = ByteBandContinuity(dump.subspan(begin, end - begin), bandWidth, bandWidth)[bandWidth] >=
                                 MIN_STACKED_CONTINUITY;
            const size_t tail = stacked || table.layout != LAYOUT_BYTE ? 0 : BlankGlyphsAfter(dump, table, begin, end, taken);
            end += tail;
            std::vector<std::map<size_t, size_t>::iterator> inside;
            auto t = taken.upper_bound(begin);
            if (t != taken.begin() && std::prev(t)->second > begin)
                --t;
            for (; t != taken.end() && t->first < end; ++t)
                inside.push_back(t);
            Check screenKept;
            const auto taker = std::find_if_not(inside.begin(), inside.end(), [&](const auto& picture) {
                const size_t length = picture->second - picture->first;
                const size_t overlap = std::min(picture->second, end) - std::max(picture->first, begin);
                const FoundRegion& read = regions[owners.at(picture->first)];
                // A screen of mostly blank bands holds glyphs of any width: a table of glyphs wider
                // than a byte table's takes the place of none read at a multiple of its width.
                bool asTable = stacked && table.pitch <= MAX_BYTE_GLYPH_PITCH && read.layout == LAYOUT_BYTE &&
                               read.width > bandWidth && read.width % bandWidth == 0;
                if (asTable) {
                    screenKept = StackedSeamAgainstPicture(dump.subspan(begin, end - begin), bandWidth, read.width);
                    asTable = screenKept.Passed();
                }
                return (asTable || length * MIN_TABLE_MULTIPLE_OF_PICTURE <= end - begin) && 2 * overlap >= length;
            });
            if (taker != inside.end()) {
                if (explained)
                    explanation->Add({FinderStage::GlyphTables, begin, end, what + ", bytes a picture took",
                                      screenKept.rule && !screenKept.met
                                          ? screenKept
                                          : Failed("MIN_TABLE_MULTIPLE_OF_PICTURE",
                                                   static_cast<double>(end - begin) /
                                                       static_cast<double>((*taker)->second - (*taker)->first),
                                                   MIN_TABLE_MULTIPLE_OF_PICTURE),
                                      std::nullopt});
                continue;
            }
            for (const auto& t : inside) {
                replaced[owners.at(t->first)] = true;
                owners.erase(t->first);
                taken.erase(t);
            }
            // Square items stacked band after band are the tiles of a picture.
            const RegionKind kind =
                stacked ? KindOfPicture(dump.subspan(begin, std::min(end - begin, MAX_REREAD_BYTES)), LAYOUT_BYTE, bandWidth)
                        : RegionKind::Font;
            regions.push_back(FoundRegion{static_cast<int32_t>(begin), static_cast<int32_t>(end - begin),
                                          stacked ? bandWidth : GLYPHS_PER_ROW * table.pitch,
                                          stacked ? LAYOUT_BYTE : table.layout, kind, table.score});
            if (explained)
                explanation->Add({FinderStage::GlyphTables, begin, end,
                                  what + (stacked ? ", stacked" : "") +
                                      (tail ? ", and " + std::to_string(tail / static_cast<size_t>(table.pitch)) +
                                                  " blank glyphs after it"
                                            : ""),
                                  {}, regions.back()});
        }
    size_t kept = 0;
    for (size_t r = 0; r < regions.size(); ++r)
        if (r >= replaced.size() || !replaced[r])
            regions[kept++] = regions[r];
    regions.resize(kept);
}
