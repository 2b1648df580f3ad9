#pragma once
// The command-line tool "kob": sets up a catalogue and reads it without a
// display. Every command exits with 0 on success and 2 on an error, with a
// message on standard error; "search" exits with 1 when it finds nothing.

#include <QStringList>

#include "tools/console.h"

namespace kob::tools {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitError = 2;

// arguments: the command line without the program name.
int runKobCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
