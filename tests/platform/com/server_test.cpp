/*
 * Tests writing and removing a control's registration in an in-memory Registry, and the
 * file-backed registerControl and unregisterControl with their lastServerMessage. They also test
 * ServerLifetime's counting of objects, factories and locks through getClassObject with a minimal
 * Counted class. The last test covers looking up which loaded file holds an address. ferret()
 * supplies the fixed registration most tests write, and the expected key table spells out the
 * layout it produces.
 */
#include "platform/com/server.h"

#include <gtest/gtest.h>

#include "platform/com/component_server.h"
#include "platform/com/ref_counted.h"
#include "platform/com/registry.h"
#include "platform/com/test_control/probe_identity.h"
#include "platform/com/type_library.h"
#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::TestSystem;
namespace probe = kob::testing::probe;

// Type library and interface identities for ferret(); they differ from the probe's type library
// used by the successor test.
constexpr GUID kFerretLibrary{
    0xA11E9E51, 0xA97A, 0x4099, {0x89, 0xF3, 0x0E, 0xC9, 0x8D, 0x01, 0xB9, 0x79}};
constexpr IID kFerretInterface{
    0x150E89BE, 0xBC66, 0x4A00, {0x94, 0xA6, 0x17, 0x8B, 0x64, 0xC5, 0xE4, 0x1A}};
constexpr IID kFerretEvents{
    0x570582A8, 0xE504, 0x4A7F, {0x97, 0xEF, 0x6E, 0x35, 0xF5, 0xF0, 0x83, 0x8E}};

// The library path contains a space to show it is written unquoted, and its folder "/opt/kob delv"
// becomes HELPDIR.
ControlRegistration ferret() {
    ControlRegistration control;
    control.clsid = probe::kClass;
    control.progId = u"Project1.Ferret"_qs;
    control.libraryPath = u"/opt/kob delv/libferret.so"_qs;
    control.typeLibrary = kFerretLibrary;
    control.majorVersion = 2;
    control.minorVersion = 0;
    control.typeLibraryName = u"Project1"_qs;
    control.typeLibraryFlags = library_flags::kControl;
    control.interfaces = {{kFerretInterface, u"_Ferret"_qs}, {kFerretEvents, u"__Ferret"_qs}};
    // 0x20591 is 132497 in decimal, the text expected under MiscStatus\1, while MiscStatus itself
    // holds "0".
    control.miscStatus = 0x20591;
    // Written as "path, 30000" under ToolboxBitmap32.
    control.toolboxBitmap = 30000;
    return control;
}

