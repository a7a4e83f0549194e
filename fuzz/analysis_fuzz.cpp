// Runs the analysis on arbitrary bytes of arbitrary length: suggested widths and found regions
// must keep to their promises (scores in [0, 1], regions inside the dump, sorted, apart), and
// an explanation of one offset, asked for on every other input, names the region found there.

#include "finder_explanation.h"
#include "fuzz_input.h"
#include "region_finder.h"
#include "view_state.h"
#include "width_suggestion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // Gives 0 to 2: the viewer's two layouts and LAYOUT_BYTE_MSB, for which no widths may be
    // suggested.
    const int32_t layout = static_cast<int32_t>(input.Take(1) % 3);
    const size_t count = input.Take(1) % 8;
    const int32_t minLength = static_cast<int32_t>(input.Take(2) % 512);
    const int32_t threads = static_cast<int32_t>(input.Take(1) % 4);
    // The lowest bit decides whether an explanation is requested; the bits above it choose the
    // offset.
    const uint64_t explained = input.Take(3);
    const std::span<const uint8_t> bytes(input.Rest(), input.RestSize());

    const std::vector<WidthCandidate> widths = SuggestWidths(bytes, layout, count);
    // A count of 0 is possible and then demands an empty result.
    if (widths.size() > count || (layout > LAYOUT_PACKED && !widths.empty()))
        Fail();
    // The score range is tested in negated form so that NaN, which fails every comparison, is
    // caught too.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i].width < 1 || !(widths[i].score >= 0 && widths[i].score <= 1) ||
            (i > 0 && widths[i].score > widths[i - 1].score))
            Fail();

    // Empty input takes offset 0, since a remainder by size 0 is undefined.
    FindExplanation explanation(bytes.empty() ? 0 : static_cast<size_t>(explained >> 1) % bytes.size());
    const std::vector<FoundRegion> regions =
        FindRegions(bytes, FindOptions{minLength, threads, explained & 1 ? &explanation : nullptr});
    if (explained & 1 && !bytes.empty()) {
        const FoundRegion* at = nullptr;
        for (const FoundRegion& region : regions)
            if (explanation.Covers(static_cast<size_t>(region.offset), static_cast<size_t>(region.offset + region.length)))
                at = &region;
        const std::optional<FoundRegion>& found = explanation.found;
        // The first test fails when just one of the two is present; only when both are do their
        // fields get compared.
        if (!at != !found || (at && (at->offset != found->offset || at->length != found->length || at->width != found->width)))
            Fail();
    }
    // End of the previous region: starting at or after it proves both order and separation, though
    // regions may touch.
    int64_t end = 0;
    for (const FoundRegion& region : regions) {
        const bool inside = region.offset >= end && int64_t{region.offset} + region.length <= int64_t(bytes.size());
        const bool layout = region.layout == LAYOUT_BYTE || region.layout == LAYOUT_PACKED;
        // A minLength of 0 still requires at least one byte, so an empty region fails.
        if (!inside || !layout || region.length < std::max(minLength, 1) || region.width < 1 ||
            !(region.score >= 0 && region.score <= 1))
            Fail();
        end = int64_t{region.offset} + region.length;
    }
    return 0;
}
