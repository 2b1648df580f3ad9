#pragma once
// The kob commands that look after volumes as a whole: "volumes --long",
// "info", "rename" and "remove". The program itself never renames or removes
// a volume; these commands do, together with the volume's details file.

#include <QString>
#include <optional>

#include "catalog/volumes.h"
#include "tools/console.h"

namespace kob::tools {

// Which volumes a command may name: the open ones, or with the master
// password (asked, or the first line of standard input) the protected ones
// too; and, where a title names an open and a protected volume, which one.
struct VolumeChoice {
    bool withPassword = false;
    std::optional<catalog::VolumeKind> kind;
};

// One line per listed volume, tab-separated: title, "open" or "protected",
// entries, label, date indexed (UTC), "connected", "not connected" or
// "unknown"; "-" where a value is not known.
int runVolumesLong(Console& console, bool withPassword);

// Every recorded detail of the volumes of that title, and their file's size.
int runInfo(Console& console, const QString& title, const VolumeChoice& choice);

// Renames a volume and its details; the new title is checked as the save
// dialog checks it, and refused when a volume of that kind holds it.
int runRename(Console& console, const QString& oldTitle, const QString& newTitle,
              const VolumeChoice& choice);

// Removes a volume and its details, after asking on a terminal; without a
// terminal only with assumeYes.
int runRemove(Console& console, const QString& title, const VolumeChoice& choice, bool assumeYes);

}  // namespace kob::tools
