/*
 * Fills the record that DllRegisterServer and DllUnregisterServer hand to the component server.
 * Every identifier and version comes from ferret_identity.h, so the registry entries match the
 * type library built in ferret_type_library.cpp.
 */
#include "ferret_registration.h"

#include "ferret_identity.h"
#include "platform/com/type_library.h"

namespace kob::finder {

com::ControlRegistration ferretRegistration(const QString& libraryPath) {
    com::ControlRegistration control;
    control.clsid = ferret::kClass;
    control.progId = QString::fromUtf16(ferret::kProgId);
    control.description = QStringLiteral("Ferret");
    control.libraryPath = libraryPath;
    control.threadingModel = QStringLiteral("Apartment");
    control.typeLibrary = ferret::kTypeLibrary;
    control.majorVersion = ferret::kMajorVersion;
    control.minorVersion = ferret::kMinorVersion;
    // The same name, version and flags that makeFerretTypeLibrary gives the library itself.
    control.typeLibraryName = QStringLiteral("Project1");
    control.typeLibraryFlags = com::library_flags::kControl;
    // Both dispatch interfaces are registered, including __Ferret, which the type library declares
    // with no functions.
    control.interfaces = {{ferret::kInterface, QStringLiteral("_Ferret")},
                          {ferret::kEvents, QStringLiteral("__Ferret")}};
    control.miscStatus = ferret::kMiscStatus;
    control.toolboxBitmap = ferret::kToolboxBitmap;
    return control;
}

}  // namespace kob::finder
