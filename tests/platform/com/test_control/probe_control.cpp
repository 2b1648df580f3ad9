// A test-only control library: one control class, reachable only through its
// registration, IDispatch::Invoke and IHostedControl, as the program reaches
// its real controls.
//
// What makes unloading it safe (and why it exports KobLibraryMayUnload): it
// defines no QObject, meta type or plugin and registers nothing with Qt or
// the platform; every string it hands out is built at run time (never from
// string literals kept in the library's own memory, which would vanish with
// it); and DllCanUnloadNow answers S_OK only when none of its objects and no
// server lock is left. Its statics (the type library and dispatcher) are
// destroyed with it.

#include <QSize>
#include <QString>
#include <memory>

#include "platform/com/component_server.h"
#include "platform/com/dispatcher.h"
#include "platform/com/hosting_interfaces.h"
#include "platform/com/property_bag.h"
#include "platform/com/server.h"
#include "platform/com/type_library.h"
#include "platform/com/variant.h"
#include "platform/com/version_information.h"
#include "probe_identity.h"

namespace {

using namespace kob::com;
namespace probe = kob::testing::probe;

#ifdef KOB_TEST_CONTROL_PINNED
// The pinned build serves a different class and ProgID from the default build, so the two
// libraries built from this source register different classes.
constexpr CLSID kServedClass = probe::kPinnedClass;
constexpr const char16_t* kServedProgId = probe::kPinnedProgId;
#else
constexpr CLSID kServedClass = probe::kClass;
constexpr const char16_t* kServedProgId = probe::kProgId;
#endif

// This is the library's single lifetime counter. Every Probe takes a token from it, getClassObject
// is handed it, DllCanUnloadNow asks it, and liveObjects reports its count.
ServerLifetime lifetime;

// Run-time text (see above).
QString text(const char* utf8) {
    // QString::fromUtf8 copies the bytes into storage the QString owns, so no returned string
    // points into this library's constant data.
    return QString::fromUtf8(utf8);
}

// Builds a parameter whose name text is made at run time. Parameters are passed by value unless
// byReference is set.
ParameterDescription parameter(const char* name, VARTYPE type, bool byReference = false) {
    return {text(name), type, byReference};
}

// Only these five members are set. The help text and function flags keep their default values.
FunctionDescription function(const char* name, DISPID id, FunctionKind kind,
                             std::vector<ParameterDescription> parameters, VARTYPE result) {
    FunctionDescription described;
    described.name = text(name);
    described.id = id;
    described.kind = kind;
    described.parameters = std::move(parameters);
    described.result = result;
    return described;
}

// Describes the control's automation surface. The dispatcher checks its DISPID bindings against
// this description, and the coclass refers to the interface and events entries by GUID.
std::shared_ptr<const TypeLibrary> makeTypeLibrary() {
    auto library = std::make_shared<TypeLibrary>();
    library->guid = probe::kTypeLibrary;
    library->name = text("KobTestControls");
    library->majorVersion = 1;
    library->flags = library_flags::kControl;

    TypeDescription interface;
    interface.kind = TypeKind::DispatchInterface;
    interface.guid = probe::kInterface;
    interface.name = text("_Probe");
    interface.flags = type_flags::kHidden;
    using enum FunctionKind;
    // Each property appears twice under one DISPID, once as PropertyGet and once as PropertyPut.
    // LiveObjects has only a get, so it is read-only. Decorate passes both of its parameters by
    // reference so the caller sees them changed.
    interface.functions = {
        function("Caption", probe::kCaption, PropertyGet, {}, VT_BSTR),
        function("Caption", probe::kCaption, PropertyPut, {parameter("value", VT_BSTR)}, VT_EMPTY),
        function("Count", probe::kCount, PropertyGet, {}, VT_I4),
        function("Count", probe::kCount, PropertyPut, {parameter("value", VT_I4)}, VT_EMPTY),
        function("Enabled", probe::kEnabled, PropertyGet, {}, VT_BOOL),
        function("Enabled", probe::kEnabled, PropertyPut, {parameter("value", VT_BOOL)}, VT_EMPTY),
        function("Decorate", probe::kDecorate, Method,
                 {parameter("text", VT_BSTR, true), parameter("number", VT_I4, true)}, VT_EMPTY),
        function("Repeat", probe::kRepeat, Method,
                 {parameter("text", VT_BSTR), parameter("times", VT_I2)}, VT_BSTR),
        function("LiveObjects", probe::kLiveObjects, PropertyGet, {}, VT_I4),
    };

    // The events interface declares no functions, and nothing in this class fires events.
    TypeDescription events;
    events.kind = TypeKind::DispatchInterface;
    events.guid = probe::kEvents;
    events.name = text("__Probe");
    events.flags = type_flags::kHidden;

    TypeDescription coclass;
    coclass.kind = TypeKind::Class;
    coclass.guid = kServedClass;
    coclass.name = text("Probe");
    coclass.flags = type_flags::kCanCreate | type_flags::kControl;
    coclass.defaultInterface = probe::kInterface;
    coclass.defaultSource = probe::kEvents;

    // The types are stored in the order interface, events, coclass.
    library->types = {std::move(interface), std::move(events), std::move(coclass)};
    return library;
}

// These are forward declarations. Probe's constructor needs dispatcher(), while dispatcher() needs
// Probe's member-function pointers, so one of the two must be declared first.
class Probe;
std::shared_ptr<const Dispatcher<Probe>> dispatcher();

class Probe final : public DispatchObject<Probe>, public IHostedControl {
public:
    // All Probe objects share one dispatcher. token_ is taken from owner for as long as the object
    // lives.
    explicit Probe(ServerLifetime& owner) : DispatchObject(dispatcher()), token_(owner) {}

