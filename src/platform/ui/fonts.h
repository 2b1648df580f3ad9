#pragma once
// The system's font names, mapped in one place to fonts of the same widths
// that the installation scripts install (fonts-liberation2, fonts-dejavu-core),
// so that every window looks and measures the same whatever other fonts a
// machine has or prefers:
//   "MS Sans Serif" -> Liberation Sans (its widths match the design)
//   "Courier New"   -> Liberation Mono (metric-compatible)
//   "Small Fonts"   -> Liberation Sans, at the small size asked for
//   "Verdana"       -> DejaVu Sans (the wide face it was drawn after)
// A mapped font that is not installed falls back to the desktop's sans-serif
// or monospace.

#include <QFont>
#include <QStringView>

#include "platform_ui_export.h"

namespace kob::platform {

KOB_PLATFORM_UI_EXPORT QFont systemFont(QStringView name, double pointSize, bool bold = false);

}  // namespace kob::platform
