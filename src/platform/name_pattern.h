#pragma once
// File-name patterns as the system reads them (not shell globbing):
// "*" matches any run of characters, "?" exactly one, "*.*" matches every
// name with or without a period, brackets are ordinary characters, several
// patterns are separated by ";" and letter case is ignored.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "platform_export.h"

namespace kob::platform {

class KOB_PLATFORM_EXPORT NamePattern {
public:
    // "*.kobt;*.kobd". Blanks around each pattern are dropped; an empty
    // pattern list matches every name.
    explicit NamePattern(QStringView patterns);

    bool matches(QStringView name) const;

private:
    std::vector<std::u32string> patterns_;  // case-folded; "*.*" already turned into "*"
};

}  // namespace kob::platform
