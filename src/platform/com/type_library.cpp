/*
 * Converts a TypeLibrary to and from a binary form and checks that its description hangs together.
 * toBytes writes a little-endian body through Writer and puts before it a 12-byte header holding a
 * magic, the format version, a checksum of the body and the body's length. fromBytes checks that
 * header, then parses the body with a Reader whose first error sticks, refuses trailing bytes and
 * finally runs problem(), which checks each type and function. TypeInfoView exposes one type of a
 * shared library through ITypeInfo and keeps that library alive while it exists.
 */
#include "type_library.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "ref_counted.h"

namespace kob::com {
namespace {

// ---- Format constants (docs/type-library-format.md) ----------------------------

constexpr char kMagic[4] = {'K', 'T', 'L', 'B'};
// Only this version is read; fromBytes refuses data carrying any other.
constexpr std::uint16_t kFormatVersion = 1;
// The header is the magic (4 bytes), the version (2), the checksum (2) and the body length (4),
// which makes 12; the body follows directly.
constexpr qsizetype kHeaderSize = 12;
constexpr qsizetype kChecksumOffset = 6;
// The only values a type's source flag byte may hold; readType refuses any other.
constexpr std::uint8_t kNoSource = 0;
constexpr std::uint8_t kHasSource = 1;

// The only types a parameter may have; functionProblem checks every parameter and every result
// against this list.
bool isParameterType(VARTYPE type) {
    switch (type) {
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

// A result may also be VT_EMPTY, meaning the function returns nothing.
bool isResultType(VARTYPE type) {
    return type == VT_EMPTY || isParameterType(type);
}

// Kinds come from the data as raw bytes, so they are checked against the enum's values before a
// cast value is relied on.
bool isFunctionKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(FunctionKind::Method) ||
           kind == static_cast<std::uint8_t>(FunctionKind::PropertyGet) ||
           kind == static_cast<std::uint8_t>(FunctionKind::PropertyPut);
}

bool isTypeKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(TypeKind::DispatchInterface) ||
           kind == static_cast<std::uint8_t>(TypeKind::Class);
}

// ---- Consistency --------------------------------------------------------------

QString functionProblem(const FunctionDescription& function) {
    // The checks run in order and the first problem is returned as text; an empty string means the
    // function is consistent. The name is checked first because every later message includes it.
    if (function.name.isEmpty()) {
        return QStringLiteral("a function has no name");
    }
    const QString where = u"function " + function.name + u": ";
    if (!isFunctionKind(static_cast<std::uint8_t>(function.kind))) {
        return QString(where + u"unknown kind");
    }
    if ((function.flags & ~function_flags::kAll) != 0) {
        return QString(where + u"unknown flags");
    }
    if (!isResultType(function.result)) {
        return QString(where + u"unknown result type");
    }
    for (const ParameterDescription& parameter : function.parameters) {
        if (!isParameterType(parameter.type)) {
            return QString(where + u"unknown parameter type");
        }
    }
    // A property write takes its value as the last parameter and by value, so (index, value)
    // passes, and it returns nothing.
    if (function.kind == FunctionKind::PropertyPut) {
        if (function.parameters.empty() || function.parameters.back().byReference) {
            return QString(where + u"a property write takes its value last, by value");
        }
        if (function.result != VT_EMPTY) {
            return QString(where + u"a property write returns nothing");
        }
    }
    if (function.kind == FunctionKind::PropertyGet && function.result == VT_EMPTY) {
        return QString(where + u"a property read returns a value");
    }
    return {};
}

QString dispatchProblem(const TypeDescription& type) {
    for (const FunctionDescription& function : type.functions) {
        if (QString problem = functionProblem(function); !problem.isEmpty()) {
            return QString(u"interface " + type.name + u", " + problem);
        }
    }
    // Compares every pair of functions. A shared identifier passes only when the kinds differ and
    // the names match ignoring case: a read of Color and a write of color, both id 5, pass, while
    // two methods with id 5, or a read and a write with different names, fail.
    for (auto first = type.functions.begin(); first != type.functions.end(); ++first) {
        for (auto second = std::next(first); second != type.functions.end(); ++second) {
            if (first->id != second->id) {
                continue;
            }
            if (first->kind == second->kind) {
                return QString(u"interface " + type.name + u": identifier of " + first->name +
                               u" used twice for the same kind");
            }
            if (first->name.compare(second->name, Qt::CaseInsensitive) != 0) {
                return QString(u"interface " + type.name + u": " + first->name + u" and " +
                               second->name + u" share an identifier");
            }
        }
    }
    // An interface must leave both class fields unset.
    if (type.defaultInterface != GUID{} || type.defaultSource) {
        return QString(u"interface " + type.name + u": only classes have default interfaces");
    }
    return {};
}

// The default and source interfaces are looked up in the whole library, so they may come before or
// after the class in `types`, but each must be a dispatch interface, not another class.
QString classProblem(const TypeLibrary& library, const TypeDescription& type) {
    const QString where = u"class " + type.name + u": ";
    if (!type.functions.empty()) {
        return QString(where + u"a class has no functions of its own");
    }
    const auto isInterface = [&library](const GUID& guid) {
        const TypeDescription* found = library.findType(guid);
        return found != nullptr && found->kind == TypeKind::DispatchInterface;
    };
    if (!isInterface(type.defaultInterface)) {
        return QString(where + u"its default interface is not in the library");
    }
    if (type.defaultSource && !isInterface(*type.defaultSource)) {
        return QString(where + u"its source interface is not in the library");
    }
    return {};
}

// ---- Writing ------------------------------------------------------------------------

class Writer {
public:
    // Multi-byte values are always written little-endian, whatever the host's byte order.
    void u8(std::uint8_t value) { bytes_.append(static_cast<char>(value)); }
    void u16(std::uint16_t value) {
        char buffer[2];
        qToLittleEndian(value, buffer);
        bytes_.append(buffer, 2);
    }
    void u32(std::uint32_t value) {
        char buffer[4];
        qToLittleEndian(value, buffer);
        bytes_.append(buffer, 4);
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void guid(const GUID& value) {
        u32(value.data1);
        u16(value.data2);
        u16(value.data3);
        for (const std::uint8_t byte : value.data4) {
            u8(byte);
        }
    }
    // The length prefix counts UTF-8 bytes, not characters, and no terminator follows: "é" is
    // written as length 2 and two bytes.
    void text(const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        u32(static_cast<std::uint32_t>(utf8.size()));
        bytes_.append(utf8);
    }
    void count(std::size_t value) { u32(static_cast<std::uint32_t>(value)); }

    // Hands over the bytes and leaves the writer empty.
    QByteArray take() { return std::exchange(bytes_, {}); }

private:
    QByteArray bytes_;
};

// The field order here must match readFunction field for field, or data written here won't read
// back.
void writeFunction(Writer& out, const FunctionDescription& function) {
    out.text(function.name);
    out.i32(function.id);
    out.u8(static_cast<std::uint8_t>(function.kind));
    out.u32(function.flags);
    out.u16(function.result);
    out.text(function.helpText);
    out.count(function.parameters.size());
    for (const ParameterDescription& parameter : function.parameters) {
        out.text(parameter.name);
        out.u16(parameter.type);
        out.u8(parameter.byReference ? 1 : 0);
    }
}

void writeType(Writer& out, const TypeDescription& type) {
    // One layout for both kinds: an interface's class fields and a class's
    // function list are empty, and a reader checks that they are.
    out.u8(static_cast<std::uint8_t>(type.kind));
    out.guid(type.guid);
    out.text(type.name);
    out.text(type.helpText);
    out.u32(type.flags);
    out.count(type.functions.size());
    for (const FunctionDescription& function : type.functions) {
        writeFunction(out, function);
    }
    // An absent source is written as flag 0 followed by an empty GUID, so every type ends in the
    // same 33 bytes that kMinimumTypeSize counts.
    out.guid(type.defaultInterface);
    out.u8(type.defaultSource ? kHasSource : kNoSource);
    out.guid(type.defaultSource.value_or(GUID{}));
}

// ---- Reading ------------------------------------------------------------------------

// Reads the body; the first failure sticks, and every read after it does
// nothing, so callers check ok() once per item.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    // Success is defined by an empty message, so fail() must always be given a non-empty reason.
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    // Only the first reason is kept, so the message names the first damage found and not its
    // after-effects.
    void fail(const QString& why) {
        if (ok()) {
            error_ = why;
        }
    }

