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
        out.push_back(hitLineFirstCharacter(volume, hit, scan.encoding()));
    }
    return out;
}

TEST(HitOrigin, TheDriveLetterOrWhateverCharacterStartsTheLine) {
    EXPECT_EQ(firstCharacters("C:\\a\r\nD:\\a\r\n\xC3\xA9:\\a\r\n\xF0\x9F\x98\x80x a\r\n", u"a"_qs),
              (std::vector<QString>{u"C"_qs, u"D"_qs, u"\u00E9"_qs, u"\U0001F600"_qs}));
    // Not UTF-8: Windows-1252, one byte per character.
    EXPECT_EQ(firstCharacters("C:\\a\r\n\xE9:\\a\xFF\r\n", u"a"_qs),
              (std::vector<QString>{u"C"_qs, u"\u00E9"_qs}));
}

}  // namespace
}  // namespace kob::browser
