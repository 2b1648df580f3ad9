/*
 * Tests Dispatcher and DispatchObject, which let an ordinary C++ class answer IDispatch calls by
 * binding the functions of a type-library description to its member functions, accessor pairs and
 * public fields. probeLibrary describes the Probe control, probeDispatcher binds it, and the
 * fixture builds one Probe that shares that dispatcher. The invoke helper packs arguments the way
 * Invoke expects them: last first, with a property write's value passed as a named argument. The
 * tests cover how call flags select a getter or a setter, and how arguments are counted,
 * converted, named and written back by reference. They also cover how member failures reach
 * EXCEPINFO, lookup by name, type info, reference counting and the problems binding reports.
 */
#include "platform/com/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "support/variant_printer.h"

namespace kob::com {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The interface that the description and every Dispatcher here are keyed on. Invoke still accepts
// only the null GUID as riid; passing this one is refused with DISP_E_UNKNOWNINTERFACE.
const GUID kInterfaceId{0x7A410001, 0x2B3C, 0x4D5E, {0x9F, 0x10, 0, 0, 0, 0, 0, 1}};

// Member identifiers as they appear in the description; the tests only match them, so their values
// carry no meaning here.
constexpr DISPID kFilePattern = 0x6803000C;
constexpr DISPID kFileList = 0x68030010;
constexpr DISPID kFileCount = 0x68030011;
constexpr DISPID kSorted = 0x68030003;
constexpr DISPID kSearch = 0x60030016;
constexpr DISPID kResetSearch = 0x60030018;
constexpr DISPID kAdvance = 0x60030020;
constexpr DISPID kRepeat = 0x60030022;
// SearchFlag is bound to a public field rather than to accessors.
constexpr DISPID kSearchFlag = 0x40030000;
// Described but never bound, so it is the one problem probeDispatcher reports, and calling it
// gives E_NOTIMPL.
constexpr DISPID kUnbound = 0x60030030;

// A small control: its members are ordinary C++.
class Probe final : public DispatchObject<Probe> {
public:
    // liveObjects, when given, is a counter that DispatchObject raises when the object is built
    // and lowers when the last Release deletes it.
    explicit Probe(std::shared_ptr<const Dispatcher<Probe>> dispatcher,
                   std::atomic<std::int32_t>* liveObjects = nullptr)
        : DispatchObject(std::move(dispatcher), liveObjects) {}

    QString filePattern() const { return pattern_; }
    // Returns an HRESULT so the dispatcher can pass a refusal on. A pattern under /missing/ is
    // rejected with CTL_E_PATHNOTFOUND before pattern_ is assigned, so the old value stays.
    HRESULT setFilePattern(const QString& pattern) {
        if (pattern.startsWith(u"/missing/")) {
            return CTL_E_PATHNOTFOUND;
        }
        pattern_ = pattern;
        return S_OK;
    }
    // An indexed property read. index is the described Index parameter and the result comes back
    // through name. Any index outside 0..2 gives DISP_E_BADINDEX and leaves name untouched.
    HRESULT fileList(std::int32_t index, QString* name) const {
        if (index < 0 || index >= files_.size()) {
            return DISP_E_BADINDEX;
        }
        *name = files_[index];
        return S_OK;
    }
    std::int32_t fileCount() const { return static_cast<std::int32_t>(files_.size()); }
    bool sorted() const { return true; }
    // Finds the file and hands back its stored spelling.
    QString search(QString& filename) {
        // The match ignores case, so b.TXT finds B.txt. The non-const reference is what the
        // by-reference Filename in the description binds to.
        const auto found = std::find_if(files_.begin(), files_.end(), [&](const QString& file) {
            return file.compare(filename, Qt::CaseInsensitive) == 0;
        });
        // With no match, filename is left as passed and an empty string is returned.
        if (found == files_.end()) {
            return QString();
        }
        filename = *found;
        return QStringLiteral("found");
    }
    // Same shape as search but takes the string by value. It is bound only in the binding checks,
    // to show that a by-value parameter does not match a by-reference description.
    QString searchByValue(QString filename) { return filename; }
    // Gives the empty Variant for the VARIANT result described for ResetSearch, and counts the
    // calls in resets.
    Variant resetSearch() {
        ++resets;
        return Variant();
    }
    // A by-reference int32. Adding 10 shows the new value written back in the caller's own type,
    // and it overflows when the caller's storage is only 16 bits wide.
    void advance(std::int32_t& index) { index += 10; }
    // Three parameters of different declared types (string, int16, bool), so the result shows both
    // argument order and the conversion of each argument.
    QString repeat(const QString& text, std::int16_t count, bool upper) const {
        const QString repeated = text.repeated(count);
        return upper ? repeated.toUpper() : repeated;
    }
    void showAbout() { ++aboutShown; }

