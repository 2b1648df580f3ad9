#pragma once
// File-name patterns as the system reads them, which is not shell globbing.
// Several patterns are separated by ";" (blanks around each are dropped),
// letter case is ignored, brackets are ordinary characters, and:
//
//   "*.*" (the whole pattern) and "*"  every name, with or without a period
//   "*" followed by "."                any run of characters, but never the
//                                      name's last period ("*.txt", "b*.*")
//   any other "*"                      any run of characters
//   "?"                                one character that is not a period, or
//                                      nothing at a period or the name's end
//                                      ("??.txt" matches "a.txt", "ab.txt")
//   "." before "?", "*" or at the end  a period, or nothing at the name's end
//                                      ("*." matches names without an
//                                      extension, "b*.*" matches "b")
//
// Patterns that name a fixed extension ("*.kobt") match exactly the names
// ending in it.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "platform_export.h"

namespace kob::platform {

class KOB_PLATFORM_EXPORT NamePattern {
public:
    // "*.kobt;*.kobd". An empty pattern list matches every name.
    explicit NamePattern(QStringView patterns);

    bool matches(QStringView name) const;

private:
    // Case-folded code points, the wildcards as values above the code point
    // range (see name_pattern.cpp).
    using Compiled = std::vector<char32_t>;
    std::vector<Compiled> patterns_;
};

}  // namespace kob::platform
