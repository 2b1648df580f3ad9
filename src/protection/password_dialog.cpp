#include "protection/password_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "platform/event_loop.h"
#include "platform/message_box.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"
#include "platform/ui/twips.h"
#include "protection/password_check.h"

namespace kob::protection {
namespace {

// The design, in twips.
constexpr double kClientWidth = 4680;
constexpr double kClientHeight = 1875;
constexpr double kLabel1Right = 240 + 1200;  // where the password field begins

using platform::addButtonWithoutDefault;
using platform::placeControl;

// The labels sit right-aligned against their fields, on the frame's colours.
QLabel* addFieldLabel(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* const label =
        platform::addLabel(parent, name, caption, place, Qt::AlignRight | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLineEdit* makePasswordField(QWidget* parent, const char* name, QRect geometry, const QFont& font) {
    auto* const field = platform::addTextBox(parent, name, geometry);
    field->setEchoMode(QLineEdit::Password);
    field->setFont(font);
    return field;
}

// The check box sits on the frame's top edge, over the blanks that open its
// caption. Where the caption lies and how wide its blanks are depends on the
// style and the font, so the box is centred on them as drawn.
void placeOverCaptionBlanks(QCheckBox& box, const QGroupBox& frame) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.textAlignment = frame.alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect caption = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxLabel, &frame);
    const qsizetype blanks = frame.title().size() - QStringView(frame.title()).trimmed().size();
    const int blanksWidth = QFontMetrics(frame.font()).horizontalAdvance(QString(blanks, u' '));
    const QSize indicator(frame.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box),
                          frame.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &box));
    // Leave at least one pixel between the box and the caption's first letter.
    const int left = std::min(caption.left() + (blanksWidth - indicator.width()) / 2,
                              caption.left() + blanksWidth - indicator.width() - 1);
    box.setGeometry(
        QRect(QPoint(std::max(left, 0), std::max(caption.center().y() - indicator.height() / 2, 0)),
              indicator));
}

}  // namespace

PasswordDialog::PasswordDialog(catalog::Settings& settings, PasswordDialogOwner& owner)
    // A title bar without a close box or system menu.
    : DialogWithoutDefault(&owner.window(),
                           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      owner_(owner) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setWindowIcon(platform::passwordIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    setFixedSize(platform::twipsToPixelsX(kClientWidth), platform::twipsToPixelsY(kClientHeight));
    setModal(true);
    createControls();
    owner_.setPasswordFieldSource([this] { return passwordField_->text(); });
}

PasswordDialog::~PasswordDialog() {
    owner_.setPasswordFieldSource([] { return QString(); });
}

void PasswordDialog::createControls() {
    using platform::twipsRect;

    // Sizes itself to its caption; its right edge stays where the field begins.
    auto* const label1 = addFieldLabel(this, "Label1", QStringLiteral("Enter Password: "),
                                       twipsRect(240, 285, 1200, 195));
    const int captionWidth = QFontMetrics(label1->font()).horizontalAdvance(label1->text());
    const int right = platform::twipsToPixelsX(kLabel1Right);
    label1->setGeometry(right - captionWidth, label1->y(), captionWidth,
                        QFontMetrics(label1->font()).height());
    passwordField_ = makePasswordField(this, "Text1", twipsRect(1440, 240, 3015, 285),
                                       platform::systemFont(u"MS Sans Serif", 9.75, true));
    connect(passwordField_, &QLineEdit::returnPressed, this, &PasswordDialog::runOk);
    platform::nameAfterLabel(*passwordField_, *label1);

    auto* const frame1 = placeControl(new QGroupBox(QStringLiteral("      Change Password"), this),
                                      "Frame1", twipsRect(120, 720, 3135, 1035));
    changePasswordBox_ = placeControl(new QCheckBox(frame1), "Check1", twipsRect(150, 0, 195, 195));
    placeOverCaptionBlanks(*changePasswordBox_, *frame1);
    // The box sits over the frame's caption, which names both.
    const QString changePassword = frame1->title().trimmed();
    frame1->setAccessibleName(changePassword);
    changePasswordBox_->setAccessibleName(changePassword);
    connect(changePasswordBox_, &QCheckBox::toggled, this, &PasswordDialog::setNewPasswordEnabled);
    const QFont newPasswordFont = platform::systemFont(u"MS Sans Serif", 9.75);
    newPasswordLabel_ =
        addFieldLabel(frame1, "Label2", QStringLiteral("Password: "), twipsRect(60, 285, 900, 225));
    newPasswordField_ =
        makePasswordField(frame1, "Text2", twipsRect(960, 255, 2025, 285), newPasswordFont);
    reenterLabel_ =
        addFieldLabel(frame1, "Label3", QStringLiteral("Re-enter: "), twipsRect(60, 645, 900, 225));
    reenterField_ =
        makePasswordField(frame1, "Text3", twipsRect(960, 615, 2025, 285), newPasswordFont);
    platform::nameAfterLabel(*newPasswordField_, *newPasswordLabel_);
    platform::nameAfterLabel(*reenterField_, *reenterLabel_);
    setNewPasswordEnabled(false);

    // Neither button is the default: Enter on a focused button does nothing.
    auto* const okButton = addButtonWithoutDefault(this, "Command1", QStringLiteral("OK"),
                                                   twipsRect(3480, 840, 1095, 375));
    connect(okButton, &QPushButton::clicked, this, &PasswordDialog::runOk);
    auto* const cancelButton = addButtonWithoutDefault(this, "Command2", QStringLiteral("Cancel"),
                                                       twipsRect(3480, 1320, 1095, 375));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    QWidget::setTabOrder(passwordField_, changePasswordBox_);
    QWidget::setTabOrder(changePasswordBox_, newPasswordField_);
    QWidget::setTabOrder(newPasswordField_, reenterField_);
    QWidget::setTabOrder(reenterField_, okButton);
    QWidget::setTabOrder(okButton, cancelButton);
    passwordField_->setFocus();
}

void PasswordDialog::setNewPasswordEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(newPasswordLabel_), static_cast<QWidget*>(newPasswordField_),
          static_cast<QWidget*>(reenterLabel_), static_cast<QWidget*>(reenterField_)}) {
        control->setEnabled(enabled);
    }
}

void PasswordDialog::runOk() {
    const OkDecision decision = decideOk(settings_.MasterPassword(),
                                         {passwordField_->text(), changePasswordBox_->isChecked(),
                                          newPasswordField_->text(), reenterField_->text()});
    if (decision.refusal) {
        platform::messageBox(this, decision.refusal->text, decision.refusal->title);
        if (decision.refusal->emptyNewPasswordFields) {
            newPasswordField_->clear();
            reenterField_->clear();
        }
        return;
    }
    if (decision.storeNewPassword) {
        // A new password that cannot be stored leaves the stored one, which
        // the reload below reads back.
        settings_.SaveSettingsNewPassword(newPasswordField_->text(), owner_.outerSizeTwips());
    }
    owner_.reloadVolumeList();  // lists the protected volumes while Text1 holds the master password
    platform::yieldToEventLoop();
    accept();
}

void showPasswordDialog(catalog::Settings& settings, PasswordDialogOwner& owner) {
    PasswordDialog dialog(settings, owner);
    dialog.exec();
}

}  // namespace kob::protection
