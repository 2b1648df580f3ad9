#include "platform/ui/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace kob::platform {
namespace {

// Each design font is drawn in the installed font of the same widths, whatever
// the desktop's own sans-serif and monospace are (the Fonts lane runs this with
// a font configuration that prefers other faces for both).
TEST(Fonts, DesignFontsAreDrawnInTheInstalledFontsOfTheirWidths) {
    const struct {
        const char16_t* design;
        double points;
        bool bold;
        const char* family;
    } cases[] = {
        {u"MS Sans Serif", 8.25, false, "Liberation Sans"},
        {u"MS Sans Serif", 8.25, true, "Liberation Sans"},
        {u"Courier New", 18, true, "Liberation Mono"},
        {u"Small Fonts", 5.25, true, "Liberation Sans"},
        {u"Verdana", 8.25, false, "DejaVu Sans"},
        {u"Arial Unknown", 10, false, "Liberation Sans"},
    };
    for (const auto& font : cases) {
        const QFont chosen = systemFont(font.design, font.points, font.bold);
        const QFontInfo drawn(chosen);
        EXPECT_EQ(drawn.family().toStdString(), font.family)
            << QString::fromUtf16(font.design).toStdString();
        EXPECT_DOUBLE_EQ(chosen.pointSizeF(), font.points);
        EXPECT_EQ(drawn.bold(), font.bold);
    }
}

}  // namespace
}  // namespace kob::platform
