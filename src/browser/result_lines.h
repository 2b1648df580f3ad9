#pragma once
// Hit lines as the result list keeps them: UTF-8 text, line after line in one
// block, and where each line ends. Half a million lines cost their bytes and
// one offset each, against a string object, its header and twice the bytes
// for each line held as QString. Plain Qt Core, no windows.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace kob::browser {

class ResultLines {
public:
    qsizetype count() const { return std::ssize(ends_); }
    bool isEmpty() const { return ends_.empty(); }
    // The bytes of all lines together, and the room kept for them.
    qsizetype byteCount() const { return text_.size(); }
    qsizetype byteCapacity() const { return text_.capacity(); }

    // A line's UTF-8 bytes, valid until the lines change.
    QByteArrayView utf8(qsizetype index) const {
        const qsizetype start = index == 0 ? 0 : ends_[std::size_t(index - 1)];
        return QByteArrayView(text_).sliced(start, ends_[std::size_t(index)] - start);
    }
    QString line(qsizetype index) const { return QString::fromUtf8(utf8(index)); }

    // A line made of a UTF-8 prefix and UTF-8 text (taken as it is).
    void append(QByteArrayView prefix, QByteArrayView utf8);
    // A line made of a UTF-8 prefix and Windows-1252 text, stored as UTF-8.
    void appendWindows1252(QByteArrayView prefix, QByteArrayView windows1252);
    void append(const QString& line);
    void append(const ResultLines& lines);

    // Empties the lines, keeping the memory for the next ones.
    void clear();
    // Gives back the memory kept beyond what the lines hold, where it is more
    // than they hold.
    void releaseSpare();

private:
    QByteArray text_;
    std::vector<qsizetype> ends_;
};

}  // namespace kob::browser
