// The first character a hit line leaves out, in both volume encodings.
#include "browser/hit_origin.h"

#include <gtest/gtest.h>

#include <vector>

namespace kob::browser {
namespace {

std::vector<QString> firstCharacters(const QByteArray& volume, const QString& text) {
    VolumeScan scan(volume);
    std::vector<HitSpan> hits;
    scan.next(SearchText(text), 100, hits);
    std::vector<QString> out;
    for (const HitSpan& hit : hits) {
        const QString first = hitLineFirstCharacter(volume, hit, scan.encoding());
        // What the window keeps of it: one unit, U+FFFD for anything else.
        EXPECT_EQ(hitLineFirstUnit(volume, hit, scan.encoding()),
                  first.size() == 1 ? first[0] : QChar(u'\uFFFD'))
            << first.toStdString();
        out.push_back(first);
    }
    return out;
}

TEST(HitOrigin, TheDriveLetterOrWhateverCharacterStartsTheLine) {
    EXPECT_EQ(firstCharacters("C:\\a\r\nD:\\a\r\n\xC3\xA9:\\a\r\n\xF0\x9F\x98\x80x a\r\n", u"a"_qs),
              (std::vector<QString>{u"C"_qs, u"D"_qs, u"\u00E9"_qs, u"\U0001F600"_qs}));
    // Not UTF-8: Windows-1252, one byte per character.
    EXPECT_EQ(firstCharacters("C:\\a\r\n\xE9:\\a\xFF\r\n", u"a"_qs),
              (std::vector<QString>{u"C"_qs, u"\u00E9"_qs}));
    // The first line, and lines among empty ones.
    EXPECT_EQ(firstCharacters("aa\r\nC:\\x\r\n\n\r\nxa\r\n", u"a"_qs),
              (std::vector<QString>{u"a"_qs, u"x"_qs}));
}

}  // namespace
}  // namespace kob::browser
