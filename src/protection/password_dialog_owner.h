#pragma once
// What the password dialog needs of the window it opens over, and nothing
// more: the window itself (the dialog's parent), a reload of its volume list,
// its outer size (stored with a new password), and where a reload reads the
// password field from. The program wires the main window to it at start-up.

#include <QString>
#include <functional>

#include "catalog/settings.h"

class QWidget;

namespace kob::protection {

class PasswordDialogOwner {
public:
    virtual ~PasswordDialogOwner() = default;

    virtual QWidget& window() = 0;
    // Lists the volumes again; protected ones only while the password field
    // source gives the master password.
    virtual void reloadVolumeList() = 0;
    // The outer size in twips, as the settings file stores it.
    [[nodiscard]] virtual catalog::WindowSize outerSizeTwips() const = 0;
    // Where a reload reads the password field; an empty source once the
    // dialog is gone.
    virtual void setPasswordFieldSource(std::function<QString()> source) = 0;
};

}  // namespace kob::protection
