/*
 * Tests TypeLibrary by first building a sample control library in memory and round-tripping it
 * through toBytes and fromBytes. It then damages the serialised bytes at offsets computed from the
 * layout, resealing the header each time so that only the body's own checks can catch the change.
 * Further cases check that problem() rejects broken descriptions. The remaining tests cover the
 * exported DllGetTypeLibrary entry point and the ITypeInfo view made by createTypeInfo. The offset
 * helpers restate the byte layout, so they must change whenever the format changes.
 */
#include "platform/com/type_library.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <functional>

#include "platform/com/type_library_export.h"

namespace kob::com {
namespace {

// The four GUIDs only need to differ from one another and from GUID{}.
const GUID kLibraryId{0x5D1C0001, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0, 0, 0, 0, 0, 1}};
const GUID kInterfaceId{0x5D1C0002, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0, 0, 0, 0, 0, 2}};
const GUID kEventsId{0x5D1C0003, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0, 0, 0, 0, 0, 3}};
const GUID kClassId{0x5D1C0004, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0, 0, 0, 0, 0, 4}};

QString str(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Help text defaults to empty and flags default to 0.
FunctionDescription function(const char16_t* name, DISPID id, FunctionKind kind,
                             std::vector<ParameterDescription> parameters, VARTYPE result,
                             const char16_t* help = u"", std::uint32_t flags = 0) {
    return {str(name), id, kind, std::move(parameters), result, str(help), flags};
}

ParameterDescription parameter(const char16_t* name, VARTYPE type, bool byReference = false) {
    return {str(name), type, byReference};
}

// A control library like the one the program hosts.
TypeLibrary sampleLibrary() {
    using enum FunctionKind;
    TypeLibrary library;
    library.guid = kLibraryId;
    library.name = QStringLiteral("Ferret");
    // The help text mixes accented letters with a character outside the Basic Multilingual Plane.
    // This exercises two-byte and four-byte UTF-8 sequences and a UTF-16 surrogate pair.
    library.helpText = str(u"Recherche de fichiers \u00E9l\u00E9gante \U0001F50D");
    library.majorVersion = 1;
    library.minorVersion = 2;
    library.locale = 0x0409;
    library.flags = library_flags::kControl;

    TypeDescription fileSearch;
    fileSearch.kind = TypeKind::DispatchInterface;
    fileSearch.guid = kInterfaceId;
    fileSearch.name = QStringLiteral("_FileSearch");
    fileSearch.flags = type_flags::kHidden | type_flags::kDual | type_flags::kNonExtensible |
                       type_flags::kAutomation;
    const char16_t* patternHelp =
        u"Returns/sets a value indicating the filenames displayed in a control at run time.";
    // Later tests reach these entries by index. Index 1 is the FilePattern put, 2 FileList, 3
    // Search, 4 ResetSearch and 8 ShowAbout. Empty parameter names are accepted.
    fileSearch.functions = {
        function(u"FilePattern", 0x6803000C, PropertyGet, {}, VT_BSTR, patternHelp),
        function(u"FilePattern", 0x6803000C, PropertyPut, {parameter(u"", VT_BSTR)}, VT_EMPTY,
                 patternHelp),
        function(u"FileList", 0x68030010, PropertyGet, {parameter(u"Index", VT_I4)}, VT_BSTR),
        function(u"Search", 0x60030016, Method, {parameter(u"Filename", VT_BSTR, true)}, VT_BSTR),
        function(u"ResetSearch", 0x60030018, Method, {}, VT_VARIANT),
        function(u"Sorted", 0x68030003, PropertyGet, {}, VT_BOOL, u"", function_flags::kBindable),
        function(u"SearchFlag", 0x40030000, PropertyGet, {}, VT_I2),
        function(u"SearchFlag", 0x40030000, PropertyPut, {parameter(u"", VT_I2)}, VT_EMPTY),
        function(u"ShowAbout", DISPID_ABOUTBOX, Method, {}, VT_EMPTY, u"About The Author"),
    };

    TypeDescription events;
    events.kind = TypeKind::DispatchInterface;
    events.guid = kEventsId;
    events.name = QStringLiteral("__FileSearch");
    events.flags = type_flags::kHidden | type_flags::kNonExtensible;
    events.functions = {
        function(u"Found", 1, Method, {parameter(u"Filename", VT_BSTR)}, VT_EMPTY),
    };

    TypeDescription control;
    control.kind = TypeKind::Class;
    control.guid = kClassId;
    control.name = QStringLiteral("FileSearch");
    control.helpText = QStringLiteral("Searches a folder tree");
    control.flags = type_flags::kCanCreate | type_flags::kControl;
    control.defaultInterface = kInterfaceId;
    control.defaultSource = kEventsId;

    // The type indices are fixed: 0 is the interface, 1 the events and 2 the class. indexOf, the
    // inconsistency cases and createTypeInfo all rely on them.
    library.types = {fileSearch, events, control};
    return library;
}

// ---- The serialised form, as docs/type-library-format.md lays it out ----------

constexpr qsizetype kHeaderSize = 12;

// Text is encoded as a four-byte length followed by UTF-8 bytes. For example, "Ferret" takes 4 + 6
// = 10 bytes.
qsizetype textSize(const QString& text) {
    return 4 + text.toUtf8().size();
}

qsizetype typeCountOffset(const TypeLibrary& library) {
    // The layout is the header, a 16-byte GUID, the name, the help text and 12 more bytes. For the
    // sample: 12 + 16 + 10 + 41, since the help text is 37 UTF-8 bytes, plus 12 gives 91.
    return kHeaderSize + 16 + textSize(library.name) + textSize(library.helpText) + 2 + 2 + 4 + 4;
}
qsizetype firstTypeOffset(const TypeLibrary& library) {
    // This skips the four-byte type count. For the sample the result is 95, where the first type's
    // kind byte sits.
    return typeCountOffset(library) + 4;
}
qsizetype functionCountOffset(const TypeLibrary& library) {
    const TypeDescription& type = library.types.front();
    // From the first type, this skips its one-byte kind, its 16-byte GUID, its name, its help text
    // and four more bytes.
    return firstTypeOffset(library) + 1 + 16 + textSize(type.name) + textSize(type.helpText) + 4;
}
qsizetype firstFunctionKindOffset(const TypeLibrary& library) {
    // This skips the function count, the first function's name and four more bytes, landing on
    // that function's kind byte.
    return functionCountOffset(library) + 4 + textSize(library.types.front().functions[0].name) + 4;
}

void putU32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    // Writes little-endian in place. The caller must keep at + 4 within the array.
    qToLittleEndian(value, bytes.data() + at);
}