    // IUnknown, shared by both interfaces.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        // Both bases declare IUnknown. Forwarding all three calls to DispatchObject gives the two
        // interfaces one shared reference count.
        return DispatchObject::QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return DispatchObject::AddRef(); }
    std::uint32_t Release() override { return DispatchObject::Release(); }

    // ---- Members reached through Invoke ----
    QString caption() const { return caption_; }
    HRESULT setCaption(const QString& value) {
        caption_ = value;
        // The value is stored before the site is told. If notification fails, the caption has
        // still changed, and Invoke returns the failure.
        return notify("Caption");
    }
    std::int32_t count() const { return count_; }
    HRESULT setCount(std::int32_t value) {
        if (value < 0) {
            return E_INVALIDARG;  // refused: nothing changes, nobody is told
        }
        count_ = value;
        return notify("Count");
    }
    bool enabled() const { return enabled_; }
    HRESULT setEnabled(bool value) {
        enabled_ = value;
        return notify("Enabled");
    }
    // The value is changed in place for the by-reference arguments. For example, "abc" and 4
    // become "[abc]" and 5.
    void decorate(QString& value, std::int32_t& number) const {
        value = u'[' + value + u']';
        ++number;
    }
    // Examples: "ab" with times 3 gives "ababab", and times 0 gives an empty string.
    HRESULT repeat(const QString& value, std::int16_t times, QString* result) const {
        if (times < 0) {
            return E_INVALIDARG;
        }
        *result = value.repeated(times);
        return S_OK;
    }
    // This reads the file-wide lifetime object, which is the same object getClassObject hands to
    // each constructor.
    std::int32_t liveObjects() const { return static_cast<std::int32_t>(lifetime.objects()); }

