#include "name_pattern.h"

#include "text_compare.h"

namespace kob::platform {
namespace {

std::u32string foldedCodePoints(QStringView text) {
    const QList<uint> ucs4 = foldCase(text).toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

// Iterative wildcard match: on a mismatch, retry from just after the last '*'.
bool wildcardMatch(const std::u32string& pattern, const std::u32string& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::u32string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

NamePattern::NamePattern(QStringView patterns) {
    for (QStringView one : patterns.split(u';')) {
        one = one.trimmed();
        if (one.isEmpty()) {
            continue;
        }
        if (one == u"*.*") {
            one = u"*";  // every name, with or without a period
        }
        patterns_.push_back(foldedCodePoints(one));
    }
    if (patterns_.empty()) {
        patterns_.push_back(U"*");
    }
}

bool NamePattern::matches(QStringView name) const {
    const std::u32string folded = foldedCodePoints(name);
    for (const std::u32string& pattern : patterns_) {
        if (wildcardMatch(pattern, folded)) {
            return true;
        }
    }
    return false;
}

}  // namespace kob::platform
