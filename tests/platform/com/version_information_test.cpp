// Version information read from a library file without loading it, and what
// a damaged or foreign file gives.

#include "platform/com/version_information.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

namespace kob::com {
namespace {

// Path of the library file that every test here reads or copies, given at build time through
// KOB_TEST_CONTROL.
const QString kControl = QString::fromUtf8(KOB_TEST_CONTROL);

// Reads the whole file. A failed open is reported, but the test goes on with whatever readAll
// returns.
QByteArray controlBytes() {
    QFile file(kControl);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(VersionInformation, IsReadFromTheFileWithoutLoadingTheLibrary) {
    std::vector<VersionEntry> entries;
    const Outcome read = readVersionInformation(kControl, entries);
    ASSERT_TRUE(read.succeeded()) << read.message.toStdString();
    EXPECT_EQ(entries, (std::vector<VersionEntry>{{u"OLESelfRegister"_qs, QString()},
                                                  {u"FileVersion"_qs, u"3.25"_qs},
                                                  {u"Comments"_qs, u"probe, \u00E9t\u00E9"_qs}}));
    // With RTLD_NOLOAD, dlopen returns null unless the library is already in the process, so a
    // non-null result means reading the version information loaded it.
    EXPECT_EQ(::dlopen(QFile::encodeName(kControl).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library was loaded";
}

TEST(VersionInformation, AForeignOrDamagedFileSaysWhyAndNeverCrashes) {
    const QByteArray control = controlBytes();
    // Finds the note by its owner name and NUL, 9 bytes. The asserts that follow confirm the
    // header values before any case edits bytes at those offsets.
    const qsizetype owner = control.indexOf(QByteArrayView("KOB-DELV\0", 9));
    ASSERT_GT(owner, 12);
    const qsizetype note = owner - 12;  // the note's header: owner size, descriptor size, type
    ASSERT_EQ(qFromUnaligned<quint32>(control.constData() + note), 9u);
    ASSERT_EQ(qFromUnaligned<quint32>(control.constData() + note + 8), 1u);
    // Copies the file and replaces only the note's descriptor size, at offset 4 of the header,
    // leaving every other byte as it was.
    const auto withDescriptorSize = [&](quint32 size) {
        QByteArray bytes = control;
        qToUnaligned(size, bytes.data() + note + 4);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString says;
    };
    QByteArray otherClass = control;
    otherClass[4] = otherClass[4] == 2 ? 1 : 2;  // EI_CLASS
    QByteArray otherOwner = control;
    // Changes one byte inside the owner name, so the note is still well formed but no longer the
    // one looked for.
    otherOwner[owner + 7] = 'X';
    const Case cases[] = {
        {"empty", {}, u"it is not an ELF file"_qs},
        {"text", "KOB-DELV-REGISTRY 1\n", u"it is not an ELF file"_qs},
        {"other class", otherClass, u"not a library for this kind of machine"_qs},
        {"header only", control.left(64), u"program headers lie beyond its end"_qs},
        {"cut in the note", control.left(note + 20), u"beyond its end"_qs},
        {"huge descriptor", withDescriptorSize(0xFFFFFF00u), u"longer than its segment"_qs},
        {"descriptor without its last NUL", withDescriptorSize(3), u"not pairs of strings"_qs},
        {"an odd number of strings", withDescriptorSize(16), u"not pairs of strings"_qs},
        {"another owner", otherOwner, u"it carries none"_qs},
    };
    // Each case is written to its own file named after the case, so the message can be checked to
    // name that exact path.
    QTemporaryDir folder;
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromUtf8(c.what));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        std::vector<VersionEntry> entries;
        const Outcome read = readVersionInformation(path, entries);
        EXPECT_EQ(read.result, E_FAIL) << c.what;
        EXPECT_TRUE(read.message.contains(path)) << read.message.toStdString();
        EXPECT_TRUE(read.message.contains(c.says)) << c.what << ": " << read.message.toStdString();
    }
    // A path that does not exist gives CO_E_DLLNOTFOUND, not the E_FAIL used for damaged files.
    std::vector<VersionEntry> entries;
    EXPECT_EQ(readVersionInformation(folder.filePath(u"gone.so"_qs), entries).result,
              CO_E_DLLNOTFOUND);
}

}  // namespace
}  // namespace kob::com
