/*
 * Finds a control's registration, loads its library, creates the control through its class factory
 * and, when it offers IHostedControl, seats it on a site and starts it. Afterwards it carries
 * property reads, writes and method calls to the control. Each failing HRESULT becomes a message
 * that tells the user what to do, most often to register the library again with regsvr. create
 * goes from the registry to the library, the class factory, IDispatch and then the optional
 * hosting interface, and returns at the first failure. The destructor releases these in reverse.
 */
#include "host.h"

#include <algorithm>

#include "component_server.h"
#include "library_loader.h"
#include "property_bag.h"
#include "registry.h"
#include "type_library.h"

namespace kob::com {
namespace {

using namespace Qt::StringLiterals;

// The command that registers a library again, where it lies now.
QString registerAgain(const QString& libraryPath) {
    return u"Register the control again with: regsvr " + libraryPath;
}
// Lower-case continuation for messages that have already said "Reinstall the control".
QString andRegisterAgain(const QString& libraryPath) {
    return u"and register it again with: regsvr " + libraryPath;
}

// The registered place is no longer usable, so the advice names expectedLibrary when one is given.
// Otherwise it keeps only the file name under a placeholder directory: "/opt/x/search.so" gives
// "/path/to/search.so". A path without '/' has lastIndexOf -1, so mid(0) keeps it whole.
QString registerAgainFromNewPlace(const QString& libraryPath, const QString& expectedLibrary) {
    if (!expectedLibrary.isEmpty()) {
        return u"Register the control again with: regsvr " + expectedLibrary;
    }
    const QString file = libraryPath.mid(libraryPath.lastIndexOf(u'/') + 1);
    return u"Register the control again with: regsvr /path/to/" + file;
}

// A put flag wins over everything else. GET alone is "read". GET together with METHOD, like METHOD
// alone, is "called".
QString flagsVerb(std::uint16_t flags) {
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        return QStringLiteral("written");
    }
    if ((flags & DISPATCH_PROPERTYGET) != 0 && (flags & DISPATCH_METHOD) == 0) {
        return QStringLiteral("read");
    }
    return QStringLiteral("called");
}

}  // namespace

// Two lookups: "<progId>\CLSID" gives the class, then "CLSID\{…}\InprocServer32" gives the
// library. A failure at either step is REGDB_E_CLASSNOTREG, and out is written only when both
// succeed.
Outcome locateControl(const Registry& registry, const QString& progId, const QString& registryName,
                      ControlLocation& out, const QString& expectedLibrary) {
    const QString libraryToRegister =
        expectedLibrary.isEmpty() ? QStringLiteral("/path/to/the/library") : expectedLibrary;
    const auto notRegistered = [&](const QString& why) {
        return Outcome::failure(REGDB_E_CLASSNOTREG, why);
    };
    // A progId that is not a usable key path is treated as unregistered and is never queried.
    const auto classText = Registry::isValidKeyPath(progId)
                               ? registry.stringValue(QString(progId + u"\\CLSID"), {})
                               : std::nullopt;
    if (!classText) {
        return notRegistered(u"No control is registered as \"" + progId + u"\" in the registry " +
                             registryName + u". Register the control's library with: regsvr " +
                             libraryToRegister);
    }
    const auto clsid = GUID::fromString(*classText);
    // The value exists but does not parse as a GUID, so the message calls the registration damaged
    // rather than missing.
    if (!clsid) {
        return notRegistered(u"The registration of \"" + progId + u"\" in the registry " +
                             registryName + u" is damaged: \"" + *classText +
                             u"\" is not a class identifier. Register the control again with: "
                             u"regsvr " +
                             libraryToRegister);
    }
    const auto library =
        registry.stringValue(QString(u"CLSID\\" + clsid->toString() + u"\\InprocServer32"), {});
    // An empty library value counts the same as an absent one.
    if (!library || library->isEmpty()) {
        return notRegistered(u"The class " + clsid->toString() + u" of \"" + progId +
                             u"\" is not registered in the registry " + registryName +
                             u" (no library is named for it). Register the control again with: "
                             u"regsvr " +
                             libraryToRegister);
    }
    out.clsid = *clsid;
    out.libraryPath = *library;
    return Outcome::success();
}

