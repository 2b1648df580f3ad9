#pragma once
// The component runtime's basic types: result codes, 128-bit identifiers,
// reference-counted interfaces, class factories and the dispatch interface
// through which a host calls a control by dispatch identifier.
//
// These are this system's own definitions, written for the way the program
// and its control library meet: both are built with the same compiler and Qt,
// so interfaces are C++ abstract classes and strings are QString.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <utility>

#include "com_export.h"

namespace kob::com {

// ---- Result codes -------------------------------------------------------

using HRESULT = std::int32_t;

constexpr HRESULT makeResult(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = makeResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = makeResult(0x80004002);
inline constexpr HRESULT E_POINTER = makeResult(0x80004003);
inline constexpr HRESULT E_FAIL = makeResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = makeResult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = makeResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = makeResult(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeResult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeResult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = makeResult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = makeResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = makeResult(0x80020006);
inline constexpr HRESULT DISP_E_BADVARTYPE = makeResult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = makeResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = makeResult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = makeResult(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = makeResult(0x8002000E);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = makeResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = makeResult(0x80040154);
inline constexpr HRESULT REGDB_E_READREGDB = makeResult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = makeResult(0x80040151);
inline constexpr HRESULT CO_E_DLLNOTFOUND = makeResult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = makeResult(0x800401F9);
inline constexpr HRESULT SELFREG_E_CLASS = makeResult(0x80040201);
inline constexpr HRESULT CTL_E_PATHNOTFOUND = makeResult(0x800A004C);

constexpr bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}
constexpr bool FAILED(HRESULT result) {
    return result < 0;
}

// A short English description of a result code, for messages.
KOB_COM_EXPORT QString describeResult(HRESULT result);

// ---- Identifiers ----------------------------------------------------------

struct KOB_COM_EXPORT GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // "{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61}", upper-case hexadecimal.
    QString toString() const;
    // Accepts the braced form in either case; nothing for anything else.
    static std::optional<GUID> fromString(QStringView text);

    friend auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;

using DISPID = std::int32_t;
using LCID = std::uint32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_ABOUTBOX = -552;

// ---- Interfaces -------------------------------------------------------------

// Every interface of the runtime derives from IUnknown. Objects count their
// references and delete themselves when the count drops to zero.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Makes objects of a class.
class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

class Variant;

// How Invoke is asked to reach a member.
enum DispatchFlags : std::uint16_t {
    DISPATCH_METHOD = 0x1,
    DISPATCH_PROPERTYGET = 0x2,
    DISPATCH_PROPERTYPUT = 0x4,
    DISPATCH_PROPERTYPUTREF = 0x8,
};

// The arguments of a call, last argument first; a property write carries its
// new value as the named argument DISPID_PROPERTYPUT.
struct DISPPARAMS {
    Variant* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    std::uint32_t cArgs = 0;
    std::uint32_t cNamedArgs = 0;
};

// What a member that failed tells its caller.
struct EXCEPINFO {
    std::uint16_t wCode = 0;
    QString source;
    QString description;
    HRESULT scode = S_OK;
};

class ITypeInfo;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, const QString* names, std::uint32_t count,
                                  LCID locale, DISPID* ids) = 0;
    // argumentError receives the index (in rgvarg) of an argument that could
    // not be converted or was missing.
    virtual HRESULT Invoke(DISPID member, const IID& iid, LCID locale, std::uint16_t flags,
                           DISPPARAMS* parameters, Variant* result, EXCEPINFO* exception,
                           std::uint32_t* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

// Well-known interface identifiers.
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---- Smart pointer ------------------------------------------------------------

// Holds one reference to an interface and releases it.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds.
    static ComPtr adopt(Interface* raw) {
        ComPtr pointer;
        pointer.raw_ = raw;
        return pointer;
    }
    ComPtr(const ComPtr& other) : raw_(other.raw_) {
        if (raw_ != nullptr) {
            raw_->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (Interface* raw = std::exchange(raw_, nullptr)) {
            raw->Release();
        }
    }
    Interface* get() const { return raw_; }
    Interface* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For functions that hand out a new reference through Interface**.
    Interface** put() {
        reset();
        return &raw_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    Interface* raw_ = nullptr;
};

}  // namespace kob::com
