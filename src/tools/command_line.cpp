/*
 * Turns a CommandSpec into option parsing, usage-error wording and help text. ParsedCommand feeds
 * the spec's options, plus -h/--help, into a QCommandLineParser and then checks in a fixed order:
 * unknown options, help request, parse failure, argument count. It stops at the first check that
 * applies and keeps its message in error_. commandHelp and overviewHelp lay out usage lines,
 * option lists and prose through wrapText and describedTerm, using the help width and description
 * column defined here. nearestName suggests a spelling through an optimal string alignment
 * distance that counts a swap of neighbouring letters as one edit.
 */
#include "tools/command_line.h"

#include <algorithm>
#include <vector>

namespace kob::tools {
namespace {

// The widest help line in columns; every wrapText call for help output uses it.
constexpr int kHelpWidth = 79;
// Where descriptions start in the option and command lists.
constexpr int kDescriptionColumn = 27;

// Querying the long name after parsing also catches -h, since both names belong to one parser
// option.
const QString kHelpName = QStringLiteral("help");

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// "-f, --overwrite" or "    --password-stdin", with the value's name.
QString optionNames(const OptionSpec& option) {
    // When an option has several names of the same kind, the last one of each kind is the one
    // shown.
    QString shortName;
    QString longName;
    for (const QString& name : option.names) {
        (name.size() == 1 ? shortName : longName) = name;
    }
    // With no short name, four blanks take the place of "-f, " so that long names line up under
    // each other.
    QString text = shortName.isEmpty() ? QStringLiteral("    ") : u'-' + shortName;
    if (!longName.isEmpty()) {
        text += (shortName.isEmpty() ? QString() : QStringLiteral(", ")) + u"--" + longName;
    }
    if (!option.valueName.isEmpty()) {
        text += u' ' + option.valueName;
    }
    return text;
}

// Keeps an option's usage on one line while the usage line is wrapped.
constexpr char16_t kUnbrokenSpace = u'\x1f';

// The option as the usage line shows it: "[--volume TITLE]...".
QString optionUsage(const OptionSpec& option) {
    // The first long name is preferred; the first name is used only when every name is one letter
    // long.
    const auto longName = std::find_if(option.names.begin(), option.names.end(),
                                       [](const QString& name) { return name.size() > 1; });
    QString text = longName != option.names.end() ? QString(u"--" + *longName)
                                                  : QString(u'-' + option.names.first());
    if (!option.valueName.isEmpty()) {
        // This control character is not whitespace to simplified(), so wrapParagraph keeps
        // "--volume" and its value name together as one word; overviewHelp turns it back into a
        // blank after wrapping.
        text += kUnbrokenSpace + option.valueName;
    }
    return u'[' + text + u']' + (option.repeatable ? QStringLiteral("...") : QString());
}

// A term and its description: on one line when the term leaves room.
QString describedTerm(const QString& term, const QString& description) {
    // The term is indented two columns; if it still leaves two blanks before the description
    // column, it is padded to that column and joined to the description's first line with that
    // line's indent cut off. For example "  -f, --overwrite" is 17 columns wide and is padded to
    // 27. A longer term puts the whole indented description on the next line.
    QString text = QStringLiteral("  ") + term;
    const QString wrapped = wrapText(description, kDescriptionColumn, kHelpWidth);
    if (text.size() + 2 <= kDescriptionColumn) {
        return text.leftJustified(kDescriptionColumn) + wrapped.mid(kDescriptionColumn);
    }
    return text + u'\n' + wrapped;
}

// Words to lines of at most `width` columns, each indented.
void wrapParagraph(const QString& paragraph, int indent, int width, QString& out) {
    // simplified() turns newlines and runs of blanks into single blanks, so prose gathered from
    // several source lines splits into words cleanly.
    const QStringList words = paragraph.simplified().split(u' ', Qt::SkipEmptyParts);
    QString line;
    for (const QString& word : words) {
        // A line breaks only when it already holds a word, so a word wider than the width stands
        // alone on an overlong line. With indent 27 and width 79, a 45-column line still takes a
        // word of six letters (27+45+1+6=79).
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            out += QString(indent, u' ') + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        out += QString(indent, u' ') + line + u'\n';
    }
}

// The one option an unknown name came from, as it was typed: "--bogus", or
// a whole group of one-letter options ("-dash").
QString typedUnknownOption(const CommandSpec& spec, const QStringList& arguments,
                           const QStringList& unknownNames) {
    const auto findOption = [&spec](QStringView name) -> const OptionSpec* {
        for (const OptionSpec& option : spec.options) {
            if (option.names.contains(name)) {
                return &option;
            }
        }
        return nullptr;
    };
    // Scans the raw arguments in order and stops at "--", since everything after it is positional.
    for (const QString& argument : arguments) {
        if (argument == u"--") {
            break;
        }
        if (argument.startsWith(u"--")) {
            // "--bogus=3" is looked up as "bogus".
            const QString name = argument.mid(2).section(u'=', 0, 0);
            if (unknownNames.contains(name)) {
                return u"--" + name;
            }
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            // As the parser reads it: letters until one that takes a value.
            for (qsizetype i = 1; i < argument.size(); ++i) {
                const QString letter = argument.mid(i, 1);
                // -h is added by ParsedCommand and is absent from spec.options, so it must not
                // count as unknown.
                if (letter == u"h") {
                    continue;
                }
                const OptionSpec* option = findOption(letter);
                if (option == nullptr) {
                    return argument;
                }
                // Once a letter takes a value, the rest of the group is that value and is not
                // checked, so in "-tabc" with t taking a value, "abc" is never looked at.
                if (!option->valueName.isEmpty()) {
                    break;
                }
            }
        }
    }
    // Reached when no typed argument matches an unknown name; the parser's name is returned
    // without dashes.
    return unknownNames.first();
}

// A value missing after an option, or given to a flag.
std::optional<QString> valueProblem(const CommandSpec& spec, const QStringList& arguments) {
    // Finds the first of two mistakes, scanning up to "--": a long flag given "=value", or a
    // value-taking option as the very last argument. In any other position the parser takes the
    // next argument as the value. Short flags are not checked for "=" here. If neither mistake is
    // found, the caller falls back to the parser's own error text.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--") {
            break;
        }
        for (const OptionSpec& option : spec.options) {
            for (const QString& name : option.names) {
                const QString dashed =
                    (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
                if (option.valueName.isEmpty() && name.size() > 1 &&
                    argument.startsWith(dashed + u'=')) {
                    return u"the option " + quoted(dashed) + u" takes no value";
                }
                if (!option.valueName.isEmpty() && argument == dashed &&
                    i + 1 == arguments.size()) {
                    return u"the option " + quoted(dashed) + u" needs a value (" +
                           option.valueName + u')';
                }
            }
        }
    }
    return std::nullopt;
}

QString seeHelp(const CommandSpec& spec) {
    // Gives the text: see "kob NAME --help".
    return u"see " + quoted(u"kob " + spec.name + u" --help");
}

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours each count one.
qsizetype editDistance(QStringView a, QStringView b) {
    // d[i][j] holds the distance between the first i characters of a and the first j of b. Row 0
    // and column 0 count pure insertions or deletions. The comparison is case-sensitive.
    std::vector<std::vector<qsizetype>> d(std::size_t(a.size() + 1),
                                          std::vector<qsizetype>(std::size_t(b.size() + 1)));
    for (qsizetype i = 0; i <= a.size(); ++i) {
        d[std::size_t(i)][0] = i;
    }
    for (qsizetype j = 0; j <= b.size(); ++j) {
        d[0][std::size_t(j)] = j;
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto row = std::size_t(i);
            const auto column = std::size_t(j);
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[row][column] = std::min(
                {d[row - 1][column] + 1, d[row][column - 1] + 1, d[row - 1][column - 1] + cost});
            // This allows a swap of two neighbours at cost one, so "stauts" against "status" gives
            // 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[row][column] = std::min(d[row][column], d[row - 2][column - 2] + 1);
            }
        }
    }
    return d[std::size_t(a.size())][std::size_t(b.size())];
}

}  // namespace

