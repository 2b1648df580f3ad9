#pragma once
// The windowed message-box service, shown with Qt's message box.

#include "platform/message_box.h"
#include "platform_ui_export.h"

namespace kob::platform {

class KOB_PLATFORM_UI_EXPORT QtMessageBoxes final : public MessageBoxService {
public:
    int show(const QString& text, const QString& title, MessageBoxIcon icon,
             MessageBoxButtons buttons) override;
    int showOver(QWidget* owner, const QString& text, const QString& title, MessageBoxIcon icon,
                 MessageBoxButtons buttons) override;
};

}  // namespace kob::platform
