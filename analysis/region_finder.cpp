#include "region_finder.h"

#include "band_seams.h"
#include "block_statistics.h"
#include "byte_words.h"
#include "glyph_tables.h"
#include "lag_signals.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace {

constexpr size_t BLOCK_BYTES = 64;
// Blank blocks between graphic ones still belong to the picture: empty rows of a drawing, as
// many as three empty bands of a screen 240 cells wide fill, where a mostly blank screen's text
// lies apart from its icon (16 did as well on the training corpus, 32 let in more plain data).
constexpr size_t MAX_BLANK_BLOCKS_INSIDE = 12;
// A font's graphic blocks lie at most this many blocks apart.
constexpr size_t FONT_REACH_BLOCKS = 4;
constexpr size_t WINDOW_BYTES[] = {192, 512, 2048};
// Small logos of two to four bands lie whole in windows of this size, overlapping by half. Read
// all over a cluster of pictures they only seed stray parts of larger ones, so they are laid
// over short runs of graphic blocks only.
constexpr size_t LOGO_WINDOW_BYTES = 128;
constexpr size_t MAX_LOGO_RANGE_BYTES = 4096;
// Logo windows are laid this far past either end of a grown picture too: a logo left beside it,
// or a band or two past it (on the training seeds 384 found one more on four of five for 0.5 %
// more time, 576 two more and let in data, 128 fewer).
constexpr size_t LOGO_REACH_PAST_END = 384;
// A logo of four bands fills a window whole only where one starts close to its first byte: those
// ends are few, so their windows step by an eighth of a window, over graphic blocks only (by half
// a window found 3 fewer of train-b's logos; by a sixteenth none more there, one on train).
constexpr size_t END_LOGO_WINDOW_STEPS = 8;
// A small screen 84 to 128 cells wide holds two bands in no logo window, and the larger windows
// laid half a window apart over it seed only where it reads clearly: windows of two and three of
// its bands are laid over the ends too, read as logo windows (on the training seeds 192 alone
// found 3 more screens, with 256 and 384 besides 7 more, for 2.6 % more time).
constexpr size_t END_LOGO_WINDOW_BYTES[] = {LOGO_WINDOW_BYTES, 192, 256, 384};
// Two bands meet at one seam only, which correlates at some width in plain data as often as in
// a logo: a picture seeded by a logo window has three bands at least, of the width it grew at.
constexpr size_t MIN_LOGO_BANDS = 3;
// Any other picture of two bands needs clearer evidence for that one seam: records of sparse
// data read so at some width as often, up to this (0.24 to 0.26 did alike on the training corpus).
constexpr double MIN_TWO_BAND_PICTURE_SCORE = 0.24;
// The line of text of a mostly blank screen reads as continuous at narrow widths, letter beside
// letter, and a window over the screen stands out at none of them: a window that reads no
// picture and holds two bands of a screen 128 cells wide is read again among the widths of
// screens, judged as a grown screen is, from this score on, and what it grows into must read as
// a screen too (on the training corpus 0.015 let in records of plain data, 0.05 found 3 screens
// fewer; rows from 32 cells on, or windows of 192 bytes, let in records too, and so did pictures
// grown from such a window that read at half its width).
constexpr size_t MIN_WIDE_ROWS_WINDOW = 256;
constexpr double MIN_WIDE_ROWS_SEED_SCORE = 0.03;
// Windows below this size overlap by half, so that a small picture lies whole in one of them.
constexpr size_t LARGEST_OVERLAPPING_WINDOW = 1024;
// A grown picture is scored again as a whole, from its start, over at most this many bytes.
constexpr size_t MAX_REREAD_BYTES = 16384;
constexpr int32_t MIN_PICTURE_WIDTH = 8;
// A small picture's few bytes read as wide as half of them at one seam, which correlates at
// some width in plain data as often as in a picture: one of 4 bands or more (with 3 seams of
// its own) is judged against the widths at which its bytes hold this many seams (on the training
// corpus 4 more logos of 5 and 6 bands were found on train-b, none lost, no precision lost; with
// 3 bands, or narrow stacked items, records of plain data came in).
constexpr size_t MIN_AWAY_SEAMS = 2;
// Widths this close to the best one share its outlines' slants.
constexpr int32_t NEIGHBOUR_WIDTHS = 3;
// A grown picture wider than a stacked glyph, read as a whole, has long edges and plain areas
// that still continue this many cells off its width. A window's reading keeps the narrower reach
// below the width of a screen: the wider one let more plain data seed on the training corpus,
// where a screen's window read a few cells off missed the seed limit (from 64 cells on did
// alike, from 48 on let in more data).
constexpr int32_t WIDE_PICTURE_NEIGHBOUR_WIDTHS = 6;
constexpr int32_t MIN_WIDTH_SEEDED_WITH_WIDE_REACH = 96;
// The long rows of wider screens continue farther off still: a 24th of the width, from 168
// cells on (a 16th to a 30th did alike on the training corpus).
constexpr int32_t WIDE_PICTURE_REACH_DIVISOR = 24;
// A sparse screen's line of text reads nearly as well a letter's width off the screen's, where
// the rows of each letter meet those of the next: a screen of pieces apart by empty bands is
// judged against widths further off (8 found a screen less on the training corpus, 12 did as
// 10). The narrowest displays that show a line of text beside an icon are this wide; narrower
// pictures of pieces are logos.
constexpr int32_t SPARSE_TEXT_NEIGHBOUR_WIDTHS = 10;
constexpr int32_t MIN_SCREEN_WIDTH = 84;
// A window over a packed picture this wide holds 3 bands or fewer of cells of 12 rows, whose
// slanted edges and text carry on several cells off its width: a seed window is judged against
// the widths past these (train: 2 more packed pictures, a screen and a logo, on seeds 7 and 31,
// none lost, no data let in; 14 did alike, from 32 pixels on lost pictures).
constexpr int32_t PACKED_SCREEN_NEIGHBOUR_WIDTHS = 10;
// Rows narrower than a stacked glyph read as continuous in the plain areas of most drawings: a
// grown picture this wide is not judged against them (28 and 32 did alike on the training
// corpus, 40 found less; narrower pictures took in plain data).
constexpr int32_t MIN_WIDTH_JUDGED_WITHOUT_NARROW_ROWS = 32;
// Rows as wide as a short word read on inside a screen's line of text, letters under letters: a
// grown picture as wide as a screen is not judged against them either (48 and 64 did alike on
// the training corpus, and let in no data).
constexpr int32_t MIN_WIDTH_JUDGED_WITHOUT_WORDS = 40;
// A grown picture of large plain areas reads nearly as well at other widths, where they continue
// across bands too (side by side at three times its width or more, or a few cells beyond its
// reach): one this wide is judged again without them (40 to 128 did alike on the training
// corpus; narrower records of plain data came in).
constexpr int32_t MIN_WIDTH_JUDGED_OFF_PLAIN_AREAS = 64;
// Off its plain areas a drawing's seams still continue clearly; the few bytes of a record of
// plain data that change from one record to the next do not (0.25 let in data, 0.4 lost
// pictures on the training corpus).
constexpr double MIN_CORRELATION_OFF_PLAIN_AREAS = 0.3;
// Display controllers drive rows a whole multiple of this many cells wide, most of them (84, 96,
// 128, 132, 160, 240): a grown picture read a cell off such a width is read at it when it scores
// this share of the best (on the training corpus multiples of 8 left pictures 84 wide read a
// cell off on 4 of 6 seeds; with multiples of 4, 0.5 found 3 more, but rounded the pieces of
// records cut up as small pictures to round widths too).
// Its evidence stays that of the width it was read at, as widths a few cells off the round one
// share its slants and plain areas.
constexpr int32_t ROUND_WIDTH = 4;
constexpr double ROUND_WIDTH_SHARE = 0.8;
// Records of plain data cut into pieces read at nearly any width: a piece of a small picture is
// kept only at a multiple of this many cells, as logos mostly are (multiples of 4 let records in).
constexpr int32_t ROUND_PIECE_WIDTH = 8;
// A drawing whose edges slant both ways reads about as well a cell narrower as a cell wider
// than its rows: read at one of the two, it is read at the width between when the other scores
// this share of it.
constexpr double BOTH_SLANTS_SHARE = 0.8;
// Narrower "pictures" are glyphs taller than a band stacked down one column.
constexpr int32_t MAX_STACKED_GLYPH_WIDTH = 24;
// The thin strokes of glyphs stacked down one column are judged as glyphs where the column holds
// 16 glyphs of two bands at least; shorter narrow runs of sparse records looked alike on the
// training corpus.
constexpr size_t MIN_STACKED_GLYPH_BANDS = 32;
// Thin fonts leave up to 0.17 of their pixels without a neighbour inside their band, sparse
// records more.
constexpr double MAX_THIN_GLYPH_ISOLATED_INK = 0.2;
constexpr int32_t MAX_ITEM_BANDS = 5;
// Items repeat at every multiple of their height too: the fewest bands that repeat about as
// well as the best are an item's height. Found on the training corpus.
constexpr double MAX_ITEM_SHORTFALL = 0.1;
constexpr size_t JOINED_GAP_BANDS = 4;
// Pieces of a narrow picture lie as many bytes apart as the blank seams that carry a drawing
// (see GrowBands), however few bands that makes.
constexpr size_t JOINED_GAP_BYTES = 128;
// A grown picture gives up at most this share of its bytes, and this many of its bands, to a
// picture of another width that grows at its end.
constexpr size_t END_SHARE_DIVISOR = 4;
constexpr size_t END_BANDS = 2;
// Parts of one font are apart by glyphs that read otherwise: wide letters, and the box drawings
// and accented letters of a font of 256 glyphs, which fill much of its upper half.
constexpr size_t JOINED_FONT_GAP_BYTES = 1024;
constexpr int32_t BAND_ROWS = 8;
// Found on the training corpus: below these the evidence is what plain data gives too. Glyphs
// stored one after another are left to `widths`: their repeating columns are matched as well by
// the records of plain data, so no pitch score of theirs tells them apart.
constexpr double MIN_BYTE_PICTURE_SCORE = 0.17;
// Plain data that passes the rules of how a picture looks drawn grows narrower than this, most of
// it (records of 48 bytes and less on the training seeds): a wider grown picture keeps a lower
// limit (0.13 from 72 cells on found 1 or 2 more a seed and let in no data; from 64 on some came
// in; lowering the seed limit with it too split screens and let in records of few bands).
constexpr double MIN_WIDE_BYTE_PICTURE_SCORE = 0.13;
constexpr int32_t MIN_WIDE_PICTURE_WIDTH = 72;
// A screen gathered from pieces past empty bands, each of which reads at its width, has that
// evidence besides its score as a whole, which a line of text that reads on a letter off keeps
// low: it is kept from this (on the training seeds 0.05 to 0.08 did alike, 5 more screens, one
// record of data in 0xFF fill on one seed; 0.1 found 2 fewer).
constexpr double MIN_BRIDGED_SCREEN_SCORE = 0.08;
constexpr double MIN_PACKED_PICTURE_SCORE = 0.22;
// How far a packed reading must beat the byte reading of the same window; less when the rows of
// its cells run on clearly across their bytes, as in bytes drawn a column a byte they do not.
constexpr double PACKED_MARGIN = 0.2;
constexpr double CLEAR_CELL_ROWS = 0.2;
constexpr double CLEAR_CELL_ROWS_MARGIN = 0.1;
// A packed drawing of two bands meets itself at one seam only, which correlates at some width in
// plain data as often as in a picture.
constexpr size_t MIN_PACKED_BANDS = 3;
// Packed "pictures" grown narrower than this were rows of a packed font's glyphs or plain data
// on the training corpus, where packed pictures are 32 pixels wide or more.
constexpr int32_t MIN_GROWN_PACKED_WIDTH = 32;
// A window read in the packed layout with cells starting elsewhere, or holding no packed
// picture, has about four of the eight bits of a cell's columns differ.
constexpr double MAX_PACKED_WINDOW_COLUMN_CHANGES = 2.5;
// Found on the training corpus, where drawings stay well inside them and code and data do not.
constexpr double MAX_PACKED_COLUMN_CHANGES = 1.5;
constexpr double MAX_PICTURE_COLUMN_CHANGES = 1.8;
// A small byte picture's bytes other than 0x00 and 0xFF must change down their column as edges
// do, which records and code do not: its bytes as a whole may change more often, as small dithers
// do (2.0 to 2.6 did alike on the training seeds).
constexpr double MAX_SMALL_PICTURE_COLUMN_CHANGES = 2.2;
constexpr double MAX_ISOLATED_INK = 0.08;
// Lone pixels of a packed picture are counted in its cells' own geometry, where its drawings
// mostly keep under 0.03 on the training corpus and plain data read as cells reach 0.1 and more
// (0.06 to 0.09 did alike).
constexpr double MAX_PACKED_ISOLATED_INK = 0.08;
constexpr double MAX_ROW_CHANGES_PER_MIXED = 6;
// A silhouette drawn in whole bytes of 0x00 and 0xFF has few mixed bytes, and its rows change
// seldom: about once in 20 bytes or less (0.35 to 0.5 did alike on the training corpus, and 2 to
// 5 byte values).
constexpr double MAX_ROW_CHANGES_IN_WHOLE_BYTES = 0.4;
constexpr int32_t MIN_DISTINCT_BYTES = 5;
// A small silhouette may hold only 0x00, 0xFF and its edge bytes; its bands must not repeat and
// its mixed bytes must change as edges do as well (4 found fewer logos on the training seeds).
constexpr int32_t MIN_SMALL_DISTINCT_BYTES = 3;
// Tables of 16-bit numbers among 0xFFFF fill words read as sparse strokes of a packed picture; of
// the pairs of other bytes between fill bytes, a packed drawing on the training corpus keeps at
// most 0.7 to one parity of address, such tables all (4 to 6 pairs and 0.85 to 0.9 did alike; in
// the byte layout the rule cost pictures on every training seed).
constexpr uint32_t MIN_ALIGNED_WORD_PAIRS = 5;
constexpr double MIN_ALIGNED_WORD_SHARE = 0.9;
// Records of plain data repeat their fields at the record's length, a picture's bands hold other
// rows: of the bytes neither 0x00 nor 0xFF, at most this share equals the byte a band up in a
// picture of few bands, whose seams alone say too little (train: small logos at 0.2 or less but
// for a handful, records of 2 to 6 bands in data sections at 0.14 to 0.9; dithers and text of
// larger screens repeat more).
constexpr double MAX_REPEATED_BAND_BYTES = 0.2;
constexpr size_t MAX_SMALL_PICTURE_BYTES = 512;
// A short grown run that reads as no picture is read again without up to this many bands at
// either end (2 and 3 found fewer logos on the training seeds, 5 and 8 no more and let in data).
constexpr size_t MAX_TRIMMED_BANDS = 4;
// A short run that nearly reads as a picture whole, up to this share of the limit, is one: another
// seed of it, a cell or a few bytes off, reads it whole where a piece would take only some of its
// bands (0.8 found fewer logos on the training seeds; 0.95 one more, and cut a silhouette of 6
// bands alone among code to 4).
constexpr double NEARLY_READ_WHOLE = 0.9;
// The bytes of a drawing other than 0x00 and 0xFF hold its edges, whose bits change down the
// column once or twice; random fields of data (mantissas of a table of doubles) change 3.5 times
// of 7. At most this many changes per such byte in a small picture (train: 98 % of the small
// logos at 2.94 or less, dithers mostly among the rest; tables in data sections at 2.3 to 3.1).
constexpr double MAX_MIXED_COLUMN_CHANGES = 3.0;
// A drawing's edges cross more bytes than this; sparse records of a few small numbers in a
// sea of zeros cross fewer (4 in those read as pictures on the training corpus, 6 and more in
// the pictures).
constexpr ptrdiff_t MIN_MIXED_BYTES = 6;
// Machine code that repeats a sequence of instructions, and records of data, continue from one
// band to the next byte for byte, where a drawing's bands differ: on the training corpus up to
// 0.59 of a picture's mixed bytes equal the byte a band before, and 0.17 of glyphs or tiles
// stacked down a column, against 0.66 and 0.21 and more in the code read as them.
constexpr double MAX_REPEATED_BAND_SHARE = 0.65;
constexpr double MAX_STACKED_REPEATED_BAND_SHARE = 0.2;
constexpr int32_t MIN_PACKED_DISTINCT_BYTES = 13;
// A packed picture larger than a small logo (dithers, screens of sparse text, inverted drawings
// of few byte values) reads less clearly as a whole than its seed window did, and fewer byte
// values may draw it. Small logos of the byte layout, silhouettes mostly, read in cells of three
// bytes at two thirds of their width as clearly, larger byte pictures do not: found on the
// training corpus, where 0.19 and 9 values found 3 more packed pictures and let in nothing
// (applied to small ones too, byte logos came in; 0.15 and 8 found none more).
constexpr double MIN_LARGE_PACKED_PICTURE_SCORE = 0.19;
constexpr int32_t MIN_LARGE_PACKED_DISTINCT_BYTES = 9;
// A window that holds a picture among other bytes scores lower than the picture alone: windows
// seed pictures from this share of the limit on, and the grown picture must reach the limit.
constexpr double SEED_SHARE = 0.7;
// A logo window holds a picture of a few bands among more other bytes, and is judged only against
// the widths at which it holds two seams, which plain data rarely passes: it seeds from a lower
// share (0.6 found fewer logos on the training seeds, 0.4 no more and let in data).
constexpr double LOGO_SEED_SHARE = 0.5;
// Seeds grown at once, per thread: more keep the threads busy, fewer waste less work on seeds
// that a clearer one of the same batch makes needless.
constexpr size_t SEEDS_PER_THREAD = 4;
constexpr size_t MIN_SEED_BATCH = 16;
// A font table is reported at this many glyphs a row.
constexpr int32_t GLYPHS_PER_ROW = 16;
// Glyphs taller than a band stored band after band read as a table of half glyphs, each band
// continuing the one before it: those are read at the pitch, stacked down one column. Found on
// the training corpus, where the bands of tall fonts continue at 0.2 or more, and the glyphs of
// short fonts into the next one at up to 0.14.
constexpr double MIN_STACKED_CONTINUITY = 0.17;
// A picture that lies at least half inside a glyph table this many times its length was a few
// of its glyphs; so was one read at a multiple of a tall font's glyph width, its glyphs side by side.
constexpr size_t MIN_TABLE_MULTIPLE_OF_PICTURE = 4;

