#pragma once
// The registration a component library writes for a control class from its
// DllRegisterServer, and removes from its DllUnregisterServer.
//
// For a control the registration is (names in <>, from ControlRegistration):
//
//   CLSID\{clsid}                    default: <description>
//     InprocServer32                 default: <libraryPath>; ThreadingModel: <threadingModel>
//     ProgID                         default: <progId>
//     Control                        (no values)
//     MiscStatus                     default: "0"
//       1                            default: <miscStatus> in decimal
//     ToolboxBitmap32                default: "<libraryPath>, <toolboxBitmap>"
//     TypeLib                        default: "{typeLibrary}"
//     Version                        default: <version>
//   <progId>                         default: <description>
//     CLSID                          default: "{clsid}"
//   TypeLib\{typeLibrary}\<version>  default: <typeLibraryName>
//     0\linux64                      default: <libraryPath>
//     FLAGS                          default: <typeLibraryFlags> in decimal
//     HELPDIR                        default: the library's folder
//   Interface\{iid}                  default: the interface's name (per interface)
//     ProxyStubClsid32               default: kDispatchProxyStub
//     TypeLib                        default: "{typeLibrary}"; Version: <version>
//
// Versions are written "major.minor" in hexadecimal, as "2.0".
// Unregistering removes those keys and then any of CLSID, TypeLib\{…},
// TypeLib and Interface left empty, so registering and then unregistering
// gives back the registry as it was (this registry never keeps such keys
// empty otherwise). A ProgID or interface key that meanwhile names another
// class or type library is left alone.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "com_export.h"
#include "com_types.h"
#include "outcome.h"

namespace kob::com {

class Registry;
enum class RegistryLayer;

// The class that would marshal dispatch interfaces between processes. Hosting
// is in-process only and never uses it; the entry keeps the layout complete.
inline constexpr CLSID kDispatchProxyStub{
    0x00020420, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The platform key of a type library's path.
KOB_COM_EXPORT QString typeLibraryPlatform();

struct InterfaceRegistration {
    IID iid;
    QString name;  // as the type library names it, e.g. "_Ferret"
};

struct ControlRegistration {
    CLSID clsid;
    QString progId;       // e.g. "Project1.Ferret"; a valid key name
    QString description;  // the class's name for people; the ProgID when empty
    QString libraryPath;  // the library file's absolute POSIX path
    QString threadingModel = QStringLiteral("Apartment");
    GUID typeLibrary;
    std::uint16_t majorVersion = 1;
    std::uint16_t minorVersion = 0;
    QString typeLibraryName;  // the type library's name; the ProgID's first part when empty
    std::uint32_t typeLibraryFlags = 0;  // the type library's flags (library_flags)
    std::vector<InterfaceRegistration> interfaces;
    std::uint32_t miscStatus = 0;
    std::uint32_t toolboxBitmap = 0;  // resource number of the toolbox picture in the library
};

// Writes the registration into a registry, replacing an earlier one of the
// same class. E_INVALIDARG (with the reason) for a ProgID that is no valid
// key name or a library path that is not absolute.
KOB_COM_EXPORT Outcome writeControlRegistration(Registry& registry,
                                                const ControlRegistration& control);
// Removes what writeControlRegistration wrote (see above). Removing a
// registration that is not there succeeds and changes nothing.
KOB_COM_EXPORT Outcome removeControlRegistration(Registry& registry,
                                                 const ControlRegistration& control);

// The same on a registry file of this process (the layer of
// registrationLayer()), in one change of the file. A failure's message is
// also kept for lastServerMessage(), because the entry points can hand back
// only a result code.
KOB_COM_EXPORT Outcome registerControl(const ControlRegistration& control);
KOB_COM_EXPORT Outcome unregisterControl(const ControlRegistration& control);

// The registry layer that registerControl() and unregisterControl() change
// in this process: the user's at first; regsvr --machine chooses the
// machine-wide one before it calls a library's entry point.
KOB_COM_EXPORT void setRegistrationLayer(RegistryLayer layer);
KOB_COM_EXPORT RegistryLayer registrationLayer();

// The message of the last failed registerControl() or unregisterControl() on
// this thread, cleared by a later success; empty when there is none.
KOB_COM_EXPORT QString lastServerMessage();

// The absolute POSIX path of the loaded file (library or program) that holds
// this address; nothing when the address lies in no loaded file.
KOB_COM_EXPORT std::optional<QString> loadedFileContaining(const void* address);

// The same for a function, typically one of the library's own entry points:
//   control.libraryPath = loadedFileOf(&DllRegisterServer).value_or(QString());
template <typename Result, typename... Arguments>
std::optional<QString> loadedFileOf(Result (*function)(Arguments...)) {
    return loadedFileContaining(reinterpret_cast<const void*>(function));
}

}  // namespace kob::com
