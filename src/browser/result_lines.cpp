/*
 * Keeps lines as one UTF-8 byte block in text_ plus ends_, the offset just past each line, so line
 * i runs from ends_[i-1] (or 0) to ends_[i]. Each append writes its bytes first and then pushes
 * the new size, which keeps ends_ ascending.
 */
#include "result_lines.h"

#include "platform/codepage.h"

namespace kob::browser {

void ResultLines::append(QByteArrayView prefix, QByteArrayView utf8) {
    text_.append(prefix);
    text_.append(utf8);
    ends_.push_back(text_.size());
}

void ResultLines::appendWindows1252(QByteArrayView prefix, QByteArrayView windows1252) {
    text_.append(prefix);
    for (const char byte : windows1252) {
        // Each mapped unit is encoded to UTF-8 by hand: one byte below 0x80, two below 0x800,
        // three otherwise; U+00E9 gives 0xC3 0xA9.
        const char16_t c = platform::windows1252Char(static_cast<unsigned char>(byte)).unicode();
        if (c < 0x80) {
            text_.append(static_cast<char>(c));
        } else if (c < 0x800) {
            const char pair[] = {static_cast<char>(0xC0 | (c >> 6)),
                                 static_cast<char>(0x80 | (c & 0x3F))};
            text_.append(pair, 2);
        } else {
            const char triple[] = {static_cast<char>(0xE0 | (c >> 12)),
                                   static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                   static_cast<char>(0x80 | (c & 0x3F))};
            text_.append(triple, 3);
        }
    }
    ends_.push_back(text_.size());
}

void ResultLines::append(const QString& line) {
    text_.append(line.toUtf8());
    ends_.push_back(text_.size());
}

void ResultLines::append(const ResultLines& lines) {
    // Incoming offsets are shifted by the bytes already held: with 10 bytes held, ends {3, 7}
    // become {13, 17}.
    const qsizetype base = text_.size();
    text_.append(lines.text_);
    for (const qsizetype end : lines.ends_) {  // grows geometrically, unlike an exact reserve
        ends_.push_back(base + end);
    }
}

void ResultLines::releaseSpare() {
    // Shrinks only when more than half the room is unused: 100 bytes in a capacity of 250 are
    // squeezed, in 200 kept.
    if (text_.capacity() > 2 * text_.size()) {
        text_.squeeze();
    }
    if (ends_.capacity() > 2 * ends_.size()) {
        ends_.shrink_to_fit();
    }
}

void ResultLines::clear() {
    text_.resize(0);  // keeps its memory for the next lines
    ends_.clear();
}

}  // namespace kob::browser
