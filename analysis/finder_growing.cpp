#include "finder_growing.h"

#include "band_seams.h"
#include "finder_tunables.h"
#include "finder_width_evidence.h"
#include "lag_signals.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>

std::shared_ptr<const GrownScores> Growing::Scores(std::span<const uint8_t> grown, size_t at, int32_t layout)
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

ByteLook Growing::Look(std::span<const uint8_t> drawn, size_t at)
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

namespace {

struct Limit {
    const char* rule;
    double value;
};

// The limit for a grown picture of `bytes` drawn bytes.
Limit MinGrownPictureScore(int32_t layout, int32_t width, size_t bytes)
{
    if (layout == LAYOUT_PACKED)
        return bytes >= MAX_SMALL_PICTURE_BYTES ? Limit{"MIN_LARGE_PACKED_PICTURE_SCORE", MIN_LARGE_PACKED_PICTURE_SCORE}
                                                : Limit{"MIN_PACKED_PICTURE_SCORE", MIN_PACKED_PICTURE_SCORE};
    return width >= MIN_WIDE_PICTURE_WIDTH ? Limit{"MIN_WIDE_BYTE_PICTURE_SCORE", MIN_WIDE_BYTE_PICTURE_SCORE}
                                           : Limit{"MIN_BYTE_PICTURE_SCORE", MIN_BYTE_PICTURE_SCORE};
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

// A grown picture read again, and its evidence: how far its width stands out, found or not
// (when asked for); the width it was read at, and the rule that rejected it.
struct Grown {
    std::optional<FoundRegion> region;
    double score = 0;
    int32_t width = 0;
    Check check;
};

// Whether the bytes of a grown picture of that score, read at `width`, look drawn and are long
// enough in bands.
Check JudgeGrown(std::span<const uint8_t> drawn, const BandRun& run, const Reading& reading, const ByteLook& look,
                 int32_t width, double score)
{
    const bool byte = reading.layout == LAYOUT_BYTE;
    const size_t seedBand = BandBytes(reading.layout, reading.width);
    const double runBands = static_cast<double>(run.end - run.begin) / static_cast<double>(seedBand);
    const Limit limit = run.bridged && width >= MIN_SCREEN_WIDTH ? Limit{"MIN_BRIDGED_SCREEN_SCORE", MIN_BRIDGED_SCREEN_SCORE}
                                                                 : MinGrownPictureScore(reading.layout, width, drawn.size());
    if (score < limit.value)
        return Failed(limit.rule, score, limit.value);
    if (run.end - run.begin < MIN_LOGO_BANDS * seedBand) {
        if (reading.logo)
            return Failed("MIN_LOGO_BANDS", runBands, MIN_LOGO_BANDS);
        if (score < MIN_TWO_BAND_PICTURE_SCORE)
            return Failed("MIN_TWO_BAND_PICTURE_SCORE", score, MIN_TWO_BAND_PICTURE_SCORE);
    }
    if (!byte && width < MIN_GROWN_PACKED_WIDTH)
        return Failed("MIN_GROWN_PACKED_WIDTH", static_cast<double>(width), MIN_GROWN_PACKED_WIDTH);
    if (!byte && run.drawnEnd - run.drawnBegin < MIN_PACKED_BANDS * seedBand)
        return Failed("MIN_PACKED_BANDS", static_cast<double>(run.drawnEnd - run.drawnBegin) / static_cast<double>(seedBand),
                MIN_PACKED_BANDS);
    const Check drawnCheck = byte ? LooksDrawn(look, drawn, width) : PackedLooksDrawn(drawn, run.drawnBegin, width);
    if (!drawnCheck.Passed() || !byte)
        return drawnCheck;
    if (drawn.size() < MAX_SMALL_PICTURE_BYTES)
        if (const Check few = FewBandsLookDrawn(drawn, width); !few.Passed())
            return few;
    return width < MAX_STACKED_GLYPH_WIDTH
               ? AtMost("MAX_STACKED_REPEATED_BAND_SHARE", RepeatedBandBytes(drawn, width), MAX_STACKED_REPEATED_BAND_SHARE)
               : AtMost("MAX_REPEATED_BAND_SHARE", RepeatedBandBytes(drawn, width), MAX_REPEATED_BAND_SHARE);
}

// Whether a byte picture's bytes may look drawn at any of the widths it may be read at, judged
// before its widths are read, which costs most: a picture as wide as a screen is read at no width
// of stacked glyphs, and how its bytes look is judged first, which most plain data fails; so are
// those of any byte picture whose evidence is not asked for: at the seed's width when none of the
// widths it may be read at (down to a cell below its half, a few cells off) is a width of stacked
// glyphs.
Check MayReadDrawn(const ByteLook& look, std::span<const uint8_t> drawn, int32_t seedWidth, bool scoreWanted)
{
    const bool glyphsBelow = seedWidth < 2 * (MAX_STACKED_GLYPH_WIDTH + NEIGHBOUR_WIDTHS + 1);
    Check check;
    if (seedWidth >= MIN_SCREEN_WIDTH)
        check = LooksDrawn(look, drawn, seedWidth);
    if (check.Passed() && !scoreWanted)
        check = glyphsBelow ? MayLookDrawn(look) : LooksDrawn(look, drawn, seedWidth);
    return check;
}

// The best width of a grown picture among the seed's, its half and its double, each a few cells
// either way: its slants may move the width by a cell or two, and a seed window over a neighbour
// too may have read it at its double or its half.
int32_t BestAroundSeed(const std::vector<double>& scores, int32_t seedWidth)
{
    int32_t width = seedWidth;
    for (const int32_t around : {seedWidth, seedWidth / 2, seedWidth * 2})
        for (int32_t w = std::max(MIN_PICTURE_WIDTH, around - NEIGHBOUR_WIDTHS);
             w <= around + NEIGHBOUR_WIDTHS && w < static_cast<int32_t>(scores.size()); ++w)
            if (scores[w] > scores[width])
                width = w;
    return width;
}

// How far `width` stands out of the widths away from it, for a grown picture of `grown` bytes;
// a wide byte picture that misses the limit so is judged again off its plain areas.
double GrownEvidence(const std::vector<double>& scores, std::span<const uint8_t> grown, int32_t layout, int32_t width,
                     bool bridged)
{
    const int32_t reach =
        bridged && width >= MIN_SCREEN_WIDTH ? std::max(ReachOf(width), SPARSE_TEXT_NEIGHBOUR_WIDTHS) : ReachOf(width);
    const bool fewBands = layout == LAYOUT_BYTE && grown.size() < MAX_SMALL_PICTURE_BYTES && width >= MAX_STACKED_GLYPH_WIDTH;
    const int32_t widest = fewBands ? WidestWithAwaySeams(grown.size(), width) : MAX_SUGGESTED_WIDTH;
    const int32_t narrowest = width >= MIN_SCREEN_WIDTH                      ? MIN_WIDTH_JUDGED_WITHOUT_WORDS
                              : width >= MIN_WIDTH_JUDGED_WITHOUT_NARROW_ROWS ? MAX_STACKED_GLYPH_WIDTH
                                                                              : MIN_PICTURE_WIDTH;
    double score = std::clamp(scores[width] - BestAwayFrom(scores, width, layout, reach, narrowest, widest), 0.0, 1.0);
    if (score < MinPictureScore(layout) && layout == LAYOUT_BYTE && width >= MIN_WIDTH_JUDGED_OFF_PLAIN_AREAS) {
        const int32_t away = WidthAwayFrom(scores, width, layout, reach, MAX_STACKED_GLYPH_WIDTH, MAX_SUGGESTED_WIDTH);
        if (away > 0)
            score = std::max(score, StandsOutOfPlainAreas(grown, width, away));
    }
    return score;
}

// The width a grown picture read at `width` is reported at: between two widths a cell either side
// that read alike, when its edges slant both ways; or a cell off onto a round width that scores
// nearly as well (before its slants moved the best off it, too).
int32_t SettledWidth(const GrownScores& both, int32_t layout, int32_t width)
{
    const std::vector<double>& scores = both.aligned;
    const int32_t read = width, cell = CellPixels(layout);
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
            std::max(scores[round], both.unaligned[round]) >= ROUND_WIDTH_SHARE * scores[width])
            width = round;
    }
    return width;
}

