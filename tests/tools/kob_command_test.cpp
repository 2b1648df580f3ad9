#include "tools/kob_command.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <sstream>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "support/test_system.h"

namespace kob::tools {
namespace {

using kob::testing::TestSystem;

// Standard input as given lines, standard output and error as strings.
class ScriptedConsole final : public Console {
public:
    explicit ScriptedConsole(std::deque<QString> input = {}, bool terminal = false)
        : input_(std::move(input)), terminal_(terminal) {}

    std::ostream& out() override { return out_; }
    std::ostream& err() override { return err_; }
    bool inputIsTerminal() const override { return terminal_; }
    std::optional<QString> readSecret(const QString& prompt) override {
        prompts.push_back(prompt);
        return readLine();
    }
    std::optional<QString> readLine() override {
        if (input_.empty()) {
            return std::nullopt;
        }
        QString line = input_.front();
        input_.pop_front();
        return line;
    }

    std::string output() const { return out_.str(); }
    std::string errors() const { return err_.str(); }
    QStringList prompts;

private:
    std::deque<QString> input_;
    bool terminal_;
    std::ostringstream out_;
    std::ostringstream err_;
};

int run(const QStringList& arguments, ScriptedConsole& console) {
    return runKobCommand(arguments, console);
}

TEST(KobInit, CreatesTheCatalogueAndTheSettingsFile) {
    TestSystem test;
    QDir(QFile::decodeName(test.posix("home/Volumes"))).removeRecursively();
    ScriptedConsole console({u"first pw"_qs});
    ASSERT_EQ(run({u"init"_qs}, console), kExitSuccess) << console.errors();
    EXPECT_TRUE(QFileInfo(QFile::decodeName(test.posix("home/Volumes"))).isDir());

    catalog::Settings settings;
    catalog::WindowSize size;
    ASSERT_EQ(
        settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size),
        catalog::LoadResult::Loaded);
    EXPECT_TRUE(settings.MasterPassword().verify(u"first pw"));
    EXPECT_EQ(size, catalog::kMainWindowDesignSize);
}

TEST(KobInit, AsksTwiceOnATerminal) {
    TestSystem test;
    ScriptedConsole console({u"one"_qs, u"two"_qs}, /*terminal=*/true);
    EXPECT_EQ(run({u"init"_qs}, console), kExitError);
    EXPECT_EQ(console.prompts.size(), 2);
    EXPECT_NE(console.errors().find("First entry field does not match"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(test.posix("home/Kob-Delv.ini"))));
}

TEST(KobInit, RefusesBadPasswordsAndAnExistingFile) {
    struct Case {
        std::deque<QString> input;
        bool settingsExist;
        const char* message;
    };
    const Case cases[] = {
        {{u"12345678901"_qs}, false, "Passwords must be 10 characters or less."},
        {{u""_qs}, false, "You must type a password!"},
        {{}, false, "no master password"},
        {{u"fine"_qs}, true, "exists already"},
    };
    for (const Case& c : cases) {
        TestSystem test;
        if (c.settingsExist) {
            test.writeFile("home/Kob-Delv.ini", "kept\r\n1\r\n2\r\n");
        }
        ScriptedConsole console(c.input);
        EXPECT_EQ(run({u"init"_qs}, console), kExitError);
        EXPECT_NE(console.errors().find(c.message), std::string::npos) << console.errors();
        if (c.settingsExist) {
            EXPECT_EQ(test.readFile("home/Kob-Delv.ini"), QByteArray("kept\r\n1\r\n2\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(QFile::decodeName(test.posix("home/Kob-Delv.ini"))));
        }
    }
}

class KobVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        for (const char16_t* title : {u"Zeta", u"alpha", u"Secret"}) {
            const auto kind = QStringView(title) == u"Secret" ? catalog::VolumeKind::Protected
                                                              : catalog::VolumeKind::Open;
            ASSERT_FALSE(catalog::writeVolume(QStringView(title), kind, "C:\\x\r\n"));
        }
    }
    TestSystem test_;
};

TEST_F(KobVolumes, ListsOpenVolumesInListingOrder) {
    ScriptedConsole console;
    ASSERT_EQ(run({u"volumes"_qs}, console), kExitSuccess);
    EXPECT_EQ(console.output(), "alpha\nZeta\n");
}

TEST_F(KobVolumes, ListsProtectedVolumesWithTheMasterPassword) {
    ScriptedConsole right({u"master"_qs});
    ASSERT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, right), kExitSuccess);
    EXPECT_EQ(right.output(), "alpha\nSecret\nZeta\n");

    ScriptedConsole wrong({u"Master"_qs});
    EXPECT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, wrong), kExitError);
    EXPECT_EQ(wrong.output(), "");
    EXPECT_EQ(wrong.errors(), "Password is incorrect.\n");
}

TEST(KobCommand, HelpAndUsageErrors) {
    TestSystem test;
    ScriptedConsole help;
    EXPECT_EQ(run({u"--help"_qs}, help), kExitSuccess);
    for (const char* word : {"init", "volumes", "--password-stdin", "KOB_DELV_HOME"}) {
        EXPECT_NE(help.output().find(word), std::string::npos) << word;
    }
    for (const QStringList& arguments :
         {QStringList{}, QStringList{u"frobnicate"_qs}, QStringList{u"volumes"_qs, u"--bogus"_qs},
          QStringList{u"init"_qs, u"extra"_qs}}) {
        ScriptedConsole console;
        EXPECT_EQ(run(arguments, console), kExitError) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(console.errors().empty());
    }
}

}  // namespace
}  // namespace kob::tools
