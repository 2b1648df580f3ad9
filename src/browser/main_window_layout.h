#pragma once
// The main window's layout arithmetic, in twips (single precision, as the
// window computes it), and the horizontal scroll extent of its lists.
//
// Every distance is a multiple of the layout unit u, the width of the hidden
// button WidthDefiner (135 twips by design). The right-hand column (banner,
// title, search box and buttons) follows the right edge, the lists and
// progress bars follow the width, the progress bars and their labels stay at
// the bottom and the result list takes the height in between.

namespace kob::browser {

// What the layout reads: the window's outer size and the sizes it keeps.
struct LayoutInput {
    float width = 0;   // W: outer width
    float height = 0;  // H: outer height
    float unit = 0;    // u
    float image1Width = 0;
    float label1Width = 0;
    float command1Width = 0;
    float command2Width = 0;
    float command3Width = 0;
    float command4Width = 0;
    float command5Width = 0;
    float text1Width = 0;
    float list1Left = 0;
    float list1Height = 0;
    float progressBar1Height = 0;
    float progressBar2Height = 0;
};

// What the layout sets, in the order it sets them.
struct LayoutResult {
    float image1Left = 0;
    float label1Left = 0;
    float command3Left = 0;
    float command1Left = 0;
    float command5Left = 0;
    float text1Left = 0;
    float label3Left = 0;
    float label2Left = 0;
    float list1Width = 0;
    float command2Left = 0;
    float command4Left = 0;
    float list2Width = 0;
    float progressBar1Width = 0;
    float progressBar2Width = 0;
    float progressBar2Top = 0;
    float label5Top = 0;
    float progressBar1Top = 0;
    float label6Top = 0;
    float list2Height = 0;
};

// The smallest outer size the window keeps: 66u wide and 35.7u high.
float minimumOuterWidth(float unit);
float minimumOuterHeight(float unit);

LayoutResult layMainWindow(const LayoutInput& input);

// The horizontal extent, in pixels, of a list whose widest item text measures
// widestItem twips and whose items measure that plus blankWidth with a blank
// after them: the widest item's width (rounded to whole twips) in pixels plus
// 17, when some item with its blank is wider than the list less 2u; else 0.
int horizontalExtent(bool hasItems, float widestItem, float blankWidth, float listWidth, float unit,
                     double twipsPerPixel);

}  // namespace kob::browser
