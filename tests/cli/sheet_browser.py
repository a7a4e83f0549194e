#!/usr/bin/env python3
"""Opens a sheet that quarrow-cli wrote in headless Chromium and uses it as a user would,
through the Chrome DevTools Protocol.

The dump holds random bytes, zeros, text and the sample's pictures and font. Checks the map's
shades against its legend and its clicks; each region's picture against the dump's bits and
its view outlining the region's pixels on its page; the grid at each zoom, drawing only the
pages near the screen; the keys; pages shown large and in the grid against their PNG files,
pixel for pixel on screenshots; and that the page logs nothing to the console.

Usage: sheet_browser.py --cli quarrow-cli --chromium chromium --work DIR --sample demo.fls
"""

import argparse
import base64
import io
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time
import urllib.request

import websocket
from PIL import Image

PAGE_WIDTH = 684
PAGE_HEIGHT = 444
SHEET_WIDTH = 8
OUTLINE = 2
REGION_COLOUR = (0xE0, 0x70, 0x00)
# At 1500 x 1000 a page fits twice across and down the large view, with room for its caption.
WINDOW = (1500, 1000)
DEADLINE = 30
# Enough regions that the list draws them in more than one batch as it is scrolled.
SAMPLES = 10
# At width 1 a page steps 6,820 bytes; 9,600 pages at 8x would be 34 million pixels tall.
TALL_STEP = 124 * 55
TALL_PAGES = 9600


class Failure(Exception):
    pass


def make_dump(sample):
    rng = random.Random(3)
    parts = [("random", rng.randbytes(40_000)), ("blank", bytes(30_000)),
             ("text", b"Boot loader 2.1 (c) all rights reserved.\r\n" * 800), ("sample", sample * SAMPLES),
             ("tail", bytes(1 << 20))]
    spans, at = {}, 0
    for name, part in parts:
        spans[name] = (at, at + len(part))
        at += len(part)
    return b"".join(part for _, part in parts), spans


