#include "indexing/save_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "browser/artwork.h"
#include "browser/picture_box.h"
#include "indexing/pending_volume.h"
#include "platform/message_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/design_placement.h"
#include "platform/ui/fonts.h"
#include "platform/ui/twips.h"

namespace kob::indexing {
SaveDialog::SaveDialog(QWidget* owner)
    // A title bar without a close box or system menu; a dialog with an owner
    // has no taskbar entry of its own.
    : DialogWithoutDefault(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    using platform::placeControl;
    using platform::twipsRect;
    setObjectName(QStringLiteral("frmSaveDialog"));
    setWindowTitle(QStringLiteral("Ready To Write Volume..."));
    setWindowIcon(browser::saveIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    setFixedSize(platform::twipsToPixelsX(4680), platform::twipsToPixelsY(1650));
    setModal(true);

    auto* const label1 = placeControl(new QLabel(QStringLiteral("Volume Title: "), this), "Label1",
                                      twipsRect(120, 150, 1065, 225));
    label1->setTextFormat(Qt::PlainText);
    label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    text1_ = placeControl(new QLineEdit(this), "Text1", twipsRect(1185, 120, 3390, 285));
    text1_->installEventFilter(this);
    check1_ = placeControl(new QCheckBox(QStringLiteral("Password Protected"), this), "Check1",
                           twipsRect(270, 600, 2925, 315));
    // Neither button answers Enter or Escape by itself.
    auto* const command1 =
        placeControl(platform::CommandButton::withoutDefault(QStringLiteral("OK"), this),
                     "Command1", twipsRect(3360, 615, 1215, 375));
    connect(command1, &QPushButton::clicked, this, &SaveDialog::runOk);
    auto* const command2 =
        placeControl(platform::CommandButton::withoutDefault(QStringLiteral("Cancel"), this),
                     "Command2", twipsRect(3360, 1140, 1215, 375));
    connect(command2, &QPushButton::clicked, this, &SaveDialog::runCancel);
    placeControl(new browser::PictureBox(this), "Image1", twipsRect(120, 1080, 480, 480))
        ->setPixmap(browser::saveIcon().pixmap(32, 32));
    auto* const label4 = placeControl(
        new QLabel(QStringLiteral("Tip: Password Protected volumes use your master password."),
                   this),
        "Label4", twipsRect(600, 1110, 2655, 450));
    label4->setTextFormat(Qt::PlainText);
    label4->setWordWrap(true);
    label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QWidget::setTabOrder(text1_, command1);
    QWidget::setTabOrder(command1, command2);
    QWidget::setTabOrder(command2, check1_);
    text1_->setFocus();
}

void SaveDialog::runOk() {
    choosePendingVolume(text1_->text(), check1_->isChecked());
    if (text1_->text().isEmpty()) {
        platform::messageBox(QStringLiteral("You must type a volume title."),
                             QStringLiteral("Sorry..."));
        return;
    }
    accept();
}

void SaveDialog::runCancel() {
    cancelPendingVolume();
    reject();
}

bool SaveDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text1_ || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* const key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        runOk();
        return true;
    }
    // Tab moves the focus before any key reaches the field.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        return false;
    }
    const QString typed = key->text();
    return typed.size() == 1 && isRefusedTitleKey(typed[0]);
}

void SaveDialog::closeEvent(QCloseEvent* event) {
    // Only the window manager closes the dialog this way (it has no close
    // box): that is a Cancel.
    cancelPendingVolume();
    QDialog::closeEvent(event);
}

}  // namespace kob::indexing
