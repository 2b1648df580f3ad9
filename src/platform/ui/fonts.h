#pragma once
// The system's font names, mapped to what a Linux desktop has, in one place:
//   "MS Sans Serif" -> Liberation Sans where installed (its widths match the
//                      design), else the desktop's sans-serif, same point size
//   "Courier New"   -> a monospace
//   "Small Fonts"   -> a small sans-serif
//   "Verdana"       -> Verdana where installed, else DejaVu Sans

#include <QFont>
#include <QStringView>

#include "platform_ui_export.h"

namespace kob::platform {

KOB_PLATFORM_UI_EXPORT QFont systemFont(QStringView name, double pointSize, bool bold = false);

}  // namespace kob::platform
