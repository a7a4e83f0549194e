#pragma once

#include "region_finder.h"
#include "sheet_plan.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The element id of a page in the sheet, e.g. "page-00007BC0"; index.html#<id> shows the page
// large, so other parts of the sheet can link to a page by it.
std::string PageAnchor(uint32_t offset);

// The sheet's index.html: the regions found in the sheet's pages, each a link to its page with
// the width it reads upright at; then the pages in order in a grid, each captioned with its
// offset as the status line writes it, the width and the layout; zoomable with exact pixels; a
// click shows one page large.
void WriteSheetIndex(const SheetPlan& plan, const std::vector<FoundRegion>& regions, const std::string& dumpName,
                     uint32_t dumpSize, int32_t scale, std::ostream& out);