// Rewrites the header's length and checksum, so that only the body's own
// checks can notice a change.
void reseal(QByteArray& bytes) {
    // The length goes in bytes 8 to 11 and the 16-bit checksum in bytes 6 and 7. Both are computed
    // over everything after the 12-byte header.
    const QByteArray body = bytes.sliced(kHeaderSize);
    putU32(bytes, 8, static_cast<std::uint32_t>(body.size()));
    qToLittleEndian(qChecksum(body), bytes.data() + 6);
}

std::optional<TypeLibrary> read(const QByteArray& bytes, QString* error) {
    return TypeLibrary::fromBytes(bytes, error);
}

TEST(TypeLibrary, RoundTripsThroughItsBytes) {
    const TypeLibrary library = sampleLibrary();
    ASSERT_EQ(library.problem(), QString());
    QString error;
    const std::optional<TypeLibrary> read = TypeLibrary::fromBytes(library.toBytes(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, library);
    // Serialising again must give identical bytes, not just an equal library.
    EXPECT_EQ(read->toBytes(), library.toBytes());
}

// The name is set because an empty library name is among the problems that make fromBytes reject a
// library.
TEST(TypeLibrary, RoundTripsAnEmptyLibrary) {
    TypeLibrary library;
    library.name = QStringLiteral("Empty");
    const std::optional<TypeLibrary> read = TypeLibrary::fromBytes(library.toBytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, library);
}

TEST(TypeLibrary, FindsTypesAndFunctions) {
    const TypeLibrary library = sampleLibrary();
    // indexOf returns an optional, and GUID{} yields none. The lowercase name still finds the
    // class "FileSearch".
    EXPECT_EQ(library.indexOf(kClassId), 2u);
    EXPECT_FALSE(library.indexOf(GUID{}));
    ASSERT_NE(library.findType(QStringView(u"filesearch")), nullptr);
    EXPECT_EQ(library.findType(QStringView(u"filesearch"))->guid, kClassId);
    EXPECT_EQ(library.findType(QStringView(u"Nothing")), nullptr);

    const TypeDescription* fileSearch = library.findType(kInterfaceId);
    ASSERT_NE(fileSearch, nullptr);
    const FunctionDescription* write =
        fileSearch->findFunction(0x6803000C, FunctionKind::PropertyPut);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->parameters.size(), 1u);
    // Sorted has only a get, so looking up a put under its DISPID fails.
    EXPECT_EQ(fileSearch->findFunction(0x68030003, FunctionKind::PropertyPut), nullptr);
    EXPECT_EQ(fileSearch->findFunction(DISPID_ABOUTBOX, FunctionKind::Method)->helpText,
              QStringLiteral("About The Author"));
}

