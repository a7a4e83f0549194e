#pragma once

// The limits the finder weighs, stage by stage, each with what it guards against; docs/analysis.md
// says how they are tuned.

#include <cstddef>
#include <cstdint>

// Blocks and windows

// The dump is first seen in blocks of this many bytes.
constexpr size_t BLOCK_BYTES = 64;
// Code, text and compressed data change about half their neighbouring pixels along a row and
// down a byte, drawings far fewer; printable text is no picture.
constexpr double MAX_BLOCK_ROW_CHANGES = 2.6;
constexpr double MAX_BLOCK_COLUMN_CHANGES = 2.4;
constexpr double MAX_BLOCK_ASCII_SHARE = 0.85;
// A mid-grey dither alternates neighbouring pixels but agrees with those two apart, unlike the
// exact repeats of 16-bit records and the 0x00 bytes of small numbers.
constexpr double MIN_DITHER_ROW_CHANGES = 1.0;
constexpr double MAX_DITHER_ROW_CHANGES = 2.5;
constexpr double MAX_DITHER_COLUMN_CHANGES = 2.2;
constexpr double MAX_DITHER_SHARE_OF_ROW_CHANGES = 0.75;
constexpr double MIN_DITHER_MIXED_SHARE = 0.625;
// Thin fonts leave one blank byte at their pitch; a pitch of 8 is left out, as records of eight
// bytes with a zero byte are common in data.
constexpr int MIN_THIN_FONT_PITCH = 5;
constexpr int MAX_THIN_FONT_PITCH = 7;
constexpr double MIN_INKED_GLYPH_COLUMNS = 0.75;
// Blank blocks between graphic ones are a drawing's empty rows up to this many, beyond which
// the pieces are apart.
constexpr size_t MAX_BLANK_BLOCKS_INSIDE = 12;
// How far from a graphic block a font stored glyph after glyph is looked for: its blank columns
// make some of its blocks look like other data.
constexpr size_t FONT_REACH_BLOCKS = 4;
// Window sizes: small ones hold small pictures whole, large ones two bands of wide pictures.
constexpr size_t WINDOW_BYTES[] = {192, 512, 2048};
// Windows below this size overlap by half, so that a small picture lies whole in one of them.
constexpr size_t LARGEST_OVERLAPPING_WINDOW = 1024;
// Logos of two to four bands lie whole in windows this size; laid over a cluster of pictures
// they seed stray parts of larger ones, so only ranges up to MAX_LOGO_RANGE_BYTES get them.
constexpr size_t LOGO_WINDOW_BYTES = 128;
constexpr size_t MAX_LOGO_RANGE_BYTES = 4096;
// How far past either end of a grown picture logo windows are laid, for a logo left beside it.
constexpr size_t LOGO_REACH_PAST_END = 384;
// Logo windows at a picture's ends step by this fraction of a window: a logo fills one whole
// only where the window starts close to its first byte.
constexpr size_t END_LOGO_WINDOW_STEPS = 8;
// Sizes of the windows at a picture's ends: a small screen 84 to 128 cells wide holds two bands
// in no logo window.
constexpr size_t END_LOGO_WINDOW_BYTES[] = {LOGO_WINDOW_BYTES, 192, 256, 384};

// Reading a window

// Narrower rows read as continuous in nearly any data.
constexpr int32_t MIN_PICTURE_WIDTH = 8;
// Windows seed pictures from this share of the picture limit: a window holds a picture among
// other bytes and scores lower than the picture alone.
constexpr double SEED_SHARE = 0.7;
// A logo window holds a few bands among more other bytes, and is judged only at widths where
// it holds two seams, which plain data rarely passes: it seeds from a lower share.
constexpr double LOGO_SEED_SHARE = 0.5;
// Two bands meet at one seam only, which some width of plain data matches as often as a logo:
// a picture seeded by a logo window has this many bands at least.
constexpr size_t MIN_LOGO_BANDS = 3;
// A window of few bands is judged only against widths at which its bytes hold this many seams.
constexpr size_t MIN_AWAY_SEAMS = 2;
// Widths this close to the best one share its outlines' slants, and are no evidence against it.
constexpr int32_t NEIGHBOUR_WIDTHS = 3;
// The long edges and plain areas of a picture wider than a stacked glyph carry on this many
// cells off its width, or a WIDE_PICTURE_REACH_DIVISOR-th of its width when wider.
constexpr int32_t WIDE_PICTURE_NEIGHBOUR_WIDTHS = 6;
constexpr int32_t WIDE_PICTURE_REACH_DIVISOR = 24;
// Below this width a window keeps the narrow reach: the wide one lets plain data seed.
constexpr int32_t MIN_WIDTH_SEEDED_WITH_WIDE_REACH = 96;
// The narrowest displays that show a line of text beside an icon; narrower pictures are logos.
constexpr int32_t MIN_SCREEN_WIDTH = 84;
// A window over a packed screen holds few bands of 12 rows whose slants carry on this far.
constexpr int32_t PACKED_SCREEN_NEIGHBOUR_WIDTHS = 10;
// A mostly blank screen's line of text reads as continuous at narrow widths: a window that reads
// no picture is read again among screen widths from this size and score on.
constexpr size_t MIN_WIDE_ROWS_WINDOW = 256;
constexpr double MIN_WIDE_ROWS_SEED_SCORE = 0.03;
// A packed reading must beat the byte reading by this much, as a byte picture read in cells of
// three bytes still continues; by CLEAR_CELL_ROWS_MARGIN only when its cell rows run on clearly.
constexpr double PACKED_MARGIN = 0.2;
constexpr double CLEAR_CELL_ROWS = 0.2;
constexpr double CLEAR_CELL_ROWS_MARGIN = 0.1;
// A packed reading with cells starting elsewhere, or of no packed picture, has about four of the
// eight bits of a cell's columns differ.
constexpr double MAX_PACKED_WINDOW_COLUMN_CHANGES = 2.5;

