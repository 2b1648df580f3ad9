// The entry points of the Ferret control library: registration, the class
// factory, unloading, the type library and the toolbox bitmap; and its
// version information, which hosts read without loading the library.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "artwork.h"
#include "ferret_control.h"
#include "ferret_identity.h"
#include "ferret_registration.h"
#include "ferret_type_library.h"
#include "platform/com/component_server.h"
#include "platform/com/server.h"
#include "platform/com/type_library_export.h"
#include "platform/com/version_information.h"

namespace {

using namespace kob;

com::ServerLifetime lifetime;

com::ControlRegistration registration() {
    return finder::ferretRegistration(com::loadedFileOf(&DllRegisterServer).value_or(QString()));
}

}  // namespace

com::HRESULT DllRegisterServer() {
    return com::registerControl(registration()).result;
}

com::HRESULT DllUnregisterServer() {
    return com::unregisterControl(registration()).result;
}

com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
    return com::getClassObject<finder::FerretControl>(clsid, finder::ferret::kClass, lifetime, iid,
                                                      object);
}

com::HRESULT DllCanUnloadNow() {
    return lifetime.canUnloadNow();
}

KOB_DEFINE_TYPE_LIBRARY_EXPORT(finder::makeFerretTypeLibrary);

// A library that registers itself, version 1.00.
KOB_DEFINE_VERSION_INFORMATION(
    "OLESelfRegister\0"
    "\0"
    "FileVersion\0"
    "1.00\0"
    "ProductVersion\0"
    "1.00");

// The library's bitmap resources: 30000 is the toolbox bitmap, a 16 × 15
// bitmap file in 24-bit colour. Points *data at bytes that stay valid while the library is
// loaded; E_INVALIDARG for another resource number.
KOB_COMPONENT_ENTRY int DllGetBitmapResource(std::uint32_t resource, const char** data,
                                             std::size_t* size) {
    if (data == nullptr || size == nullptr) {
        return com::E_POINTER;
    }
    if (resource != finder::ferret::kToolboxBitmap) {
        return com::E_INVALIDARG;
    }
    static const QByteArray bitmap = finder::artworkBitmapFile();
    *data = bitmap.constData();
    *size = static_cast<std::size_t>(bitmap.size());
    return com::S_OK;
}
