/*
 * Defines the options that say how a dump is viewed, and the checks on their values. The Add
 * functions bind an option to a caller's variable, and most go through AddConvertedOption, which
 * turns the text into a number during the parse or fails with the option's own rule. The Check
 * functions run on numbers already converted. Mind the opposite senses of an empty result: from a
 * Convert function it means the text is refused, from a Check function that nothing is wrong.
 */
#include "view_options.h"

#include "layout.h"
#include "number_input.h"
#include "page_painter.h"
#include "view_state.h"

#include <charconv>
#include <climits>
#include <functional>

namespace {

constexpr int32_t MAX_SCALE = 16;
constexpr const char* NO_HEX_DIGIT = "has no hexadecimal digit, so the viewer's Go to would ignore it";

// Value is int32_t, or an optional of it where the caller must tell an option not given from any
// number. The variable is held by reference and written during the parse, so it must outlive that
// parse; if the option is not given, it keeps the value it had.
template <typename Value>
CLI::Option* AddConvertedOption(CLI::App& command, const std::string& name, Value& value,
                                std::function<std::optional<int32_t>(const std::string&)> convert,
                                const std::string& rule, const std::string& help)
{
    return command.add_option_function<std::string>(
        name,
        [&value, name, convert = std::move(convert), rule](const std::string& text) {
            const std::optional<int32_t> converted = convert(text);
            // Thrown before the assignment, so a refused text leaves the variable as it was.
            if (!converted)
                throw CLI::ValidationError(name, "\"" + text + "\" " + rule);
            value = *converted;
        },
        help);
}

}

std::optional<int32_t> ConvertOffset(const std::string& text)
{
    return ScanHexNumber(text.c_str());
}

std::optional<int32_t> ConvertWidth(const std::string& text)
{
    const std::optional<int32_t> width = ScanDecimalNumber(text.c_str());
    // Text that is no number and a number of 0 or below are refused alike, under the one rule
    // AddWidthOption gives.
    if (!width || *width <= 0)
        return std::nullopt;
    return width;
}

std::optional<int32_t> ConvertLayout(const std::string& text)
{
    // Names are tried first, then the two numbers; "2" fits neither and is refused.
    if (const std::optional<int32_t> named = LayoutByName(text))
        return named;
    // The viewer's Ctrl+Down counts on past 1 to layouts that draw nothing; those are refused.
    if (text == "0")
        return LAYOUT_BYTE;
    if (text == "1")
        return LAYOUT_PACKED;
    return std::nullopt;
}

CLI::Option* AddOffsetOption(CLI::App& command, const std::string& name, int32_t& offset, const std::string& help)
{
    return AddConvertedOption(command, name, offset, ConvertOffset, NO_HEX_DIGIT, help)->type_name("HEX");
}

CLI::Option* AddOffsetOption(CLI::App& command, const std::string& name, std::optional<int32_t>& offset,
                             const std::string& help)
{
    return AddConvertedOption(command, name, offset, ConvertOffset, NO_HEX_DIGIT, help)->type_name("HEX");
}

CLI::Option* AddWidthOption(CLI::App& command, int32_t& width)
{
    return AddConvertedOption(command, "--width", width, ConvertWidth,
                              "is not a decimal width of 1 or more, so the viewer's Width would ignore it",
                              "the width of a row, decimal as the viewer's Width takes it (default 64): pixels, or in "
                              "row and row-lsb 8-pixel cells, so a picture 100 pixels wide reads at 13")
        ->type_name("N");
}

CLI::Option* AddLayoutOption(CLI::App& command, int32_t& layout)
{
    return AddConvertedOption(command, "--layout", layout, ConvertLayout,
                              "is not a layout: byte, packed, byte-msb, row or row-lsb (0 and 1 are byte and packed)",
                              "how bytes become pixels (default byte): byte, the viewer's 1 x 8 cells, least "
                              "significant bit on top; packed, the viewer's 2 x 12 cells of three bytes; byte-msb, "
                              "1 x 8 cells, most significant bit on top; row, 8 x 1 cells, most significant bit on "
                              "the left; row-lsb, 8 x 1 cells, least significant bit on the left. 0 and 1 are byte "
                              "and packed, as the viewer counts them")
        ->type_name("LAYOUT");
}

CLI::Option* AddInvertFlag(CLI::App& command, bool& invert)
{
    return command.add_flag("--invert", invert, "show set bits white on black");
}

CLI::Option* AddScaleOption(CLI::App& command, int32_t& scale)
{
    // The check sees the text before CLI11 converts it, so forms that CLI11 might accept but
    // from_chars does not are refused.
    return command.add_option("--scale", scale, "repeat each pixel K x K times, 1 to 16 (default 1)")
        ->type_name("K")
        ->check(WholeNumber(1, MAX_SCALE));
}

CLI::Validator WholeNumber(int32_t low, int32_t high)
{
    const std::string rule = high == INT32_MAX ? "a whole number of " + std::to_string(low) + " or more"
                                               : "a whole number from " + std::to_string(low) + " to " +
                                                     std::to_string(high);
    return CLI::Validator(
        [low, high, rule](const std::string& text) -> std::string {
            int32_t value = 0;
            // from_chars skips no spaces, takes no plus sign and reports a number too large for
            // int32_t as an error. The end must also be reached: "8x" stops at the x, and "0x10"
            // after the 0, so both are refused.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
                value > high)
                return "\"" + text + "\" is not " + rule;
            // An empty string tells CLI11 that the text passes; any other is the error.
            return {};
        },
        "");
}

std::optional<std::string> CheckOffsetInDump(const std::string& option, int32_t offset, uint32_t dumpSize,
                                             const std::string& file)
{
    // Compared unsigned, a negative offset counts as a large one: -1 becomes 4294967295. In a dump
    // of 256 bytes 0xFF passes and 0x100 does not; in an empty dump no offset passes.
    if (static_cast<uint32_t>(offset) < dumpSize)
        return std::nullopt;
    return option + " " + OffsetText(offset) + " is at or past the end of " + file + " (" +
           std::to_string(dumpSize) + " bytes), where the viewer draws nothing";
}

std::optional<std::string> CheckPageSpan(int32_t from, std::optional<int32_t> to)
{
    // Without --to any start passes. Equal offsets are refused, as the span would be empty. Both
    // sides are compared unsigned, as in CheckOffsetInDump, so a --to of -1 lies above a --from of
    // 0.
    if (!to || static_cast<uint32_t>(from) < static_cast<uint32_t>(*to))
        return std::nullopt;
    return "--from " + OffsetText(from) + " is not below --to " + OffsetText(*to) + ", so no page starts between them";
}

std::string LayoutName(int32_t layout)
{
    const CellLayout* cells = FindCellLayout(layout);
    // A number without a cell layout still gets a text, such as "layout 7", so the null pointer is
    // never read.
    return cells ? std::string(cells->name) : "layout " + std::to_string(layout);
}

std::string OffsetText(int64_t offset)
{
    char text[OFFSET_TEXT_SIZE];
    // Only the low 32 bits are kept: 4294967295 is formatted as the int32_t -1.
    FormatOffsetText(static_cast<int32_t>(offset), text, OFFSET_TEXT_SIZE);
    return text;
}
