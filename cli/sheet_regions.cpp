/*
 * Writes two PNG files for each found region, the region drawn alone and the page it opens on, and
 * works out where the region lies on that page. PictureShape decides how much of a tall region is
 * drawn, and the index uses the same function to state the picture's size. RegionView gives the
 * view for both the painted page and the outline, so the rectangles fit what was painted.
 */
#include "sheet_regions.h"

#include "layout.h"
#include "one_bit_picture.h"
#include "picture_files.h"
#include "png_writer.h"
#include "sheet_pages.h"

#include <algorithm>
#include <cstdio>

namespace {

// Browsers draw pictures taller than a few screens slowly, and a list of them is read by eye.
constexpr int64_t MAX_PICTURE_HEIGHT = 2048;

// The name depends on the offset and suffix alone, so regions need different offsets to get
// different files.
std::string RegionName(const FoundRegion& region, const char* suffix)
{
    char name[48];
    std::snprintf(name, sizeof name, "region-%08X%s.png", static_cast<unsigned>(region.offset), suffix);
    return name;
}

bool WriteRegionPicture(const FoundRegion& region, const DumpBuffer& dump, const std::string& folder,
                        std::string& error)
{
    const RegionPicture picture =
        DrawRegion(std::span<const uint8_t>(dump.data.get(), static_cast<size_t>(dump.size)), PictureShape(region));
    return WritePngInside(folder, RegionPictureName(region), RowsOf(PictureRows(picture)), 1, error);
}

}

std::string RegionPictureName(const FoundRegion& region)
{
    return RegionName(region, "");
}

std::string RegionPageName(const FoundRegion& region)
{
    return RegionName(region, "-page");
}

RegionShape PictureShape(const FoundRegion& region)
{
    const CellLayout& layout = *FindCellLayout(region.layout);
    // At least one row is kept, even if a single cell were taller than the limit. Cells 16 pixels
    // high allow 2048 / 16 = 128 rows; at 10 bytes a row, a longer region is cut to 1280 bytes.
    const int64_t rows = std::max<int64_t>(1, MAX_PICTURE_HEIGHT / layout.cellHeight);
    return {region.offset, std::min<int64_t>(region.length, rows * RowBytes(layout, region.width)), region.width,
            region.layout};
}

// Fields not set here keep their defaults, among them the row pitch that RegionOutline reads.
ViewState RegionView(const FoundRegion& region)
{
    ViewState view;
    view.offset = region.offset;
    view.width = region.width;
    view.layout = region.layout;
    return view;
}

std::vector<PixelRect> RegionOutline(const FoundRegion& region)
{
    const ViewState view = RegionView(region);
    const CellLayout& layout = *FindCellLayout(view.layout);
    // The view's pitch counts as a difference from the default and is added to the cell height, so
    // a pitch above the default spaces the rows further apart.
    const int64_t rowPitch = int64_t{view.rowPitch} - DEFAULT_ROW_PITCH + layout.cellHeight;
    // Rounds up, so a row cut by the bottom of the page still counts: a height of 100 at a pitch
    // of 16 would give 7 rows, not 6.
    const int64_t rowsPerColumn = (PAGE_HEIGHT + rowPitch - 1) / rowPitch;
    const int64_t columnPixels = RowPixels(layout, view.width);
    std::vector<PixelRect> outline;
    int64_t rowsLeft = RegionRows({region.offset, region.length, region.width, region.layout});
    // Walks the columns from left to right, each taking up to a full column of rows, until the
    // region is used up or the next column would start beyond the page. Rows left over at that
    // point lie on later pages and get no rectangle.
    for (int64_t x0 = 0; x0 < PAGE_WIDTH && rowsLeft > 0; x0 += columnPixels + COLUMN_GAP) {
        const int64_t rows = std::min(rowsLeft, rowsPerColumn);
        rowsLeft -= rows;
        // A column may start on the page and run past its right edge, so it is cut to the picture.
        const int64_t right = std::min<int64_t>(PICTURE_WIDTH, x0 + columnPixels);
        // The last row adds only its cell height, not the space below it: 3 rows at a pitch of 10
        // with cells 8 high end at 2 * 10 + 8 = 28.
        const int64_t bottom = std::min<int64_t>(PICTURE_HEIGHT, (rows - 1) * rowPitch + layout.cellHeight);
        outline.push_back({static_cast<int32_t>(x0), 0, static_cast<int32_t>(right), static_cast<int32_t>(bottom)});
    }
    return outline;
}

bool WriteRegionFiles(const std::vector<FoundRegion>& regions, const DumpBuffer& dump, const std::string& folder,
                      std::string& error)
{
    OneBitPicture page;
    for (const FoundRegion& region : regions) {
        PaintPicture(RegionView(region), dump, page);
        // Both files are written at scale 1, which the sizes and outlines in the index data rely
        // on. The picture is not tried once the page has failed, so error keeps the first cause.
        // An empty list writes nothing and succeeds.
        if (!WritePngInside(folder, RegionPageName(region), RowsOf(page), 1, error) ||
            !WriteRegionPicture(region, dump, folder, error))
            return false;
    }
    return true;
}
