/*
 * Tests HostedControl end to end against real test-control libraries. Each test first registers
 * the libraries into a registry file of its own by calling their DllRegisterServer. It then
 * creates controls by ProgID, with a RecordingSite that records property-change notices. The tests
 * cover property access through Invoke and argument conversion. They check that error messages
 * name the member, the argument, the ProgID and the regsvr command to run again. They also cover
 * loading and saving properties through a PropertyBag, sizing, shared and unloadable libraries,
 * and each registry or library failure a user can meet.
 */
#include "platform/com/host.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/com/component_server.h"
#include "platform/com/library_loader.h"
#include "platform/com/property_bag.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "platform/com/test_control/probe_identity.h"
#include "support/recording_site.h"
#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::TestSystem;
namespace probe = kob::testing::probe;

// Paths of the two test-control builds, set at build time. The pinned one does not declare itself
// unloadable.
const QString kControl = QString::fromUtf8(KOB_TEST_CONTROL);
const QString kPinnedControl = QString::fromUtf8(KOB_TEST_CONTROL_PINNED);
const QString kProgId = QString::fromUtf16(probe::kProgId);

using kob::testing::RecordingSite;

// Calls one entry point of a library, as regsvr does.
HRESULT callEntry(const QString& library, const char* name) {
    // Loads through LoadedLibraries, so the library is held like any control load. It calls the
    // named entry with no arguments and returns its result. A missing entry gives CO_E_ERRORINDLL,
    // and a failed load gives E_FAIL.
    std::shared_ptr<Library> loaded;
    if (LoadedLibraries::instance().acquire(library, loaded).failed()) {
        return E_FAIL;
    }
    DllRegisterServerFunction entry = nullptr;
    const HRESULT result = loaded->entryPoint(name, entry).succeeded() ? entry() : CO_E_ERRORINDLL;
    // Drop this reference and release unused libraries, so a registration call leaves no library
    // held when the test checks which ones are in the process.
    loaded.reset();
    LoadedLibraries::instance().releaseUnused();
    return result;
}

// A registry file of its own with the test controls registered in it.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the registry at a file in this test's directory before the entry points run, so
        // registration and every later lookup use that file.
        test.source().environmentValues["KOB_DELV_REGISTRY"] = test.posix("registry");
        ASSERT_EQ(callEntry(kControl, kDllRegisterServer), S_OK);
        ASSERT_EQ(callEntry(kPinnedControl, kDllRegisterServer), S_OK);
    }

    // Fails the test with the outcome's message unless creation succeeds. A failed creation leaves
    // the pointer null.
    std::unique_ptr<HostedControl> create(const QString& progId = kProgId,
                                          const PropertyBag* saved = nullptr) {
        std::unique_ptr<HostedControl> control;
        const Outcome outcome = HostedControl::create(progId, site.get(), saved, control);
        EXPECT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
        return control;
    }

    // Changes the registry file.
    void edit(const std::function<void(Registry&)>& change) {
        // The change runs inside updateRegistry and always answers success, so only a failing
        // update fails the test.
        ASSERT_TRUE(updateRegistry([&](Registry& registry) {
                        change(registry);
                        return Outcome::success();
                    }).succeeded());
    }

    TestSystem test;
    // Made fresh for each test. Its reference count shows whether a failed creation released
    // everything it took.
    ComPtr<RecordingSite> site = RecordingSite::make();
};

// location() gives the registered class and the library path. A write through Invoke reads back,
// and the site hears the property's name exactly once.
TEST_F(HostTest, CreatesTheControlByProgIdAndReachesItOnlyThroughInvoke) {
    const auto control = create();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->location().clsid, probe::kClass);
    EXPECT_EQ(control->location().libraryPath, kControl);
    ASSERT_NE(control->hosting(), nullptr);

    ASSERT_TRUE(
        control->setProperty(probe::kCaption, Variant::fromString(u"Hello"_qs)).succeeded());
    Variant caption;
    ASSERT_TRUE(control->getProperty(probe::kCaption, caption).succeeded());
    EXPECT_EQ(caption, Variant::fromString(u"Hello"_qs));
    EXPECT_EQ(site->changed, QStringList{u"Caption"_qs});
}

