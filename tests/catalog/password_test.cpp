/*
 * Tests for password storage. One part is the older positional shift, ScramblePassword and
 * UnscramblePassword, whose stored form must stay inside Windows-1252 on a single line. Another is
 * PasswordVerifier, which holds either a hash line or an older shifted line and verifies a typed
 * password against it. A hash line names its own cost in m, t and p fields, and the verifier
 * refuses any line whose cost exceeds a moderate bound, or cannot be read, without checking it.
 * The last part is newPasswordProblem, which returns the message shown to the user, or nothing if
 * the new password is accepted.
 */
#include "catalog/password.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace kob::catalog {
namespace {

TEST(PasswordShift, KeepsLengthAndDependsOnPosition) {
    const auto stored = ScramblePassword(u"aaaa");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 4);
    // The shift depends on the position, so equal characters are stored differently.
    EXPECT_NE((*stored)[0], (*stored)[1]);
    EXPECT_EQ(ScramblePassword(u"aaaa"), stored);
    // 'a' is 97: 97 - (1 + addend) at the first position.
    EXPECT_EQ((*stored)[0].unicode(), 97 - 1 - kShiftAddend);
}

// Every printable Windows-1252 character at every position of a password of
// up to ten characters has a stored form that keeps the line whole.
TEST(PasswordShift, EveryAcceptedPasswordStaysOneLine) {
    for (int code = 32; code < 256; ++code) {
        const QChar c = platform::windows1252Char(static_cast<unsigned char>(code));
        if (code == 127 || !c.isPrint()) {
            continue;
        }
        // A full-length run of one character checks that character's shift at every position.
        const QString password(kMaxPasswordLength, c);
        const auto stored = ScramblePassword(password);
        ASSERT_TRUE(stored) << code;
        for (const QChar s : *stored) {
            // A negative code means the character has no Windows-1252 form and could not be
            // written to the file.
            const int storedCode = platform::windows1252Code(s);
            ASSERT_GE(storedCode, 0) << code;
            ASSERT_NE(s, u'\r') << code;
            ASSERT_NE(s, u'\n') << code;
        }
        EXPECT_EQ(UnscramblePassword(*stored), password) << code;
    }
}

TEST(PasswordShift, DropsAStoredCharacterThatWouldPass255) {
    // \u00FF (255) at the first position would decode to 255 + 1 + addend.
    const QString stored =
        QString(u'\u00FF') +
        platform::windows1252Char(static_cast<unsigned char>('k' - 2 - kShiftAddend));
    EXPECT_EQ(UnscramblePassword(stored), u"k"_qs);
}

TEST(PasswordShift, RefusesWhatHasNoStoredForm) {
    EXPECT_FALSE(ScramblePassword(u"\u0001"));  // below the shift
    EXPECT_FALSE(ScramblePassword(u"\u0101"));  // outside Windows-1252
}

TEST(MasterPassword, AHashVerifiesOnlyTheRightPassword) {
    const auto verifier = PasswordVerifier::fromNewPassword(u"s3cr\u00E9t");
    ASSERT_TRUE(verifier);
    EXPECT_TRUE(isPasswordHash(verifier->hashLine()));
    EXPECT_FALSE(verifier->hashLine().contains(u"s3cr"));
    EXPECT_TRUE(verifier->verify(u"s3cr\u00E9t"));
    EXPECT_FALSE(verifier->verify(u"S3CR\u00C9T"));
    EXPECT_FALSE(verifier->verify(u""));

    const PasswordVerifier reread = PasswordVerifier::fromStoredLine(verifier->hashLine());
    EXPECT_TRUE(reread.verify(u"s3cr\u00E9t"));
    EXPECT_FALSE(reread.verify(u"s3cr"));
}

