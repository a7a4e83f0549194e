/*
 * Prints an explanation's steps, one per line as text or as a JSON object, and ends with a line
 * for the outcome. Verdict and StepJson turn a step into either form, and both look at whether it
 * has a region, a rule and a weighed value. Text puts its figures through Figure; JSON carries the
 * numbers as they are, except scores, which are rounded in both forms.
 */
#include "find_explanation.h"

#include "exit_status.h"
#include "region_finder.h"
#include "score_output.h"
#include "view_options.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Counts whole, other figures to three digits.
std::string Figure(double value)
{
    // Whole values below 1e15 print in full, so 4096 stays 4096, while 0.45678 becomes 0.457. The
    // bound keeps the digits within the buffer; larger values take the short form.
    char text[32];
    std::snprintf(text, sizeof text, value == std::floor(value) && std::fabs(value) < 1e15 ? "%.0f" : "%.3g", value);
    return text;
}

std::string RegionText(const FoundRegion& region)
{
    return OffsetText(static_cast<size_t>(region.offset)) + " " + std::to_string(region.length) + " " +
           std::to_string(region.width) + " " + LayoutName(region.layout) + " " + RegionKindName(region.kind) + " " +
           Figure(RoundScore(region.score));
}

nlohmann::ordered_json RegionJson(const FoundRegion& region)
{
    return {{"offset", region.offset},         {"length", region.length},
            {"width", region.width},           {"layout", LayoutName(region.layout)},
            {"kind", RegionKindName(region.kind)}, {"score", RoundScore(region.score)}};
}

std::string Verdict(const ExplainedStep& step)
{
    // A region outranks the check: a step that has one reads as taken, whatever its rule.
    if (step.region)
        return "taken: " + RegionText(*step.region);
    if (!step.check.rule)
        return "passed";
    // A failed rule r with value 0.25 and limit 0.5 reads "rejected by r (0.25, limit 0.5)".
    std::string text = std::string(step.check.Passed() ? "passed " : "rejected by ") + step.check.rule;
    if (step.check.Weighed())
        text += " (" + Figure(step.check.value) + ", limit " + Figure(step.check.limit) + ")";
    return text;
}

nlohmann::ordered_json StepJson(const ExplainedStep& step)
{
    nlohmann::ordered_json line = {{"stage", FinderStageName(step.stage)}, {"offset", step.begin},
                                   {"length", step.end - step.begin},       {"what", step.what},
                                   {"passed", step.check.Passed()}};
    // The keys rule, value, limit and region appear only when the step has them, so a reader must
    // test for each.
    if (step.check.rule) {
        line["rule"] = step.check.rule;
        if (step.check.Weighed()) {
            line["value"] = step.check.value;
            line["limit"] = step.check.limit;
        }
    }
    if (step.region)
        line["region"] = RegionJson(*step.region);
    return line;
}

}

void PrintExplanation(const FindExplanation& explanation, bool json)
{
    for (const ExplainedStep& step : explanation.Steps()) {
        if (json)
            PrintOutput("%s\n", StepJson(step).dump().c_str());
        else
            PrintOutput("%-12s  %s-%s  %s: %s\n", FinderStageName(step.stage), OffsetText(step.begin).c_str(),
                        OffsetText(step.end).c_str(), step.what.c_str(), Verdict(step).c_str());
    }
    const std::string at = OffsetText(explanation.Offset());
    if (json) {
        // The key "explained" marks the last line. "found" stays null when there is no region, and
        // "stage" is then absent.
        nlohmann::ordered_json line = {{"explained", explanation.Offset()}, {"found", nullptr}};
        if (explanation.found) {
            line["found"] = RegionJson(*explanation.found);
            line["stage"] = FinderStageName(explanation.foundBy);
        }
        PrintOutput("%s\n", line.dump().c_str());
    } else if (explanation.found) {
        PrintOutput("found at %s: %s, taken by %s\n", at.c_str(), RegionText(*explanation.found).c_str(),
                    FinderStageName(explanation.foundBy));
    } else {
        PrintOutput("not found at %s: no region holds it\n", at.c_str());
    }
}