// Growing

// A seam with fewer set pixels (or clear ones) says nothing; one joins when its bottom and top
// rows correlate this much, where unrelated bands give about 0.
constexpr uint32_t MIN_SEAM_INK = 3;
constexpr double MIN_SEAM_CORRELATION = 0.08;
// Seeds grown at once per thread: more keep threads busy, fewer waste less work on seeds that a
// clearer one of the same batch makes needless.
constexpr size_t SEEDS_PER_THREAD = 4;
constexpr size_t MIN_SEED_BATCH = 16;
// Blank seams in a row are a drawing's empty rows up to this many, or this many bytes of narrow
// bands.
constexpr size_t MAX_BLANK_SEAMS = 3;
constexpr size_t MAX_BLANK_BYTES = 128;
// A band is judged on this many bytes at least, and seams pooled to this many bytes: fewer say
// little.
constexpr size_t MIN_MEASURED_BYTES = 64;
constexpr size_t MIN_POOLED_BYTES = 128;
// A sparse screen's pieces lie up to this many empty bands apart, with at least a
// MIN_GAP_DIVISOR-th of a band of background between them.
constexpr size_t MAX_BRIDGED_BANDS = 6;
constexpr size_t MIN_GAP_DIVISOR = 4;
// The step in bytes at which the bands of a piece beyond a gap are placed.
constexpr size_t PIECE_ALIGN_STEP = 16;
// A piece beyond a gap must read best among widths from MIN_PIECE_WIDTH within this many cells
// of the drawing's width, or it is another picture.
constexpr int32_t MIN_PIECE_WIDTH = 8;
constexpr int32_t PIECE_WIDTH_REACH = 3;
// A row is solid when at most this fraction of its pixels differ (a silhouette's base).
constexpr size_t SOLID_ROW_DIVISOR = 8;
// A screen's empty bands ended by drawn bytes are its own up to this many times its drawing.
constexpr size_t SCREEN_MARGIN_DRAWINGS = 2;
// A grown picture is scored again as a whole over at most this many bytes.
constexpr size_t MAX_REREAD_BYTES = 16384;
// A grown picture gives up at most this fraction of its bytes, and this many bands, to a
// picture of another width that grows at its end.
constexpr size_t END_SHARE_DIVISOR = 4;
constexpr size_t END_BANDS = 2;
// A short run that reads as no picture is read again without up to this many bands at either
// end: a small picture grows into its neighbours' bands.
constexpr size_t MAX_TRIMMED_BANDS = 4;
// A short run that reaches this share of the limit is read whole: another seed a few bytes off
// reads it whole, where a piece would take only some of its bands.
constexpr double NEARLY_READ_WHOLE = 0.9;
// Pieces of records of plain data read at nearly any width: a piece of a small picture is kept
// only at a multiple of this many cells, as logos mostly are.
constexpr int32_t ROUND_PIECE_WIDTH = 8;

// Judging a grown picture

