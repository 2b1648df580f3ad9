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
    WindowFrame frame(window);
    window.resize(300, 200);
    window.show();
    EXPECT_EQ(frame.outerSize(), QSize(300, 200) + frame.normalFrame());

    window.showMaximized();
    EXPECT_GT(frame.outerSize().width(), window.screen()->geometry().width());

    // Stored while maximised and given back, the size stays out of reach: the
    // window stays maximised rather than shrinking.
    frame.setOuterSize({400, 300});
    EXPECT_TRUE(window.isMaximized());
}

TEST(WindowSize, SettingTheOuterSizeLeavesRoomForTheFrame) {
    QWidget window;
    WindowFrame frame(window);
    frame.setOuterSize({500, 400});
    EXPECT_EQ(frame.outerSize(), QSize(500, 400));
    EXPECT_EQ(window.size(), QSize(500, 400) - frame.normalFrame());
}

}  // namespace
}  // namespace kob::platform