    // ---- IHostedControl ----
    HRESULT SetClientSite(IControlSite* site) override {
        // adopt takes over a reference without adding one, so the AddRef supplies the reference
        // the ComPtr keeps. The assignment drops any earlier site. Passing null detaches the
        // control, after which notify returns S_OK.
        if (site != nullptr) {
            site->AddRef();
        }
        site_ = ComPtr<IControlSite>::adopt(site);
        return S_OK;
    }
    // InitNew uses the same defaults as the field initialisers and as Load's fallbacks.
    HRESULT InitNew() override {
        caption_.clear();
        count_ = 0;
        enabled_ = true;
        return S_OK;
    }
    HRESULT Load(const PropertyBag& properties) override {
        Variant caption;
        Variant count;
        Variant enabled;
        // Each tuple holds a property name, the fallback used when the bag lacks that property,
        // and the variant to fill. The first failed read returns before any field is assigned, so
        // a failed Load leaves the old state untouched.
        for (const auto& [name, fallback, out] :
             {std::tuple{"Caption", Variant::fromString(QString()), &caption},
              std::tuple{"Count", Variant::fromInt32(0), &count},
              std::tuple{"Enabled", Variant::fromBool(true), &enabled}}) {
            if (const HRESULT read = properties.read(text(name), fallback, *out); FAILED(read)) {
                return read;
            }
        }
        // value_or covers a stored variant of a different type. For example, a non-integer Count
        // becomes 0.
        caption_ = caption.string().value_or(QString());
        count_ = count.int32().value_or(0);
        enabled_ = enabled.boolean().value_or(true);
        return S_OK;
    }
    // Each write passes the current value together with the default value. Write results are not
    // checked, so Save always reports S_OK.
    HRESULT Save(PropertyBag& properties) override {
        properties.write(text("Caption"), Variant::fromString(caption_),
                         Variant::fromString(QString()));
        properties.write(text("Count"), Variant::fromInt32(count_), Variant::fromInt16(0));
        properties.write(text("Enabled"), Variant::fromBool(enabled_), Variant::fromBool(true));
        return S_OK;
    }
    // The size is never changed. Only exactly 32 by 24 gets S_OK. A request for 40 by 24 gets
    // S_FALSE, and GetExtent still reports 32 by 24.
    HRESULT SetExtent(const QSize& pixels) override {
        if (pixels.width() < 0 || pixels.height() < 0) {
            return E_INVALIDARG;
        }
        return pixels == imageSize() ? S_OK : S_FALSE;
    }
    HRESULT GetExtent(QSize* pixels) override {
        if (pixels == nullptr) {
            return E_POINTER;
        }
        *pixels = imageSize();
        return S_OK;
    }

protected:
    // The static_cast yields the address of the IHostedControl sub-object, not the DispatchObject
    // base. The AddRef is the reference the caller now owns.
    HRESULT queryOtherInterface(const IID& iid, void** object) override {
        if (iid == IID_IHostedControl) {
            *object = static_cast<IHostedControl*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

private:
    static QSize imageSize() { return {probe::kImageWidth, probe::kImageHeight}; }

    // Tells the site; its failure goes back to whoever changed the property.
    HRESULT notify(const char* property) {
        // Without a site, every property change succeeds with nothing notified.
        return site_ ? site_->OnPropertyChanged(text(property)) : S_OK;
    }

    // Members are destroyed in reverse order, so site_ is released before token_ is given back.
    ServerLifetime::ObjectToken token_;
    ComPtr<IControlSite> site_;
    QString caption_;
    std::int32_t count_ = 0;
    bool enabled_ = true;
};

std::shared_ptr<const Dispatcher<Probe>> dispatcher() {
    // This function-local static is built once, on the first call, with initialisation that C++
    // makes thread-safe. It lives until the library's statics are destroyed.
    static const std::shared_ptr<const Dispatcher<Probe>> bound = [] {
        auto made = std::make_shared<Dispatcher<Probe>>(makeTypeLibrary(), probe::kInterface);
        // Each DISPID from the type library is bound to members of Probe. LiveObjects is bound
        // with a getter only.
        made->property(probe::kCaption, &Probe::caption, &Probe::setCaption)
            .property(probe::kCount, &Probe::count, &Probe::setCount)
            .property(probe::kEnabled, &Probe::enabled, &Probe::setEnabled)
            .method(probe::kDecorate, &Probe::decorate)
            .method(probe::kRepeat, &Probe::repeat)
            .property(probe::kLiveObjects, &Probe::liveObjects);
        // This text accompanies E_INVALIDARG, which setCount and repeat return for negative input.
        made->setErrorDescription(E_INVALIDARG, text("The value is out of range."));
        return made;
    }();
    return bound;
}

ControlRegistration registration() {
    ControlRegistration control;
    control.clsid = kServedClass;
    control.progId = QString::fromUtf16(kServedProgId);
    // An address of this library that no other library can stand in for.
    control.libraryPath = loadedFileOf(&registration).value_or(QString());
    control.typeLibrary = probe::kTypeLibrary;
    control.majorVersion = 1;
    control.minorVersion = 0;
    control.typeLibraryName = text("KobTestControls");
    // The interface GUIDs and names repeat those given in makeTypeLibrary.
    control.interfaces = {{probe::kInterface, text("_Probe")}, {probe::kEvents, text("__Probe")}};
    control.miscStatus = probe::kMiscStatus;
    control.toolboxBitmap = probe::kToolboxBitmap;
    return control;
}

}  // namespace

// Registering and unregistering both build the same registration, so unregistering targets exactly
// what registering wrote.
HRESULT DllRegisterServer() {
    return registerControl(registration()).result;
}

HRESULT DllUnregisterServer() {
    return unregisterControl(registration()).result;
}

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    // getClassObject receives both the requested class and kServedClass, along with lifetime, so
    // it can compare them and count the factory it creates.
    return getClassObject<Probe>(clsid, kServedClass, lifetime, iid, object);
}

HRESULT DllCanUnloadNow() {
    return lifetime.canUnloadNow();
}

#ifndef KOB_TEST_CONTROL_PINNED
// C linkage and default visibility make this callable by its plain name. The pinned build leaves
// it out.
extern "C" __attribute__((visibility("default"))) bool KobLibraryMayUnload() {
    return true;
}
#endif

// Version information a host reads without loading the library.
KOB_DEFINE_VERSION_INFORMATION(
    "OLESelfRegister\0"
    "\0"
    "FileVersion\0"
    "3.25\0"
    "Comments\0"
    "probe, \xC3\xA9t\xC3\xA9");
