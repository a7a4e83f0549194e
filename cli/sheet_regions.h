#pragma once

#include "dump_loader.h"
#include "page_painter.h"
#include "region_finder.h"
#include "region_picture.h"

#include <string>
#include <vector>

// The files of a found region in a sheet: its own picture, e.g. "region-00000DFF.png", and its
// page as the viewer shows it after Go to its offset and Width its width, "region-00000DFF-page.png".
std::string RegionPictureName(const FoundRegion& region);
std::string RegionPageName(const FoundRegion& region);

// The part of the region its own picture shows: a tall region is cut to its first rows.
RegionShape PictureShape(const FoundRegion& region);

// The view that shows the region at the top left of its page.
ViewState RegionView(const FoundRegion& region);

// Where the region lies on its page, a rectangle for each column it reaches into, cut to the
// picture; the last row counts when the region reaches into it.
std::vector<PixelRect> RegionOutline(const FoundRegion& region);

// Writes both files of every region into the sheet's temporary folder; stops at the first
// failure with error set, naming the file.
bool WriteRegionFiles(const std::vector<FoundRegion>& regions, const DumpBuffer& dump, const std::string& folder,
                      std::string& error);
