#include "platform/ui/window_size.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include "platform/ui/twips.h"

namespace kob::platform {
namespace {

TEST(Twips, FifteenToThePixelAtNinetySixDotsPerInch) {
    ASSERT_DOUBLE_EQ(twipsPerPixelX(), 15.0);  // the offscreen screen has 96 dpi
    EXPECT_EQ(twipsToPixelsX(7815), 521);
    EXPECT_EQ(twipsToPixelsY(4819.5), 321);
    EXPECT_EQ(twipsRect(3960, 0, 3765, 1020), QRect(264, 0, 251, 68));
}

TEST(WindowSize, AMaximisedWindowReportsItsBordersBeyondTheScreen) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    const QSize normal = outerSize(window);
    EXPECT_EQ(normal, QSize(300, 200) + frameExtra(window));

    window.showMaximized();
    const QSize maximised = outerSize(window);
    EXPECT_GT(maximised.width(), window.screen()->geometry().width());

    // Stored while maximised and given back, the size stays out of reach: the
    // window stays maximised rather than shrinking.
    setOuterSize(window, {400, 300});
    EXPECT_TRUE(window.isMaximized());
}

TEST(WindowSize, SettingTheOuterSizeLeavesRoomForTheFrame) {
    QWidget window;
    setOuterSize(window, {500, 400});
    EXPECT_EQ(outerSize(window), QSize(500, 400));
}

}  // namespace
}  // namespace kob::platform
