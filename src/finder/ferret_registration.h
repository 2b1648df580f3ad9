#pragma once
// What the Ferret control library writes into the registry when it registers
// itself: the class under its identifier (in-process server at libraryPath,
// apartment threading, ProgID "Project1.Ferret", a control, miscellaneous
// status 0x20591, toolbox bitmap 30000 of the library), the type library
// Project1 2.0 (flags: a control library) and the two dispatch interfaces.

#include <QString>

#include "platform/com/server.h"

namespace kob::finder {

com::ControlRegistration ferretRegistration(const QString& libraryPath);

}  // namespace kob::finder
