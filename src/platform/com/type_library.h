#pragma once
// The type library: the description of a component library's classes and
// dispatch interfaces, down to each member's dispatch identifier, parameters
// and types. A component library carries it inside the library file (see
// type_library_export.h); hosts read it, and the generic dispatcher drives
// Invoke from it. The serialised form is described in
// docs/type-library-format.md.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "com_export.h"
#include "com_types.h"
#include "variant.h"

namespace kob::com {

// Flags of a library, combined with |.
namespace library_flags {
inline constexpr std::uint32_t kRestricted = 0x1;  // not shown to users browsing libraries
inline constexpr std::uint32_t kControl = 0x2;     // describes controls
inline constexpr std::uint32_t kHidden = 0x4;
inline constexpr std::uint32_t kAll = 0x7;
}  // namespace library_flags

// Flags of a class or interface, combined with |.
namespace type_flags {
inline constexpr std::uint32_t kCanCreate = 0x1;       // a class hosts may create
inline constexpr std::uint32_t kControl = 0x2;         // a class that is a control
inline constexpr std::uint32_t kHidden = 0x4;          // not shown to users
inline constexpr std::uint32_t kDual = 0x8;            // reachable by Invoke and directly
inline constexpr std::uint32_t kNonExtensible = 0x10;  // has no members beyond these
inline constexpr std::uint32_t kAutomation = 0x20;     // uses automation types only
inline constexpr std::uint32_t kRestricted = 0x40;
inline constexpr std::uint32_t kAll = 0x7F;
}  // namespace type_flags

// Flags of a function, combined with |.
namespace function_flags {
inline constexpr std::uint32_t kRestricted = 0x1;   // not for macro languages
inline constexpr std::uint32_t kHidden = 0x2;       // not shown to users
inline constexpr std::uint32_t kBindable = 0x4;     // the property sends change notifications
inline constexpr std::uint32_t kRequestEdit = 0x8;  // asks before it changes
inline constexpr std::uint32_t kDisplayBind = 0x10;
inline constexpr std::uint32_t kDefaultBind = 0x20;
inline constexpr std::uint32_t kUserInterfaceDefault = 0x40;  // the member a designer opens
inline constexpr std::uint32_t kAll = 0x7F;
}  // namespace function_flags

// How a function is reached; the values are those of the matching
// DispatchFlags.
enum class FunctionKind : std::uint8_t {
    Method = DISPATCH_METHOD,
    PropertyGet = DISPATCH_PROPERTYGET,
    PropertyPut = DISPATCH_PROPERTYPUT,
};

struct ParameterDescription {
    QString name;               // may be empty, as for the value of a property write
    VARTYPE type = VT_VARIANT;  // VT_I2, VT_I4, VT_BSTR, VT_ERROR, VT_BOOL or VT_VARIANT
    bool byReference = false;   // the caller passes VT_BYREF | type and sees changes

    friend bool operator==(const ParameterDescription&, const ParameterDescription&) = default;
};

struct FunctionDescription {
    QString name;
    DISPID id = DISPID_UNKNOWN;
    FunctionKind kind = FunctionKind::Method;
    // In declaration order (Invoke receives them last first). A property
    // write's last parameter is the value written.
    std::vector<ParameterDescription> parameters;
    VARTYPE result = VT_EMPTY;  // VT_EMPTY: the function returns nothing
    QString helpText;
    std::uint32_t flags = 0;  // function_flags

    friend bool operator==(const FunctionDescription&, const FunctionDescription&) = default;
};

enum class TypeKind : std::uint8_t {
    DispatchInterface = 1,
    Class = 2,
};

struct KOB_COM_EXPORT TypeDescription {
    TypeKind kind = TypeKind::DispatchInterface;
    GUID guid;
    QString name;
    QString helpText;
    std::uint32_t flags = 0;  // type_flags

    // A dispatch interface's members, in order.
    std::vector<FunctionDescription> functions;

    // A class's default interface and, when it sends events, its default
    // source interface; both are dispatch interfaces of the same library.
    GUID defaultInterface;
    std::optional<GUID> defaultSource;

    // The function with that identifier and kind; null when there is none.
    const FunctionDescription* findFunction(DISPID id, FunctionKind kind) const;

    friend bool operator==(const TypeDescription&, const TypeDescription&) = default;
};

struct KOB_COM_EXPORT TypeLibrary {
    GUID guid;
    QString name;
    QString helpText;
    std::uint16_t majorVersion = 1;
    std::uint16_t minorVersion = 0;
    LCID locale = 0;          // 0: neutral
    std::uint32_t flags = 0;  // library_flags
    std::vector<TypeDescription> types;

    // The position of the type with that identifier; nothing when absent.
    std::optional<std::size_t> indexOf(const GUID& type) const;
    // The type with that identifier, or with that name in any letter case;
    // null when absent.
    const TypeDescription* findType(const GUID& type) const;
    const TypeDescription* findType(QStringView name) const;

    // Empty when the description is consistent; otherwise what is wrong with
    // it: unknown flags or types, a member identifier and kind used twice,
    // a property write without a value, a class whose interfaces are not in
    // the library...
    QString problem() const;

    // The serialised form, for DllGetTypeLibrary.
    QByteArray toBytes() const;
    // Reads a serialised library. Anything damaged — truncated, wrong magic
    // or version, checksum mismatch, counts or lengths beyond the data,
    // invalid text, trailing bytes, an inconsistent description — gives
    // nothing and, when error is given, a sentence saying why.
    static std::optional<TypeLibrary> fromBytes(QByteArrayView bytes, QString* error = nullptr);

    friend bool operator==(const TypeLibrary&, const TypeLibrary&) = default;
};

// ---- A read-only view of one type -------------------------------------------

inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// What IDispatch::GetTypeInfo hands out: one type of a library, read only.
class ITypeInfo : public IUnknown {
public:
    virtual TypeKind GetKind() = 0;
    virtual GUID GetGuid() = 0;
    virtual QString GetName() = 0;
    virtual QString GetHelpText() = 0;
    virtual std::uint32_t GetFlags() = 0;
    virtual std::uint32_t GetFunctionCount() = 0;
    // A copy of the function at index; DISP_E_BADINDEX past the end,
    // E_POINTER for a null description.
    virtual HRESULT GetFunction(std::uint32_t index, FunctionDescription* description) = 0;

protected:
    ~ITypeInfo() = default;
};

// A new view (one reference, owned by the caller) of library->types[typeIndex];
// the view keeps the library alive. DISP_E_BADINDEX when there is no such
// type, E_POINTER for a null library or info.
KOB_COM_EXPORT HRESULT createTypeInfo(std::shared_ptr<const TypeLibrary> library,
                                      std::size_t typeIndex, ITypeInfo** info);

}  // namespace kob::com
