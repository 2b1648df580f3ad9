#pragma once
// The save dialog (frmSaveDialog): the title of the new volume and whether
// it is password protected. Its answer is PendingVolumePath (pending_volume.h):
// OK with a title sets it, Cancel empties it, and so does a close by the
// window manager, so an earlier title never comes back.
//
// The title field refuses the typed keys of isRefusedTitleKey(); Enter in it
// runs OK. Neither button is a default or cancel button: Escape does
// nothing. An empty title is refused with a message and the dialog stays
// open. Controls keep their design names as object names (Text1, Check1,
// Command1, Command2).

#include "platform/ui/dialog_without_default.h"

class QCheckBox;
class QLineEdit;

namespace kob::indexing {

class SaveDialog final : public platform::DialogWithoutDefault {
    Q_OBJECT
public:
    explicit SaveDialog(QWidget* owner);
    SaveDialog(const SaveDialog&) = delete;
    SaveDialog& operator=(const SaveDialog&) = delete;

    // The OK and Cancel actions.
    void runOk();
    void runCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* titleField_ = nullptr;    // Text1
    QCheckBox* protectedBox_ = nullptr;  // Check1
};

}  // namespace kob::indexing
