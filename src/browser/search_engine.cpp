#include "search_engine.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>

#include "browser/byte_search.h"
#include "browser/case_folding_table.h"
#include "platform/codepage.h"

namespace kob::browser {
namespace detail {

// Folded text matched against bytes that are one character each: any text
// in a Windows-1252 volume, ASCII text in a UTF-8 one. Exact: a position
// matches when each byte's folding equals the text's character there.
struct BytePattern {
    const std::array<char32_t, 256>* folding = nullptr;
    std::vector<char32_t> text;
    Probe probe;
    bool possible = true;  // false when some character of the text is no byte's folding

    qsizetype probedLength() const { return std::ssize(text); }
};

// Folded text matched against UTF-8 character by character: each character
// of the volume must be one of the characters that fold to the text's
// character there. The probe looks at a run of the text's characters whose
// variants all have one encoded length, so that the run has fixed byte
// offsets; a candidate is then checked exactly around it.
struct CodePointPattern {
    std::vector<char32_t> text;  // folded
    std::vector<std::vector<char32_t>> variants;
    qsizetype runFirst = 0;  // the run's first character
    qsizetype runBytes = 0;  // 0: no such run; lines are then compared one by one
    Probe probe;
    bool possible = true;

    qsizetype probedLength() const { return runBytes; }
};

struct SearchPlan {
    enum class Kind { Nothing, EveryLine, Patterns, LineByLine };
    Kind kind = Kind::Patterns;
    QString folded;
    BytePattern windows1252;
    bool asciiText = false;
    BytePattern ascii;  // when asciiText
    // The characters above ASCII (indices into nonAsciiFoldingToAscii()) that
    // fold to a character of the text: a UTF-8 volume holding one of them
    // needs the character-by-character pattern.
    std::vector<std::size_t> asciiHazards;
    CodePointPattern utf8;
};

}  // namespace detail

namespace {

// About 128 KiB, so that a piece read to tell its encoding is still in the
// cache when it is searched.
constexpr qsizetype kPieceBytes = 128 * 1024;

using detail::BytePattern;
using detail::CodePointPattern;
using detail::SearchPlan;

bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 character that starts with this byte, in a volume
// known to be valid UTF-8.
qsizetype utf8Length(std::uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

char32_t decodeUtf8(const std::uint8_t* bytes, qsizetype length) {
    switch (length) {
        case 1:
            return bytes[0];
        case 2:
            return char32_t(bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
        case 3:
            return char32_t(bytes[0] & 0x0Fu) << 12 | char32_t(bytes[1] & 0x3Fu) << 6 |
                   (bytes[2] & 0x3Fu);
        default:
            return char32_t(bytes[0] & 0x07u) << 18 | char32_t(bytes[1] & 0x3Fu) << 12 |
                   char32_t(bytes[2] & 0x3Fu) << 6 | (bytes[3] & 0x3Fu);
    }
}

std::vector<std::uint8_t> encodeUtf8(char32_t c) {
    if (c < 0x80) {
        return {static_cast<std::uint8_t>(c)};
    }
    if (c < 0x800) {
        return {static_cast<std::uint8_t>(0xC0 | (c >> 6)),
                static_cast<std::uint8_t>(0x80 | (c & 0x3F))};
    }
    if (c < 0x10000) {
        return {static_cast<std::uint8_t>(0xE0 | (c >> 12)),
                static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<std::uint8_t>(0x80 | (c & 0x3F))};
    }
    return {static_cast<std::uint8_t>(0xF0 | (c >> 18)),
            static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<std::uint8_t>(0x80 | (c & 0x3F))};
}

// The smallest byte test that every byte of the set passes.
ByteClass classOf(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return {0, 0};  // no byte to tell apart: every byte passes
    }
    std::uint8_t same = 0xFF;
    for (const std::uint8_t byte : bytes) {
        same = static_cast<std::uint8_t>(same & ~(byte ^ bytes.front()));
    }
    return {same, static_cast<std::uint8_t>(bytes.front() & same)};
}

// How often a byte turns up in catalogue entries, roughly, in tenths of a
// percent: the probe looks at the two positions of the text whose bytes are
// rarest, so that few places pass it by chance.
int byteWeight(std::uint8_t byte) {
    static constexpr std::array<int, 26> kLetters = {
        // a   b   c   d    e   f   g   h   i   j  k   l   m
        80, 15, 30, 40, 120, 22, 20, 50, 70, 2, 8, 40, 25,
        // n   o   p  q   r   s   t   u   v   w   x  y  z
        70, 75, 20, 1, 60, 65, 90, 30, 10, 15, 3, 20, 2};
    if (byte >= 'a' && byte <= 'z') {
        return kLetters[byte - 'a'];
    }
    if (byte >= 'A' && byte <= 'Z') {
        return kLetters[byte - 'A'] / 3 + 1;
    }
    if (byte >= '0' && byte <= '9') {
        return 40;
    }
    switch (byte) {
        case '\\':
            return 150;
        case ' ':
            return 60;
        case '.':
        case '_':
        case '-':
            return 30;
        default:
            break;
    }
    if (byte < 0x80) {
        return 5;
    }
    if (byte < 0xC0) {
        return 15;  // continuation bytes
    }
    return byte == 0xC3 || byte == 0xD0 || byte == 0xD1 ? 50 : 5;
}

int classWeight(ByteClass byteClass) {
    int weight = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (byteClass.matches(static_cast<std::uint8_t>(byte))) {
            weight += byteWeight(static_cast<std::uint8_t>(byte));
        }
    }
    return weight;
}

// The probe on the two rarest positions of a pattern (the one position of a
// one-byte pattern).
Probe probeOf(const std::vector<ByteClass>& classes) {
    std::vector<int> weights;
    weights.reserve(classes.size());
    for (const ByteClass byteClass : classes) {
        weights.push_back(classWeight(byteClass));
    }
    const auto rarest = [&](qsizetype skipped) {
        qsizetype best = -1;
        for (qsizetype i = 0; i < std::ssize(weights); ++i) {
            if (i != skipped &&
                (best < 0 || weights[std::size_t(i)] < weights[std::size_t(best)])) {
                best = i;
            }
        }
        return best;
    };
    const qsizetype first = rarest(-1);
    const qsizetype second = classes.size() > 1 ? rarest(first) : first;
    return {first, classes[std::size_t(first)], second, classes[std::size_t(second)]};
}

BytePattern bytePatternOf(const std::vector<char32_t>& text,
                          const std::array<char32_t, 256>& folding) {
    BytePattern pattern;
    pattern.folding = &folding;
    pattern.text = text;
    std::vector<ByteClass> classes;
    for (const char32_t c : text) {
        std::vector<std::uint8_t> bytes;
        for (int byte = 0; byte < 256; ++byte) {
            if (folding[std::size_t(byte)] == c) {
                bytes.push_back(static_cast<std::uint8_t>(byte));
            }
        }
        if (bytes.empty()) {
            pattern.possible = false;
            return pattern;
        }
        classes.push_back(classOf(bytes));
    }
    pattern.probe = probeOf(classes);
    return pattern;
}

CodePointPattern codePointPatternOf(const std::vector<char32_t>& text,
                                    const CaseFoldingTable& folding) {
    CodePointPattern pattern;
    pattern.text = text;
    // The encoded length shared by every variant of each character, or 0.
    std::vector<qsizetype> lengths;
    for (const char32_t c : text) {
        std::vector<char32_t> variants = folding.variantsOf(c);
        if (variants.empty()) {
            pattern.possible = false;
            return pattern;
        }
        const qsizetype length = std::ssize(encodeUtf8(variants.front()));
        const bool sameLength = std::all_of(variants.begin(), variants.end(), [&](char32_t v) {
            return std::ssize(encodeUtf8(v)) == length;
        });
        lengths.push_back(sameLength ? length : 0);
        pattern.variants.push_back(std::move(variants));
    }
    // The longest run of characters of fixed length, in bytes.
    qsizetype runStart = 0;
    qsizetype runBytes = 0;
    for (qsizetype i = 0; i < std::ssize(lengths); ++i) {
        if (lengths[std::size_t(i)] == 0) {
            runStart = i + 1;
            runBytes = 0;
            continue;
        }
        runBytes += lengths[std::size_t(i)];
        if (runBytes > pattern.runBytes) {
            pattern.runFirst = runStart;
            pattern.runBytes = runBytes;
        }
    }
    if (pattern.runBytes == 0) {
        return pattern;
    }
    std::vector<ByteClass> classes;
    for (qsizetype i = pattern.runFirst; classes.size() < std::size_t(pattern.runBytes); ++i) {
        const auto& variants = pattern.variants[std::size_t(i)];
        for (std::size_t byte = 0; byte < std::size_t(lengths[std::size_t(i)]); ++byte) {
            std::vector<std::uint8_t> bytes;
            for (const char32_t v : variants) {
                bytes.push_back(encodeUtf8(v)[byte]);
            }
            classes.push_back(classOf(bytes));
        }
    }
    pattern.probe = probeOf(classes);
    return pattern;
}

}  // namespace

SearchText::SearchText(QStringView text) : text_(text.toString()) {
    auto plan = std::make_shared<SearchPlan>();
    plan->folded = text_.toCaseFolded();
    const QString& folded = plan->folded;
    if (folded.contains(u'\r') || folded.contains(u'\n')) {
        plan->kind = SearchPlan::Kind::Nothing;
    } else if (folded.isEmpty()) {
        plan->kind = SearchPlan::Kind::EveryLine;
    } else {
        std::vector<char32_t> characters;
        bool wellFormed = true;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const QChar unit = folded[i];
            if (unit.isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate()) {
                characters.push_back(QChar::surrogateToUcs4(unit, folded[i + 1]));
                ++i;
            } else if (unit.isSurrogate()) {
                wellFormed = false;  // it can match half of a character: compared as UTF-16
                break;
            } else {
                characters.push_back(unit.unicode());
            }
        }
        if (!wellFormed) {
            plan->kind = SearchPlan::Kind::LineByLine;
        } else {
            const CaseFoldingTable& folding = CaseFoldingTable::instance();
            plan->windows1252 = bytePatternOf(characters, folding.windows1252ByteFolding());
            plan->asciiText = std::all_of(characters.begin(), characters.end(),
                                          [](char32_t c) { return c < 0x80; });
            if (plan->asciiText) {
                plan->ascii = bytePatternOf(characters, folding.asciiByteFolding());
                const auto& hazards = folding.nonAsciiFoldingToAscii();
                for (std::size_t i = 0; i < hazards.size(); ++i) {
                    if (std::find(characters.begin(), characters.end(),
                                  CaseFoldingTable::fold(hazards[i])) != characters.end()) {
                        plan->asciiHazards.push_back(i);
                    }
                }
            }
            plan->utf8 = codePointPatternOf(characters, folding);
        }
    }
    plan_ = std::move(plan);
}

