#pragma once
// What the processor offers the vector code: asked once, then remembered.
// Each answer also needs the operating system to save the registers.

#include "platform_export.h"

namespace kob::platform {

KOB_PLATFORM_EXPORT bool hasAvx2();

// AVX-512 with its byte instructions (AVX512BW), on a processor that runs
// them without lowering its clock. Processors that also have AVX512VBMI (2019
// and later) do; the earlier ones slowed the core for a while after a burst
// of 512-bit instructions, which costs the rest of the program, the window's
// painting included, more than a search gains.
KOB_PLATFORM_EXPORT bool hasFullSpeedAvx512();

}  // namespace kob::platform
