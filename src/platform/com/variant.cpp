/*
 * Implements Variant's constructors, accessors and automation conversions. changeType rejects
 * unknown targets, returns a copy for same-type and VT_VARIANT targets, and otherwise dereferences
 * any reference. It then hands the plain value to convertValue, which dispatches on the source
 * type to integerTo or stringTo. Text goes through parseNumber and parseBool.
 * assignThroughReference reuses changeType, or dereference for a referenced Variant, and writes
 * the result into the caller's storage. out is assigned only on success, so a failure leaves it as
 * it was and out may be the source Variant itself.
 */
#include "variant.h"

#include <iterator>
#include <limits>
#include <type_traits>

namespace kob::com {
namespace {

// Numeric text as the conversion reads it, rounded to an integer.
struct ParsedNumber {
    bool numeric = false;
    bool tooLarge = false;  // beyond every integer type a Variant holds
    bool nonZero = false;   // before rounding: "0.4" is not zero
    // The magnitude after half-to-even rounding, with the sign applied. It means nothing unless
    // numeric, and it is not the real value when tooLarge, so callers check tooLarge first.
    std::int64_t rounded = 0;
};

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

ParsedNumber parseNumber(QStringView text) {
    // Far above 32 bits and far below the 64-bit limit, so accumulating one
    // more digit and rounding up never overflows.
    constexpr std::int64_t kLimit = 1'000'000'000'000;
    // Trimming here lets callers pass untrimmed text. An empty or all-space string has no digit
    // and is not numeric.
    text = text.trimmed();
    ParsedNumber parsed;
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    bool anyDigit = false;
    std::int64_t integer = 0;
    for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
        const int digit = text[at].unicode() - u'0';
        anyDigit = true;
        parsed.nonZero = parsed.nonZero || digit != 0;
        // Past kLimit the digits are still scanned, for validity and nonZero, but no longer
        // accumulated, so integer stays below about 10^13.
        if (!parsed.tooLarge) {
            integer = integer * 10 + digit;
            parsed.tooLarge = integer > kLimit;
        }
    }
    int firstFractionDigit = 0;
    bool restOfFractionNonZero = false;
    // Either part may be empty but not both: ".5" and "5." are numeric, while "." and "+" are not.
    if (at < text.size() && text[at] == u'.') {
        ++at;
        for (bool first = true; at < text.size() && isAsciiDigit(text[at]); ++at, first = false) {
            const int digit = text[at].unicode() - u'0';
            anyDigit = true;
            parsed.nonZero = parsed.nonZero || digit != 0;
            // Only the first fraction digit sets the rounding direction; the later digits matter
            // only to break a tie at 5.
            if (first) {
                firstFractionDigit = digit;
            } else {
                restOfFractionNonZero = restOfFractionNonZero || digit != 0;
            }
        }
    }
    // Any character left over, such as a second '.', an exponent or inner space, makes the whole
    // text non-numeric: "1e3" and "1 2" fail.
    if (!anyDigit || at != text.size()) {
        return {};
    }
    parsed.numeric = true;
    // Halves go to the even neighbour; the sign does not change the magnitude.
    const bool roundUp = firstFractionDigit > 5 ||
                         (firstFractionDigit == 5 && (restOfFractionNonZero || integer % 2 != 0));
    // For example, 2.5 stays 2, 3.5 becomes 4, 2.51 becomes 3 and -2.5 becomes -2. Rounding acts
    // on the magnitude before the sign is applied.
    if (roundUp) {
        ++integer;
    }
    parsed.rounded = negative ? -integer : integer;
    return parsed;
}

// The words are tried before numbers. Otherwise numeric text is true when any digit is non-zero,
// so "0.4" is true though it rounds to 0, and "-0" is false.
std::optional<bool> parseBool(QStringView text) {
    const QStringView word = text.trimmed();
    if (word.compare(u"true", Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(u"false", Qt::CaseInsensitive) == 0) {
        return false;
    }
    const ParsedNumber number = parseNumber(text);
    if (!number.numeric) {
        return std::nullopt;
    }
    return number.nonZero;
}

// Only integer, boolean and string targets are handled; VT_EMPTY, VT_ERROR and anything else are a
// type mismatch. Both integer targets are range-checked: 40000 overflows VT_I2 but fits VT_I4.
// Booleans and strings accept any value.
HRESULT integerTo(VARTYPE target, std::int64_t value, Variant& out) {
    const auto fits = [value](auto sample) {
        using Limits = std::numeric_limits<decltype(sample)>;
        return value >= Limits::min() && value <= Limits::max();
    };
    switch (target) {
        case VT_I2:
            if (!fits(std::int16_t{})) {
                return DISP_E_OVERFLOW;
            }
            out = Variant::fromInt16(static_cast<std::int16_t>(value));
            return S_OK;
        case VT_I4:
            if (!fits(std::int32_t{})) {
                return DISP_E_OVERFLOW;
            }
            out = Variant::fromInt32(static_cast<std::int32_t>(value));
            return S_OK;
        case VT_BOOL:
            out = Variant::fromBool(value != 0);
            return S_OK;
        case VT_BSTR:
            out = Variant::fromString(QString::number(value));
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Non-numeric text is a mismatch before any range check. Values flagged tooLarge overflow here
// because rounded no longer holds them; smaller ones go to integerTo, so "70000" to VT_I2
// overflows there and "12.5" gives 12.
HRESULT stringTo(VARTYPE target, const QString& text, Variant& out) {
    switch (target) {
        case VT_BSTR:
            out = Variant::fromString(text);
            return S_OK;
        case VT_BOOL: {
            const std::optional<bool> value = parseBool(text);
            if (!value) {
                return DISP_E_TYPEMISMATCH;
            }
            out = Variant::fromBool(*value);
            return S_OK;
        }
        case VT_I2:
        case VT_I4: {
            const ParsedNumber number = parseNumber(text);
            if (!number.numeric) {
                return DISP_E_TYPEMISMATCH;
            }
            if (number.tooLarge) {
                return DISP_E_OVERFLOW;
            }
            return integerTo(target, number.rounded, out);
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// value holds no reference.
HRESULT convertValue(const Variant& value, VARTYPE target, Variant& out) {
    // An empty value acts as 0 for numbers and booleans and as an empty string, and a boolean goes
    // to numbers as -1 or 0. By-reference types land in default as DISP_E_BADVARTYPE, which
    // changeType avoids by dereferencing first.
    switch (value.vt()) {
        case VT_EMPTY:
            if (target == VT_EMPTY) {
                out = Variant();
                return S_OK;
            }
            if (target == VT_BSTR) {
                out = Variant::fromString(QString());
                return S_OK;
            }
            return integerTo(target, 0, out);
        case VT_I2:
            return integerTo(target, *value.int16(), out);
        case VT_I4:
            return integerTo(target, *value.int32(), out);
        case VT_BOOL:
            if (target == VT_BSTR) {
                out = Variant::fromString(*value.boolean() ? QStringLiteral("True")
                                                           : QStringLiteral("False"));
                return S_OK;
            }
            return integerTo(target, *value.boolean() ? kVariantTrue : kVariantFalse, out);
        case VT_BSTR:
            return stringTo(target, *value.string(), out);
        // An error code, including the DISP_E_PARAMNOTFOUND of an omitted argument, never turns
        // into a number, string or boolean.
        case VT_ERROR:
            if (target == VT_ERROR) {
                out = value;
                return S_OK;
            }
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
}

// No VT_BYREF combination is listed, so asking changeType for a reference type is
// DISP_E_BADVARTYPE rather than a mismatch.
bool isConversionTarget(VARTYPE target) {
    switch (target) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_BSTR:
        case VT_ERROR:
        case VT_BOOL:
        case VT_VARIANT:
            return true;
        default:
            return false;
    }
}

}  // namespace

Variant Variant::fromInt16(std::int16_t value) {
    return Variant(Storage(value));
}
Variant Variant::fromInt32(std::int32_t value) {
    return Variant(Storage(value));
}
Variant Variant::fromBool(bool value) {
    return Variant(Storage(value));
}
Variant Variant::fromString(QString value) {
    return Variant(Storage(std::move(value)));
}
Variant Variant::fromError(HRESULT code) {
    return Variant(Storage(ErrorCode{code}));
}

Variant Variant::byRef(std::int16_t* target) {
    return Variant(Storage(target));
}
Variant Variant::byRef(std::int32_t* target) {
    return Variant(Storage(target));
}
Variant Variant::byRef(bool* target) {
    return Variant(Storage(target));
}
Variant Variant::byRef(QString* target) {
    return Variant(Storage(target));
}
Variant Variant::byRef(Variant* target) {
    return Variant(Storage(target));
}

VARTYPE Variant::vt() const {
    // In the order of Storage's alternatives.
    static constexpr VARTYPE kTypes[] = {
        VT_EMPTY,
        VT_I2,
        VT_I4,
        VT_BOOL,
        VT_BSTR,
        VT_ERROR,
        VT_BYREF | VT_I2,
        VT_BYREF | VT_I4,
        VT_BYREF | VT_BOOL,
        VT_BYREF | VT_BSTR,
        VT_BYREF | VT_VARIANT,
    };
    // kTypes is indexed by the active alternative, so a new Storage alternative needs an entry at
    // the same position. This assertion catches a wrong count but not a wrong order.
    static_assert(std::size(kTypes) == std::variant_size_v<Storage>);
    return kTypes[storage_.index()];
}

// Each accessor matches one alternative exactly: int32() does not return an int16, and int16()
// does not return a reference to one.
std::optional<std::int16_t> Variant::int16() const {
    const auto* value = std::get_if<std::int16_t>(&storage_);
    return value ? std::optional(*value) : std::nullopt;
}
std::optional<std::int32_t> Variant::int32() const {
    const auto* value = std::get_if<std::int32_t>(&storage_);
    return value ? std::optional(*value) : std::nullopt;
}
std::optional<bool> Variant::boolean() const {
    const auto* value = std::get_if<bool>(&storage_);
    return value ? std::optional(*value) : std::nullopt;
}
std::optional<QString> Variant::string() const {
    const auto* value = std::get_if<QString>(&storage_);
    return value ? std::optional(*value) : std::nullopt;
}
std::optional<HRESULT> Variant::error() const {
    const auto* value = std::get_if<ErrorCode>(&storage_);
    return value ? std::optional(value->code) : std::nullopt;
}

// The null returned for a different alternative cannot be told apart from a stored null target of
// this one; dereference relies on that for its E_POINTER fallback.
std::int16_t* Variant::int16Ref() const {
    const auto* target = std::get_if<std::int16_t*>(&storage_);
    return target ? *target : nullptr;
}
std::int32_t* Variant::int32Ref() const {
    const auto* target = std::get_if<std::int32_t*>(&storage_);
    return target ? *target : nullptr;
}
bool* Variant::boolRef() const {
    const auto* target = std::get_if<bool*>(&storage_);
    return target ? *target : nullptr;
}
QString* Variant::stringRef() const {
    const auto* target = std::get_if<QString*>(&storage_);
    return target ? *target : nullptr;
}
Variant* Variant::variantRef() const {
    const auto* target = std::get_if<Variant*>(&storage_);
    return target ? *target : nullptr;
}

HRESULT Variant::dereference(Variant& out) const {
    if (!isByRef()) {
        out = *this;
        return S_OK;
    }
    // A reference to a Variant is followed at most twice: to the target, and, when the target
    // refers to a value, to that value.
    if (std::holds_alternative<Variant*>(storage_)) {
        const Variant* target = variantRef();
        if (target == nullptr) {
            return E_POINTER;
        }
        // One Variant may refer to another, which may refer to a value; a
        // chain of Variants (or a Variant referring to itself) is malformed.
        if (target->vt() == (VT_BYREF | VT_VARIANT)) {
            return DISP_E_BADVARTYPE;
        }
        return target->dereference(out);
    }
    // The value is built in a local before out is assigned, so a failure leaves out unchanged and
    // out may be this Variant.
    Variant value;
    if (const auto* target = int16Ref()) {
        value = fromInt16(*target);
    } else if (const auto* int32Target = int32Ref()) {
        value = fromInt32(*int32Target);
    } else if (const auto* boolTarget = boolRef()) {
        value = fromBool(*boolTarget);
    } else if (const auto* stringTarget = stringRef()) {
        value = fromString(*stringTarget);
    } else {
        // Reached only by a stored null pointer, since each non-Variant reference alternative has
        // its own branch above.
        return E_POINTER;
    }
    out = std::move(value);
    return S_OK;
}

HRESULT Variant::changeType(VARTYPE target, Variant& out) const {
    if (!isConversionTarget(target)) {
        return DISP_E_BADVARTYPE;
    }
    // A value of the target type converts to itself: one copy, no detour
    // (a string's copy shares its text).
    if (target == VT_VARIANT || vt() == target) {
        out = *this;
        return S_OK;
    }
    // A reference to a value of the target type: that value, as it is (a
    // host's ByRef index, on every List(i) of a walk's entries).
    if (vt() == (VT_BYREF | target)) {
        return dereference(out);
    }
    // Any other reference is followed before converting, so convertValue always gets a plain
    // value. For example, a reference to VT_I2 asked for as VT_BSTR is read first, then turned
    // into decimal text.
    Variant value;
    if (const HRESULT result = dereference(value); FAILED(result)) {
        return result;
    }
    // The result goes through a local so out, which may be this Variant, is replaced only on
    // success.
    Variant converted;
    const HRESULT result = convertValue(value, target, converted);
    if (SUCCEEDED(result)) {
        out = std::move(converted);
    }
    return result;
}

HRESULT Variant::assignThroughReference(const Variant& value) const {
    if (!isByRef()) {
        return E_INVALIDARG;
    }
    // Stripping VT_BYREF gives the storage's own type, and the value must be converted to it:
    // VT_BYREF | VT_I4 gives VT_I4.
    const VARTYPE referenced = static_cast<VARTYPE>(vt() & ~VT_BYREF);
    // A null reference of any type is an alternative holding nullptr.
    const bool isNull = std::visit(
        [](const auto& held) {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(held)>>) {
                return held == nullptr;
            } else {
                return false;
            }
        },
        storage_);
    // The null check comes before conversion, so a null reference is E_POINTER even when value
    // would not convert.
    if (isNull) {
        return E_POINTER;
    }
    Variant converted;
    // A referenced Variant takes any type, so value is only dereferenced. A reference to an int32
    // holding 7 stores a plain VT_I4 7.
    const HRESULT result = referenced == VT_VARIANT ? value.dereference(converted)
                                                    : value.changeType(referenced, converted);
    if (FAILED(result)) {
        return result;
    }
    // Each plain case can unwrap converted directly because a successful changeType to a plain
    // type yields exactly that type. default is reached only for VT_VARIANT, the remaining
    // reference kind.
    switch (referenced) {
        case VT_I2:
            *int16Ref() = *converted.int16();
            break;
        case VT_I4:
            *int32Ref() = *converted.int32();
            break;
        case VT_BOOL:
            *boolRef() = *converted.boolean();
            break;
        case VT_BSTR:
            *stringRef() = *converted.string();
            break;
        default:
            *variantRef() = std::move(converted);
            break;
    }
    return S_OK;
}

}  // namespace kob::com
