#pragma once
// Window geometry in twips (1/1440 inch), converted with the screen's logical
// resolution: 15 twips to the pixel at 96 dots per inch.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform_ui_export.h"

namespace kob::platform {

KOB_PLATFORM_UI_EXPORT double twipsPerPixelX();
KOB_PLATFORM_UI_EXPORT double twipsPerPixelY();

// Nearest whole pixel.
KOB_PLATFORM_UI_EXPORT int twipsToPixelsX(double twips);
KOB_PLATFORM_UI_EXPORT int twipsToPixelsY(double twips);
KOB_PLATFORM_UI_EXPORT double pixelsToTwipsX(int pixels);
KOB_PLATFORM_UI_EXPORT double pixelsToTwipsY(int pixels);

// left, top, width, height in twips.
KOB_PLATFORM_UI_EXPORT QRect twipsRect(double left, double top, double width, double height);

}  // namespace kob::platform