class Page:
    """One tab of a headless Chromium, driven by the DevTools protocol."""

    def __init__(self, chromium, profile):
        command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                   "--remote-debugging-port=0", "--hide-scrollbars", "--force-device-scale-factor=1",
                   f"--window-size={WINDOW[0]},{WINDOW[1]}", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        port = self.poll(lambda: os.path.isfile(port_file) and open(port_file).read().split("\n")[0],
                         "a debugging port")
        targets = self.poll(lambda: self.targets(port), "a tab")
        self.socket = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], suppress_origin=True,
                                                  timeout=DEADLINE)
        self.next_id = 0
        self.messages = []
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")
        self.call("Emulation.setDeviceMetricsOverride", width=WINDOW[0], height=WINDOW[1], deviceScaleFactor=1,
                  mobile=False)

    @staticmethod
    def targets(port):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as answer:
                return [t for t in json.load(answer) if t["type"] == "page"]
        except OSError:
            return None

    def poll(self, ready, what):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            value = ready()
            if value:
                return value
            time.sleep(0.02)
        raise Failure(f"no {what} after {DEADLINE} s")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message["result"]
            if message.get("method") in ("Runtime.consoleAPICalled", "Runtime.exceptionThrown", "Log.entryAdded"):
                self.messages.append(message)

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def settle(self):
        """Waits until the grid has drawn, the pictures on the screen are decoded and two frames
        are drawn."""
        frames = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))"
        # Lazy pictures scrolled out of the region list's box never load.
        self.js(frames + ".then(() => Promise.all([...document.images].filter(i => { if (!i.src) return false; "
                "const r = i.getBoundingClientRect(), box = i.closest('.list'), clip = box ? "
                "box.getBoundingClientRect() : { top: 0, bottom: innerHeight }; "
                "return r.bottom > Math.max(0, clip.top) && r.top < Math.min(innerHeight, clip.bottom); })"
                ".map(i => i.decode()))).then(() => " + frames + ")")

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.poll(lambda: self.js("document.readyState") == "complete" and self.js("typeof data") == "object",
                  "loaded sheet")
        self.settle()

    def key(self, key, code=None, vk=0, text=None):
        params = {"key": key, "code": code or key, "windowsVirtualKeyCode": vk}
        if text:
            params["text"] = text
        self.call("Input.dispatchKeyEvent", type="keyDown", **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", **params)
        self.settle()

    def type(self, text):
        for c in text:
            self.key(c, "Key" + c.upper() if c.isalpha() else "Digit" + c, ord(c.upper()), text=c)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        self.settle()

    def rect(self, selector):
        return self.js(f"(() => {{ const r = document.querySelector('{selector}').getBoundingClientRect(); "
                       "return [r.left, r.top, r.width, r.height]; })()")

    def screenshot(self):
        shot = self.call("Page.captureScreenshot", format="png")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")


KEYS = {"ArrowLeft": 37, "ArrowUp": 38, "ArrowRight": 39, "ArrowDown": 40, "PageUp": 33, "PageDown": 34,
        "Home": 36, "End": 35, "Enter": 13, "Escape": 27}


def press(page, key):
    page.key(key, vk=KEYS[key], text="\r" if key == "Enter" else None)


def expect(what, got, wanted):
    if got != wanted:
        raise Failure(f"{what}: {got!r}, expected {wanted!r}")


def check_shown_exactly(shot, picture, left, top, scale, what, ring=()):
    """The picture scaled by a whole number at left, top on the screenshot; pixels inside the
    rings (rectangles of picture pixels, outlined outside) are the outline's colour."""
    expected = picture.convert("RGB").resize((picture.width * scale, picture.height * scale), Image.NEAREST)
    shown = shot.crop((left, top, left + expected.width, top + expected.height))
    wrong = 0
    for y in range(expected.height):
        for x in range(expected.width):
            outlined = any(
                l * scale - OUTLINE <= x < r * scale + OUTLINE and t * scale - OUTLINE <= y < b * scale + OUTLINE
                and not (l * scale <= x < r * scale and t * scale <= y < b * scale) for l, t, r, b in ring)
            wanted = REGION_COLOUR if outlined else expected.getpixel((x, y))
            wrong += shown.getpixel((x, y)) != wanted
    if wrong:
        raise Failure(f"{what}: {wrong} pixels differ on the screenshot")


def region_outline(region):
    """Where a byte-layout region lies on its page: a column of the page after another, 55 rows
    of 8 pixels each, the last row counted when the region reaches into it."""
    rows = -(-region["length"] // region["width"])
    rects, x = [], 0
    while rows > 0 and x < 620:
        taken = min(rows, 55)
        rects.append((x, 0, min(PAGE_WIDTH, x + region["width"]), taken * 8))
        rows -= taken
        x += region["width"] + 4
    return rects


def byte_layout_picture(dump, region, rows):
    picture = Image.new("1", (region["width"], rows * 8), 1)
    for y in range(rows * 8):
        for x in range(region["width"]):
            at = region["offset"] + (y // 8) * region["width"] + x
            if at < region["offset"] + region["length"] and dump[at] >> (y % 8) & 1:
                picture.putpixel((x, y), 0)
    return picture


def check_map(page, sheet, dump_size, spans, regions):
    legend = dict(page.js("[...document.querySelectorAll('.legend li')].map(li => [li.textContent, "
                          "getComputedStyle(li.querySelector('span')).backgroundColor])"))
    colours = {name: tuple(int(v) for v in value[4:-1].split(",")) for name, value in legend.items()}
    picture = Image.open(os.path.join(sheet, "map.png")).convert("RGB")
    geometry = page.js("data.map")
    span = geometry["span"]
    expect("map pixels", picture.size, (geometry["columns"], geometry["rows"]))
    expect("bytes a map pixel", span * picture.width * picture.height >= dump_size, True)
    marked = {p for r in regions for p in range(r["offset"] // span, (r["offset"] + r["length"] - 1) // span + 1)}
    shade_of = {"random": "compressed or random", "blank": "blank or padding", "text": "text",
                "tail": "blank or padding"}
    for name, shade in shade_of.items():
        start, end = spans[name]
        for pixel in range(-(-start // span), end // span):
            if pixel not in marked:
                xy = (pixel % picture.width, pixel // picture.width)
                expect(f"map pixel {xy} of the {name} bytes", picture.getpixel(xy), colours[shade])
    for pixel in marked:
        expect(f"map pixel {pixel} of a region", picture.getpixel((pixel % picture.width, pixel // picture.width)),
               colours["a picture or font found"])

    def click_pixel(pixel):
        left, top, width, height = page.rect("#map-picture")
        page.click(left + (pixel % picture.width + 0.5) * width / picture.width,
                   top + (pixel // picture.width + 0.5) * height / picture.height)
    for region in regions[:3] + regions[-2:]:
        pixel = region["offset"] // span
        first = next(r for r in regions
                     if r["offset"] < (pixel + 1) * span and r["offset"] + r["length"] > pixel * span)
        click_pixel(pixel)
        expect("the hash after a click on a marked region", page.js("location.hash"), f"#region-{first['offset']:08X}")
        press(page, "Escape")
    text_pixel = (spans["text"][0] + spans["text"][1]) // 2 // span
    click_pixel(text_pixel)
    pages = page.js("data.pages")
    index = (text_pixel * span - pages["from"]) // pages["step"]
    expect("the hash after a click on the text", page.js("location.hash"),
           f"#page-{pages['from'] + index * pages['step']:08X}")
    expect("the view after a click on the map", page.js("document.getElementById('view').hidden"), False)
    press(page, "Escape")


def check_regions(page, sheet, dump, regions):
    listed = "document.querySelectorAll('#regions li').length"
    if not 0 < page.js(listed) < len(regions):
        raise Failure(f"{page.js(listed)} of {len(regions)} regions listed before the list is scrolled")
    page.poll(lambda: page.js("(() => { const list = document.querySelector('#regions .list'); "
                              "list.scrollTop = list.scrollHeight; })()") or page.js(listed) == len(regions),
              "whole list of regions after scrolling it")
    for i, region in enumerate(regions):
        name = f"region-{region['offset']:08X}"
        if i < 7:
            picture = Image.open(os.path.join(sheet, name + ".png"))
            rows = -(-region["length"] // region["width"])
            expect(f"{name}.png", picture.convert("1").tobytes(), byte_layout_picture(dump, region, rows).tobytes())
        text = page.js(f"document.querySelectorAll('#regions li p')[{i}].textContent")
        wanted = (rf"{region['offset']:06X}h {region['kind']}, {region['length']:,} bytes( \([0-9.]+ KiB\))?,"
                  rf"width {region['width']}, {region['layout']} layout")
        if not re.fullmatch(wanted, text):
            raise Failure(f"a region's line: {text!r}, expected {wanted!r}")

    # A region's picture in the list, at its whole scale.
    region = regions[0]
    page.js("document.querySelector('#regions .list').scrollTop = 0; "
            "document.querySelector('#regions li img').scrollIntoView()")
    page.settle()
    left, top, width, _ = page.rect("#regions li img")
    picture = Image.open(os.path.join(sheet, f"region-{region['offset']:08X}.png"))
    check_shown_exactly(page.screenshot(), picture, round(left), round(top), round(width) // picture.width,
                        "the first region's picture in the list")

    # Its view: the page at its width with the region outlined, from a click on its line.
    page.js("document.querySelector('#regions li p a').click()")
    page.settle()
    expect("the region's view", page.js("location.hash"), f"#region-{region['offset']:08X}")
    page_picture = Image.open(os.path.join(sheet, f"region-{region['offset']:08X}-page.png"))
    left, top, width, _ = page.rect("#view img")
    check_shown_exactly(page.screenshot(), page_picture, round(left), round(top), round(width) // PAGE_WIDTH,
                        "the first region's view", region_outline(region))
    press(page, "ArrowRight")
    expect("the next region's view", page.js("location.hash"), f"#region-{regions[1]['offset']:08X}")
    press(page, "Escape")


def check_grid(page, sheet):
    pages = page.js("data.pages")
    count = pages["count"]
    figures = page.js("document.querySelectorAll('#pages figure').length")
    if not 0 < figures < count:
        raise Failure(f"{figures} of {count} pages in the document; only those near the screen belong there")
    grid_width = page.js("document.getElementById('pages').clientWidth")
    # Below 1/8x, the grid fits the window whole, down to pages 1/64 of their size.
    for _ in range(4):
        page.key("-", "Minus", 189, text="-")
    expect("zoom shown at fit", page.js("zoomBox.value"), "fit")
    fit = page.js("zoom")
    grid_height = page.js("document.getElementById('pages').offsetHeight")
    if not 1 / 64 <= fit <= 1 or (fit > 1 / 64 and grid_height > page.js("innerHeight")):
        raise Failure(f"at fit the zoom is {fit} and the grid {grid_height} pixels tall")
    for key, presses, zoom in (("+", 1, "1/8x"), ("+", 1, "1/4x"), ("+", 1, "1/2x"), ("+", 1, "1x"),
                               ("+", 1, "2x"), ("+", 6, "8x")):
        for _ in range(presses):
            page.key(key, "Equal" if key == "+" else "Minus", 187 if key == "+" else 189, text=key)
        factor = {"1/8x": 1 / 8, "1/4x": 1 / 4, "1/2x": 1 / 2}.get(zoom) or int(zoom[:-1])
        expect(f"zoom shown at {zoom}", page.js("zoomBox.value"), zoom)
        expect(f"a page's size at {zoom}", page.rect("#pages figure img")[2:],
               [PAGE_WIDTH * factor, PAGE_HEIGHT * factor])
        columns = max(1, int((grid_width + 12) // (PAGE_WIDTH * factor + 12)))
        expect(f"pages a row at {zoom}", page.js("columns"), columns)
        height = -(-count // columns) * (PAGE_HEIGHT * factor + 30) - 12
        expect(f"the grid's height at {zoom}", page.js("document.getElementById('pages').offsetHeight"), round(height))
        if zoom in ("1x", "2x"):
            page.js("scrollTo(0, 0); document.getElementById('pages').scrollIntoView()")
            page.settle()
            left, top, _, _ = page.rect(f"#page-{pages['from']:08X} img")
            check_shown_exactly(page.screenshot(), Image.open(os.path.join(sheet, f"page-{pages['from']:08X}.png")),
                                round(left), round(top), int(factor), f"the first page in the grid at {zoom}")
    page.js("zoomBox.selectedIndex = 4; zoomBox.dispatchEvent(new Event('change'))")

    current = "document.querySelector('#pages figure.current').id"
    name = lambda i: f"page-{pages['from'] + i * pages['step']:08X}"
    columns = page.js("columns")
    screen = page.js("screenRows()")
    for key, index in (("Home", 0), ("ArrowRight", 1), ("ArrowDown", 1 + columns), ("ArrowLeft", columns),
                       ("PageDown", columns + screen * columns), ("ArrowUp", screen * columns),
                       ("PageUp", 0), ("End", count - 1)):
        press(page, key)
        expect(f"the current page after {key}", page.js(current), name(index))
        expect(f"its caption", page.js("document.querySelector('#pages figure.current figcaption').textContent"),
               f"{pages['from'] + index * pages['step']:06X}h")
        top, bottom = page.js(f"(() => {{ const r = document.getElementById('{name(index)}').getBoundingClientRect(); "
                              "return [r.top, r.bottom]; })()")
        if top < 0 or bottom > WINDOW[1]:
            raise Failure(f"the current page after {key} is off the screen ({top}, {bottom})")
    expect("pages in the document at the end",
           page.js("document.querySelectorAll('#pages figure').length") < count, True)

    # g and an offset typed as Go to reads it; then the page shown large.
    press(page, "Home")
    page.key("g", "KeyG", 71, text="g")
    expect("the Go to box", page.js("document.getElementById('goto').hidden"), False)
    target = pages["from"] + 5 * pages["step"] + 123
    page.type(f"0x{target:x}")
    press(page, "Enter")
    expect("the current page after g", page.js(current), name(5))
    press(page, "Enter")
    expect("the view after Enter", page.js("location.hash"), "#" + name(5))
    press(page, "PageDown")
    expect("the view after PgDn", page.js("location.hash"), "#" + name(6))
    left, top, width, height = page.rect("#view img")
    scale = round(width) // PAGE_WIDTH
    expect("the large view's scale", scale, 2)
    check_shown_exactly(page.screenshot(), Image.open(os.path.join(sheet, name(6) + ".png")), round(left), round(top),
                        scale, "the page shown large")
    press(page, "Escape")
    expect("the view after Escape", page.js("document.getElementById('view').hidden"), True)
    expect("the current page after Escape", page.js(current), name(6))


def check_tall_grid(page, work, cli):
    """A grid taller than the browser lays out, at 8x: every page can still be reached."""
    path = os.path.join(work, "tall.bin")
    with open(path, "wb") as f:
        f.truncate(TALL_PAGES * TALL_STEP - 1000)
        f.write(random.Random(4).randbytes(1000))
    sheet = os.path.join(work, "tall")
    subprocess.run([cli, "sheet", path, "--width", "1", "-o", sheet], check=True, timeout=60)
    page.open("file://" + os.path.join(sheet, "index.html"))
    expect("pages", page.js("data.pages.count"), TALL_PAGES)
    page.key("+", "Equal", 187, text="+")
    for _ in range(6):
        page.key("+", "Equal", 187, text="+")
    expect("zoom", page.js("zoomBox.value"), "8x")
    if page.js("document.getElementById('pages').offsetHeight") >= 30_000_000:
        raise Failure("the grid is taller than the browser lays out")
    span = "(() => { const r = document.querySelector('#pages figure.current').getBoundingClientRect(); " \
           "return [r.top, r.bottom]; })()"
    caption = "document.querySelector('#pages figure.current figcaption').textContent"
    last = f"page-{(TALL_PAGES - 1) * TALL_STEP:08X}"
    page.js("scrollTo(0, document.documentElement.scrollHeight)")
    page.settle()
    bottom = page.js(f"document.getElementById('{last}').getBoundingClientRect().bottom")
    if not 0 < bottom <= WINDOW[1]:
        raise Failure(f"at the end of the scroll the last page ends at {bottom}")
    press(page, "End")
    top, bottom = page.js(span)
    expect("the last page's caption", page.js(caption), f"{(TALL_PAGES - 1) * TALL_STEP:06X}h")
    # Scrolled to a whole pixel, below a header of fractional height, in a grid whose rows move
    # faster than its scroll bar.
    if not -3 < top <= 0:
        raise Failure(f"the last page's top is at {top}, not at the window's")
    page.key("g", "KeyG", 71, text="g")
    page.type(f"{TALL_PAGES // 2 * TALL_STEP:X}")
    press(page, "Enter")
    top, bottom = page.js(span)
    expect("the middle page's caption", page.js(caption), f"{TALL_PAGES // 2 * TALL_STEP:06X}h")
    if not -3 < top < WINDOW[1]:
        raise Failure(f"the middle page is off the screen ({top}, {bottom})")
    press(page, "Home")
    expect("the first page's caption", page.js(caption), "000000h")
    if not -3 < page.js(span)[0] < WINDOW[1]:
        raise Failure("the first page is off the screen")


def run(args):
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(args.sample, "rb") as f:
        dump, spans = make_dump(f.read())
    path = os.path.join(work, "dump.bin")
    with open(path, "wb") as f:
        f.write(dump)
    sheet = os.path.join(work, "sheet")
    subprocess.run([args.cli, "sheet", path, "--width", str(SHEET_WIDTH), "-o", sheet], check=True, timeout=60)
    found = subprocess.run([args.cli, "find", path, "--json"], check=True, timeout=60, capture_output=True, text=True)
    regions = [json.loads(line) for line in found.stdout.splitlines()]
    if len(regions) < 2 or any(r["layout"] != "byte" for r in regions[:7]):
        raise Failure(f"the test expects its first seven regions in the byte layout: {regions}")

    page = Page(args.chromium, os.path.join(work, "profile"))
    try:
        page.open("file://" + os.path.join(sheet, "index.html"))
        check_map(page, sheet, len(dump), spans, regions)
        check_regions(page, sheet, dump, regions)
        check_grid(page, sheet)
        check_tall_grid(page, work, args.cli)
        page.js("0")
        if page.messages:
            raise Failure("the page wrote to the console:\n" + "\n".join(json.dumps(m) for m in page.messages))
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sample", required=True)
    args = parser.parse_args()
    try:
        run(args)
    except (Failure, subprocess.SubprocessError, OSError, websocket.WebSocketException) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("the sheet's map, regions, grid, zoom and keys work in Chromium, and its pages are exact")
    return 0


if __name__ == "__main__":
    sys.exit(main())