// Count refuses -5 with E_INVALIDARG. The message names the member as Count (member 2), the value
// keeps its default 0, and the site is not notified.
TEST_F(HostTest, ARefusedWriteChangesNothingAndNotifiesNobody) {
    const auto control = create();
    const Outcome refused = control->setProperty(probe::kCount, Variant::fromInt32(-5));
    EXPECT_EQ(refused.result, E_INVALIDARG);
    EXPECT_TRUE(refused.message.contains(u"Count (member 2)")) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(u"The value is out of range."))
        << refused.message.toStdString();
    EXPECT_TRUE(site->changed.isEmpty());
    Variant count;
    ASSERT_TRUE(control->getProperty(probe::kCount, count).succeeded());
    EXPECT_EQ(count, Variant::fromInt32(0));

    // A string that converts is a write like any other.
    ASSERT_TRUE(control->setProperty(probe::kCount, Variant::fromString(u" 7 "_qs)).succeeded());
    // " 7 " converts to int32 7. Only this successful write notifies the site.
    ASSERT_TRUE(control->getProperty(probe::kCount, count).succeeded());
    EXPECT_EQ(count, Variant::fromInt32(7));
    EXPECT_EQ(site->changed, QStringList{u"Count"_qs});
}

// When the site answers the change notice with a failure, that failure becomes the write's result.
// The new value is stored all the same.
TEST_F(HostTest, AFailingNotificationGoesBackToTheCallerThatChangedTheProperty) {
    const auto control = create();
    constexpr HRESULT kDenied = makeResult(0x80070005);
    site->answer = kDenied;
    const Outcome outcome = control->setProperty(probe::kCaption, Variant::fromString(u"x"_qs));
    EXPECT_EQ(outcome.result, kDenied);
    EXPECT_TRUE(outcome.message.contains(u"Caption (member 1)")) << outcome.message.toStdString();
    EXPECT_EQ(site->changed, QStringList{u"Caption"_qs});
    // The property keeps its new value.
    Variant caption;
    ASSERT_TRUE(control->getProperty(probe::kCaption, caption).succeeded());
    EXPECT_EQ(caption, Variant::fromString(u"x"_qs));
}

// Decorate brackets the text and adds one to the number, through both references.
TEST_F(HostTest, ByReferenceArgumentsSeeTheMembersChanges) {
    const auto control = create();
    QString text = u"name"_qs;
    std::int32_t number = 41;
    std::vector<Variant> arguments{Variant::byRef(&text), Variant::byRef(&number)};
    ASSERT_TRUE(control->invoke(probe::kDecorate, DISPATCH_METHOD, arguments).succeeded());
    EXPECT_EQ(text, u"[name]"_qs);
    EXPECT_EQ(number, 42);

    // A reference of another type is converted both ways.
    QString digits = u"9"_qs;
    // digits is a string reference for a numeric parameter: "9" is converted in, and 10 comes back
    // out as text.
    arguments = {Variant::byRef(&text), Variant::byRef(&digits)};
    ASSERT_TRUE(control->invoke(probe::kDecorate, DISPATCH_METHOD, arguments).succeeded());
    EXPECT_EQ(text, u"[[name]]"_qs);
    EXPECT_EQ(digits, u"10"_qs);

    // Values instead of references: the member works on copies.
    arguments = {Variant::fromString(u"v"_qs), Variant::fromInt16(1)};
    ASSERT_TRUE(control->invoke(probe::kDecorate, DISPATCH_METHOD, arguments).succeeded());
    EXPECT_EQ(arguments[0], Variant::fromString(u"v"_qs));
}

