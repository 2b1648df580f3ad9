#pragma once
// Variant: the value that crosses IDispatch::Invoke, with the automation
// conversion rules between its types.
//
// A Variant holds nothing (VT_EMPTY), a 16-bit or 32-bit integer, a boolean,
// a string, an error code, or a reference (VT_BYREF) to one of those or to
// another Variant. Values are copied with the Variant. A reference is a raw,
// non-owning pointer to storage the caller owns: it stays valid only as long
// as the caller keeps that storage alive, which for an argument of Invoke is
// the duration of the call. Copying a by-reference Variant copies the pointer.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "com_export.h"
#include "com_types.h"

namespace kob::com {

using VARTYPE = std::uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
// Combined with one of the codes above: a reference to a value of that type.
inline constexpr VARTYPE VT_BYREF = 0x4000;

// A boolean as a number: true is -1 (all bits set), false is 0.
inline constexpr std::int32_t kVariantTrue = -1;
inline constexpr std::int32_t kVariantFalse = 0;

class KOB_COM_EXPORT Variant {
public:
    // VT_EMPTY.
    Variant() = default;

    static Variant fromInt16(std::int16_t value);
    static Variant fromInt32(std::int32_t value);
    static Variant fromBool(bool value);
    static Variant fromString(QString value);
    // VT_ERROR; DISP_E_PARAMNOTFOUND is how a caller marks an omitted argument.
    static Variant fromError(HRESULT code);

    // VT_BYREF combined with the type of *target. The Variant does not own
    // target; the caller keeps it alive while the Variant is used. A null
    // target is kept and reported as E_POINTER when the Variant is read.
    static Variant byRef(std::int16_t* target);
    static Variant byRef(std::int32_t* target);
    static Variant byRef(bool* target);
    static Variant byRef(QString* target);
    static Variant byRef(Variant* target);

    VARTYPE vt() const;
    bool isEmpty() const { return vt() == VT_EMPTY; }
    bool isByRef() const { return (vt() & VT_BYREF) != 0; }

    // The value when vt() is exactly that type; nothing otherwise. These never
    // convert and never follow a reference: use changeType for that.
    std::optional<std::int16_t> int16() const;
    std::optional<std::int32_t> int32() const;
    std::optional<bool> boolean() const;
    std::optional<QString> string() const;
    std::optional<HRESULT> error() const;

    // The referenced storage when vt() is VT_BYREF combined with that type;
    // null otherwise.
    std::int16_t* int16Ref() const;
    std::int32_t* int32Ref() const;
    bool* boolRef() const;
    QString* stringRef() const;
    Variant* variantRef() const;

    // A copy of the value a reference points at (following a reference to a
    // Variant that itself holds a reference to a value); a copy of this
    // Variant when it is not a reference. E_POINTER for a null reference,
    // DISP_E_BADVARTYPE for a reference to a Variant that refers to a Variant.
    HRESULT dereference(Variant& out) const;

    // Converts to target by the automation rules; out may be this Variant.
    // - references are followed first;
    // - integers and booleans convert to each other; a value outside the
    //   target's range is DISP_E_OVERFLOW; true is -1 and any non-zero number
    //   is true;
    // - a string converts to a number when it is numeric text: white space
    //   around it, an optional sign, decimal digits with an optional '.' and
    //   fraction digits. A fraction rounds to the nearest integer, halves to
    //   the even one. Other text is DISP_E_TYPEMISMATCH, a number outside the
    //   target's range DISP_E_OVERFLOW;
    // - a string converts to a boolean when it is "True" or "False" in any
    //   letter case (white space around allowed) or numeric text (true when
    //   not zero);
    // - a number converts to its decimal text, a boolean to "True"/"False";
    // - VT_EMPTY converts to 0, "" and false;
    // - anything converts to VT_VARIANT unchanged (a reference stays one);
    // - VT_ERROR converts only to VT_ERROR and VT_VARIANT, and only VT_EMPTY
    //   converts to VT_EMPTY; other pairs are DISP_E_TYPEMISMATCH;
    // - a target that is not one of the codes above, or is VT_BYREF, is
    //   DISP_E_BADVARTYPE.
    // out is left unchanged on failure.
    HRESULT changeType(VARTYPE target, Variant& out) const;

    // For a by-reference Variant: converts value to the referenced type and
    // stores it in the referenced storage (a referenced Variant receives
    // value itself, with any reference in value followed). E_INVALIDARG when
    // this Variant is not a reference, E_POINTER when the reference is null,
    // or the conversion's failure; the storage is unchanged on failure.
    HRESULT assignThroughReference(const Variant& value) const;

    // Same type and same value; references are equal when they point at the
    // same storage.
    friend bool operator==(const Variant& left, const Variant& right) = default;

private:
    struct ErrorCode {
        HRESULT code = S_OK;
        friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
    };
    using Storage =
        std::variant<std::monostate, std::int16_t, std::int32_t, bool, QString, ErrorCode,
                     std::int16_t*, std::int32_t*, bool*, QString*, Variant*>;

    explicit Variant(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_;
};

}  // namespace kob::com
