#include "platform/name_pattern.h"

#include <gtest/gtest.h>

namespace kob::platform {
namespace {

TEST(NamePattern, MatchesAsTheSystemDoes) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    };
    const Case cases[] = {
        {u"*.kobt", u"Backup 3.kobt", true},
        {u"*.kobt", u"X.KOBT", true},
        {u"*.kobt", u"Backup.kobd", false},
        {u"*.kobt", u"Backup.kobt.tmp", false},
        {u"*.kobt;*.kobd", u"Backup.kobd", true},
        {u"*.kobt; *.kobd", u"Backup.kobd", true},
        {u"*.*", u"README", true},
        {u"*.*", u"a.b.c", true},
        {u"?.txt", u"a.txt", true},
        {u"?.txt", u"ab.txt", false},
        {u"[ab].txt", u"a.txt", false},
        {u"[ab].txt", u"[AB].TXT", true},
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b*c", u"aXXbYY", false},
        {u"*\u00C9T\u00C9*", u"\u00E9t\u00E9.doc", true},
        {u"", u"anything", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamePattern(QStringView(c.pattern)).matches(QStringView(c.name)), c.matches)
            << QString::fromUtf16(c.pattern).toStdString() << " / "
            << QString::fromUtf16(c.name).toStdString();
    }
}

}  // namespace
}  // namespace kob::platform