TEST(ControlRegistration, WritesTheClassItsProgIdTypeLibraryAndInterfaces) {
    Registry registry;
    ASSERT_TRUE(writeControlRegistration(registry, ferret()).succeeded());

    const QString classKey = u"CLSID\\" + probe::kClass.toString();
    // The type library key is versioned "2.0" from majorVersion.minorVersion, and its linux64 path
    // sits under locale 0.
    const QString library = u"TypeLib\\" + kFerretLibrary.toString() + u"\\2.0";
    const QString tlb = kFerretLibrary.toString();
    struct Entry {
        QString key;
        QString name;
        QString value;
    };
    const Entry entries[] = {
        {classKey, {}, u"Project1.Ferret"_qs},
        {classKey + u"\\InprocServer32", {}, u"/opt/kob delv/libferret.so"_qs},
        {classKey + u"\\InprocServer32", u"ThreadingModel"_qs, u"Apartment"_qs},
        {classKey + u"\\ProgID", {}, u"Project1.Ferret"_qs},
        {classKey + u"\\MiscStatus", {}, u"0"_qs},
        {classKey + u"\\MiscStatus\\1", {}, u"132497"_qs},
        {classKey + u"\\ToolboxBitmap32", {}, u"/opt/kob delv/libferret.so, 30000"_qs},
        {classKey + u"\\TypeLib", {}, tlb},
        {classKey + u"\\Version", {}, u"2.0"_qs},
        {u"Project1.Ferret"_qs, {}, u"Project1.Ferret"_qs},
        {u"Project1.Ferret\\CLSID"_qs, {}, probe::kClass.toString()},
        {library, {}, u"Project1"_qs},
        {library + u"\\0\\linux64", {}, u"/opt/kob delv/libferret.so"_qs},
        {library + u"\\FLAGS", {}, u"2"_qs},
        {library + u"\\HELPDIR", {}, u"/opt/kob delv"_qs},
        {u"Interface\\" + kFerretInterface.toString(), {}, u"_Ferret"_qs},
        {u"Interface\\" + kFerretEvents.toString(), {}, u"__Ferret"_qs},
        {u"Interface\\" + kFerretInterface.toString() + u"\\ProxyStubClsid32",
         {},
         u"{00020420-0000-0000-C000-000000000046}"_qs},
        {u"Interface\\" + kFerretInterface.toString() + u"\\TypeLib", {}, tlb},
        {u"Interface\\" + kFerretEvents.toString() + u"\\TypeLib", u"Version"_qs, u"2.0"_qs},
    };
    for (const Entry& entry : entries) {
        EXPECT_EQ(registry.stringValue(entry.key, entry.name), entry.value)
            << entry.key.toStdString() << " / " << entry.name.toStdString();
    }
    // The Control subkey is a bare marker that exists with no values.
    EXPECT_TRUE(registry.keyExists(QString(classKey + u"\\Control")));
    EXPECT_TRUE(registry.valueNames(QString(classKey + u"\\Control")).isEmpty());
    // The class key holds exactly these subkeys, in sorted order.
    EXPECT_EQ(registry.subkeys(classKey),
              (QStringList{u"Control"_qs, u"InprocServer32"_qs, u"MiscStatus"_qs, u"ProgID"_qs,
                           u"ToolboxBitmap32"_qs, u"TypeLib"_qs, u"Version"_qs}));
    // The root holds only the four top-level keys, so nothing else is written.
    EXPECT_EQ(registry.subkeys({}),
              (QStringList{u"CLSID"_qs, u"Interface"_qs, u"Project1.Ferret"_qs, u"TypeLib"_qs}));
}

TEST(ControlRegistration, UnregisteringGivesBackTheRegistryAsItWas) {
    Registry empty;
    // The neighbours include another class, another ProgID, version 1.0 of the same type library,
    // another interface, and a key whose name merely starts with the ProgID; none may be removed.
    Registry neighbours;
    neighbours.setValue(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", {},
                        u"/other.so"_qs);
    neighbours.setValue(u"Other.Control\\CLSID", {}, u"{11111111-2222-3333-4444-555555555555}"_qs);
    neighbours.setValue(QString(u"TypeLib\\" + kFerretLibrary.toString() + u"\\1.0\\0\\linux64"),
                        {}, u"/old/libferret.so"_qs);
    neighbours.setValue(u"Interface\\{11111111-2222-3333-4444-555555555555}", {}, u"_Other"_qs);
    neighbours.setValue(u"Project1.Ferret.Notes", u"Kept", std::uint32_t{1});

    for (const Registry& before : {empty, neighbours}) {
        Registry registry = before;
        ASSERT_TRUE(writeControlRegistration(registry, ferret()).succeeded());
        ASSERT_NE(registry, before);
        ASSERT_TRUE(removeControlRegistration(registry, ferret()).succeeded());
        // Comparing the texts first gives a readable diff on failure before the structural
        // comparison.
        EXPECT_EQ(registry.toText().toStdString(), before.toText().toStdString());
        EXPECT_EQ(registry, before);
        // Removing it once more changes nothing.
        ASSERT_TRUE(removeControlRegistration(registry, ferret()).succeeded());
        EXPECT_EQ(registry, before);
    }
}