// Everything is parsed here, once; only a reference to the spec is kept, so the spec must outlive
// the object.
ParsedCommand::ParsedCommand(const CommandSpec& spec, const QStringList& arguments)
    : spec_(spec), parser_(std::make_unique<QCommandLineParser>()), raw_(arguments) {
    // "-fv" reads as -f and -v; a letter that takes a value takes the rest of the group as that
    // value.
    parser_->setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options that come after arguments still count as options; only "--" ends option parsing.
    parser_->setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionSpec& option : spec.options) {
        parser_->addOption(QCommandLineOption(option.names, option.help, option.valueName));
    }
    parser_->addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelpName}));
    // The parser expects the program's name first.
    const bool parsed = parser_->parse(QStringList{QStringLiteral("kob")} + arguments);
    // Taken whatever the outcome, so arguments() is filled even when an error is set.
    positional_ = parser_->positionalArguments();

    // Unknown options come first, so their message wins over a help request and over any later
    // error.
    if (const QStringList unknown = parser_->unknownOptionNames(); !unknown.isEmpty()) {
        const QString typed = typedUnknownOption(spec, arguments, unknown);
        QString message = u"unknown option " + quoted(typed) + u" for " + quoted(spec.name);
        // The hint is added only for a single-dash word: an argument that starts with "-" was most
        // likely meant as text. It reads "put "--" before a search text that starts with "-" (kob
        // NAME -- -dash)".
        if (!spec.dashArgument.isEmpty() && !typed.startsWith(u"--")) {
            message += u"; put \"--\" before " + spec.dashArgument + u" that starts with \"-\" (" +
                       u"kob " + spec.name + u" -- " + typed + u')';
        }
        error_ = message + u"; " + seeHelp(spec) + u'.';
        return;
    }
    // This is checked before the parse result, so "--help" also wins over a missing value.
    help_ = parser_->isSet(kHelpName);
    if (help_) {
        return;
    }
    if (!parsed) {
        // The specific wording from valueProblem is preferred; otherwise the parser's own text is
        // used.
        error_ = valueProblem(spec, arguments).value_or(parser_->errorText()) + u"; " +
                 seeHelp(spec) + u'.';
        return;
    }
    if (positional_.size() < spec.minArguments || positional_.size() > spec.maxArguments) {
        if (spec.argumentsRule.isEmpty()) {
            // With an empty rule the error is worded as a surplus argument, naming the first
            // argument given.
            error_ = quoted(spec.name) + u" takes no argument " + quoted(positional_.first()) +
                     u"; " + seeHelp(spec) + u'.';
        } else {
            error_ = quoted(spec.name) + u' ' + spec.argumentsRule + u"; " + seeHelp(spec) + u'.';
        }
    }
}

