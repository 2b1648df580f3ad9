/*
 * Checks NamePattern::matches against a table of pattern and name pairs, each row giving the
 * expected answer. The rows fix the rules: case is ignored, a pattern may list several
 * alternatives split by semicolons with optional spaces after them, brackets are plain characters,
 * and the dot and the wildcards behave as the second half of the table spells out.
 */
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
        // Wildcards beyond "*.*", as the system reads them.
        {u"*", u"README", true},
        {u"*", u"a.txt", true},
        {u"*.", u"README", true},
        {u"*.", u"a.txt", false},
        {u"*.", u"a.b.c", false},
        {u"b*.*", u"b", true},
        {u"b*.*", u"b.txt", true},
        {u"b*.*", u"bx.y", true},
        {u"b*.*", u"B.X.Y", true},
        {u"b*.*", u"ab.txt", false},
        {u"??.txt", u"a.txt", true},
        {u"??.txt", u"ab.txt", true},
        {u"??.txt", u"abc.txt", false},
        {u"??.txt", u".txt", true},
        {u"a?", u"a", true},
        {u"a?", u"ab", true},
        {u"a?", u"abc", false},
        {u"a?", u"a.b", false},
        {u"a?b", u"a.b", false},
        {u"README.", u"readme", true},
        {u"README.", u"README.txt", false},
        {u"a?.", u"ab", true},
        {u"a?.", u"ab.c", false},
        {u"*.kobt", u".kobt", true},
        {u"*.kobt", u"a.b.kobt", true},
        {u"*.kobt", u"akobt", false},
        {u"*.t?t", u"a.txt", true},
        {u"*.t?t", u"a.tt", false},
        {u"*.t?t", u"a.text", false},
        {u"*.txt", u"a.txt.bak", false},
        {u"*.tx*", u"a.b.text", false},
        {u"*.tx*", u"a.b.txt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamePattern(QStringView(c.pattern)).matches(QStringView(c.name)), c.matches)
            << QString::fromUtf16(c.pattern).toStdString() << " / "
            << QString::fromUtf16(c.name).toStdString();
    }
}

}  // namespace
}  // namespace kob::platform