// Re-registering clears values left under the former keys and ends equal to a fresh registration
// of the moved library.
TEST(ControlRegistration, RegisteringAgainReplacesTheFormerRegistration) {
    Registry registry;
    ASSERT_TRUE(writeControlRegistration(registry, ferret()).succeeded());
    const QString server = u"CLSID\\" + probe::kClass.toString() + u"\\InprocServer32";
    registry.setValue(server, u"Stale", u"left by an older version"_qs);

    ControlRegistration moved = ferret();
    moved.libraryPath = u"/new/place/libferret.so"_qs;
    ASSERT_TRUE(writeControlRegistration(registry, moved).succeeded());
    EXPECT_EQ(registry.stringValue(server, {}), u"/new/place/libferret.so"_qs);
    EXPECT_EQ(registry.value(server, u"Stale"), std::nullopt);

    Registry fresh;
    ASSERT_TRUE(writeControlRegistration(fresh, moved).succeeded());
    EXPECT_EQ(registry, fresh);
}

// The successor takes over the ProgID and the first interface with another class and type library.
// Removing ferret must leave those, yet still drop its own class and events interface; removing
// the successor then empties the registry.
TEST(ControlRegistration, LeavesAProgIdOrInterfaceThatAnotherRegistrationTookOver) {
    Registry registry;
    ASSERT_TRUE(writeControlRegistration(registry, ferret()).succeeded());
    ControlRegistration successor = ferret();
    successor.clsid = probe::kPinnedClass;
    successor.typeLibrary = probe::kTypeLibrary;
    successor.interfaces = {{kFerretInterface, u"_Ferret"_qs}};
    ASSERT_TRUE(writeControlRegistration(registry, successor).succeeded());

    ASSERT_TRUE(removeControlRegistration(registry, ferret()).succeeded());
    EXPECT_EQ(registry.stringValue(u"Project1.Ferret\\CLSID", {}), probe::kPinnedClass.toString());
    EXPECT_EQ(registry.stringValue(
                  QString(u"Interface\\" + kFerretInterface.toString() + u"\\TypeLib"), {}),
              probe::kTypeLibrary.toString());
    EXPECT_FALSE(registry.keyExists(QString(u"Interface\\" + kFerretEvents.toString())));
    EXPECT_FALSE(registry.keyExists(QString(u"CLSID\\" + probe::kClass.toString())));

    ASSERT_TRUE(removeControlRegistration(registry, successor).succeeded());
    EXPECT_EQ(registry, Registry());
}

// A backslash would split the ProgID into nested keys, and an empty ProgID or a relative library
// path cannot be registered. Each is refused with E_INVALIDARG and a message, leaving the registry
// untouched.
TEST(ControlRegistration, RefusesWhatTheRegistryCannotHold) {
    ControlRegistration badProgId = ferret();
    badProgId.progId = u"Project1\\Ferret"_qs;
    ControlRegistration emptyProgId = ferret();
    emptyProgId.progId.clear();
    ControlRegistration relative = ferret();
    relative.libraryPath = u"libferret.so"_qs;
    for (const ControlRegistration& control : {badProgId, emptyProgId, relative}) {
        Registry registry;
        const Outcome outcome = writeControlRegistration(registry, control);
        EXPECT_EQ(outcome.result, E_INVALIDARG);
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(registry, Registry());
    }
}

// The registry file is chosen through KOB_DELV_REGISTRY. After unregistering, the file still
// exists and holds an empty registry's text.
TEST(ControlRegistration, GoesToTheRegistryFileAndKeepsTheMessageOfAFailure) {
    TestSystem test;
    test.source().environmentValues["KOB_DELV_REGISTRY"] = test.posix("registry");
    ASSERT_TRUE(registerControl(ferret()).succeeded());
    EXPECT_TRUE(lastServerMessage().isEmpty());
    Registry written;
    ASSERT_TRUE(Registry::load(test.posix("registry"), written).succeeded());
    EXPECT_TRUE(written.keyExists(u"Project1.Ferret\\CLSID"));
    ASSERT_TRUE(unregisterControl(ferret()).succeeded());
    EXPECT_EQ(test.readFile("registry"), Registry().toText());

    test.writeFile("registry", "KOB-DELV-REGISTRY 1\nvalue\n");
    // A damaged file fails with REGDB_E_READREGDB, keeps the parser's message, and is left byte
    // for byte as it was.
    EXPECT_EQ(registerControl(ferret()).result, REGDB_E_READREGDB);
    EXPECT_TRUE(lastServerMessage().contains(u"is damaged at line 2"))
        << lastServerMessage().toStdString();
    EXPECT_EQ(test.readFile("registry"), "KOB-DELV-REGISTRY 1\nvalue\n");

    test.writeFile("registry", "");
    // An empty file counts as an empty registry, and a success clears the former failure message.
    ASSERT_TRUE(registerControl(ferret()).succeeded());
    EXPECT_TRUE(lastServerMessage().isEmpty());
}

