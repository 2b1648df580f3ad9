#pragma once
// Whether the windowed programs can reach a display at all, told before the
// toolkit starts: without one it would fail in its own words, and the
// programs say it in theirs.

#include "platform_ui_export.h"

namespace kob::platform {

// True when DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM names something.
KOB_PLATFORM_UI_EXPORT bool displayAvailable();

}  // namespace kob::platform
