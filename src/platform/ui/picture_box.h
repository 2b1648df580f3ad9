#pragma once
// A picture stretched to its control, which reports clicks.

#include <QLabel>

#include "platform_ui_export.h"

class QMouseEvent;

namespace kob::platform {

class KOB_PLATFORM_UI_EXPORT PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kob::platform
