/*
 * Builds the modal save dialog from twip-placed controls and wires its OK and Cancel. Its only
 * result is the global PendingVolumePath: runOk sets it from the title and check box, while
 * runCancel and closeEvent empty it. An event filter on the title field turns Enter into OK and
 * swallows refused characters. The caller runs exec() and then reads the path, not the dialog's
 * return code.
 */
#include "indexing/save_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "indexing/pending_volume.h"
#include "platform/message_box.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"
#include "platform/ui/twips.h"

namespace kob::indexing {
SaveDialog::SaveDialog(QWidget* owner)
    // A title bar without a close box or system menu; a dialog with an owner
    // has no taskbar entry of its own.
    : DialogWithoutDefault(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    using platform::addButtonWithoutDefault;
    using platform::addLabel;
    using platform::twipsRect;
    setObjectName(QStringLiteral("frmSaveDialog"));
    setWindowTitle(QStringLiteral("Ready To Write Volume..."));
    setWindowIcon(platform::saveIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    // The size is fixed in twips and converted per axis, so the dialog cannot be resized.
    setFixedSize(platform::twipsToPixelsX(4680), platform::twipsToPixelsY(1650));
    setModal(true);

    auto* const label1 = addLabel(this, "Label1", QStringLiteral("Volume Title: "),
                                  twipsRect(120, 150, 1065, 225), Qt::AlignRight | Qt::AlignTop);
    titleField_ = platform::addTextBox(this, "Text1", twipsRect(1185, 120, 3390, 285));
    // The dialog filters the field's key presses itself; eventFilter below sees them before the
    // field does.
    titleField_->installEventFilter(this);
    platform::nameAfterLabel(*titleField_, *label1);
    protectedBox_ =
        platform::placeControl(new QCheckBox(QStringLiteral("Password Protected"), this), "Check1",
                               twipsRect(270, 600, 2925, 315));
    // Neither button answers Enter or Escape by itself.
    auto* const okButton = addButtonWithoutDefault(this, "Command1", QStringLiteral("OK"),
                                                   twipsRect(3360, 615, 1215, 375));
    connect(okButton, &QPushButton::clicked, this, &SaveDialog::runOk);
    auto* const cancelButton = addButtonWithoutDefault(this, "Command2", QStringLiteral("Cancel"),
                                                       twipsRect(3360, 1140, 1215, 375));
    connect(cancelButton, &QPushButton::clicked, this, &SaveDialog::runCancel);
    auto* const image1 = platform::addPicture(this, "Image1", twipsRect(120, 1080, 480, 480),
                                              platform::saveIcon().pixmap(32, 32));
    platform::describePicture(*image1, QStringLiteral("Save volume"),
                              QStringLiteral("The save dialog's picture"));
    addLabel(this, "Label4",
             QStringLiteral("Tip: Password Protected volumes use your master password."),
             twipsRect(600, 1110, 2655, 450))
        ->setWordWrap(true);

    // The tab order runs title, OK, Cancel, then the check box, not the order in which the
    // controls were created.
    QWidget::setTabOrder(titleField_, okButton);
    QWidget::setTabOrder(okButton, cancelButton);
    QWidget::setTabOrder(cancelButton, protectedBox_);
    titleField_->setFocus();
}
void SaveDialog::runOk() {
    // The path is written before the empty test, so a refused empty title leaves nothing pending
    // while the dialog stays open.
    choosePendingVolume(titleField_->text(), protectedBox_->isChecked());
    if (titleField_->text().isEmpty()) {
        platform::messageBox(this, QStringLiteral("You must type a volume title."),
                             QStringLiteral("Sorry..."));
        return;
    }
    // accept() ends exec() only after a non-empty title has been stored.
    accept();
}

void SaveDialog::runCancel() {
    cancelPendingVolume();
    reject();
}

bool SaveDialog::eventFilter(QObject* watched, QEvent* event) {
    // Other watched objects, and events other than key presses, go to the base filter unchanged.
    if (watched != titleField_ || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* const key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        runOk();
        // Returning true consumes Enter, so the field never sees it.
        return true;
    }
    // Tab moves the focus before any key reaches the field.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        return false;
    }
    const QString typed = key->text();
    // The result is true, and the key is dropped, only for a single typed character in the refused
    // set. Keys with no text, such as the arrows, or with longer text pass through to the field.
    return typed.size() == 1 && isRefusedTitleKey(typed[0]);
}

void SaveDialog::closeEvent(QCloseEvent* event) {
    // Only the window manager closes the dialog this way (it has no close
    // box): that is a Cancel.
    cancelPendingVolume();
    // The path is emptied before the base handler closes the dialog, so the caller's read after
    // exec() sees a Cancel.
    QDialog::closeEvent(event);
}

}  // namespace kob::indexing
