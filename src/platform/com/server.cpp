/*
 * Writes and removes a control's class registration in a Registry, and runs each of those edits as
 * one file change through updateRegistry() on the layer chosen with setRegistrationLayer().
 * writeControlRegistration() checks the ProgID and library path, clears any former registration
 * through removeControlRegistration(), then fills the CLSID, ProgID, TypeLib and Interface keys.
 * The layer is shared by the whole process, while remember() keeps the last failure message per
 * thread. loadedFileContaining() finds the file a given address was loaded from.
 */
#include "server.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <initializer_list>

#include "registry.h"

namespace kob::com {
namespace {

// Per thread, so lastServerMessage() reports the outcome of the calling thread's own last register
// or unregister.
thread_local QString lastMessage;
// Atomic, because any thread may set or read it; registrations go to the user's layer until
// changed.
std::atomic<RegistryLayer> layerOfRegistrations{RegistryLayer::User};

QString versionText(const ControlRegistration& control) {
    // Both parts are written in hexadecimal, so version 2.10 becomes "2.a".
    return QString::number(control.majorVersion, 16) + u'.' +
           QString::number(control.minorVersion, 16);
}

QString typeLibraryName(const ControlRegistration& control) {
    if (!control.typeLibraryName.isEmpty()) {
        return control.typeLibraryName;
    }
    // Without a set name, the ProgID's first dotted section is used: "Lib.Grid.1" gives "Lib".
    return control.progId.section(u'.', 0, 0);
}

// Key names joined into a key path.
QString keyPath(std::initializer_list<QStringView> names) {
    QString path;
    for (const QStringView name : names) {
        // No separator goes before the first name, and a name that is already a path simply
        // extends it: keyPath({classKey, u"TypeLib"}).
        if (!path.isEmpty()) {
            path += u'\\';
        }
        path += name;
    }
    return path;
}

// Whether a key's default value names this identifier (any letter case).
bool defaultNames(const Registry& registry, const QString& keyPath, const GUID& guid) {
    // The empty name reads the default value. A missing key or a number value gives false.
    const auto text = registry.stringValue(keyPath, {});
    return text && GUID::fromString(*text) == guid;
}

// Removes a key that has neither values nor subkeys left.
void removeIfEmpty(Registry& registry, const QString& keyPath) {
    // Prunes only when the key exists and holds nothing, so a parent still used by other
    // registrations stays.
    if (registry.keyExists(keyPath) && registry.subkeys(keyPath).isEmpty() &&
        registry.valueNames(keyPath).isEmpty()) {
        registry.deleteTree(keyPath);
    }
}

Outcome remember(Outcome outcome) {
    // A success clears the message, so a failure is not reported after a later success.
    lastMessage = outcome.failed() ? outcome.message : QString();
    return outcome;
}

}  // namespace

QString typeLibraryPlatform() {
    // 64-bit builds give "linux64", the platform key under TypeLib\{…}\version\0.
    return u"linux" + QString::number(sizeof(void*) * 8);
}

Outcome writeControlRegistration(Registry& registry, const ControlRegistration& control) {
    // isValidKeyPath() accepts "\"-separated paths, so the extra test limits a ProgID to one key
    // name at the root.
    if (!Registry::isValidKeyPath(control.progId) || control.progId.contains(u'\\')) {
        return Outcome::failure(
            E_INVALIDARG, u"\"" + control.progId + u"\" cannot be a programmatic identifier.");
    }
    if (!control.libraryPath.startsWith(u'/')) {
        return Outcome::failure(E_INVALIDARG, u"The library path \"" + control.libraryPath +
                                                  u"\" is not an absolute path.");
    }
    // A former registration of the control goes first, whatever it held.
    if (Outcome removed = removeControlRegistration(registry, control); removed.failed()) {
        return removed;
    }

    const QString clsid = control.clsid.toString();
    const QString typeLibrary = control.typeLibrary.toString();
    const QString version = versionText(control);
    const QString description =
        control.description.isEmpty() ? control.progId : control.description;
    const QString classKey = keyPath({u"CLSID", clsid});
    // The folder holding the library: "/opt/x/libgrid.so" gives "/opt/x", and "/libgrid.so" gives
    // an empty string.
    const QString libraryFolder = control.libraryPath.left(control.libraryPath.lastIndexOf(u'/'));

    registry.setValue(classKey, {}, description);
    const QString server = keyPath({classKey, u"InprocServer32"});
    registry.setValue(server, {}, control.libraryPath);
    registry.setValue(server, u"ThreadingModel", control.threadingModel);
    registry.setValue(keyPath({classKey, u"ProgID"}), {}, control.progId);
    registry.createKey(keyPath({classKey, u"Control"}));
    registry.setValue(keyPath({classKey, u"MiscStatus"}), {}, QStringLiteral("0"));
    registry.setValue(keyPath({classKey, u"MiscStatus", u"1"}), {},
                      QString::number(control.miscStatus));
    registry.setValue(
        keyPath({classKey, u"ToolboxBitmap32"}), {},
        QString(control.libraryPath + u", " + QString::number(control.toolboxBitmap)));
    registry.setValue(keyPath({classKey, u"TypeLib"}), {}, typeLibrary);
    registry.setValue(keyPath({classKey, u"Version"}), {}, version);

    // The ProgID key points back to the class. Removal deletes it only while its CLSID still names
    // this class.
    registry.setValue(control.progId, {}, description);
    registry.setValue(keyPath({control.progId, u"CLSID"}), {}, clsid);

    const QString libraryKey = keyPath({u"TypeLib", typeLibrary, version});
    registry.setValue(libraryKey, {}, typeLibraryName(control));
    registry.setValue(keyPath({libraryKey, u"0", typeLibraryPlatform()}), {}, control.libraryPath);
    registry.setValue(keyPath({libraryKey, u"FLAGS"}), {},
                      QString::number(control.typeLibraryFlags));
    registry.setValue(keyPath({libraryKey, u"HELPDIR"}), {}, libraryFolder);

    // Each interface points at the shared dispatch proxy and this type library. Removal uses that
    // TypeLib value to tell whether the interface belongs to this control.
    for (const InterfaceRegistration& entry : control.interfaces) {
        const QString interfaceKey = keyPath({u"Interface", entry.iid.toString()});
        registry.setValue(interfaceKey, {}, entry.name);
        registry.setValue(keyPath({interfaceKey, u"ProxyStubClsid32"}), {},
                          kDispatchProxyStub.toString());
        registry.setValue(keyPath({interfaceKey, u"TypeLib"}), {}, typeLibrary);
        registry.setValue(keyPath({interfaceKey, u"TypeLib"}), u"Version", version);
    }
    return Outcome::success();
}

// Deletes only what names this control, then prunes empty parents. TypeLib\{lib} is pruned before
// TypeLib, so both can go in one pass. Missing keys are ignored, so the result is always success.
Outcome removeControlRegistration(Registry& registry, const ControlRegistration& control) {
    const QString typeLibrary = control.typeLibrary.toString();
    registry.deleteTree(keyPath({u"CLSID", control.clsid.toString()}));
    if (Registry::isValidKeyPath(control.progId) &&
        defaultNames(registry, keyPath({control.progId, u"CLSID"}), control.clsid)) {
        registry.deleteTree(control.progId);
    }
    registry.deleteTree(keyPath({u"TypeLib", typeLibrary, versionText(control)}));
    for (const InterfaceRegistration& entry : control.interfaces) {
        const QString interfaceKey = keyPath({u"Interface", entry.iid.toString()});
        if (defaultNames(registry, keyPath({interfaceKey, u"TypeLib"}), control.typeLibrary)) {
            registry.deleteTree(interfaceKey);
        }
    }
    for (const QString& parent : {keyPath({u"CLSID"}), keyPath({u"TypeLib", typeLibrary}),
                                  keyPath({u"TypeLib"}), keyPath({u"Interface"})}) {
        removeIfEmpty(registry, parent);
    }
    return Outcome::success();
}

Outcome registerControl(const ControlRegistration& control) {
    // The layer is read when the call is made, so a later setRegistrationLayer() does not affect a
    // change already in progress.
    return remember(updateRegistry(registrationLayer(), [&](Registry& registry) {
        return writeControlRegistration(registry, control);
    }));
}

Outcome unregisterControl(const ControlRegistration& control) {
    return remember(updateRegistry(registrationLayer(), [&](Registry& registry) {
        return removeControlRegistration(registry, control);
    }));
}

void setRegistrationLayer(RegistryLayer layer) {
    layerOfRegistrations = layer;
}

RegistryLayer registrationLayer() {
    return layerOfRegistrations;
}

QString lastServerMessage() {
    return lastMessage;
}

std::optional<QString> loadedFileContaining(const void* address) {
    Dl_info info{};
    // dladdr() returns 0 for an address outside any loaded object.
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return std::nullopt;
    }
    QString file = QFile::decodeName(info.dli_fname);
    if (!file.startsWith(u'/')) {
        // The loader names the program as it was started, relative to the
        // process's real working folder.
        file = QDir::currentPath() + u'/' + file;
    }
    // Symbolic links are kept: the registry names the file as it was loaded.
    return QDir::cleanPath(file);
}

}  // namespace kob::com
