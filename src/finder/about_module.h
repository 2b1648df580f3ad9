#pragma once
// The About box lives in a module of its own, beside the control library:
// it is the control's only use of widgets, and loading Qt Widgets and Qt Gui
// with the control would cost every process that creates it (kob among
// them) far more than the little it does. The control library loads the
// module on the first ShowAbout.

#include "platform/com/com_types.h"

namespace kob::finder::about_module {

// The module's file, in the control library's own folder.
inline constexpr const char* kFileName = "libFerretAbout.so";

// Its one entry point, exported with C linkage: shows the box modally and
// returns when it has been closed; E_UNEXPECTED when the process has no
// windows (no application object with a GUI).
inline constexpr const char* kShowEntry = "KobFerretShowAbout";
extern "C" {
using ShowFunction = com::HRESULT (*)();
}

}  // namespace kob::finder::about_module