// expected is the result on success and a substring of the message on failure. In messages,
// argument numbers count from 1 in declaration order, not in rgvarg's reversed order. false
// converts to a count of 0 and 5 converts to the text "5". -1 passes conversion, but the control
// refuses it as out of range.
TEST_F(HostTest, ArgumentsAreConvertedAndAWrongOneIsNamed) {
    const auto control = create();
    struct Case {
        std::vector<Variant> arguments;
        HRESULT result;
        Variant expected;  // the result, or a part of the message when failing
    };
    const auto text = [](const char16_t* value) {
        return Variant::fromString(QString::fromUtf16(value));
    };
    const Case cases[] = {
        {{text(u"ab"), Variant::fromInt16(3)}, S_OK, text(u"ababab")},
        {{text(u"ab"), text(u" 2 ")}, S_OK, text(u"abab")},
        {{text(u"ab"), Variant::fromBool(false)}, S_OK, text(u"")},
        {{Variant::fromInt32(5), Variant::fromInt32(2)}, S_OK, text(u"55")},
        {{text(u"ab"), Variant::fromInt32(70000)}, DISP_E_OVERFLOW, text(u"argument 2")},
        {{text(u"ab"), text(u"many")}, DISP_E_TYPEMISMATCH, text(u"argument 2")},
        {{Variant::fromError(DISP_E_PARAMNOTFOUND), Variant::fromInt16(1)},
         DISP_E_TYPEMISMATCH,
         text(u"argument 1")},
        {{text(u"ab")}, DISP_E_BADPARAMCOUNT, text(u"wrong number of arguments (1)")},
        {{text(u"ab"), Variant::fromInt16(1), Variant::fromInt16(1)},
         DISP_E_BADPARAMCOUNT,
         text(u"wrong number of arguments (3)")},
        {{text(u"ab"), Variant::fromInt16(-1)}, E_INVALIDARG, text(u"out of range")},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        std::vector<Variant> arguments = c.arguments;
        Variant result;
        const Outcome outcome =
            control->invoke(probe::kRepeat, DISPATCH_METHOD, arguments, &result);
        EXPECT_EQ(outcome.result, c.result) << index << ": " << outcome.message.toStdString();
        if (c.result == S_OK) {
            EXPECT_EQ(result, c.expected) << index;
        } else {
            EXPECT_TRUE(outcome.message.contains(u"Repeat (member 5)")) << index;
            EXPECT_TRUE(outcome.message.contains(*c.expected.string()))
                << index << ": " << outcome.message.toStdString();
            EXPECT_TRUE(outcome.message.contains(kProgId)) << index;
        }
    }
}

// A described member is named with its number in the message; the undescribed 99 appears only as
// member 99. Every message ends with the regsvr command for the control's library.
TEST_F(HostTest, AMissingMemberIsReportedWithTheCure) {
    const auto control = create();
    struct Case {
        DISPID member;
        std::uint16_t flags;
        const char16_t* says;
    };
    const Case cases[] = {
        {99, DISPATCH_METHOD,
         u"The member member 99 of the control \"KobTest.Probe\" cannot be called"},
        {probe::kLiveObjects, DISPATCH_PROPERTYPUT, u"LiveObjects (member 6)"},
        {probe::kDecorate, DISPATCH_PROPERTYGET, u"Decorate (member 4)"},
    };
    for (const Case& c : cases) {
        std::vector<Variant> arguments;
        // A write needs a value, so only the PROPERTYPUT case passes one.
        if (c.flags == DISPATCH_PROPERTYPUT) {
            arguments.push_back(Variant::fromInt32(1));
        }
        Variant result;
        const Outcome outcome = control->invoke(c.member, c.flags, arguments, &result);
        EXPECT_EQ(outcome.result, DISP_E_MEMBERNOTFOUND);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf16(c.says)))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(u"regsvr " + kControl))
            << outcome.message.toStdString();
    }
}