TEST(TypeLibrary, RejectsEveryTruncation) {
    const QByteArray bytes = sampleLibrary().toBytes();
    // Every proper prefix must fail with a non-empty reason, starting with the empty array.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        QString error;
        EXPECT_FALSE(read(bytes.first(size), &error)) << size;
        EXPECT_FALSE(error.isEmpty()) << size;
    }
}

TEST(TypeLibrary, RejectsDamagedHeadersAndBodies) {
    const QByteArray good = sampleLibrary().toBytes();
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char16_t* error;  // part of the message
    };
    // The first two cases damage the magic at byte 0 and the version at byte 4. A length equal to
    // the whole array overstates the body by 12. An unresealed extra byte is caught as a length
    // mismatch. Byte 40 lies in the body, so flipping it breaks the checksum. Once resealed, an
    // extra byte passes both header checks, so the reader itself must notice that bytes follow.
    const Case cases[] = {
        {"magic", [](QByteArray& b) { b[0] = 'X'; }, u"magic"},
        {"version", [](QByteArray& b) { b[4] = 2; }, u"version 2"},
        {"length", [](QByteArray& b) { putU32(b, 8, static_cast<std::uint32_t>(b.size())); },
         u"length"},
        {"trailing byte without reseal", [](QByteArray& b) { b.append('\0'); }, u"length"},
        {"flipped body byte", [](QByteArray& b) { b[40] = static_cast<char>(b[40] ^ 0x10); },
         u"checksum"},
        {"flipped checksum", [](QByteArray& b) { b[6] = static_cast<char>(b[6] ^ 1); },
         u"checksum"},
        {"trailing byte",
         [](QByteArray& b) {
             b.append('\0');
             reseal(b);
         },
         u"follow"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        QString error;
        EXPECT_FALSE(read(bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QStringView(c.error))) << c.what << ": " << error.toStdString();
    }
}

