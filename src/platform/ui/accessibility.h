#pragma once
// What the windows tell assistive technology (screen readers over AT-SPI):
// the names of their controls, the role of a window, descriptions of
// pictures, and which helper controls are none of its business.
//
// Controls are named as the user sees them labelled: a label's text without
// its access-key mark and without the colon and blanks it ends in ("Search
// Text:" names the search box "Search Text").

#include <QAccessible>
#include <QString>

#include "platform_ui_export.h"

class QLabel;
class QWidget;

namespace kob::platform {

// The accessible name a label gives the control it labels; `marksAccessKeys`
// when an "&" in the text marks the next character as the access key.
KOB_PLATFORM_UI_EXPORT QString nameFromLabel(const QString& labelText, bool marksAccessKeys = true);

// Names `control` after `label` and makes the label its buddy. Run again
// when the label's text changes: the name follows it.
KOB_PLATFORM_UI_EXPORT void nameAfterLabel(QWidget& control, const QLabel& label);

// A window's accessible role: QAccessible::Window (AT-SPI "frame") for a main
// window, QAccessible::Dialog for dialogs.
KOB_PLATFORM_UI_EXPORT void setAccessibleRole(QWidget& window, QAccessible::Role role);

// A control the user never sees nor reaches (a measuring helper, a hidden
// field that only carries a value): assistive technology is not shown it.
// Its parent must be a window given a role with setAccessibleRole.
KOB_PLATFORM_UI_EXPORT void hideFromAssistiveTechnology(QWidget& control);

// A picture: a short name and a description. A pressable picture also offers
// the "press" action, which clicks it as the mouse does.
KOB_PLATFORM_UI_EXPORT void describePicture(QWidget& picture, const QString& name,
                                            const QString& description, bool pressable = false);

}  // namespace kob::platform