// ---- Serving objects --------------------------------------------------------------

ServerLifetime testLifetime;

// The smallest object a class factory can make.
class Counted final : public RefCounted<IUnknown, Counted> {
public:
    // The token counts this object in the lifetime for as long as it lives.
    explicit Counted(ServerLifetime& lifetime) : token_(lifetime) {}
    // The output is nulled first so every failure leaves it null; only IUnknown is offered.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        *object = nullptr;
        if (iid != IID_IUnknown) {
            return E_NOINTERFACE;
        }
        return handOut(object);
    }

private:
    // The destructor is private so the object can only die through reference counting; the friend
    // lets RefCounted delete it.
    friend class RefCounted<IUnknown, Counted>;
    ~Counted() = default;
    ServerLifetime::ObjectToken token_;
};

// testLifetime is shared by the whole program, so the test first checks that it starts idle.
TEST(ServerLifetime, CountsObjectsFactoriesAndLocksForDllCanUnloadNow) {
    ASSERT_EQ(testLifetime.canUnloadNow(), S_OK);
    ComPtr<IUnknown> unknown;
    // A request for a class other than the served one yields CLASS_E_CLASSNOTAVAILABLE and no
    // object.
    EXPECT_EQ(getClassObject<Counted>(probe::kPinnedClass, probe::kClass, testLifetime,
                                      IID_IClassFactory, unknown.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(unknown);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject<Counted>(probe::kClass, probe::kClass, testLifetime, IID_IClassFactory,
                                      factory.putVoid()),
              S_OK);
    // The factory itself counts as one object, which already blocks unloading.
    EXPECT_EQ(testLifetime.objects(), 1);
    EXPECT_EQ(testLifetime.canUnloadNow(), S_FALSE);

    ComPtr<IUnknown> object;
    // Aggregation is refused, and an unsupported interface leaves the count at 1, so failed
    // creations leak no object.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, object.putVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(object);
    EXPECT_EQ(testLifetime.objects(), 1);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    EXPECT_EQ(testLifetime.objects(), 2);

    // The lock outlives every object: with zero objects, one lock still makes canUnloadNow return
    // S_FALSE until unlock() pairs with it.
    factory->LockServer(true);
    factory.reset();
    object.reset();
    EXPECT_EQ(testLifetime.objects(), 0);
    EXPECT_EQ(testLifetime.locks(), 1);
    EXPECT_EQ(testLifetime.canUnloadNow(), S_FALSE);
    testLifetime.unlock();
    EXPECT_EQ(testLifetime.canUnloadNow(), S_OK);
}

TEST(LoadedFile, IsTheFileThatHoldsAnAddress) {
    // An address in the runtime library maps to that library's absolute path.
    const auto runtime = loadedFileOf(&describeResult);
    ASSERT_TRUE(runtime.has_value());
    EXPECT_TRUE(runtime->startsWith(u'/'));
    EXPECT_TRUE(runtime->endsWith(u"/libkob-com.so")) << runtime->toStdString();

    // A global defined in the test executable maps to the executable itself.
    const auto executable = loadedFileContaining(&testLifetime);
    ASSERT_TRUE(executable.has_value());
    EXPECT_TRUE(executable->endsWith(u"/com_hosting_tests")) << executable->toStdString();

    int onTheStack = 0;
    // A stack address lies in no loaded file, so the lookup yields nullopt.
    EXPECT_EQ(loadedFileContaining(&onTheStack), std::nullopt);
}

}  // namespace
}  // namespace kob::com
