#pragma once
// A push button whose caption wraps onto further lines when it is wider than
// the button, as the system's command buttons do: a tall, narrow button shows
// "Add Volume" on two lines instead of cutting it off. Like them, it is
// clicked by Enter while it has the focus, as by Space, in any window, and it
// never becomes a dialog's default button by itself.

#include <QPushButton>

#include "platform_ui_export.h"

namespace kob::platform {

class KOB_PLATFORM_UI_EXPORT CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

    // A button that is neither the default button nor becomes it when it has
    // the focus: Enter does not click it.
    static CommandButton* withoutDefault(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool clickedByEnter_ = true;
};

}  // namespace kob::platform
