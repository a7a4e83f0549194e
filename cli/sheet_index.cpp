/*
 * Writes a sheet's index.html to a stream: a header with a zoom choice, links to the regions
 * found, one figure per page and the script for the large view. Page anchors tie these together:
 * each is a figure's id, the target of the links and the address hash from which the script finds
 * the page to enlarge. The picture size reaches the style through CSS variables and the script
 * through data attributes on the main element. The plan must hold at least one offset, since the
 * header reads the first.
 */
#include "sheet_index.h"

#include "one_bit_picture.h"
#include "page_painter.h"
#include "sheet_pages.h"
#include "view_options.h"

#include <algorithm>
#include <cstdio>

namespace {

// Kept short: a sheet of a 64 MiB dump has about 2,100 pages. The browser draws only the pages
// near the screen (content-visibility) and loads only their pictures (loading=lazy).
constexpr const char* SHEET_STYLE = R"(<style>
body{margin:0;font:14px sans-serif;background:#ddd;--zoom:1}
header{padding:8px 12px;background:#fff}
h1{font-size:16px;margin:0 0 4px}
#regions{padding:4px 12px 0}
#regions h2{font-size:15px;margin:8px 0 4px}
main{display:flex;flex-wrap:wrap;gap:12px;padding:12px}
figure{margin:0;background:#fff;content-visibility:auto;contain-intrinsic-size:auto calc(var(--w)*var(--zoom)) calc(var(--h)*var(--zoom) + 20px)}
img{display:block;width:calc(var(--w)*var(--zoom));height:calc(var(--h)*var(--zoom));image-rendering:pixelated;cursor:zoom-in}
figcaption{font:12px monospace;padding:2px 4px}
#large{display:none;position:fixed;inset:0;overflow:auto;background:#444;color:#fff}
#large.open{display:block}
#large img{margin:16px;cursor:zoom-out}
#large p{margin:0 16px;font:12px monospace}
</style>
)";

// The large view fills the window with the page at the largest whole scale that fits, so that
// every pixel stays a square of screen pixels.
constexpr const char* SHEET_SCRIPT = R"(<script>
const body = document.body, pages = document.getElementById('pages'), large = document.getElementById('large');
const largeImage = large.querySelector('img'), largeCaption = large.querySelector('p');
const zoom = document.getElementById('zoom');
zoom.onchange = () => body.style.setProperty('--zoom', zoom.value);
function show() {
  const figure = location.hash.length > 1 && document.getElementById(location.hash.slice(1));
  if (!figure || figure.tagName !== 'FIGURE') { large.className = ''; return; }
  const w = +pages.dataset.width, h = +pages.dataset.height;
  const fit = Math.max(1, Math.floor(Math.min((innerWidth - 32) / w, (innerHeight - 56) / h)));
  largeImage.src = figure.querySelector('img').getAttribute('src');
  largeImage.style.width = w * fit + 'px';
  largeImage.style.height = h * fit + 'px';
  largeCaption.textContent = figure.querySelector('figcaption').textContent;
  large.className = 'open';
}
function close() { history.replaceState(null, '', location.pathname + location.search); show(); }
function step(by) {
  const figure = document.getElementById(location.hash.slice(1));
  let next = figure && (by > 0 ? figure.nextElementSibling : figure.previousElementSibling);
  if (next) location.replace('#' + next.id);
}
large.onclick = close;
addEventListener('keydown', e => {
  if (!large.className) return;
  if (e.key === 'Escape') close();
  else if (e.key === 'ArrowRight' || e.key === 'PageDown') step(1);
  else if (e.key === 'ArrowLeft' || e.key === 'PageUp') step(-1);
});
addEventListener('hashchange', show);
addEventListener('resize', show);
show();
</script>
)";

// Goes through the text once, so the ampersands it inserts are not escaped again. The result fits
// element text and double-quoted attributes; single quotes pass unchanged. Bytes of UTF-8
// characters are copied as they are, matching the charset that the page declares.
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

// The cast keeps the value because offsets lie within a dump whose size is an int32_t, so they
// stay below 2147483648.
std::string OffsetText(uint32_t offset)
{
    char text[OFFSET_TEXT_SIZE];
    FormatOffsetText(static_cast<int32_t>(offset), text, OFFSET_TEXT_SIZE);
    return text;
}

void WriteHeader(const SheetPlan& plan, const std::string& dumpName, uint32_t dumpSize, std::ostream& out)
{
    const std::string name = HtmlText(dumpName);
    const std::string view = "width " + std::to_string(plan.view.width) + ", " + LayoutName(plan.view.layout);
    out << "<title>" << name << ": " << plan.offsets.size() << " pages at " << view << "</title>\n";
    // The empty data address for the icon keeps browsers from asking for a favicon file that the
    // sheet does not have.
    out << "<link rel=\"icon\" href=\"data:,\">\n" << SHEET_STYLE;
    out << "<header><h1>" << name << "</h1>\n<p>" << dumpSize << " bytes, " << plan.offsets.size()
        << " pages at " << view << " from " << OffsetText(plan.offsets.front()) << ", " << plan.step
        << " bytes apart";
    if (plan.stepsByColumn)
        out << " (one column: at this width a page holds no whole column, so Page Down would not move)";
    else
        out << " (one Page Down)";
    out << ". Click a page to see it large; arrows step through the pages, Escape returns.\n"
           "<label>Zoom <select id=\"zoom\">";
    // The first choice, 1x, is selected when the page opens and agrees with the style's initial
    // --zoom of 1.
    for (int zoom = 1; zoom <= 8; ++zoom)
        out << "<option value=\"" << zoom << "\">" << zoom << "x</option>";
    out << "</select></label></header>\n";
}

// Each region that starts on one of the sheet's pages, as a link to that page.
void WriteRegionList(const SheetPlan& plan, const std::vector<FoundRegion>& regions, std::ostream& out)
{
    // Collected before anything is written, because the heading needs their number and an empty
    // list leaves out the whole section.
    std::vector<std::string> items;
    for (const FoundRegion& region : regions) {
        const uint32_t start = static_cast<uint32_t>(region.offset);
        // Finds the first page that starts after the region; the one before it is the last that
        // starts at or before it. This needs the plan's offsets in ascending order. With pages at
        // 0, 100 and 200 and a step of 100, a region at 150 links to page 100, while one at 300 is
        // 100 bytes past the last page's start and is skipped.
        const auto after = std::upper_bound(plan.offsets.begin(), plan.offsets.end(), start);
        // The first test catches a region before the first page, where std::prev would step
        // outside the list. Taking at least 1 for the step keeps a region that starts exactly at a
        // page's offset even if the step is 0.
        if (after == plan.offsets.begin() || start - *std::prev(after) >= std::max<uint64_t>(plan.step, 1))
            continue;
        items.push_back("<li><a href=\"#" + PageAnchor(*std::prev(after)) + "\">" + OffsetText(start) + "</a> " +
                        RegionKindName(region.kind) + ", " + std::to_string(region.length) + " bytes, width " +
                        std::to_string(region.width) + " " + LayoutName(region.layout) + "</li>\n");
    }
    if (items.empty())
        return;
    out << "<nav id=\"regions\"><h2>" << items.size()
        << " pictures and fonts found (go to the offset, set the width)</h2><ol>\n";
    for (const std::string& item : items)
        out << item;
    out << "</ol></nav>\n";
}

}

// Cuts the file name at its first dot, so a page's anchor and its PNG share one name and distinct
// file stems give distinct ids.
std::string PageAnchor(uint32_t offset)
{
    const std::string name = PageFileName(offset);
    return name.substr(0, name.find('.'));
}

// Stream errors are not checked here; WriteIndex tests the stream after closing it.
void WriteSheetIndex(const SheetPlan& plan, const std::vector<FoundRegion>& regions, const std::string& dumpName,
                     uint32_t dumpSize, int32_t scale, std::ostream& out)
{
    out << "<!DOCTYPE html>\n<html lang=\"en\"><meta charset=\"utf-8\">\n";
    WriteHeader(plan, dumpName, dumpSize, out);
    WriteRegionList(plan, regions, out);
    // The size of one PNG in pixels: 1368 x 888 at scale 2. The style multiplies it by the chosen
    // zoom, and the script uses it to find the largest whole scale that fits the window.
    const int32_t width = PICTURE_WIDTH * scale, height = PICTURE_HEIGHT * scale;
    out << "<main id=\"pages\" data-width=\"" << width << "\" data-height=\"" << height << "\" style=\"--w:" << width
        << "px;--h:" << height << "px\">\n";
    // Starts with a space because it follows the offset directly in each caption.
    const std::string view = " width " + std::to_string(plan.view.width) + " " + LayoutName(plan.view.layout);
    for (const uint32_t offset : plan.offsets) {
        const std::string anchor = PageAnchor(offset);
        // The picture is named without a folder, so the index finds its pages beside it and keeps
        // working after the temporary folder is renamed.
        out << "<figure id=\"" << anchor << "\"><a href=\"#" << anchor << "\"><img src=\"" << PageFileName(offset)
            << "\" loading=\"lazy\" alt=\"\"></a><figcaption>" << OffsetText(offset) << view
            << "</figcaption></figure>\n";
    }
    // The script must come last: it looks up the pages, large and zoom elements as soon as it
    // runs, so they have to be parsed by then. Its final call to show opens the large view at once
    // if the address already names a page.
    out << "</main>\n<div id=\"large\"><img alt=\"\"><p></p></div>\n" << SHEET_SCRIPT;
}
