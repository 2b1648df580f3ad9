/*
 * Any one of the three variables with a non-empty value counts as a display; unset or empty ones
 * do not.
 */
#include "display.h"

#include <cstdlib>
#include <initializer_list>

namespace kob::platform {

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace kob::platform
