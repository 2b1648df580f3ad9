#pragma once
// The catalogue search over one volume's bytes: every line that holds the
// search text, ignoring case by Unicode simple case folding, one hit per line,
// in the order of the lines. Plain C++ over Qt Core; no windows.
//
// A line holds the text when, decoded by the volume's encoding and case
// folded (QString::toCaseFolded), it contains the case-folded text. The
// volume's encoding is UTF-8 when the whole volume is valid UTF-8, else
// Windows-1252.
//
// Lines: a line starts just after a line feed (or at the start of the volume)
// and ends at the first carriage return or line feed after it (or at the end
// of the volume). An empty line is never a hit; the empty search text finds
// every other line. A search text that holds a carriage return or a line feed
// finds nothing, since no line holds one.
//
// A hit is reported as the line less its first character (the drive letter of
// a catalogue entry): "[title]" followed by it is what the result list shows.
//
// The scan is resumable: the caller runs it up to a number of hits, services
// its window, and resumes, possibly with a changed search text that applies
// from there on.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kob::browser {

enum class VolumeEncoding { Utf8, Windows1252 };

namespace detail {
struct SearchPlan;
}

// A search text prepared once for all volumes while it does not change: its
// case-folded form and how to find it fast in either encoding. Cheap to copy.
class SearchText {
public:
    explicit SearchText(QStringView text);
    const QString& text() const { return text_; }
    // What a case-folded line must contain to be a hit.
    const QString& foldedText() const;

private:
    friend class VolumeScan;
    QString text_;
    std::shared_ptr<const detail::SearchPlan> plan_;
};

// The part of the volume that one hit line shows: the line less its first
// character, as byte offsets into the volume.
struct HitSpan {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const HitSpan&, const HitSpan&) = default;
};

class VolumeScan {
public:
    // The bytes must stay alive and unchanged while the scan is used. Tells
    // the encoding at once (one pass over the bytes).
    explicit VolumeScan(QByteArrayView volume);

    VolumeEncoding encoding() const { return encoding_; }

    // Finds up to maxHits further hits with this search text and appends them
    // to hits. Returns how many it found; fewer than maxHits means the volume
    // is done. The next call goes on just after the last hit's line.
    int next(const SearchText& text, int maxHits, std::vector<HitSpan>& hits);

    bool done() const { return done_; }
    // Bytes not yet consumed: after a hit, what follows its line's end (its
    // carriage return or line feed included); 0 once the volume is done.
    qsizetype remainingBytes() const { return done_ ? 0 : volume_.size() - position_; }

    // The bytes of a hit as the volume holds them.
    QByteArrayView hitBytes(HitSpan hit) const { return volume_.sliced(hit.start, hit.length); }
    // The text of a hit, decoded by the volume's encoding.
    QString hitText(HitSpan hit) const;

private:
    struct Match {
        qsizetype start;
        qsizetype end;
    };

    int scanEveryLine(int maxHits, std::vector<HitSpan>& hits);
    int scanLineByLine(const detail::SearchPlan& plan, int maxHits, std::vector<HitSpan>& hits);
    template <typename Pattern>
    int scanPattern(const Pattern& pattern, int maxHits, std::vector<HitSpan>& hits);
    bool takeMatch(Match match, std::vector<HitSpan>& hits);
    void addHit(qsizetype lineStart, qsizetype lineEnd, std::vector<HitSpan>& hits) const;
    qsizetype nextLineStart(qsizetype from) const;
    bool lineHolds(qsizetype lineStart, qsizetype lineEnd, QStringView folded);
    bool holdsAnyOf(const std::vector<std::size_t>& foldsToAscii);

    QByteArrayView volume_;
    const std::uint8_t* data_;
    VolumeEncoding encoding_;
    // Where the scan goes on: the start of the volume, the end of the last
    // hit's line, or the start of a line.
    qsizetype position_ = 0;
    bool done_ = false;
    // Per character of CaseFoldingTable::nonAsciiFoldingToAscii(): 0 not yet
    // looked for, 1 absent, 2 present. Looked for once, when first needed.
    std::vector<std::uint8_t> foldsToAscii_;
    // A folded line, for scans that compare line by line.
    std::u16string foldedLine_;
};

}  // namespace kob::browser
