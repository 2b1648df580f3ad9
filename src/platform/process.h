#pragma once
// Ending the own process at once: no further event is handled, no window is
// shown again and nothing is written (standard output and error are flushed).

#include "platform_export.h"

namespace kob::platform {

[[noreturn]] KOB_PLATFORM_EXPORT void exitProcessNow(int exitCode);

}  // namespace kob::platform