// A picture grown band by band, read again as a whole, when it is long enough, stands out and
// looks drawn.
Grown ReadGrown(std::span<const uint8_t> dump, const BandRun& run, const Reading& reading, Growing& growing,
                bool scoreWanted)
{
    if (run.end - run.begin < growing.minLength)
        return {std::nullopt, 0, 0,
                Failed("--min-length", static_cast<double>(run.end - run.begin), static_cast<double>(growing.minLength))};
    const std::span<const uint8_t> drawn = dump.subspan(run.drawnBegin, run.drawnEnd - run.drawnBegin);
    const bool byte = reading.layout == LAYOUT_BYTE;
    const ByteLook look = byte ? growing.Look(drawn, run.drawnBegin) : ByteLook{};
    if (byte)
        if (const Check early = MayReadDrawn(look, drawn, reading.width, scoreWanted); !early.Passed())
            return {std::nullopt, 0, reading.width, early};
    const std::span<const uint8_t> grown = drawn.first(std::min(drawn.size(), MAX_REREAD_BYTES));
    const std::shared_ptr<const GrownScores> both = growing.Scores(grown, run.drawnBegin, reading.layout);
    if (static_cast<size_t>(reading.width) >= both->aligned.size())
        return {std::nullopt, 0, reading.width,
                Failed("two bands", static_cast<double>(grown.size()),
                       2.0 * static_cast<double>(BandBytes(reading.layout, reading.width)))};
    const int32_t best = BestAroundSeed(both->aligned, reading.width);
    const double score = GrownEvidence(both->aligned, grown, reading.layout, best, run.bridged);
    const int32_t width = SettledWidth(*both, reading.layout, HalfWidthIfAsGood(both->aligned, reading.layout, best));
    if (reading.screen && width < MIN_SCREEN_WIDTH)
        return {std::nullopt, 0, width, Failed("MIN_SCREEN_WIDTH", width, MIN_SCREEN_WIDTH)};
    if (const Check check = JudgeGrown(drawn, run, reading, look, width, score); !check.Passed())
        return {std::nullopt, score, width, check};
    const RegionKind kind =
        KindOfPicture(dump.subspan(run.begin, std::min(run.end - run.begin, MAX_REREAD_BYTES)), reading.layout, width);
    return {FoundRegion{static_cast<int32_t>(run.begin), static_cast<int32_t>(run.end - run.begin), width,
                        reading.layout, kind, score},
            score, width, {}};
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
        if (!LooksDrawn(look, drawn, reading.width).Passed())
            continue;
        const std::vector<double> near =
            ByteBandContinuity(drawn, reading.width - NEIGHBOUR_WIDTHS, reading.width + NEIGHBOUR_WIDTHS);
        if (*std::max_element(near.begin(), near.end()) < MinGrownPictureScore(LAYOUT_BYTE, reading.width, drawn.size()).value)
            continue;
        const std::optional<FoundRegion> part = ReadGrown(dump, cut, reading, growing, false).region;
        if (part && part->width % ROUND_PIECE_WIDTH == 0 && (!best || part->score > best->score))
            best = part;
    }
    return best;
}

