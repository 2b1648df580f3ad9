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
            if (i != skipped && (best < 0 || weights[std::size_t(i)] < weights[std::size_t(best)])) {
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

bool matchesAt(const BytePattern& pattern, const std::uint8_t* data, qsizetype at) {
    const auto& folding = *pattern.folding;
    for (const char32_t c : pattern.text) {
        if (folding[data[at++]] != c) {
            return false;
        }
    }
    return true;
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
      encoding_(platform::isValidUtf8Text(volume) ? VolumeEncoding::Utf8
                                                  : VolumeEncoding::Windows1252) {}

int VolumeScan::next(const SearchText& text, int maxHits, std::vector<HitSpan>& hits) {
    if (done_ || maxHits <= 0) {
        return 0;
    }
    const SearchPlan& plan = *text.plan_;
    int found = 0;
    switch (plan.kind) {
        case SearchPlan::Kind::Nothing:
            break;
        case SearchPlan::Kind::EveryLine:
            found = scanEveryLine(maxHits, hits);
            break;
        case SearchPlan::Kind::LineByLine:
            found = scanLineByLine(plan, maxHits, hits);
            break;
        case SearchPlan::Kind::Patterns:
            if (encoding_ == VolumeEncoding::Windows1252) {
                if (plan.windows1252.possible) {
                    found = scanPattern(plan.windows1252, maxHits, hits);
                }
            } else if (plan.asciiText && !holdsAnyOf(plan.asciiHazards)) {
                found = scanPattern(plan.ascii, maxHits, hits);
            } else if (plan.utf8.possible) {
                found = plan.utf8.runBytes > 0 ? scanPattern(plan.utf8, maxHits, hits)
                                               : scanLineByLine(plan, maxHits, hits);
            }
            break;
    }
    if (found < maxHits) {
        done_ = true;
        position_ = volume_.size();
    }
    return found;
}

QString VolumeScan::hitText(HitSpan hit) const {
    const QByteArrayView bytes = hitBytes(hit);
    if (encoding_ == VolumeEncoding::Windows1252) {
        return platform::decodeWindows1252(bytes);
    }
    // A byte-order mark is a character of the entry here, never a header.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Position_ is the start of the volume or of a line, or lies past the end of
// a line's text (at its carriage return or line feed, or between a carriage
// return and the next line feed): then the next line starts after a line feed.
int VolumeScan::scanEveryLine(int maxHits, std::vector<HitSpan>& hits) {
    const qsizetype size = volume_.size();
    qsizetype lineStart =
        position_ == 0 || data_[position_ - 1] == '\n' ? position_ : nextLineStart(position_);
    int found = 0;
    while (found < maxHits && lineStart < size) {
        const qsizetype lineEnd = findLineBreak(data_, lineStart, size);
        if (lineEnd > lineStart) {
            addHit(lineStart, lineEnd, hits);
            ++found;
            position_ = lineEnd;
        }
        lineStart = nextLineStart(lineEnd);
    }
    return found;
}

int VolumeScan::scanLineByLine(const SearchPlan& plan, int maxHits, std::vector<HitSpan>& hits) {
    const qsizetype size = volume_.size();
    qsizetype lineStart =
        position_ == 0 || data_[position_ - 1] == '\n' ? position_ : nextLineStart(position_);
    int found = 0;
    while (found < maxHits && lineStart < size) {
        const qsizetype lineEnd = findLineBreak(data_, lineStart, size);
        if (lineEnd > lineStart && lineHolds(lineStart, lineEnd, plan.folded)) {
            addHit(lineStart, lineEnd, hits);
            ++found;
            position_ = lineEnd;
        }
        lineStart = nextLineStart(lineEnd);
    }
    return found;
}

template <typename Pattern>
int VolumeScan::scanPattern(const Pattern& pattern, int maxHits, std::vector<HitSpan>& hits) {
    const qsizetype size = volume_.size();
    // Candidates whose probed bytes fit in the volume.
    const qsizetype end = size - pattern.probedLength() + 1;
    int found = 0;
    qsizetype from = position_;
    while (found < maxHits) {
        const qsizetype candidate = findCandidate(data_, from, end, pattern.probe);
        if (candidate < 0) {
            break;
        }
        std::optional<Match> match;
        if constexpr (std::is_same_v<Pattern, BytePattern>) {
            if (matchesAt(pattern, data_, candidate)) {
                match = Match{candidate, candidate + pattern.probedLength()};
            }
        } else {
            // The run starts on a character; step back over the characters
            // before it, then compare the whole text forwards.
            qsizetype start = candidate;
            bool aligned = !isContinuation(data_[candidate]);
            for (qsizetype i = 0; aligned && i < pattern.runFirst; ++i) {
                if (start <= position_) {
                    aligned = false;
                    break;
                }
                --start;
                while (start > position_ && isContinuation(data_[start])) {
                    --start;
                }
            }
            qsizetype at = start;
            for (std::size_t i = 0; aligned && i < pattern.variants.size(); ++i) {
                const qsizetype length = at < size ? utf8Length(data_[at]) : 0;
                if (length == 0 || at + length > size) {
                    aligned = false;
                    break;
                }
                const char32_t c = decodeUtf8(data_ + at, length);
                const auto& variants = pattern.variants[i];
                aligned = std::find(variants.begin(), variants.end(), c) != variants.end();
                at += length;
            }
            if (aligned) {
                match = Match{start, at};
            }
        }
        if (!match) {
            from = candidate + 1;
            continue;
        }
        if (takeMatch(*match, hits)) {
            ++found;
        }
        from = position_;
    }
    return found;
}

// A match is a hit when it lies in a line's text: no line feed and no
// carriage return between the line's start and the match. Either way the
// scan goes on after it: after the hit's line, or at the next line.
bool VolumeScan::takeMatch(Match match, std::vector<HitSpan>& hits) {
    const qsizetype size = volume_.size();
    const void* lastLineFeed = memrchr(data_ + position_, '\n', std::size_t(match.start - position_));
    qsizetype lineStart = -1;
    if (lastLineFeed != nullptr) {
        lineStart = static_cast<const std::uint8_t*>(lastLineFeed) - data_ + 1;
    } else if (position_ == 0 || data_[position_ - 1] == '\n') {
        lineStart = position_;
    }
    if (lineStart < 0 ||
        std::memchr(data_ + lineStart, '\r', std::size_t(match.start - lineStart)) != nullptr) {
        position_ = nextLineStart(match.start);
        return false;
    }
    const qsizetype lineEnd = findLineBreak(data_, match.end, size);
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

bool VolumeScan::holdsAnyOf(const std::vector<std::size_t>& foldsToAscii) {
    const auto& characters = CaseFoldingTable::instance().nonAsciiFoldingToAscii();
    foldsToAscii_.resize(characters.size());
    for (const std::size_t i : foldsToAscii) {
        if (foldsToAscii_[i] == 0) {
            const std::vector<std::uint8_t> bytes = encodeUtf8(characters[i]);
            foldsToAscii_[i] =
                containsBytes(data_, volume_.size(), bytes.data(), std::ssize(bytes)) ? 2 : 1;
        }
        if (foldsToAscii_[i] == 2) {
            return true;
        }
    }
    return false;
}

}  // namespace kob::browser
