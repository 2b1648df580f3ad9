#pragma once
// What the kob commands share: how errors are told, the catalogue check that
// comes before any work, and how the master password is asked for.

#include <QString>
#include <QStringList>
#include <optional>

#include "tools/console.h"

namespace kob::tools {

// Tells an error on standard error as "kob: MESSAGE" (the message names
// what was wrong and what to do) and gives the exit status to end with.
int reportError(Console& console, const QString& message, int status);
int reportError(Console& console, const QString& message);

// Whether the catalogue folder exists. When it does not, tells
// 'no catalogue in DIR; run "kob init"'.
[[nodiscard]] bool catalogueIsThere(Console& console);

// A secret asked on the terminal (prompt on standard error, nothing shown as
// it is typed) when standard input is one, else the next line of standard
// input. None at the end of the input.
std::optional<QString> askSecret(Console& console, const QString& prompt);

// Asks for the master password (see askSecret) and checks it against the
// settings file. False after telling what was wrong: the settings file
// missing, no password given, or a wrong one ("Password is incorrect.").
[[nodiscard]] bool masterPasswordConfirmed(Console& console);

// The volume files the main window lists: the open ones, and the protected
// ones too with the master password. None after an error, which is told.
[[nodiscard]] std::optional<QStringList> listedVolumeFiles(Console& console, bool withPassword);

}  // namespace kob::tools
