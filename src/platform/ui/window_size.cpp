#include "window_size.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kob::platform {

std::optional<QSize> reportedFrame(const QWidget& window) {
    // QWindow asks the window system afresh; QWidget::frameGeometry() keeps
    // the first frame it saw, even after a maximise changed it.
    const QWindow* const handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible()) {
        return std::nullopt;
    }
    const QMargins margins = handle->frameMargins();
    if (margins.isNull()) {
        return std::nullopt;
    }
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

WindowFrame::WindowFrame(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

QSize WindowFrame::normalFrame() const {
    return normalFrame_.value_or(QSize(2 * kNominalFrameBorder, 2 * kNominalFrameBorder));
}

QSize WindowFrame::outerSize() const {
    const QSize frame = normalFrame();
    if (window_.isMaximized()) {
        const QScreen* const screen = window_.screen();
        if (screen == nullptr) {
            return window_.size() + frame;
        }
        // The side borders lie outside the screen, the caption on it: the
        // width is always greater than the screen's.
        const QSize area = screen->availableGeometry().size();
        const int width = std::max(area.width(), screen->geometry().width());
        return QSize(width, area.height()) + QSize(frame.width(), frame.width());
    }
    return window_.size() + frame;
}

void WindowFrame::setOuterSize(QSize outer) {
    if (window_.isMaximized()) {
        return;
    }
    window_.resize(outer - normalFrame());
    if (!normalFrame_) {
        pendingOuter_ = outer;
    }
}

void WindowFrame::centreOnScreen() {
    if (const QScreen* const screen = window_.screen()) {
        const QRect area = screen->availableGeometry();
        const QSize outer = outerSize();
        const QSize frame = normalFrame();
        // The client area's place: the frame's left border and caption lie
        // above and left of it; take them as its halves where unknown.
        const QPoint frameOffset =
            normalFrame_ ? window_.geometry().topLeft() - window_.frameGeometry().topLeft()
                         : QPoint(frame.width() / 2, frame.height() / 2);
        window_.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2) + frameOffset);
    }
    pendingCentre_ = !normalFrame_;
}

void WindowFrame::frameMayHaveChanged() {
    if (window_.isMinimized() || window_.isMaximized() || window_.isFullScreen()) {
        pendingOuter_.reset();  // never undo what the user or the window manager chose
        return;
    }
    const std::optional<QSize> frame = reportedFrame(window_);
    // A frame without side borders is taken for the frame of a maximise the
    // window has not been told of yet (or of a window manager that draws none,
    // where the nominal frame serves as well).
    if (!frame || frame->width() <= 0) {
        return;
    }
    normalFrame_ = frame;
    if (pendingOuter_) {
        const QSize outer = *pendingOuter_;
        pendingOuter_.reset();
        window_.resize(outer - *frame);
        if (pendingCentre_) {
            centreOnScreen();
        }
        Q_EMIT outerSizeSettled();
    }
    pendingCentre_ = false;
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Paint:
            case QEvent::WindowStateChange:
                frameMayHaveChanged();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kob::platform
