#pragma once
// The failures the control's components report, as automation error codes in
// the range controls use for their own errors (facility "control", 0x800A....).
// A host sees them as the failed call's result and, through EXCEPINFO, with a
// short description (see ferret_control.cpp).

#include "platform/com/com_types.h"

namespace kob::finder {

using com::HRESULT;

// A drive that is not in the drive table, or whose medium is missing.
inline constexpr HRESULT kDeviceUnavailable = com::makeResult(0x800A0044);
// A folder that does not exist or cannot be read.
inline constexpr HRESULT kPathNotFound = com::CTL_E_PATHNOTFOUND;
// A value a property does not take (an index outside the list, an unknown drive).
inline constexpr HRESULT kInvalidPropertyValue = com::makeResult(0x800A017C);
// An index of a listed property outside the list.
inline constexpr HRESULT kInvalidPropertyArrayIndex = com::makeResult(0x800A017D);
// An allocation that failed while a list grew.
inline constexpr HRESULT kOutOfMemory = com::makeResult(0x800A0007);

}  // namespace kob::finder
