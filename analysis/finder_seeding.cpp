#include "finder_seeding.h"

#include "band_seams.h"
#include "finder_parallel.h"
#include "finder_tunables.h"
#include "view_state.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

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

// Whether a seed's strongest seam lies with a band either side in bytes no picture took yet.
bool Growable(const std::map<size_t, size_t>& taken, size_t seam, const Reading& reading, size_t dumpSize)
{
    const ByteSpan free = FreeAround(taken, seam, dumpSize);
    const size_t band = BandBytes(reading.layout, reading.width);
    return seam != 0 && seam >= free.begin + band && seam + band <= free.end;
}

// A picture grown first reaches past its end by a band or two now and then, as its bands start
// where its seed's window put them and the seams of a neighbour of another width may join: a
// seed of another width whose seam lies in those last bytes of a taken region grows there, and
// the region gives up what the new picture takes.
std::optional<FoundRegion> GrowIntoEnd(std::span<const uint8_t> dump, size_t seam, const Reading& reading,
                                       TakenRegions& found, Growing& growing)
{
    std::map<size_t, size_t>& taken = found.taken;
    std::map<size_t, size_t>& owners = found.owners;
    const size_t band = BandBytes(reading.layout, reading.width);
    auto t = taken.upper_bound(seam + band - 1);
    if (t == taken.begin() || std::prev(t)->second + band <= seam)
        return std::nullopt;
    --t;
    FoundRegion& owner = found.regions[owners.at(t->first)];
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

}

void AddLogosAtEnds(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes, TakenRegions& found,
                    Growing& growing)
{
    growing.stage = FinderStage::EndLogos;
    std::vector<std::pair<ByteSpan, int32_t>> ends;
    for (const FoundRegion& region : found.regions) {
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
                    if (Growable(found.taken, seam, reading, dump.size()))
                        region = GrowPicture(dump, seam, reading, FreeAround(found.taken, seam, dump.size()), growing);
                    else if (seam != 0)
                        region = GrowIntoEnd(dump, seam, reading, found, growing);
                    if (region) {
                        AddTaken(*region, found);
                        NoteTaken(growing, *region, reading);
                    }
                }
                if (end == span.end)
                    break;
            }
        }
}

void GrowSeeds(std::span<const uint8_t> dump, const std::vector<Window>& windows, const std::vector<Reading>& readings,
               int32_t threads, TakenRegions& found, Growing& growing)
{
    std::vector<size_t> seeds;
    for (size_t w = 0; w < windows.size(); ++w)
        if (readings[w].found)
            seeds.push_back(w);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](size_t a, size_t b) { return readings[a].score > readings[b].score; });
    // Seeds grow inside what the clearer seeds before the batch left; one that grew into a
    // picture taken inside its own batch grows again.
    const size_t batch = std::max<size_t>(MIN_SEED_BATCH, SEEDS_PER_THREAD * static_cast<size_t>(threads));
    auto batchSize = [&](size_t b) { return std::min(batch, seeds.size() - b * batch); };
    std::vector<size_t> seams(batch, 0);
    std::vector<std::optional<FoundRegion>> grown(batch);
    RunRounds(
        (seeds.size() + batch - 1) / batch, threads, batchSize,
        [&](size_t b, size_t i) {
            const size_t first = b * batch;
            const Reading& reading = readings[seeds[first + i]];
            const size_t seam = StrongestSeam(dump, windows[seeds[first + i]].bytes, reading);
            seams[i] = seam;
            grown[i].reset();
            if (!Growable(found.taken, seam, reading, dump.size()))
                return;
            grown[i] = GrowPicture(dump, seam, reading, FreeAround(found.taken, seam, dump.size()), growing);
        },
        [&](size_t b) {
            const size_t first = b * batch, count = batchSize(b);
            const std::map<size_t, size_t> before = found.taken;
            for (size_t i = 0; i < count; ++i) {
                const Reading& reading = readings[seeds[first + i]];
                if (seams[i] == 0)
                    continue;
                if (!Growable(found.taken, seams[i], reading, dump.size())) {
                    if (const std::optional<FoundRegion> region = GrowIntoEnd(dump, seams[i], reading, found, growing)) {
                        AddTaken(*region, found);
                        NoteTaken(growing, *region, reading);
                    }
                    continue;
                }
                const ByteSpan free = FreeAround(found.taken, seams[i], dump.size());
                const ByteSpan freeBefore = FreeAround(before, seams[i], dump.size());
                const std::optional<FoundRegion> region =
                    free.begin == freeBefore.begin && free.end == freeBefore.end
                        ? grown[i]
                        : GrowPicture(dump, seams[i], reading, free, growing);
                if (region) {
                    AddTaken(*region, found);
                    NoteTaken(growing, *region, reading);
                }
            }
        });
}
