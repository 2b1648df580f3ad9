#pragma once
// The catalogue search over one volume's bytes: every line that holds the
// search text, ignoring case by Unicode simple case folding, one hit per line,
// in the order of the lines. Plain C++ over Qt Core; no windows.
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
#include <vector>

namespace kob::browser {

enum class VolumeEncoding { Utf8, Windows1252 };

// A search text prepared once for all volumes while it does not change.
class SearchText {
public:
    explicit SearchText(QStringView text);
    const QString& text() const { return text_; }
    // ... prepared forms (case-folded code points, UTF-8 bytes, fast-path data)

private:
    QString text_;
};

// The part of the volume that one hit line shows: the line less its first
// character, as byte offsets into the volume.
struct HitSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

class VolumeScan {
public:
    // The bytes must stay alive and unchanged while the scan is used.
    explicit VolumeScan(QByteArrayView volume);

    VolumeEncoding encoding() const;

    // Finds up to maxHits further hits with this search text and appends them
    // to hits. Returns how many it found; fewer than maxHits means the volume
    // is done.
    int next(const SearchText& text, int maxHits, std::vector<HitSpan>& hits);

    bool done() const;
    // Bytes not yet consumed: after a hit, what follows its line.
    qsizetype remainingBytes() const;

    // The text of a hit, decoded by the volume's encoding.
    QString hitText(HitSpan hit) const;
};

}  // namespace kob::browser
