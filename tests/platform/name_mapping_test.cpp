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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsNameFromPosix(c.posix), c.windows) << c.posix.toHex().constData();
        EXPECT_EQ(posixNameFromWindows(c.windows), c.posix) << c.posix.toHex().constData();
    }
}

// Names that already hold the characters the mapping produces cannot be told
// apart from mapped ones; every other byte string comes back exactly.
bool holdsMappingCharacters(const QString& decoded) {
    for (const char32_t c : decoded.toUcs4()) {
        if (c >= 0xF001 && c <= 0xF0FF) {
            return true;
        }
    }
    return false;
}

TEST(NameMapping, RoundTripsRandomByteNames) {
    QRandomGenerator random(20261212);
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray name;
        const int length = 1 + random.bounded(12);
        for (int i = 0; i < length; ++i) {
            char byte = 0;
            while (byte == 0 || byte == '/') {
                byte = static_cast<char>(random.bounded(256));
            }
            name.append(byte);
        }
        if (holdsMappingCharacters(QString::fromUtf8(name))) {
            continue;
        }
        const QString windows = windowsNameFromPosix(name);
        ASSERT_FALSE(windows.contains(u'\\') || windows.contains(u'\n') || windows.contains(u'\r'))
            << name.toHex().constData();
        ASSERT_EQ(posixNameFromWindows(windows), name) << name.toHex().constData();
        ++checked;
    }
    EXPECT_GT(checked, 15000);
}

}  // namespace
}  // namespace kob::platform
