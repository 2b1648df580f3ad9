#pragma once
// Where the program lives and where its catalogue is kept.

#include <QString>

#include "platform_export.h"

namespace kob::platform {

// The folder that holds the program files (KOB-DELV, kob, the libraries), as
// an absolute POSIX path without a trailing separator.
KOB_PLATFORM_EXPORT QString programFolder();

// The folder that holds Volumes/ and Kob-Delv.ini: the program folder, unless
// the environment variable KOB_DELV_HOME names another one.
KOB_PLATFORM_EXPORT QString catalogueHome();

}  // namespace kob::platform
