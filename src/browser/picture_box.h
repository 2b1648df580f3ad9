#pragma once
// A picture stretched to its control, which reports clicks.

#include <QLabel>
#include <QMouseEvent>

namespace kob::browser {

class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr) : QLabel(parent) { setScaledContents(true); }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            Q_EMIT clicked();
        }
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace kob::browser
