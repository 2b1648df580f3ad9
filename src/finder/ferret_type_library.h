#pragma once
// The type library the Ferret control library carries: library Project1
// 2.0, locale 1033, a control library, with the dispatch interface _Ferret
// (its 37 functions in function-table order), the class Ferret and the
// empty event interface __Ferret, in that order.

#include "platform/com/type_library.h"

namespace kob::finder {

com::TypeLibrary makeFerretTypeLibrary();

}  // namespace kob::finder
