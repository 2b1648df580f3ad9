/*
 * Turns argument lists into argument text and back, takes a command line apart into program and
 * argument text, and maps raw argument bytes to text reversibly. quoteArgument and splitArguments
 * apply the same backslash and quote rules in opposite directions, so splitting the output of
 * joinArguments gives back the list. argumentFromBytes and argumentToBytes share kRawBytePlane: a
 * byte that is not part of valid UTF-8 is carried as a private-use character and turned back into
 * that byte.
 */
#include "command_line.h"

#include "utf8.h"

namespace kob::platform {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// An empty argument is quoted so it survives as "" instead of vanishing between blanks. Newline
// and vertical tab are quoted too, though splitting treats only space and tab as separators.
bool needsQuotes(QStringView argument) {
    if (argument.isEmpty()) {
        return true;
    }
    for (const QChar c : argument) {
        if (isBlank(c) || c == u'"' || c == u'\n' || c == u'\v') {
            return true;
        }
    }
    return false;
}

qsizetype skipBlanks(QStringView text, qsizetype from) {
    while (from < text.size() && isBlank(text[from])) {
        ++from;
    }
    return from;
}

constexpr char32_t kRawBytePlane = 0xF000;

}  // namespace

QString quoteArgument(QStringView argument) {
    if (!needsQuotes(argument)) {
        return argument.toString();
    }
    QString quoted(u'"');
    qsizetype i = 0;
    while (i < argument.size()) {
        // Backslashes are counted as a run because their meaning depends on what follows: before
        // the closing quote they are doubled, before a literal quote doubled plus one, and
        // otherwise kept as they are.
        qsizetype backslashes = 0;
        while (i < argument.size() && argument[i] == u'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            // The closing quote follows: each backslash doubled stays a backslash.
            quoted += QString(backslashes * 2, u'\\');
            break;
        }
        if (argument[i] == u'"') {
            // For a\"b, the one backslash before the quote is written as three followed by the
            // quote, giving "a\\\"b". splitArguments reads those three as one backslash and a
            // literal quote.
            quoted += QString(backslashes * 2 + 1, u'\\');
        } else {
            quoted += QString(backslashes, u'\\');
        }
        quoted += argument[i];
        ++i;
    }
    quoted += u'"';
    return quoted;
}

QString joinArguments(const QStringList& arguments) {
    QString text;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += u' ';
        }
        text += quoteArgument(arguments[i]);
    }
    return text;
}

QStringList splitArguments(QStringView text) {
    QStringList arguments;
    QString current;
    // inArgument turns true at any non-blank, a quote included, so "" yields an empty argument.
    bool inArgument = false;
    bool inQuotes = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!inQuotes && isBlank(c)) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == u'\\') {
            qsizetype end = i;
            while (end < text.size() && text[end] == u'\\') {
                ++end;
            }
            const qsizetype count = end - i;
            if (end < text.size() && text[end] == u'"') {
                // Half the backslashes are kept; with an odd count the leftover one escapes the
                // quote, so three backslashes and a quote give one backslash and a literal quote.
                current += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++end;  // the quote is taken as it stands
                }
            } else {
                current += QString(count, u'\\');
            }
            i = end;
            continue;
        }
        if (c == u'"') {
            // Inside a quoted run, "" is one literal quote and the run goes on.
            if (inQuotes && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // An unclosed quote still ends the last argument at the end of the text.
    if (inArgument) {
        arguments << current;
    }
    return arguments;
}

std::optional<ProgramAndArguments> splitCommandLine(
    QStringView commandLine, const std::function<bool(const QString&)>& isProgram) {
    const qsizetype start = skipBlanks(commandLine, 0);
    if (start == commandLine.size()) {
        return std::nullopt;
    }
    // A quoted program runs to the next quote, or to the end if there is none. The text inside is
    // taken as it stands, without the backslash rules.
    if (commandLine[start] == u'"') {
        const qsizetype close = commandLine.indexOf(u'"', start + 1);
        const qsizetype programEnd = close < 0 ? commandLine.size() : close;
        const QString program = commandLine.sliced(start + 1, programEnd - start - 1).toString();
        if (!isProgram(program)) {
            return std::nullopt;
        }
        // min keeps the start within the text when the quote was never closed.
        const qsizetype rest =
            skipBlanks(commandLine, std::min(programEnd + 1, commandLine.size()));
        return ProgramAndArguments{program, commandLine.sliced(rest).toString()};
    }
    qsizetype wordStart = start;
    for (;;) {
        qsizetype wordEnd = wordStart;
        while (wordEnd < commandLine.size() && !isBlank(commandLine[wordEnd])) {
            ++wordEnd;
        }
        // Each candidate starts at the first word and grows by one word, keeping the blanks in
        // between. For C:\Program Files\a.exe x it tries C:\Program, then C:\Program Files\a.exe,
        // and x becomes the argument text.
        const QString candidate = commandLine.sliced(start, wordEnd - start).toString();
        if (isProgram(candidate)) {
            const qsizetype rest = skipBlanks(commandLine, wordEnd);
            return ProgramAndArguments{candidate, commandLine.sliced(rest).toString()};
        }
        wordStart = skipBlanks(commandLine, wordEnd);
        if (wordStart == commandLine.size()) {
            return std::nullopt;
        }
    }
}

QString argumentFromBytes(QByteArrayView bytes) {
    QString text;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A length of 0 means no valid UTF-8 sequence starts here, so that single byte b becomes
        // U+F000 + b; for example 0xFF becomes U+F0FF.
        const Utf8Step step = decodeUtf8Step(data + i, bytes.size() - i);
        if (step.length == 0) {
            text += QChar(static_cast<char16_t>(kRawBytePlane + data[i]));
            ++i;
        } else {
            text += QString::fromUcs4(&step.codePoint, 1);
            i += step.length;
        }
    }
    return text;
}

QByteArray argumentToBytes(QStringView argument) {
    QByteArray bytes;
    for (const char32_t codePoint : argument.toUcs4()) {
        // Only U+F080 to U+F0FF become single bytes again; every other code point is written as
        // UTF-8.
        if (codePoint >= kRawBytePlane + 0x80 && codePoint <= kRawBytePlane + 0xFF) {
            bytes.append(static_cast<char>(codePoint - kRawBytePlane));
        } else {
            appendUtf8(bytes, codePoint);
        }
    }
    return bytes;
}

}  // namespace kob::platform
