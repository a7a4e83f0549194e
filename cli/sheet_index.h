#pragma once

#include "dump_map.h"
#include "region_finder.h"
#include "sheet_plan.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What the sheet's index.html shows.
struct SheetContents {
    const SheetPlan& plan;
    const std::vector<FoundRegion>& regions;
    const DumpMap& map;
    std::string dumpName;
    uint32_t dumpSize;
    int32_t scale;
};

// The element of a page in the sheet, e.g. "page-00007BC0"; index.html#<anchor> shows the page
// large; a region's, e.g. "region-00000DFF", shows the region outlined on its page.
std::string PageAnchor(uint32_t offset);
std::string RegionAnchor(const FoundRegion& region);

// The sheet's index.html: a map of the whole dump, each found region drawn as it is, and the
// pages in a grid that draws only the pages near the screen, with keys to step, zoom and go
// to an offset.
void WriteSheetIndex(const SheetContents& contents, std::ostream& out);
