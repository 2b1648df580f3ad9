/*
 * Keeps master passwords in one of two stored forms: an old one where each character's
 * Windows-1252 code is lowered by its 1-based position plus kShiftAddend, and an Argon2id hash
 * string from libsodium. PasswordVerifier::fromStoredLine tells the forms apart by the hash prefix
 * and unscrambles the old one; fromNewPassword always makes a hash. verify reads a hash's cost
 * fields through costProblem before handing it to libsodium, and every libsodium call first passes
 * sodiumReady.
 */
#include "password.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>

#include "platform/codepage.h"

namespace kob::catalog {
namespace {

// Windows has one code for each stored character; a character the code page
// lacks reads as '?', as the system's conversion would give it.
int codeOf(QChar c) {
    const int code = kob::platform::windows1252Code(c);
    return code >= 0 ? code : u'?';
}

bool sodiumReady() {
    // The function-local static runs sodium_init once, even across threads, and remembers a
    // failure as well.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The cost fields of an Argon2 hash string "$argon2id$v=19$m=65536,t=2,p=1$...".
struct HashCost {
    unsigned long long memoryKiB = 0;
    unsigned long long passes = 0;
    unsigned long long lanes = 0;
};

std::optional<HashCost> costOf(QStringView hash) {
    const QList<QStringView> fields = hash.split(u'$');
    // "", "argon2id", "v=19", "m=..,t=..,p=..", salt, hash
    if (fields.size() < 4) {
        return std::nullopt;
    }
    HashCost cost;
    bool seenM = false;
    bool seenT = false;
    bool seenP = false;
    for (const QStringView part : fields[3].split(u',')) {
        // Each part must be one letter, "=", and at least one more character: "m=" or "mm=5"
        // refuse the whole string, and a repeated letter keeps its last value.
        if (part.size() < 3 || part[1] != u'=') {
            return std::nullopt;
        }
        bool ok = false;
        // toULongLong fails on non-digits and on values beyond unsigned long long.
        const unsigned long long value = part.sliced(2).toULongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        switch (part[0].unicode()) {
            case u'm':
                cost.memoryKiB = value;
                seenM = true;
                break;
            case u't':
                cost.passes = value;
                seenT = true;
                break;
            case u'p':
                cost.lanes = value;
                seenP = true;
                break;
            default:
                return std::nullopt;
        }
    }
    if (!seenM || !seenT || !seenP) {
        return std::nullopt;
    }
    return cost;
}

}  // namespace

std::optional<QString> ScramblePassword(QStringView password) {
    QString stored;
    stored.reserve(password.size());
    for (qsizetype i = 0; i < password.size(); ++i) {
        const int code = kob::platform::windows1252Code(password[i]);
        // Worked case: the third character (i = 2) with code c is stored as c − 3 − kShiftAddend;
        // a character outside the code page or a result below zero makes the whole password
        // unstorable.
        const int shifted = code - static_cast<int>(i + 1) - kShiftAddend;
        if (code < 0 || shifted < 0) {
            return std::nullopt;
        }
        stored.append(kob::platform::windows1252Char(static_cast<unsigned char>(shifted)));
    }
    return stored;
}

QString UnscramblePassword(QStringView stored) {
    QString password;
    password.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Reverses the shift. A stored character outside the code page counts as '?', and a code
        // above 255 is dropped, so the result can be shorter than the stored line.
        const int code = codeOf(stored[i]) + static_cast<int>(i + 1) + kShiftAddend;
        if (code > 255) {
            continue;
        }
        password.append(kob::platform::windows1252Char(static_cast<unsigned char>(code)));
    }
    return password;
}

bool isPasswordHash(QStringView line) {
    return line.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX));
}

std::optional<QString> newPasswordProblem(QStringView first, QStringView second) {
    if (first != second) {
        return QStringLiteral(
            "New password cannot be set. First entry field does not match second entry field. "
            "Please re-type it.");
    }
    // Counted in code points, so a character outside the Basic Multilingual Plane counts once
    // although it takes two UTF-16 units; a mismatch is reported before length, and emptiness
    // last.
    if (first.toUcs4().size() > kMaxPasswordLength) {
        return QStringLiteral("Passwords must be 10 characters or less.");
    }
    if (first.isEmpty()) {
        return QStringLiteral("You must type a password!");
    }
    return std::nullopt;
}

PasswordVerifier PasswordVerifier::fromStoredLine(QStringView line) {
    PasswordVerifier verifier;
    verifier.isHash_ = isPasswordHash(line);
    // A line without the hash prefix is taken as the old scrambled form and kept unscrambled in
    // memory.
    verifier.secret_ = verifier.isHash_ ? line.toString() : UnscramblePassword(line);
    return verifier;
}

std::optional<PasswordVerifier> PasswordVerifier::fromNewPassword(QStringView password) {
    if (!sodiumReady()) {
        return std::nullopt;
    }
    const QByteArray plain = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
            crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    PasswordVerifier verifier;
    verifier.secret_ = QString::fromLatin1(hash);
    verifier.isHash_ = true;
    // The local copy of the hash is cleared once it is in secret_.
    sodium_memzero(hash, sizeof hash);
    return verifier;
}

bool PasswordVerifier::verify(QStringView typed) const {
    if (typed.isEmpty() || secret_.isEmpty()) {
        return false;
    }
    if (isHash_) {
        // The cost fields are checked before libsodium runs, so a stored hash that asks for more
        // than the limits is refused rather than computed.
        if (!sodiumReady() || costProblem()) {
            return false;
        }
        const QByteArray plain = typed.toUtf8();
        // The hash string is ASCII, so Latin-1 gives its exact bytes.
        const QByteArray hash = secret_.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                        static_cast<unsigned long long>(plain.size())) == 0;
    }
    // An old password held in plain text: compare in constant time.
    const QByteArray expected = secret_.toUtf8();
    const QByteArray given = typed.toUtf8();
    return expected.size() == given.size() &&
           sodium_memcmp(expected.constData(), given.constData(),
                         static_cast<std::size_t>(expected.size())) == 0;
}

}  // namespace kob::catalog

namespace kob::catalog {

std::optional<QString> PasswordVerifier::costProblem() const {
    if (!isHash_) {
        return std::nullopt;
    }
    const std::optional<HashCost> cost = costOf(secret_);
    if (!cost) {
        return QStringLiteral("the stored password hash cannot be read");
    }
    // Lanes must equal kMaxVerifyLanes exactly, while passes and memory may take any value up to
    // their limits.
    if (cost->passes > kMaxVerifyOpsLimit || cost->memoryKiB > kMaxVerifyMemoryKiB ||
        cost->lanes != kMaxVerifyLanes) {
        return QStringLiteral(
                   "the stored password hash asks for %1 passes over %2 KiB in %3 lanes, more "
                   "than a check may take (at most %4 passes over %5 KiB in one lane); it was "
                   "not checked")
            .arg(cost->passes)
            .arg(cost->memoryKiB)
            .arg(cost->lanes)
            .arg(kMaxVerifyOpsLimit)
            .arg(kMaxVerifyMemoryKiB);
    }
    return std::nullopt;
}

}  // namespace kob::catalog
