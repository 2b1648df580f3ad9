// The About window: its design (in pixels at 96 dots per inch), the picture
// that swaps when clicked, text that stays readable over the pictures, and
// closing. With KOB_SCREENSHOT_DIR set, the window is saved there as PNG files
// in both states.

#include "browser/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/ui/artwork.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/twips.h"

namespace kob::browser {
namespace {

using platform::aboutIcon;
using platform::aboutPicture;
using platform::aboutPictureOtherWayRound;
using platform::PictureBox;

// Each test gets a fresh AboutWindow in window_. Helpers find its controls by object name,
// simulate clicks, check the design state and optionally save screenshots.
class AboutWindowTest : public ::testing::Test {
protected:
    // 15 twips per pixel is 1440 twips per inch divided by 96 dots per inch. At any other ratio
    // the pixel geometries below would not match, so the tests stop here.
    void SetUp() override {
        // The design's pixel values hold at the usual 96 dots per inch.
        ASSERT_DOUBLE_EQ(platform::twipsPerPixelX(), 15.0);
        ASSERT_DOUBLE_EQ(platform::twipsPerPixelY(), 15.0);
    }

    template <typename Widget>
    Widget& control(const char* name) {
        auto* const found = window_.findChild<Widget*>(QString::fromLatin1(name));
        // Throwing instead of returning null makes a missing control fail the test with its name,
        // rather than crash on a null reference.
        if (found == nullptr) {
            throw std::runtime_error(std::string("no control ") + name);
        }
        return *found;
    }

    PictureBox& image1() { return control<PictureBox>("Image1"); }
    PictureBox& image2() { return control<PictureBox>("Image2"); }
    QLabel& label1() { return control<QLabel>("Label1"); }
    QLabel& label2() { return control<QLabel>("Label2"); }
    QLabel& label3() { return control<QLabel>("Label3"); }
    QPushButton& command1() { return control<QPushButton>("Command1"); }

    // A left click as the window system delivers it: to whatever lies on
    // top at that point.
    void clickAt(QPoint point) {
        // childAt returns the topmost child, so a click over a label lands on the label and not on
        // the picture beneath it.
        QWidget* const target = window_.childAt(point);
        ASSERT_NE(target, nullptr);
        // Press and release carry the target's own coordinates and the global position, as a real
        // click would.
        const QPointF local = target->mapFrom(&window_, QPointF(point));
        const QPointF global = window_.mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers at once, so the swap has happened when clickAt returns.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }

    void expectDesignState() {
        // isVisibleTo works before the window is shown, so this state can be checked right after
        // construction.
        EXPECT_TRUE(image1().isVisibleTo(&window_));
        EXPECT_FALSE(image2().isVisibleTo(&window_));
        EXPECT_EQ(label1().geometry(), QRect(127, 11, 398, 29));
        EXPECT_EQ(label3().geometry(), QRect(363, 39, 157, 14));
    }

    void saveScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("KOB_SCREENSHOT_DIR");
        // Screenshots are saved only when the variable is set; mkpath creates the folder if
        // needed.
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(window_.grab().save(QDir(folder).filePath(name), "PNG"));
        }
    }

    AboutWindow window_;
};

TEST_F(AboutWindowTest, IsLaidOutAsDesigned) {
    EXPECT_EQ(window_.objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(window_.windowIcon().cacheKey(), aboutIcon().cacheKey());
    // Equal minimum and maximum sizes fix the window at 528 by 172.
    EXPECT_EQ(window_.minimumSize(), QSize(528, 172));
    EXPECT_EQ(window_.maximumSize(), QSize(528, 172));
    const Qt::WindowFlags flags = window_.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Both pictures are 531 wide, wider than the 528-pixel window. The second sits 3 pixels up and
    // to the left.
    EXPECT_EQ(image1().geometry(), QRect(0, 6, 531, 144));
    EXPECT_EQ(image2().geometry(), QRect(-3, 3, 531, 144));
    EXPECT_EQ(image1().pixmap().cacheKey(), aboutPicture().cacheKey());
    EXPECT_EQ(image2().pixmap().cacheKey(), aboutPictureOtherWayRound().cacheKey());
    EXPECT_TRUE(image1().hasScaledContents());
    expectDesignState();
    EXPECT_EQ(label2().geometry(), QRect(7, 144, 424, 28));
    EXPECT_EQ(command1().geometry(), QRect(440, 136, 81, 27));

    EXPECT_EQ(label1().text(), QStringLiteral("K  O  B       D  E  L  V"));
    EXPECT_EQ(command1().text(), QStringLiteral("OK"));
    EXPECT_EQ(label1().alignment(), Qt::AlignCenter);
    EXPECT_EQ(label3().alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label2().alignment().testFlag(Qt::AlignLeft));
    EXPECT_TRUE(label1().font().bold());
    EXPECT_DOUBLE_EQ(label1().font().pointSizeF(), 18.0);
    EXPECT_TRUE(label3().font().bold());
    EXPECT_DOUBLE_EQ(label3().font().pointSizeF(), 5.25);
    EXPECT_FALSE(label2().font().bold());
    EXPECT_DOUBLE_EQ(label2().font().pointSizeF(), 5.25);
    EXPECT_EQ(label2().text().count(QLatin1Char('\n')), 1);

    // Only the button takes the focus.
    for (const QWidget* const child : window_.findChildren<QWidget*>()) {
        EXPECT_EQ(child->focusPolicy() == Qt::NoFocus, child != &command1())
            << child->objectName().toStdString();
    }
}

TEST_F(AboutWindowTest, EveryTextFitsItsControl) {
    // Each line must fit the label's width, and all lines together its height. Label2 has two
    // lines, so twice the font height must be at most 28.
    for (QLabel* const label : {&label1(), &label2(), &label3()}) {
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), label->width())
                << label->objectName().toStdString() << ": " << line.toStdString();
        }
        EXPECT_LE(metrics.height() * lines.size(), label->height())
            << label->objectName().toStdString();
    }
}