// Saved names match properties whatever their case, and values convert to the property's type, so
// int16 5 reads as int32 5. Loading sends no change notices. Saving writes only values that differ
// from their defaults, under each property's declared spelling. Enabled stays at its default true
// and is left out; setting Enabled false and Count 0 swaps which two are written.
TEST_F(HostTest, SavedPropertiesAreLoadedByNameIgnoringCaseAndSavedWithoutDefaults) {
    PropertyBag saved;
    saved.write(u"CAPTION", Variant::fromString(u"Saved"_qs));
    saved.write(u"count", Variant::fromInt16(5));
    const auto control = create(kProgId, &saved);
    Variant value;
    ASSERT_TRUE(control->getProperty(probe::kCaption, value).succeeded());
    EXPECT_EQ(value, Variant::fromString(u"Saved"_qs));
    ASSERT_TRUE(control->getProperty(probe::kCount, value).succeeded());
    EXPECT_EQ(value, Variant::fromInt32(5));
    ASSERT_TRUE(control->getProperty(probe::kEnabled, value).succeeded());
    EXPECT_EQ(value, Variant::fromBool(true));
    EXPECT_TRUE(site->changed.isEmpty());

    PropertyBag written;
    ASSERT_TRUE(control->save(written).succeeded());
    EXPECT_EQ(written.names(), (QStringList{u"Caption"_qs, u"Count"_qs}));
    // Looking up the bag also ignores case.
    EXPECT_EQ(written.value(u"count"), Variant::fromInt32(5));

    ASSERT_TRUE(control->setProperty(probe::kEnabled, Variant::fromBool(false)).succeeded());
    ASSERT_TRUE(control->setProperty(probe::kCount, Variant::fromInt32(0)).succeeded());
    written = PropertyBag();
    ASSERT_TRUE(control->save(written).succeeded());
    EXPECT_EQ(written.names(), (QStringList{u"Caption"_qs, u"Enabled"_qs}));

    // A new control starts from the defaults.
    const auto fresh = create();
    ASSERT_TRUE(fresh->getProperty(probe::kCaption, value).succeeded());
    EXPECT_EQ(value, Variant::fromString(QString()));
}

