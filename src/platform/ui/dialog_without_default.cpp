/*
 * Swallows Escape, Return and Enter so that QDialog neither rejects nor clicks a default button;
 * every other key goes on to QDialog.
 */
#include "dialog_without_default.h"

#include <QKeyEvent>

namespace kob::platform {

void DialogWithoutDefault::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace kob::platform