// The limit a picture's evidence must reach, by layout: below it plain data reads as well.
constexpr double MIN_BYTE_PICTURE_SCORE = 0.17;
constexpr double MIN_PACKED_PICTURE_SCORE = 0.22;
// Plain data that passes the look tests grows narrower than MIN_WIDE_PICTURE_WIDTH: wider byte
// pictures keep a lower limit.
constexpr double MIN_WIDE_BYTE_PICTURE_SCORE = 0.13;
constexpr int32_t MIN_WIDE_PICTURE_WIDTH = 72;
// A packed picture of MAX_SMALL_PICTURE_BYTES and more reads less clearly as a whole than its
// window did; small byte logos read as packed ones as clearly, larger byte pictures do not.
constexpr double MIN_LARGE_PACKED_PICTURE_SCORE = 0.19;
// A screen gathered from pieces has their evidence besides its own, which its line of text keeps
// low: it is kept from this score.
constexpr double MIN_BRIDGED_SCREEN_SCORE = 0.08;
// A picture of two bands has one seam, which plain data's records read at some width as often.
constexpr double MIN_TWO_BAND_PICTURE_SCORE = 0.24;
// Judged widths, from the narrowest weighed: rows narrower than a stacked glyph continue in any
// drawing's plain areas, rows as wide as a short word inside a screen's line of text.
constexpr int32_t MIN_WIDTH_JUDGED_WITHOUT_NARROW_ROWS = 32;
constexpr int32_t MIN_WIDTH_JUDGED_WITHOUT_WORDS = 40;
// A sparse screen's line of text reads nearly as well a letter's width off: a bridged screen is
// judged against widths this far off.
constexpr int32_t SPARSE_TEXT_NEIGHBOUR_WIDTHS = 10;
// A picture of large plain areas reads nearly as well at other widths: one this wide is judged
// again off its plain areas, where its seams must still correlate this much.
constexpr int32_t MIN_WIDTH_JUDGED_OFF_PLAIN_AREAS = 64;
constexpr double MIN_CORRELATION_OFF_PLAIN_AREAS = 0.3;
// Display rows are mostly a multiple of this many cells: a picture read a cell off one is read
// at it when it scores this share of the best.
constexpr int32_t ROUND_WIDTH = 4;
constexpr double ROUND_WIDTH_SHARE = 0.8;
// A drawing whose edges slant both ways reads as well a cell either side of its width: read at
// one, it is read between when the other scores this share.
constexpr double BOTH_SLANTS_SHARE = 0.8;
// Narrower pictures are glyphs taller than a band stacked down one column.
constexpr int32_t MAX_STACKED_GLYPH_WIDTH = 24;
// Stacked glyphs are judged as glyphs from this many bands on; shorter narrow runs are sparse
// records.
constexpr size_t MIN_STACKED_GLYPH_BANDS = 32;
// A packed picture needs three bands (two meet at one seam only), and packed ones narrower than
// MIN_GROWN_PACKED_WIDTH are rows of a packed font or plain data.
constexpr size_t MIN_PACKED_BANDS = 3;
constexpr int32_t MIN_GROWN_PACKED_WIDTH = 32;
// Pictures of fewer bytes are small: their few seams say little, and they meet stricter tests.
constexpr size_t MAX_SMALL_PICTURE_BYTES = 512;
// Neighbouring bits down a byte that differ, per byte: drawings stay under these, code and data
// do not; a small picture's whole bytes may change more, as small dithers do.
constexpr double MAX_PICTURE_COLUMN_CHANGES = 1.8;
constexpr double MAX_SMALL_PICTURE_COLUMN_CHANGES = 2.2;
constexpr double MAX_PACKED_COLUMN_CHANGES = 1.5;
// A small picture's bytes other than 0x00 and 0xFF hold edges, which change down the column once
// or twice, where random fields of data change about 3.5 times in 7.
constexpr double MAX_MIXED_COLUMN_CHANGES = 3.0;
// Set pixels with no set neighbour: strokes hang together, the bits of code mostly do not;
// thin fonts leave more alone.
constexpr double MAX_ISOLATED_INK = 0.08;
constexpr double MAX_PACKED_ISOLATED_INK = 0.08;
constexpr double MAX_THIN_GLYPH_ISOLATED_INK = 0.2;
// Where a row changes it changes in runs, not in every byte that holds a number: at most this
// many row changes per mixed byte, or MAX_ROW_CHANGES_IN_WHOLE_BYTES for a silhouette of whole
// 0x00 and 0xFF bytes.
constexpr double MAX_ROW_CHANGES_PER_MIXED = 6;
constexpr double MAX_ROW_CHANGES_IN_WHOLE_BYTES = 0.4;
// A drawing's edges cross more bytes than this; sparse records of small numbers fewer.
constexpr ptrdiff_t MIN_MIXED_BYTES = 6;
// A small picture's edges fall anywhere in a word; the fields of small records of numbers keep
// to a quarter of the places of a 4- or 8-byte word with this share of their other bytes, from
// this many on.
constexpr double MAX_PLACED_MIXED_SHARE = 0.65;
constexpr uint32_t MIN_PLACED_MIXED_BYTES = 16;
// Fewer byte values than these draw no picture of the size; a small silhouette may hold only
// 0x00, 0xFF and its edges.
constexpr int32_t MIN_DISTINCT_BYTES = 5;
constexpr int32_t MIN_SMALL_DISTINCT_BYTES = 3;
constexpr int32_t MIN_PACKED_DISTINCT_BYTES = 13;
constexpr int32_t MIN_LARGE_PACKED_DISTINCT_BYTES = 9;
// Tables of 16-bit numbers among 0xFFFF fill read as sparse packed strokes, but their pairs of
// other bytes keep to one parity of address: this many pairs, and this share of them.
constexpr uint32_t MIN_ALIGNED_WORD_PAIRS = 5;
constexpr double MIN_ALIGNED_WORD_SHARE = 0.9;
// Records repeat their fields at their length, a picture's bands hold other rows: the share of
// mixed bytes equal to the byte a band up, in a small picture, a large one and stacked glyphs.
constexpr double MAX_REPEATED_BAND_BYTES = 0.2;
constexpr double MAX_REPEATED_BAND_SHARE = 0.65;
constexpr double MAX_STACKED_REPEATED_BAND_SHARE = 0.2;
// Items stacked down a narrow picture repeat at every multiple of their height: the fewest bands
// within this shortfall of the best, up to MAX_ITEM_BANDS, are their height (square: tiles).
constexpr double MAX_ITEM_SHORTFALL = 0.1;
constexpr int32_t MAX_ITEM_BANDS = 5;

