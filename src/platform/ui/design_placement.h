#pragma once
// Placing a window's controls as its design says: each child gets its
// design name as its object name (so tests and screenshots find it by the
// name the design gives it) and its place and size in pixels.

#include <QRect>
#include <QString>

namespace kob::platform {

template <typename Widget>
Widget* placeControl(Widget* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

}  // namespace kob::platform
