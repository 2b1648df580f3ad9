#pragma once
// A window's outer size (frame included), as the system reports and sets it.
//
// A maximised window reports the screen's work area plus its frame borders,
// which lie outside the screen: so a size stored while maximised is wider
// than the screen, and a window given that size again opens maximised.
// Where the window system reports no frame (no window manager, offscreen),
// the frame of a sizable window is taken as 4 pixels a side.

#include <QSize>

#include "platform_ui_export.h"

class QWidget;

namespace kob::platform {

inline constexpr int kNominalFrameBorder = 4;

// In pixels.
KOB_PLATFORM_UI_EXPORT QSize outerSize(const QWidget& window);
// Resizes the window so that its outer size becomes this; no effect while maximised.
KOB_PLATFORM_UI_EXPORT void setOuterSize(QWidget& window, QSize outer);
// The frame's total width and height (borders and caption), in pixels.
KOB_PLATFORM_UI_EXPORT QSize frameExtra(const QWidget& window);

}  // namespace kob::platform