TEST_F(AboutWindowTest, ClicksOnThePictureSwapItAndBack) {
    // Showing the window makes isVisible and childAt reflect real visibility.
    window_.show();
    // The labels lie above the picture; around them the picture takes the click.
    EXPECT_EQ(window_.childAt(QPoint(300, 25)), &label1());
    ASSERT_EQ(window_.childAt(QPoint(200, 100)), &image1());

    clickAt(QPoint(200, 100));
    EXPECT_FALSE(image1().isVisible());
    EXPECT_TRUE(image2().isVisible());
    // After the swap the labels move to the left edge and keep their heights on the window.
    EXPECT_EQ(label1().pos(), QPoint(0, 11));
    EXPECT_EQ(label3().pos(), QPoint(0, 39));
    EXPECT_EQ(window_.childAt(QPoint(200, 100)), &image2());
    saveScreenshot(QStringLiteral("about-window-second-picture.png"));

    // The second click lands on Image2, which now lies on top, and swaps back.
    clickAt(QPoint(200, 100));
    expectDesignState();
    saveScreenshot(QStringLiteral("about-window.png"));
}

// The title and the notice sit where their picture is calm and light, so
// that the dark text reads in both states.
TEST_F(AboutWindowTest, TextLiesOnTheCalmSideOfEachPicture) {
    const auto darkestUnderText = [this](const QLabel& label, const PictureBox& picture) {
        const QImage image = picture.pixmap().toImage();
        // The text's bounding box within the label is moved into picture coordinates. For Label1
        // at (127, 11) over Image1 at (0, 6), the offset is (127, 5).
        const QRect text =
            QFontMetrics(label.font())
                .boundingRect(label.contentsRect(), static_cast<int>(label.alignment().toInt()),
                              label.text())
                .translated(label.pos() - picture.pos());
        int darkest = 255;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                // qGray runs from 0 (black) to 255 (white), and the darkest pixel under the text
                // must be at least 175.
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
        }
        return darkest;
    };
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state == 0 ? "first picture" : "second picture");
        const PictureBox& picture = state == 0 ? image1() : image2();
        EXPECT_GE(darkestUnderText(label1(), picture), 175);
        EXPECT_GE(darkestUnderText(label3(), picture), 175);
        // Switches to the second picture after the first pass, so the second pass measures Image2
        // with the labels at their moved positions.
        window_.showSecondPicture();
    }
}

TEST_F(AboutWindowTest, OkCloses) {
    window_.show();
    command1().click();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.result(), QDialog::Accepted);
}

// Ends any About window a failed test left open, so that exec() returns.
void closeAboutWindows() {
    // Closing the window lets showAboutWindow return, so a failed check cannot hang the test.
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (qobject_cast<AboutWindow*>(window) != nullptr) {
            window->close();
        }
    }
}

// Each opening is a new window, centred on its owner, and starts from the
// design, however the last one was left.
TEST(ShowAboutWindow, EveryOpeningStartsAsDesigned) {
    QWidget owner;
    // The owner's geometry gives a centre that each opening is checked against.
    owner.setGeometry(100, 80, 600, 400);
    owner.show();

    QPointer<AboutWindow> firstWindow;
    int openings = 0;
    // This runs from the timer while showAboutWindow waits for the window to close, inspects the
    // active modal window, then closes it.
    const auto inspectAndClose = [&] {
        auto* const window = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
        ++openings;
        if (window == nullptr) {
            ADD_FAILURE() << "no About window open";
            closeAboutWindows();
            return;
        }
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->parentWidget(), &owner);
        EXPECT_EQ(window->geometry().center(), owner.geometry().center());
        auto* const image1 = window->findChild<PictureBox*>(QStringLiteral("Image1"));
        auto* const label1 = window->findChild<QLabel*>(QStringLiteral("Label1"));
        if (image1 == nullptr || label1 == nullptr) {
            ADD_FAILURE() << "controls missing";
            window->close();
            return;
        }
        EXPECT_TRUE(image1->isVisible());
        EXPECT_EQ(label1->x(), 127);
        // The first window is left showing its second picture, to prove that the next opening
        // starts from the design anyway.
        if (openings == 1) {
            firstWindow = window;
            window->showSecondPicture();
            EXPECT_FALSE(image1->isVisible());
        }
        window->close();  // as the close box does
    };

    // The timer is queued before the call that waits, so it fires once the window's modal loop
    // runs.
    QTimer::singleShot(0, &owner, inspectAndClose);
    showAboutWindow(&owner);
    EXPECT_EQ(openings, 1);
    // QPointer becomes null when its object is deleted, so this shows that the closed window was
    // destroyed.
    EXPECT_TRUE(firstWindow.isNull()) << "the window is discarded once closed";

    QTimer::singleShot(0, &owner, inspectAndClose);
    // A second opening must again show Image1, with Label1 at x 127.
    showAboutWindow(&owner);
    EXPECT_EQ(openings, 2);
}

}  // namespace
}  // namespace kob::browser