// Glyph tables

// Glyph widths of LCD fonts in pixel columns; packed glyphs fill whole cells of two columns.
// Bold clock digits stored band after band reach 16 columns.
constexpr int32_t MIN_BYTE_PITCH = 5;
constexpr int32_t MAX_STACKED_BYTE_PITCH = 16;
constexpr int32_t MIN_PACKED_PITCH = 6;
constexpr int32_t MAX_PACKED_PITCH = 12;
// Shorter tables are too few glyphs to tell from chance.
constexpr size_t MIN_GLYPHS = 16;
// A table ends where this many of four glyphs have ink in the separator column; wide letters
// break it one glyph at a time.
constexpr uint32_t BROKEN_GLYPHS = 3;
// The share of glyphs with a blank separator that a table keeps.
constexpr double MIN_SEPARATED_SHARE = 0.8;
// Glyph columns are strokes, records of plain data with a zero field at their pitch are not: the
// two agreements less the two shares must reach this, and few columns inside a glyph are blank.
constexpr double MIN_EVIDENCE = 0.2;
constexpr double MAX_BLANK_COLUMNS = 0.45;
// A table of as many glyphs as a font's letters and digits needs less evidence than a short run,
// which plain data gives now and then.
constexpr size_t LONG_TABLE_GLYPHS = 64;
constexpr double MIN_LONG_TABLE_EVIDENCE = 0.11;
// Strokes run across columns: ink in one column never makes ink beside it rarer.
constexpr double MIN_HORIZONTAL = 0;
// Letters reach below the baseline or stay under the capitals; records whose ink starts and ends
// on the same rows every time are no font.
constexpr double MAX_SHARED_EDGE = 0.95;
// A table sharing one edge is a font when its strokes recur as a font's do: records repeat their
// fields never or far more often, padded code recurs two records back.
constexpr double MIN_SHARED_EDGE_REPEATS = 0.05;
constexpr double MAX_SHARED_EDGE_REPEATS = 0.25;
constexpr double MAX_SHARED_EDGE_RECURRENCES = 0.4;
// Bold stems fill a band of 8 rows now and then, a packed cell of 12 hardly ever; fields of set
// bytes fill more.
constexpr double MAX_FULL_COLUMNS = 0.15;
constexpr double MAX_PACKED_FULL_COLUMNS = 0.1;
// Digits and capitals cut to their own height fill the band with every stem, and share one edge
// and nearly the other, where records start or end anywhere.
constexpr double MAX_CAPITALS_FULL_COLUMNS = 0.3;
constexpr double MIN_CAPITALS_OTHER_EDGE = 0.85;
// Records whose ink starts or ends on one row and fill whole columns are fields of set bytes.
constexpr double MAX_SHARED_EDGE_FULL_COLUMNS = 0.1;
// Letters share strokes that recur in the glyph before now and then; plain data never repeats.
constexpr double MIN_REPEATED_COLUMNS = 0.02;
// Glyphs taller than a band stored band after band, in up to this many bands, continue each band
// into the next at least this much; records with a blank byte at the pitch far less.
constexpr size_t MAX_STORED_BANDS = 3;
constexpr double MIN_STACKED_ROWS = 0.15;
// A table mostly of printable characters is text.
constexpr double MAX_PRINTABLE_SHARE = 0.9;
// Box drawings, 48 glyphs in a font of 256, fill their separator column.
constexpr size_t MAX_CROSSED_GLYPHS = 48;
// Halves of a packed table are weighed down to this many glyphs.
constexpr size_t MIN_HALF_GLYPHS = 32;
// A font of 256 glyphs, stored band after band in up to three bands.
constexpr size_t MAX_FONT_GLYPHS = 256 * MAX_STORED_BANDS;
// Tall glyphs stored band after band read as half glyphs continuing one another: from this
// continuity on a table is read at its pitch, stacked down one column.
constexpr double MIN_STACKED_CONTINUITY = 0.17;
// A picture inside a glyph table this many times its length was a few of its glyphs.
constexpr size_t MIN_TABLE_MULTIPLE_OF_PICTURE = 4;
// A font table is reported at this many glyphs a row.
constexpr int32_t GLYPHS_PER_ROW = 16;

