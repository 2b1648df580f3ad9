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
#include "protection/password_dialog_owner.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kob::protection {

class PasswordDialog final : public platform::DialogWithoutDefault {
    Q_OBJECT
public:
    // Opens over `owner`'s window, which must outlive it; while it exists,
    // the owner's reloads read its password field.
    PasswordDialog(catalog::Settings& settings, PasswordDialogOwner& owner);
    ~PasswordDialog() override;
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    // The OK action.
    void runOk();

private:
    void createControls();
    void setNewPasswordEnabled(bool enabled);

    catalog::Settings& settings_;
    PasswordDialogOwner& owner_;
    // Children, owned by the dialog (design names in the comments).
    QLineEdit* passwordField_ = nullptr;      // Text1
    QCheckBox* changePasswordBox_ = nullptr;  // Check1
    QLabel* newPasswordLabel_ = nullptr;      // Label2
    QLineEdit* newPasswordField_ = nullptr;   // Text2
    QLabel* reenterLabel_ = nullptr;          // Label3
    QLineEdit* reenterField_ = nullptr;       // Text3
};

// Opens a new password dialog over the owner's window, modally, and discards
// it once closed, so that every opening starts with empty fields.
void showPasswordDialog(catalog::Settings& settings, PasswordDialogOwner& owner);

}  // namespace kob::protection
