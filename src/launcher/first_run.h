#pragma once
// What the kob-delv launcher decides without any window: whether this user
// still needs a catalogue, and which program file it starts.

#include <QByteArray>

namespace kob::launcher {

// Whether the catalogue home holds no settings file yet (nor a folder of its
// name): the launcher then asks for the first master password.
bool needsFirstRun();

// The program file KOB-DELV in the program folder, as an absolute POSIX path.
QByteArray programFile();

}  // namespace kob::launcher
