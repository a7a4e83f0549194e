/*
 * Builds a roff page from the command line's own definition, so names, options and help texts come
 * from the CLI::App objects. WriteManPage sets the order of the sections and hands each help text
 * to WriteProse and each option list to WriteOptions. Text from the app goes through Roff, while
 * roff requests and font changes are added outside it, since Roff would escape their backslashes.
 */
#include "man_page.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Text as roff shows it literally: backslashes and dashes escaped, no line taken for a request.
// A line may break after a comma inside a word, as in a JSON sample longer than the page is wide.
std::string Roff(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A dot or an apostrophe starts a request only at the beginning of a line; the zero-width
        // \& in front makes it plain text.
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // "a,b" becomes "a,\:b", which allows a break without a hyphen. A comma before a space or
        // a line end needs none.
        if (c == ',' && i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\n')
            out += "\\:";
        lineStart = c == '\n';
    }
    return out;
}

// Splits at blank lines and drops empty pieces. The last paragraph has no separator after it, so
// the failed search is cut to the text's size before 2 is added.
std::vector<std::string> Paragraphs(const std::string& text)
{
    std::vector<std::string> paragraphs;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find("\n\n", at), text.size());
        if (end > at)
            paragraphs.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return paragraphs;
}

constexpr std::string_view EXAMPLES = "Examples:\n";

// The paragraph must begin with EXAMPLES, which is cut off unchecked. Filling is off, so each
// command keeps its own line. The indent is removed, and a line of spaces only becomes empty.
void WriteExamples(const std::string& paragraph, std::ostream& out)
{
    out << ".PP\n.RS\n.nf\n";
    std::istringstream lines(paragraph.substr(EXAMPLES.size()));
    for (std::string line; std::getline(lines, line);)
        out << Roff(line.substr(std::min(line.find_first_not_of(' '), line.size()))) << '\n';
    out << ".fi\n.RE\n";
}

// A help text's paragraphs; its examples go where examples is given, else in their place.
void WriteProse(const std::string& text, std::ostream& out, std::vector<std::string>* examples)
{
    for (const std::string& paragraph : Paragraphs(text)) {
        if (!paragraph.starts_with(EXAMPLES))
            out << ".PP\n" << Roff(paragraph) << '\n';
        else if (examples)
            examples->push_back(paragraph);
        else {
            out << ".PP\nExamples:\n";
            WriteExamples(paragraph, out);
        }
    }
}

// Lists the arguments that can only be given by position; those that also have a dashed name count
// under [OPTIONS]. Dots mark an argument that takes more than one value, and COMMAND appears where
// a subcommand is required.
std::string Synopsis(const CLI::App& command)
{
    std::string text = "[OPTIONS]";
    for (const CLI::Option* option : command.get_options())
        if (option->get_positional() && !option->nonpositional())
            text += " " + option->get_name() + (option->get_items_expected_max() > 1 ? "..." : "");
    if (command.get_require_subcommand_min() > 0)
        text += " COMMAND";
    return text;
}

void WriteOptions(const CLI::App& command, std::ostream& out)
{
    std::vector<const CLI::Option*> options = command.get_options();
    // Positional arguments come first, and both groups keep the order of their definition. Only
    // this copy of the list is rearranged.
    std::stable_partition(options.begin(), options.end(),
                          [](const CLI::Option* option) { return !option->nonpositional(); });
    for (const CLI::Option* option : options) {
        std::string names;
        // Short names precede long ones: j and jobs give "\fB\-j\fR, \fB\-\-jobs\fR". An option
        // with neither is shown by its positional name, in italics.
        for (const std::string& name : option->get_snames())
            names += (names.empty() ? "" : ", ") + ("\\fB" + Roff("-" + name) + "\\fR");
        for (const std::string& name : option->get_lnames())
            names += (names.empty() ? "" : ", ") + ("\\fB" + Roff("--" + name) + "\\fR");
        if (names.empty())
            names = "\\fI" + Roff(option->get_name()) + "\\fR";
        else if (!option->get_type_name().empty())
            names += " \\fI" + Roff(option->get_type_name()) + "\\fR";
        out << ".TP\n" << names << '\n' << Roff(option->get_description()) << '\n';
    }
}

}

void WriteManPage(const CLI::App& app, std::ostream& out)
{
    const std::string name = app.get_name();
    std::string summary = app.get_description();
    // The NAME section writes the name itself, so a description starting with "name: " would
    // repeat it.
    if (summary.starts_with(name + ": "))
        summary = summary.substr(name.size() + 2);
    std::string title;
    for (const char c : name)
        title += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Without a filter, CLI11 returns the subcommands parsed from the arguments, and nothing is
    // parsed here; the filter that accepts all lists the defined ones.
    const std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });

    out << ".TH " << Roff(title) << " 1 \"\" \"" << Roff(name + " " QUARROW_VERSION) << "\" \"User Commands\"\n"
        // Left-aligned and unhyphenated: a line holding a long JSON sample need not be stretched,
        // and no option name is split.
        << ".ad l\n.nh\n"
        << ".SH NAME\n" << Roff(name) << " \\- " << Roff(summary) << '\n' << ".SH SYNOPSIS\n";
    for (const CLI::App* command : commands)
        out << ".B " << Roff(name + " " + command->get_name()) << '\n' << Roff(Synopsis(*command)) << "\n.br\n";
    out << ".SH DESCRIPTION\n";
    std::vector<std::string> examples;
    // The main help's examples are held back for the section at the page's end; those of a command
    // stay with its text.
    WriteProse(app.get_footer(), out, &examples);
    out << ".SH OPTIONS\n";
    WriteOptions(app, out);
    out << ".SH COMMANDS\n";
    for (const CLI::App* command : commands) {
        out << ".SS \"" << Roff(name + " " + command->get_name() + " " + Synopsis(*command)) << "\"\n"
            << Roff(command->get_description()) << ".\n";
        WriteProse(command->get_footer(), out, nullptr);
        out << ".PP\nOptions:\n";
        WriteOptions(*command, out);
    }
    if (!examples.empty())
        out << ".SH EXAMPLES\n";
    for (const std::string& paragraph : examples)
        WriteExamples(paragraph, out);
}
