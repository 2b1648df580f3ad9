#pragma once
// Creating a control by its programmatic identifier and holding it on a host
// window.
//
// Creation follows the registration (see server.h): ProgID → CLSID →
// InprocServer32 (the library's path) → the library, loaded once per process
// → DllGetClassObject → IClassFactory::CreateInstance(IID_IDispatch). A
// control that also implements IHostedControl then gets its site and its
// saved properties (InitNew when there are none).
//
// Every failure a user can meet — a control that is not registered, a
// damaged registry, a library missing, moved or damaged, an entry point or
// class the library lacks, a member the control lacks, an argument of the
// wrong type or number — is a result code and a message that names the cause
// and how to put it right; none crashes.

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "com_export.h"
#include "com_types.h"
#include "hosting_interfaces.h"
#include "outcome.h"
#include "variant.h"

namespace kob::com {

class Library;
class PropertyBag;
class Registry;

// Where the registry says a control is served.
struct ControlLocation {
    CLSID clsid;
    QString libraryPath;  // absolute POSIX path
};

// Looks a programmatic identifier up in a registry; `registryName` names the
// registry in messages. REGDB_E_CLASSNOTREG when the control is not (or not
// completely) registered. `expectedLibrary`, when the caller knows it, is the
// library that serves the control: the messages tell how to register it.
KOB_COM_EXPORT Outcome locateControl(const Registry& registry, const QString& progId,
                                     const QString& registryName, ControlLocation& out,
                                     const QString& expectedLibrary = {});

// A control held by a host. Releasing it (destroying this object) detaches the
// site, releases the control and then unloads libraries that may be unloaded
// and are no longer used (see library_loader.h).
class KOB_COM_EXPORT HostedControl {
public:
    // Creates the control registered (in this process's registry file) under
    // progId. site may be null; saved null starts a new control (InitNew).
    // `expectedLibrary` as for locateControl.
    static Outcome create(const QString& progId, IControlSite* site, const PropertyBag* saved,
                          std::unique_ptr<HostedControl>& out, const QString& expectedLibrary = {});

    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    const QString& progId() const { return progId_; }
    const ControlLocation& location() const { return location_; }
    IDispatch* dispatch() const { return dispatch_.get(); }
    // Null when the control does not implement IHostedControl.
    IHostedControl* hosting() const { return hosting_.get(); }
    // The library that serves the control, shared by every control it serves.
    const Library& library() const { return *library_; }

    // Calls a member through Invoke. arguments are in their natural order
    // (first argument first); by-reference ones see the member's changes. A
    // property write passes its value as the last argument. A failure's
    // message names the control, the member (by name when the control
    // describes itself) and the argument at fault.
    Outcome invoke(DISPID member, std::uint16_t flags, std::span<Variant> arguments,
                   Variant* result = nullptr);
    Outcome getProperty(DISPID member, Variant& value);
    Outcome setProperty(DISPID member, const Variant& value);

    // The control's properties that differ from their defaults.
    Outcome save(PropertyBag& properties);
    // Asks the control to take a size in pixels; `granted` is the size it
    // has afterwards, which a control with a size of its own keeps.
    Outcome resize(const QSize& requested, QSize& granted);

private:
    HostedControl() = default;
    QString memberName(DISPID member);
    QString describeMember(DISPID member);

    QString progId_;
    ControlLocation location_;
    std::shared_ptr<Library> library_;
    ComPtr<IDispatch> dispatch_;
    ComPtr<IHostedControl> hosting_;
};

}  // namespace kob::com