// Large tables of glyphs two bands tall

// CJK glyphs of 12 to 16 pixels; a glyph's bottom pixels continue into its lower band's top ones
// in this many more columns than into the next glyph, beyond a margin that chance fills where
// bands are alike: in data and pictures the two seams are alike.
constexpr int32_t MIN_STACKED_TABLE_PITCH = 12;
constexpr double STACKED_SEAM_MARGIN = 1.0 / 16;
constexpr double MIN_STACKED_SEAM_SURPLUS = 1.0 / 16;
// Shorter runs are left to the glyph-table stage: a square wave of sound may continue so in a run
// of a hundred or two.
constexpr size_t MIN_STACKED_TABLE_GLYPHS = 256;
// Such glyphs fill their cells with strokes that cross most bytes; records of numbers whose
// fields repeat at two bands leave most bytes 0x00 or 0xFF.
constexpr double MIN_STACKED_TABLE_MIXED_SHARE = 0.5;
// Records of that length repeat their fields from one to the next; glyphs seldom do.
constexpr double MAX_STACKED_TABLE_REPEATS = 0.5;
// Dense glyphs read as other data in most blocks: the spans where fonts may lie are searched
// together across gaps up to this many bytes.
constexpr size_t STACKED_TABLE_BRIDGED_BYTES = 4096;
// The seams are counted this many bytes at a time, their sums small enough to stay in the first
// cache while each lane reads them, and looked at from every second byte first.
constexpr size_t STACKED_TABLE_CHUNK_BYTES = 1 << 13;
constexpr size_t STACKED_TABLE_LANE_STEP = 2;

// Joining

// Pieces of one picture where a seam broke lie this many bands or bytes apart at most; parts of a
// font further, past wide letters and box drawings that read otherwise.
constexpr size_t JOINED_GAP_BANDS = 4;
constexpr size_t JOINED_GAP_BYTES = 128;
constexpr size_t JOINED_FONT_GAP_BYTES = 1024;
// Glyphs stacked down a narrow column (a large glyph table, a tall tile set) continue one another
// only now and then and grow in pieces, in step with each other: pieces this far apart at most.
constexpr size_t JOINED_STACKED_GAP_BYTES = 4096;

// Plain data among the regions found

// Tables of 16- and 32-bit numbers keep one byte of each word blank (0x00 or 0xFF) where another
// holds the numbers: a picture with a lane of its words this blank and another at most
// MAX_DRAWN_WORD_LANE_BLANK_SHARE blank is such a table, unless the blank lanes pad its rows.
constexpr double MAX_BLANK_WORD_LANE_SHARE = 0.95;
constexpr double MAX_DRAWN_WORD_LANE_BLANK_SHARE = 0.6;
// Records of data and stubs of code repeat their fields at their length; a font's glyphs differ:
// the share of its drawn bytes equal to the byte a record back, at the record length up to
// MAX_RECORD_BYTES that repeats most, weighed on its first FONT_RECORD_SAMPLE_BYTES.
constexpr double MAX_FONT_RECORD_REPEATS = 0.75;
constexpr size_t MAX_RECORD_BYTES = 256;
constexpr size_t FONT_RECORD_SAMPLE_BYTES = 4096;

// Fonts with no seams and proportional fonts

