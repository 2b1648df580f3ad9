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

#include "browser/artwork.h"
#include "browser/main_window.h"
#include "platform/event_loop.h"
#include "platform/message_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/design_placement.h"
#include "platform/ui/fonts.h"
#include "platform/ui/twips.h"
#include "protection/password_check.h"

namespace kob::protection {
namespace {

// The design, in twips.
constexpr double kClientWidth = 4680;
constexpr double kClientHeight = 1875;
constexpr double kLabel1Right = 240 + 1200;  // where the password field begins

using platform::placeControl;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* const label = placeControl(new QLabel(caption, parent), name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLineEdit* makePasswordField(QWidget* parent, const char* name, QRect geometry, const QFont& font) {
    auto* const field = placeControl(new QLineEdit(parent), name, geometry);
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

PasswordDialog::PasswordDialog(catalog::Settings& settings, browser::MainWindow& owner)
    // A title bar without a close box or system menu.
    : DialogWithoutDefault(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      owner_(owner) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setWindowIcon(browser::passwordIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    setFixedSize(platform::twipsToPixelsX(kClientWidth), platform::twipsToPixelsY(kClientHeight));
    setModal(true);
    createControls();
    owner_.setPasswordFieldSource([this] { return text1_->text(); });
}

PasswordDialog::~PasswordDialog() {
    owner_.setPasswordFieldSource([] { return QString(); });
}

void PasswordDialog::createControls() {
    using platform::twipsRect;

    // Sizes itself to its caption; its right edge stays where the field begins.
    auto* const label1 = makeLabel(this, "Label1", QStringLiteral("Enter Password: "),
                                   twipsRect(240, 285, 1200, 195));
    const int captionWidth = QFontMetrics(label1->font()).horizontalAdvance(label1->text());
    const int right = platform::twipsToPixelsX(kLabel1Right);
    label1->setGeometry(right - captionWidth, label1->y(), captionWidth,
                        QFontMetrics(label1->font()).height());
    text1_ = makePasswordField(this, "Text1", twipsRect(1440, 240, 3015, 285),
                               platform::systemFont(u"MS Sans Serif", 9.75, true));
    connect(text1_, &QLineEdit::returnPressed, this, &PasswordDialog::runOk);

    auto* const frame1 = placeControl(new QGroupBox(QStringLiteral("      Change Password"), this),
                                      "Frame1", twipsRect(120, 720, 3135, 1035));
    check1_ = placeControl(new QCheckBox(frame1), "Check1", twipsRect(150, 0, 195, 195));
    placeOverCaptionBlanks(*check1_, *frame1);
    connect(check1_, &QCheckBox::toggled, this, &PasswordDialog::setNewPasswordEnabled);
    const QFont newPasswordFont = platform::systemFont(u"MS Sans Serif", 9.75);
    label2_ =
        makeLabel(frame1, "Label2", QStringLiteral("Password: "), twipsRect(60, 285, 900, 225));
    text2_ = makePasswordField(frame1, "Text2", twipsRect(960, 255, 2025, 285), newPasswordFont);
    label3_ =
        makeLabel(frame1, "Label3", QStringLiteral("Re-enter: "), twipsRect(60, 645, 900, 225));
    text3_ = makePasswordField(frame1, "Text3", twipsRect(960, 615, 2025, 285), newPasswordFont);
    setNewPasswordEnabled(false);

    // Neither button is the default: Enter on a focused button does nothing.
    auto* const command1 =
        placeControl(platform::CommandButton::withoutDefault(QStringLiteral("OK"), this),
                     "Command1", twipsRect(3480, 840, 1095, 375));
    connect(command1, &QPushButton::clicked, this, &PasswordDialog::runOk);
    auto* const command2 =
        placeControl(platform::CommandButton::withoutDefault(QStringLiteral("Cancel"), this),
                     "Command2", twipsRect(3480, 1320, 1095, 375));
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);

    QWidget::setTabOrder(text1_, check1_);
    QWidget::setTabOrder(check1_, text2_);
    QWidget::setTabOrder(text2_, text3_);
    QWidget::setTabOrder(text3_, command1);
    QWidget::setTabOrder(command1, command2);
    text1_->setFocus();
}

void PasswordDialog::setNewPasswordEnabled(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(label2_), static_cast<QWidget*>(text2_),
                             static_cast<QWidget*>(label3_), static_cast<QWidget*>(text3_)}) {
        control->setEnabled(enabled);
    }
}

void PasswordDialog::runOk() {
    const OkDecision decision =
        decideOk(settings_.MasterPassword(),
                 {text1_->text(), check1_->isChecked(), text2_->text(), text3_->text()});
    if (decision.refusal) {
        platform::messageBox(decision.refusal->text, decision.refusal->title);
        if (decision.refusal->emptyNewPasswordFields) {
            text2_->clear();
            text3_->clear();
        }
        return;
    }
    if (decision.storeNewPassword) {
        // A new password that cannot be stored leaves the stored one, which
        // the reload below reads back.
        settings_.SaveSettingsNewPassword(text2_->text(), owner_.outerSizeTwips());
    }
    owner_.Form_Load();  // lists the protected volumes while Text1 holds the master password
    platform::yieldToEventLoop();
    accept();
}

void showPasswordDialog(catalog::Settings& settings, browser::MainWindow& owner) {
    PasswordDialog dialog(settings, owner);
    dialog.exec();
}

}  // namespace kob::protection
