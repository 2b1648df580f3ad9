/*
 * Checks how in-process component libraries are loaded, looked up and kept: `Library::load` takes
 * an absolute path and gives an owned `Library` or an `Outcome` whose result code and message name
 * the path and the reason. `entryPoint` looks up exported functions by name, and `pin` keeps a
 * library mapped after its owner is gone. `LoadedLibraries` is a process-wide cache that hands out
 * one shared `Library` per path, pins each one that does not declare itself unloadable, and on
 * `releaseUnused` unloads unpinned ones nobody holds. `isLibraryInProcess` observes whether a file
 * is still mapped.
 */
#include "platform/com/library_loader.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/com/component_server.h"
#include "platform/com/server.h"
#include "support/test_system.h"

namespace kob::com {
namespace {

using kob::testing::TestSystem;

// Both paths come from build definitions; the tests below expect the first to declare itself
// unloadable and the second not to.
const QString kControl = QString::fromUtf8(KOB_TEST_CONTROL);
const QString kPinnedControl = QString::fromUtf8(KOB_TEST_CONTROL_PINNED);

// A copy of a library at a path of its own, which the process has never loaded.
QString copyOf(const TestSystem& test, const QString& library, const char* name) {
    // The copy gets a fresh path so `isLibraryInProcess` starts out false for it; a failed copy is
    // reported but the path is still returned.
    const QString copy = QFile::decodeName(test.posix(name));
    EXPECT_TRUE(QFile::copy(library, copy));
    return copy;
}

TEST(Library, LoadsByAbsolutePathAndFindsEntryPointsByName) {
    std::unique_ptr<Library> library;
    // `load` fills its out parameter only on success and reports through the returned `Outcome`.
    const Outcome loaded = Library::load(kControl, library);
    ASSERT_TRUE(loaded.succeeded()) << loaded.message.toStdString();
    EXPECT_EQ(library->path(), kControl);

    DllGetClassObjectFunction getClassObject = nullptr;
    EXPECT_TRUE(library->entryPoint(kDllGetClassObject, getClassObject).succeeded());
    EXPECT_NE(getClassObject, nullptr);

    DllCanUnloadNowFunction missing = nullptr;
    // An unexported name gives `CO_E_ERRORINDLL`, a message naming both the symbol and the
    // library, and leaves the out pointer null.
    const Outcome absent = library->entryPoint("DllGetClassObjectEx", missing);
    EXPECT_EQ(absent.result, CO_E_ERRORINDLL);
    EXPECT_TRUE(absent.message.contains(u"DllGetClassObjectEx")) << absent.message.toStdString();
    EXPECT_TRUE(absent.message.contains(kControl));
    EXPECT_EQ(missing, nullptr);
}

TEST(Library, FailuresSayWhyTheLibraryCannotBeLoaded) {
    TestSystem test;
    test.writeFile("notes.so", "not a library\n");
    struct Case {
        QString path;
        HRESULT result;
        QString says;
    };
    // A relative path is refused as `E_INVALIDARG`. A file never created and the path "c" under
    // the test root are both reported as missing. A text file that exists but is no library gives
    // `CO_E_ERRORINDLL`, with the loader's reason after "cannot be loaded: ".
    const Case cases[] = {
        {u"relative/libx.so"_qs, E_INVALIDARG, u"not an absolute path"_qs},
        {QFile::decodeName(test.posix("gone.so")), CO_E_DLLNOTFOUND, u"is missing"_qs},
        {QFile::decodeName(test.posix("c")), CO_E_DLLNOTFOUND, u"is missing"_qs},
        {QFile::decodeName(test.posix("notes.so")), CO_E_ERRORINDLL, u"cannot be loaded: "_qs},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Library> library;
        const Outcome outcome = Library::load(c.path, library);
        EXPECT_EQ(outcome.result, c.result) << c.path.toStdString();
        EXPECT_TRUE(outcome.message.contains(c.path)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(c.says)) << outcome.message.toStdString();
        // On every failure the out pointer stays empty.
        EXPECT_EQ(library, nullptr);
    }
}

TEST(Library, OnlyALibraryThatSaysSoDeclaresItselfUnloadable) {
    std::unique_ptr<Library> unloadable;
    std::unique_ptr<Library> pinned;
    std::unique_ptr<Library> platform;
    ASSERT_TRUE(Library::load(kControl, unloadable).succeeded());
    ASSERT_TRUE(Library::load(kPinnedControl, pinned).succeeded());
    // `loadedFileOf(&describeResult)` is the file that `describeResult` came from, already in the
    // process; loading it again succeeds, yet it does not declare itself unloadable.
    ASSERT_TRUE(Library::load(*loadedFileOf(&describeResult), platform).succeeded());
    EXPECT_TRUE(unloadable->declaresUnloadable());
    EXPECT_FALSE(pinned->declaresUnloadable());
    EXPECT_FALSE(platform->declaresUnloadable());
}

TEST(Library, APinnedLibraryStaysInTheProcessAndAnotherLeavesIt) {
    TestSystem test;
    const QString pinnedCopy = copyOf(test, kControl, "pinned.so");
    const QString freeCopy = copyOf(test, kControl, "free.so");
    // False before loading only because `copyOf` gave this file a path the process never loaded.
    EXPECT_FALSE(isLibraryInProcess(pinnedCopy));
    {
        std::unique_ptr<Library> pinned;
        std::unique_ptr<Library> free;
        ASSERT_TRUE(Library::load(pinnedCopy, pinned).succeeded());
        ASSERT_TRUE(Library::load(freeCopy, free).succeeded());
        // Pinning happens while both owners are alive; leaving the scope below destroys both, and
        // only the unpinned copy is expected to leave the process.
        pinned->pin();
        EXPECT_TRUE(isLibraryInProcess(pinnedCopy));
        EXPECT_TRUE(isLibraryInProcess(freeCopy));
    }
    EXPECT_TRUE(isLibraryInProcess(pinnedCopy));
    EXPECT_FALSE(isLibraryInProcess(freeCopy));
}

// `instance` is shared by the whole process, so this test sees whatever earlier tests left in it.
TEST(LoadedLibraries, LoadsEachLibraryOnceAndPinsThoseThatMayNotUnload) {
    LoadedLibraries& libraries = LoadedLibraries::instance();
    std::shared_ptr<Library> first;
    std::shared_ptr<Library> second;
    ASSERT_TRUE(libraries.acquire(kControl, first).succeeded());
    ASSERT_TRUE(libraries.acquire(kControl, second).succeeded());
    // A second acquire of the same path gives the same object, not a second load.
    EXPECT_EQ(first.get(), second.get());
    // Not pinned because `kControl` declares itself unloadable, as checked in the test above.
    EXPECT_FALSE(first->pinned());
    EXPECT_TRUE(libraries.contains(kControl));

    std::shared_ptr<Library> pinned;
    ASSERT_TRUE(libraries.acquire(kPinnedControl, pinned).succeeded());
    EXPECT_TRUE(pinned->pinned());

    // Still held here: nothing is unloaded.
    libraries.releaseUnused();
    EXPECT_TRUE(libraries.contains(kControl));
    first.reset();
    second.reset();
    pinned.reset();
    // With all holders reset, the unpinned library is dropped and unmapped, while the pinned one
    // stays both listed and mapped.
    libraries.releaseUnused();
    EXPECT_FALSE(libraries.contains(kControl));
    EXPECT_FALSE(isLibraryInProcess(kControl));
    EXPECT_TRUE(libraries.contains(kPinnedControl));
    EXPECT_TRUE(isLibraryInProcess(kPinnedControl));

    std::shared_ptr<Library> missing;
    EXPECT_EQ(libraries.acquire(u"/nowhere/libx.so"_qs, missing).result, CO_E_DLLNOTFOUND);
    // A failed acquire leaves no entry behind.
    EXPECT_FALSE(libraries.contains(u"/nowhere/libx.so"_qs));
}

}  // namespace
}  // namespace kob::com
