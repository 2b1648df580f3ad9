/*
 * Tests how catalogueHome picks the catalogue folder for each CatalogueLayout from environment
 * values, the working folder and the user database, all set through TestSystem's source.
 * KOB_DELV_HOME overrides both layouts. Otherwise the user-data layout falls back to the XDG data
 * folder, then HOME, and then the password database, while the program-folder layout stays beside
 * the program.
 */
#include "platform/locations.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <optional>

#include "support/test_system.h"

namespace kob::platform {
namespace {

using kob::testing::TestSystem;

// XDG_DATA_HOME counts only when absolute and non-empty, and otherwise HOME/.local/share is used.
// An empty KOB_DELV_HOME counts as unset, and a relative one resolves against the working folder.
TEST(Locations, UserDataLayoutKeepsTheCatalogueInTheXdgDataFolder) {
    struct Case {
        const char* name;
        std::optional<QByteArray> xdgDataHome;
        std::optional<QByteArray> kobDelvHome;
        QByteArray expected;  // below the test root
    };
    const Case cases[] = {
        {"XDG_DATA_HOME unset", std::nullopt, std::nullopt, "user/.local/share/kob-delv"},
        {"XDG_DATA_HOME empty", QByteArray(), std::nullopt, "user/.local/share/kob-delv"},
        {"XDG_DATA_HOME absolute", QByteArray("@/data/"), std::nullopt, "data/kob-delv"},
        {"XDG_DATA_HOME relative is ignored", QByteArray("data"), std::nullopt,
         "user/.local/share/kob-delv"},
        {"KOB_DELV_HOME wins", QByteArray("@/data"), QByteArray("@/elsewhere"), "elsewhere"},
        {"relative KOB_DELV_HOME from the working folder", std::nullopt, QByteArray("mine"),
         "work/mine"},
        {"empty KOB_DELV_HOME is unset", QByteArray("@/data"), QByteArray(), "data/kob-delv"},
    };
    for (const Case& c : cases) {
        TestSystem test;
        auto& environment = test.source().environmentValues;
        // A leading '@' stands for the test root, so "@/data/" becomes the root followed by
        // "/data/", letting cases give absolute paths.
        const auto rooted = [&](const QByteArray& value) {
            return value.startsWith('@') ? test.root() + value.mid(1) : value;
        };
        // The variable is cleared first so that only the cases which set it see it.
        environment.erase("KOB_DELV_HOME");
        environment["HOME"] = test.posix("user");
        if (c.xdgDataHome) {
            environment["XDG_DATA_HOME"] = rooted(*c.xdgDataHome);
        }
        if (c.kobDelvHome) {
            environment["KOB_DELV_HOME"] = rooted(*c.kobDelvHome);
        }
        test.source().workingFolder = test.posix("work");
        EXPECT_EQ(catalogueHome(CatalogueLayout::UserDataFolder),
                  QFile::decodeName(test.posix(c.expected)))
            << c.name;
    }
}

// With HOME unset, or set to a relative path, the home comes from the current user's password
// entry. The expected path is therefore the real one and not under the test root.
TEST(Locations, UserDataLayoutWithoutHomeAsksTheUserDatabase) {
    TestSystem test;
    test.source().environmentValues.erase("KOB_DELV_HOME");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    for (const QByteArray& home : {QByteArray(), QByteArray("relative/home")}) {
        if (home.isEmpty()) {
            test.source().environmentValues.erase("HOME");
        } else {
            test.source().environmentValues["HOME"] = home;
        }
        EXPECT_EQ(catalogueHome(CatalogueLayout::UserDataFolder),
                  QFile::decodeName(QByteArray(entry->pw_dir) + "/.local/share/kob-delv"))
            << home.toStdString();
    }
}

// This layout ignores HOME and XDG_DATA_HOME and gives "program" under the test root, but
// KOB_DELV_HOME still overrides it.
TEST(Locations, ProgramFolderLayoutKeepsTheCatalogueBesideTheProgram) {
    TestSystem test;
    auto& environment = test.source().environmentValues;
    environment.erase("KOB_DELV_HOME");
    environment["HOME"] = test.posix("user");
    environment["XDG_DATA_HOME"] = test.posix("data");
    EXPECT_EQ(catalogueHome(CatalogueLayout::ProgramFolder),
              QFile::decodeName(test.posix("program")));
    environment["KOB_DELV_HOME"] = test.posix("elsewhere");
    EXPECT_EQ(catalogueHome(CatalogueLayout::ProgramFolder),
              QFile::decodeName(test.posix("elsewhere")));
}

}  // namespace
}  // namespace kob::platform
