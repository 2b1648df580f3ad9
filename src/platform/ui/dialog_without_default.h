#pragma once
// A dialog without a default or a cancel button, as the system's dialogs
// are when no button is marked as either: Escape does not close it and
// Enter clicks nothing. A field that acts on Enter does so before the key
// reaches the dialog.

#include <QDialog>

#include "platform_ui_export.h"

namespace kob::platform {

class KOB_PLATFORM_UI_EXPORT DialogWithoutDefault : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kob::platform