// Cells either side of a width whose scores its long edges and plain areas carry on to.
int32_t ReachOf(int32_t width)
{
    return width >= MAX_STACKED_GLYPH_WIDTH ? std::max(WIDE_PICTURE_NEIGHBOUR_WIDTHS, width / WIDE_PICTURE_REACH_DIVISOR)
                                           : NEIGHBOUR_WIDTHS;
}

// The widest rows at which `bytes` bytes hold MIN_AWAY_SEAMS seams, for a picture of a few bands
// at `width`; any width when they hold no more bands than that at `width` itself.
int32_t WidestWithAwaySeams(size_t bytes, int32_t width)
{
    const size_t awayBands = MIN_AWAY_SEAMS + 1;
    return bytes / static_cast<size_t>(width) > awayBands ? static_cast<int32_t>(bytes / awayBands)
                                                          : MAX_SUGGESTED_WIDTH;
}

struct Window {
    ByteSpan bytes;
    bool logo;
};

struct Reading {
    bool found = false;
    int32_t layout = LAYOUT_BYTE;
    int32_t width = 0;
    double score = 0;
    size_t phase = 0;
    bool logo = false;
    // Read among the widths of screens only, which the grown picture keeps to.
    bool screen = false;
};

// Runs work(i) for every i below count on up to `threads` threads.
template <typename Work>
void RunParallel(size_t count, int32_t threads, const Work& work)
{
    std::atomic<size_t> next = 0;
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::jthread> helpers;
    for (int32_t t = 1; t < threads && static_cast<size_t>(t) < count; ++t)
        helpers.emplace_back(run);
    run();
}

