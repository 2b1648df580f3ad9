#pragma once
// What the processor offers the vector code: asked once, then remembered.
// Each answer also needs the operating system to save the registers.

#include "platform_export.h"

namespace kob::platform {

KOB_PLATFORM_EXPORT bool hasAvx2();

// AVX-512 with its byte instructions (AVX512BW), on a processor that runs
// them without lowering its clock. Processors with AVX512VBMI (2019 and
// later) do; the earlier ones slowed every core's other work for a while
// after a burst of 512-bit instructions, which costs a window more than a
// search gains.
KOB_PLATFORM_EXPORT bool hasFullSpeedAvx512();

}  // namespace kob::platform
