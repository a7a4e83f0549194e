/*
 * Builds index.html as one stream of markup: title and header, map, region list, an empty page
 * grid, and then the data and script that bring them to life. Small text helpers shape the counts,
 * sizes, colours and escapes, and the Write functions put the pieces together. What the script
 * needs at run time travels as JSON from SheetData, whose keys the script reads by name, so a key
 * renamed here must be renamed there too. Page and region pictures are named but not written here,
 * so their names have to match those the PNG writers use.
 */
#include "sheet_index.h"

#include "one_bit_picture.h"
#include "page_painter.h"
#include "sheet_pages.h"
#include "sheet_regions.h"
#include "sheet_script.h"
#include "view_options.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

namespace {

// Escapes in a single pass over the input, so the ampersand of an escape just added is not escaped
// again: "a<b" becomes "a&lt;b". Double quotes are covered but single quotes are not, so in an
// attribute the result needs double quotes around it.
std::string HtmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c == '"')
            escaped += "&quot;";
        else
            escaped += c;
    }
    return escaped;
}

// 31680 as "31,680".
std::string Grouped(uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: for 31680 that is i
        // = 2, with 5 - 2 = 3 digits left. The i > 0 test keeps a number such as 100 from starting
        // with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Only a count of exactly 1 takes the singular, so zero reads "0 pages".
std::string Counted(uint64_t count, const std::string& one, const std::string& many)
{
    return Grouped(count) + " " + (count == 1 ? one : many);
}

// "65,536 bytes (64 KiB)", "1 byte".
std::string SizeText(uint64_t bytes)
{
    std::string text = Counted(bytes, "byte", "bytes");
    if (bytes < 1024)
        return text;
    const char* const units[] = {"KiB", "MiB", "GiB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // Stops at the last unit however large the value is, which keeps unit a valid index into
    // units. 65536 bytes start as 64 and never enter the loop; 3145728 start as 3072 and become 3
    // MiB after one division.
    for (; value >= 1024 && unit + 1 < std::size(units); ++unit)
        value /= 1024;
    char rounded[32];
    // One decimal below 10 and none from there on: 1536 bytes give "1.5" and 65536 give "64". A
    // whole value such as "2.0" loses its ".0" below.
    std::snprintf(rounded, sizeof rounded, value < 10 ? "%.1f" : "%.0f", value);
    std::string number = rounded;
    if (number.ends_with(".0"))
        number.resize(number.size() - 2);
    return text + " (" + number + " " + units[unit] + ")";
}

// Serves both the page header and the script's captions, so the two describe the view in the same
// words.
std::string ViewText(int32_t width, int32_t layout)
{
    return "width " + std::to_string(width) + ", " + LayoutName(layout) + " layout";
}

std::string ColourText(const MapColour& colour)
{
    // Exactly the room for "#", six hexadecimal digits and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour[0], colour[1], colour[2]);
    return text;
}

// Reads the first offset of the plan without a check, so the plan must hold at least one page;
// PlanSheet ensures this by adding its starting offset unconditionally.
void WriteHeader(const SheetContents& contents, std::ostream& out)
{
    const SheetPlan& plan = contents.plan;
    const std::string name = HtmlText(contents.dumpName);
    const std::string pages = Counted(plan.offsets.size(), "page", "pages");
    const std::string view = ViewText(plan.view.width, plan.view.layout);
    out << "<title>" << name << ": " << pages << " at " << view << "</title>\n";
    // The empty data icon keeps browsers from requesting a favicon that the sheet does not have.
    out << "<link rel=\"icon\" href=\"data:,\">\n<style>" << SHEET_STYLE << "</style>\n";
    out << "<header><h1>" << name << "</h1>\n<p>" << SizeText(contents.dumpSize) << "; " << pages << " at " << view
        << " from " << OffsetText(plan.offsets.front()) << ", " << Counted(plan.step, "byte", "bytes") << " apart";
    if (plan.stepsByColumn)
        out << " (one column: at this width a page holds no whole column, so Page Down would not move)";
    else
        out << " (one Page Down)";
    out << ".</p>\n<p>Click a page to see it large. Keys: arrows step, PgUp and PgDn move a screen, Enter shows "
           "the page large, Escape returns, g goes to an offset, + and &minus; zoom.\n"
           "<label>Zoom <select id=\"zoom\">";
    out << "<option>fit</option>";
    // The script uses the selected index of this list as an index into its own ZOOMS array, so
    // both lists need the same entries in the same order, with "fit" first. The entry selected
    // here, 1x, is also the level the script starts at.
    const char* const zooms[] = {"1/8", "1/4", "1/2", "1", "2", "3", "4", "5", "6", "7", "8"};
    for (const char* zoom : zooms)
        out << "<option" << (std::string(zoom) == "1" ? " selected" : "") << ">" << zoom << "x</option>";
    out << "</select></label></p></header>\n";
}

// The picture has one pixel for each span of bytes, and the style stretches it to the window. The
// script turns a click back into a column and row, and from there into an offset of (row * columns
// + column) * span, using the same numbers as SheetData passes on.
void WriteMap(const SheetContents& contents, std::ostream& out)
{
    const DumpMap& map = contents.map;
    out << "<section id=\"map\"><h2>The whole dump</h2>\n<img id=\"map-picture\" src=\"map.png\" alt=\"\" width=\""
        << map.columns << "\" height=\"" << map.rows << "\">\n<ul class=\"legend\">";
    for (const SpanLook look : {SpanLook::Blank, SpanLook::Text, SpanLook::Data, SpanLook::Random})
        out << "<li><span style=\"background:" << ColourText(LookColour(look)) << "\"></span>" << SpanLookName(look)
            << "</li>";
    out << "<li><span style=\"background:" << ColourText(REGION_COLOUR) << "\"></span>a picture or font found</li>"
        << "</ul>\n<p>Each pixel is " << Counted(map.span, "byte", "bytes") << ", "
        << Counted(static_cast<uint64_t>(map.columns), "pixel", "pixels")
        << " a row. Click a place to see its page, or a region found to see it.</p></section>\n";
}

std::string RegionSummary(const std::vector<FoundRegion>& regions)
{
    // Counting by name in an ordered map lists the kinds alphabetically, whatever the order of the
    // regions.
    std::map<std::string, size_t> kinds;
    for (const FoundRegion& region : regions)
        ++kinds[RegionKindName(region.kind)];
    std::string summary = Counted(regions.size(), "region", "regions") + " found";
    const char* separator = ": ";
    for (const auto& [kind, count] : kinds) {
        // The plural is the kind's name with an "s" added, so a new kind needs a name that allows
        // this. One region of kind "a" and two of kind "b" give "3 regions found: 1 a, 2 bs"; with
        // no regions the text ends at "found".
        summary += separator + Counted(count, kind, kind + "s");
        separator = ", ";
    }
    return summary;
}

// The list itself is drawn by the script from the sheet's data, a batch at a time as it is
// scrolled: a dense dump has thousands of regions.
void WriteRegionList(const std::vector<FoundRegion>& regions, std::ostream& out)
{
    out << "<section id=\"regions\"><h2>" << RegionSummary(regions) << "</h2>\n";
    // The script starts its list only when it finds the ol element, so leaving it out here is what
    // turns the listing off for a dump without regions.
    if (regions.empty())
        out << "<p>Nothing in this dump reads as a picture or a font.</p>";
    else
        out << "<div class=\"list\"><ol></ol><p id=\"more-regions\">More as you scroll&hellip;</p></div>";
    out << "</section>\n";
}

// Sizes in this data are pixels of the PNG files as written, and offsets are plain numbers from
// which the script rebuilds anchors and file names.
nlohmann::json SheetData(const SheetContents& contents)
{
    const SheetPlan& plan = contents.plan;
    nlohmann::json regions = nlohmann::json::array();
    for (const FoundRegion& region : contents.regions) {
        nlohmann::json outline = nlohmann::json::array();
        // The script unpacks each rectangle by position, so the order left, top, right, bottom
        // matters.
        for (const PixelRect& rect : RegionOutline(region))
            outline.push_back({rect.left, rect.top, rect.right, rect.bottom});
        const RegionShape shape = PictureShape(region);
        // The result is dereferenced unchecked, so a region's layout has to be one that
        // FindCellLayout knows.
        const CellLayout& layout = *FindCellLayout(shape.layout);
        // As an unsigned 32-bit number the offset gives the script the same eight hexadecimal
        // digits that the region's file names carry. The picture's size comes from the cut shape
        // rather than the whole region, since the PNG holds only that part.
        nlohmann::json item = {{"offset", static_cast<uint32_t>(region.offset)},
                               {"length", region.length},
                               {"size", SizeText(static_cast<uint32_t>(region.length))},
                               {"width", region.width},
                               {"layout", LayoutName(region.layout)},
                               {"kind", RegionKindName(region.kind)},
                               {"picture", {CellsPerRow(layout, shape.width) * layout.cellWidth,
                                            RegionRows(shape) * layout.cellHeight}},
                               {"outline", outline}};
        // Present only when the picture was cut; the script takes a missing value to mean that the
        // whole region is shown.
        if (shape.length < region.length)
            item["rowsShown"] = RegionRows(shape);
        regions.push_back(item);
    }
    // The page size includes the scale because the page files are encoded with it. The region page
    // size does not, since WriteRegionFiles writes those at scale 1, and the outlines are in the
    // same unscaled pixels.
    return {{"size", contents.dumpSize},
            {"pages",
             {{"from", plan.offsets.front()},
              {"step", plan.step},
              {"count", plan.offsets.size()},
              {"width", PICTURE_WIDTH * contents.scale},
              {"height", PICTURE_HEIGHT * contents.scale},
              {"view", ViewText(plan.view.width, plan.view.layout)}}},
            {"map", {{"columns", contents.map.columns}, {"rows", contents.map.rows}, {"span", contents.map.span}}},
            {"regionPage", {{"width", PICTURE_WIDTH}, {"height", PICTURE_HEIGHT}}},
            {"regions", regions}};
}

// JSON inside a script element: "</" would end the element.
std::string ScriptText(std::string json)
{
    // JSON allows "\/" as an escape for "/", so parsing gives back the original text. Each
    // replacement is three characters long, and stepping by three resumes the search just after
    // it.
    for (size_t at = 0; (at = json.find("</", at)) != std::string::npos; at += 3)
        json.replace(at, 2, "<\\/");
    return json;
}

}

// Cutting the file name at its dot keeps anchor and file in step: the script adds ".png" to the
// anchor to load the picture.
std::string PageAnchor(uint32_t offset)
{
    const std::string name = PageFileName(offset);
    return name.substr(0, name.find('.'));
}

// The plain picture name is used, not the "-page" one, because the script's anchor pattern accepts
// exactly eight digits after "region-".
std::string RegionAnchor(const FoundRegion& region)
{
    const std::string name = RegionPictureName(region);
    return name.substr(0, name.find('.'));
}

// The order matters: the script looks up the map, the list, the grid, the view, the offset form
// and the data as soon as it runs, so it has to come after all of them.
void WriteSheetIndex(const SheetContents& contents, std::ostream& out)
{
    out << "<!DOCTYPE html>\n<html lang=\"en\"><meta charset=\"utf-8\">\n";
    WriteHeader(contents, out);
    WriteMap(contents, out);
    WriteRegionList(contents.regions, out);
    out << "<main id=\"pages\"></main>\n"
           "<div id=\"view\" hidden><div class=\"frame\"><img alt=\"\"></div><p></p></div>\n"
           "<form id=\"goto\" hidden><label>Go to offset (hexadecimal) <input size=\"12\" autocomplete=\"off\"></label>"
           " <output></output></form>\n"
           "<script type=\"application/json\" id=\"sheet-data\">"
        << ScriptText(SheetData(contents).dump()) << "</script>\n<script>" << SHEET_SCRIPT << "</script>\n";
}
