#include "platform/name_mapping.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRandomGenerator>

namespace kob::platform {
namespace {

TEST(NameMapping, MapsWhatAWindowsNameCannotHold) {
    struct Case {
        QByteArray posix;
        QString windows;
    };
    const Case cases[] = {
        {"plain name.txt", u"plain name.txt"_qs},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"_qs},
        {"line\nbreak", u"line\uF00Abreak"_qs},
        {"cr\r", u"cr\uF00D"_qs},
        {"back\\slash", u"back\uF05Cslash"_qs},
        {"a:b*c?d\"e<f>g|h", u"a\uF03Ab\uF02Ac\uF03Fd\uF022e\uF03Cf\uF03Eg\uF07Ch"_qs},
        {"caf\xE9", u"caf\uF0E9"_qs},            // not UTF-8
        {"\xC3", u"\uF0C3"_qs},                  // cut-short sequence
        {"\xF0\x9F\x98\x80", u"\U0001F600"_qs},  // outside the BMP
        // Already one of the mapping's own characters (U+F022): byte by byte.
        {"Odd\xEF\x80\xA2", u"Odd\uF0EF\uF080\uF0A2"_qs},
        {"\xEF\x83\xBF", u"\uF0EF\uF083\uF0BF"_qs},  // U+F0FF
        {"\xEF\x80\x80", u"\uF000"_qs},              // U+F000 maps nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsNameFromPosix(c.posix), c.windows) << c.posix.toHex().constData();
        EXPECT_EQ(posixNameFromWindows(c.windows), c.posix) << c.posix.toHex().constData();
    }
}

// Every byte string comes back exactly, those that hold the mapping's own
// characters (U+F001 to U+F0FF, UTF-8 EF 80 81 to EF 83 BF) included.
TEST(NameMapping, RoundTripsRandomByteNames) {
    QRandomGenerator random(20261212);
    for (int round = 0; round < 20000; ++round) {
        QByteArray name;
        const int length = 1 + random.bounded(12);
        for (int i = 0; i < length; ++i) {
            if (random.bounded(6) == 0) {  // one of the mapping's own characters
                name.append('\xEF');
                name.append(static_cast<char>(0x80 + random.bounded(4)));
                name.append(static_cast<char>(0x80 + random.bounded(64)));
                continue;
            }
            char byte = 0;
            while (byte == 0 || byte == '/') {
                byte = static_cast<char>(random.bounded(256));
            }
            name.append(byte);
        }
        const QString windows = windowsNameFromPosix(name);
        ASSERT_FALSE(windows.contains(u'\\') || windows.contains(u'\n') || windows.contains(u'\r'))
            << name.toHex().constData();
        ASSERT_EQ(posixNameFromWindows(windows), name) << name.toHex().constData();
    }
}

}  // namespace
}  // namespace kob::platform