// A verifier built from a shifted line accepts only the exact password, and it holds no hash line
// to write back.
TEST(MasterPassword, AnOldShiftedLineStillOpens) {
    const PasswordVerifier old = PasswordVerifier::fromStoredLine(*ScramblePassword(u"Old1"));
    EXPECT_TRUE(old.isSet());
    EXPECT_TRUE(old.verify(u"Old1"));
    EXPECT_FALSE(old.verify(u"old1"));
    EXPECT_FALSE(old.verify(u"Old"));
    EXPECT_FALSE(old.verify(u""));
    EXPECT_TRUE(old.hashLine().isEmpty());
}

// The stored hash names its own cost. One edited to ask for hours of work or
// gigabytes per check is refused without a check, like a wrong password.
TEST(MasterPassword, AHashAskingForMoreThanTheModerateCostIsNeverChecked) {
    const auto made = PasswordVerifier::fromNewPassword(u"right");
    ASSERT_TRUE(made);
    const QString line = made->hashLine();
    // The cost fields sit between "$m=" and the next '$'. withCost keeps both '$' signs and
    // replaces only the text between them, for example swapping "m=65536,t=2,p=1" for another
    // cost.
    const qsizetype from = line.indexOf(u"$m=");
    const qsizetype to = line.indexOf(u'$', from + 1);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const auto withCost = [&](QStringView cost) {
        return PasswordVerifier::fromStoredLine(QString(line.left(from + 1) + cost + line.mid(to)));
    };
    struct Case {
        const char16_t* cost;
        bool refused;
    };
    // The bound is m=262144, t=3, p=1. Going one above any of these is refused, and so is a cost
    // with a missing field or a non-numeric value.
    const Case cases[] = {
        {u"m=262144,t=3,p=1", false},         // the moderate limits themselves
        {u"m=65536,t=2,p=1", false},          // what this program writes
        {u"m=65536,t=4294967295,p=1", true},  // hours per check
        {u"m=4194304,t=2,p=1", true},         // 4 GiB per check
        {u"m=262145,t=3,p=1", true},
        {u"m=65536,t=4,p=1", true},
        {u"m=65536,t=2,p=2", true},
        {u"m=65536,t=2", true},  // a cost that cannot be read
        {u"m=x,t=2,p=1", true},
    };
    for (const Case& c : cases) {
        const PasswordVerifier verifier = withCost(QStringView(c.cost));
        const std::string name = QStringView(c.cost).toString().toStdString();
        // costProblem is set exactly for the refused costs, and a refused line never verifies even
        // the right password.
        EXPECT_EQ(verifier.costProblem().has_value(), c.refused) << name;
        if (c.refused) {
            EXPECT_FALSE(verifier.verify(u"right")) << name;
        }
    }
    // The cost this program writes still verifies after the splice, which shows the refusals come
    // from the cost and not from the editing.
    EXPECT_TRUE(withCost(u"m=65536,t=2,p=1").verify(u"right"));
}

TEST(MasterPassword, NothingHeldOpensNothing) {
    EXPECT_FALSE(PasswordVerifier().verify(u"anything"));
    EXPECT_FALSE(PasswordVerifier().verify(u""));
}

TEST(NewPassword, ProblemsAreToldInTheUsersWords) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        const char* problem;  // nullptr: accepted
    };
    const Case cases[] = {
        {u"abc", u"abd",
         "New password cannot be set. First entry field does not match second entry field. "
         "Please re-type it."},
        {u"12345678901", u"12345678901", "Passwords must be 10 characters or less."},
        {u"", u"", "You must type a password!"},
        {u"1234567890", u"1234567890", nullptr},
        {u"\u00E9", u"\u00E9", nullptr},
    };
    for (const Case& c : cases) {
        const auto problem = newPasswordProblem(QStringView(c.first), QStringView(c.second));
        if (c.problem == nullptr) {
            // gtest evaluates the streamed message only when the assertion fails, so problem is
            // dereferenced only when it holds a message.
            EXPECT_FALSE(problem) << problem->toStdString();
        } else {
            EXPECT_EQ(problem, QString::fromUtf8(c.problem));
        }
    }
}

}  // namespace
}  // namespace kob::catalog