// A saved value that cannot convert fails the whole creation with the conversion code, names the
// saved properties in the message, and returns no control.
TEST_F(HostTest, SavedPropertiesOfTheWrongTypeAreReported) {
    PropertyBag saved;
    saved.write(u"Count", Variant::fromString(u"many"_qs));
    std::unique_ptr<HostedControl> control;
    const Outcome outcome = HostedControl::create(kProgId, site.get(), &saved, control);
    EXPECT_EQ(outcome.result, DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(outcome.message.contains(u"saved properties")) << outcome.message.toStdString();
    EXPECT_EQ(control, nullptr);
    // Everything made on the way was released: the site is held by this test alone.
    EXPECT_EQ(site->references(), 1u);
}

// The probe control has an image, so every requested size is answered with the image size. A
// negative size is refused, and the message shows it as width × height.
TEST_F(HostTest, AControlWithAnImageKeepsItsSize) {
    const auto control = create();
    QSize granted;
    ASSERT_TRUE(control->resize({300, 200}, granted).succeeded());
    EXPECT_EQ(granted, QSize(probe::kImageWidth, probe::kImageHeight));
    const Outcome negative = control->resize({-1, 5}, granted);
    EXPECT_EQ(negative.result, E_INVALIDARG);
    EXPECT_TRUE(negative.message.contains(u"-1 × 5")) << negative.message.toStdString();
}

// Both controls report the same library object, and the library's live count of 2 covers both.
TEST_F(HostTest, ControlsOfOneLibraryShareItsSingleLoad) {
    const auto first = create();
    const auto second = create();
    EXPECT_EQ(&first->library(), &second->library());
    Variant live;
    ASSERT_TRUE(first->getProperty(probe::kLiveObjects, live).succeeded());
    EXPECT_EQ(live, Variant::fromInt32(2));
}

TEST_F(HostTest, FailuresAUserCanMeetNameTheCauseAndTheCure) {
    // Sets up a stale registration. A copy of the library registers itself, so the ProgID now
    // leads to the copy, and the copy is then renamed away.
    const QString moved = QFile::decodeName(test.posix("moved/libkob_test_control.so"));
    // Makes the moved directory exist, so the copy has somewhere to land.
    test.writeFile("moved/placeholder", "");
    ASSERT_TRUE(QFile::copy(kControl, moved));
    ASSERT_EQ(callEntry(moved, kDllRegisterServer), S_OK);
    // The copy registered itself (KobTest.Probe now names it); then it is moved away.
    ASSERT_TRUE(QFile::rename(moved, moved + u".old"));

    test.writeFile("notes.txt", "not a library\n");
    const QString notes = QFile::decodeName(test.posix("notes.txt"));
    // The file of the platform library, found through a function it contains: a real library that
    // has no DllGetClassObject.
    const QString platform = *loadedFileOf(&describeResult);
    const QString pinnedServer = u"CLSID\\" + probe::kPinnedClass.toString() + u"\\InprocServer32";
    struct Case {
        QString name;
        std::function<void(Registry&)> change;
        QString progId;
        HRESULT result;
        QStringList says;
    };
    // Each case makes one edit to a fresh copy of the registry and lists parts the message must
    // contain: the cause and, where one applies, the regsvr command naming the library to register
    // again.
    const Case cases[] = {
        {u"unknown ProgID"_qs,
         {},
         u"Nobody.Knows"_qs,
         REGDB_E_CLASSNOTREG,
         {u"No control is registered as \"Nobody.Knows\""_qs, u"regsvr"_qs}},
        {u"class not registered"_qs,
         [](Registry& r) { r.deleteTree(QString(u"CLSID\\" + probe::kClass.toString())); },
         kProgId,
         REGDB_E_CLASSNOTREG,
         {u"is not registered"_qs, u"regsvr"_qs}},
        {u"damaged ProgID"_qs,
         [](Registry& r) { r.setValue(u"KobTest.Probe\\CLSID", {}, u"{nonsense}"_qs); },
         kProgId,
         REGDB_E_CLASSNOTREG,
         {u"\"{nonsense}\" is not a class identifier"_qs}},
        {u"not a library"_qs,
         [&](Registry& r) { r.setValue(pinnedServer, {}, notes); },
         QString::fromUtf16(probe::kPinnedProgId),
         CO_E_ERRORINDLL,
         {u"cannot be loaded"_qs, u"regsvr " + notes}},
        {u"entry point missing"_qs,
         [&](Registry& r) { r.setValue(pinnedServer, {}, platform); },
         QString::fromUtf16(probe::kPinnedProgId),
         CO_E_ERRORINDLL,
         {u"has no entry point DllGetClassObject"_qs, u"regsvr " + platform}},
        {u"class not served"_qs,
         [&](Registry& r) { r.setValue(pinnedServer, {}, kControl); },
         QString::fromUtf16(probe::kPinnedProgId),
         CLASS_E_CLASSNOTAVAILABLE,
         {u"does not provide the class " + probe::kPinnedClass.toString(), u"stale"_qs,
          u"regsvr " + kControl}},
        {u"relative library path"_qs,
         [&](Registry& r) { r.setValue(pinnedServer, {}, u"lib/x.so"_qs); },
         QString::fromUtf16(probe::kPinnedProgId),
         CO_E_DLLNOTFOUND,
         {u"not an absolute path"_qs}},
    };
    // Saved after every registration, including the copy's, so each case starts from the same
    // registry.
    const QByteArray registryBefore = test.readFile("registry");
    for (const Case& c : cases) {
        test.writeFile("registry", registryBefore);
        if (c.change) {
            edit(c.change);
        }
        std::unique_ptr<HostedControl> control;
        const Outcome outcome = HostedControl::create(c.progId, site.get(), nullptr, control);
        EXPECT_EQ(outcome.result, c.result) << c.name.toStdString();
        EXPECT_EQ(control, nullptr);
        for (const QString& part : c.says) {
            EXPECT_TRUE(outcome.message.contains(part))
                << c.name.toStdString() << ": " << outcome.message.toStdString();
        }
    }

    // The library moved after it was registered.
    test.writeFile("registry", registryBefore);
    // With the registry restored, the ProgID leads to the copy's old path, which no longer exists.
    std::unique_ptr<HostedControl> control;
    const Outcome outcome = HostedControl::create(kProgId, site.get(), nullptr, control);
    EXPECT_EQ(outcome.result, CO_E_DLLNOTFOUND);
    // Without a known install path, the cure names a generic path.
    EXPECT_EQ(outcome.message,
              u"The control library " + moved +
                  u" of the control \"KobTest.Probe\" is missing: it was moved or deleted. "
                  u"Register the control again with: regsvr /path/to/libkob_test_control.so");

    // A caller that knows where its control's library is installed has the
    // messages name it.
    const QString installed = u"/opt/kob/libkob_test_control.so"_qs;
    // The last argument is the installed library path for the cure. It is used even for an unknown
    // ProgID, and it replaces the generic path.
    const Outcome named = HostedControl::create(kProgId, site.get(), nullptr, control, installed);
    EXPECT_TRUE(named.message.endsWith(u"regsvr " + installed)) << named.message.toStdString();
    const Outcome unknown =
        HostedControl::create(u"Nobody.Knows"_qs, site.get(), nullptr, control, installed);
    EXPECT_TRUE(unknown.message.endsWith(u"regsvr " + installed)) << unknown.message.toStdString();
    EXPECT_FALSE(unknown.message.contains(u"/path/to")) << unknown.message.toStdString();
}

TEST_F(HostTest, ADamagedRegistryIsReportedNotFollowed) {
    // The third line of this file cannot be read. Creation fails with REGDB_E_READREGDB and that
    // line number instead of acting on what was read.
    test.writeFile("registry", "KOB-DELV-REGISTRY 1\nkey CLSID\nstring \"\n");
    std::unique_ptr<HostedControl> control;
    const Outcome outcome = HostedControl::create(kProgId, site.get(), nullptr, control);
    EXPECT_EQ(outcome.result, REGDB_E_READREGDB);
    EXPECT_TRUE(outcome.message.contains(u"is damaged at line 3")) << outcome.message.toStdString();
    EXPECT_EQ(control, nullptr);
}

TEST_F(HostTest, AnUnloadableLibraryLeavesWhenItsLastObjectIsReleased) {
    auto control = create();
    // The test control's library is unloadable, yet it stays while any of its objects lives.
    EXPECT_TRUE(isLibraryInProcess(kControl));

    // Someone else still holds the control: the library must stay.
    control->dispatch()->AddRef();
    auto kept = ComPtr<IDispatch>::adopt(control->dispatch());
    control.reset();
    EXPECT_TRUE(isLibraryInProcess(kControl));
    EXPECT_EQ(site->references(), 1u);

    // Releasing the last object through a bare IDispatch does not unload the library.
    // releaseUnused then unloads exactly this one.
    kept.reset();
    EXPECT_TRUE(isLibraryInProcess(kControl));
    EXPECT_EQ(LoadedLibraries::instance().releaseUnused(), 1);
    EXPECT_FALSE(isLibraryInProcess(kControl));
    EXPECT_FALSE(LoadedLibraries::instance().contains(kControl));

    // Created again, it is loaded again and works.
    control = create();
    Variant live;
    ASSERT_TRUE(control->getProperty(probe::kLiveObjects, live).succeeded());
    // The new load starts its live count again at 1.
    EXPECT_EQ(live, Variant::fromInt32(1));
    control.reset();
    // Dropping the HostedControl while it holds the last reference lets the library go at once,
    // without calling releaseUnused.
    EXPECT_FALSE(isLibraryInProcess(kControl));
}

// The pinned library is not declared unloadable, so it stays loaded and listed after its only
// control goes.
TEST_F(HostTest, ALibraryThatDoesNotDeclareItselfUnloadableStays) {
    auto control = create(QString::fromUtf16(probe::kPinnedProgId));
    ASSERT_TRUE(control);
    control.reset();
    EXPECT_TRUE(isLibraryInProcess(kPinnedControl));
    EXPECT_TRUE(LoadedLibraries::instance().contains(kPinnedControl));
}

}  // namespace
}  // namespace kob::com
