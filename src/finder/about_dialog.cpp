// The About box's module (see about_module.h and about_box.h).

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <memory>
#include <type_traits>

#include "about_module.h"
#include "artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"

namespace kob::finder {
namespace {

constexpr int kTwipsPerPixel = 15;

int pixels(int twips) {
    // Rounds to the nearest pixel, halves upward: 3750 twips give (3750 + 7) / 15 = 250 pixels,
    // and 2100 give 140.
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A design rectangle in twips, at the control's own twips to the pixel.
QRect designRect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

QImage artworkImage() {
    QImage image(kArtworkSize, kArtworkSize, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const std::uint32_t colour : artworkPalette()) {
        // Each 0xRRGGBB colour gets a full alpha byte, so the indexed image's colour table is
        // opaque ARGB.
        colours.append(0xFF000000U | colour);
    }
    image.setColorTable(colours);
    const auto& rows = artworkPixels();
    for (int y = 0; y < kArtworkSize; ++y) {
        for (int x = 0; x < kArtworkSize; ++x) {
            image.setPixel(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
        }
    }
    return image;
}

// The box refuses Esc: it has no cancel button; the close box and Close end it.
class AboutDialog final : public QDialog {
public:
    AboutDialog() {
        setObjectName(QStringLiteral("About"));
        setWindowTitle(QStringLiteral("About Author"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        setWindowIcon(QIcon(QPixmap::fromImage(artworkImage())));
        setFixedSize(pixels(3750), pixels(2100));

        auto* title = platform::addLabel(this, "Label1", QStringLiteral("Ferret ActiveX Control"),
                                         designRect(510, 240, 2805, 240), Qt::AlignCenter);
        // The design font, mapped to an installed one of its widths.
        QFont font = platform::systemFont(u"MS Sans Serif", 9.75, true);
        // The title label alone gets the bold, underlined design font and a navy text colour. The
        // other labels keep the dialog's font.
        font.setUnderline(true);
        title->setFont(font);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        title->setPalette(palette);
        // Resizes the title label to its content in the new font rather than keeping the design
        // rectangle's size.
        title->adjustSize();
        platform::addAutoSizedLabel(this, "Label2",
                                    QStringLiteral("Written by the KOB DELV developers"),
                                    designRect(1080, 600, 1590, 195));
        platform::addAutoSizedLabel(this, "Label3",
                                    QStringLiteral("Comments and bugs: see the KOB DELV README"),
                                    designRect(840, 1200, 2175, 195));
        // Labels take no focus, so Tab and the initial focus can only rest on the Close button.
        for (QLabel* label : findChildren<QLabel*>()) {
            label->setFocusPolicy(Qt::NoFocus);
        }

        auto* close = platform::placeControl(new QPushButton(QStringLiteral("&Close"), this),
                                             "Command1", designRect(1440, 1560, 975, 375));
        close->setDefault(true);  // Enter, like the space bar, presses it
        close->setFocus();
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();  // no cancel button: Esc does nothing
            return;
        }
        // Every other key, Enter included, goes to QDialog's own handling, which presses the
        // default button.
        QDialog::keyPressEvent(event);
    }
};

// Set only while exec() runs. A second call made from within that event loop finds the box and
// raises it instead of nesting another.
AboutDialog* openBox = nullptr;  // the one box of this thread while it is open

com::HRESULT showBox() {
    // The exported entry point repeats the check, so no widget is built without a QApplication,
    // whoever calls it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return com::E_UNEXPECTED;
    }
    if (openBox != nullptr) {
        openBox->raise();
        openBox->activateWindow();
        return com::S_OK;
    }
    // The unique_ptr destroys the box when showBox returns, so each call makes a fresh one.
    // openBox is cleared right after exec(), so it never outlives the box.
    const auto box = std::make_unique<AboutDialog>();
    openBox = box.get();
    box->exec();
    openBox = nullptr;
    return com::S_OK;
}

}  // namespace
}  // namespace kob::finder

// C linkage and default visibility keep the name the control library looks up through kShowEntry.
// The static_assert stops the build if this signature ever differs from ShowFunction.
extern "C" __attribute__((visibility("default"))) kob::com::HRESULT KobFerretShowAbout() {
    static_assert(
        std::is_same_v<decltype(&KobFerretShowAbout), kob::finder::about_module::ShowFunction>);
    return kob::finder::showBox();
}
