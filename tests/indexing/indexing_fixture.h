#pragma once
// The fixture the indexing tests share: the Ferret library the build
// registered, and drives C: (empty), D: (labelled BACKUP 3, five files) and
// E: (no medium).

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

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

inline void prepareIndexingFixture(TestSystem& test) {
    const QString registry = QFile::decodeName(test.posix("registry"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KOB_FERRET_TEST_REGISTRY), registry));
    test.source().environmentValues["KOB_DELV_REGISTRY"] = QFile::encodeName(registry);
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") +
                   "|BACKUP 3;E=" + test.posix("no-medium"));
    for (const char* file :
         {"d/SETUP.EXE", "d/DOCS/MANUAL.TXT", "d/DOCS/old/readme", "d/Games/x.sav", "d/.hidden"}) {
        test.writeFile(file, "bytes");
    }
}

// A child control of a window by its design name.
template <typename T>
T* control(QWidget& window, const char* name) {
    T* const found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace kob::testing