// Small fixed fonts cut to their ink (5 x 7 glyphs in 5 bytes) leave no blank column between
// glyphs, but strokes run on between some places of a glyph more than between others, which
// pitches of 5 and 7 show and machine words of 2, 4 and 8 bytes do not.
constexpr int32_t SEAMLESS_PITCHES[] = {5, 7};
// Windows of this many bytes, a step apart, are weighed; shorter ones are too few glyphs to tell.
constexpr size_t SEAMLESS_WINDOW_BYTES = 160;
constexpr size_t SEAMLESS_STEP_BYTES = 32;
// How far the places stand out from chance, in standard deviations of their chi-square: code,
// sound and strings reach this in one window in thousands.
constexpr double MIN_SEAMLESS_EXCESS = 14;
// A whole font, or the run of its seed windows, stands out further; a run of records as far as a
// window.
constexpr double MIN_GROWN_SEAMLESS_EXCESS = 20;
// Records of twice the pitch stand out more at that pitch; a font's glyphs do not.
constexpr double MAX_DOUBLE_PITCH_EXCESS = 1;
// Glyphs leave their top or bottom row blank but for a few descenders; data and sound fill both.
constexpr double MAX_EDGE_ROW_SHARE = 0.1;
// A font's blank columns are its spaces and narrow glyphs; zero fields fill more, code fewer.
constexpr double MIN_FONT_ZERO_SHARE = 0.02;
constexpr double MAX_FONT_ZERO_SHARE = 0.5;
// A small font, fixed or proportional, holds 256 glyphs at most.
constexpr size_t MAX_SMALL_FONT_GLYPHS = 256;
// Glyphs stored row by row, 14 rows tall, stand out at half their height too, but far more at
// their height: twice the pitch may explain a whole font only a little better than chance does.
constexpr double MAX_GROWN_DOUBLED_EXCESS = 8;
// It grows by this many glyphs at a time, while the window at its edge stands out this far: less
// than a seed, as capitals, small letters and symbols stand out unlike one another.
constexpr size_t SEAMLESS_GROWTH_GLYPHS = 8;
constexpr double MIN_GROWING_SEAMLESS_EXCESS = 7;
// Box drawings and blank glyphs in a font of 256 stand out less: parts of one font at one pitch join
// across this many glyphs.
constexpr size_t MAX_SEAMLESS_GAP_GLYPHS = 80;
// Proportional fonts stored as records, a width byte and then that many columns: the records
// chain on through a whole font, of glyphs up to this wide.
constexpr int32_t MAX_RECORD_GLYPH_WIDTH = 16;
// Data of small numbers chains on by chance now and then, up to a few dozen records.
constexpr size_t MIN_RECORD_GLYPHS = 48;
// A font's glyphs are of many widths; records of data keep to a few lengths.
constexpr size_t MIN_RECORD_WIDTHS = 5;
// Glyphs end in the blank column that spaces them from the next; records of data seldom end in 0.
constexpr double MIN_SPACED_RECORD_SHARE = 0.8;
// Strokes run across a glyph's columns: most neighbouring inked columns share a row.
constexpr double MIN_RECORD_STROKE_SHARE = 0.5;
// A proportional font is reported at this width, which its glyphs fit in, wrapping as text does.
constexpr int32_t PROPORTIONAL_FONT_WIDTH = 128;

// Plain data among the regions found: numbers of one size

// Numbers of one size share their high byte (a table's counts, the exponents of doubles, a sound's
// high bytes): in words of 2, 4 or 8 bytes one lane keeps its drawn bytes, at least
// MIN_NARROW_LANE_DRAWN of them and MIN_NARROW_LANE_DRAWN_SHARE of the lane, to two high nibbles
// in NARROW_LANE_NIBBLE_SHARE of them, while another spreads them so that its two commonest high
// nibbles hold at most MIN_SPREAD_LANE_NIBBLE_SHARE. A drawing's lanes are alike.
constexpr double NARROW_LANE_NIBBLE_SHARE = 0.95;
constexpr size_t MIN_NARROW_LANE_DRAWN = 8;
constexpr double MIN_NARROW_LANE_DRAWN_SHARE = 0.25;
constexpr double MIN_SPREAD_LANE_NIBBLE_SHARE = 0.4;

// Plain data among the regions found: ink as noise

// Code and packed data change about half their bits from one drawn byte to the next and from one
// bit to the next, at one and at two apart. A drawing's strokes carry on across the columns or
// down them, and a dither's pixels two apart agree: where at least NOISY_DRAWN_SHARE of a byte or
// byte-msb picture's bytes are drawn, its drawn bytes changing at least NOISY_BIT_CHANGES of
// their bits down the byte and NOISY_COLUMN_CHANGES of them across are noise. The figure weighed
// is the smaller of the two, each as a share of its limit.
constexpr double NOISY_DRAWN_SHARE = 0.3;
constexpr double NOISY_BIT_CHANGES = 0.35;
constexpr double NOISY_COLUMN_CHANGES = 0.45;
constexpr double MAX_NOISY_INK = 1.0;
// A glyph's columns are strokes: a font whose drawn column bytes change NOISY_FONT_BIT_CHANGES of
// their bits down the byte is noise (records of constants at the pitch), whatever it does across.
constexpr double NOISY_FONT_BIT_CHANGES = 0.46;

// Dithered pictures

