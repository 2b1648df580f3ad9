#pragma once
// The password dialog (Form1): the master password typed to list the
// protected volumes in the main window, and, with "Change Password" ticked,
// a new master password typed twice.
//
// OK (or Enter in the password field) follows decideOk(): a refusal is told
// in a message box and the dialog stays open; otherwise a new password is
// stored when asked for, the main window reloads while the dialog is still
// open (so its password field lets the reload list the protected volumes),
// and the dialog closes. Cancel, or a close by the window manager, stores
// nothing and reloads nothing. There is no default or cancel button: Escape
// does nothing, and Enter does something only in the password field. The
// fields show what is typed with the platform's password echo.
//
// Controls keep their design names as object names (Text1, Check1, ...).

#include "catalog/settings.h"
#include "platform/ui/dialog_without_default.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kob::browser {
class MainWindow;
}

namespace kob::protection {

class PasswordDialog final : public platform::DialogWithoutDefault {
    Q_OBJECT
public:
    // Opens over `owner`, which must outlive it; while it exists, the main
    // window's reloads read its password field.
    PasswordDialog(catalog::Settings& settings, browser::MainWindow& owner);
    ~PasswordDialog() override;
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    // The OK action.
    void runOk();

private:
    void createControls();
    void setNewPasswordEnabled(bool enabled);

    catalog::Settings& settings_;
    browser::MainWindow& owner_;
    // Children, owned by the dialog.
    QLineEdit* text1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* text3_ = nullptr;
};

// Opens a new password dialog over the main window, modally, and discards it
// once closed, so that every opening starts with empty fields.
void showPasswordDialog(catalog::Settings& settings, browser::MainWindow& owner);

}  // namespace kob::protection
