#pragma once
// What a component library (a shared library that serves classes, such as a
// control library) exports and uses to serve them.
//
// Entry points, exported by name with C linkage:
//   DllRegisterServer()    writes the library's registration into the registry
//   DllUnregisterServer()  removes exactly that registration again
//   DllGetClassObject(clsid, iid, object)
//                          hands out the class factory of one of its classes
//   DllCanUnloadNow()      S_OK when no object of the library is alive and no
//                          server lock is held, S_FALSE otherwise
// and optionally `bool KobLibraryMayUnload()` (see library_loader.h).
//
// This header declares them, so a definition with another signature does not
// compile, and makes them visible from the library whatever its default
// visibility. A library defines them like:
//
//   kob::com::HRESULT DllCanUnloadNow() { return lifetime.canUnloadNow(); }

#include <atomic>
#include <new>

#include "com_types.h"
#include "ref_counted.h"

// Marks an entry point exported from a component library.
#define KOB_COMPONENT_ENTRY extern "C" __attribute__((visibility("default")))

KOB_COMPONENT_ENTRY kob::com::HRESULT DllRegisterServer();
KOB_COMPONENT_ENTRY kob::com::HRESULT DllUnregisterServer();
KOB_COMPONENT_ENTRY kob::com::HRESULT DllGetClassObject(const kob::com::CLSID& clsid,
                                                        const kob::com::IID& iid, void** object);
KOB_COMPONENT_ENTRY kob::com::HRESULT DllCanUnloadNow();

namespace kob::com {

// The types of the entry points, as a host looks them up.
extern "C" {
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
}

inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";

// Counts the live objects and the server locks of one component library, so
// that its DllCanUnloadNow answers truthfully. Each library has one, as a
// global of its own.
class ServerLifetime {
public:
    // Counts one object for as long as it lives: a member of every object the
    // library hands out, class factories included.
    class ObjectToken {
    public:
        explicit ObjectToken(ServerLifetime& lifetime) : lifetime_(lifetime) {
            ++lifetime_.objects_;
        }
        ~ObjectToken() { --lifetime_.objects_; }
        ObjectToken(const ObjectToken&) = delete;
        ObjectToken& operator=(const ObjectToken&) = delete;

    private:
        ServerLifetime& lifetime_;
    };

    void lock() { ++locks_; }
    void unlock() { --locks_; }

    long objects() const { return objects_; }
    long locks() const { return locks_; }
    HRESULT canUnloadNow() const { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }

private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

// The class factory of Object. Object is constructed as `new Object(lifetime)`,
// is born holding one reference (which the factory hands over through
// QueryInterface and then drops), deletes itself when its count reaches zero,
// and counts itself in the lifetime (with an ObjectToken member).
template <typename Object>
class ClassFactory final : public RefCounted<IClassFactory, ClassFactory<Object>> {
public:
    explicit ClassFactory(ServerLifetime& lifetime) : lifetime_(lifetime), token_(lifetime) {}

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            return this->handOut(object);
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        Object* const made = new (std::nothrow) Object(lifetime_);
        if (made == nullptr) {
            return E_OUTOFMEMORY;
        }
        const HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    }

    HRESULT LockServer(bool lock) override {
        if (lock) {
            lifetime_.lock();
        } else {
            lifetime_.unlock();
        }
        return S_OK;
    }

private:
    friend class RefCounted<IClassFactory, ClassFactory<Object>>;
    ~ClassFactory() = default;

    ServerLifetime& lifetime_;
    ServerLifetime::ObjectToken token_;
};

// What DllGetClassObject answers for a library that serves Object under
// `served`: a new class factory, or CLASS_E_CLASSNOTAVAILABLE for another
// class identifier.
template <typename Object>
HRESULT getClassObject(const CLSID& requested, const CLSID& served, ServerLifetime& lifetime,
                       const IID& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (requested != served) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* const factory = new (std::nothrow) ClassFactory<Object>(lifetime);
    if (factory == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

}  // namespace kob::com
