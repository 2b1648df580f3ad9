#pragma once
// The control's About box, "About Author": the control's name, a line
// naming its author, a contact line and a Close button. It exists only while
// ShowAbout runs: created, shown modal without an owner, destroyed when
// closed, so the next call makes a fresh one. At most one is open at a time
// in the thread; a call while one is open brings that one to the front.

#include "platform/com/com_types.h"

namespace kob::finder {

// Shows the box modally and returns when it has been closed. E_UNEXPECTED
// when the process has no windows (no application object with a GUI);
// CO_E_DLLNOTFOUND or CO_E_ERRORINDLL when the box's module (see
// about_module.h) is missing from the control library's folder or cannot be
// loaded.
com::HRESULT showAboutBox();

}  // namespace kob::finder
