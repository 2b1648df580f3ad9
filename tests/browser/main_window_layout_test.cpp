/*
 * Checks the window layout arithmetic without any widgets. layMainWindow turns a LayoutInput into
 * control positions and sizes, given the window size, a unit and the control sizes in twips.
 * horizontalExtent decides whether the result list needs a horizontal scroll width and how wide it
 * is. Every expected value is a fixed number traced for one design, where u is 135.
 */
#include "browser/main_window_layout.h"

#include <gtest/gtest.h>

namespace kob::browser {
namespace {

// For u = 135 the minimum outer size is 8910 by 4819.5 twips. The window test
// ASizeBelowTheMinimumIsRaised expects a too-small saved size to be raised to these same figures.
TEST(MainWindowLayout, AtTheMinimumSize) {
    LayoutInput in;
    in.unit = 135;
    in.width = minimumOuterWidth(in.unit);
    in.height = minimumOuterHeight(in.unit);
    in.image1Width = 3765;
    in.label1Width = 3735;
    in.command1Width = 1335;
    in.command2Width = 1485;
    in.command3Width = 855;
    in.command4Width = 1485;
    in.command5Width = 1335;
    in.text1Width = 2295;
    in.list1Left = 120;
    in.list1Height = 2085;
    in.progressBar1Height = 240;
    in.progressBar2Height = 240;
    EXPECT_FLOAT_EQ(in.width, 8910);
    EXPECT_FLOAT_EQ(in.height, 4819.5F);

    const LayoutResult out = layMainWindow(in);
    EXPECT_FLOAT_EQ(out.image1Left, 4942.5F);
    EXPECT_FLOAT_EQ(out.command1Left, 7305);
    EXPECT_FLOAT_EQ(out.command5Left, 7305);
    EXPECT_FLOAT_EQ(out.text1Left, 4929);
    EXPECT_FLOAT_EQ(out.label3Left, 4929);
    EXPECT_FLOAT_EQ(out.list1Width, 4713);
    // Command2's right edge sits 13.5 twips inside List1's right edge, which is 120 + 4713 = 4833.
    // Its left is therefore 4833 - 1485 - 13.5 = 3334.5.
    EXPECT_FLOAT_EQ(out.command2Left, 120 + 4713 - 1485 - 13.5F);
    EXPECT_FLOAT_EQ(out.command4Left, out.command2Left - 1485 - 94.5F);
    EXPECT_FLOAT_EQ(out.list2Width, 8545.5F);
    EXPECT_FLOAT_EQ(out.progressBar1Width, 8532);
    EXPECT_FLOAT_EQ(out.progressBar2Top, 3931.5F);
    EXPECT_FLOAT_EQ(out.label5Top, 3702);
    EXPECT_FLOAT_EQ(out.progressBar1Top, 3421.5F);
    EXPECT_FLOAT_EQ(out.label6Top, 3192);
    EXPECT_FLOAT_EQ(out.list2Height, 418.5F);
}

// The extent is 0, meaning no scroll bar, when the list is empty or when the widest item plus one
// blank still fits. Otherwise it is the widest item in pixels plus 17.
TEST(MainWindowLayout, HorizontalExtentComesFromTheWidestItem) {
    struct Case {
        bool hasItems;
        float widest;
        float listWidth;
        int extent;
    };
    // u = 135, a blank measures 45 twips, 15 twips to the pixel.
    const Case cases[] = {
        {false, 0, 3000, 0},      // empty list: no scroll bar
        {true, 4500, 3000, 317},  // 4500 / 15 + 17
        {true, 2685, 3000, 0},    // 2685 + 45 == 3000 - 270: still fits
        {true, 2686, 3000, 196},  // one twip more: 2686 / 15 + 17 = 196.07
    };
    // The last two cases straddle the boundary. 2685 + 45 = 2730 fits exactly, and one twip more
    // gives a nonzero extent.
    for (const Case& c : cases) {
        EXPECT_EQ(horizontalExtent(c.hasItems, c.widest, 45, c.listWidth, 135, 15), c.extent)
            << c.widest;
    }
}

}  // namespace
}  // namespace kob::browser
