/*
 * Tests the passwd command, both run directly and through runKobCommand. It reads the current
 * master password and then the new one twice, and rewrites the settings file. LinesConsole serves
 * queued lines to readSecret and readLine alike, recording prompts and counting plain reads, so a
 * test can tell how each answer was read. The fixture writes a settings file with the password
 * "master" and a window size of 8000 by 6000, and keeps its bytes so that refusals can be shown to
 * change nothing.
 */
#include "tools/passwd_command.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "catalog/settings.h"
#include "support/test_system.h"
#include "tools/kob_command.h"

namespace kob::tools {
namespace {

using kob::testing::TestSystem;

// Standard input as given lines (or a terminal answering the prompts with
// them), standard output and error as strings.
class LinesConsole final : public Console {
public:
    // The terminal flag decides whether the command prompts with readSecret or reads plain lines.
    LinesConsole(std::deque<QString> input, bool terminal)
        : input_(std::move(input)), terminal_(terminal) {}

    std::ostream& out() override { return out_; }
    std::ostream& err() override { return err_; }
    bool inputIsTerminal() const override { return terminal_; }
    // Records the prompt and answers from the same queue as readLine, without counting as a plain
    // read.
    std::optional<QString> readSecret(const QString& prompt) override {
        prompts << prompt;
        return next();
    }
    std::optional<QString> readLine() override {
        ++plainReads;
        return next();
    }

    std::string output() const { return out_.str(); }
    std::string errors() const { return err_.str(); }
    QStringList prompts;
    int plainReads = 0;

private:
    // Returns no value once the queue is empty, which the command sees as the end of input.
    std::optional<QString> next() {
        if (input_.empty()) {
            return std::nullopt;
        }
        QString line = input_.front();
        input_.pop_front();
        return line;
    }

    std::deque<QString> input_;
    bool terminal_;
    std::ostringstream out_;
    std::ostringstream err_;
};

class KobPasswd : public ::testing::Test {
protected:
    void SetUp() override {
        // A size that differs from the design size, so storedPasswordIs can tell that the change
        // keeps it.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", {8000, 6000}));
        before_ = test_.readFile("home/Kob-Delv.ini");
    }
    // Reloads the settings from disk on each call, so it checks what was written.
    bool storedPasswordIs(QStringView password) {
        catalog::Settings settings;
        catalog::WindowSize size;
        EXPECT_EQ(settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize,
                                        size),
                  catalog::LoadResult::Loaded);
        EXPECT_EQ(size, (catalog::WindowSize{8000, 6000}));  // the size stays
        return settings.MasterPassword().verify(password);
    }

