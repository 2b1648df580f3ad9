#pragma once
// The fixture the indexing tests share: the Ferret library the build
// registered, and drives C: (empty), D: (labelled BACKUP 3, five files once
// filled) and E: (no medium).

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <cstdint>

#include "platform/file_attributes.h"
#include "support/test_system.h"

namespace kob::testing {

// The volume of drive D: depth first, later folders first, each folder's
// files after its subfolders.
inline const QByteArray kDriveDVolume =
    "D:\\Games\\x.sav\r\n"
    "D:\\DOCS\\old\\readme\r\n"
    "D:\\DOCS\\MANUAL.TXT\r\n"
    "D:\\.hidden\r\n"
    "D:\\SETUP.EXE\r\n";

// The registered library and the three drives, D: still empty.
inline void registerFerretAndDrives(TestSystem& test) {
    const QString registry = QFile::decodeName(test.posix("registry"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KOB_FERRET_TEST_REGISTRY), registry));
    test.source().environmentValues["KOB_DELV_REGISTRY"] = QFile::encodeName(registry);
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") +
                   "|BACKUP 3;E=" + test.posix("no-medium"));
}

inline void fillDriveD(const TestSystem& test) {
    for (const char* file :
         {"d/SETUP.EXE", "d/DOCS/MANUAL.TXT", "d/DOCS/old/readme", "d/Games/x.sav", "d/.hidden"}) {
        test.writeFile(file, "bytes");
    }
}

inline void prepareIndexingFixture(TestSystem& test) {
    registerFerretAndDrives(test);
    fillDriveD(test);
}

// Whether a file carries the hidden attribute.
inline bool isHiddenFile(const QString& path) {
    std::uint32_t attributes = 0;
    return !platform::getFileAttributes(path, attributes) &&
           (attributes & platform::FileAttribute::Hidden) != 0;
}

// A child control of a window by its design name.
template <typename T>
T* control(QObject& window, const char* name) {
    T* const found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace kob::testing
