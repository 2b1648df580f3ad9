#include "qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace kob::platform {
namespace {

QMessageBox::Icon qtIcon(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Critical:
            return QMessageBox::Critical;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int QtMessageBoxes::show(const QString& text, const QString& title, MessageBoxIcon icon,
                         MessageBoxButtons buttons) {
    // Without an owner: the modal window on top (the Index Volume window while
    // its walk or save runs), else the active one. Never none while a window
    // is open, or the window system would tie the box to no window of ours.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = QApplication::activeWindow();
    }
    return showOver(owner, text, title, icon, buttons);
}

int QtMessageBoxes::showOver(QWidget* owner, const QString& text, const QString& title,
                             MessageBoxIcon icon, MessageBoxButtons buttons) {
    QWidget* const window = owner != nullptr ? owner->window() : nullptr;
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, window);
    switch (buttons) {
        case MessageBoxButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageBoxButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageBoxButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageBoxButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

}  // namespace kob::platform
