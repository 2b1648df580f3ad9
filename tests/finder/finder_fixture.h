#pragma once
// A drive tree for the finder's tests: the test system's drive C: (the
// current drive, its root the current folder) and D:, filled at test time.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <initializer_list>

#include "support/test_system.h"

namespace kob::finder::testing {

// How many descriptors the test process holds open now.
inline qsizetype openDescriptorCount() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

class FinderTest : public ::testing::Test {
protected:
    // Creates empty files (and their folders) below the test root, e.g. "c/A/a1".
    void makeFiles(std::initializer_list<const char*> paths) const {
        for (const char* path : paths) {
            test.writeFile(QByteArray(path), QByteArray());
        }
    }
    void folder(const char* path) const { QDir().mkpath(QFile::decodeName(test.posix(path))); }
    // The tree most tests walk: C:\ holds r1.txt, R2.TXT and the folders A
    // (a1), b (b1, and sub with s1.txt) and C (empty).
    void standardTree() const {
        makeFiles({"c/r1.txt", "c/R2.TXT", "c/A/a1", "c/b/b1", "c/b/sub/s1.txt"});
        folder("c/C");
    }

    kob::testing::TestSystem test;
};

}  // namespace kob::finder::testing
