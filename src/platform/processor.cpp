/*
 * Each answer is computed on first call through __builtin_cpu_supports and kept in a
 * function-local static.
 */
#include "processor.h"

namespace kob::platform {

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}

bool hasFullSpeedAvx512() {
    static const bool supported = __builtin_cpu_supports("avx512f") != 0 &&
                                  __builtin_cpu_supports("avx512bw") != 0 &&
                                  __builtin_cpu_supports("avx512vbmi") != 0;
    return supported;
}

}  // namespace kob::platform