QString wrapText(const QString& text, int indent, int width) {
    QString out;
    bool first = true;
    // Paragraphs are separated by one blank line in the output; with indent 0, "A\nB\n\n  x y"
    // gives "A B\n\n  x y\n".
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        if (!first) {
            out += u'\n';
        }
        first = false;
        // Lines that start with blanks are examples: kept as written.
        QString prose;
        for (const QString& line : paragraph.split(u'\n')) {
            if (line.startsWith(u' ')) {
                if (!prose.isEmpty()) {
                    wrapParagraph(prose, indent, width, out);
                    prose.clear();
                }
                // An example line keeps its own leading blanks after the indent, and any prose
                // gathered before it is flushed first so that the order is kept.
                out += QString(indent, u' ') + line + u'\n';
            } else {
                // Prose lines are joined with a blank; wrapParagraph then collapses the extra
                // leading blank.
                prose += u' ' + line;
            }
        }
        if (!prose.isEmpty()) {
            wrapParagraph(prose, indent, width, out);
        }
    }
    return out;
}

// Shows the usage line, then the summary and details wrapped to the full width, then each option
// of the spec, and last the -h/--help line that ParsedCommand adds.
QString commandHelp(const CommandSpec& spec) {
    QString text = u"Usage: kob " + spec.name;
    if (!spec.options.empty()) {
        text += QStringLiteral(" [OPTIONS]");
    }
    if (!spec.arguments.isEmpty()) {
        text += u' ' + spec.arguments;
    }
    // The double newline leaves a blank line after the usage line.
    text += u"\n\n" + wrapText(spec.summary, 0, kHelpWidth);
    if (!spec.details.isEmpty()) {
        // wrapText ends its output with a newline, so one more newline leaves a single blank line
        // between the summary and the details.
        text += u'\n' + wrapText(spec.details, 0, kHelpWidth);
    }
    text += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& option : spec.options) {
        text += describedTerm(optionNames(option), option.help);
    }
    text += describedTerm(QStringLiteral("-h, --help"), QStringLiteral("Show this help."));
    return text;
}

QString overviewHelp(std::span<const CommandSpec> commands, const QString& preamble,
                     const QString& closing) {
    QString text = QStringLiteral("Usage: kob COMMAND [OPTIONS] [ARGUMENTS]\n\n") +
                   wrapText(preamble, 0, kHelpWidth) + QStringLiteral("\nCommands:\n");
    for (const CommandSpec& command : commands) {
        QString usage = command.name;
        for (const OptionSpec& option : command.options) {
            usage += u' ' + optionUsage(option);
        }
        if (!command.arguments.isEmpty()) {
            usage += u' ' + command.arguments;
        }
        // A long usage line is wrapped under the command's name.
        const QString wrapped = wrapText(usage, 4, kHelpWidth).mid(4).chopped(1);
        text += describedTerm(QString(wrapped).replace(kUnbrokenSpace, u' '), command.summary);
    }
    return text + u'\n' + wrapText(closing, 0, kHelpWidth);
}

std::optional<QString> nearestName(const QString& typed, const QStringList& names) {
    std::optional<QString> best;
    qsizetype bestDistance = 0;
    // Only the typed name is lowered, so the names are expected in lower case already.
    const QString lowered = typed.toLower();
    for (const QString& name : names) {
        const qsizetype distance = editDistance(lowered, name);
        // Near enough: a slip or two on a name of some length.
        const qsizetype allowed = std::min<qsizetype>(2, std::max<qsizetype>(1, name.size() / 3));
        // Strictly less keeps the earlier name on a tie; no names, or none near enough, gives
        // nullopt.
        if (distance <= allowed && (!best || distance < bestDistance)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace kob::tools