std::vector<BlockClass> ClassifyBlocks(std::span<const uint8_t> dump, int32_t threads)
{
    std::vector<BlockClass> classes((dump.size() + BLOCK_BYTES - 1) / BLOCK_BYTES);
    constexpr size_t BLOCKS_PER_TASK = 4096;
    RunParallel((classes.size() + BLOCKS_PER_TASK - 1) / BLOCKS_PER_TASK, threads, [&](size_t task) {
        const size_t last = std::min(classes.size(), (task + 1) * BLOCKS_PER_TASK);
        for (size_t b = task * BLOCKS_PER_TASK; b < last; ++b) {
            const size_t begin = b * BLOCK_BYTES;
            classes[b] = ClassifyDumpBlock(dump.subspan(begin, std::min(BLOCK_BYTES, dump.size() - begin)));
        }
    });
    return classes;
}

// Runs of graphic blocks, bridging short runs of blank blocks between them, with a block more
// at either end.
std::vector<ByteSpan> GraphicRanges(const std::vector<BlockClass>& classes, size_t dumpSize)
{
    std::vector<ByteSpan> ranges;
    size_t b = 0;
    while (b < classes.size()) {
        if (classes[b] != BlockClass::Graphic) {
            ++b;
            continue;
        }
        size_t end = b + 1;
        for (size_t probe = end; probe < classes.size() && probe <= end + MAX_BLANK_BLOCKS_INSIDE; ++probe) {
            if (classes[probe] == BlockClass::Other)
                break;
            if (classes[probe] == BlockClass::Graphic)
                end = probe + 1;
        }
        // The blocks at either end hold the picture's first and last bytes mixed with others.
        ranges.push_back({(b - std::min<size_t>(b, 1)) * BLOCK_BYTES, std::min((end + 1) * BLOCK_BYTES, dumpSize)});
        b = end;
    }
    return ranges;
}

// Where fonts stored glyph after glyph may lie: around graphic blocks, as the blank separator
// columns and the strokes of glyphs make some of their blocks look like other data.
std::vector<ByteSpan> FontSpans(const std::vector<BlockClass>& classes, size_t dumpSize)
{
    std::vector<ByteSpan> spans;
    for (size_t b = 0; b < classes.size(); ++b) {
        if (classes[b] != BlockClass::Graphic)
            continue;
        const size_t begin = (b - std::min(b, FONT_REACH_BLOCKS)) * BLOCK_BYTES;
        const size_t end = std::min((b + 1 + FONT_REACH_BLOCKS) * BLOCK_BYTES, dumpSize);
        if (!spans.empty() && begin <= spans.back().end)
            spans.back().end = end;
        else
            spans.push_back({begin, end});
    }
    return spans;
}

double MinPictureScore(int32_t layout)
{
    return layout == LAYOUT_BYTE ? MIN_BYTE_PICTURE_SCORE : MIN_PACKED_PICTURE_SCORE;
}

// The limit for a grown picture of `bytes` drawn bytes.
double MinGrownPictureScore(int32_t layout, int32_t width, size_t bytes)
{
    if (layout == LAYOUT_PACKED)
        return bytes >= MAX_SMALL_PICTURE_BYTES ? MIN_LARGE_PACKED_PICTURE_SCORE : MIN_PACKED_PICTURE_SCORE;
    return width >= MIN_WIDE_PICTURE_WIDTH ? MIN_WIDE_BYTE_PICTURE_SCORE : MIN_BYTE_PICTURE_SCORE;
}

Reading BestOf(Reading best, const Reading& other)
{
    return other.found && (!best.found || other.score > best.score) ? other : best;
}

// A picture continues its bands at one width only; plain data with records of some length
// continues at every multiple of it. So the evidence is how far the best width stands out from
// the best one not next to it, nor next to its double or its half, where the long straight
// edges of a drawing carry on too; among the widths from `narrowest` to `widest`. `reach` counts
// cells.
int32_t WidthAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                      int32_t narrowest, int32_t widest)
{
    const int32_t reach = reachCells * CellPixels(layout);
    // The widths near it, its double and its half, as closed spans; the widths between them are
    // scanned for the best with one comparison each, as windows are read by the hundred thousand.
    struct Span {
        int32_t low, high;
    };
    const Span near[] = {{width - reach, width + reach},
                         {2 * width - reach, 2 * width + reach},
                         {std::max(0, width - reach + 1) / 2, (width + reach) / 2}};
    const int32_t end = std::min(static_cast<int32_t>(scores.size()), widest + 1);
    int32_t best = 0;
    double top = -std::numeric_limits<double>::infinity();
    for (int32_t w = narrowest; w < end;) {
        const Span* inside = std::find_if(std::begin(near), std::end(near),
                                          [w](const Span& span) { return span.low <= w && w <= span.high; });
        if (inside != std::end(near)) {
            w = inside->high + 1;
            continue;
        }
        int32_t stop = end;
        for (const Span& span : near)
            if (span.low > w)
                stop = std::min(stop, span.low);
        for (; w < stop; ++w)
            if (scores[w] > top) {
                top = scores[w];
                best = w;
            }
    }
    return best;
}

// The score of that width; none when no width is away from it.
double BestAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                    int32_t narrowest, int32_t widest)
{
    const int32_t away = WidthAwayFrom(scores, width, layout, reachCells, narrowest, widest);
    return away == 0 ? 0.0 : scores[away];
}

// Read at another width, a picture's rows continue where it is plain: at a multiple of its
// width, where it is plain down that many bands (its bands side by side); a few cells off it,
// where it is plain over the band under and `away` bytes on. The evidence for the width is then
// how much better its seams continue than those at `away`, on the columns that are not plain
// from a seam's band to the farther of the two; none when they continue as well at its double,
// as those of a picture read at half its width do, or hardly at all. Byte layout.
double StandsOutOfPlainAreas(std::span<const uint8_t> bytes, int32_t width, int32_t away)
{
    const size_t step = static_cast<size_t>(width), far = static_cast<size_t>(away);
    PairCounts atWidth, atAway, atDouble;
    for (size_t i = 0; i + std::max(2 * step, far) < bytes.size(); ++i) {
        bool plain = bytes[i + far] == bytes[i];
        for (size_t j = i + step; plain && j <= i + std::max(far, step); j += step)
            plain = bytes[j] == bytes[i];
        if (plain)
            continue;
        const uint32_t bottom = bytes[i] >> 7;
        for (const auto& [counts, lag] :
             {std::pair{&atWidth, step}, std::pair{&atAway, far}, std::pair{&atDouble, 2 * step}}) {
            const uint32_t top = bytes[i + lag] & 1u;
            ++counts->pairs;
            counts->firstOnes += bottom;
            counts->secondOnes += top;
            counts->bothOnes += bottom & top;
        }
    }
    if (Correlation(atDouble) >= Correlation(atWidth) || Correlation(atWidth) < MIN_CORRELATION_OFF_PLAIN_AREAS)
        return 0.0;
    return std::clamp(Correlation(atWidth) - Correlation(atAway), 0.0, 1.0);
}