const QString& SearchText::foldedText() const {
    return plan_->folded;
}

VolumeScan::VolumeScan(QByteArrayView volume)
    : volume_(volume),
      data_(reinterpret_cast<const std::uint8_t*>(volume.data())),
      scans_(&byteScans()) {
    for (qsizetype start = 0; start < volume_.size();) {
        const qsizetype end = start + kPieceBytes >= volume_.size()
                                  ? volume_.size()
                                  : nextLineStart(start + kPieceBytes);
        pieces_.push_back({end});
        start = end;
    }
}

VolumeEncoding VolumeScan::encoding() const {
    while (!encodingKnown_ && piecesValid_ < pieces_.size()) {
        const qsizetype start = pieceStart(piecesValid_);
        if (!platform::isValidUtf8Text(volume_.sliced(start, pieces_[piecesValid_].end - start))) {
            encoding_ = VolumeEncoding::Windows1252;
            break;
        }
        ++piecesValid_;
    }
    encodingKnown_ = true;
    return encoding_;
}

int VolumeScan::next(const SearchText& text, int maxHits, std::vector<HitSpan>& hits) {
    if (done_ || maxHits <= 0) {
        return 0;
    }
    const SearchPlan& plan = *text.plan_;
    int found = encodingKnown_ ? 0 : searchWhileTellingEncoding(plan, maxHits, hits);
    for (; found < maxHits && piece_ < pieces_.size(); ++piece_) {
        found += searchPiece(plan, piece_, maxHits - found, hits);
        if (found == maxHits) {
            break;
        }
        position_ = pieces_[piece_].end;
    }
    if (found < maxHits) {
        done_ = true;
        position_ = volume_.size();
    }
    return found;
}

