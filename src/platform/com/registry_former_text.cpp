/*
 * Reads the former line-based registry text into a Registry. The bytes are decoded as UTF-8 in one
 * piece and split into lines, and each line is trimmed. The first line must be the header. After
 * that, each line is a blank, a "#" comment, a key line or a value line. A key line sets the key
 * that the value lines after it go into. A value line is matched by a pattern and then passed
 * through unescaped(). Any problem returns damagedRegistry() naming the line, and `out` is
 * replaced only after every line has been read.
 */
#include "registry_former_text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include "registry.h"

namespace kob::com::detail {
namespace {

// The text of a quoted string of the former format without its quotes: \\,
// \", \n, \r, \t and \uXXXX are escapes. Nothing for an unknown escape, with
// `problem` saying which.
std::optional<QString> unescaped(QStringView quoted, QString& problem) {
    QString text;
    for (qsizetype at = 0; at < quoted.size(); ++at) {
        if (quoted[at] != u'\\') {
            text += quoted[at];
            continue;
        }
        const QChar escape = quoted[++at];  // the pattern never ends a string with one "\"
        // The escape letter's index in this list picks the character at the same index in the
        // second list: for "\n", the letter n is at index 2, which selects the line feed.
        const qsizetype found = QStringView(u"\\\"nrt").indexOf(escape);
        bool ok = found >= 0;
        if (ok) {
            text += QStringView(u"\\\"\n\r\t")[found];
        } else if (escape == u'u') {
            const QStringView digits = quoted.mid(at + 1, 4);
            ok = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                     return QStringView(u"0123456789abcdefABCDEF").contains(c);
                 });
            text += QChar(static_cast<char16_t>(digits.toUInt(nullptr, 16)));
            at += 4;
        }
        if (!ok) {
            problem = escape == u'u'
                          ? QStringLiteral("\\u must be followed by four hexadecimal digits")
                          : u"unknown escape \\" + QString(escape);
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace

Outcome damagedRegistry(const QString& source, const QString& where, const QString& reason) {
    // The message reads "The registry file SOURCE is damaged WHERE: REASON." and then tells the
    // user to move the file aside and register again.
    return Outcome::failure(REGDB_E_READREGDB,
                            u"The registry file " + source + u" is damaged " + where + u": " +
                                reason +
                                u". Move it aside and register the controls again with regsvr.");
}

Outcome readFormerRegistryText(QByteArrayView text, const QString& source, Registry& out) {
    // A stateless decoder converts the whole text in one call, and hasError() then reports any
    // invalid UTF-8 sequence anywhere in it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = decoder(text);
    if (decoder.hasError()) {
        return damagedRegistry(source, QStringLiteral("as a whole"),
                               QStringLiteral("it is not UTF-8 text"));
    }
    // string "NAME" "TEXT" or number "NAME" DIGITS, blanks between.
    static const QRegularExpression valueLine(QString::fromUtf16(
        uR"re(^(string|number)[ \t]+"((?:[^"\\]|\\.)*)"[ \t]+(?:"((?:[^"\\]|\\.)*)"|([0-9]+))$)re"));
    const QStringList lines = whole.split(u'\n');
    Registry registry;
    QString currentKey;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const auto damaged = [&](const QString& reason) {
            return damagedRegistry(source, u"at line " + QString::number(index + 1), reason);
        };
        const QString line = lines[index].trimmed();  // a line feed's carriage return too
        // Only the first line is held to the header, so a blank or comment line before it counts
        // as damage.
        if (index == 0) {
            if (line != QLatin1StringView(kFormerRegistryHeader)) {
                return damaged(u"the first line is not \"" +
                               QLatin1StringView(kFormerRegistryHeader) + u'"');
            }
        } else if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        } else if (line.startsWith(u"key ")) {
            // Everything after "key " is the path, so "key  A" with two blanks keeps a leading
            // blank, and isValidKeyPath() refuses it.
            currentKey = line.sliced(4);
            if (!Registry::isValidKeyPath(currentKey)) {
                return damaged(u"\"" + currentKey + u"\" is not a key path");
            }
            // Creating the key here keeps a key that has no value lines.
            registry.createKey(currentKey);
        } else if (const auto match = valueLine.match(line);
                   !match.hasMatch() || match.hasCaptured(3) != (match.captured(1) == u"string")) {
            // Reached when the pattern fails, or when the kind word disagrees with the data: group
            // 3 (quoted text) must be present exactly on string lines, so `number "N" "5"` is
            // refused.
            return damaged(QStringLiteral(
                "it is none of: key PATH, string \"NAME\" \"TEXT\", number \"NAME\" DIGITS"));
        } else {
            QString problem;
            const auto name = unescaped(match.capturedView(2), problem);
            // A number's digits are used as they stand, with no unescaping. Both calls report
            // through the same `problem`.
            const auto data = match.hasCaptured(3) ? unescaped(match.capturedView(3), problem)
                                                   : match.captured(4);
            if (!name || !data) {
                return damaged(problem);
            }
            if (currentKey.isEmpty()) {
                return damaged(QStringLiteral("a value before the first key"));
            }
            // Names are looked up ignoring case, so "A" and "a" in one key count as the same value
            // appearing twice.
            if (registry.value(currentKey, *name)) {
                return damaged(u"the value \"" + *name + u"\" appears twice");
            }
            bool ok = true;
            // The pattern allows only digits, so conversion fails only past 64 bits. 4294967296
            // converts but fails the bound below. String lines keep `number` at 0 with `ok` true.
            const qulonglong number = match.hasCaptured(4) ? data->toULongLong(&ok) : 0;
            if (!ok || number > 0xFFFFFFFFu) {
                return damaged(u"\"" + *data + u"\" is not a number from 0 to 4294967295");
            }
            registry.setValue(currentKey, *name,
                              match.hasCaptured(3)
                                  ? RegistryValue(*data)
                                  : RegistryValue(static_cast<std::uint32_t>(number)));
        }
    }
    // `out` is untouched on every failure above.
    out = std::move(registry);
    return Outcome::success();
}

}  // namespace kob::com::detail