// The reading of a window among the widths from `narrowest` on, judged against those from
// `judged` on; with `fewBands`, only against the widths at which the window holds two seams.
Reading ReadAtWidths(const std::vector<double>& scores, size_t windowBytes, int32_t layout, size_t phase,
                     int32_t narrowest, int32_t judged, double limit, bool fewBands)
{
    Reading reading;
    reading.width = BestWidth(scores, narrowest);
    reading.layout = layout;
    reading.phase = phase;
    // Packed glyphs are not stacked band after band, and narrow packed "pictures" are plain data.
    reading.found = reading.width > 0 && scores[reading.width] >= limit &&
                    (layout == LAYOUT_BYTE || reading.width >= MAX_STACKED_GLYPH_WIDTH);
    // Most windows hold no picture, and their best width alone misses the limit: only the others
    // are measured against the widths away from it.
    if (reading.found) {
        const int32_t reach = layout == LAYOUT_PACKED && reading.width >= MIN_SCREEN_WIDTH
                                  ? std::max(ReachOf(reading.width), PACKED_SCREEN_NEIGHBOUR_WIDTHS)
                              : reading.width >= MIN_WIDTH_SEEDED_WITH_WIDE_REACH ? ReachOf(reading.width)
                                                                                  : NEIGHBOUR_WIDTHS;
        const int32_t widest = fewBands ? WidestWithAwaySeams(windowBytes, reading.width) : MAX_SUGGESTED_WIDTH;
        reading.score = scores[reading.width] - BestAwayFrom(scores, reading.width, layout, reach, judged, widest);
        reading.found = reading.score >= limit;
    }
    return reading;
}

// A window read as a picture (with `fewBands`, as one of a few bands); in the byte layout, with
// `wideRows`, also how it reads among wide rows when it reads as no picture.
Reading ReadPictures(std::span<const uint8_t> bytes, int32_t layout, size_t phase, bool fewBands = false,
                     Reading* wideRows = nullptr, double seedShare = SEED_SHARE)
{
    // Widths below the narrowest picture are weighed neither for the best nor for the away one.
    const std::vector<double> scores =
        PictureScores(bytes.subspan(std::min(phase, bytes.size())), layout, MIN_PICTURE_WIDTH);
    const Reading reading = ReadAtWidths(scores, bytes.size(), layout, phase, MIN_PICTURE_WIDTH, MIN_PICTURE_WIDTH,
                                         seedShare * MinPictureScore(layout), fewBands);
    if (wideRows && !reading.found && layout == LAYOUT_BYTE && bytes.size() >= MIN_WIDE_ROWS_WINDOW) {
        *wideRows = ReadAtWidths(scores, bytes.size(), layout, phase, MIN_SCREEN_WIDTH,
                                 MIN_WIDTH_JUDGED_WITHOUT_WORDS, MIN_WIDE_ROWS_SEED_SCORE, false);
        wideRows->screen = true;
    }
    return reading;
}

// The most likely way to read these bytes as a picture, in either layout.
Reading ReadBytes(std::span<const uint8_t> bytes)
{
    Reading wideRows;
    const Reading byte = ReadPictures(bytes, LAYOUT_BYTE, 0, false, &wideRows);
    const Reading& unpacked = byte.found ? byte : wideRows;
    // A picture of the byte layout read in cells of three bytes still continues at about the
    // same bytes per row: the packed reading must do clearly better, and its cells' rows must
    // run on across their bytes. Bytes that read as no picture in the byte layout, as dithers
    // mostly do, need no margin.
    auto taken = [&](const Reading& packed, double rows) {
        return rows >= 0 && (!byte.found ||
                             packed.score >= byte.score + (rows > CLEAR_CELL_ROWS ? CLEAR_CELL_ROWS_MARGIN : PACKED_MARGIN));
    };
    bool read[3] = {};
    double rows[3] = {};
    for (size_t phase = 0; phase < 3 && phase < bytes.size(); ++phase) {
        read[phase] = PackedColumnChanges(bytes.subspan(phase)) <= MAX_PACKED_WINDOW_COLUMN_CHANGES;
        if (read[phase])
            rows[phase] = PackedCellRowContinuity(bytes, phase);
    }
    // The phase that reads best is taken or not: one whose rows do not run on never is, so the
    // others are read first, and those only when the best of the first would be taken. In a byte
    // picture the bits of a byte agree more than those of neighbouring bytes, and plain data
    // reads as no packed picture: most windows need no phase of the second kind read.
    Reading readings[3];
    Reading packed;
    for (size_t phase = 0; phase < 3; ++phase)
        if (read[phase] && rows[phase] >= 0)
            packed = BestOf(packed, readings[phase] = ReadPictures(bytes, LAYOUT_PACKED, phase));
    if (!packed.found || !taken(packed, rows[packed.phase]))
        return unpacked;
    packed = Reading{};
    for (size_t phase = 0; phase < 3; ++phase)
        if (read[phase])
            packed = BestOf(packed, rows[phase] >= 0 ? readings[phase] : ReadPictures(bytes, LAYOUT_PACKED, phase));
    return taken(packed, rows[packed.phase]) ? packed : unpacked;
}

// A logo window is read in the byte layout only, and narrow readings of it are left out: so few
// bytes of packed cells or of glyphs stacked down a column are matched by plain data as well.
Reading ReadLogo(std::span<const uint8_t> bytes)
{
    Reading reading = ReadPictures(bytes, LAYOUT_BYTE, 0, true, nullptr, LOGO_SEED_SHARE);
    reading.found = reading.found && reading.width >= MAX_STACKED_GLYPH_WIDTH;
    reading.logo = true;
    return reading;
}

// The joined seam inside a window that shows the most, as the offset of the band under it;
// 0 when no seam joins. A packed window holds few bands, so its seams are tried a cell apart, not
// a band: one or two seams a band apart may all fall where the drawing leaves its rows blank.
size_t StrongestSeam(std::span<const uint8_t> dump, const ByteSpan& window, const Reading& reading)
{
    const size_t band = BandBytes(reading.layout, reading.width);
    const size_t step = reading.layout == LAYOUT_PACKED ? BandBytes(LAYOUT_PACKED, 1) : band;
    size_t strongest = 0;
    uint32_t most = 0;
    for (size_t seam = window.begin + reading.phase + band; seam + band <= window.end; seam += step) {
        const uint32_t ink =
            JoinedSeamInk(dump.subspan(seam - band, band), dump.subspan(seam, band), reading.layout);
        if (ink > most) {
            most = ink;
            strongest = seam;
        }
    }
    return strongest;
}

// Windows over a range at a few sizes, half overlapping: small ones find small pictures, large
// ones hold two bands of wide pictures.
void AddWindows(const ByteSpan& range, std::vector<Window>& windows)
{
    const size_t length = range.end - range.begin;
    if (length > LOGO_WINDOW_BYTES && length <= MAX_LOGO_RANGE_BYTES)
        for (size_t begin = range.begin;; begin += LOGO_WINDOW_BYTES / 2) {
            const size_t end = std::min(begin + LOGO_WINDOW_BYTES, range.end);
            windows.push_back({{end - LOGO_WINDOW_BYTES, end}, true});
            if (end == range.end)
                break;
        }
    for (const size_t size : WINDOW_BYTES) {
        if (length <= size) {
            windows.push_back({range, false});
            return;
        }
        for (size_t begin = range.begin;; begin += size < LARGEST_OVERLAPPING_WINDOW ? size / 2 : size) {
            const size_t end = std::min(begin + size, range.end);
            windows.push_back({{end - size, end}, false});
            if (end == range.end)
                break;
        }
    }
}

// Where a picture growing around `at` must stop: the regions already taken.
ByteSpan FreeAround(const std::map<size_t, size_t>& taken, size_t at, size_t dumpSize)
{
    ByteSpan free{0, dumpSize};
    const auto after = taken.upper_bound(at);
    if (after != taken.end())
        free.end = after->first;
    if (after != taken.begin())
        free.begin = std::prev(after)->second;
    return free;
}

// Adds a grown picture to the regions, its bytes taken and owned by it.
void AddTaken(const FoundRegion& region, std::map<size_t, size_t>& taken, std::map<size_t, size_t>& owners,
              std::vector<FoundRegion>& regions)
{
    taken[static_cast<size_t>(region.offset)] = static_cast<size_t>(region.offset + region.length);
    owners[static_cast<size_t>(region.offset)] = regions.size();
    regions.push_back(region);
}

// Whether a seed's strongest seam lies with a band either side in bytes no picture took yet.
bool Growable(const std::map<size_t, size_t>& taken, size_t seam, const Reading& reading, size_t dumpSize)
{
    const ByteSpan free = FreeAround(taken, seam, dumpSize);
    const size_t band = BandBytes(reading.layout, reading.width);
    return seam != 0 && seam >= free.begin + band && seam + band <= free.end;
}

// A narrow picture is a column of items stacked one under another, each a few bands tall: the
// items repeat best at their own height. Square items are tiles of a picture; glyphs are taller
// than they are wide.
RegionKind KindOfPicture(std::span<const uint8_t> bytes, int32_t layout, int32_t width)
{
    if (width >= MAX_STACKED_GLYPH_WIDTH)
        return RegionKind::Image;
    if (layout != LAYOUT_BYTE)
        return RegionKind::Font;
    const std::vector<double> similarity = ColumnSimilarity(bytes, MAX_ITEM_BANDS * width);
    const int32_t most = std::min(MAX_ITEM_BANDS, (static_cast<int32_t>(similarity.size()) - 1) / width);
    double best = -1;
    for (int32_t b = 2; b <= most; ++b)
        best = std::max(best, similarity[b * width]);
    int32_t bands = 2;
    while (bands < most && similarity[bands * width] < best - MAX_ITEM_SHORTFALL)
        ++bands;
    return bands * BAND_ROWS == width ? RegionKind::Image : RegionKind::Font;
}