// The first search of a volume tells its encoding on the way: each piece is
// checked and then searched as UTF-8 while it is still in the cache. The hits
// hold only when the whole volume is UTF-8; else they are dropped and the
// search starts again as Windows-1252.
int VolumeScan::searchWhileTellingEncoding(const SearchPlan& plan, int maxHits,
                                           std::vector<HitSpan>& hits) {
    const std::size_t hitsBefore = hits.size();
    const qsizetype positionBefore = position_;
    const std::size_t pieceBefore = piece_;
    int found = 0;
    for (; piecesValid_ < pieces_.size(); ++piecesValid_) {
        const std::size_t piece = piecesValid_;
        const qsizetype start = pieceStart(piece);
        if (!platform::isValidUtf8Text(volume_.sliced(start, pieces_[piece].end - start))) {
            encoding_ = VolumeEncoding::Windows1252;
            break;
        }
        if (found < maxHits && piece >= piece_) {
            found += searchPiece(plan, piece, maxHits - found, hits);
            if (found < maxHits) {
                position_ = pieces_[piece].end;
                piece_ = piece + 1;
            }
        }
    }
    encodingKnown_ = true;
    if (encoding_ == VolumeEncoding::Windows1252) {
        hits.resize(hitsBefore);
        position_ = positionBefore;
        piece_ = pieceBefore;
        return 0;
    }
    return found;
}

