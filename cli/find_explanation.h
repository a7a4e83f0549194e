#pragma once

#include "finder_explanation.h"

// Prints what the finder weighed about the bytes at the explained offset, a step a line (with
// `json`, a JSON object a line), then the region found there or that none was.
void PrintExplanation(const FindExplanation& explanation, bool json);