// Row changes per byte where a solid area of a drawing meets an empty one: a run of 0x00 next to
// a run of 0xFF, each two bytes at least, which a table of numbers with 0xFFFF fields has not.
double SolidEdgeChanges(std::span<const uint8_t> bytes)
{
    // The top bit of each byte of `eight` that is 0.
    auto zero = [](uint64_t eight) {
        constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Fu;
        return ~(((eight & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | eight) & ~LOW_SEVEN_BITS;
    };
    size_t edges = 0, i = 2;
    // Eight bytes a word, each against the two before it and the one after.
    for (; i + 9 <= bytes.size(); i += 8) {
        const uint64_t at = EightBytes(bytes.data() + i), before = EightBytes(bytes.data() + i - 1);
        const uint64_t twoBefore = EightBytes(bytes.data() + i - 2), after = EightBytes(bytes.data() + i + 1);
        edges += static_cast<size_t>(std::popcount((zero(at) | zero(~at)) & zero(~(at ^ before)) &
                                                   zero(twoBefore ^ before) & zero(after ^ at)));
    }
    for (; i + 1 < bytes.size(); ++i)
        edges += (bytes[i] == 0x00 || bytes[i] == 0xFF) && (bytes[i] ^ bytes[i - 1]) == 0xFF &&
                 bytes[i - 2] == bytes[i - 1] && bytes[i + 1] == bytes[i];
    return bytes.empty() ? 0.0 : BAND_ROWS * static_cast<double>(edges) / static_cast<double>(bytes.size());
}

// Whether bytes of fill values hold 16-bit numbers: pairs of other bytes among them that keep to
// one parity of address, as no drawing's do.
bool HoldsAlignedWords(std::span<const uint8_t> bytes, size_t address)
{
    const WordPairs pairs = CountWordPairs(bytes, address);
    const uint32_t aligned = std::max(pairs.even, pairs.odd);
    return aligned >= MIN_ALIGNED_WORD_PAIRS && aligned >= MIN_ALIGNED_WORD_SHARE * (pairs.even + pairs.odd);
}

// How a byte picture's bytes look, measured once for every width it is judged at: whether they
// pass the tests of every width, and the share of their ink that stands alone.
struct ByteLook {
    bool plain;
    double isolated;
};

// Whether a grown picture's bytes look drawn rather than computed: neighbouring pixels mostly
// agree, few set pixels stand alone, more than a handful of byte values occur, and where a row
// changes it changes in runs, not in every byte that holds a number, or seldom at all (the edges
// of solid areas, whole bytes that flip, say nothing of that); packed cells' rows run on across
// their bytes. Glyphs stacked down a column `width` bytes wide touch aslant and across bands.
ByteLook MeasureLook(std::span<const uint8_t> bytes)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    const bool small = bytes.size() < MAX_SMALL_PICTURE_BYTES;
    const bool plain =
        s.columnChanges <= (small ? MAX_SMALL_PICTURE_COLUMN_CHANGES : MAX_PICTURE_COLUMN_CHANGES) &&
        std::llround(s.mixedShare * static_cast<double>(bytes.size())) >= MIN_MIXED_BYTES &&
        HoldsDistinctBytes(bytes, small ? MIN_SMALL_DISTINCT_BYTES : MIN_DISTINCT_BYTES) &&
        s.rowChanges - SolidEdgeChanges(bytes) <=
            std::max(MAX_ROW_CHANGES_PER_MIXED * s.mixedShare, MAX_ROW_CHANGES_IN_WHOLE_BYTES);
    // Bytes that fail those tests look drawn at no width, however their ink hangs together.
    return {plain, plain ? IsolatedInkShare(bytes) : 0.0};
}

// Whether bytes of that look look drawn read at `width`.
bool LooksDrawn(const ByteLook& look, std::span<const uint8_t> bytes, int32_t width)
{
    const bool glyphs = width < MAX_STACKED_GLYPH_WIDTH &&
                        bytes.size() >= MIN_STACKED_GLYPH_BANDS * static_cast<size_t>(width);
    const bool hangsTogether =
        glyphs ? look.isolated <= MAX_THIN_GLYPH_ISOLATED_INK &&
                     IsolatedGlyphInkShare(bytes, static_cast<size_t>(width)) <= MAX_ISOLATED_INK
               : look.isolated <= MAX_ISOLATED_INK;
    return look.plain && hangsTogether;
}

// Whether the bytes look drawn at some width.
bool MayLookDrawn(const ByteLook& look)
{
    return look.plain && look.isolated <= std::max(MAX_ISOLATED_INK, MAX_THIN_GLYPH_ISOLATED_INK);
}

// The same in the packed layout.
bool PackedLooksDrawn(std::span<const uint8_t> bytes, size_t address, int32_t width)
{
    constexpr int32_t layout = LAYOUT_PACKED;
    const int32_t distinct =
        bytes.size() >= MAX_SMALL_PICTURE_BYTES ? MIN_LARGE_PACKED_DISTINCT_BYTES : MIN_PACKED_DISTINCT_BYTES;
    return !HoldsAlignedWords(bytes, address) && HoldsDistinctBytes(bytes, distinct) &&
           PackedColumnChanges(bytes) <= MAX_PACKED_COLUMN_CHANGES && PackedCellRowContinuity(bytes, 0) >= 0 &&
           PackedIsolatedInkShare(bytes, BandBytes(layout, width) / BandBytes(layout, 1)) <= MAX_PACKED_ISOLATED_INK;
}

// The share of the bytes neither 0x00 nor 0xFF that equal the byte a band of `width` cells up.
double RepeatedBandBytes(std::span<const uint8_t> bytes, int32_t width)
{
    const size_t band = static_cast<size_t>(width);
    size_t mixed = 0, repeated = 0;
    for (size_t i = band; i < bytes.size(); ++i)
        if (bytes[i] != 0x00 && bytes[i] != 0xFF) {
            ++mixed;
            repeated += bytes[i] == bytes[i - band];
        }
    return mixed ? static_cast<double>(repeated) / static_cast<double>(mixed) : 0.0;
}

// Whether a small byte picture, whose few seams say little, looks drawn on its own bytes too:
// its bands do not repeat the one above, and its bytes other than 0x00 and 0xFF change down their
// column as edges do, not as random fields.
bool FewBandsLookDrawn(std::span<const uint8_t> bytes, int32_t width)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    return RepeatedBandBytes(bytes, width) <= MAX_REPEATED_BAND_BYTES &&
           s.columnChanges <= MAX_MIXED_COLUMN_CHANGES * s.mixedShare;
}

// The picture scores of a grown run, and those aligned to its slants.
struct GrownScores {
    std::vector<double> unaligned;
    std::vector<double> aligned;
};

// What the seeds growing on every thread share: the least length of a region, and the looks and
// scores of the runs read (the scores of those read lately), as seeds of one picture often grow
// into the same bands.
class Growing {
public:
    explicit Growing(size_t least) : minLength(least) {}

    const size_t minLength;

    // The scores of `grown`, the bytes from `at` of the dump.
    std::shared_ptr<const GrownScores> Scores(std::span<const uint8_t> grown, size_t at, int32_t layout)
    {
        const Key key{at, grown.size(), layout};
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (const auto known = scores_.find(key); known != scores_.end())
                return known->second;
        }
        auto read = std::make_shared<GrownScores>();
        read->unaligned = PictureScores(grown, layout);
        read->aligned = read->unaligned;
        AlignToSlants(grown, layout, read->aligned);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (scores_.emplace(key, read).second) {
            order_.push_back(key);
            if (order_.size() > KEPT_SCORES) {
                scores_.erase(order_.front());
                order_.pop_front();
            }
        }
        return read;
    }

    // The look of `drawn`, the bytes from `at` of the dump.
    ByteLook Look(std::span<const uint8_t> drawn, size_t at)
    {
        const std::pair<size_t, size_t> key{at, drawn.size()};
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (const auto known = looks_.find(key); known != looks_.end())
                return known->second;
        }
        const ByteLook look = MeasureLook(drawn);
        const std::lock_guard<std::mutex> lock(mutex_);
        looks_.emplace(key, look);
        return look;
    }

private:
    // Two thirds of the runs read again follow within this many others on the corpus dumps; each
    // keeps up to 10 KiB.
    static constexpr size_t KEPT_SCORES = 256;
    using Key = std::tuple<size_t, size_t, int32_t>;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const GrownScores>> scores_;
    std::deque<Key> order_;
    std::map<std::pair<size_t, size_t>, ByteLook> looks_;
};

// A grown picture read again, and its evidence: how far its width stands out, found or not
// (when asked for).
struct Grown {
    std::optional<FoundRegion> region;
    double score = 0;
};

