#pragma once
// The commands of the kob tool, each described in one place: its name, its
// arguments, its options and its help text. The same description parses the
// command's options (with QCommandLineParser), words its usage errors and
// prints its help, so adding an option is adding one line to its command.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tools/console.h"

namespace kob::tools {

// One option of a command.
struct OptionSpec {
    // Its names without dashes: a one-letter one ("f") and a long one
    // ("overwrite"), or only one of them. The last name is the one the
    // command asks the parsed command line about.
    QStringList names{};
    // What the option's value stands for ("TITLE"), or empty for a flag.
    QString valueName{};
    // What it does, one sentence or more; wrapped when printed.
    QString help{};
    // May be given more than once (shown as "..." in the usage).
    bool repeatable = false;
};

class ParsedCommand;

// One command: "kob NAME [OPTIONS] ARGUMENTS".
struct CommandSpec {
    QString name{};
    // The arguments as the usage shows them ("DRIVE TITLE"), and how many
    // are taken.
    QString arguments{};
    int minArguments = 0;
    int maxArguments = 0;
    // What the command takes when the count is wrong, after the command's
    // name: "takes a drive and a title (quote a title that holds spaces)".
    // Empty: "takes no argument".
    QString argumentsRule{};
    // What an argument that may start with "-" is called ("a search text"):
    // an unknown option that looks like one gets the hint to put "--" first.
    QString dashArgument{};
    // The overview's paragraph for the command.
    QString summary{};
    // Further paragraphs of the command's own help (separated by blank lines).
    QString details{};
    // Its options; -h and --help are added to every command.
    std::vector<OptionSpec> options{};
    std::function<int(const ParsedCommand&, Console&)> run{};
};

// A command line after parsing: the options by name and the arguments.
class ParsedCommand {
public:
    ParsedCommand(const CommandSpec& spec, const QStringList& arguments);
    ParsedCommand(const ParsedCommand&) = delete;
    ParsedCommand& operator=(const ParsedCommand&) = delete;

    const CommandSpec& spec() const { return spec_; }
    // name: any of the option's names.
    bool isSet(const QString& name) const { return parser_->isSet(name); }
    QString value(const QString& name) const { return parser_->value(name); }
    QStringList values(const QString& name) const { return parser_->values(name); }
    const QStringList& arguments() const { return positional_; }
    // The command line as given, after the command's name.
    const QStringList& rawArguments() const { return raw_; }

    // The usage error to report, if any (without "kob: "); the help request
    // counts only when the line has no unknown option.
    const std::optional<QString>& error() const { return error_; }
    bool helpRequested() const { return help_; }

private:
    const CommandSpec& spec_;
    std::unique_ptr<QCommandLineParser> parser_;
    QStringList raw_;
    QStringList positional_;
    std::optional<QString> error_;
    bool help_ = false;
};

// "kob NAME --help": the command's usage and options.
QString commandHelp(const CommandSpec& spec);

// "kob --help": every command with its usage line and summary, then the
// given closing text.
QString overviewHelp(std::span<const CommandSpec> commands, const QString& preamble,
                     const QString& closing);

// The name among `names` nearest to a mistyped one, when it is near enough
// to be what was meant.
std::optional<QString> nearestName(const QString& typed, const QStringList& names);

// Wraps text (paragraphs separated by blank lines) to the width, each line
// indented; lines that start with blanks are kept as they are.
QString wrapText(const QString& text, int indent, int width);

}  // namespace kob::tools
