#include "window_size.h"

#include <QScreen>
#include <QWidget>

namespace kob::platform {

QSize frameExtra(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.geometry().size();
    if (extra.width() > 0 || extra.height() > 0) {
        return extra;
    }
    return {2 * kNominalFrameBorder, 2 * kNominalFrameBorder};
}

QSize outerSize(const QWidget& window) {
    const QSize extra = frameExtra(window);
    if (window.isMaximized()) {
        const QScreen* screen = window.screen();
        const QSize area = screen != nullptr ? screen->availableGeometry().size() : window.size();
        // The side borders lie outside the screen; the caption stays on it.
        return area + QSize(extra.width(), extra.width());
    }
    return window.size() + extra;
}

void setOuterSize(QWidget& window, QSize outer) {
    if (window.isMaximized()) {
        return;
    }
    window.resize(outer - frameExtra(window));
}

}  // namespace kob::platform