// A picture grown band by band, read again as a whole (its slants may move the width by a cell
// or two, and a seed window over a neighbour too may have read it at its double or its half),
// when it is long enough, stands out and looks drawn.
Grown ReadGrown(std::span<const uint8_t> dump, const BandRun& run, const Reading& reading, Growing& growing,
                bool scoreWanted)
{
    if (run.end - run.begin < growing.minLength)
        return {};
    const std::span<const uint8_t> drawn = dump.subspan(run.drawnBegin, run.drawnEnd - run.drawnBegin);
    const bool byte = reading.layout == LAYOUT_BYTE;
    const ByteLook look = byte ? growing.Look(drawn, run.drawnBegin) : ByteLook{};
    // Reading the widths costs most: a picture as wide as a screen is read at no width of
    // stacked glyphs, and how its bytes look is judged first, which most plain data fails; so
    // are those of any byte picture whose evidence is not asked for: at the seed's width when
    // none of the widths it may be read at (down to a cell below its half, a few cells off) is
    // a width of stacked glyphs.
    const bool glyphsBelow = reading.width < 2 * (MAX_STACKED_GLYPH_WIDTH + NEIGHBOUR_WIDTHS + 1);
    if (byte && ((reading.width >= MIN_SCREEN_WIDTH && !LooksDrawn(look, drawn, reading.width)) ||
                 (!scoreWanted && !(glyphsBelow ? MayLookDrawn(look) : LooksDrawn(look, drawn, reading.width)))))
        return {};
    const std::span<const uint8_t> grown = drawn.first(std::min(drawn.size(), MAX_REREAD_BYTES));
    const std::shared_ptr<const GrownScores> both = growing.Scores(grown, run.drawnBegin, reading.layout);
    const std::vector<double>& unaligned = both->unaligned;
    const std::vector<double>& scores = both->aligned;
    if (static_cast<size_t>(reading.width) >= scores.size())
        return {};
    int32_t width = reading.width;
    for (const int32_t around : {reading.width, reading.width / 2, reading.width * 2})
        for (int32_t w = std::max(MIN_PICTURE_WIDTH, around - NEIGHBOUR_WIDTHS);
             w <= around + NEIGHBOUR_WIDTHS && w < static_cast<int32_t>(scores.size()); ++w)
            if (scores[w] > scores[width])
                width = w;
    auto reachOf = [&](int32_t w) {
        return run.bridged && w >= MIN_SCREEN_WIDTH ? std::max(ReachOf(w), SPARSE_TEXT_NEIGHBOUR_WIDTHS) : ReachOf(w);
    };
    const bool fewBands = reading.layout == LAYOUT_BYTE && grown.size() < MAX_SMALL_PICTURE_BYTES &&
                          width >= MAX_STACKED_GLYPH_WIDTH;
    const int32_t widest = fewBands ? WidestWithAwaySeams(grown.size(), width) : MAX_SUGGESTED_WIDTH;
    auto standsOut = [&](int32_t w) {
        const int32_t narrowest = w >= MIN_SCREEN_WIDTH                      ? MIN_WIDTH_JUDGED_WITHOUT_WORDS
                                  : w >= MIN_WIDTH_JUDGED_WITHOUT_NARROW_ROWS ? MAX_STACKED_GLYPH_WIDTH
                                                                              : MIN_PICTURE_WIDTH;
        return std::clamp(scores[w] - BestAwayFrom(scores, w, reading.layout, reachOf(w), narrowest, widest), 0.0, 1.0);
    };
    double score = standsOut(width);
    if (score < MinPictureScore(reading.layout) && reading.layout == LAYOUT_BYTE &&
        width >= MIN_WIDTH_JUDGED_OFF_PLAIN_AREAS) {
        const int32_t away = WidthAwayFrom(scores, width, reading.layout, reachOf(width), MAX_STACKED_GLYPH_WIDTH, MAX_SUGGESTED_WIDTH);
        if (away > 0)
            score = std::max(score, StandsOutOfPlainAreas(grown, width, away));
    }
    const int32_t read = width, cell = CellPixels(reading.layout);
    for (const int32_t between : {read - cell, read + cell}) {
        const int32_t other = 2 * between - read;
        if (other >= MIN_PICTURE_WIDTH && other < static_cast<int32_t>(scores.size()) &&
            scores[between] < scores[other] && scores[other] >= BOTH_SLANTS_SHARE * scores[read]) {
            width = between;
            break;
        }
    }
    if (width >= MAX_STACKED_GLYPH_WIDTH && width % ROUND_WIDTH != 0) {
        const int32_t round = width % ROUND_WIDTH == 1 ? width - 1 : width + 1;
        if (round % ROUND_WIDTH == 0 && round < static_cast<int32_t>(scores.size()) &&
            std::max(scores[round], unaligned[round]) >= ROUND_WIDTH_SHARE * scores[width])
            width = round;
    }
    if (reading.screen && width < MIN_SCREEN_WIDTH)
        return {};
    const bool twoBands = run.end - run.begin < MIN_LOGO_BANDS * BandBytes(reading.layout, reading.width);
    const double limit = run.bridged && width >= MIN_SCREEN_WIDTH ? MIN_BRIDGED_SCREEN_SCORE
                                                                  : MinGrownPictureScore(reading.layout, width, drawn.size());
    if (score < limit || (twoBands && (reading.logo || score < MIN_TWO_BAND_PICTURE_SCORE)) ||
        (reading.layout == LAYOUT_PACKED &&
         (width < MIN_GROWN_PACKED_WIDTH ||
          run.drawnEnd - run.drawnBegin < MIN_PACKED_BANDS * BandBytes(reading.layout, reading.width))) ||
        !(byte ? LooksDrawn(look, drawn, width) : PackedLooksDrawn(drawn, run.drawnBegin, width)) ||
        (reading.layout == LAYOUT_BYTE && drawn.size() < MAX_SMALL_PICTURE_BYTES &&
         !FewBandsLookDrawn(drawn, width)) ||
        (reading.layout == LAYOUT_BYTE &&
         RepeatedBandBytes(drawn, width) >
             (width < MAX_STACKED_GLYPH_WIDTH ? MAX_STACKED_REPEATED_BAND_SHARE : MAX_REPEATED_BAND_SHARE)))
        return {std::nullopt, score};
    const RegionKind kind =
        KindOfPicture(dump.subspan(run.begin, std::min(run.end - run.begin, MAX_REREAD_BYTES)), reading.layout, width);
    return {FoundRegion{static_cast<int32_t>(run.begin), static_cast<int32_t>(run.end - run.begin), width,
                        reading.layout, kind, score},
            score};
}

// Whether a grown run is short enough to be a small picture once a few bands are cut off its ends.
bool ShortRun(const BandRun& run, int32_t width)
{
    return run.end - run.begin < MAX_SMALL_PICTURE_BYTES + 2 * MAX_TRIMMED_BANDS * BandBytes(LAYOUT_BYTE, width);
}

// A small picture grows on into the bands of its neighbours and of plain data where their seams
// join its own, and the whole then reads as no picture: a short run is read again without up to
// MAX_TRIMMED_BANDS at either end; a long one grown from a clear seed as the pieces of 4 bands or
// more around its seam, about as many bands either side, that a small picture fills. Records of
// plain data read so at any width: a piece is kept at a round width only, the clearest of them.
std::optional<FoundRegion> ReadSmallPiece(std::span<const uint8_t> dump, const BandRun& run, size_t seam,
                                          const Reading& reading, Growing& growing)
{
    const size_t band = BandBytes(LAYOUT_BYTE, reading.width);
    const bool shortRun = ShortRun(run, reading.width);
    std::vector<ByteSpan> pieces;
    if (shortRun) {
        for (size_t front = 0; front <= MAX_TRIMMED_BANDS; ++front)
            for (size_t back = 0; back <= MAX_TRIMMED_BANDS; ++back)
                if (front + back > 0 && (front + back) * band < run.end - run.begin)
                    pieces.push_back({run.begin + front * band, run.end - back * band});
    } else if (reading.score >= MIN_BYTE_PICTURE_SCORE) {
        for (size_t before = 1; before * band <= std::min(seam, MAX_SMALL_PICTURE_BYTES); ++before)
            for (size_t after = before - 1; after <= before + 1; ++after)
                if (after > 0)
                    pieces.push_back({std::max(run.begin, seam - before * band), std::min(run.end, seam + after * band)});
    }
    const size_t fewest = shortRun ? MIN_LOGO_BANDS : MIN_AWAY_SEAMS + 2;
    std::optional<FoundRegion> best;
    for (const ByteSpan& piece : pieces) {
        if (piece.begin + band > seam || seam + band > piece.end || piece.end - piece.begin < fewest * band ||
            piece.end - piece.begin >= MAX_SMALL_PICTURE_BYTES)
            continue;
        const BandRun cut{piece.begin, piece.end, std::max(run.drawnBegin, piece.begin), std::min(run.drawnEnd, piece.end),
                          false};
        if (cut.drawnEnd <= cut.drawnBegin)
            continue;
        // Most pieces do not look drawn or still read as no picture at the seed's width, and cost
        // less to tell so there (a piece of fewer than 512 bytes looks drawn or not at any width).
        const std::span<const uint8_t> drawn = dump.subspan(cut.drawnBegin, cut.drawnEnd - cut.drawnBegin);
        const ByteLook look = growing.Look(drawn, cut.drawnBegin);
        if (!LooksDrawn(look, drawn, reading.width))
            continue;
        const std::vector<double> near =
            ByteBandContinuity(drawn, reading.width - NEIGHBOUR_WIDTHS, reading.width + NEIGHBOUR_WIDTHS);
        if (*std::max_element(near.begin(), near.end()) < MinGrownPictureScore(LAYOUT_BYTE, reading.width, drawn.size()))
            continue;
        const std::optional<FoundRegion> part = ReadGrown(dump, cut, reading, growing, false).region;
        if (part && part->width % ROUND_PIECE_WIDTH == 0 && (!best || part->score > best->score))
            best = part;
    }
    return best;
}

