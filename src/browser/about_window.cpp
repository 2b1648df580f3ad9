#include "browser/about_window.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include "browser/artwork.h"
#include "browser/picture_box.h"
#include "build_info.h"
#include "platform/ui/fonts.h"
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

PictureBox* makePicture(QWidget* parent, const QString& name, const QPixmap& picture,
                        QRect geometry) {
    auto* const box = new PictureBox(parent);
    box->setObjectName(name);
    box->setPixmap(picture);
    box->setGeometry(geometry);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A label with no background of its own, so the picture shows through.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                  Qt::Alignment alignment, QRect geometry) {
    auto* const label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // keeps the title's runs of blanks
    label->setFont(font);
    label->setAlignment(alignment);
    label->setAutoFillBackground(false);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(geometry);
    return label;
}

void setInk(QLabel& label, const QColor& ink) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ink);
    label.setPalette(palette);
}

}  // namespace

AboutWindow::AboutWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    using platform::systemFont;
    using platform::twipsRect;

    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(aboutIcon());
    setFixedSize(platform::twipsToPixelsX(kClientWidth), platform::twipsToPixelsY(kClientHeight));

    // Created back to front: the pictures first, so the labels and the button
    // lie above them.
    image1_ =
        makePicture(this, QStringLiteral("Image1"), aboutPicture(), twipsRect(0, 90, 7965, 2160));
    image2_ = makePicture(this, QStringLiteral("Image2"), aboutPictureOtherWayRound(),
                          twipsRect(-45, 45, 7965, 2160));
    image2_->hide();

    label1_ = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("K  O  B       D  E  L  V"),
                        systemFont(u"Courier New", 18, true), Qt::AlignCenter,
                        twipsRect(kLabel1Left, 165, 5970, 435));
    label3_ = makeLabel(this, QStringLiteral("Label3"),
                        u"Version " + QString::fromLatin1(kob::build::kVersion) + u" \u00b7 " +
                            QString::fromLatin1(kob::build::kCompanyName),
                        systemFont(u"Small Fonts", 5.25, true), Qt::AlignCenter,
                        twipsRect(kLabel3Left, 585, 2355, 210));
    makeLabel(
        this, QStringLiteral("Label2"),
        QStringLiteral("This program is provided as is, without warranty of any kind, express or "
                       "implied.\nYou use it at your own risk: its makers accept no liability "
                       "for any loss or damage."),
        systemFont(u"Small Fonts", 5.25), Qt::AlignLeft | Qt::AlignVCenter,
        twipsRect(105, 2160, 6360, 420));
    // Label2 lies mostly below the pictures, on the window's own colours.
    setInk(*label1_, kPictureInk);
    setInk(*label3_, kPictureInk);

    auto* const command1 = new QPushButton(QStringLiteral("OK"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(twipsRect(6600, 2040, 1215, 405));
    command1->setDefault(true);
    command1->setFocus();

    connect(image1_, &PictureBox::clicked, this, &AboutWindow::showSecondPicture);
    connect(image2_, &PictureBox::clicked, this, &AboutWindow::showFirstPicture);
    connect(command1, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutWindow::showSecondPicture() {
    image1_->hide();
    image2_->show();
    label1_->move(platform::twipsToPixelsX(kOtherWayRoundLeft), label1_->y());
    label3_->move(platform::twipsToPixelsX(kOtherWayRoundLeft), label3_->y());
}

void AboutWindow::showFirstPicture() {
    image2_->hide();
    image1_->show();
    label1_->move(platform::twipsToPixelsX(kLabel1Left), label1_->y());
    label3_->move(platform::twipsToPixelsX(kLabel3Left), label3_->y());
}

void showAboutWindow(QWidget* owner) {
    // Owned by Qt: by `owner` while open, deleted by exec() once closed, and
    // safely gone even if `owner` goes first.
    auto* const window = new AboutWindow(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

}  // namespace kob::browser