// A dither's ink changes little from a column to the next, where compressed and random bytes
// change about 1.6 bits; numbers in consecutive bytes change mostly in their low bits, a
// drawing's rows in any.
constexpr double MAX_DITHER_INK_STEP = 1.5;
constexpr double MAX_DITHER_LOW_CHANGE_SHARE = 0.62;
// Fewer bands say little of a width; longer spans are read in windows this long, which hold
// four bands of the widest screens.
constexpr size_t MIN_DITHER_BYTES = 384;
constexpr size_t DITHER_WINDOW_BYTES = 1024;
// Printable characters are a third of a dither's bytes, as of any random ones; strings are text.
constexpr double MAX_DITHER_TEXT_SHARE = 0.5;
// Dithered photos fill some bytes with black or white; PCM sound and numbers seldom do.
constexpr double MAX_DITHER_MIXED_SHARE = 0.97;
// 16-bit numbers under 256 among fill words keep their other bytes to one parity of address.
constexpr double MAX_DITHER_MIXED_PARITY_SHARE = 0.8;
// A photo's neighbouring columns have about the same grey.
constexpr double MIN_DITHER_NEIGHBOUR_CORRELATION = 0.4;
// And so do those of its bytes other than 0x00 and 0xFF, where tables of numbers hold random
// fields among fields of zeros.
constexpr double MIN_DITHER_MIXED_NEIGHBOUR_CORRELATION = 0.4;
// Narrower rows of a smooth picture continue at every width below a few times theirs.
constexpr int32_t MIN_DITHER_WIDTH = 48;
// The ink of a column must follow that of the column under it this much, and clearly more than
// that of columns half a row away, which smooth data such as sound follows as well.
constexpr double MIN_DITHER_CONTINUITY = 0.35;
constexpr double MIN_DITHER_PROMINENCE = 0.3;
// A picture's grey continues a few cells either side of its width; records repeat their fields
// at their length only, 16-bit samples at every second byte.
constexpr double MAX_DITHER_PEAK_SHARPNESS = 0.4;
constexpr double MAX_DITHER_PEAK_STEP = 0.3;
// Records repeat their fields at their length and its multiples: a span that rises as clearly at
// a period narrower than its width, from this one on, is records.
constexpr int32_t MIN_SHORTER_DITHER_PERIOD = 4;
constexpr double MAX_SHORTER_DITHER_PERIOD_SHARE = 0.5;
// A photo's grey continues as well this many cells either side of its width.
constexpr int32_t DITHER_WIDTH_REACH = 6;
// A block of a picture's own columns changes ink less to the columns a band away than to those
// half a row away; unrelated bytes beside it change as much to both.
constexpr double MAX_DITHER_BLOCK_STEP_SHARE = 0.8;
// A dither stored most significant bit on top pairs the wrong rows at its seams in the byte
// layout: read mirrored, they are this much more like the rows inside a byte.
constexpr double MAX_MIRRORED_DITHER_SEAM_SHARE = 0.8;

// Row layouts: fonts stored row by row

// A row or a pixel column of a glyph's cell carries ink when this share of the glyphs has ink
// there: a stray pixel of a few glyphs does not widen the cell.
constexpr double MIN_INKED_GLYPH_SHARE = 1.0 / 16;
// Glyphs stand upright with this many more inked rows than columns: cells nearly square, as 8 x 7,
// stand either way.
constexpr ptrdiff_t MIN_UPRIGHT_ROWS_MORE = 2;
// Widths: a row length shorter than this is a picture's areas running on along its rows, not the
// rows themselves.
constexpr int32_t MIN_STANDING_ROW_BYTES = 4;
// A row length stands out as a picture's row this much above the lengths a byte either side of
// it, at this share of the best one-byte score at least; rows two under it are less alike than
// this share of it, where glyphs that repeat glyph after glyph are alike at every multiple.
constexpr double MIN_ROW_PEAK = 0.1;
constexpr double MIN_ROW_PEAK_SHARE = 0.6;
constexpr double MAX_TWO_ROWS_SHARE = 0.7;

// Tile sets, UI screens, small and mostly blank pictures

// A stacked table takes the place of a screen read at a multiple of its pitch only where its bytes
// join down the pitch at least this share of how well they join at the screen's width: text lines
// on a screen join down their glyphs too.
constexpr double MIN_STACKED_SEAM_OF_PICTURE = 1.0;

// Row layouts: the bit order of glyphs a byte across

// A stem runs down this share of its glyph's body at least: bowls, diagonals and serifs run
// shorter.
constexpr double MIN_STEM_SHARE = 0.8;
// Bodies of fewer rows are dots, bars, accents and the bits of numbers between zeros, which
// stand on no stem.
constexpr size_t MIN_STEM_BODY_ROWS = 4;

// Row layouts: glyphs two bytes across whose rows end in padding

// Glyphs 9 to 12 pixels wide leave the far half of each row's second byte clear in this share of
// rows at least, as a region may hold a few bytes beside the font; the same half of the first
// byte carries ink in this share of its drawn rows, as second bytes clear only because the rows
// are clear pad nothing.
constexpr double MIN_PADDED_END_SHARE = 0.98;
constexpr double MIN_PADDED_FIRST_INK_SHARE = 0.4;
// A font's region may hold bytes beside it: its second bytes' far half is clear in this share of
// rows at least, in one order, and that order leaves it clear in this share of rows more than the
// other; glyphs that draw their ninth column in fewer rows leave the order to their stems.
constexpr double MIN_PADDED_FONT_END_SHARE = 0.9;
constexpr double MIN_PADDED_ORDER_MARGIN = 0.01;

