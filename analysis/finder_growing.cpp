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

// The limit for a grown picture of `bytes` drawn bytes.
double MinGrownPictureScore(int32_t layout, int32_t width, size_t bytes)
{
    if (layout == LAYOUT_PACKED)
        return bytes >= MAX_SMALL_PICTURE_BYTES ? MIN_LARGE_PACKED_PICTURE_SCORE : MIN_PACKED_PICTURE_SCORE;
    return width >= MIN_WIDE_PICTURE_WIDTH ? MIN_WIDE_BYTE_PICTURE_SCORE : MIN_BYTE_PICTURE_SCORE;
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
    if (!whole.region && run.bridged)
        return ReadGrown(dump, GrowBands(dump, seam, reading.layout, reading.width, free.begin, free.end, false),
                         reading, growing, false)
            .region;
    if (!whole.region && pieces &&
        (!shortRun || whole.score < NEARLY_READ_WHOLE * MinGrownPictureScore(LAYOUT_BYTE, reading.width, run.drawnEnd - run.drawnBegin)))
        return ReadSmallPiece(dump, run, seam, reading, growing);
    return whole.region;
}
