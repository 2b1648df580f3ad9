/*
 * Sends every message box to one service. A service set by ScopedMessageBoxService is used while
 * it is in place; otherwise the owned one is used, which starts as one that writes to standard
 * error and which installMessageBoxService() replaces. That default asks no one and answers with a
 * fixed button.
 */
#include "message_box.h"

#include <cstdio>

namespace kob::platform {
namespace {

std::unique_ptr<MessageBoxService>& ownedService() {
    // Made on first use, so the default exists before anything installs another.
    static std::unique_ptr<MessageBoxService> owned = std::make_unique<StandardErrorMessageBoxes>();
    return owned;
}

// Set only by ScopedMessageBoxService, and takes precedence over the owned service while set.
MessageBoxService* currentService = nullptr;

MessageBoxService& service() {
    return currentService != nullptr ? *currentService : *ownedService();
}

}  // namespace

MessageBoxService::~MessageBoxService() = default;

// By default the owner widget is ignored and the box is shown as an ownerless one.
int MessageBoxService::showOver(QWidget*, const QString& text, const QString& title,
                                MessageBoxIcon icon, MessageBoxButtons buttons) {
    return show(text, title, icon, buttons);
}

int StandardErrorMessageBoxes::show(const QString& text, const QString& title, MessageBoxIcon,
                                    MessageBoxButtons buttons) {
    const QByteArray line = (title + u": " + text + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    switch (buttons) {
        case MessageBoxButtons::YesNo:
        case MessageBoxButtons::YesNoCancel:
            // With no one to ask, a question is answered No.
            return IDNO;
        case MessageBoxButtons::OkCancel:
        case MessageBoxButtons::Ok:
            break;
    }
    return IDOK;
}

int messageBox(const QString& text, const QString& title, MessageBoxIcon icon,
               MessageBoxButtons buttons) {
    return service().show(text, title, icon, buttons);
}

int messageBox(QWidget* owner, const QString& text, const QString& title, MessageBoxIcon icon,
               MessageBoxButtons buttons) {
    return service().showOver(owner, text, title, icon, buttons);
}

// A scoped service still in place keeps its precedence over this one.
void installMessageBoxService(std::unique_ptr<MessageBoxService> replacement) {
    ownedService() = std::move(replacement);
}

// Scopes nest: each restores the one before it, so they must end in the reverse order of their
// creation.
ScopedMessageBoxService::ScopedMessageBoxService(MessageBoxService& replacement)
    : previous_(currentService) {
    currentService = &replacement;
}

ScopedMessageBoxService::~ScopedMessageBoxService() {
    currentService = previous_;
}

}  // namespace kob::platform