// Searches from position_ to the end of the piece that holds it.
int VolumeScan::searchPiece(const SearchPlan& plan, std::size_t piece, int maxHits,
                            std::vector<HitSpan>& hits) {
    const qsizetype end = pieces_[piece].end;
    switch (plan.kind) {
        case SearchPlan::Kind::Nothing:
            return 0;
        case SearchPlan::Kind::EveryLine:
            return scanLines(nullptr, end, maxHits, hits);
        case SearchPlan::Kind::LineByLine:
            return scanLines(&plan, end, maxHits, hits);
        case SearchPlan::Kind::Patterns:
            break;
    }
    if (encoding_ == VolumeEncoding::Windows1252) {
        return plan.windows1252.possible ? scanPattern(plan.windows1252, end, maxHits, hits) : 0;
    }
    // ASCII text is compared byte by byte where no character above ASCII
    // can match one of its letters. The character-by-character pattern is
    // exact everywhere and, with a run of two bytes or more, about as quick:
    // then the piece need not be looked through for such characters.
    if (plan.asciiText &&
        (plan.asciiHazards.empty() ||
         (plan.utf8.runBytes < 2 && !pieceHoldsAnyOf(piece, plan.asciiHazards)))) {
        return scanPattern(plan.ascii, end, maxHits, hits);
    }
    if (!plan.utf8.possible) {
        return 0;
    }
    return plan.utf8.runBytes > 0 ? scanPattern(plan.utf8, end, maxHits, hits)
                                  : scanLines(&plan, end, maxHits, hits);
}

