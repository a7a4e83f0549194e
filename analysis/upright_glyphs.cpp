#include "upright_glyphs.h"

#include "finder_tunables.h"
#include "row_widths.h"

#include <algorithm>

namespace {

// The glyphs of character ROMs and console fonts, 6 to 32 rows tall.
constexpr int32_t MIN_GLYPH_ROWS = 6;
constexpr int32_t MAX_GLYPH_ROWS = 32;
// Glyphs two apart repeat nearly as well as neighbours: the shortest repeat this share as clear
// is the glyph.
constexpr double HARMONIC_SHARE = 0.5;

}

GlyphRepeat FindGlyphRepeat(const std::vector<double>& continuity, int32_t rowBytes)
{
    const auto at = [&](int32_t lag) { return continuity[static_cast<size_t>(lag)]; };
    // Rows of two bytes repeat at every even lag as stems run down: the peak stands above the
    // rows one before and after.
    const auto peakAt = [&](int32_t lag) { return at(lag) - std::max(at(lag - rowBytes), at(lag + rowBytes)); };
    GlyphRepeat repeat;
    for (int32_t rows = MIN_GLYPH_ROWS; rows <= MAX_GLYPH_ROWS && (rows + 1) * rowBytes < static_cast<int32_t>(continuity.size()); ++rows)
        if (peakAt(rows * rowBytes) > repeat.peak)
            repeat = {rows, peakAt(rows * rowBytes)};
    for (int32_t part = MIN_GLYPH_ROWS; part < repeat.rows; ++part)
        if (repeat.rows % part == 0 && peakAt(part * rowBytes) >= HARMONIC_SHARE * repeat.peak) {
            repeat.rows = part;
            break;
        }
    return repeat;
}

bool GlyphsStandUpright(std::span<const uint8_t> bytes, int32_t rowBytes)
{
    const int32_t glyphRows = FindGlyphRepeat(RowContinuity(bytes, (MAX_GLYPH_ROWS + 1) * rowBytes), rowBytes).rows;
    return glyphRows > 0 && GlyphsStandUpright(bytes, rowBytes, glyphRows);
}

bool GlyphsStandUpright(std::span<const uint8_t> bytes, int32_t rowBytes, int32_t glyphRows)
{
    const size_t row = static_cast<size_t>(rowBytes);
    const size_t glyphBytes = static_cast<size_t>(glyphRows) * row, glyphs = bytes.size() / glyphBytes;
    std::vector<size_t> rowInk(static_cast<size_t>(glyphRows)), columnInk(8 * row);
    for (size_t g = 0; g < glyphs; ++g) {
        std::vector<bool> inkedColumn(8 * row);
        for (size_t r = 0; r < static_cast<size_t>(glyphRows); ++r) {
            bool inked = false;
            for (size_t k = 0; k < row; ++k) {
                const uint8_t b = bytes[g * glyphBytes + r * row + k];
                inked |= b != 0;
                for (size_t bit = 0; bit < 8; ++bit)
                    if ((b >> bit) & 1u)
                        inkedColumn[8 * k + bit] = true;
            }
            rowInk[r] += inked;
        }
        for (size_t c = 0; c < inkedColumn.size(); ++c)
            columnInk[c] += inkedColumn[c];
    }
    const auto inked = [&](const std::vector<size_t>& counts) {
        return std::count_if(counts.begin(), counts.end(), [&](size_t n) {
            return static_cast<double>(n) >= MIN_INKED_GLYPH_SHARE * static_cast<double>(glyphs);
        });
    };
    // Bands of the byte layout read so fill every column: their bits are the rows of a band.
    const auto columns = inked(columnInk);
    return columns < static_cast<ptrdiff_t>(columnInk.size()) && inked(rowInk) >= columns + MIN_UPRIGHT_ROWS_MORE;
}
