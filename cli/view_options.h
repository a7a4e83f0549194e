#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The viewer's Go to conversion; empty when the viewer would ignore the text (no digit).
std::optional<int32_t> ConvertOffset(const std::string& text);
// The viewer's Width conversion; empty when the viewer would ignore the text (no digit, or
// not above 0).
std::optional<int32_t> ConvertWidth(const std::string& text);
// A layout by its name, or 0 and 1 for byte and packed as Ctrl+Down counts them; empty for
// any other text, numbers of layouts that draw nothing included.
std::optional<int32_t> ConvertLayout(const std::string& text);

// Options whose texts are converted as above; a text that does not convert is a usage error
// that names the option.
CLI::Option* AddOffsetOption(CLI::App& command, const std::string& name, int32_t& offset, const std::string& help);
CLI::Option* AddOffsetOption(CLI::App& command, const std::string& name, std::optional<int32_t>& offset,
                             const std::string& help);
CLI::Option* AddWidthOption(CLI::App& command, int32_t& width);
CLI::Option* AddLayoutOption(CLI::App& command, int32_t& layout);
CLI::Option* AddScaleOption(CLI::App& command, int32_t& scale);
CLI::Option* AddInvertFlag(CLI::App& command, bool& invert);

// A whole number from low to high, judged alike for every option that takes a count.
CLI::Validator WholeNumber(int32_t low, int32_t high);

// The rules that judge an offset against a dump, the same in every command. A page is drawn as
// the viewer draws it anywhere, blank past the end; a command that reads the bytes refuses an
// offset at or past the end. A span of pages from --from up to --to must hold a page. Each
// returns the message for the user, or nothing when the values are right.
std::optional<std::string> CheckOffsetInDump(const std::string& option, int32_t offset, uint32_t dumpSize,
                                             const std::string& file);
std::optional<std::string> CheckPageSpan(int32_t from, std::optional<int32_t> to);

// An offset as the status line writes it: the low 32 bits, six hexadecimal digits or more, "h".
std::string OffsetText(int64_t offset);

// The layout as the help and the captions name it.
std::string LayoutName(int32_t layout);
