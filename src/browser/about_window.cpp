#include "browser/about_window.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include "build_info.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"
#include "platform/ui/twips.h"

namespace kob::browser {
namespace {

// The design, in twips.
constexpr double kClientWidth = 7920;
constexpr double kClientHeight = 2580;
constexpr double kLabel1Left = 1905;
constexpr double kLabel3Left = 5445;
// Where the title and notice go while the second picture shows.
constexpr double kOtherWayRoundLeft = 0;

// The picture's ink, for the text laid over it: the picture is light whatever
// the desktop's colours, so its text must stay dark too.
const QColor kPictureInk(0x1b, 0x2f, 0x4d);

void setInk(QLabel& label, const QColor& ink) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ink);
    label.setPalette(palette);
}

}  // namespace

AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    using platform::addLabel;
    using platform::addPicture;
    using platform::systemFont;
    using platform::twipsRect;

    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(platform::aboutIcon());
    setFixedSize(platform::twipsToPixelsX(kClientWidth), platform::twipsToPixelsY(kClientHeight));

    // Created back to front: the pictures first, so the labels and the button
    // lie above them.
    firstPicture_ =
        addPicture(this, "Image1", twipsRect(0, 90, 7965, 2160), platform::aboutPicture());
    secondPicture_ = addPicture(this, "Image2", twipsRect(-45, 45, 7965, 2160),
                                platform::aboutPictureOtherWayRound());
    secondPicture_->hide();
    // A click swaps the pictures: both can be pressed.
    platform::describePicture(*firstPicture_, QStringLiteral("KOB DELV picture"),
                              QStringLiteral("Pressing it shows the picture the other way round."),
                              /*pressable=*/true);
    platform::describePicture(*secondPicture_,
                              QStringLiteral("KOB DELV picture, the other way round"),
                              QStringLiteral("Pressing it shows the first picture again."),
                              /*pressable=*/true);

    // The labels have no background of their own, so the picture shows
    // through; plain text keeps the title's runs of blanks.
    titleLabel_ = addLabel(this, "Label1", QStringLiteral("K  O  B       D  E  L  V"),
                           twipsRect(kLabel1Left, 165, 5970, 435), Qt::AlignCenter);
    titleLabel_->setFont(systemFont(u"Courier New", 18, true));
    versionLabel_ = addLabel(this, "Label3",
                             u"Version " + QString::fromLatin1(kob::build::kVersion) + u" \u00b7 " +
                                 QString::fromLatin1(kob::build::kCompanyName),
                             twipsRect(kLabel3Left, 585, 2355, 210), Qt::AlignCenter);
    versionLabel_->setFont(systemFont(u"Small Fonts", 5.25, true));
    addLabel(this, "Label2",
             QStringLiteral("This program is provided as is, without warranty of any kind, express "
                            "or implied.\nYou use it at your own risk: its makers accept no "
                            "liability for any loss or damage."),
             twipsRect(105, 2160, 6360, 420), Qt::AlignLeft | Qt::AlignVCenter)
        ->setFont(systemFont(u"Small Fonts", 5.25));
    // Label2 lies mostly below the pictures, on the window's own colours.
    setInk(*titleLabel_, kPictureInk);
    setInk(*versionLabel_, kPictureInk);

    auto* const okButton = platform::placeControl(new QPushButton(QStringLiteral("OK"), this),
                                                  "Command1", twipsRect(6600, 2040, 1215, 405));
    okButton->setDefault(true);
    okButton->setFocus();

    connect(firstPicture_, &platform::PictureBox::clicked, this, &AboutWindow::showSecondPicture);
    connect(secondPicture_, &platform::PictureBox::clicked, this, &AboutWindow::showFirstPicture);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutWindow::showSecondPicture() {
    firstPicture_->hide();
    secondPicture_->show();
    titleLabel_->move(platform::twipsToPixelsX(kOtherWayRoundLeft), titleLabel_->y());
    versionLabel_->move(platform::twipsToPixelsX(kOtherWayRoundLeft), versionLabel_->y());
}

void AboutWindow::showFirstPicture() {
    secondPicture_->hide();
    firstPicture_->show();
    titleLabel_->move(platform::twipsToPixelsX(kLabel1Left), titleLabel_->y());
    versionLabel_->move(platform::twipsToPixelsX(kLabel3Left), versionLabel_->y());
}

void showAboutWindow(QWidget* owner) {
    // Owned by Qt: by `owner` while open, deleted by exec() once closed, and
    // safely gone even if `owner` goes first.
    auto* const window = new AboutWindow(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

}  // namespace kob::browser
