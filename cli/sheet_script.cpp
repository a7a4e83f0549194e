/*
 * Holds the style and script that WriteSheetIndex embeds in index.html. The script reads the
 * sheet's JSON once, keeps figures only for the rows near the window, and redraws them on
 * scrolling, zooming and resizing. The part of the address after "#" decides what is shown large:
 * clicks and keys change it, and show() opens the matching page or region, or closes the view if
 * nothing matches. leave() calls show() itself, because replacing the history entry raises no
 * hashchange event. Neither text may contain its own closing tag, which would end the element
 * early.
 */
#include "sheet_script.h"

// Some values here are tied to the script. The caption height of 18px equals its CAPTION constant,
// which row heights are computed from, so the two must change together. Figures are absolutely
// positioned because the script sets their left and top within the grid, and outlines are placed
// the same way inside the relatively positioned frame. The rule for #view[hidden] is needed
// because display:flex on #view would otherwise override the hidden attribute and leave the view
// covering the window. The class body.viewing, set while the view is open, stops the page behind
// it from scrolling.
const char* const SHEET_STYLE = R"(
body{margin:0;font:14px sans-serif;background:#ddd}
body.viewing{overflow:hidden}
header,section{padding:6px 12px;background:#fff}
h1{font-size:16px;margin:0 0 4px}
h2{font-size:15px;margin:4px 0}
p{margin:4px 0}
#map img{display:block;width:100%;height:auto;min-height:32px;image-rendering:pixelated;cursor:pointer}
.legend{display:flex;flex-wrap:wrap;gap:4px 16px;list-style:none;margin:6px 0 0;padding:0;font-size:13px}
.legend span{display:inline-block;width:14px;height:14px;margin-right:4px;vertical-align:-2px;border:1px solid #888}
#regions .list{max-height:70vh;overflow:auto}
#regions ol{display:flex;flex-wrap:wrap;align-items:flex-start;gap:12px;list-style:none;margin:0;padding:0}
#regions li{background:#eee;padding:6px;max-width:calc(100% - 12px)}
#regions .picture{display:block;max-height:320px;overflow:auto;background:#fff}
#regions img{display:block;image-rendering:pixelated}
#regions p{font:12px monospace}
main{position:relative;margin:12px}
figure{position:absolute;margin:0;background:#fff}
figure img{display:block;image-rendering:pixelated;cursor:zoom-in}
figure.current{outline:3px solid #E07000}
figcaption{font:12px monospace;height:18px;line-height:18px;padding:0 4px;overflow:hidden;white-space:nowrap}
#view{position:fixed;inset:0;background:#444;color:#fff;display:flex;flex-direction:column;align-items:center;
  justify-content:center;gap:8px}
#view[hidden]{display:none}
#view .frame{position:relative;line-height:0}
#view img{display:block;image-rendering:pixelated;cursor:zoom-out}
#view .outline{position:absolute;outline:2px solid #E07000;pointer-events:none}
#view p{margin:0;font:13px monospace;max-width:90vw}
#goto{position:fixed;top:12px;left:50%;transform:translateX(-50%);margin:0;background:#fff;border:1px solid #888;
  padding:8px;box-shadow:0 2px 8px #0006}
#goto[hidden]{display:none}
)";

// The views fill the window at the largest whole scale that fits, so that every pixel stays a
// square of screen pixels; only a window smaller than a page shrinks it.
const char* const SHEET_SCRIPT = R"(
'use strict';
const data = JSON.parse(document.getElementById('sheet-data').textContent);
const pages = data.pages, regions = data.regions;
// The first level fits the whole grid in the window, the others are scales.
const ZOOMS = ['fit', 0.125, 0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8];
// Below this a page is a few pixels across and shows nothing.
const MIN_FIT = 1 / 64;
const GAP = 12, CAPTION = 18, MARGIN = 16, VIEW_CAPTION = 48;
const grid = document.getElementById('pages'), zoomBox = document.getElementById('zoom');
const view = document.getElementById('view'), frame = view.querySelector('.frame');
const viewImage = frame.querySelector('img'), viewCaption = view.querySelector('p');
const goBox = document.getElementById('goto'), goInput = goBox.querySelector('input');
const goNote = goBox.querySelector('output'), mapImage = document.getElementById('map-picture');
let zoomLevel = ZOOMS.indexOf(1), zoom = 1, current = 0, columns = 1, viewing = null, drawPending = false, left = null;
const shown = new Map();

const hex8 = n => n.toString(16).toUpperCase().padStart(8, '0');
const offsetText = n => n.toString(16).toUpperCase().padStart(6, '0') + 'h';
const grouped = n => n.toLocaleString('en-US');
const counted = (n, one, many) => grouped(n) + ' ' + (n === 1 ? one : many);
const clamp = (n, low, high) => Math.min(high, Math.max(low, n));
const pageOffset = i => pages.from + i * pages.step;
const pageAnchor = i => 'page-' + hex8(pageOffset(i));
const pageIndexOf = offset => clamp(Math.floor((offset - pages.from) / pages.step), 0, pages.count - 1);
const cellWidth = () => pages.width * zoom;
const rowHeight = () => pages.height * zoom + CAPTION + GAP;
const rowCount = () => Math.ceil(pages.count / columns);
const gridTop = () => grid.getBoundingClientRect().top + scrollY;
const screenRows = () => Math.max(1, Math.floor(innerHeight / rowHeight()));

// As the viewer's Go to reads it: blanks, a sign, 0x, then hexadecimal digits up to the first
// other character, kept to 32 bits; null when no digit was taken.
function scanHex(text) {
  const m = /^[ \t\n\v\f\r]*([+-]?)(?:0[xX])?([0-9a-fA-F]*)/.exec(text);
  if (!m[2]) return null;
  let value = 0;
  for (const digit of m[2]) value = (value * 16 + parseInt(digit, 16)) % 4294967296;
  return m[1] === '-' ? (4294967296 - value) % 4294967296 : value;
}

// Browsers lay out no element taller than about 33 million pixels: a taller grid keeps this
// height, and its scroll bar moves through the rows in proportion.
const MAX_GRID_HEIGHT = 16000000;
const fullHeight = () => rowCount() * rowHeight() - GAP;
const gridHeight = () => Math.min(fullHeight(), MAX_GRID_HEIGHT);

// How far the window has scrolled into the grid, and the top of each row in the grid.
function gridScroll() {
  return clamp(-grid.getBoundingClientRect().top, 0, Math.max(0, gridHeight() - innerHeight));
}
function rowTop(row) {
  if (fullHeight() <= MAX_GRID_HEIGHT) return row * rowHeight();
  const scrolled = gridScroll(), share = scrolled / Math.max(1, gridHeight() - innerHeight);
  return scrolled + (row - share * (rowCount() - innerHeight / rowHeight())) * rowHeight();
}
// Where the grid scrolls to to show a row at the top of the window.
function scrollForRow(row) {
  if (fullHeight() <= MAX_GRID_HEIGHT) return row * rowHeight();
  const share = clamp(row / (rowCount() - innerHeight / rowHeight()), 0, 1);
  return share * Math.max(0, gridHeight() - innerHeight);
}

function figureOf(i) {
  const figure = document.createElement('figure');
  figure.id = pageAnchor(i);
  figure.style.left = (i % columns) * (cellWidth() + GAP) + 'px';
  const link = document.createElement('a');
  link.href = '#' + pageAnchor(i);
  const image = document.createElement('img');
  image.alt = '';
  image.src = pageAnchor(i) + '.png';
  image.style.width = cellWidth() + 'px';
  image.style.height = pages.height * zoom + 'px';
  const caption = document.createElement('figcaption');
  caption.textContent = offsetText(pageOffset(i));
  link.append(image);
  figure.append(link, caption);
  return figure;
}

// Only the rows on the screen and one either side are in the document; the grid's height is
// that of all rows, so the scroll bar is right without loading any page.
function draw() {
  drawPending = false;
  const top = grid.getBoundingClientRect().top, height = rowHeight(), shift = rowTop(0);
  const first = Math.max(0, Math.floor((-top - shift) / height) - 1);
  const last = Math.min(rowCount() - 1, Math.floor((innerHeight - top - shift) / height) + 1);
  const begin = first * columns, end = Math.min(pages.count, (last + 1) * columns);
  for (const [i, figure] of shown)
    if (i < begin || i >= end) { figure.remove(); shown.delete(i); }
  for (let i = begin; i < end; ++i)
    if (!shown.has(i)) { const figure = figureOf(i); shown.set(i, figure); grid.append(figure); }
  for (const [i, figure] of shown) {
    figure.style.top = shift + Math.floor(i / columns) * height + 'px';
    figure.classList.toggle('current', i === current);
  }
}

function arrange() {
  columns = Math.max(1, Math.floor((grid.clientWidth + GAP) / (cellWidth() + GAP)));
  grid.style.height = gridHeight() + 'px';
  for (const figure of shown.values()) figure.remove();
  shown.clear();
  draw();
}

// Scrolls the least that shows the page whole, or its top when it is taller than the window.
function reveal(i) {
  const row = Math.floor(i / columns), top = gridTop() + rowTop(row), bottom = top + rowHeight() - GAP;
  const hidden = top < scrollY || bottom > scrollY + innerHeight;
  if (fullHeight() > MAX_GRID_HEIGHT) { if (hidden) scrollTo(0, gridTop() + scrollForRow(row)); }
  else if (top < scrollY) scrollTo(0, top - GAP);
  else if (bottom > scrollY + innerHeight) scrollTo(0, Math.min(top - GAP, bottom - innerHeight + GAP));
  draw();
}

function select(i) {
  current = clamp(i, 0, pages.count - 1);
  reveal(current);
}

// The largest scale up to 1x at which every row of pages is on the screen at once.
function fitZoom() {
  const fits = scale => {
    const across = Math.max(1, Math.floor((grid.clientWidth + GAP) / (pages.width * scale + GAP)));
    return Math.ceil(pages.count / across) * (pages.height * scale + CAPTION + GAP) - GAP <= innerHeight - 2 * MARGIN;
  };
  let scale = 1;
  while (scale > MIN_FIT && !fits(scale)) scale = Math.max(MIN_FIT, scale * 0.95);
  return scale;
}

function setZoom(level) {
  zoomLevel = clamp(level, 0, ZOOMS.length - 1);
  zoom = ZOOMS[zoomLevel] === 'fit' ? fitZoom() : ZOOMS[zoomLevel];
  zoomBox.selectedIndex = zoomLevel;
  arrange();
  reveal(current);
}

function fitScale(width, height) {
  const fit = Math.min((innerWidth - 2 * MARGIN) / width, (innerHeight - 2 * MARGIN - VIEW_CAPTION) / height);
  return fit >= 1 ? Math.floor(fit) : fit;
}

// Escape returns to where the view was opened from, or to the page it was left at.
function open(source, width, height, outline, caption) {
  if (!viewing) left = { scroll: scrollY, page: current };
  const scale = fitScale(width, height);
  viewImage.src = source;
  viewImage.style.width = width * scale + 'px';
  viewImage.style.height = height * scale + 'px';
  for (const old of frame.querySelectorAll('.outline')) old.remove();
  for (const [left, top, right, bottom] of outline) {
    const box = document.createElement('div');
    box.className = 'outline';
    Object.assign(box.style, { left: left * scale + 'px', top: top * scale + 'px',
                               width: (right - left) * scale + 'px', height: (bottom - top) * scale + 'px' });
    frame.append(box);
  }
  viewCaption.textContent = caption;
  view.hidden = false;
  document.body.classList.add('viewing');
}

function pageCaption(i) {
  return offsetText(pageOffset(i)) + ': page ' + grouped(i + 1) + ' of ' + grouped(pages.count) + ', ' + pages.view;
}

function regionCaption(r) {
  return offsetText(r.offset) + ': ' + r.kind + ', ' + counted(r.length, 'byte', 'bytes') + ', width ' + r.width +
         ', ' + r.layout + ' layout; outlined on its page, as the viewer shows it after Go to ' +
         offsetText(r.offset) + ' and Width ' + r.width;
}

function show() {
  const hash = location.hash.slice(1), match = /^(page|region)-([0-9A-F]{8})$/.exec(hash);
  const offset = match ? parseInt(match[2], 16) : -1;
  if (match && match[1] === 'page') {
    const i = (offset - pages.from) / pages.step;
    if (Number.isInteger(i) && i >= 0 && i < pages.count) {
      open(pageAnchor(i) + '.png', pages.width, pages.height, [], pageCaption(i));
      viewing = { pages: true, index: current = i };
      return;
    }
  } else if (match) {
    const r = regions.findIndex(region => region.offset === offset);
    if (r >= 0) {
      open('region-' + hex8(offset) + '-page.png', data.regionPage.width, data.regionPage.height, regions[r].outline,
           regionCaption(regions[r]));
      viewing = { pages: false, index: r };
      return;
    }
  }
  const wasViewing = viewing;
  viewing = null;
  view.hidden = true;
  document.body.classList.remove('viewing');
  if (!wasViewing) return;
  if (current !== left.page) reveal(current);
  else { scrollTo(0, left.scroll); draw(); }
}

function leave() {
  history.replaceState(null, '', location.pathname + location.search);
  show();
}

function stepView(by) {
  if (viewing.pages) {
    const i = clamp(viewing.index + by, 0, pages.count - 1);
    if (i !== viewing.index) location.replace('#' + pageAnchor(i));
  } else {
    const r = clamp(viewing.index + by, 0, regions.length - 1);
    if (r !== viewing.index) location.replace('#region-' + hex8(regions[r].offset));
  }
}

function openGoTo() {
  goInput.value = '';
  goNote.textContent = '';
  goBox.hidden = false;
  goInput.focus();
}

function goTo(offset) {
  if (offset >= data.size) {
    goNote.textContent = 'past the end of the dump, ' + counted(data.size, 'byte', 'bytes');
    return;
  }
  goBox.hidden = true;
  const i = pageIndexOf(offset);
  if (viewing && viewing.pages) location.replace('#' + pageAnchor(i));
  else select(i);
}

goBox.onsubmit = event => {
  event.preventDefault();
  const offset = scanHex(goInput.value);
  if (offset === null) goNote.textContent = 'type hexadecimal digits, e.g. 7BC0';
  else goTo(offset);
};
goInput.onkeydown = event => {
  event.stopPropagation();
  if (event.key === 'Escape') goBox.hidden = true;
};

const GRID_KEYS = {
  ArrowLeft: () => select(current - 1), ArrowRight: () => select(current + 1),
  ArrowUp: () => select(current - columns), ArrowDown: () => select(current + columns),
  PageUp: () => { scrollBy(0, -screenRows() * rowHeight()); select(current - screenRows() * columns); },
  PageDown: () => { scrollBy(0, screenRows() * rowHeight()); select(current + screenRows() * columns); },
  Home: () => select(0), End: () => select(pages.count - 1),
  Enter: () => { location.hash = '#' + pageAnchor(current); },
  '+': () => setZoom(zoomLevel + 1), '=': () => setZoom(zoomLevel + 1),
  '-': () => setZoom(zoomLevel - 1),
  g: openGoTo,
};
const VIEW_KEYS = {
  ArrowLeft: () => stepView(-1), ArrowUp: () => stepView(-1), PageUp: () => stepView(-1),
  ArrowRight: () => stepView(1), ArrowDown: () => stepView(1), PageDown: () => stepView(1),
  Escape: leave, g: openGoTo,
};

addEventListener('keydown', event => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const action = (viewing ? VIEW_KEYS : GRID_KEYS)[event.key];
  if (!action) return;
  event.preventDefault();
  action();
});

// Narrow pictures are shown at a whole scale, so that their pixels stay square.
function regionItem(r) {
  const item = document.createElement('li'), anchor = '#region-' + hex8(r.offset);
  const [width, height] = r.picture, scale = clamp(Math.floor(160 / Math.max(width, 1)), 1, 4);
  item.innerHTML = '<a class="picture" href="' + anchor + '"><img src="region-' + hex8(r.offset) +
    '.png" loading="lazy" alt="" style="width:' + width * scale + 'px;height:' + height * scale + 'px"></a>' +
    '<p><a href="' + anchor + '">' + offsetText(r.offset) + '</a> ' + r.kind + ', ' + r.size + ',<br>width ' +
    r.width + ', ' + r.layout + ' layout' +
    (r.rowsShown ? ';<br>its first ' + counted(r.rowsShown, 'row', 'rows') + ' shown' : '') + '</p>';
  return item;
}

const REGION_BATCH = 60;
const regionList = document.querySelector('#regions ol'), moreRegions = document.getElementById('more-regions');
let regionsListed = 0;
function listMoreRegions() {
  const end = Math.min(regions.length, regionsListed + REGION_BATCH);
  for (; regionsListed < end; ++regionsListed) regionList.append(regionItem(regions[regionsListed]));
  moreRegions.hidden = regionsListed === regions.length;
}
if (regionList) {
  listMoreRegions();
  new IntersectionObserver(entries => { if (entries.some(e => e.isIntersecting)) listMoreRegions(); },
                           { root: moreRegions.parentElement, rootMargin: '400px' }).observe(moreRegions);
}

mapImage.onclick = event => {
  const box = mapImage.getBoundingClientRect(), map = data.map;
  const x = clamp(Math.floor((event.clientX - box.left) / box.width * map.columns), 0, map.columns - 1);
  const y = clamp(Math.floor((event.clientY - box.top) / box.height * map.rows), 0, map.rows - 1);
  const start = (y * map.columns + x) * map.span;
  if (start >= data.size) return;
  const region = regions.find(r => r.offset < start + map.span && r.offset + r.length > start);
  location.hash = region ? '#region-' + hex8(region.offset) : '#' + pageAnchor(pageIndexOf(start));
};
view.onclick = leave;
zoomBox.onchange = () => setZoom(zoomBox.selectedIndex);
addEventListener('hashchange', show);
addEventListener('resize', () => { if (ZOOMS[zoomLevel] === 'fit') zoom = fitZoom(); arrange(); if (viewing) show(); });
addEventListener('scroll', () => { if (!drawPending) { drawPending = true; requestAnimationFrame(draw); } });
arrange();
show();
)";
