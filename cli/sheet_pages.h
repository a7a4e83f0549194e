#pragma once

#include "dump_loader.h"
#include "png_writer.h"
#include "sheet_plan.h"

#include <cstdint>
#include <string>

// The name of the page file for an offset, e.g. "page-00007BC0.png": eight digits, so that the
// names sort as the offsets do.
std::string PageFileName(uint32_t offset);

// Writes the picture as a PNG file of this name inside the sheet's temporary folder. On failure
// error is the name and the cause.
bool WritePngInside(const std::string& folder, const std::string& name, const PngRows& picture, int32_t scale,
                    std::string& error);

// Paints and encodes every page of the plan into folder, a temporary output's, on jobs threads,
// each holding one page at a time. Shows a progress line on stderr while this takes more than a second and stderr is
// a terminal. Stops at the first failure and returns false with error set, naming the page's file.
bool WriteSheetPages(const SheetPlan& plan, const DumpBuffer& dump, int32_t scale, int32_t jobs,
                     const std::string& folder, std::string& error);
