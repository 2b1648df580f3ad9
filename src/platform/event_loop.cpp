/*
 * Yields run the installed hook instead of processing Qt events, and process events only when an
 * application object exists.
 */
#include "event_loop.h"

#include <QCoreApplication>

namespace kob::platform {
namespace {

std::function<void()>& hook() {
    static std::function<void()> installed;
    return installed;
}

}  // namespace

void yieldToEventLoop() {
    if (hook()) {
        hook()();
        return;
    }
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

// Hooks destroyed in reverse order each restore the one they replaced, so nesting works.
ScopedYieldHook::ScopedYieldHook(std::function<void()> replacement)
    : previous_(std::exchange(hook(), std::move(replacement))) {}

ScopedYieldHook::~ScopedYieldHook() {
    hook() = std::move(previous_);
}

}  // namespace kob::platform