    // After a failure, or when too few bytes are left, this returns 0, since take() then gives
    // nothing.
    std::uint8_t u8() {
        const QByteArrayView raw = take(1);
        return raw.isEmpty() ? 0 : static_cast<std::uint8_t>(raw[0]);
    }
    std::uint16_t u16() {
        const QByteArrayView raw = take(2);
        return raw.isEmpty() ? 0 : qFromLittleEndian<std::uint16_t>(raw.data());
    }
    std::uint32_t u32() {
        const QByteArrayView raw = take(4);
        return raw.isEmpty() ? 0 : qFromLittleEndian<std::uint32_t>(raw.data());
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    GUID guid() {
        GUID value;
        value.data1 = u32();
        value.data2 = u16();
        value.data3 = u16();
        for (std::uint8_t& byte : value.data4) {
            byte = u8();
        }
        return value;
    }
    QString text() {
        const std::uint32_t length = u32();
        // Checking the length first gives a message naming the text instead of the general "ends
        // too early". The ok() guard keeps an earlier error from being hidden.
        if (ok() && length > remaining()) {
            fail(QStringLiteral("a text runs past the end of the data"));
        }
        const QByteArrayView raw = take(length);
        // Each text is decoded on its own, so every text must be complete UTF-8 in itself.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString value = decoder.decode(raw);
        if (decoder.hasError()) {
            fail(QStringLiteral("a text is not valid UTF-8"));
        }
        return value;
    }
    // A count of items that each take at least minimumItemSize bytes, so a
    // damaged count fails here instead of asking for a huge allocation.
    std::size_t count(std::size_t minimumItemSize) {
        const std::uint32_t value = u32();
        // Dividing what remains instead of multiplying the count can't overflow: with 100 bytes
        // left and parameters of at least 7 bytes, at most 14 are allowed.
        if (ok() && value > remaining() / minimumItemSize) {
            fail(QStringLiteral("a count is larger than the data can hold"));
        }
        // Returns 0 after any failure, so the callers' loops run no times and reserve() asks for
        // nothing.
        return ok() ? value : 0;
    }

private:
    std::size_t remaining() const { return static_cast<std::size_t>(bytes_.size() - at_); }

    // Either all `size` bytes or nothing; on failure the position doesn't move.
    QByteArrayView take(std::size_t size) {
        if (!ok()) {
            return {};
        }
        if (size > remaining()) {
            fail(QStringLiteral("the data ends too early"));
            return {};
        }
        const QByteArrayView part = bytes_.sliced(at_, static_cast<qsizetype>(size));
        at_ += static_cast<qsizetype>(size);
        return part;
    }

    QByteArrayView bytes_;
    qsizetype at_ = 0;
    QString error_;
};

// The smallest encodings, for Reader::count.
constexpr std::size_t kMinimumParameterSize = 4 + 2 + 1;
// A function's smallest form: name length 4, id 4, kind 1, flags 4, result 2, help length 4 and
// parameter count 4, which makes 23 bytes with empty texts and no parameters.
constexpr std::size_t kMinimumFunctionSize = 4 + 4 + 1 + 4 + 2 + 4 + 4;
// A type's smallest form: kind 1, GUID 16, name length 4, help length 4, flags 4, function count
// 4, default interface 16, source flag 1 and source GUID 16, which makes 66 bytes.
constexpr std::size_t kMinimumTypeSize = 1 + 16 + 4 + 4 + 4 + 4 + 16 + 1 + 16;

// Reads the fields in writeFunction's order. After a failure the remaining fields read as zero or
// empty and the parameter loop stops; fromBytes then discards the whole result.
FunctionDescription readFunction(Reader& in) {
    FunctionDescription function;
    function.name = in.text();
    function.id = in.i32();
    const std::uint8_t kind = in.u8();
    if (in.ok() && !isFunctionKind(kind)) {
        in.fail(QStringLiteral("a function has an unknown kind"));
    }
    // The cast also happens for an unknown kind, but the reader has failed by then, so the value
    // is never used.
    function.kind = static_cast<FunctionKind>(kind);
    function.flags = in.u32();
    function.result = in.u16();
    function.helpText = in.text();
    const std::size_t parameters = in.count(kMinimumParameterSize);
    function.parameters.reserve(parameters);
    for (std::size_t i = 0; i < parameters && in.ok(); ++i) {
        ParameterDescription parameter;
        parameter.name = in.text();
        parameter.type = in.u16();
        const std::uint8_t byReference = in.u8();
        // Only 0 and 1 are accepted, so reading and then writing gives back the same byte.
        if (in.ok() && byReference > 1) {
            in.fail(QStringLiteral("a parameter's reference flag is neither 0 nor 1"));
        }
        parameter.byReference = byReference == 1;
        function.parameters.push_back(std::move(parameter));
    }
    return function;
}

// The counterpart of writeType, which reads the same layout for both kinds; whether a class's
// function list and an interface's class fields are empty is left to problem().
TypeDescription readType(Reader& in) {
    TypeDescription type;
    const std::uint8_t kind = in.u8();
    if (in.ok() && !isTypeKind(kind)) {
        in.fail(QStringLiteral("a type has an unknown kind"));
    }
    type.kind = static_cast<TypeKind>(kind);
    type.guid = in.guid();
    type.name = in.text();
    type.helpText = in.text();
    type.flags = in.u32();
    const std::size_t functions = in.count(kMinimumFunctionSize);
    type.functions.reserve(functions);
    for (std::size_t i = 0; i < functions && in.ok(); ++i) {
        type.functions.push_back(readFunction(in));
    }
    type.defaultInterface = in.guid();
    const std::uint8_t hasSource = in.u8();
    const GUID source = in.guid();
    if (in.ok() && hasSource != kNoSource && hasSource != kHasSource) {
        in.fail(QStringLiteral("a type's source flag is neither 0 nor 1"));
    }
    // Written as zeros; anything else is damage, and would not write back
    // to the same bytes.
    if (in.ok() && hasSource == kNoSource && source != GUID{}) {
        in.fail(QStringLiteral("a type without a source interface names one"));
    }
    if (hasSource == kHasSource) {
        type.defaultSource = source;
    }
    return type;
}

std::optional<TypeLibrary> failed(QString* error, const QString& why) {
    if (error != nullptr) {
        *error = why;
    }
    return std::nullopt;
}

// ---- The view -------------------------------------------------------------------------

class TypeInfoView final : public RefCounted<ITypeInfo, TypeInfoView> {
public:
    // The index isn't checked here, because createTypeInfo checks it first. library_ is declared
    // before type_, so it is set first and type_ binds to the type inside the library now held;
    // reordering those members would bind to a moved-from pointer.
    TypeInfoView(std::shared_ptr<const TypeLibrary> library, std::size_t index)
        : library_(std::move(library)), type_(library_->types[index]) {}

