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
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::optional<QString> ScramblePassword(QStringView password) {
    QString stored;
    stored.reserve(password.size());
    for (qsizetype i = 0; i < password.size(); ++i) {
        const int code = kob::platform::windows1252Code(password[i]);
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
    sodium_memzero(hash, sizeof hash);
    return verifier;
}

bool PasswordVerifier::verify(QStringView typed) const {
    if (typed.isEmpty() || secret_.isEmpty()) {
        return false;
    }
    if (isHash_) {
        if (!sodiumReady()) {
            return false;
        }
        const QByteArray plain = typed.toUtf8();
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
