#pragma once
// The launcher's first-run window: the first master password, typed twice.
//
// OK checks the two entries as the password dialog checks a new password,
// with its messages (they differ: both fields are emptied; more than 10
// characters; empty), then creates the catalogue exactly as "kob init" does
// and closes accepted. A catalogue that cannot be created is told, and the
// window stays open. Cancel, Escape or a close by the window manager create
// nothing and close rejected.
//
// Object names: firstPassword, secondPassword, okButton, cancelButton.

#include <QDialog>

class QLineEdit;

namespace kob::launcher {

class FirstRunWindow final : public QDialog {
    Q_OBJECT
public:
    explicit FirstRunWindow(QWidget* parent = nullptr);

    // The OK action.
    void runOk();

private:
    QLineEdit* first_ = nullptr;  // children, owned by the window
    QLineEdit* second_ = nullptr;
};

}  // namespace kob::launcher