// out is set only on success. On any earlier return the unique_ptr destroys the partly built
// control, and its destructor releases whatever was acquired so far.
Outcome HostedControl::create(const QString& progId, IControlSite* site, const PropertyBag* saved,
                              std::unique_ptr<HostedControl>& out, const QString& expectedLibrary) {
    Registry registry;
    QString registryName;
    if (Outcome loaded = loadRegistry(registry, &registryName); loaded.failed()) {
        return loaded;
    }
    std::unique_ptr<HostedControl> control(new HostedControl());
    control->progId_ = progId;
    if (Outcome located =
            locateControl(registry, progId, registryName, control->location_, expectedLibrary);
        located.failed()) {
        return located;
    }
    const QString& path = control->location_.libraryPath;
    const QString clsid = control->location_.clsid.toString();
    const QString named = u" of the control \"" + progId + u"\"";

    // Only absolute paths are loaded. A relative one gets the re-registration advice instead of a
    // load attempt.
    if (!path.startsWith(u'/')) {
        return Outcome::failure(CO_E_DLLNOTFOUND,
                                u"The registry names the library \"" + path + u"\"" + named +
                                    u", which is not an absolute path. " +
                                    registerAgainFromNewPlace(path, expectedLibrary));
    }
    if (Outcome loaded = LoadedLibraries::instance().acquire(path, control->library_);
        loaded.failed()) {
        // CO_E_DLLNOTFOUND means the file is gone, so the advice is to register from the new
        // place. Any other loader failure keeps the loader's own message and adds reinstall
        // advice.
        if (loaded.result == CO_E_DLLNOTFOUND) {
            return Outcome::failure(CO_E_DLLNOTFOUND,
                                    u"The control library " + path + named +
                                        u" is missing: it was moved or "
                                        u"deleted. " +
                                        registerAgainFromNewPlace(path, expectedLibrary));
        }
        return Outcome::failure(
            loaded.result, loaded.message + u" Reinstall the control " + andRegisterAgain(path));
    }
    DllGetClassObjectFunction getClassObject = nullptr;
    if (Outcome found = control->library_->entryPoint(kDllGetClassObject, getClassObject);
        found.failed()) {
        return Outcome::failure(
            found.result, found.message + u" The registry names it for the control \"" + progId +
                              u"\"; reinstall the control " + andRegisterAgain(path));
    }
    ComPtr<IClassFactory> factory;
    // A factory call that succeeds but leaves the pointer null is still a failure, reported as
    // E_UNEXPECTED. A failing class lookup means the library no longer provides the registered
    // class.
    if (const HRESULT result =
            getClassObject(control->location_.clsid, IID_IClassFactory, factory.putVoid());
        FAILED(result) || !factory) {
        const HRESULT code = FAILED(result) ? result : E_UNEXPECTED;
        return Outcome::failure(code, u"The control library " + path +
                                          u" does not provide the class " + clsid + u" registered" +
                                          named + u" (" + describeResult(code) +
                                          u"); the registration is stale. " + registerAgain(path));
    }
    // Created with no outer object, asking directly for IDispatch, which every later call goes
    // through.
    if (const HRESULT result =
            factory->CreateInstance(nullptr, IID_IDispatch, control->dispatch_.putVoid());
        FAILED(result) || !control->dispatch_) {
        const HRESULT code = FAILED(result) ? result : E_UNEXPECTED;
        return Outcome::failure(code, u"The control \"" + progId + u"\" (library " + path +
                                          u") could not be created: " + describeResult(code) +
                                          u'.');
    }
    // The factory is not needed once the instance exists.
    factory.reset();

    // IHostedControl is optional: a plain automation object has no site or properties.
    if (SUCCEEDED(
            control->dispatch_->QueryInterface(IID_IHostedControl, control->hosting_.putVoid())) &&
        control->hosting_) {
        // Without a site, SetClientSite is skipped, but the control is still started.
        if (site != nullptr) {
            if (const HRESULT result = control->hosting_->SetClientSite(site); FAILED(result)) {
                return Outcome::failure(result, u"The control \"" + progId +
                                                    u"\" refused its place on the window: " +
                                                    describeResult(result) + u'.');
            }
        }
        // Exactly one of Load or InitNew runs: Load restores saved properties, InitNew starts
        // fresh.
        const HRESULT started =
            saved != nullptr ? control->hosting_->Load(*saved) : control->hosting_->InitNew();
        if (FAILED(started)) {
            return Outcome::failure(
                started, u"The control \"" + progId + u"\" could not " +
                             (saved != nullptr ? u"read its saved properties: "_s : u"start: "_s) +
                             describeResult(started) + u". The window description may be damaged.");
        }
    }
    out = std::move(control);
    return Outcome::success();
}

