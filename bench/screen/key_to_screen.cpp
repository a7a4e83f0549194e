// Time from a Page Down key event (XTest) to the next page on the X screen, for single presses
// and for a key held down under the X server's own autorepeat. Every page of the dump this tool
// writes carries its number in its first bytes, which the viewer draws as the cells at the top
// left of the client area, so a few pixels there tell which page the screen shows.
//
// Usage: key_to_screen dump FILE
//        key_to_screen measure WINDOW CLIENT_X CLIENT_Y   (the client area's origin in WINDOW)

#include "dump_fixture.h"
#include "view_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SINGLE_PRESSES = 50;
// The server's autorepeat runs in whole milliseconds: 33 ms is 30.3 repeats a second, 90 of
// them take 3 s.
constexpr int HELD_REPEATS = 90;
constexpr unsigned REPEAT_DELAY_MS = 500;
constexpr unsigned REPEAT_INTERVAL_MS = 33;
// A single press lets the key go once its page is shown, or after a short tap at the latest,
// so that no autorepeat starts.
constexpr double TAP_MS = 100;
constexpr double PAGE_TIMEOUT_MS = 10000;
constexpr auto POLL_PAUSE = std::chrono::microseconds(250);

// Pages for the start, the single presses, the held key, spare repeats and the tenth column.
constexpr int DUMP_PAGES = 1 + SINGLE_PRESSES + 1 + HELD_REPEATS + 60;

// The mark: 0xA5, the page number (16 bits, low byte first), its complement, 0x5A.
constexpr int MARK_BYTES = 6;
constexpr uint8_t MARK_FIRST = 0xA5;
constexpr uint8_t MARK_LAST = 0x5A;

uint32_t PageBytes()
{
    return PageStep(ViewState{});
}

bool WriteDump(const char* path)
{
    const uint32_t nStep = PageBytes();
    std::vector<uint8_t> bytes = RandomBytes(static_cast<size_t>(nStep) * DUMP_PAGES, 1);
    for (int nPage = 0; nPage < DUMP_PAGES; ++nPage) {
        uint8_t* mark = &bytes[static_cast<size_t>(nStep) * nPage];
        mark[0] = MARK_FIRST;
        mark[1] = static_cast<uint8_t>(nPage);
        mark[2] = static_cast<uint8_t>(nPage >> 8);
        mark[3] = static_cast<uint8_t>(~mark[1]);
        mark[4] = static_cast<uint8_t>(~mark[2]);
        mark[5] = MARK_LAST;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

int nXError = 0;

int CountXError(Display*, XErrorEvent*)
{
    ++nXError;
    return 0;
}

struct Screen {
    Display* display;
    Window window;
    int x;
    int y;
};

// The number of the page shown, or -1 while the mark is not whole (erased, half drawn, covered).
int ShownPage(const Screen& screen)
{
    XImage* image = XGetImage(screen.display, screen.window, screen.x, screen.y, MARK_BYTES, 8,
                              AllPlanes, ZPixmap);
    if (!image) {
        return -1;
    }
    // Bit 1 of the first mark byte is clear: that pixel has the window colour.
    const unsigned long background = XGetPixel(image, 0, 1);
    uint8_t mark[MARK_BYTES] = {};
    bool bWhole = background != 0;
    for (int x = 0; x < MARK_BYTES && bWhole; ++x) {
        for (int y = 0; y < 8; ++y) {
            const unsigned long pixel = XGetPixel(image, x, y);
            if (pixel == 0) {
                mark[x] = static_cast<uint8_t>(mark[x] | 1 << y);
            } else if (pixel != background) {
                bWhole = false;
            }
        }
    }
    XDestroyImage(image);
    if (!bWhole || mark[0] != MARK_FIRST || mark[5] != MARK_LAST || mark[3] != static_cast<uint8_t>(~mark[1])
        || mark[4] != static_cast<uint8_t>(~mark[2])) {
        return -1;
    }
    return mark[1] | mark[2] << 8;
}

double MsSince(Clock::time_point start, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - start).count();
}

// The key events of one key as the server delivers them, autorepeats included, with the time
// each one reached this tool.
struct KeyRecord {
    KeyCode key = 0;
    std::vector<Clock::time_point> downs;
    int nReleases = 0;
};

void RecordKeyEvent(XPointer closure, XRecordInterceptData* data)
{
    auto* record = reinterpret_cast<KeyRecord*>(closure);
    if (data->category == XRecordFromServer && data->data_len > 0 && data->data[1] == record->key) {
        const int type = data->data[0] & 0x7F;
        if (type == KeyPress) {
            record->downs.push_back(Clock::now());
        } else if (type == KeyRelease) {
            ++record->nReleases;
        }
    }
    XRecordFreeData(data);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t nRank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::max<size_t>(nRank, 1) - 1];
}