    // Bound with variable(): reads and writes go straight to this field, after conversion to
    // int16.
    std::int16_t searchFlag = 0;
    // Call counters the tests read to see whether a member ran.
    int resets = 0;
    int aboutShown = 0;

private:
    // Starts as *.*, which tests check again after refused or misdirected writes.
    QString pattern_ = QStringLiteral("*.*");
    QStringList files_{QStringLiteral("a.txt"), QStringLiteral("B.txt"), QStringLiteral("c.txt")};
};

// Builds a FunctionDescription with an empty string and a zero in its last two fields.
FunctionDescription function(const char16_t* name, DISPID id, FunctionKind kind,
                             std::vector<ParameterDescription> parameters, VARTYPE result) {
    return {QString::fromUtf16(name), id, kind, std::move(parameters), result, QString(), 0};
}

// by-reference parameters are the ones a member may write back into the caller's storage.
ParameterDescription parameter(const char16_t* name, VARTYPE type, bool byReference = false) {
    return {QString::fromUtf16(name), type, byReference};
}

// Describes one dual, automation-flagged dispatch interface, _Probe, with 13 functions.
// FilePattern and SearchFlag each appear twice under one identifier, as PropertyGet and as
// PropertyPut, and each put's value parameter has no name.
std::shared_ptr<const TypeLibrary> probeLibrary() {
    using enum FunctionKind;
    TypeDescription probe;
    probe.kind = TypeKind::DispatchInterface;
    probe.guid = kInterfaceId;
    probe.name = QStringLiteral("_Probe");
    probe.flags = type_flags::kDual | type_flags::kAutomation;
    probe.functions = {
        function(u"FilePattern", kFilePattern, PropertyGet, {}, VT_BSTR),
        function(u"FilePattern", kFilePattern, PropertyPut, {parameter(u"", VT_BSTR)}, VT_EMPTY),
        function(u"FileList", kFileList, PropertyGet, {parameter(u"Index", VT_I4)}, VT_BSTR),
        function(u"FileCount", kFileCount, PropertyGet, {}, VT_I4),
        function(u"Sorted", kSorted, PropertyGet, {}, VT_BOOL),
        function(u"Search", kSearch, Method, {parameter(u"Filename", VT_BSTR, true)}, VT_BSTR),
        function(u"ResetSearch", kResetSearch, Method, {}, VT_VARIANT),
        function(u"Advance", kAdvance, Method, {parameter(u"Index", VT_I4, true)}, VT_EMPTY),
        function(
            u"Repeat", kRepeat, Method,
            {parameter(u"Text", VT_BSTR), parameter(u"Count", VT_I2), parameter(u"Upper", VT_BOOL)},
            VT_BSTR),
        function(u"SearchFlag", kSearchFlag, PropertyGet, {}, VT_I2),
        function(u"SearchFlag", kSearchFlag, PropertyPut, {parameter(u"", VT_I2)}, VT_EMPTY),
        function(u"ShowAbout", DISPID_ABOUTBOX, Method, {}, VT_EMPTY),
        function(u"Unbound", kUnbound, Method, {}, VT_EMPTY),
    };
    // The library holds only this type; a Dispatcher finds the interface in it by kInterfaceId.
    TypeLibrary library;
    library.name = QStringLiteral("ProbeLibrary");
    library.types = {probe};
    return std::make_shared<const TypeLibrary>(std::move(library));
}

// Every function bound except Unbound.
std::shared_ptr<Dispatcher<Probe>> probeDispatcher() {
    // Each Probe is handed this shared dispatcher, so one set of bindings serves every object.
    auto dispatcher = std::make_shared<Dispatcher<Probe>>(probeLibrary(), kInterfaceId);
    // The calls chain. A getter and setter together bind both FilePattern entries. A lone getter
    // leaves a property read-only, so a write to it finds no member. variable() serves both
    // SearchFlag entries.
    dispatcher->property(kFilePattern, &Probe::filePattern, &Probe::setFilePattern)
        .property(kFileList, &Probe::fileList)
        .property(kFileCount, &Probe::fileCount)
        .property(kSorted, &Probe::sorted)
        .method(kSearch, &Probe::search)
        .method(kResetSearch, &Probe::resetSearch)
        .method(kAdvance, &Probe::advance)
        .method(kRepeat, &Probe::repeat)
        .variable(kSearchFlag, &Probe::searchFlag)
        .method(DISPID_ABOUTBOX, &Probe::showAbout);
    // The source and the description registered for CTL_E_PATHNOTFOUND fill EXCEPINFO when a
    // member returns that code. Other failure codes get describeResult's text instead.
    dispatcher->setErrorSource(QStringLiteral("Probe.FileSearch"));
    dispatcher->setErrorDescription(CTL_E_PATHNOTFOUND, QStringLiteral("Path not found"));
    return dispatcher;
}

// What one Invoke did.
struct Outcome {
    HRESULT result = E_UNEXPECTED;
    Variant value;
    // Stays 0xFFFFFFFF unless Invoke reports a failing argument. That index counts in rgvarg
    // order, last argument first.
    std::uint32_t argumentError = 0xFFFFFFFF;
    EXCEPINFO exception;
};

// Calls member with arguments in declaration order; a property write passes
// its last argument as the named argument DISPID_PROPERTYPUT.
Outcome invoke(IDispatch* object, DISPID member, std::uint16_t flags,
               std::vector<Variant> arguments = {}) {
    // IDispatch takes arguments last first in rgvarg. Reversing lets callers list them in
    // declaration order: Repeat("ab", 3, true) goes out as rgvarg {true, 3, "ab"}.
    std::reverse(arguments.begin(), arguments.end());
    // The one named-argument identifier for a write. Its address is used only during this call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters;
    parameters.rgvarg = arguments.data();
    parameters.cArgs = static_cast<std::uint32_t>(arguments.size());
    // Only a write that carries a value gets the named argument. That value is the last declared
    // argument, so after the reverse it sits at rgvarg[0], which is where named arguments must be.
    if ((flags & DISPATCH_PROPERTYPUT) != 0 && !arguments.empty()) {
        parameters.rgdispidNamedArgs = &named;
        parameters.cNamedArgs = 1;
    }
    Outcome outcome;
    // riid is the null GUID and the locale is 0. The result, the exception and the argument index
    // are written straight into outcome.
    outcome.result = object->Invoke(member, GUID{}, 0, flags, &parameters, &outcome.value,
                                    &outcome.exception, &outcome.argumentError);
    return outcome;
}

// Wraps a UTF-16 literal as a string Variant, for arguments and expected results.
Variant text(const char16_t* value) {
    return Variant::fromString(QString::fromUtf16(value));
}

class DispatcherTest : public ::testing::Test {
protected:
    // One dispatcher per test; the probe below shares it.
    std::shared_ptr<Dispatcher<Probe>> dispatcher = probeDispatcher();
    // adopt takes the object's first reference without adding one, so the ComPtr's release is the
    // last and deletes the Probe.
    ComPtr<Probe> probe = ComPtr<Probe>::adopt(new Probe(dispatcher));
};

// Unbound is the only described function without a binding, so it is the only problem. Each
// problem reads as name, identifier in eight hex digits, kind, and then the issue.
TEST_F(DispatcherTest, BindsEveryDescribedMemberButTheUnboundOne) {
    EXPECT_THAT(dispatcher->problems(),
                ElementsAre(QStringLiteral("Unbound (0x60030030, method): no member bound")));
}

// A getter also answers a METHOD call, or METHOD and PROPERTYGET together, so a caller that does
// not separate properties from methods still reads the value.
TEST_F(DispatcherTest, ReadsAPropertyFlaggedAsReadAsMethodOrAsBoth) {
    const std::uint16_t readFlags[] = {DISPATCH_PROPERTYGET, DISPATCH_METHOD,
                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET};
    for (const std::uint16_t flags : readFlags) {
        const Outcome read = invoke(probe.get(), kFilePattern, flags);
        EXPECT_EQ(read.result, S_OK) << flags;
        EXPECT_EQ(read.value, text(u"*.*")) << flags;
    }
}

// Each described result type (int32, bool, VARIANT) comes back as the matching Variant.
// ResetSearch, a method, is reached even with PROPERTYGET set alongside METHOD.
TEST_F(DispatcherTest, ReturnsPlainValuesOfEachType) {
    EXPECT_EQ(invoke(probe.get(), kFileCount, DISPATCH_PROPERTYGET).value, Variant::fromInt32(3));
    EXPECT_EQ(invoke(probe.get(), kSorted, DISPATCH_PROPERTYGET).value, Variant::fromBool(true));
    const Outcome reset = invoke(probe.get(), kResetSearch, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    EXPECT_EQ(reset.result, S_OK);
    EXPECT_EQ(reset.value, Variant());
    EXPECT_EQ(probe->resets, 1);
}

// invoke sends the value as the named DISPID_PROPERTYPUT argument. A write leaves the result slot
// empty.
TEST_F(DispatcherTest, WritesAPropertyThroughTheNamedArgument) {
    const Outcome write =
        invoke(probe.get(), kFilePattern, DISPATCH_PROPERTYPUT, {text(u"*.kobt;*.kobd")});
    ASSERT_EQ(write.result, S_OK);
    EXPECT_EQ(write.value, Variant()) << "a write has no result";
    EXPECT_EQ(probe->filePattern(), QStringLiteral("*.kobt;*.kobd"));

    // A public variable, with the value converted to its type.
    ASSERT_EQ(invoke(probe.get(), kSearchFlag, DISPATCH_PROPERTYPUT, {text(u" 7 ")}).result, S_OK);
    // The string " 7 " is converted to int16 with its blanks ignored before the field is set, and
    // it reads back as an int16 Variant.
    EXPECT_EQ(probe->searchFlag, 7);
    EXPECT_EQ(invoke(probe.get(), kSearchFlag, DISPATCH_PROPERTYGET).value, Variant::fromInt16(7));
}

// Each case asks for a member by a kind it was not bound or described with. Read-only properties
// reject writes, methods reject property access, PROPERTYPUTREF is not a plain write, and zero
// flags match nothing. Every case answers DISP_E_MEMBERNOTFOUND, and the unchanged pattern shows
// that no setter ran.
TEST_F(DispatcherTest, FindsNoMemberForAWrongKindOrIdentifier) {
    struct Case {
        const char* what;
        DISPID member;
        std::uint16_t flags;
        std::vector<Variant> arguments;
    };
    const Case cases[] = {
        {"write to a read-only property",
         kSorted,
         DISPATCH_PROPERTYPUT,
         {Variant::fromBool(false)}},
        {"write to a method", kSearch, DISPATCH_PROPERTYPUT, {text(u"x")}},
        {"method read as a property", kResetSearch, DISPATCH_PROPERTYGET, {}},
        {"write by reference", kFilePattern, DISPATCH_PROPERTYPUTREF, {text(u"x")}},
        {"no flags", kFilePattern, 0, {}},
        {"unknown identifier", 0x12345, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invoke(probe.get(), c.member, c.flags, c.arguments).result, DISP_E_MEMBERNOTFOUND)
            << c.what;
    }
    EXPECT_EQ(probe->filePattern(), QStringLiteral("*.*"));
}

// A write whose value is positional instead of named DISPID_PROPERTYPUT is refused with
// DISP_E_PARAMNOTFOUND, and the setter never runs. Null result, exception and argument-index
// pointers are accepted.
TEST_F(DispatcherTest, WantsThePropertyValueAsTheNamedArgument) {
    Variant value = text(u"*.txt");
    // Fields in order: rgvarg, rgdispidNamedArgs, cArgs, cNamedArgs.
    DISPPARAMS positional{&value, nullptr, 1, 0};
    EXPECT_EQ(probe->Invoke(kFilePattern, GUID{}, 0, DISPATCH_PROPERTYPUT, &positional, nullptr,
                            nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(probe->filePattern(), QStringLiteral("*.*"));
}

// Index is declared int32. An int16, a reference to an int16, a reference to a string of digits
// and false (read as 0) are all converted before the getter runs. Each works with PROPERTYGET
// alone and with METHOD added.
TEST_F(DispatcherTest, ConvertsASixteenBitIndexToTheDeclaredThirtyTwoBits) {
    std::int16_t programIndex = 1;
    QString textIndex = QStringLiteral("2");
    const std::pair<Variant, const char16_t*> cases[] = {
        {Variant::fromInt16(1), u"B.txt"},    {Variant::byRef(&programIndex), u"B.txt"},
        {Variant::fromInt32(0), u"a.txt"},    {Variant::byRef(&textIndex), u"c.txt"},
        {Variant::fromBool(false), u"a.txt"},
    };
    for (const auto& [index, expected] : cases) {
        const std::uint16_t readFlags[] = {DISPATCH_PROPERTYGET,
                                           DISPATCH_METHOD | DISPATCH_PROPERTYGET};
        for (const std::uint16_t flags : readFlags) {
            const Outcome read = invoke(probe.get(), kFileList, flags, {index});
            EXPECT_EQ(read.result, S_OK);
            EXPECT_EQ(read.value, text(expected));
        }
    }
    EXPECT_EQ(programIndex, 1) << "a by-value parameter leaves the caller's storage alone";
}

// Filename is by reference, so after the match the stored spelling B.txt replaces the caller's
// b.TXT.
TEST_F(DispatcherTest, WritesAByReferenceStringBack) {
    QString filename = QStringLiteral("b.TXT");
    const Outcome found =
        invoke(probe.get(), kSearch, DISPATCH_METHOD, {Variant::byRef(&filename)});
    ASSERT_EQ(found.result, S_OK);
    EXPECT_EQ(found.value, text(u"found"));
    EXPECT_EQ(filename, QStringLiteral("B.txt"));

    // A caller that passes a value sees the result but keeps its argument.
    std::vector<Variant> byValue{text(u"c.TXT")};
    // A plain Variant is accepted for a by-reference parameter. The member works on a copy, so
    // byValue[0] keeps c.TXT while the result still reports the find.
    DISPPARAMS parameters{byValue.data(), nullptr, 1, 0};
    Variant result;
    ASSERT_EQ(
        probe->Invoke(kSearch, GUID{}, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result, text(u"found"));
    EXPECT_EQ(byValue[0], text(u"c.TXT"));
}

// advance takes int32& while the caller holds an int16. The value is widened, raised by 10 and
// narrowed back: 5 becomes 15.
TEST_F(DispatcherTest, WritesAByReferenceIntegerBackInTheCallersType) {
    std::int16_t programIndex = 5;
    ASSERT_EQ(
        invoke(probe.get(), kAdvance, DISPATCH_METHOD, {Variant::byRef(&programIndex)}).result,
        S_OK);
    EXPECT_EQ(programIndex, 15);

    // A reference to a Variant keeps the Variant's own type, int32 here, so 1 becomes 11.
    Variant held = Variant::fromInt32(1);
    ASSERT_EQ(invoke(probe.get(), kAdvance, DISPATCH_METHOD, {Variant::byRef(&held)}).result, S_OK);
    EXPECT_EQ(held, Variant::fromInt32(11));

    // 32760 + 10 = 32770 does not fit in int16. The write-back fails with DISP_E_OVERFLOW,
    // argumentError 0 names the only argument, and the caller's value stays 32760.
    programIndex = 32760;
    const Outcome overflow =
        invoke(probe.get(), kAdvance, DISPATCH_METHOD, {Variant::byRef(&programIndex)});
    EXPECT_EQ(overflow.result, DISP_E_OVERFLOW);
    EXPECT_EQ(overflow.argumentError, 0u);
    EXPECT_EQ(programIndex, 32760);
}

// invoke reverses the list, so "ab" three times, upper-cased, gives ABABAB. That shows text, count
// and the flag each land in their declared place, with the int32 3 narrowed to the int16 Count.
TEST_F(DispatcherTest, PassesArgumentsLastFirst) {
    const Outcome repeated = invoke(probe.get(), kRepeat, DISPATCH_METHOD,
                                    {text(u"ab"), Variant::fromInt32(3), Variant::fromBool(true)});
    ASSERT_EQ(repeated.result, S_OK);
    EXPECT_EQ(repeated.value, text(u"ABABAB"));
}

TEST_F(DispatcherTest, TakesArgumentsNamedByPosition) {
    // Text positionally; Upper (position 2) and Count (position 1) named.
    Variant arguments[] = {Variant::fromBool(false), Variant::fromInt16(2), text(u"Xy")};
    // Named arguments are identified by parameter position, the ids that GetIDsOfNames gives for
    // parameter names.
    DISPID names[] = {2, 1};
    DISPPARAMS parameters{arguments, names, 3, 2};
    Variant result;
    ASSERT_EQ(
        probe->Invoke(kRepeat, GUID{}, 0, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result, text(u"XyXy"));

    // Position 0 is already filled positionally, 3 is past the three parameters, and
    // DISPID_PROPERTYPUT belongs only to a property write. Each fails with DISP_E_PARAMNOTFOUND,
    // and argumentError 0 is the rgvarg index of the bad name.
    const std::pair<DISPID, std::uint32_t> wrongNames[] = {{0, 0}, {3, 0}, {DISPID_PROPERTYPUT, 0}};
    for (const auto& [wrong, index] : wrongNames) {
        names[0] = wrong;
        std::uint32_t argumentError = 99;
        EXPECT_EQ(probe->Invoke(kRepeat, GUID{}, 0, DISPATCH_METHOD, &parameters, &result, nullptr,
                                &argumentError),
                  DISP_E_PARAMNOTFOUND)
            << wrong;
        EXPECT_EQ(argumentError, index) << wrong;
    }
}

// FileList needs exactly its one Index, Repeat needs all three arguments, and ShowAbout needs
// none. Every wrong count is DISP_E_BADPARAMCOUNT and the member never runs, as the unchanged
// aboutShown shows.
TEST_F(DispatcherTest, CountsArguments) {
    const std::vector<std::pair<DISPID, std::vector<Variant>>> cases = {
        {kFileList, {}},
        {kFileList, {Variant::fromInt32(0), Variant::fromInt32(1)}},
        {kRepeat, {text(u"a"), Variant::fromInt16(1)}},
        {DISPID_ABOUTBOX, {Variant::fromInt16(1)}},
    };
    for (const auto& [member, arguments] : cases) {
        EXPECT_EQ(
            invoke(probe.get(), member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments).result,
            DISP_E_BADPARAMCOUNT)
            << member << " with " << arguments.size();
    }
    EXPECT_EQ(probe->aboutShown, 0);
}

// With three arguments, rgvarg index 2 is Text, 1 is Count and 0 is Upper. "three" is no number,
// 70000 does not fit int16, and "maybe" is no bool. A missing-argument error value in place of the
// required Text is a type mismatch at index 2.
TEST_F(DispatcherTest, NamesTheArgumentThatCannotBeConverted) {
    struct Case {
        std::vector<Variant> arguments;
        HRESULT result;
        std::uint32_t argumentError;  // in rgvarg: last argument first
    };
    const Case cases[] = {
        {{text(u"a"), text(u"three"), Variant::fromBool(true)}, DISP_E_TYPEMISMATCH, 1},
        {{text(u"a"), Variant::fromInt32(70000), Variant::fromBool(true)}, DISP_E_OVERFLOW, 1},
        {{text(u"a"), Variant::fromInt16(1), text(u"maybe")}, DISP_E_TYPEMISMATCH, 0},
        {{Variant::fromError(DISP_E_PARAMNOTFOUND), Variant::fromInt16(1), Variant()},
         DISP_E_TYPEMISMATCH,
         2},
    };
    for (const Case& c : cases) {
        const Outcome outcome = invoke(probe.get(), kRepeat, DISPATCH_METHOD, c.arguments);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.argumentError, c.argumentError);
    }
}

// A member's own failure code is returned unchanged and copied into EXCEPINFO with the
// dispatcher's source and registered description. The value stays as it was.
TEST_F(DispatcherTest, PassesAMembersFailureOnWithItsDescription) {
    const Outcome refused =
        invoke(probe.get(), kFilePattern, DISPATCH_PROPERTYPUT, {text(u"/missing/*.txt")});
    EXPECT_EQ(refused.result, CTL_E_PATHNOTFOUND);
    EXPECT_EQ(refused.exception.scode, CTL_E_PATHNOTFOUND);
    EXPECT_EQ(refused.exception.source, QStringLiteral("Probe.FileSearch"));
    EXPECT_EQ(refused.exception.description, QStringLiteral("Path not found"));
    EXPECT_EQ(probe->filePattern(), QStringLiteral("*.*"));

    // DISP_E_BADINDEX has no registered description, so EXCEPINFO takes describeResult's text for
    // it, and no value is returned.
    const Outcome badIndex =
        invoke(probe.get(), kFileList, DISPATCH_PROPERTYGET, {Variant::fromInt32(9)});
    EXPECT_EQ(badIndex.result, DISP_E_BADINDEX);
    EXPECT_EQ(badIndex.value, Variant());
    EXPECT_EQ(badIndex.exception.description, describeResult(DISP_E_BADINDEX));
}

// search finds nothing, returns an empty string and leaves its argument alone, so the caller keeps
// absent.
TEST_F(DispatcherTest, LeavesByReferenceArgumentsAloneWhenTheMemberFails) {
    QString filename = QStringLiteral("absent");
    ASSERT_EQ(invoke(probe.get(), kSearch, DISPATCH_METHOD, {Variant::byRef(&filename)}).value,
              text(u""));
    EXPECT_EQ(filename, QStringLiteral("absent"));
}

// DISPID_ABOUTBOX is negative and is dispatched like any other identifier. A void member leaves
// the result empty.
TEST_F(DispatcherTest, ReachesTheAboutBoxByItsNegativeIdentifier) {
    const Outcome about = invoke(probe.get(), DISPID_ABOUTBOX, DISPATCH_METHOD);
    EXPECT_EQ(about.result, S_OK);
    EXPECT_EQ(about.value, Variant());
    EXPECT_EQ(probe->aboutShown, 1);
}

TEST_F(DispatcherTest, RefusesUnboundMembersAndOtherInterfaces) {
    // A described but unbound member answers E_NOTIMPL, unlike an undescribed identifier.
    EXPECT_EQ(invoke(probe.get(), kUnbound, DISPATCH_METHOD).result, E_NOTIMPL);
    DISPPARAMS none;
    EXPECT_EQ(probe->Invoke(DISPID_ABOUTBOX, kInterfaceId, 0, DISPATCH_METHOD, &none, nullptr,
                            nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    // A count of one with no argument array is rejected with E_INVALIDARG before the member runs.
    DISPPARAMS missing{nullptr, nullptr, 1, 0};
    EXPECT_EQ(probe->Invoke(DISPID_ABOUTBOX, GUID{}, 0, DISPATCH_METHOD, &missing, nullptr, nullptr,
                            nullptr),
              E_INVALIDARG);
    // No parameters and no result wanted: the call still happens.
    EXPECT_EQ(probe->Invoke(DISPID_ABOUTBOX, GUID{}, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                            nullptr),
              S_OK);
    // Only the last of the three calls reached ShowAbout.
    EXPECT_EQ(probe->aboutShown, 1);
}

// Lookup ignores case. The first name is the member and the rest are its parameters, which answer
// with their positions: Upper is 2 and Text is 0.
TEST_F(DispatcherTest, FindsIdentifiersByNameInAnyCase) {
    const QString names[] = {QStringLiteral("REPEAT"), QStringLiteral("upper"),
                             QStringLiteral("Text")};
    DISPID ids[3] = {};
    ASSERT_EQ(probe->GetIDsOfNames(GUID{}, names, 3, 0, ids), S_OK);
    EXPECT_THAT(ids, ElementsAre(kRepeat, 2, 0));

    // An unknown name fails the whole call with DISP_E_UNKNOWNNAME. The known names are still
    // filled in, and the unknown one gets DISPID_UNKNOWN.
    const QString partly[] = {QStringLiteral("filelist"), QStringLiteral("Nothing")};
    EXPECT_EQ(probe->GetIDsOfNames(GUID{}, partly, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], kFileList);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    const QString unknown[] = {QStringLiteral("Nothing")};
    EXPECT_EQ(probe->GetIDsOfNames(GUID{}, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

// There is one type info, at index 0: the _Probe description with all 13 functions, including the
// unbound one. Any other index gives DISP_E_BADINDEX.
TEST_F(DispatcherTest, DescribesItselfThroughItsTypeInfo) {
    std::uint32_t count = 0;
    ASSERT_EQ(probe->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(probe->GetTypeInfo(0, 0, info.put()), S_OK);
    EXPECT_EQ(info->GetName(), QStringLiteral("_Probe"));
    EXPECT_EQ(info->GetGuid(), kInterfaceId);
    EXPECT_EQ(info->GetFunctionCount(), 13u);
    EXPECT_EQ(probe->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
}

// QueryInterface returns the same pointer for IUnknown, IDispatch and the described interface. It
// refuses others with E_NOINTERFACE, leaving the out pointer empty, and a null out pointer gives
// E_POINTER. Each ComPtr releases what it took, so AddRef then sees a count of 2. The live counter
// drops to 0 only after the last Release.
TEST(DispatchObject, AnswersItsInterfacesAndCountsItsObjects) {
    std::atomic<std::int32_t> live{0};
    const std::shared_ptr<Dispatcher<Probe>> dispatcher = probeDispatcher();
    {
        ComPtr<Probe> probe = ComPtr<Probe>::adopt(new Probe(dispatcher, &live));
        EXPECT_EQ(live.load(), 1);
        for (const IID& iid : {IID_IUnknown, IID_IDispatch, kInterfaceId}) {
            ComPtr<IDispatch> dispatch;
            ASSERT_EQ(probe->QueryInterface(iid, dispatch.putVoid()), S_OK);
            EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(probe.get()));
        }
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(probe->QueryInterface(IID_IClassFactory, factory.putVoid()), E_NOINTERFACE);
        EXPECT_FALSE(factory);
        EXPECT_EQ(probe->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

        EXPECT_EQ(probe->AddRef(), 2u);
        EXPECT_EQ(probe->Release(), 1u);
        EXPECT_EQ(live.load(), 1);
    }
    EXPECT_EQ(live.load(), 0) << "the last Release deletes the object";
}

// ---- Binding checks --------------------------------------------------------------------

TEST(DispatcherBinding, ReportsMembersThatDoNotMatchTheirDescription) {
    // Each binding below breaks the description in one way. problems() lists them all, and the
    // checks look for each one by substring.
    Dispatcher<Probe> dispatcher(probeLibrary(), kInterfaceId);
    dispatcher
        .method(kSearch, &Probe::searchByValue)     // by value, described by reference
        .property(kSorted, &Probe::filePattern)     // string, described as bool
        .property(kFileList, &Probe::fileCount)     // no Index parameter
        .method(0x7777, &Probe::showAbout)          // not described
        .method(kFilePattern, &Probe::filePattern)  // a property, not a method
        .method(DISPID_ABOUTBOX, &Probe::showAbout)
        .method(DISPID_ABOUTBOX, &Probe::showAbout);  // twice
    const QStringList problems = dispatcher.problems();
    // True when any problem line contains text anywhere.
    const auto has = [&problems](const char16_t* text) {
        return std::any_of(problems.begin(), problems.end(), [text](const QString& problem) {
            return problem.contains(QStringView(text));
        });
    };
    EXPECT_TRUE(
        has(u"Search (0x60030016, method): described as (string&) -> string, bound as "
            u"(string) -> string"))
        << problems.join(u'\n').toStdString();
    EXPECT_TRUE(
        has(u"Sorted (0x68030003, property read): described as () -> bool, bound as () "
            u"-> string"));
    EXPECT_TRUE(has(u"FileList (0x68030010, property read): described as (int32) -> string"));
    // An identifier missing from the description is reported under the generic name function.
    // FilePattern bound as a method counts as undescribed too, because it is described only as
    // property read and write.
    EXPECT_TRUE(has(u"function (0x00007777, method): not described"));
    EXPECT_TRUE(has(u"function (0x6803000C, method): not described"));
    // A second binding is a problem of its own, but ShowAbout still counts as bound. Search, bound
    // with the wrong signature, counts as missing.
    EXPECT_TRUE(has(u"ShowAbout (0xFFFFFDD8, method): bound twice"));
    EXPECT_TRUE(has(u"Search (0x60030016, method): no member bound"));
    EXPECT_FALSE(has(u"ShowAbout (0xFFFFFDD8, method): no member bound"));
}

TEST(DispatcherBinding, ReadsAThirtyTwoBitResultAsAStatusOnlyWhenNothingIsReturned) {
    // fileCount returns std::int32_t: a value for FileCount, which returns
    // int32, and a status for ShowAbout, which returns nothing.
    auto dispatcher = std::make_shared<Dispatcher<Probe>>(probeLibrary(), kInterfaceId);
    // fileCount serves both. For FileCount its int32 is the declared result; for ShowAbout, which
    // is declared void, it is taken as an HRESULT.
    dispatcher->property(kFileCount, &Probe::fileCount).method(DISPID_ABOUTBOX, &Probe::fileCount);
    const QString problems = dispatcher->problems().join(u'\n');
    EXPECT_FALSE(problems.contains(u"FileCount")) << problems.toStdString();
    EXPECT_FALSE(problems.contains(u"ShowAbout")) << problems.toStdString();

    const ComPtr<Probe> probe = ComPtr<Probe>::adopt(new Probe(dispatcher));
    const Outcome count = invoke(probe.get(), kFileCount, DISPATCH_PROPERTYGET);
    EXPECT_EQ(count.result, S_OK);
    EXPECT_EQ(count.value, Variant::fromInt32(3));
    const Outcome about = invoke(probe.get(), DISPID_ABOUTBOX, DISPATCH_METHOD);
    // 3 is a success code, so it comes back as is rather than as S_OK, and no value is returned.
    EXPECT_EQ(about.result, 3) << "the member's success code, as it is";
    EXPECT_EQ(about.value, Variant());
}

// Few members take more than a handful of parameters; one that takes many
// (here ten, more than the call keeps beside it) gets them all, converted and
// in declaration order, and a by-reference one written back.
TEST(DispatcherBinding, AMemberOfManyParametersGetsThemAllInOrder) {
    // An interface with one function, made for this test: nine by-value int32 parameters and a
    // by-reference Total last.
    constexpr DISPID kSum = 0x600300AA;
    std::vector<ParameterDescription> parameters;
    for (int i = 0; i < 9; ++i) {
        parameters.push_back(parameter(u"", VT_I4));
    }
    parameters.push_back(parameter(u"Total", VT_I4, true));
    TypeDescription summing;
    summing.kind = TypeKind::DispatchInterface;
    summing.guid = kInterfaceId;
    summing.functions = {function(u"Sum", kSum, FunctionKind::Method, parameters, VT_BSTR)};
    TypeLibrary library;
    library.types = {summing};
    // DispatchTable binds a plain callable. The callable gets the object pointer passed to invoke,
    // the converted arguments in declaration order, and the result slot.
    DispatchTable table(std::make_shared<const TypeLibrary>(std::move(library)), kInterfaceId);
    table.bind(kSum, FunctionKind::Method, {parameters, VT_BSTR},
               [](void*, std::span<Variant> arguments, Variant& result) {
                   QString order;
                   std::int32_t total = 0;
                   // Lists and sums every argument but the last. Arguments 1 to 9 give "123456789"
                   // and a total of 45.
                   for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
                       order += QString::number(*arguments[i].int32());
                       total += *arguments[i].int32();
                   }
                   arguments.back() = Variant::fromInt32(total);  // written back by the call
                   result = Variant::fromString(order);
                   return S_OK;
               });
    ASSERT_TRUE(table.problems().isEmpty()) << table.problems().join(u'\n').toStdString();

    std::int32_t total = 0;
    // Last first, as Invoke takes them; 16-bit values converted to the declared 32.
    std::vector<Variant> lastFirst{Variant::byRef(&total)};
    for (int i = 9; i >= 1; --i) {
        lastFirst.push_back(Variant::fromInt16(static_cast<std::int16_t>(i)));
    }
    DISPPARAMS call;
    call.rgvarg = lastFirst.data();
    call.cArgs = static_cast<std::uint32_t>(lastFirst.size());
    Variant result;
    // No object is passed, because the callable ignores its first parameter.
    ASSERT_EQ(
        table.invoke(nullptr, kSum, GUID{}, DISPATCH_METHOD, &call, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result, Variant::fromString(u"123456789"_qs));
    EXPECT_EQ(total, 45);
}

// A dispatcher whose interface is not in the library reports that interface by its braced GUID
// text.
TEST(DispatcherBinding, ReportsAMissingInterface) {
    const GUID absent{0xDEAD, 0, 0, {}};
    Dispatcher<Probe> dispatcher(probeLibrary(), absent);
    dispatcher.method(DISPID_ABOUTBOX, &Probe::showAbout);
    EXPECT_THAT(dispatcher.problems().join(u'\n').toStdString(),
                HasSubstr("has no dispatch interface " + absent.toString().toStdString()));
}

}  // namespace
}  // namespace kob::com