TEST(TypeLibrary, RejectsCountsAndLengthsBeyondTheData) {
    const TypeLibrary library = sampleLibrary();
    const QByteArray good = library.toBytes();
    struct Case {
        const char* what;
        qsizetype offset;
        std::uint32_t value;
        const char16_t* error;
    };
    const Case cases[] = {
        {"huge type count", typeCountOffset(library), 0xFFFFFFFF, u"count"},
        {"one type too many", typeCountOffset(library), 4, u"ends too early"},
        {"huge text length", firstTypeOffset(library) + 17, 0x7FFFFFFF, u"text"},
        {"huge function count", functionCountOffset(library), 0xFFFFFFFF, u"count"},
        {"function count past the end", functionCountOffset(library), 1000, u"count"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        // Resealing makes the header consistent again, so any failure must come from parsing the
        // body.
        putU32(bytes, c.offset, c.value);
        reseal(bytes);
        QString error;
        EXPECT_FALSE(read(bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QStringView(c.error))) << c.what << ": " << error.toStdString();
    }
}

TEST(TypeLibrary, RejectsUnknownCodesAndInvalidText) {
    const TypeLibrary library = sampleLibrary();
    const QByteArray good = library.toBytes();
    struct Case {
        const char* what;
        qsizetype offset;
        char value;
        const char16_t* error;
    };
    const Case cases[] = {
        {"type kind", firstTypeOffset(library), 7, u"kind"},
        {"function kind", firstFunctionKindOffset(library), 3, u"kind"},
        {"library name not UTF-8", kHeaderSize + 16 + 4, '\xFF', u"UTF-8"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        bytes[c.offset] = c.value;
        reseal(bytes);
        QString error;
        EXPECT_FALSE(read(bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QStringView(c.error))) << c.what << ": " << error.toStdString();
    }
}

TEST(TypeLibrary, SurvivesEverySingleByteDamage) {
    // Whatever one byte becomes, reading either fails with a reason or gives
    // a consistent library that writes back to exactly these bytes.
    const QByteArray good = sampleLibrary().toBytes();
    // Header damage is covered above, so this starts after the header. Each body byte has its low
    // bit, its high bit and then all its bits flipped, with a reseal each time.
    for (qsizetype at = kHeaderSize; at < good.size(); ++at) {
        for (const int mask : {0x01, 0x80, 0xFF}) {
            QByteArray bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            reseal(bytes);
            QString error;
            const std::optional<TypeLibrary> library = read(bytes, &error);
            if (library) {
                // An accepted result must reproduce the damaged bytes exactly, so no two different
                // byte arrays may decode to the same library.
                EXPECT_EQ(library->problem(), QString()) << at;
                EXPECT_EQ(library->toBytes(), bytes) << at;
            } else {
                EXPECT_FALSE(error.isEmpty()) << at;
            }
        }
    }
}

TEST(TypeLibrary, RejectsInconsistentDescriptions) {
    struct Case {
        const char* what;
        std::function<void(TypeLibrary&)> change;
    };
    // Each case breaks one rule that problem() enforces. FileList is given Sorted's DISPID,
    // another get, which duplicates both identifier and kind. Renaming the FilePattern put leaves
    // two names on one DISPID. VT_BYREF is refused because by-reference passing has its own flag.
    const Case cases[] = {
        {"no library name", [](TypeLibrary& l) { l.name.clear(); }},
        {"unknown library flag", [](TypeLibrary& l) { l.flags = 0x100; }},
        {"unknown type flag", [](TypeLibrary& l) { l.types[0].flags |= 0x8000; }},
        {"type identifier twice", [](TypeLibrary& l) { l.types[1].guid = kInterfaceId; }},
        {"no type name", [](TypeLibrary& l) { l.types[1].name.clear(); }},
        {"identifier and kind twice",
         [](TypeLibrary& l) { l.types[0].functions[2].id = 0x68030003; }},
        {"shared identifier, different names",
         [](TypeLibrary& l) { l.types[0].functions[1].name = QStringLiteral("Other"); }},
        {"property write without value",
         [](TypeLibrary& l) { l.types[0].functions[1].parameters.clear(); }},
        {"property write value by reference",
         [](TypeLibrary& l) { l.types[0].functions[1].parameters[0].byReference = true; }},
        {"property read without result",
         [](TypeLibrary& l) { l.types[0].functions[0].result = VT_EMPTY; }},
        {"parameter type with VT_BYREF",
         [](TypeLibrary& l) { l.types[0].functions[3].parameters[0].type = VT_BYREF | VT_BSTR; }},
        {"unknown result type", [](TypeLibrary& l) { l.types[0].functions[4].result = 5; }},
        {"unknown function flag", [](TypeLibrary& l) { l.types[0].functions[4].flags = 0x800; }},
        {"function without name", [](TypeLibrary& l) { l.types[0].functions[8].name.clear(); }},
        {"class default interface missing",
         [](TypeLibrary& l) { l.types[2].defaultInterface = GUID{}; }},
        {"class source is a class", [](TypeLibrary& l) { l.types[2].defaultSource = kClassId; }},
        {"class with functions",
         [](TypeLibrary& l) { l.types[2].functions = l.types[1].functions; }},
        {"interface with a default interface",
         [](TypeLibrary& l) { l.types[1].defaultInterface = kInterfaceId; }},
    };
    for (const Case& c : cases) {
        TypeLibrary library = sampleLibrary();
        c.change(library);
        EXPECT_FALSE(library.problem().isEmpty()) << c.what;
        QString error;
        // toBytes still writes the broken library, so fromBytes must catch the inconsistency on
        // reading.
        EXPECT_FALSE(TypeLibrary::fromBytes(library.toBytes(), &error)) << c.what;
        EXPECT_TRUE(error.contains(u"inconsistent")) << c.what << ": " << error.toStdString();
    }
}

// ---- Carried inside a component library ----------------------------------------------

int librariesMade = 0;

TypeLibrary makeExportedLibrary() {
    ++librariesMade;
    return sampleLibrary();
}

}  // namespace
}  // namespace kob::com

