#pragma once
// Command lines as the system speaks them: one line of text that names a
// program and carries its arguments.
//
// A POSIX program receives its arguments as a list. The platform layer writes
// such a list as argument text with the system's quoting rules and splits
// argument text back by the same rules, so a list written and split again
// comes back exactly, blanks, quotes and backslashes inside arguments
// included. The rules:
//   - blanks (space, tab) outside quotes separate arguments;
//   - a double quote starts or ends a quoted run, in which blanks are kept;
//     two double quotes inside a quoted run stand for one;
//   - 2n backslashes before a double quote stand for n backslashes, and the
//     quote starts or ends a quoted run; 2n+1 backslashes before a double
//     quote stand for n backslashes and a literal double quote;
//   - backslashes before anything else stand for themselves.
//
// The program is the first part of the line: the text inside the quotes when
// the line starts with a double quote, else a run of words. An unquoted
// program path that holds blanks is resolved by trying successively longer
// runs of its words until one names an existing program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

#include "platform_export.h"

namespace kob::platform {

// One argument as argument text: unchanged when it holds no blank and no
// double quote and is not empty, else quoted.
KOB_PLATFORM_EXPORT QString quoteArgument(QStringView argument);

// The arguments as argument text, each quoted as needed, one blank between two.
KOB_PLATFORM_EXPORT QString joinArguments(const QStringList& arguments);

// Argument text split into its arguments.
KOB_PLATFORM_EXPORT QStringList splitArguments(QStringView text);

// A command line taken apart: the program as the line names it, and the
// argument text that follows it.
struct ProgramAndArguments {
    QString program;
    QString argumentText;
};

// Takes a command line apart. `isProgram` tells whether a candidate program
// path names an existing program; it is asked for successively longer runs of
// words while the program is not quoted, and the first run it accepts is the
// program. Nothing when the line names no program.
KOB_PLATFORM_EXPORT std::optional<ProgramAndArguments> splitCommandLine(
    QStringView commandLine, const std::function<bool(const QString&)>& isProgram);

// An argument of this process (bytes) as text, and back. Valid UTF-8 is read
// as such; any other byte b becomes the private-use character U+F000 + b, so
// the bytes come back exactly.
KOB_PLATFORM_EXPORT QString argumentFromBytes(QByteArrayView bytes);
KOB_PLATFORM_EXPORT QByteArray argumentToBytes(QStringView argument);

}  // namespace kob::platform
