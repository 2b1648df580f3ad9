/*
 * Gives CommandButton its two departures from QPushButton. keyPressEvent clicks on a bare Return
 * or Enter while clickedByEnter_ holds. paintEvent lets the style draw the bevel and focus without
 * text, then draws the caption itself, wrapped and centred in the contents rectangle.
 */
#include "command_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kob::platform {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    // Never a dialog's default button: Enter clicks the button that has the
    // focus (keyPressEvent), never one that merely lies in the same window.
    setAutoDefault(false);
}

CommandButton* CommandButton::withoutDefault(const QString& caption, QWidget* parent) {
    auto* const button = new CommandButton(caption, parent);
    button->clickedByEnter_ = false;
    return button;
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked off before the check;
    // Shift+Enter, Ctrl+Enter and any Enter on a button made by withoutDefault fall through to
    // QPushButton.
    if (enter && clickedByEnter_ && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The style would draw the caption on one line, so it is cleared here and the saved copy is
    // drawn below with word wrap, "&" marking the mnemonic.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

}  // namespace kob::platform
