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
#include <optional>
#include <string>
#include <vector>

namespace kob::browser {

enum class VolumeEncoding { Utf8, Windows1252 };

struct ByteScans;

namespace detail {
struct BytePattern;
struct CodePointPattern;
struct SearchPlan;
}  // namespace detail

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

// One volume searched from start to end, in steps. Used from one thread at a
// time (even its const functions tell the encoding lazily).
class VolumeScan {
public:
    // The bytes must stay alive and unchanged while the scan is used.
    explicit VolumeScan(QByteArrayView volume);

    // Tells the encoding on first use (one pass over the bytes), unless the
    // first call of next() has done so already.
    VolumeEncoding encoding() const;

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
    // The volume is handled in pieces small enough to stay in the processor's
    // cache between telling their encoding and searching them. A piece ends
    // just after a line feed (or at the end), so no line and no UTF-8
    // character spans two pieces, and the whole is valid UTF-8 exactly when
    // every piece is.
    struct Piece {
        qsizetype end = 0;
        // Per character of CaseFoldingTable::nonAsciiFoldingToAscii() (bit
        // i): whether the piece was looked at for it, and whether it holds it.
        std::uint32_t foldsToAsciiChecked = 0;
        std::uint32_t foldsToAsciiHeld = 0;
    };
    struct Match {
        qsizetype start;
        qsizetype end;
    };

    int searchWhileTellingEncoding(const detail::SearchPlan& plan, int maxHits,
                                   std::vector<HitSpan>& hits);
    int searchPiece(const detail::SearchPlan& plan, std::size_t piece, int maxHits,
                    std::vector<HitSpan>& hits);
    int scanLines(const detail::SearchPlan* plan, qsizetype end, int maxHits,
                  std::vector<HitSpan>& hits);
    template <typename Pattern>
    int scanPattern(const Pattern& pattern, qsizetype end, int maxHits, std::vector<HitSpan>& hits);
    std::optional<Match> matchAround(const detail::BytePattern& pattern, qsizetype candidate,
                                     qsizetype end) const;
    std::optional<Match> matchAround(const detail::CodePointPattern& pattern, qsizetype candidate,
                                     qsizetype end) const;
    bool takeMatch(Match match, std::vector<HitSpan>& hits);
    void addHit(qsizetype lineStart, qsizetype lineEnd, std::vector<HitSpan>& hits) const;
    qsizetype nextLineStart(qsizetype from) const;
    bool lineHolds(qsizetype lineStart, qsizetype lineEnd, QStringView folded);
    bool pieceHoldsAnyOf(std::size_t piece, const std::vector<std::size_t>& foldsToAscii);
    qsizetype pieceStart(std::size_t piece) const {
        return piece == 0 ? 0 : pieces_[piece - 1].end;
    }

    QByteArrayView volume_;
    const std::uint8_t* data_;
    const ByteScans* scans_;
    std::vector<Piece> pieces_;
    // The encoding is told piece by piece: the pieces before this one are
    // valid UTF-8; the encoding is known once all are, or one is not.
    mutable std::size_t piecesValid_ = 0;
    mutable bool encodingKnown_ = false;
    mutable VolumeEncoding encoding_ = VolumeEncoding::Utf8;
    // Where the scan goes on: the start of the volume, the end of the last
    // hit's line, or the start of a line.
    qsizetype position_ = 0;
    std::size_t piece_ = 0;  // the piece that holds position_
    bool done_ = false;
    // A folded line, for scans that compare line by line.
    std::u16string foldedLine_;
};

}  // namespace kob::browser
