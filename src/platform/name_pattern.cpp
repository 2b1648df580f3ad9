#include "name_pattern.h"

#include "text_compare.h"

namespace kob::platform {
namespace {

// Wildcards, outside the range of code points.
constexpr char32_t kAnyRun = 0x110000;            // "*"
constexpr char32_t kRunBeforeLastDot = 0x110001;  // "*" before "."
constexpr char32_t kOneOrNone = 0x110002;         // "?"
constexpr char32_t kDotOrEnd = 0x110003;          // "." before "?", "*" or the end

std::u32string foldedCodePoints(QStringView text) {
    const QList<uint> ucs4 = foldCase(text).toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

std::vector<char32_t> compile(QStringView pattern) {
    if (pattern == u"*.*") {
        return {kAnyRun};  // every name, with or without a period
    }
    const std::u32string text = foldedCodePoints(pattern);
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t next = i + 1 < text.size() ? text[i + 1] : U'\0';
        switch (text[i]) {
            case U'*':
                out.push_back(next == U'.' ? kRunBeforeLastDot : kAnyRun);
                break;
            case U'?':
                out.push_back(kOneOrNone);
                break;
            case U'.':
                out.push_back(next == U'\0' || next == U'*' || next == U'?' ? kDotOrEnd : U'.');
                break;
            default:
                out.push_back(text[i]);
        }
    }
    return out;
}

// Whether the name matches: which pattern suffixes match which name suffixes,
// filled from the ends backwards one pattern position at a time, so at most
// (pattern + 1) × (name + 1) steps whatever the wildcards.
bool matchesCompiled(const std::vector<char32_t>& pattern, const std::u32string& name) {
    const std::size_t lastDot = name.rfind(U'.');
    // later[n]: the pattern after position p matches the name from n; row[n]: from p.
    std::vector<char> later(name.size() + 1, 0);
    std::vector<char> row(name.size() + 1, 0);
    later[name.size()] = 1;
    for (std::size_t p = pattern.size(); p-- > 0;) {
        for (std::size_t n = name.size() + 1; n-- > 0;) {
            const bool atEnd = n == name.size();
            const char32_t c = atEnd ? U'\0' : name[n];
            switch (pattern[p]) {
                case kAnyRun:
                    row[n] = later[n] || (!atEnd && row[n + 1]);
                    break;
                case kRunBeforeLastDot:
                    row[n] = later[n] || (!atEnd && n != lastDot && row[n + 1]);
                    break;
                case kOneOrNone:
                    row[n] = atEnd || c == U'.' ? later[n] : later[n + 1];
                    break;
                case kDotOrEnd:
                    row[n] = atEnd ? later[n] : c == U'.' && later[n + 1];
                    break;
                default:
                    row[n] = !atEnd && c == pattern[p] && later[n + 1];
            }
        }
        std::swap(later, row);
    }
    return later[0] != 0;
}

}  // namespace

NamePattern::NamePattern(QStringView patterns) {
    for (QStringView one : patterns.split(u';')) {
        one = one.trimmed();
        if (!one.isEmpty()) {
            patterns_.push_back(compile(one));
        }
    }
    if (patterns_.empty()) {
        patterns_.push_back({kAnyRun});
    }
}

bool NamePattern::matches(QStringView name) const {
    const std::u32string folded = foldedCodePoints(name);
    for (const Compiled& pattern : patterns_) {
        if (matchesCompiled(pattern, folded)) {
            return true;
        }
    }
    return false;
}

}  // namespace kob::platform
