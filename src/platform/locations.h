#pragma once
// Where the program lives and where its catalogue is kept.

#include <QString>

#include "platform_export.h"

namespace kob::platform {

// The folder that holds the program files (KOB-DELV, kob, the libraries), as
// an absolute POSIX path without a trailing separator.
KOB_PLATFORM_EXPORT QString programFolder();

// Where a build keeps each user's catalogue (Volumes/ and Kob-Delv.ini).
enum class CatalogueLayout {
    // In the program folder, which the user owns (the per-user install).
    ProgramFolder,
    // In the user's data folder, $XDG_DATA_HOME/kob-delv, by default
    // ~/.local/share/kob-delv: the program folder of a system-wide install
    // belongs to root. A relative XDG_DATA_HOME is ignored, as the XDG base
    // directory rules say.
    UserDataFolder,
};

// The layout this build was made for: UserDataFolder when built with the
// CMake option KOB_SYSTEM_LAYOUT (the Debian package), else ProgramFolder.
KOB_PLATFORM_EXPORT CatalogueLayout builtCatalogueLayout();

// The folder that holds Volumes/ and Kob-Delv.ini: the folder the environment
// variable KOB_DELV_HOME names (a relative one taken from the working
// folder), else the layout's folder. Where the user data folder cannot be
// told (neither HOME nor the user database names a home folder), the
// program folder.
KOB_PLATFORM_EXPORT QString catalogueHome(CatalogueLayout layout);
KOB_PLATFORM_EXPORT QString catalogueHome();

}  // namespace kob::platform
