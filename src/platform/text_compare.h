#pragma once
// Comparing text while ignoring letter case, by Unicode simple case folding
// (Qt's tables), the way the system compares file names.

#include <QString>
#include <QStringView>

#include "platform_export.h"

namespace kob::platform {

KOB_PLATFORM_EXPORT QString foldCase(QStringView text);

// Name order ignoring case; names that differ only in case keep a fixed
// order between them, so a listing never depends on the filesystem's order.
KOB_PLATFORM_EXPORT bool nameLessIgnoringCase(QStringView a, QStringView b);

KOB_PLATFORM_EXPORT bool equalIgnoringCase(QStringView a, QStringView b);

}  // namespace kob::platform
