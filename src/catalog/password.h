#pragma once
// The master password: how it is stored in the settings file's first line and
// how a typed password is checked against it.
//
// New passwords are stored as a salted Argon2id hash string. Files written by
// earlier versions store the password itself, shifted character by character
// (ScramblePassword); such a line still opens, and the next new password
// replaces it with a hash.

#include <QString>
#include <QStringView>
#include <optional>

namespace kob::catalog {

// The shift of earlier versions: stored code = code - (position + addend),
// on Windows-1252 codes, position counted from 1. The addend keeps every
// printable character of a 1 to 10 character password above the line-break
// codes, so the stored password stays one line.
inline constexpr int kShiftAddend = 7;

// The stored form of the shift. A character whose stored code would fall below
// 0 has no stored form, and nor does a character outside Windows-1252: then
// there is no result.
std::optional<QString> ScramblePassword(QStringView password);

// The inverse of ScramblePassword. A stored character whose code, raised by the
// shift, would pass 255 is dropped; the rest is decoded as usual.
QString UnscramblePassword(QStringView stored);

// What the program holds of the master password while it runs: what verifies
// a typed password, never written anywhere but line 1 of the settings file.
class PasswordVerifier {
public:
    // From the settings file's first line: a hash, or an old shifted password.
    static PasswordVerifier fromStoredLine(QStringView line);
    // Hashes a new password (slow by design: tens of milliseconds).
    // Empty when hashing failed (out of memory).
    static std::optional<PasswordVerifier> fromNewPassword(QStringView password);

    bool isSet() const { return !secret_.isEmpty(); }
    // Whether the typed password is the master password. An empty typed
    // password never is. A hash whose stored cost lies beyond what a check
    // may take (costProblem()) is never checked: every password is wrong.
    [[nodiscard]] bool verify(QStringView typed) const;
    // Why the stored hash is refused without a check, for a diagnostic, or
    // nothing. The hash carries its own cost; one edited to ask for hours of
    // work or gigabytes of memory per check must not be honoured, so only
    // costs up to libsodium's moderate limits are (see kMaxVerifyOpsLimit).
    std::optional<QString> costProblem() const;
    // The settings file's first line for a hashed password; empty for an old
    // one, whose line is only ever carried over as it stands in the file.
    QString hashLine() const { return isHash_ ? secret_ : QString(); }

private:
    QString secret_;  // the hash string, or the old password in plain text
    bool isHash_ = false;
};

bool isPasswordHash(QStringView line);

// The largest Argon2id cost a stored hash may ask for: libsodium's moderate
// limits (3 passes over 256 MiB), one lane. Hashes this program writes use
// the interactive limits, well below.
inline constexpr unsigned long long kMaxVerifyOpsLimit = 3;
inline constexpr unsigned long long kMaxVerifyMemoryKiB = 256 * 1024;
inline constexpr unsigned long long kMaxVerifyLanes = 1;

inline constexpr int kMaxPasswordLength = 10;

// Why a new password typed twice cannot be set, in the words the user is
// shown, or nothing when it can: both entries equal, 1 to 10 characters.
std::optional<QString> newPasswordProblem(QStringView first, QStringView second);

}  // namespace kob::catalog