// The rule that rejected a run over the explained offset, when an explanation is asked for.
void NoteRejected(const Growing& growing, const BandRun& run, const Reading& reading, const Grown& grown)
{
    if (!growing.explanation || grown.region || !growing.explanation->Covers(run.begin, run.end))
        return;
    std::string what = DescribeReading(reading);
    if (grown.width != 0 && grown.width != reading.width)
        what += ", read at width " + std::to_string(grown.width);
    growing.explanation->Add({growing.stage, run.begin, run.end, what, grown.check, std::nullopt});
}

}

void NoteTaken(const Growing& growing, const FoundRegion& region, const Reading& reading)
{
    const size_t begin = static_cast<size_t>(region.offset), end = begin + static_cast<size_t>(region.length);
    if (growing.explanation && growing.explanation->Covers(begin, end))
        growing.explanation->Add({growing.stage, begin, end, DescribeReading(reading), {}, region});
}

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
    NoteRejected(growing, run, reading, whole);
    if (!whole.region && run.bridged) {
        const BandRun alone = GrowBands(dump, seam, reading.layout, reading.width, free.begin, free.end, false);
        const Grown read = ReadGrown(dump, alone, reading, growing, false);
        NoteRejected(growing, alone, reading, read);
        return read.region;
    }
    if (!whole.region && pieces &&
        (!shortRun ||
         whole.score < NEARLY_READ_WHOLE * MinGrownPictureScore(LAYOUT_BYTE, reading.width, run.drawnEnd - run.drawnBegin).value))
        return ReadSmallPiece(dump, run, seam, reading, growing);
    return whole.region;
}
