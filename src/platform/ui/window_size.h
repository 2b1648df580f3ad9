#pragma once
// A window's outer size (frame included), as the system reports and sets it.
//
// A window manager frames a window only once it is mapped, and the frame can
// change with the window's state (openbox drops the side borders of a
// maximised window). WindowFrame keeps the frame of the window in its normal
// state and answers with it:
// - An outer size set before the window is framed is set again once the frame
//   is known, so that the window ends up with exactly that outer size.
// - A maximised window reports its screen plus its normal side borders, which
//   lie outside the screen: a size stored while maximised is wider than the
//   screen, and a window given that size again opens maximised.
// Where the window system reports no frame (no window manager, offscreen),
// the frame of a sizable window is taken as 4 pixels a side.

#include <QObject>
#include <QSize>
#include <optional>

#include "platform_ui_export.h"

class QWidget;

namespace kob::platform {

inline constexpr int kNominalFrameBorder = 4;

class KOB_PLATFORM_UI_EXPORT WindowFrame final : public QObject {
    Q_OBJECT
public:
    // Watches `window` (a top-level widget), whose child it becomes.
    explicit WindowFrame(QWidget& window);

    // The frame's total width and height (borders and caption) in the
    // window's normal state, in pixels.
    QSize normalFrame() const;
    // In pixels.
    QSize outerSize() const;
    // Resizes the window so that its outer size becomes this; no effect while
    // maximised. Before the window is framed, the size is set again once it is.
    void setOuterSize(QSize outer);
    // Places the window's outer rectangle in the centre of its screen's work
    // area, again once the frame is known.
    void centreOnScreen();

Q_SIGNALS:
    // The frame became known and a pending outer size was set again.
    void outerSizeSettled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void frameMayHaveChanged();

    QWidget& window_;
    std::optional<QSize> normalFrame_;  // as the window system reported it
    std::optional<QSize> pendingOuter_;
    bool pendingCentre_ = false;
};

// The frame the window system reports for the window now (borders and
// caption), or nothing while it reports none.
KOB_PLATFORM_UI_EXPORT std::optional<QSize> reportedFrame(const QWidget& window);

}  // namespace kob::platform
