/*
 * Tests the platform file layer, which presents POSIX folders as Windows-style drive paths: the
 * "d" and "c" folders under the test root stand for D: and C:. Each test builds a fresh
 * TestSystem, writes files through it, and then calls listFolder, readWholeFile, replaceFile and
 * the attribute functions. A false error code means success. Faults are injected through the
 * test's FaultyFileBackend with failOn, keyed by operation and path, to show that each failure
 * reaches the caller unchanged and leaves the former file in place.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/file_attributes.h"
#include "platform/file_backend.h"
#include "platform/system.h"
#include "support/test_system.h"

namespace kob::platform {
namespace {

using kob::testing::FaultyFileBackend;
using kob::testing::Operation;
using kob::testing::TestSystem;

// Default ListingOptions leave out hidden and system entries, as the hidden-entry test shows, so
// most tests list through this helper to see every file.
ListingOptions everyFile() {
    ListingOptions options;
    options.includeHidden = true;
    options.includeSystem = true;
    return options;
}

// Each character a Windows name cannot hold, and the invalid byte 0xE9, comes back as U+F000 plus
// its own value: backslash 0x5C becomes U+F05C and the newline becomes U+F00A.
TEST(Files, ListsAndReadsNamesAWindowsPathCannotHold) {
    TestSystem test;
    test.writeFile("d/back\\slash.txt", "1");
    test.writeFile("d/caf\xE9.txt", "2");
    test.writeFile("d/co:lon.txt", "3");
    test.writeFile("d/line\nbreak.txt", "4");
    QStringList names;
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*.*"), everyFile(), names));
    const QStringList expected{u"back\uF05Cslash.txt"_qs, u"caf\uF0E9.txt"_qs,
                               u"co\uF03Alon.txt"_qs, u"line\uF00Abreak.txt"_qs};
    EXPECT_EQ(names, expected);
    QByteArray content;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Reading through the mapped names must reach the original files, so the mapping has to
        // round-trip; file i holds the number i + 1.
        ASSERT_FALSE(readWholeFile(QString(u"D:\\" + names[i]), content));
        EXPECT_EQ(content, QByteArray::number(i + 1));
    }
}

// The pattern takes semicolon-separated alternatives, and names sort ignoring case, so "a.kobd"
// comes before "A.KOBT". "Sub.kobt" is a folder because a file is written inside it, so it is left
// out of the file listing.
TEST(Files, ListsByPatternInNameOrderIgnoringCase) {
    TestSystem test;
    for (const char* name : {"b.kobt", "A.KOBT", "c.kobd", "a.kobd", "notes.txt", "Sub.kobt/x"}) {
        test.writeFile(QByteArray("d/") + name, "x");
    }
    QStringList names;
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*.kobt;*.kobd"), everyFile(), names));
    EXPECT_EQ(names, (QStringList{u"a.kobd"_qs, u"A.KOBT"_qs, u"b.kobt"_qs, u"c.kobd"_qs}));

    ListingOptions foldersOnly;
    foldersOnly.files = false;
    foldersOnly.folders = true;
    // The same list is reused, so the exact result {Sub.kobt} shows that listFolder replaces what
    // the list held before.
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*"), foldersOnly, names));
    EXPECT_EQ(names, QStringList{u"Sub.kobt"_qs});
}

// ".dotted" counts as hidden by its leading dot alone, with no attribute set.
TEST(Files, HiddenAndSystemEntriesAreListedOnlyWhenAsked) {
    TestSystem test;
    test.writeFile("d/plain", "x");
    test.writeFile("d/.dotted", "x");
    test.writeFile("d/marked", "x");
    test.writeFile("d/system", "x");
    ASSERT_FALSE(setFileAttributes(u"D:\\marked", FileAttribute::Hidden));
    ASSERT_FALSE(setFileAttributes(u"D:\\system", FileAttribute::System));
    QStringList names;
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*"), ListingOptions{}, names));
    EXPECT_EQ(names, QStringList{u"plain"_qs});
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*"), everyFile(), names));
    EXPECT_EQ(names.size(), 4);
}

// A fresh file reads as Normal, and setting only Hidden afterwards clears System and ReadOnly, so
// a set replaces the whole attribute set rather than adding to it.
TEST(Files, AttributesKeepHiddenSystemAndReadOnly) {
    TestSystem test;
    test.writeFile("d/f", "x");
    std::uint32_t attributes = 0;
    ASSERT_FALSE(getFileAttributes(u"D:\\f", attributes));
    EXPECT_EQ(attributes, FileAttribute::Normal);

    ASSERT_FALSE(setFileAttributes(
        u"D:\\f", FileAttribute::Hidden | FileAttribute::System | FileAttribute::ReadOnly));
    ASSERT_FALSE(getFileAttributes(u"D:\\f", attributes));
    EXPECT_EQ(attributes, FileAttribute::Hidden | FileAttribute::System | FileAttribute::ReadOnly);

    ASSERT_FALSE(setFileAttributes(u"D:\\f", FileAttribute::Hidden));
    ASSERT_FALSE(getFileAttributes(u"D:\\f", attributes));
    EXPECT_EQ(attributes, FileAttribute::Hidden);
}

// With extended attributes unsupported, setting still reports success, but the attribute is not
// kept and reading gives Normal.
TEST(Files, AttributesSucceedWithoutEffectWhereTheFilesystemKeepsNone) {
    TestSystem test;
    test.files().xattrs = FaultyFileBackend::Xattrs::Unsupported;
    test.writeFile("d/f", "x");
    EXPECT_FALSE(setFileAttributes(u"D:\\f", FileAttribute::Hidden));
    std::uint32_t attributes = 0;
    ASSERT_FALSE(getFileAttributes(u"D:\\f", attributes));
    EXPECT_EQ(attributes, FileAttribute::Normal);
}

// The new content is shorter than the old, so any leftover tail would show. The entry list
// includes hidden names, so a dot-named temporary left behind would also fail the check.
TEST(Files, ReplaceGivesExactlyTheNewBytes) {
    TestSystem test;
    test.writeFile("d/v.txt", "a much longer former content\r\n");
    ASSERT_FALSE(replaceFile(u"D:\\v.txt", "new\r\n", FileAttribute::Hidden));
    EXPECT_EQ(test.readFile("d/v.txt"), QByteArray("new\r\n"));
    std::uint32_t attributes = 0;
    ASSERT_FALSE(getFileAttributes(u"D:\\v.txt", attributes));
    EXPECT_EQ(attributes, FileAttribute::Hidden);
    EXPECT_EQ(QDir(QFile::decodeName(test.posix("d"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"v.txt"_qs});
}

// A file big enough to be read into huge pages comes back byte for byte, and
// so does a smaller one read into the same buffer after it.
TEST(Files, ABigFileIsReadWholeAndItsBufferServesTheNext) {
    TestSystem test;
    // The extra 123 bytes keep the size off any page boundary. Adding at / 4096 makes each
    // 4096-byte block differ, so a block read into the wrong place is caught: byte 0 is 0, while
    // byte 4096 is (28672 + 1) & 0xff = 1.
    QByteArray big(9 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype at = 0; at < big.size(); ++at) {
        big[at] = static_cast<char>((at * 7 + at / 4096) & 0xff);
    }
    test.writeFile("d/big.kobt", big);
    test.writeFile("d/small.kobt", "C:\\one\r\n");
    QByteArray bytes;
    ASSERT_FALSE(readWholeFile(u"D:\\big.kobt", bytes));
    // Comparing with EXPECT_TRUE keeps a failure from printing both 9 MiB buffers.
    EXPECT_TRUE(bytes == big);
    ASSERT_FALSE(readWholeFile(u"D:\\small.kobt", bytes));
    EXPECT_EQ(bytes, QByteArray("C:\\one\r\n"));
    // Reading the big file again after the small one shows that the buffer grows back and holds no
    // stale bytes.
    ASSERT_FALSE(readWholeFile(u"D:\\big.kobt", bytes));
    EXPECT_TRUE(bytes == big);
}

// changeProof tells how long a folder's modification time must be waited out before it can prove a
// change. It also names the mount, so proofs are comparable only on the same filesystem.
TEST(Files, AFolderChangeIsProvedOnTheSameMountAfterWhatItsFilesystemKeepsOfTime) {
    TestSystem test;
    test.writeFile("d/x", QByteArray());
    const FileBackend& files = system().files();
    Descriptor folder;
    NodeStatus status;
    ASSERT_FALSE(files.openFolder(test.posix("d"), folder));
    ASSERT_FALSE(files.statusOfOpen(folder, test.posix("d"), status));
    EXPECT_GT(status.modified, 0);

    // The times of a filesystem the kernel makes up prove nothing.
    Descriptor proc;
    ASSERT_FALSE(files.openFolder("/proc", proc));
    EXPECT_EQ(files.changeProof(proc, status), std::nullopt);

    const std::optional<FileBackend::ChangeProof> proof = files.changeProof(folder, status);
    // Some filesystems the test folder may sit on give no proof, and the cases below would then
    // have nothing to check.
    if (!proof) {
        GTEST_SKIP() << "the test folder's filesystem is not one whose times prove anything";
    }
    struct Case {
        std::int64_t modified;
        std::int64_t settlesAfter;
    };
    const Case cases[] = {
        {1'700'000'000'123'456'789, 100'000'000},    // kept finer than a second
        {1'700'000'000'000'000'000, 2'000'000'000},  // maybe kept to whole seconds
    };
    for (const Case& c : cases) {
        // Only the modified time changes, and the status still describes the test folder, so every
        // case must keep the first proof's mount.
        status.modified = c.modified;
        const std::optional<FileBackend::ChangeProof> given = files.changeProof(folder, status);
        ASSERT_TRUE(given);
        EXPECT_EQ(given->settlesAfter, c.settlesAfter) << c.modified;
        EXPECT_EQ(given->mount, proof->mount);
    }
    // Another filesystem is another mount.
    Descriptor memory;
    // openFolder returns an error code, so this branch runs only when /dev/shm opens. It checks
    // only when that filesystem also gives a proof.
    if (!files.openFolder("/dev/shm", memory)) {
        if (const auto other = files.changeProof(memory, status)) {
            EXPECT_NE(other->mount, proof->mount);
        }
    }
}

// Each case fails a different step of a replace: creating the temporary, setting its attributes
// and renaming it over the file. The injected error must come back as is, with the former bytes
// and no extra entry left behind.
TEST(Files, AFailingReplaceLeavesTheFormerFileAndNoTemporary) {
    struct Case {
        Operation operation;
        std::errc error;
    };
    const Case cases[] = {
        {Operation::Create, std::errc::no_space_on_device},
        {Operation::SetXattr, std::errc::io_error},
        {Operation::Rename, std::errc::io_error},
    };
    for (const Case& c : cases) {
        // A fresh TestSystem per case keeps one case's injected fault from reaching the next.
        TestSystem test;
        test.writeFile("d/v.txt", "former\r\n");
        test.files().failOn(c.operation, test.posix("d/"), c.error);
        EXPECT_EQ(replaceFile(u"D:\\v.txt", "new\r\n", FileAttribute::Hidden), c.error);
        EXPECT_EQ(test.readFile("d/v.txt"), QByteArray("former\r\n"));
        EXPECT_EQ(QDir(QFile::decodeName(test.posix("d"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{u"v.txt"_qs});
    }
}

// The read fault is keyed by the bare name "locked.txt", and the folder-read fault by the whole C:
// folder. A missing file, a folder read as a file and a replace into a missing folder each give
// their own standard error.
TEST(Files, FailuresReachTheCaller) {
    TestSystem test;
    test.writeFile("d/locked.txt", "x");
    test.files().failOn(Operation::Read, "locked.txt", std::errc::permission_denied);
    test.files().failOn(Operation::ReadFolder, test.posix("c"), std::errc::permission_denied);
    QByteArray bytes;
    EXPECT_EQ(readWholeFile(u"D:\\locked.txt", bytes), std::errc::permission_denied);
    EXPECT_EQ(readWholeFile(u"D:\\missing.txt", bytes), std::errc::no_such_file_or_directory);
    EXPECT_EQ(readWholeFile(u"D:\\", bytes), std::errc::is_a_directory);
    QStringList names;
    EXPECT_EQ(listFolder(u"C:\\", NamePattern(u"*"), everyFile(), names),
              std::errc::permission_denied);
    EXPECT_EQ(listFolder(u"D:\\nowhere", NamePattern(u"*"), everyFile(), names),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(replaceFile(u"D:\\nowhere\\v.txt", "x"), std::errc::no_such_file_or_directory);
}

// The readiness check fails exactly where a listing would, without reading
// a name.
TEST(Files, AFolderIsListableWhereAListingWouldSucceed) {
    // "Link" is a symbolic link to a folder, and it must count as not a directory. "D:" without a
    // backslash must name the drive root.
    TestSystem test;
    test.writeFile("d/Full/a.txt", "x");
    test.writeFile("d/file.txt", "x");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(test.posix("d/Empty"))));
    ASSERT_TRUE(QFile::link(QFile::decodeName(test.posix("d/Full")),
                            QFile::decodeName(test.posix("d/Link"))));
    test.files().failOn(Operation::ReadFolder, test.posix("c"), std::errc::permission_denied);
    const struct {
        const char16_t* folder;
        std::error_code expected;
    } cases[] = {
        {u"D:\\Full", {}},
        {u"D:\\Empty", {}},
        {u"D:", {}},
        {u"D:\\nowhere", std::make_error_code(std::errc::no_such_file_or_directory)},
        {u"D:\\file.txt", std::make_error_code(std::errc::not_a_directory)},
        {u"D:\\Link", std::make_error_code(std::errc::not_a_directory)},
        {u"C:\\", std::make_error_code(std::errc::permission_denied)},
    };
    for (const auto& row : cases) {
        const QStringView folder(row.folder);
        QStringList names;
        const std::error_code listed = listFolder(folder, NamePattern(u"*"), everyFile(), names);
        // The check must give exactly the expected code, while the listing below is compared only
        // on success or failure, since its exact error is not pinned here.
        EXPECT_EQ(checkFolderListable(folder), row.expected) << folder.toString().toStdString();
        EXPECT_EQ(static_cast<bool>(listed), static_cast<bool>(row.expected))
            << folder.toString().toStdString();
    }
}

// "Real" is a real folder, so the file listing leaves it out and shows only the link. The link is
// listed as a file even though it points at a folder.
TEST(Files, SymbolicLinksAreFilesNeverFolders) {
    TestSystem test;
    test.writeFile("d/Real/inside.txt", "x");
    ASSERT_TRUE(QFile::link(QFile::decodeName(test.posix("d/Real")),
                            QFile::decodeName(test.posix("d/Link"))));
    QStringList names;
    ASSERT_FALSE(listFolder(u"D:\\", NamePattern(u"*"), everyFile(), names));
    EXPECT_EQ(names, QStringList{u"Link"_qs});
    EXPECT_TRUE(fileExists(u"D:\\Link"));
    EXPECT_FALSE(folderExists(u"D:\\Link"));
}

}  // namespace
}  // namespace kob::platform
