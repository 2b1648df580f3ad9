/*
 * Creates each control under the given parent, which owns it, and names and places it through
 * placeControl; each kind of control then adds only the setup it needs.
 */
#include "platform/ui/form_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace kob::platform {

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QRect place,
                 Qt::Alignment alignment) {
    auto* const label = placeControl(new QLabel(caption, parent), name, place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

QLabel* addAutoSizedLabel(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* const label = addLabel(parent, name, caption, place);
    // adjustSize keeps the position placeControl set and replaces the size with the caption's size
    // hint, so the design width and height are dropped.
    label->adjustSize();
    return label;
}

void setAutoSizedCaption(QLabel& label, const QString& caption) {
    // Must follow setText, as the size hint is taken from the new caption.
    label.setText(caption);
    label.adjustSize();
}

CommandButton* addButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
    return placeControl(new CommandButton(caption, parent), name, place);
}

CommandButton* addButtonWithoutDefault(QWidget* parent, const char* name, const QString& caption,
                                       QRect place) {
    // withoutDefault clears the Enter click as well as auto-default, unlike addButton.
    return placeControl(CommandButton::withoutDefault(caption, parent), name, place);
}

QLineEdit* addTextBox(QWidget* parent, const char* name, QRect place, const QString& text) {
    return placeControl(new QLineEdit(text, parent), name, place);
}

PictureBox* addPicture(QWidget* parent, const char* name, QRect place, const QPixmap& picture) {
    auto* const box = placeControl(new PictureBox(parent), name, place);
    // Scaling is turned on in PictureBox's constructor, so the pixmap is stretched to place.
    box->setPixmap(picture);
    return box;
}

}  // namespace kob::platform
