/*
 * Converts twips to pixels and back for each axis, reading the primary screen's logical resolution
 * on every call, so results follow a change of screen or scale.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace kob::platform {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDefaultDpi = 96.0;

// With no screen, or with a reading that is not positive, 96 dpi is used.
double dpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const double value = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return value > 0 ? value : kDefaultDpi;
}

int round(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

double twipsPerPixelX() {
    return kTwipsPerInch / dpi(true);
}
double twipsPerPixelY() {
    return kTwipsPerInch / dpi(false);
}

// At 96 dpi there are 15 twips to the pixel: 1440 twips give 96 pixels, and 100 twips give 6.67,
// rounded to 7.
int twipsToPixelsX(double twips) {
    return round(twips / twipsPerPixelX());
}
int twipsToPixelsY(double twips) {
    return round(twips / twipsPerPixelY());
}
double pixelsToTwipsX(int pixels) {
    return pixels * twipsPerPixelX();
}
double pixelsToTwipsY(int pixels) {
    return pixels * twipsPerPixelY();
}

// Each value is rounded on its own, so left plus width may differ by a pixel from the rounded
// right edge.
QRect twipsRect(double left, double top, double width, double height) {
    return {twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
            twipsToPixelsY(height)};
}

}  // namespace kob::platform
