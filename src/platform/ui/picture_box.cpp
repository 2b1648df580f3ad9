/*
 * Turns scaled contents on at construction and emits clicked on a left-button release inside the
 * control, so a press dragged off before release does not count.
 */
#include "platform/ui/picture_box.h"

#include <QMouseEvent>

namespace kob::platform {

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace kob::platform