// Glyph tables: blank glyphs after them

// A table takes the blank glyphs after it up to a full character set, and no more than this
// share of its drawn glyphs, as an undefined upper half of 0x20 to 0xFF is 128 glyphs for 96.
constexpr size_t MAX_CHARSET_GLYPHS = 256;
constexpr double MAX_BLANK_TAIL_SHARE = 1.5;
// Fewer blank glyphs are a gap before the next graphic, which the table does not need.
constexpr size_t MIN_BLANK_TAIL_GLYPHS = 16;

// Proportional fonts stored column after column

// A glyph's columns run without a blank byte for at most this many bytes (glyphs set touching
// included); a longer run of ink is data.
constexpr size_t MAX_COLUMN_GLYPH_RUN = 40;
// Glyphs are parted by at most this many blank columns (a space's advance); more ends the font.
constexpr size_t MAX_COLUMN_GLYPH_GAP = 8;
// A font has this many glyphs at least: fewer runs of ink that are one piece happen in code.
constexpr size_t MIN_COLUMN_GLYPHS = 32;
// Glyphs are read in windows of this many runs of ink, of which at most this share may fall
// apart into pieces ('i', '"', glyphs set touching): code's runs are seldom one piece.
constexpr size_t COLUMN_GLYPH_WINDOW = 16;
constexpr double MAX_BROKEN_GLYPH_WINDOW_SHARE = 0.3;
// Nor may most be barred (a row inked in all of MIN_BAR_COLUMNS columns or more, as E, T and Z
// are): text's letters share their high bits, so that strings beside a font are one piece too.
constexpr double MAX_BARRED_GLYPH_WINDOW_SHARE = 0.6;
constexpr size_t MIN_BAR_COLUMNS = 4;
// Runs wider than a glyph are barred too: glyphs seldom touch, words of text always do.
constexpr size_t MAX_COLUMN_GLYPH_WIDTH = 16;
// Over the whole font fewer still are in pieces; strings and MIPS data come close.
constexpr double MAX_BROKEN_GLYPH_SHARE = 0.14;
// A charset has a few glyphs one column wide (l . , ' |), never most: strings part their words
// by blanks with none, tables of small numbers are nearly all of them.
constexpr double MIN_NARROW_GLYPH_SHARE = 0.02;
constexpr double MAX_NARROW_GLYPH_SHARE = 0.25;
// Glyphs of every advance fall on every lane of 2 and 4 bytes alike; the fields of words and
// records fall on some: no lane may hold this many times its even share of the ink.
constexpr double MAX_COLUMN_INK_LANE_EXCESS = 1.28;
// Lanes of 8 bytes: a font 8 columns a glyph puts its blank columns on one of them.
constexpr double MAX_COLUMN_INK_LANE8_EXCESS = 1.6;
// Text sets one row of bits in nearly every byte; no row of a font's glyphs is inked that often.
constexpr double MAX_COLUMN_FONT_ROW_SHARE = 0.88;

// Row layouts: outline pictures

// Outlines and thin lines seed a picture below MIN_ROW_CONTINUITY where rows continue this well
// at least, this much better than a byte longer or shorter, and their pixels join across bytes
// this much better in one bit order than the other; data below this continuity is no drawing.
constexpr double MIN_OUTLINE_ROW_CONTINUITY = 0.3;
constexpr double MIN_OUTLINE_ROW_PEAK = 0.2;
constexpr double MIN_OUTLINE_ORDER_MARGIN = 0.2;
// Their thin lines run on inside a byte less than areas do (MIN_INSIDE_CONTINUITY).
constexpr double MIN_OUTLINE_INSIDE_CONTINUITY = 0.15;

// Row layouts: small pictures beside data

// A window's calm stretch is counted in blocks this long; one this long at least, of this many
// rows of the longest row tried, is read as a picture, as a shorter one holds too few rows to
// tell a drawing from data.
constexpr size_t CALM_BLOCK_BYTES = 16;
constexpr size_t MIN_CALM_STRETCH_BYTES = 128;
constexpr size_t MIN_CALM_ROWS = 4;
// A few records that repeat one value, as a table of the same number, change fewer rows than
// this share of the stretch's bytes; a small drawing's rows change more.
constexpr double MIN_CALM_CHANGED_ROW_SHARE = 0.15;

// Dithers with blank fields (stage 7c).
// Longer runs of one byte value are padding between two smooth stretches of data, not a field.
constexpr size_t MAX_DITHER_BLANK_BLOCKS = 4;

// Packed pictures: half their width

// A packed picture read at twice a width that reads nearly as well is that width: at the double,
// each band meets the band two below, which large shapes 12 rows apart still continue.
constexpr double MIN_HALF_WIDTH_SHARE = 0.8;
