#pragma once

#include <cstddef>
#include <cstdint>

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
