/*
 * Checks decideOk, which turns the password dialog's fields into either a refusal or a go-ahead,
 * plus whether a new password is to be stored. It runs against a verifier built for the password
 * "Master".
 */
#include "protection/password_check.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kob::protection {
namespace {

// Built once on first use. If making the verifier fails, the EXPECT marks the test failed and a
// default verifier takes its place.
const catalog::PasswordVerifier& master() {
    static const catalog::PasswordVerifier verifier = [] {
        auto made = catalog::PasswordVerifier::fromNewPassword(u"Master");
        EXPECT_TRUE(made);
        return made.value_or(catalog::PasswordVerifier());
    }();
    return verifier;
}

// Each Refusal holds a message, a window title and a flag that is true only for the mismatch
// refusal.
const Refusal kIncorrect{u"Password is incorrect."_qs, u"Sorry..."_qs, false};
const Refusal kDiffer{
    u"New password cannot be set. First entry field does not match second entry field. "
    u"Please re-type it."_qs,
    u"Sorry..."_qs, true};
const Refusal kTooLong{u"Passwords must be 10 characters or less."_qs, u"Error"_qs, false};
const Refusal kEmpty{u"You must type a password!"_qs, u"Error"_qs, false};

struct OkCase {
    const char* name;
    PasswordForm form;
    std::optional<Refusal> refusal;
    bool store;
};

// Lets gtest print a row by its name when a parameterised case fails.
void PrintTo(const OkCase& row, std::ostream* out) {
    *out << row.name;
}

class DecideOk : public ::testing::TestWithParam<OkCase> {};

TEST_P(DecideOk, RefusesOrGoesOnAsTheDialogMust) {
    const OkCase& c = GetParam();
    const OkDecision decision = decideOk(master(), c.form);
    EXPECT_EQ(decision.refusal, c.refusal);
    EXPECT_EQ(decision.storeNewPassword, c.store);
}

// The rows fix the order of checks. A wrong current password, compared with case, wins over
// everything, and the new fields are read only when the box is ticked. A mismatch comes before
// length, so "12345678901" against an empty field gives kDiffer. Ten characters pass and eleven do
// not, and only an accepted new password is stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideOk,
    ::testing::Values(
        OkCase{"WrongPassword", {u"master"_qs, false, {}, {}}, kIncorrect, false},
        OkCase{"WrongPasswordWhateverTheNewFieldsHold",
               {u"wrong"_qs, true, u"new"_qs, u"new"_qs},
               kIncorrect,
               false},
        OkCase{"EmptyPassword", {{}, false, {}, {}}, kIncorrect, false},
        OkCase{"RightPasswordOnly", {u"Master"_qs, false, {}, {}}, std::nullopt, false},
        OkCase{"NewFieldsIgnoredWhenNotTicked",
               {u"Master"_qs, false, u"a"_qs, u"b"_qs},
               std::nullopt,
               false},
        OkCase{"NewPasswordsDiffer", {u"Master"_qs, true, u"abc"_qs, u"abd"_qs}, kDiffer, false},
        OkCase{
            "NewPasswordsDifferInCase", {u"Master"_qs, true, u"Abc"_qs, u"abc"_qs}, kDiffer, false},
        OkCase{"DifferenceComesBeforeLength",
               {u"Master"_qs, true, u"12345678901"_qs, u""_qs},
               kDiffer,
               false},
        OkCase{"ElevenCharacters",
               {u"Master"_qs, true, u"12345678901"_qs, u"12345678901"_qs},
               kTooLong,
               false},
        OkCase{"TenCharacters",
               {u"Master"_qs, true, u"1234567890"_qs, u"1234567890"_qs},
               std::nullopt,
               true},
        OkCase{"BothEmpty", {u"Master"_qs, true, {}, {}}, kEmpty, false},
        OkCase{"OneCharacter", {u"Master"_qs, true, u"x"_qs, u"x"_qs}, std::nullopt, true}),
    [](const ::testing::TestParamInfo<OkCase>& row) { return row.param.name; });

}  // namespace
}  // namespace kob::protection
