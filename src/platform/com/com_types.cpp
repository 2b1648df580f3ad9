/*
 * Turns result codes into short English messages, and converts 128-bit identifiers to and from
 * their braced hexadecimal text. describeResult scans a fixed table of known codes and falls back
 * to the raw hex value of the code. toString always writes upper case, while fromString also
 * accepts lower-case digits. Parsing the text that toString writes therefore gives back the same
 * identifier.
 */
#include "com_types.h"

#include <array>
#include <utility>

namespace kob::com {

QString describeResult(HRESULT result) {
    // The search is linear over 26 entries. Codes not listed here, such as SELFREG_E_CLASS and
    // CTL_E_PATHNOTFOUND, get the numeric fallback below.
    static constexpr std::array<std::pair<HRESULT, const char*>, 26> kDescriptions{{
        {S_OK, "success"},
        {S_FALSE, "success (false)"},
        {E_NOTIMPL, "not implemented"},
        {E_NOINTERFACE, "no such interface"},
        {E_POINTER, "invalid pointer"},
        {E_FAIL, "unspecified failure"},
        {E_UNEXPECTED, "unexpected failure"},
        {E_OUTOFMEMORY, "out of memory"},
        {E_INVALIDARG, "invalid argument"},
        {DISP_E_UNKNOWNINTERFACE, "unknown interface"},
        {DISP_E_MEMBERNOTFOUND, "member not found"},
        {DISP_E_PARAMNOTFOUND, "parameter not found"},
        {DISP_E_TYPEMISMATCH, "type mismatch"},
        {DISP_E_UNKNOWNNAME, "unknown name"},
        {DISP_E_BADVARTYPE, "bad variant type"},
        {DISP_E_EXCEPTION, "the member raised an error"},
        {DISP_E_OVERFLOW, "value out of range"},
        {DISP_E_BADINDEX, "invalid index"},
        {DISP_E_BADPARAMCOUNT, "wrong number of parameters"},
        {CLASS_E_NOAGGREGATION, "class cannot be aggregated"},
        {CLASS_E_CLASSNOTAVAILABLE, "class not available from this library"},
        {REGDB_E_CLASSNOTREG, "class not registered"},
        {REGDB_E_READREGDB, "cannot read the registry"},
        {REGDB_E_WRITEREGDB, "cannot write the registry"},
        {CO_E_DLLNOTFOUND, "library not found"},
        {CO_E_ERRORINDLL, "the library lacks an entry point or failed to load"},
    }};
    for (const auto& [code, text] : kDescriptions) {
        if (code == result) {
            return QString::fromLatin1(text);
        }
    }
    // The cast to unsigned prints a failure code as its bit pattern rather than with a minus sign,
    // so E_FAIL gives "error 0x80004005". There is no zero padding, so a small code such as 2
    // gives "error 0x2".
    return u"error 0x" + QString::number(static_cast<std::uint32_t>(result), 16).toUpper();
}

QString GUID::toString() const {
    // Pads each field to its fixed width, so data2 = 0x52 becomes "0052". Padding only adds zeros,
    // so upper-casing before it is harmless.
    const auto hex = [](std::uint64_t value, int digits) {
        return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
    };
    QString text = u'{' + hex(data1, 8) + u'-' + hex(data2, 4) + u'-' + hex(data3, 4) + u'-';
    // data4 prints as two groups, bytes 0–1, then a dash, then bytes 2–7, giving the 8-4-4-4-12
    // layout.
    for (int i = 0; i < 8; ++i) {
        if (i == 2) {
            text += u'-';
        }
        text += hex(data4[i], 2);
    }
    return text + u'}';
}

std::optional<GUID> GUID::fromString(QStringView text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}' || text[9] != u'-' ||
        text[14] != u'-' || text[19] != u'-' || text[24] != u'-') {
        return std::nullopt;
    }
    // ok collects the result of every field, so one bad field fails the whole parse, although
    // every field is still read.
    bool ok = true;
    const auto field = [&](qsizetype at, qsizetype digits) -> std::uint64_t {
        bool fieldOk = false;
        const QStringView part = text.mid(at, digits);
        const std::uint64_t value = part.toULongLong(&fieldOk, 16);
        // toULongLong accepts signs and blanks; an identifier holds hex digits only.
        for (const QChar c : part) {
            // Together with the base-16 conversion, this leaves only 0-9, a-f and A-F. A letter
            // such as 'g' fails the conversion, and a '+' fails this test.
            fieldOk = fieldOk && c.isLetterOrNumber() && c.unicode() < 128;
        }
        ok = ok && fieldOk;
        return value;
    };
    GUID guid;
    // Each field's offset skips a dash: data1 reads 1..8, the dash is at 9, and data2 reads
    // 10..13. A field has at most as many hex digits as its type holds, so the narrowing casts
    // lose nothing.
    guid.data1 = static_cast<std::uint32_t>(field(1, 8));
    guid.data2 = static_cast<std::uint16_t>(field(10, 4));
    guid.data3 = static_cast<std::uint16_t>(field(15, 4));
    guid.data4[0] = static_cast<std::uint8_t>(field(20, 2));
    guid.data4[1] = static_cast<std::uint8_t>(field(22, 2));
    for (int i = 0; i < 6; ++i) {
        // The last group starts at 25, after the dash at 24. Byte i reads digits 25+2i and 26+2i,
        // so i = 5 reads 35..36, leaving 37 for the closing brace.
        guid.data4[2 + i] = static_cast<std::uint8_t>(field(25 + 2 * i, 2));
    }
    return ok ? std::optional<GUID>(guid) : std::nullopt;
}

}  // namespace kob::com
