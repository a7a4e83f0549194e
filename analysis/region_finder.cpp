#include "region_finder.h"

#include "finder_background_rules.h"
#include "finder_blocks.h"
#include "finder_column_fonts.h"
#include "finder_dithers.h"
#include "finder_explanation.h"
#include "finder_font_tables.h"
#include "finder_growing.h"
#include "finder_joining.h"
#include "finder_record_fonts.h"
#include "finder_seamless_fonts.h"
#include "finder_seeding.h"
#include "finder_stacked_tables.h"
#include "finder_taken.h"
#include "finder_window_reading.h"
#include "layout_merge.h"
#include "mirrored_regions.h"
#include "row_regions.h"

#include <algorithm>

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

std::vector<FoundRegion> FindViewerLayoutRegions(std::span<const uint8_t> dump, const FindOptions& options)
{
    const size_t minLength = static_cast<size_t>(std::max(options.minLength, 1));
    FindExplanation* const explanation =
        options.explanation && options.explanation->Offset() < dump.size() ? options.explanation : nullptr;
    std::vector<Window> windows;
    const std::vector<BlockClass> classes = ClassifyBlocks(dump, options.threads);
    const std::vector<ByteSpan> ranges = GraphicRanges(classes, dump.size());
    if (explanation)
        ExplainBlocks(dump, classes, ranges, minLength, *explanation);
    for (const ByteSpan& range : ranges)
        if (range.end - range.begin >= minLength)
            AddWindows(range, windows);
    const std::vector<Reading> readings = ReadWindows(dump, windows, options.threads, explanation);
    const std::vector<ByteSpan> wideGlyphs = WideGlyphWindows(windows, readings);
    TakenRegions found;
    Growing growing(minLength, explanation);
    GrowSeeds(dump, windows, readings, options.threads, found, growing);
    AddLogosAtEnds(dump, classes, found, growing);
    // Fonts stored glyph after glyph do not continue from band to band: they are read as tables,
    // in the bytes no picture took.
    const std::vector<ByteSpan> fontSpans = FontSpans(classes, dump.size());
    AddFontTables(dump, fontSpans, wideGlyphs, minLength, options.threads, found, explanation);
    std::vector<FoundRegion>& regions = found.regions;
    auto byOffset = [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; };
    std::sort(regions.begin(), regions.end(), byOffset);
    std::vector<FoundRegion> joined = JoinNeighbours(regions);
    if (explanation)
        ExplainJoining(regions, joined, *explanation);
    // A large table of stacked glyphs is whole where it is found: its pieces and neighbours,
    // joined, would carry it on into other graphics.
    AddStackedGlyphTables(dump, fontSpans, options.threads, joined, explanation);
    std::sort(joined.begin(), joined.end(), byOffset);
    // Fonts with no blank column between glyphs have no seam either way: they are read by what
    // sets their columns apart, in the bytes no other stage took.
    AddSeamlessFonts(dump, minLength, options.threads, joined, explanation);
    return joined;
}

std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options)
{
    const size_t minLength = static_cast<size_t>(std::max(options.minLength, 1));
    FindExplanation* const explanation =
        options.explanation && options.explanation->Offset() < dump.size() ? options.explanation : nullptr;
    std::vector<FoundRegion> viewer = FindViewerLayoutRegions(dump, options);
    // A record's width byte is a number, in no bit order: fonts of records are read once.
    AddRecordFonts(dump, minLength, options.threads, viewer, explanation);
    // A proportional font's glyphs, column after column, have no period to read a width from:
    // they are read as runs of ink that are each one piece, as glyphs are and code seldom is.
    AddColumnFonts(dump, minLength, options.threads, viewer, explanation);
    // A byte's ink is the same in either bit order: dithers are looked for once, in bytes that
    // no picture or font of the viewer's layouts took.
    AddDitheredPictures(dump, minLength, options.threads, viewer, explanation);
    DropBackground(dump, viewer, explanation);
    std::vector<FoundRegion> byteMsb = FindByteMsbRegions(dump, options, viewer);
    DropBackground(dump, byteMsb, explanation);
    std::vector<FoundRegion> rows = FindRowRegions(dump, minLength, options.threads, explanation);
    DropBackground(dump, rows, explanation);
    std::vector<FoundRegion> regions = MergeLayouts(dump, std::move(viewer), byteMsb, rows);
    if (explanation)
        ExplainLayoutMerge(regions, *explanation);
    return regions;
}