// A picture grown from `seam` inside `free`: with the pieces of its drawing past empty bands, or,
// when those were another picture's and the whole reads as none, without them; or a small piece
// of it.
std::optional<FoundRegion> GrowPicture(std::span<const uint8_t> dump, size_t seam, const Reading& reading,
                                       const ByteSpan& free, Growing& growing)
{
    // Only screens gather pieces past empty bands: narrower, the pieces are as often records of
    // sparse data that meet themselves at their length.
    const BandRun run =
        GrowBands(dump, seam, reading.layout, reading.width, free.begin, free.end, reading.width >= MIN_SCREEN_WIDTH);
    const bool pieces = reading.layout == LAYOUT_BYTE && reading.width >= MIN_WIDTH_JUDGED_WITHOUT_NARROW_ROWS;
    const bool shortRun = ShortRun(run, reading.width);
    const Grown whole = ReadGrown(dump, run, reading, growing, !run.bridged && pieces && shortRun);
    if (!whole.region && run.bridged)
        return ReadGrown(dump, GrowBands(dump, seam, reading.layout, reading.width, free.begin, free.end, false),
                         reading, growing, false)
            .region;
    if (!whole.region && pieces &&
        (!shortRun || whole.score < NEARLY_READ_WHOLE * MinGrownPictureScore(LAYOUT_BYTE, reading.width, run.drawnEnd - run.drawnBegin)))
        return ReadSmallPiece(dump, run, seam, reading, growing);
    return whole.region;
}

// A picture grown first reaches past its end by a band or two now and then, as its bands start
// where its seed's window put them and the seams of a neighbour of another width may join: a
// seed of another width whose seam lies in those last bytes of a taken region grows there, and
// the region gives up what the new picture takes.
std::optional<FoundRegion> GrowIntoEnd(std::span<const uint8_t> dump, size_t seam, const Reading& reading,
                                       std::map<size_t, size_t>& taken, std::map<size_t, size_t>& owners,
                                       std::vector<FoundRegion>& regions, Growing& growing)
{
    const size_t band = BandBytes(reading.layout, reading.width);
    auto t = taken.upper_bound(seam + band - 1);
    if (t == taken.begin() || std::prev(t)->second + band <= seam)
        return std::nullopt;
    --t;
    FoundRegion& owner = regions[owners.at(t->first)];
    // A band of a picture read in the other layout still continues at about its bytes per row.
    if (owner.layout != reading.layout)
        return std::nullopt;
    // Its own bands read at its double too, two bands apart; not at its half, where rows side
    // by side are no rows one above the other: a seed there is a picture of that width.
    const int32_t width = owner.width, reach = NEIGHBOUR_WIDTHS * CellPixels(reading.layout);
    for (const int32_t same : {width, 2 * width})
        if (std::abs(reading.width - same) <= reach)
            return std::nullopt;
    const size_t begin = t->first, end = t->second;
    const size_t given = std::min((end - begin) / END_SHARE_DIVISOR, END_BANDS * BandBytes(owner.layout, width));
    const bool tail = seam >= end - given;
    if ((!tail && seam > begin + given) || end - begin < growing.minLength + given)
        return std::nullopt;
    const size_t after = std::next(t) == taken.end() ? dump.size() : std::next(t)->first;
    const ByteSpan free = tail ? ByteSpan{end - given, after}
                                : ByteSpan{t == taken.begin() ? 0 : std::prev(t)->second, begin + given};
    if (seam < free.begin + band || seam + band > free.end)
        return std::nullopt;
    const std::optional<FoundRegion> region = GrowPicture(dump, seam, reading, free, growing);
    if (!region)
        return std::nullopt;
    // Plain areas read on at half a picture's width too: a seed there that lies inside the picture
    // takes bytes only where the picture's own rows do not carry on into them.
    const bool inside = static_cast<size_t>(region->offset) >= begin &&
                        static_cast<size_t>(region->offset + region->length) <= end;
    if (inside && std::abs(2 * reading.width - width) <= 2 * reach) {
        const size_t ownBand = BandBytes(owner.layout, width);
        const size_t cut = tail ? static_cast<size_t>(region->offset) : static_cast<size_t>(region->offset + region->length);
        const size_t seamAt = begin + (cut - std::min(cut, begin) + ownBand / 2) / ownBand * ownBand;
        if (seamAt >= begin + ownBand && seamAt + ownBand <= end &&
            ClassifySeam(dump.subspan(seamAt - ownBand, ownBand), dump.subspan(seamAt, ownBand), owner.layout) ==
                Seam::Joined)
            return std::nullopt;
    }
    const size_t newBegin = tail ? begin : std::max(begin, static_cast<size_t>(region->offset + region->length));
    const size_t newEnd = tail ? std::min(end, static_cast<size_t>(region->offset)) : end;
    const size_t index = owners.at(begin);
    taken.erase(begin);
    owners.erase(begin);
    taken[newBegin] = newEnd;
    owners[newBegin] = index;
    owner.offset = static_cast<int32_t>(newBegin);
    owner.length = static_cast<int32_t>(newEnd - newBegin);
    return region;
}

// A small logo beside a picture in a cluster lies in no window of its own size, and a window
// over the picture's end reads the picture: logo windows over the ends of each grown picture,
// and a little past them, seed what the picture grew into or left beside it.
void AddLogosAtEnds(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes, std::map<size_t, size_t>& taken,
                    std::map<size_t, size_t>& owners, std::vector<FoundRegion>& regions, Growing& growing)
{
    std::vector<std::pair<ByteSpan, int32_t>> ends;
    for (const FoundRegion& region : regions) {
        const size_t begin = static_cast<size_t>(region.offset), end = begin + static_cast<size_t>(region.length);
        const size_t given = std::min(static_cast<size_t>(region.length) / END_SHARE_DIVISOR,
                                      END_BANDS * BandBytes(region.layout, region.width));
        ends.push_back({{begin - std::min(begin, LOGO_REACH_PAST_END), begin + given}, region.width});
        ends.push_back({{end - given, std::min(dump.size(), end + LOGO_REACH_PAST_END)}, region.width});
    }
    // A logo of the picture's width or its double would have grown with it.
    auto apart = [](int32_t width, int32_t from) {
        for (const int32_t same : {from, 2 * from})
            if (std::abs(width - same) <= NEIGHBOUR_WIDTHS)
                return false;
        return true;
    };
    for (const auto& [span, width] : ends)
        for (const size_t size : END_LOGO_WINDOW_BYTES) {
            if (span.end - span.begin < size)
                continue;
            for (size_t begin = span.begin;; begin += size / END_LOGO_WINDOW_STEPS) {
                const size_t end = std::min(begin + size, span.end);
                const ByteSpan window{end - size, end};
                bool graphic = false;
                for (size_t b = window.begin / BLOCK_BYTES; b * BLOCK_BYTES < window.end; ++b)
                    graphic = graphic || classes[b] == BlockClass::Graphic;
                const Reading reading = graphic ? ReadLogo(dump.subspan(window.begin, size)) : Reading{};
                if (reading.found && apart(reading.width, width)) {
                    const size_t seam = StrongestSeam(dump, window, reading);
                    std::optional<FoundRegion> region;
                    if (Growable(taken, seam, reading, dump.size()))
                        region = GrowPicture(dump, seam, reading, FreeAround(taken, seam, dump.size()), growing);
                    else if (seam != 0)
                        region = GrowIntoEnd(dump, seam, reading, taken, owners, regions, growing);
                    if (region)
                        AddTaken(*region, taken, owners, regions);
                }
                if (end == span.end)
                    break;
            }
        }
}

// Pieces of one picture that grew from different seeds, where a seam broke between them, touch
// or leave a few bands between them: they become one region.
std::vector<FoundRegion> JoinNeighbours(const std::vector<FoundRegion>& regions)
{
    std::vector<FoundRegion> joined;
    for (const FoundRegion& region : regions) {
        if (!joined.empty()) {
            FoundRegion& last = joined.back();
            const int64_t gap = int64_t{region.offset} - (int64_t{last.offset} + last.length);
            const size_t reach = std::max({JOINED_GAP_BANDS * BandBytes(region.layout, region.width), JOINED_GAP_BYTES,
                                           region.kind == RegionKind::Font ? JOINED_FONT_GAP_BYTES : 0});
            // A piece of a font whose glyphs happen to continue one another reads at the pitch,
            // another at a row of glyphs: the font reads at both, and at the pitch stacked. Pieces
            // of a picture whose slants differ may read a cell apart: the longer one's width holds.
            const int32_t narrower = std::min(last.width, region.width), wider = std::max(last.width, region.width);
            const bool cellApart = wider - narrower == CellPixels(region.layout);
            const bool sameWidth = last.width == region.width || cellApart ||
                                   (region.kind == RegionKind::Font && narrower > 0 && wider % narrower == 0);
            if (last.layout == region.layout && sameWidth && last.kind == region.kind &&
                gap <= static_cast<int64_t>(reach)) {
                const double total = static_cast<double>(last.length) + region.length;
                last.score = (last.score * last.length + region.score * region.length) / total;
                last.width = !cellApart ? narrower : region.length > last.length ? region.width : last.width;
                last.length = region.offset + region.length - last.offset;
                continue;
            }
        }
        joined.push_back(region);
    }
    return joined;
}

