#pragma once
// Message boxes: one service for the whole process, with the shape the
// system's windows use (text, title, icon, buttons; the answer as a number).
//
// The program installs the windowed service at start-up; command-line tools
// keep the default, which writes to standard error and never waits for a
// click; tests install a scripted one that records every box.

#include <QString>
#include <memory>

#include "platform_export.h"

class QWidget;

namespace kob::platform {

enum class MessageBoxIcon { None, Critical, Question, Exclamation, Information };

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The button that closed the box.
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class KOB_PLATFORM_EXPORT MessageBoxService {
public:
    virtual ~MessageBoxService();
    virtual int show(const QString& text, const QString& title, MessageBoxIcon icon,
                     MessageBoxButtons buttons) = 0;
    // Shows the box over `owner`, the window that shows it, which gets the
    // focus back when the box closes. A service that draws no windows
    // ignores the owner.
    virtual int showOver(QWidget* owner, const QString& text, const QString& title,
                         MessageBoxIcon icon, MessageBoxButtons buttons);
};

// Writes "title: text" to standard error and answers OK, or No where the
// buttons are Yes and No (the answer that changes nothing).
class KOB_PLATFORM_EXPORT StandardErrorMessageBoxes final : public MessageBoxService {
public:
    int show(const QString& text, const QString& title, MessageBoxIcon icon,
             MessageBoxButtons buttons) override;
};

// Shows a box through the installed service.
KOB_PLATFORM_EXPORT int messageBox(const QString& text, const QString& title,
                                   MessageBoxIcon icon = MessageBoxIcon::Information,
                                   MessageBoxButtons buttons = MessageBoxButtons::Ok);

// Shows a box over `owner` (see MessageBoxService::showOver).
KOB_PLATFORM_EXPORT int messageBox(QWidget* owner, const QString& text, const QString& title,
                                   MessageBoxIcon icon = MessageBoxIcon::Information,
                                   MessageBoxButtons buttons = MessageBoxButtons::Ok);

// Installs the service for the rest of the process (the program's windowed one).
KOB_PLATFORM_EXPORT void installMessageBoxService(std::unique_ptr<MessageBoxService> service);

// Installs a service for the lifetime of this object (tests).
class KOB_PLATFORM_EXPORT ScopedMessageBoxService {
public:
    explicit ScopedMessageBoxService(MessageBoxService& service);
    ~ScopedMessageBoxService();
    ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
    ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

private:
    MessageBoxService* previous_;
};

}  // namespace kob::platform