// The site is detached before the interfaces are dropped, and both interfaces go before the
// library, because their code lives in it. The library reference is dropped before releaseUnused,
// so this control's hold no longer keeps the library loaded.
HostedControl::~HostedControl() {
    if (hosting_) {
        hosting_->SetClientSite(nullptr);
    }
    hosting_.reset();
    dispatch_.reset();
    if (library_) {
        library_.reset();
        LoadedLibraries::instance().releaseUnused();
    }
}

// Looks the name up through the control's first type info and returns the first function whose
// identifier matches. It returns an empty string when there is no type info or no match.
QString HostedControl::memberName(DISPID member) {
    std::uint32_t count = 0;
    ComPtr<ITypeInfo> info;
    if (FAILED(dispatch_->GetTypeInfoCount(&count)) || count == 0 ||
        FAILED(dispatch_->GetTypeInfo(0, 0, info.put())) || !info) {
        return {};
    }
    const std::uint32_t functions = info->GetFunctionCount();
    for (std::uint32_t index = 0; index < functions; ++index) {
        FunctionDescription function;
        if (SUCCEEDED(info->GetFunction(index, &function)) && function.id == member) {
            return function.name;
        }
    }
    return {};
}

// For example, member 7 named Search gives "Search (member 7)", and an unnamed one gives "member
// 7".
QString HostedControl::describeMember(DISPID member) {
    const QString name = memberName(member);
    if (name.isEmpty()) {
        return u"member " + QString::number(member);
    }
    return name + u" (member " + QString::number(member) + u')';
}