    TestSystem test_;
    QByteArray before_;
};

TEST_F(KobPasswd, ChangesThePasswordFromThreeLinesOfStandardInput) {
    LinesConsole console({u"master"_qs, u"new one"_qs, u"new one"_qs}, false);
    ASSERT_EQ(runPasswdCommand({}, console), kExitSuccess) << console.errors();
    // Not a terminal, so all three answers come through readLine.
    EXPECT_EQ(console.plainReads, 3);
    EXPECT_TRUE(storedPasswordIs(u"new one"));
    EXPECT_FALSE(storedPasswordIs(u"master"));
    EXPECT_EQ(console.output(), "The master password has been changed.\n");
    // Nothing typed is ever printed.
    EXPECT_EQ(console.output().find("new one"), std::string::npos);
    EXPECT_EQ(console.errors().find("new one"), std::string::npos);
}

TEST_F(KobPasswd, AsksThreeTimesOnATerminal) {
    // On a terminal each of the three answers is asked for with its own prompt.
    LinesConsole console({u"master"_qs, u"abc"_qs, u"abc"_qs}, true);
    ASSERT_EQ(runPasswdCommand({}, console), kExitSuccess) << console.errors();
    EXPECT_EQ(console.prompts,
              (QStringList{u"Current master password: "_qs, u"New master password: "_qs,
                           u"Type the new master password again: "_qs}));
    EXPECT_TRUE(storedPasswordIs(u"abc"));
}

TEST_F(KobPasswd, RefusesWithTheDialogsMessagesAndChangesNothing) {
    // Each refusal prints exactly one "kob:" line and nothing on standard output, and the file
    // keeps its bytes. No input at all and a new password given only once each have their own
    // message.
    const struct {
        std::deque<QString> input;
        const char* error;
    } cases[] = {
        {{u"Master"_qs, u"abc"_qs, u"abc"_qs}, "kob: Password is incorrect.\n"},
        {{u"master"_qs, u"abc"_qs, u"abd"_qs},
         "kob: New password cannot be set. First entry field does not match second entry "
         "field. Please re-type it.\n"},
        {{u"master"_qs, u"12345678901"_qs, u"12345678901"_qs},
         "kob: Passwords must be 10 characters or less.\n"},
        {{u"master"_qs, u""_qs, u""_qs}, "kob: You must type a password!\n"},
        {{}, "kob: no current master password was given; nothing was changed.\n"},
        {{u"master"_qs, u"abc"_qs},
         "kob: the new master password must be given twice; nothing was changed.\n"},
    };
    for (const auto& c : cases) {
        LinesConsole console(c.input, false);
        EXPECT_EQ(runPasswdCommand({}, console), kExitError);
        EXPECT_EQ(console.errors(), c.error);
        EXPECT_TRUE(console.output().empty());
        EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), before_);
    }
}

TEST_F(KobPasswd, AWrongPasswordIsToldBeforeTheNewOneIsAsked) {
    LinesConsole console({u"wrong"_qs, u"abc"_qs, u"abc"_qs}, true);
    EXPECT_EQ(runPasswdCommand({}, console), kExitError);
    // Only the first prompt appears: the current password is checked before the new one is asked
    // for.
    EXPECT_EQ(console.prompts, QStringList{u"Current master password: "_qs});
}

TEST_F(KobPasswd, TenCharactersAreAccepted) {
    // Exactly ten characters, the limit that eleven exceeded above.
    LinesConsole console({u"master"_qs, u"1234567890"_qs, u"1234567890"_qs}, false);
    EXPECT_EQ(runPasswdCommand({}, console), kExitSuccess) << console.errors();
    EXPECT_TRUE(storedPasswordIs(u"1234567890"));
}

TEST_F(KobPasswd, IsACommandOfTheKobTool) {
    LinesConsole console({u"master"_qs, u"via kob"_qs, u"via kob"_qs}, false);
    // runKobCommand passes "passwd" on to the same command, with the same result.
    EXPECT_EQ(runKobCommand({u"passwd"_qs}, console), kExitSuccess) << console.errors();
    EXPECT_TRUE(storedPasswordIs(u"via kob"));
    LinesConsole help({}, false);
    EXPECT_EQ(runKobCommand({u"help"_qs}, help), kExitSuccess);
    // The help lists passwd as an indented command entry.
    EXPECT_NE(help.output().find("  passwd "), std::string::npos);
}

TEST(KobPasswdWithoutSettings, TellsToRunInitAndTakesNoArguments) {
    const TestSystem test;
    LinesConsole console({u"master"_qs, u"a"_qs, u"a"_qs}, false);
    // With no settings file the command is refused before any line is read, and the message says
    // to run init.
    EXPECT_EQ(runPasswdCommand({}, console), kExitError);
    EXPECT_NE(console.errors().find("run \"kob init\""), std::string::npos);
    EXPECT_EQ(console.plainReads, 0);

    LinesConsole extra({}, false);
    // Any argument is refused, and the message names it.
    EXPECT_EQ(runPasswdCommand({u"now"_qs}, extra), kExitError);
    EXPECT_EQ(extra.errors(),
              "kob: \"passwd\" takes no argument \"now\"; see \"kob passwd --help\".\n");
}

}  // namespace
}  // namespace kob::tools
