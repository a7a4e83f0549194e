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
CLI::Option* AddWidthOption(CLI::App& command, int32_t& width);
CLI::Option* AddLayoutOption(CLI::App& command, int32_t& layout);
CLI::Option* AddScaleOption(CLI::App& command, int32_t& scale);
CLI::Option* AddInvertFlag(CLI::App& command, bool& invert);

// The layout as the help and the captions name it.
std::string LayoutName(int32_t layout);