Outcome HostedControl::invoke(DISPID member, std::uint16_t flags, std::span<Variant> arguments,
                              Variant* result) {
    // Invoke takes the arguments last first. One argument or none is its own
    // reverse (the common calls, which then copy nothing); more are copied
    // turned round, and copied back after the call, so whatever the member
    // wrote into one reaches the caller's.
    std::vector<Variant> reversed = arguments.size() > 1
                                        ? std::vector<Variant>(arguments.rbegin(), arguments.rend())
                                        : std::vector<Variant>();
    const std::span<Variant> lastFirst = reversed.empty() ? arguments : std::span(reversed);
    // The value to write is the last of arguments, so it sits at rgvarg[0], where the first named
    // argument belongs, and it is marked DISPID_PROPERTYPUT. namedPut is a local that must outlive
    // the Invoke call.
    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS parameters;
    parameters.rgvarg = lastFirst.data();
    parameters.cArgs = static_cast<std::uint32_t>(lastFirst.size());
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !lastFirst.empty()) {
        parameters.rgdispidNamedArgs = &namedPut;
        parameters.cNamedArgs = 1;
    }
    // argumentError receives an index into rgvarg, which is in last-first order, when the callee
    // reports a bad argument.
    EXCEPINFO exception;
    std::uint32_t argumentError = 0;
    const IID none{};  // calls name no interface
    const HRESULT outcome =
        dispatch_->Invoke(member, none, 0, flags, &parameters, result, &exception, &argumentError);
    // Copied back whether or not the call failed, so by-reference results always reach the
    // caller's array.
    if (!reversed.empty()) {
        std::copy(reversed.rbegin(), reversed.rend(), arguments.begin());
    }
    if (SUCCEEDED(outcome)) {
        return Outcome::success();
    }
    const QString control = u"the control \"" + progId_ + u'"';
    const QString what = describeMember(member);
    // Each failure code is matched to advice. A missing member points to a library that does not
    // match this program.
    switch (outcome) {
        case DISP_E_MEMBERNOTFOUND:
        case DISP_E_UNKNOWNNAME:
            return Outcome::failure(
                outcome, u"The member " + what + u" of " + control + u" cannot be " +
                             flagsVerb(flags) + u": the control has no such member. Its library " +
                             location_.libraryPath +
                             u" does not match this program; install the matching version " +
                             andRegisterAgain(location_.libraryPath));
        case DISP_E_BADPARAMCOUNT:
            return Outcome::failure(outcome, u"The member " + what + u" of " + control +
                                                 u" was given the wrong number of arguments (" +
                                                 QString::number(arguments.size()) + u").");
        case DISP_E_TYPEMISMATCH:
        case DISP_E_OVERFLOW:
        case DISP_E_PARAMNOTFOUND: {
            // argumentError counts from the last argument, so size minus index gives a 1-based
            // position in the caller's order. For example, with 3 arguments, index 0 is "argument
            // 3". An index out of range is reported as "an argument".
            const bool known = argumentError < arguments.size();
            const QString which =
                known ? u"argument " + QString::number(arguments.size() - argumentError)
                      : u"an argument"_s;
            return Outcome::failure(outcome, u"The member " + what + u" of " + control +
                                                 u" cannot take " + which + u": " +
                                                 describeResult(outcome) + u'.');
        }
        case DISP_E_EXCEPTION: {
            // The member's own description is preferred. Failing that, its scode is described.
            const QString description = exception.description.isEmpty()
                                            ? describeResult(exception.scode)
                                            : exception.description;
            return Outcome::failure(outcome, u"The member " + what + u" of " + control +
                                                 u" reported an error: " + description);
        }
        default: {
            // Other codes use the control's description when it filled one, otherwise the generic
            // text for the code.
            const QString description = exception.description.isEmpty()
                                            ? QString(describeResult(outcome) + u'.')
                                            : exception.description;
            return Outcome::failure(
                outcome, u"The member " + what + u" of " + control + u" failed: " + description);
        }
    }
}

Outcome HostedControl::getProperty(DISPID member, Variant& value) {
    std::vector<Variant> none;
    // A read passes no arguments and wants a result.
    return invoke(member, DISPATCH_PROPERTYGET, none, &value);
}

Outcome HostedControl::setProperty(DISPID member, const Variant& value) {
    // invoke needs a mutable span, so the value is copied. Anything the control writes back lands
    // in the copy and is discarded.
    std::vector<Variant> arguments{value};
    return invoke(member, DISPATCH_PROPERTYPUT, arguments);
}

Outcome HostedControl::save(PropertyBag& properties) {
    // Saving, like resizing, needs the optional hosting interface. A plain automation object has
    // none.
    if (!hosting_) {
        return Outcome::failure(E_NOINTERFACE,
                                u"The control \"" + progId_ + u"\" keeps no saved properties.");
    }
    if (const HRESULT result = hosting_->Save(properties); FAILED(result)) {
        return Outcome::failure(result, u"The control \"" + progId_ +
                                            u"\" could not save its properties: " +
                                            describeResult(result) + u'.');
    }
    return Outcome::success();
}

Outcome HostedControl::resize(const QSize& requested, QSize& granted) {
    if (!hosting_) {
        return Outcome::failure(E_NOINTERFACE,
                                u"The control \"" + progId_ + u"\" cannot be resized.");
    }
    const HRESULT asked = hosting_->SetExtent(requested);
    if (FAILED(asked)) {
        return Outcome::failure(asked, u"The control \"" + progId_ + u"\" refused the size " +
                                           QString::number(requested.width()) + u" × " +
                                           QString::number(requested.height()) + u": " +
                                           describeResult(asked) + u'.');
    }
    // The control may grant a size other than the one asked for, so the actual extent is read back
    // after SetExtent succeeds.
    if (const HRESULT told = hosting_->GetExtent(&granted); FAILED(told)) {
        return Outcome::failure(told, u"The control \"" + progId_ + u"\" does not tell its size: " +
                                          describeResult(told) + u'.');
    }
    return Outcome::success();
}

}  // namespace kob::com
