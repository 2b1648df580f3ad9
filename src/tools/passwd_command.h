#pragma once
// "kob passwd": changes the master password from the command line, with the
// password dialog's checks and messages. The current password, the new one
// and the new one again are asked on the terminal without echo, or read as
// the first three lines of standard input when that is not a terminal.
// Nothing typed is ever printed.

#include <QStringList>

#include "tools/console.h"

namespace kob::tools {

// arguments: what follows "passwd" on the command line (none is taken).
// Exits with 0 when the password was changed, 2 otherwise.
int runPasswdCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
