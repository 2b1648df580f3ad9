#pragma once
// The words of one line of the runtime's text files (the registry file and
// window descriptions): bare words separated by blanks, and quoted strings in
// which \\, \", \n, \r, \t and \uXXXX stand for themselves, a line feed, a
// carriage return, a tab and one UTF-16 code unit.
//
// Internal to the component runtime.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace kob::com::detail {

struct Token {
    QString text;  // unescaped for a quoted string
    bool quoted = false;
};

// The tokens of a line; nothing when a quoted string is unterminated or holds
// an unknown escape, or a quote starts inside a bare word. `error` then says why.
std::optional<std::vector<Token>> splitTokens(QStringView line, QString& error);

// The text as a quoted string that splitTokens() reads back exactly.
QString quoted(QStringView text);

// The lines of a UTF-8 file (line feed or carriage return and line feed
// ended; a last line without an ending counts too); nothing when the bytes
// are not valid UTF-8.
std::optional<QStringList> decodeLines(QByteArrayView bytes);

// Whether the character may appear unescaped in a file line.
bool isControlCharacter(QChar c);

}  // namespace kob::com::detail
