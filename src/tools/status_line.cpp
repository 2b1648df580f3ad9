#include "tools/status_line.h"

#include <ostream>
#include <utility>

namespace kob::tools {
namespace {

constexpr qint64 kRedrawMilliseconds = 100;
const QString kEllipsis = QStringLiteral("...");
// Less of a path than this says nothing.
constexpr int kLeastDetailColumns = 12;

// East Asian wide and full-width characters (the blocks terminals draw two
// cells wide).
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

int columnsOf(char32_t c) {
    const auto category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
        category == QChar::Other_Format) {
        return 0;
    }
    return isWide(c) ? 2 : 1;
}

// The character that starts at `at` and how many code units it takes.
std::pair<char32_t, qsizetype> characterAt(QStringView text, qsizetype at) {
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    }
    return {c.unicode(), 1};
}

// The character that ends just before `end`, and its code units.
std::pair<char32_t, qsizetype> characterBefore(QStringView text, qsizetype end) {
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate()) {
        return {QChar::surrogateToUcs4(text[end - 2], c), 2};
    }
    return {c.unicode(), 1};
}

// The longest start of the text within the columns, as an index.
qsizetype startWithin(QStringView text, int columns) {
    int used = 0;
    for (qsizetype at = 0; at < text.size();) {
        const auto [c, units] = characterAt(text, at);
        used += columnsOf(c);
        if (used > columns) {
            return at;
        }
        at += units;
    }
    return text.size();
}

// The longest end of the text within the columns, as the index it starts at.
qsizetype endWithin(QStringView text, int columns) {
    int used = 0;
    for (qsizetype end = text.size(); end > 0;) {
        const auto [c, units] = characterBefore(text, end);
        used += columnsOf(c);
        if (used > columns) {
            return end;
        }
        end -= units;
    }
    return 0;
}

// Control characters would move the cursor or worse: shown as "?".
QString printable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control) {
            c = u'?';
        }
    }
    return out;
}

}  // namespace

int terminalColumns(QStringView text) {
    int columns = 0;
    for (qsizetype at = 0; at < text.size();) {
        const auto [c, units] = characterAt(text, at);
        columns += columnsOf(c);
        at += units;
    }
    return columns;
}

QString fitToColumns(QStringView text, int columns) {
    if (terminalColumns(text) <= columns) {
        return text.toString();
    }
    if (columns <= kEllipsis.size()) {
        return text.left(startWithin(text, columns)).toString();
    }
    const int room = columns - int(kEllipsis.size());
    // A third for the start, the rest for the end.
    const int startColumns = room / 3;
    const QStringView start = text.left(startWithin(text, startColumns));
    const int endColumns = room - terminalColumns(start);
    return start + kEllipsis + text.mid(endWithin(text, endColumns));
}

StatusLine::StatusLine(Console& console, bool quiet)
    : console_(console), columns_(quiet ? std::nullopt : console.statusColumns()) {}

StatusLine::~StatusLine() {
    clear();
}

bool StatusLine::due() const {
    return columns_ && (!drawn_ || sinceDrawn_.elapsed() >= kRedrawMilliseconds);
}

void StatusLine::show(const QString& lead, const QString& detail) {
    if (!due()) {
        return;
    }
    sinceDrawn_.start();
    // The last column stays free: a full line wraps on some terminals.
    const int room = *columns_ - 1;
    QString text = printable(lead);
    const int detailRoom = room - terminalColumns(text) - 1;
    if (!detail.isEmpty() && detailRoom >= kLeastDetailColumns) {
        text += u' ' + fitToColumns(printable(detail), detailRoom);
    } else {
        text = fitToColumns(text, room);
    }
    console_.err() << '\r' << text.toStdString() << "\033[K" << std::flush;
    drawn_ = true;
}

void StatusLine::clear() {
    if (drawn_) {
        console_.err() << "\r\033[K" << std::flush;
        drawn_ = false;
    }
}

}  // namespace kob::tools
