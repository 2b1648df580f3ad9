/*
 * Flushes both standard streams, then ends at once through std::_Exit.
 */
#include "process.h"

#include <cstdio>
#include <cstdlib>

namespace kob::platform {

void exitProcessNow(int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace kob::platform