    // Answers only IUnknown and ITypeInfo; for any other IID *object is cleared and E_NOINTERFACE
    // returned.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
            return handOut(object);
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    TypeKind GetKind() override { return type_.kind; }
    GUID GetGuid() override { return type_.guid; }
    QString GetName() override { return type_.name; }
    QString GetHelpText() override { return type_.helpText; }
    std::uint32_t GetFlags() override { return type_.flags; }
    std::uint32_t GetFunctionCount() override {
        return static_cast<std::uint32_t>(type_.functions.size());
    }
    // Copies the description into the caller's object; for an index past the count it returns
    // DISP_E_BADINDEX and leaves *description untouched.
    HRESULT GetFunction(std::uint32_t index, FunctionDescription* description) override {
        if (description == nullptr) {
            return E_POINTER;
        }
        if (index >= type_.functions.size()) {
            return DISP_E_BADINDEX;
        }
        *description = type_.functions[index];
        return S_OK;
    }

private:
    std::shared_ptr<const TypeLibrary> library_;
    // Stays valid while library_ holds the library, which is const, so its types vector can't be
    // resized under the reference.
    const TypeDescription& type_;  // inside *library_
};

}  // namespace

// Finds the first function with both this identifier and this kind, so a property read and write
// that share an id are found separately.
const FunctionDescription* TypeDescription::findFunction(DISPID id, FunctionKind wanted) const {
    const auto found = std::find_if(functions.begin(), functions.end(), [&](const auto& function) {
        return function.id == id && function.kind == wanted;
    });
    return found == functions.end() ? nullptr : &*found;
}

// A linear search by GUID; problem() refuses duplicate GUIDs, so in a consistent library the index
// found is the only one.
std::optional<std::size_t> TypeLibrary::indexOf(const GUID& type) const {
    const auto found = std::find_if(types.begin(), types.end(),
                                    [&](const TypeDescription& each) { return each.guid == type; });
    if (found == types.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - types.begin());
}

const TypeDescription* TypeLibrary::findType(const GUID& type) const {
    const std::optional<std::size_t> index = indexOf(type);
    return index ? &types[*index] : nullptr;
}

// Names are matched ignoring case and the first type in order wins; problem() doesn't require type
// names to be unique.
const TypeDescription* TypeLibrary::findType(QStringView typeName) const {
    const auto found = std::find_if(types.begin(), types.end(), [&](const TypeDescription& each) {
        return typeName.compare(each.name, Qt::CaseInsensitive) == 0;
    });
    return found == types.end() ? nullptr : &*found;
}

// Checks the library's own fields, then each type in order, returning the first problem's text;
// empty means consistent. fromBytes runs it on every library it reads.
QString TypeLibrary::problem() const {
    if (name.isEmpty()) {
        return QStringLiteral("the library has no name");
    }
    if ((flags & ~library_flags::kAll) != 0) {
        return QStringLiteral("the library has unknown flags");
    }
    std::set<GUID> identifiers;
    for (const TypeDescription& type : types) {
        if (type.name.isEmpty()) {
            return QStringLiteral("a type has no name");
        }
        if (!isTypeKind(static_cast<std::uint8_t>(type.kind))) {
            return QString(u"type " + type.name + u": unknown kind");
        }
        if ((type.flags & ~type_flags::kAll) != 0) {
            return QString(u"type " + type.name + u": unknown flags");
        }
        // insert reports false when the GUID is already in the set, which catches the second of
        // any two types sharing one.
        if (!identifiers.insert(type.guid).second) {
            return QString(u"type " + type.name + u": its identifier is used twice");
        }
        QString problem =
            type.kind == TypeKind::Class ? classProblem(*this, type) : dispatchProblem(type);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

// The body is built first because the header carries its checksum and length; the result is the
// 12-byte header followed directly by the body.
QByteArray TypeLibrary::toBytes() const {
    Writer body;
    body.guid(guid);
    body.text(name);
    body.text(helpText);
    body.u16(majorVersion);
    body.u16(minorVersion);
    body.u32(locale);
    body.u32(flags);
    body.count(types.size());
    for (const TypeDescription& type : types) {
        writeType(body, type);
    }
    const QByteArray payload = body.take();

    Writer header;
    for (const char c : kMagic) {
        header.u8(static_cast<std::uint8_t>(c));
    }
    header.u16(kFormatVersion);
    // The checksum is Qt's 16-bit CRC over the body only; the header isn't covered.
    header.u16(qChecksum(payload));
    header.count(static_cast<std::size_t>(payload.size()));
    return header.take() + payload;
}

// Checks run from cheapest to dearest: size, magic, version, length, checksum over the whole body,
// parsing, trailing bytes and then problem(). On any failure the reason goes to *error when error
// isn't null.
std::optional<TypeLibrary> TypeLibrary::fromBytes(QByteArrayView bytes, QString* error) {
    if (bytes.size() < kHeaderSize) {
        return failed(error, QStringLiteral("the data is shorter than the header"));
    }
    // Reading four bytes from the start is in range because the size check above guarantees at
    // least 12.
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return failed(error, QStringLiteral("the data does not start with the magic KTLB"));
    }
    // Reads the 8 header bytes after the magic; it can't run short because the size was checked.
    Reader header(bytes.sliced(4, kHeaderSize - 4));
    const std::uint16_t version = header.u16();
    const std::uint16_t checksum = header.u16();
    const std::uint32_t length = header.u32();
    if (version != kFormatVersion) {
        return failed(error, u"format version " + QString::number(version) + u" is not known");
    }
    const QByteArrayView payload = bytes.sliced(kHeaderSize);
    // A body that is cut short or has bytes added fails here, before any of it is parsed.
    if (length != static_cast<std::size_t>(payload.size())) {
        return failed(error, QStringLiteral("the body length does not match the data"));
    }
    if (qChecksum(payload) != checksum) {
        return failed(error, QStringLiteral("the checksum does not match: the data is damaged"));
    }

    Reader in(payload);
    TypeLibrary library;
    library.guid = in.guid();
    library.name = in.text();
    library.helpText = in.text();
    library.majorVersion = in.u16();
    library.minorVersion = in.u16();
    library.locale = in.u32();
    library.flags = in.u32();
    const std::size_t types = in.count(kMinimumTypeSize);
    library.types.reserve(types);
    for (std::size_t i = 0; i < types && in.ok(); ++i) {
        library.types.push_back(readType(in));
    }
    // Extra bytes after the last type are refused, so a library that is read and then written
    // gives back the same bytes.
    if (in.ok() && !in.atEnd()) {
        in.fail(QStringLiteral("bytes follow the last type"));
    }
    if (!in.ok()) {
        return failed(error, in.error());
    }
    // Parsing alone doesn't catch a bad description, such as a class whose default interface isn't
    // in the library, so the consistency check runs last.
    if (QString problem = library.problem(); !problem.isEmpty()) {
        return failed(error, u"the description is inconsistent: " + problem);
    }
    return library;
}

HRESULT createTypeInfo(std::shared_ptr<const TypeLibrary> library, std::size_t typeIndex,
                       ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    if (!library) {
        return E_POINTER;
    }
    if (typeIndex >= library->types.size()) {
        return DISP_E_BADINDEX;
    }
    *info = new TypeInfoView(std::move(library), typeIndex);
    return S_OK;
}

}  // namespace kob::com
