#pragma once
// Yielding to the event loop: long loops on the user-interface thread let
// pending window messages run once at fixed points, and only there can other
// handlers (a Stop click, a timer) run.

#include <functional>

#include "platform_export.h"

namespace kob::platform {

// Lets pending events run once (nothing happens without an application object).
KOB_PLATFORM_EXPORT void yieldToEventLoop();

// Replaces what a yield does for the lifetime of this object: tests count the
// yields and act in them as a user would (click Stop, type).
class KOB_PLATFORM_EXPORT ScopedYieldHook {
public:
    explicit ScopedYieldHook(std::function<void()> hook);
    ~ScopedYieldHook();
    ScopedYieldHook(const ScopedYieldHook&) = delete;
    ScopedYieldHook& operator=(const ScopedYieldHook&) = delete;

private:
    std::function<void()> previous_;
};

}  // namespace kob::platform