int WaitForAnyPage(const Screen& screen)
{
    const Clock::time_point start = Clock::now();
    int nPage = ShownPage(screen);
    while (nPage < 0 && MsSince(start, Clock::now()) < PAGE_TIMEOUT_MS) {
        std::this_thread::sleep_for(POLL_PAUSE);
        nPage = ShownPage(screen);
    }
    return nPage;
}

bool MeasureSinglePresses(const Screen& screen, KeyCode key, int& nPage, std::vector<double>& latencies)
{
    for (int i = 0; i < SINGLE_PRESSES; ++i) {
        const int nExpected = nPage + 1;
        XTestFakeKeyEvent(screen.display, key, True, CurrentTime);
        XFlush(screen.display);
        const Clock::time_point pressed = Clock::now();
        bool bReleased = false;
        for (;;) {
            const int nShown = ShownPage(screen);
            const double ms = MsSince(pressed, Clock::now());
            if (nShown == nExpected) {
                latencies.push_back(ms);
                break;
            }
            if (nShown >= 0 && nShown != nPage) {
                std::fprintf(stderr, "press %d: page %d shown, expected %d\n", i + 1, nShown, nExpected);
                return false;
            }
            if (ms > PAGE_TIMEOUT_MS) {
                std::fprintf(stderr, "press %d: page %d not shown within %.0f ms\n", i + 1, nExpected, ms);
                return false;
            }
            if (!bReleased && ms >= TAP_MS) {
                XTestFakeKeyEvent(screen.display, key, False, CurrentTime);
                bReleased = true;
            }
            std::this_thread::sleep_for(POLL_PAUSE);
        }
        if (!bReleased) {
            XTestFakeKeyEvent(screen.display, key, False, CurrentTime);
        }
        nPage = nExpected;
    }
    XFlush(screen.display);
    return true;
}

struct HeldResult {
    int nDowns = 0;
    double repeatsPerSecond = 0;
    std::vector<int> shownPages;           // each page as it first appeared, in that order
    std::vector<double> latencies;         // key-down to its page, for the pages shown
    double lastDownToFinal = 0;
    double releaseToFinal = 0;
    bool bEveryPageInOrder = false;
};

// The server drops an XTest press of a key that is already down, so the held key is the server's
// own autorepeat, as from a real keyboard: KeyPress after KeyPress, and one KeyRelease at the end
// for clients that ask for detectable autorepeat, as Wine does. The record tells when each
// repeat was delivered.
bool MeasureHeldKey(const Screen& screen, Display* recordDisplay, KeyRecord& record, int nStartPage,
                    HeldResult& result)
{
    // The single presses' own events reach the record late: let them all in first.
    const Clock::time_point waitStart = Clock::now();
    while (record.nReleases < SINGLE_PRESSES && MsSince(waitStart, Clock::now()) < PAGE_TIMEOUT_MS) {
        XRecordProcessReplies(recordDisplay);
        std::this_thread::sleep_for(POLL_PAUSE);
    }
    if (record.nReleases != SINGLE_PRESSES || record.downs.size() != SINGLE_PRESSES) {
        std::fprintf(stderr, "the single presses gave %zu key-downs and %d releases\n", record.downs.size(),
                     record.nReleases);
        return false;
    }
    record.downs.clear();
    record.nReleases = 0;
    XTestFakeKeyEvent(screen.display, record.key, True, CurrentTime);
    XFlush(screen.display);
    Clock::time_point released{};
    bool bReleaseSent = false;
    std::vector<Clock::time_point> firstSeen;
    int nLastShown = nStartPage;
    size_t nDownsSeen = 0;
    Clock::time_point lastChange = Clock::now();
    for (;;) {
        XRecordProcessReplies(recordDisplay);
        const Clock::time_point now = Clock::now();
        const int nShown = ShownPage(screen);
        if (nShown >= 0 && nShown != nLastShown) {
            result.shownPages.push_back(nShown);
            firstSeen.push_back(now);
            nLastShown = nShown;
            lastChange = now;
        }
        if (record.downs.size() != nDownsSeen) {
            nDownsSeen = record.downs.size();
            lastChange = now;
        }
        const int nDowns = static_cast<int>(nDownsSeen);
        // Let go halfway between two repeats, as a finger would, once all the repeats are in.
        if (!bReleaseSent && nDowns >= 1 + HELD_REPEATS
            && MsSince(record.downs.back(), now) >= REPEAT_INTERVAL_MS / 2.0) {
            XTestFakeKeyEvent(screen.display, record.key, False, CurrentTime);
            XFlush(screen.display);
            released = Clock::now();
            bReleaseSent = true;
            lastChange = released;
        }
        if (record.nReleases > 0 && nLastShown == nStartPage + nDowns) {
            break;
        }
        if (MsSince(lastChange, now) > PAGE_TIMEOUT_MS) {
            if (!bReleaseSent) {
                XTestFakeKeyEvent(screen.display, record.key, False, CurrentTime);
                XFlush(screen.display);
            }
            std::fprintf(stderr, "held key: %d key-downs, page %d shown, nothing new for %.0f ms; pages shown:",
                         nDowns, nLastShown, PAGE_TIMEOUT_MS);
            for (size_t i = 0; i < result.shownPages.size(); ++i) {
                std::fprintf(stderr, " %d (%.0f ms)", result.shownPages[i], MsSince(firstSeen[0], firstSeen[i]));
            }
            std::fprintf(stderr, "\n");
            return false;
        }
        std::this_thread::sleep_for(POLL_PAUSE);
    }
    result.nDowns = static_cast<int>(record.downs.size());
    if (result.nDowns > 2) {
        result.repeatsPerSecond = (result.nDowns - 2) * 1000.0 / MsSince(record.downs[1], record.downs.back());
    }
    result.bEveryPageInOrder = static_cast<int>(result.shownPages.size()) == result.nDowns;
    for (size_t i = 0; i < result.shownPages.size(); ++i) {
        const int nDown = result.shownPages[i] - nStartPage;
        if (nDown != static_cast<int>(i) + 1) {
            result.bEveryPageInOrder = false;
        }
        if (nDown >= 1 && nDown <= result.nDowns) {
            result.latencies.push_back(MsSince(record.downs[nDown - 1], firstSeen[i]));
        }
    }
    result.lastDownToFinal = MsSince(record.downs.back(), firstSeen.back());
    result.releaseToFinal = MsSince(released, firstSeen.back());
    return true;
}