// The glyph tables in `spans` that lie in bytes no picture took, as font regions. A few glyphs
// of a table may have read as a small picture: a table of many times its length takes its place.
// Glyphs wider than a byte table's are looked for only around `wide`, sorted by their ends: the
// windows that read as glyphs of such a width stacked down a column.
void AddFontTables(std::span<const uint8_t> dump, const std::vector<ByteSpan>& spans,
                   const std::vector<ByteSpan>& wide, std::map<size_t, size_t>& taken,
                   std::map<size_t, size_t>& owners, size_t minLength, int32_t threads,
                   std::vector<FoundRegion>& regions)
{
    std::vector<std::vector<GlyphTable>> tables(spans.size());
    RunParallel(spans.size(), threads, [&](size_t s) {
        const size_t begin = spans[s].begin, end = spans[s].end, reach = FONT_REACH_BLOCKS * BLOCK_BYTES;
        // No window is longer than the largest: those that end past it start past the span.
        const size_t longest = std::end(WINDOW_BYTES)[-1];
        std::vector<ByteSpan> around;
        for (auto w = std::lower_bound(wide.begin(), wide.end(), begin, [](const ByteSpan& r, size_t at) { return r.end < at; });
             w != wide.end() && w->end < end + longest; ++w)
            if (w->begin < end)
                around.push_back({std::max(begin, w->begin - std::min(w->begin, reach)) - begin,
                                  std::min(end, w->end + reach) - begin});
        std::sort(around.begin(), around.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
        std::vector<ByteSpan> wideSpans;
        for (const ByteSpan& a : around)
            if (!wideSpans.empty() && a.begin <= wideSpans.back().end)
                wideSpans.back().end = std::max(wideSpans.back().end, a.end);
            else
                wideSpans.push_back(a);
        tables[s] = FindGlyphTables(dump.subspan(begin, end - begin), wideSpans);
    });
    std::vector<bool> replaced(regions.size(), false);
    for (size_t s = 0; s < spans.size(); ++s)
        for (const GlyphTable& table : tables[s]) {
            const size_t begin = spans[s].begin + table.begin, end = spans[s].begin + table.end;
            if (end - begin < minLength)
                continue;
            std::vector<std::map<size_t, size_t>::iterator> inside;
            auto t = taken.upper_bound(begin);
            if (t != taken.begin() && std::prev(t)->second > begin)
                --t;
            for (; t != taken.end() && t->first < end; ++t)
                inside.push_back(t);
            // A packed glyph's bytes are one band of a byte glyph half as wide again: glyphs
            // wider than a byte table's stacked band after band read as such a packed table.
            const int32_t bandWidth = static_cast<int32_t>(BandBytes(table.layout, table.pitch));
            const bool stacked = ByteBandContinuity(dump.subspan(begin, end - begin), bandWidth, bandWidth)[bandWidth] >=
                                 MIN_STACKED_CONTINUITY;
            const bool free = std::all_of(inside.begin(), inside.end(), [&](const auto& picture) {
                const size_t length = picture->second - picture->first;
                const size_t overlap = std::min(picture->second, end) - std::max(picture->first, begin);
                const FoundRegion& read = regions[owners.at(picture->first)];
                // A screen of mostly blank bands holds glyphs of any width: a table of glyphs wider
                // than a byte table's takes the place of none read at a multiple of its width.
                const bool asTable = stacked && table.pitch <= MAX_BYTE_GLYPH_PITCH && read.layout == LAYOUT_BYTE &&
                                     read.width > bandWidth && read.width % bandWidth == 0;
                return (asTable || length * MIN_TABLE_MULTIPLE_OF_PICTURE <= end - begin) && 2 * overlap >= length;
            });
            if (!free)
                continue;
            for (const auto& t : inside) {
                replaced[owners.at(t->first)] = true;
                owners.erase(t->first);
                taken.erase(t);
            }
            // Square items stacked band after band are the tiles of a picture.
            const RegionKind kind =
                stacked ? KindOfPicture(dump.subspan(begin, std::min(end - begin, MAX_REREAD_BYTES)), LAYOUT_BYTE, bandWidth)
                        : RegionKind::Font;
            regions.push_back(FoundRegion{static_cast<int32_t>(begin), static_cast<int32_t>(end - begin),
                                          stacked ? bandWidth : GLYPHS_PER_ROW * table.pitch,
                                          stacked ? LAYOUT_BYTE : table.layout, kind, table.score});
        }
    size_t kept = 0;
    for (size_t r = 0; r < regions.size(); ++r)
        if (r >= replaced.size() || !replaced[r])
            regions[kept++] = regions[r];
    regions.resize(kept);
}
}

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

std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options)
{
    const size_t minLength = static_cast<size_t>(std::max(options.minLength, 1));
    std::vector<Window> windows;
    const std::vector<BlockClass> classes = ClassifyBlocks(dump, options.threads);
    for (const ByteSpan& range : GraphicRanges(classes, dump.size()))
        if (range.end - range.begin >= minLength)
            AddWindows(range, windows);
    std::vector<Reading> readings(windows.size());
    RunParallel(windows.size(), options.threads, [&](size_t w) {
        const std::span<const uint8_t> bytes = dump.subspan(windows[w].bytes.begin, windows[w].bytes.end - windows[w].bytes.begin);
        readings[w] = windows[w].logo ? ReadLogo(bytes) : ReadBytes(bytes);
    });

    // Glyphs wider than a byte table's, stacked band after band, read as a narrow picture at their
    // width.
    std::vector<ByteSpan> wideGlyphs;
    for (size_t w = 0; w < windows.size(); ++w)
        if (readings[w].found && readings[w].layout == LAYOUT_BYTE && readings[w].width > MAX_BYTE_GLYPH_PITCH &&
            readings[w].width < MAX_STACKED_GLYPH_WIDTH)
            wideGlyphs.push_back(windows[w].bytes);
    std::sort(wideGlyphs.begin(), wideGlyphs.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.end < b.end; });
    // The clearest pictures first: each grows band by band from its strongest seam, and what it
    // takes is not grown into again.
    std::vector<size_t> seeds;
    for (size_t w = 0; w < windows.size(); ++w)
        if (readings[w].found)
            seeds.push_back(w);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](size_t a, size_t b) { return readings[a].score > readings[b].score; });
    // Seeds grow a batch at a time on all threads, inside what the clearer seeds before the
    // batch left; one that grew into a picture taken inside its own batch grows again.
    std::map<size_t, size_t> taken;
    // The index in `regions` of the picture that took the bytes from each offset in `taken`.
    std::map<size_t, size_t> owners;
    std::vector<FoundRegion> regions;
    Growing growing(minLength);
    const size_t batch = std::max<size_t>(MIN_SEED_BATCH, SEEDS_PER_THREAD * static_cast<size_t>(options.threads));
    for (size_t first = 0; first < seeds.size(); first += batch) {
        const size_t count = std::min(batch, seeds.size() - first);
        std::vector<size_t> seams(count, 0);
        std::vector<std::optional<FoundRegion>> grown(count);
        RunParallel(count, options.threads, [&](size_t i) {
            const Reading& reading = readings[seeds[first + i]];
            const size_t seam = StrongestSeam(dump, windows[seeds[first + i]].bytes, reading);
            seams[i] = seam;
            if (!Growable(taken, seam, reading, dump.size()))
                return;
            grown[i] = GrowPicture(dump, seam, reading, FreeAround(taken, seam, dump.size()), growing);
        });
        const std::map<size_t, size_t> before = taken;
        for (size_t i = 0; i < count; ++i) {
            const Reading& reading = readings[seeds[first + i]];
            if (seams[i] == 0)
                continue;
            if (!Growable(taken, seams[i], reading, dump.size())) {
                if (const std::optional<FoundRegion> region =
                        GrowIntoEnd(dump, seams[i], reading, taken, owners, regions, growing))
                    AddTaken(*region, taken, owners, regions);
                continue;
            }
            const ByteSpan free = FreeAround(taken, seams[i], dump.size());
            const ByteSpan freeBefore = FreeAround(before, seams[i], dump.size());
            const std::optional<FoundRegion> region =
                free.begin == freeBefore.begin && free.end == freeBefore.end
                    ? grown[i]
                    : GrowPicture(dump, seams[i], reading, free, growing);
            if (region)
                AddTaken(*region, taken, owners, regions);
        }
    }
    AddLogosAtEnds(dump, classes, taken, owners, regions, growing);
    // Fonts stored glyph after glyph do not continue from band to band: they are read as tables,
    // in the bytes no picture took.
    AddFontTables(dump, FontSpans(classes, dump.size()), wideGlyphs, taken, owners, minLength, options.threads, regions);
    std::sort(regions.begin(), regions.end(),
              [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
    return JoinNeighbours(regions);
}
