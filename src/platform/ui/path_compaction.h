#pragma once
// Fitting a path into a width in pixels, as the shell shortens paths for
// display: the start of the path and its last component stay, an ellipsis
// stands for what lies between.
//
//   C:\Program Files\Some Vendor\Product\bin  →  C:\Program F...\bin
//
// When even "...\" and the last component are too wide, what is left is the
// start of the last component and the ellipsis ("very-long-na...").
// Separators are "\" and "/".

#include <QFontMetrics>
#include <QString>
#include <optional>

#include "platform_ui_export.h"

namespace kob::platform {

// The path as it fits `width` pixels in the font of `metrics`: the path
// itself when it fits. Nothing when not even the ellipsis fits.
KOB_PLATFORM_UI_EXPORT std::optional<QString> compactPath(const QString& path, int width,
                                                          const QFontMetrics& metrics);

}  // namespace kob::platform