void PrintReport(const std::vector<double>& single, const HeldResult& held)
{
    std::printf("Page Down to the next page on the screen (ms)\n");
    std::printf("  %-34s %7s %7s %7s\n", "", "median", "p90", "max");
    std::printf("  %-34s %7.1f %7.1f %7.1f\n", "single presses (50)", Median(single), Percentile(single, 0.9),
                *std::max_element(single.begin(), single.end()));
    if (!held.latencies.empty()) {
        std::printf("  %-34s %7.1f %7.1f %7.1f\n", "held key, each key-down", Median(held.latencies),
                    Percentile(held.latencies, 0.9),
                    *std::max_element(held.latencies.begin(), held.latencies.end()));
    }
    std::printf("Held key (X autorepeat, %.1f repeats/s after %u ms)\n", held.repeatsPerSecond, REPEAT_DELAY_MS);
    std::printf("  %-34s %d (1 press + %d repeats)\n", "key-downs delivered", held.nDowns, held.nDowns - 1);
    std::printf("  %-34s %zu\n", "distinct pages shown", held.shownPages.size());
    std::printf("  %-34s %s\n", "every key-down's page, in order", held.bEveryPageInOrder ? "yes" : "no");
    std::printf("  %-34s %7.1f\n", "last key-down to final page (ms)", held.lastDownToFinal);
    std::printf("  %-34s %7.1f%s\n", "release to final page (ms)", held.releaseToFinal,
                held.releaseToFinal < 0 ? "  (shown before the release)" : "");
}

int Measure(Window window, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    Display* recordDisplay = XOpenDisplay(nullptr);
    if (!display || !recordDisplay) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int nEvent, nError, nMajor, nMinor;
    if (!XTestQueryExtension(display, &nEvent, &nError, &nMajor, &nMinor)
        || !XRecordQueryVersion(display, &nMajor, &nMinor)) {
        std::fprintf(stderr, "the X server lacks the XTEST or RECORD extension\n");
        return 1;
    }
    XSetErrorHandler(CountXError);
    const Screen screen{display, window, x, y};

    KeyRecord record;
    record.key = XKeysymToKeycode(display, XK_Next);
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyRelease;
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(display, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(display, False);
    if (!context || !XRecordEnableContextAsync(recordDisplay, context, RecordKeyEvent,
                                               reinterpret_cast<XPointer>(&record))) {
        std::fprintf(stderr, "cannot record the key events\n");
        return 1;
    }

    int nPage = WaitForAnyPage(screen);
    if (nPage < 0) {
        std::fprintf(stderr, "no page mark at (%d, %d) in window 0x%lx\n", x, y, window);
        return 1;
    }
    std::vector<double> single;
    if (!MeasureSinglePresses(screen, record.key, nPage, single)) {
        return 1;
    }

    unsigned nOldDelay = 0, nOldInterval = 0;
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &nOldDelay, &nOldInterval);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, REPEAT_DELAY_MS, REPEAT_INTERVAL_MS);
    XSync(display, False);
    HeldResult held;
    const bool bHeld = MeasureHeldKey(screen, recordDisplay, record, nPage, held);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, nOldDelay, nOldInterval);
    XRecordDisableContext(display, context);
    XRecordFreeContext(display, context);
    XSync(display, False);
    if (!bHeld) {
        return 1;
    }
    if (nXError) {
        std::fprintf(stderr, "%d X errors while reading the screen\n", nXError);
        return 1;
    }
    PrintReport(single, held);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "dump") {
        return WriteDump(argv[2]) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "measure") {
        return Measure(std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    std::fprintf(stderr, "usage: %s dump FILE | measure WINDOW CLIENT_X CLIENT_Y\n", argv[0]);
    return 2;
}