QString VolumeScan::hitText(HitSpan hit) const {
    const QByteArrayView bytes = hitBytes(hit);
    if (encoding() == VolumeEncoding::Windows1252) {
        return platform::decodeWindows1252(bytes);
    }
    // A byte-order mark is a character of the entry here, never a header.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Every non-empty line up to `end` (plan null), or every one whose folding
// holds the plan's folded text. Position_ is the start of the volume or of a
// line, or lies past the end of a line's text (at its carriage return or line
// feed, or between a carriage return and the next line feed): then the next
// line starts after a line feed.
int VolumeScan::scanLines(const SearchPlan* plan, qsizetype end, int maxHits,
                          std::vector<HitSpan>& hits) {
    qsizetype lineStart =
        position_ == 0 || data_[position_ - 1] == '\n' ? position_ : nextLineStart(position_);
    int found = 0;
    while (found < maxHits && lineStart < end) {
        const qsizetype lineEnd = scans_->findLineBreak(data_, lineStart, end);
        if (lineEnd > lineStart &&
            (plan == nullptr || lineHolds(lineStart, lineEnd, plan->folded))) {
            addHit(lineStart, lineEnd, hits);
            ++found;
            position_ = lineEnd;
        }
        lineStart = nextLineStart(lineEnd);
    }
    return found;
}

template <typename Pattern>
int VolumeScan::scanPattern(const Pattern& pattern, qsizetype end, int maxHits,
                            std::vector<HitSpan>& hits) {
    // Candidates whose probed bytes lie before the end.
    const qsizetype candidatesEnd = end - pattern.probedLength() + 1;
    int found = 0;
    qsizetype from = position_;
    while (found < maxHits) {
        const qsizetype candidate =
            scans_->findCandidate(data_, from, candidatesEnd, pattern.probe);
        if (candidate < 0) {
            break;
        }
        const std::optional<Match> match = matchAround(pattern, candidate, end);
        if (!match) {
            from = candidate + 1;
            continue;
        }
        found += takeMatch(*match, hits) ? 1 : 0;
        from = position_;
    }
    return found;
}

std::optional<VolumeScan::Match> VolumeScan::matchAround(const BytePattern& pattern,
                                                         qsizetype candidate,
                                                         qsizetype /*end*/) const {
    const auto& folding = *pattern.folding;
    qsizetype at = candidate;
    for (const char32_t c : pattern.text) {
        if (folding[data_[at++]] != c) {
            return std::nullopt;
        }
    }
    return Match{candidate, at};
}

// The run starts on a character: step back over the text's characters before
// it, then compare the whole text forwards, character by character.
std::optional<VolumeScan::Match> VolumeScan::matchAround(const CodePointPattern& pattern,
                                                         qsizetype candidate, qsizetype end) const {
    if (isContinuation(data_[candidate])) {
        return std::nullopt;
    }
    qsizetype start = candidate;
    for (qsizetype i = 0; i < pattern.runFirst; ++i) {
        if (start <= position_) {
            return std::nullopt;
        }
        --start;
        while (start > position_ && isContinuation(data_[start])) {
            --start;
        }
    }
    // An ASCII byte is a character of its own, and its folding tells at once
    // whether it matches: the common case, without decoding.
    const auto& asciiFolding = CaseFoldingTable::instance().asciiByteFolding();
    qsizetype at = start;
    for (std::size_t i = 0; i < pattern.variants.size(); ++i) {
        if (at >= end) {
            return std::nullopt;
        }
        if (data_[at] < 0x80) {
            if (asciiFolding[data_[at]] != pattern.text[i]) {
                return std::nullopt;
            }
            ++at;
            continue;
        }
        const auto& variants = pattern.variants[i];
        const qsizetype length = utf8Length(data_[at]);
        if (at + length > end || std::find(variants.begin(), variants.end(),
                                           decodeUtf8(data_ + at, length)) == variants.end()) {
            return std::nullopt;
        }
        at += length;
    }
    return Match{start, at};
}

// A match is a hit when it lies in a line's text: no line feed and no
// carriage return between the line's start and the match. Either way the
// scan goes on after it: after the hit's line, or at the next line.
bool VolumeScan::takeMatch(Match match, std::vector<HitSpan>& hits) {
    // The last line break before the match: a line feed starts its line, a
    // carriage return ends the line's text before the match.
    const qsizetype lastBreak = scans_->findLastLineBreak(data_, position_, match.start);
    qsizetype lineStart = -1;
    if (lastBreak >= 0) {
        lineStart = data_[lastBreak] == '\n' ? lastBreak + 1 : -1;
    } else if (position_ == 0 || data_[position_ - 1] == '\n') {
        lineStart = position_;
    }
    if (lineStart < 0) {
        position_ = nextLineStart(match.start);
        return false;
    }
    const qsizetype lineEnd = scans_->findLineBreak(data_, match.end, volume_.size());
    addHit(lineStart, lineEnd, hits);
    position_ = lineEnd;
    return true;
}

void VolumeScan::addHit(qsizetype lineStart, qsizetype lineEnd, std::vector<HitSpan>& hits) const {
    const qsizetype first =
        encoding_ == VolumeEncoding::Utf8 ? utf8Length(data_[lineStart]) : qsizetype(1);
    hits.push_back({lineStart + first, lineEnd - lineStart - first});
}

qsizetype VolumeScan::nextLineStart(qsizetype from) const {
    const void* lineFeed = std::memchr(data_ + from, '\n', std::size_t(volume_.size() - from));
    return lineFeed == nullptr ? volume_.size()
                               : static_cast<const std::uint8_t*>(lineFeed) - data_ + 1;
}

bool VolumeScan::lineHolds(qsizetype lineStart, qsizetype lineEnd, QStringView folded) {
    foldedLine_.clear();
    if (encoding_ == VolumeEncoding::Windows1252) {
        const auto& folding = CaseFoldingTable::instance().windows1252ByteFolding();
        for (qsizetype at = lineStart; at < lineEnd; ++at) {
            foldedLine_.push_back(static_cast<char16_t>(folding[data_[at]]));
        }
    } else {
        for (qsizetype at = lineStart; at < lineEnd;) {
            const qsizetype length = std::min(utf8Length(data_[at]), lineEnd - at);
            const char32_t c = CaseFoldingTable::fold(decodeUtf8(data_ + at, length));
            if (QChar::requiresSurrogates(c)) {
                foldedLine_.push_back(QChar::highSurrogate(c));
                foldedLine_.push_back(QChar::lowSurrogate(c));
            } else {
                foldedLine_.push_back(static_cast<char16_t>(c));
            }
            at += length;
        }
    }
    return QStringView(foldedLine_).contains(folded);
}

bool VolumeScan::pieceHoldsAnyOf(std::size_t piece, const std::vector<std::size_t>& foldsToAscii) {
    const auto& characters = CaseFoldingTable::instance().nonAsciiFoldingToAscii();
    Piece& checked = pieces_[piece];
    const qsizetype start = pieceStart(piece);
    for (const std::size_t i : foldsToAscii) {
        if (i >= 32) {
            return true;  // more than the bits tell: the exact way is always right
        }
        const std::uint32_t bit = std::uint32_t{1} << i;
        if ((checked.foldsToAsciiChecked & bit) == 0) {
            const std::vector<std::uint8_t> bytes = encodeUtf8(characters[i]);
            if (containsBytes(data_ + start, checked.end - start, bytes.data(),
                              std::ssize(bytes))) {
                checked.foldsToAsciiHeld |= bit;
            }
            checked.foldsToAsciiChecked |= bit;
        }
        if ((checked.foldsToAsciiHeld & bit) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kob::browser
