/*
 * Splits lines of the runtime's text files into tokens and writes text back in the same quoted
 * form. decodeLines turns a UTF-8 buffer into lines without their endings. splitTokens walks one
 * line: blanks separate tokens, a quote starts a quoted string that readQuoted unescapes, and
 * anything else is a bare word. quoted() produces the escaped form that readQuoted turns back into
 * the same text.
 */
#include "text_tokens.h"

#include <QStringDecoder>

namespace kob::com::detail {
namespace {

// Only space and tab separate tokens; any other character, control characters included, belongs to
// a word.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Reads the quoted string that starts at line[at] (the opening quote).
std::optional<QString> readQuoted(QStringView line, qsizetype& at, QString& error) {
    QString text;
    // On entry `at` is the opening quote, so the loop starts one past it; on success `at` is left
    // just past the closing quote, where splitTokens checks for a following blank.
    for (++at; at < line.size(); ++at) {
        const QChar c = line[at];
        if (c == u'"') {
            ++at;
            return text;
        }
        if (c != u'\\') {
            text += c;
            continue;
        }
        // A backslash as the line's last character leaves the string open and ends in the
        // unclosed-string error below.
        if (++at == line.size()) {
            break;
        }
        switch (line[at].unicode()) {
            case u'\\':
                text += u'\\';
                break;
            case u'"':
                text += u'"';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u': {
                int code = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int digit = at + i < line.size() ? hexDigit(line[at + i]) : -1;
                    if (digit < 0) {
                        error = QStringLiteral("\\u must be followed by four hexadecimal digits");
                        return std::nullopt;
                    }
                    code = code * 16 + digit;
                }
                // Each escape gives one UTF-16 unit, so a character outside the basic plane needs
                // two escapes.
                text += QChar(static_cast<char16_t>(code));
                at += 4;
                break;
            }
            default:
                error = u"unknown escape \\" + QString(line[at]);
                return std::nullopt;
        }
    }
    error = QStringLiteral("a quoted string is not closed");
    return std::nullopt;
}

}  // namespace

std::optional<QStringList> decodeLines(QByteArrayView bytes) {
    // The whole buffer is decoded in one call, so any invalid sequence anywhere refuses the whole
    // file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    // For "a\r\nb\n" the split gives "a\r", "b", "" and the empty last entry is dropped before the
    // \r is chopped; an empty buffer gives one empty entry, which is dropped, leaving no lines.
    QStringList lines = text.split(u'\n');
    if (lines.back().isEmpty()) {
        lines.removeLast();  // the ending of the last line
    }
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

bool isControlCharacter(QChar c) {
    // True for the C0 codes and DEL. quoted() escapes these, giving tab, line feed and carriage
    // return their short escapes first.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

std::optional<std::vector<Token>> splitTokens(QStringView line, QString& error) {
    std::vector<Token> tokens;
    qsizetype at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        // An empty line, or one of blanks only, gives an empty token list rather than a failure.
        if (at == line.size()) {
            return tokens;
        }
        if (line[at] == u'"') {
            auto text = readQuoted(line, at, error);
            if (!text) {
                return std::nullopt;
            }
            // For "a"b this fails, while "a" b gives two tokens.
            if (at < line.size() && !isBlank(line[at])) {
                error = QStringLiteral("a quoted string must be followed by a blank");
                return std::nullopt;
            }
            // The quoted flag keeps "" (a quoted empty text) apart from no token at all, and lets
            // callers tell "x" from x.
            tokens.push_back({std::move(*text), true});
            continue;
        }
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at])) {
            // A quote can't begin inside a word, so ab"c is refused and a quote always starts a
            // token.
            if (line[at] == u'"') {
                error = QStringLiteral("a quote inside a word");
                return std::nullopt;
            }
            ++at;
        }
        tokens.push_back({line.mid(start, at - start).toString(), false});
    }
}

QString quoted(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
            case u'\\':
                out += u"\\\\";
                break;
            case u'"':
                out += u"\\\"";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            case u'\t':
                out += u"\\t";
                break;
            default:
                // A proper surrogate pair is copied as it stands, because UTF-8 can hold it;
                // testing i + 1 first keeps a high surrogate at the end from reading past the
                // text.
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    out += c;
                    out += text[++i];
                } else if (isControlCharacter(c) || c.isSurrogate()) {
                    // A lone surrogate would not survive UTF-8: it is kept as an escape.
                    out +=
                        u"\\u" + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
                } else {
                    // Blanks are copied as they are, because inside quotes they don't split
                    // tokens.
                    out += c;
                }
        }
    }
    out += u'"';
    return out;
}

}  // namespace kob::com::detail
