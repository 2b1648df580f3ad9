/*
 * Turns the window's outer size and the sizes of its fixed controls into the edges, widths and
 * tops the main window sets, and decides whether a list needs a horizontal scroll extent. Each
 * function depends only on its arguments, with no shared state.
 */
#include "main_window_layout.h"

#include <cmath>

namespace kob::browser {

float minimumOuterWidth(float unit) {
    return 66 * unit;
}
float minimumOuterHeight(float unit) {
    return 35.7F * unit;
}

LayoutResult layMainWindow(const LayoutInput& in) {
    const float w = in.width;
    const float h = in.height;
    const float u = in.unit;
    LayoutResult out;
    out.image1Left = w - in.image1Width - 1.5F * u;
    out.label1Left = w - in.label1Width - 1.5F * u;
    out.command3Left = w - in.command3Width - 2 * u;
    out.command1Left = w - in.command1Width - 2 * u;
    out.command5Left = w - in.command5Width - 2 * u;
    // Text1 sits 0.6u left of Command1: with W 9000, u 135, Command1 1200 and Text1 3000 wide,
    // Command1 starts at 7530 and Text1 at 9000 - 1200 - 3000 - 351 = 4449, ending at 7449.
    out.text1Left = w - in.command1Width - in.text1Width - 2.6F * u;
    out.label3Left = out.text1Left;
    out.label2Left = out.text1Left;
    out.list1Width = w - in.command1Width - in.text1Width - 4.2F * u;
    out.command2Left = in.list1Left + out.list1Width - in.command2Width - 0.1F * u;
    out.command4Left = out.command2Left - in.command4Width - 0.7F * u;
    out.list2Width = w - 2.7F * u;
    out.progressBar1Width = w - 2.8F * u;
    out.progressBar2Width = out.progressBar1Width;
    out.progressBar2Top = h - in.progressBar2Height - 4.8F * u;
    out.label5Top = out.progressBar2Top - 1.7F * u;
    out.progressBar1Top = out.progressBar2Top - in.progressBar1Height - 2 * u;
    out.label6Top = out.progressBar1Top - 1.7F * u;
    // The result list takes the height left over: with H 8000, both bars 300 high, List1 1500 and
    // u 135, it gets 8000 - 600 - 1500 - 1836 = 4064 twips.
    out.list2Height = h - 2 * in.progressBar1Height - in.list1Height - 13.6F * u;
    return out;
}

int horizontalExtent(bool hasItems, float widestItem, float blankWidth, float listWidth, float unit,
                     double twipsPerPixel) {
    // An empty list, or a widest item whose blank still fits within the list less 2u, gets 0,
    // meaning no scroll extent.
    if (!hasItems || widestItem + blankWidth <= listWidth - 2 * unit) {
        return 0;
    }
    const double widest = std::round(static_cast<double>(widestItem));
    // The 17 pixels are added after the conversion: 2999.6 twips rounds to 3000, which is 200
    // pixels at 15 twips per pixel, so the extent is 217.
    return static_cast<int>(std::lround(widest / twipsPerPixel + 17));
}

}  // namespace kob::browser