// The macro is placed at global scope, outside the namespaces, and defines DllGetTypeLibrary from
// the given maker.
KOB_DEFINE_TYPE_LIBRARY_EXPORT(kob::com::makeExportedLibrary);

namespace kob::com {
namespace {

TEST(TypeLibraryExport, HandsOutTheSerialisedLibrary) {
    // Assigning the function to DllGetTypeLibraryFunction checks at compile time that the export
    // has that signature.
    const DllGetTypeLibraryFunction get = &DllGetTypeLibrary;
    const char* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(get(&data, &size), S_OK);
    const std::optional<TypeLibrary> library =
        TypeLibrary::fromBytes(QByteArrayView(data, static_cast<qsizetype>(size)));
    ASSERT_TRUE(library);
    EXPECT_EQ(*library, sampleLibrary());

    const char* again = nullptr;
    ASSERT_EQ(get(&again, &size), S_OK);
    EXPECT_EQ(again, data) << "the bytes are made once and stay put";
    EXPECT_EQ(librariesMade, 1);
    EXPECT_STREQ(kDllGetTypeLibraryName, "DllGetTypeLibrary");
}

TEST(TypeLibraryExport, RefusesNullArguments) {
    const char* data = nullptr;
    std::size_t size = 0;
    // A null pointer for either output gives E_POINTER.
    EXPECT_EQ(DllGetTypeLibrary(nullptr, &size), E_POINTER);
    EXPECT_EQ(DllGetTypeLibrary(&data, nullptr), E_POINTER);
}

// ---- The read-only view -----------------------------------------------------------------

TEST(TypeInfo, ShowsOneTypeOfTheLibrary) {
    auto library = std::make_shared<const TypeLibrary>(sampleLibrary());
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(createTypeInfo(library, 0, info.put()), S_OK);
    // The test drops its own share of the library, so the calls below only work if the view holds
    // one.
    library.reset();  // the view keeps the library alive

    EXPECT_EQ(info->GetKind(), TypeKind::DispatchInterface);
    EXPECT_EQ(info->GetGuid(), kInterfaceId);
    EXPECT_EQ(info->GetName(), QStringLiteral("_FileSearch"));
    EXPECT_EQ(info->GetFlags(), type_flags::kHidden | type_flags::kDual |
                                    type_flags::kNonExtensible | type_flags::kAutomation);
    ASSERT_EQ(info->GetFunctionCount(), 9u);
    FunctionDescription search;
    // Index 3 is Search. The nine functions are numbered 0 to 8, so index 9 is out of range.
    ASSERT_EQ(info->GetFunction(3, &search), S_OK);
    EXPECT_EQ(search, sampleLibrary().types[0].functions[3]);
    EXPECT_EQ(info->GetFunction(9, &search), DISP_E_BADINDEX);
    EXPECT_EQ(info->GetFunction(0, nullptr), E_POINTER);
}

TEST(TypeInfo, CountsReferencesAndAnswersItsInterfaces) {
    const auto library = std::make_shared<const TypeLibrary>(sampleLibrary());
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(createTypeInfo(library, 2, info.put()), S_OK);
    EXPECT_EQ(info->GetKind(), TypeKind::Class);
    EXPECT_EQ(info->GetHelpText(), QStringLiteral("Searches a folder tree"));
    EXPECT_EQ(info->GetFunctionCount(), 0u);

    ComPtr<IUnknown> unknown;
    // createTypeInfo holds one reference and QueryInterface adds a second, so AddRef returns 3 and
    // Release returns 2. IDispatch is not offered, and the out pointer stays null.
    ASSERT_EQ(info->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    EXPECT_EQ(info->AddRef(), 3u);
    EXPECT_EQ(info->Release(), 2u);
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(info->QueryInterface(IID_IDispatch, dispatch.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(dispatch);
}

TEST(TypeInfo, RefusesAbsentTypes) {
    const auto library = std::make_shared<const TypeLibrary>(sampleLibrary());
    ComPtr<ITypeInfo> info;
    // Only indices 0 to 2 exist, and a failed call leaves info null. A null library or a null
    // out-pointer gives E_POINTER.
    EXPECT_EQ(createTypeInfo(library, 3, info.put()), DISP_E_BADINDEX);
    EXPECT_FALSE(info);
    EXPECT_EQ(createTypeInfo(nullptr, 0, info.put()), E_POINTER);
    EXPECT_EQ(createTypeInfo(library, 0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace kob::com
