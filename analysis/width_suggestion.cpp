#include "width_suggestion.h"

#include "width_scores.h"

#include <algorithm>

std::vector<WidthCandidate> SuggestWidths(std::span<const uint8_t> bytes, int32_t layout, size_t count)
{
    std::vector<double> picture = PictureScores(bytes, layout);
    AlignToSlants(bytes, layout, picture);
    const std::vector<double> glyphs = GlyphPitchScores(bytes, layout);
    std::vector<WidthCandidate> candidates;
    for (size_t w = 1; w < glyphs.size(); ++w) {
        const double score = std::max(w < picture.size() ? picture[w] : 0.0, glyphs[w]);
        if (score > 0)
            candidates.push_back({static_cast<int32_t>(w), score});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const WidthCandidate& a, const WidthCandidate& b) { return a.score > b.score; });
    candidates.resize(std::min(candidates.size(), count));
    return candidates;
}
