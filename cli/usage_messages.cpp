/*
 * Turns a command line that cannot be used into one line of text. DescribeUsageError finds the
 * command that was given, Message picks the fault to name, and Unexpected words a leftover as an
 * unknown option, an unknown command or a surplus argument. Suggestions are drawn from the names
 * defined in the CLI11 app, so they follow its commands and options without a list kept here. The
 * app must be the one whose parse failed, since the chosen command and the leftover words are read
 * from it.
 */
#include "usage_messages.h"

#include "exit_status.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Edits (insertions, deletions, substitutions, swaps of neighbours) from one word to the other,
// ignoring case.
size_t EditDistance(const std::string& from, const std::string& to)
{
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the casts.
    const auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); };
    // d[i][j] is the distance between the first i letters of one word and the first j of the
    // other. Row 0 and column 0 stand for an empty word, reached by insertions or deletions alone.
    std::vector<std::vector<size_t>> d(from.size() + 1, std::vector<size_t>(to.size() + 1));
    for (size_t i = 0; i <= from.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= to.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= from.size(); ++i)
        for (size_t j = 1; j <= to.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(from[i - 1], to[j - 1]) ? 0 : 1)});
            // Two neighbours swapped cost one edit, not two substitutions: "widht" is 1 away from
            // "width".
            if (i > 1 && j > 1 && same(from[i - 1], to[j - 2]) && same(from[i - 2], to[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[from.size()][to.size()];
}

std::string WithoutDashes(const std::string& name)
{
    // For a name of dashes alone the search gives npos, which substr would reject; the size gives
    // an empty word instead.
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

// The known name nearest to a typed one, dashes aside: one edit away for words of three or four
// letters, two for longer ones; a letter or two must be right as typed.
std::string NearestName(const std::string& typed, const std::vector<std::string>& names)
{
    const std::string word = WithoutDashes(typed.substr(0, typed.find('=')));
    std::string nearest;
    // The bound is exclusive: 1 lets only an exact match through, 2 one edit, 3 two edits. It
    // shrinks with each match, so the first of equally near names wins. For "-width=64" the word
    // is "width", which matches "--width" at distance 0.
    size_t best = word.size() <= 2 ? 1 : word.size() <= 4 ? 2 : 3;
    for (const std::string& name : names)
        if (const size_t distance = EditDistance(word, WithoutDashes(name)); distance < best) {
            best = distance;
            nearest = name;
        }
    return nearest;
}

std::vector<std::string> CommandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // With a filter, get_subcommands goes through the defined commands; without one, as in
    // DescribeUsageError, it gives those found on the command line.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return names;
}

std::vector<std::string> OptionNames(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        // CLI11 keeps these names without dashes. A purely positional argument has neither a long
        // nor a short name, so it is left out.
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

std::string Suggestion(const std::string& typed, const std::vector<std::string>& names)
{
    const std::string nearest = NearestName(typed, names);
    return nearest.empty() ? "" : "; did you mean " + nearest + "?";
}

std::string JoinedNames(const std::vector<std::string>& names, const std::string& last)
{
    std::string text;
    // Three names joined with "and" read "a, b and c". The first place is tested before the last,
    // so a single name gets no joining word.
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " " + last + " " : ", ") + names[i];
    return text;
}

// The other commands that take an option by this name, as in "; find and widths take it".
std::string OthersTaking(const CLI::App& app, const CLI::App& command, const std::string& typed)
{
    // Unlike a suggestion, this needs the exact name, dashes and case included; only a value after
    // "=" is cut off.
    const std::string option = typed.substr(0, typed.find('='));
    std::vector<std::string> takers;
    for (const std::string& name : CommandNames(app)) {
        const std::vector<std::string> options = OptionNames(*app.get_subcommand(name));
        if (name != command.get_name() && std::find(options.begin(), options.end(), option) != options.end())
            takers.push_back(name);
    }
    if (takers.empty())
        return "";
    return "; " + JoinedNames(takers, "and") + (takers.size() == 1 ? " takes it" : " take it");
}

std::string Unexpected(const CLI::App& app, const CLI::App* command, const std::string& word)
{
    // A lone "-" is not taken for an option.
    if (word.starts_with('-') && word.size() > 1) {
        if (!command)
            return word + " is not an option of quarrow-cli" + Suggestion(word, OptionNames(app));
        // A near name in the given command comes before the other commands that take the option as
        // typed.
        const std::string suggestion = Suggestion(word, OptionNames(*command));
        return word + " is not an option of " + command->get_name() +
               (suggestion.empty() ? OthersTaking(app, *command, word) : suggestion);
    }
    if (!command) {
        // "help" and "version" are meant as the options.
        std::vector<std::string> names = CommandNames(app);
        const std::vector<std::string> options = OptionNames(app);
        names.insert(names.end(), options.begin(), options.end());
        return word + " is not a quarrow-cli command" + Suggestion(word, names);
    }
    return word + " is one argument too many for " + command->get_name();
}

std::string Message(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error)
{
    const std::vector<std::string> remaining = command ? command->remaining() : app.remaining();
    // A word not understood explains a missing one too, so it is named first.
    if (!remaining.empty())
        return Unexpected(app, command, remaining.front());
    if (!command && dynamic_cast<const CLI::RequiredError*>(&error))
        return "a command is needed: " + JoinedNames(CommandNames(app), "or");
    const std::string what = error.what();
    // CLI11 uses one error type for both cases, so they are told apart by its text, where the
    // option's name stands before the first colon. A text that fits neither is passed on
    // unchanged.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        const std::string option = what.substr(0, what.find(':'));
        if (what.ends_with(" missing"))
            return option + " needs a value";
        if (what.find(": At Most ") != std::string::npos)
            return option + " is given more than once";
    }
    return what;
}

}

std::string DescribeUsageError(const CLI::App& app, const CLI::ParseError& error)
{
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const CLI::App* command = chosen.empty() ? nullptr : chosen.front();
    // With a command the line ends as in "(see quarrow-cli find --help)", without one in "(see
    // quarrow-cli --help)".
    return Message(app, command, error) + " (see quarrow-cli " + (command ? command->get_name() + " " : "") +
           "--help)";
}

int ReportUsageError(const std::string& command, const std::string& message)
{
    ReportFailure(message + " (see quarrow-cli " + command + " --help)");
    return EXIT_USAGE;
}
