/*
 * Checks the codec for system text. Decoding reads the input as UTF-8 only when all of it is valid
 * UTF-8; otherwise it reads every byte as Windows-1252. Encoding writes UTF-8 with no byte order
 * mark. isValidUtf8Text rejects overlong forms, surrogates, values past the Unicode range and
 * cut-off sequences. The Windows-1252 pair maps all 256 bytes to characters and back.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace kob::platform {
namespace {

TEST(SystemText, DecodesUtf8AndFallsBackToWindows1252) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"C:\\Docs\\plain.txt", u"C:\\Docs\\plain.txt"_qs},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"_qs},                      // UTF-8
        {"caf\xE9", u"caf\u00E9"_qs},                                    // Windows-1252
        {"\x80 \x9F \x81", u"\u20AC \u0178 \u0081"_qs},                  // the 0x80-0x9F range
        {"\xC3\xA9 and then \xE9", u"\u00C3\u00A9 and then \u00E9"_qs},  // one bad byte: whole file
    };
    for (const Case& c : cases) {
        // The hex dump names the failing case, because the raw bytes may not print readably.
        EXPECT_EQ(decodeSystemText(c.bytes), c.text) << c.bytes.toHex().constData();
    }
}

TEST(SystemText, EncodesUtf8WithoutByteOrderMark) {
    EXPECT_EQ(encodeSystemText(u"\u00E9t\u00E9"), QByteArray("\xC3\xA9t\xC3\xA9"));
}

TEST(SystemText, TellsValidUtf8) {
    // A 37-byte ASCII run puts each multibyte sequence, valid or broken, after and inside a long
    // stretch of plain bytes, not only at the start.
    const QByteArray longAscii(37, 'a');
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {longAscii, true},
        {longAscii + "\xE2\x82\xAC" + longAscii, true},
        {"\xF0\x9F\x98\x80", true},
        {longAscii + "\xC0\x80", false},  // overlong
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {longAscii + "\xE2\x82", false},  // cut short at the end
        {"\x80", false},                  // lone continuation byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8Text(c.bytes), c.valid) << c.bytes.toHex().constData();
    }
}

TEST(Windows1252, EveryByteHasACharacterAndBack) {
    // All 256 byte values must map to a character that maps back to the same value, so the two
    // functions are exact inverses over the byte range.
    for (int code = 0; code < 256; ++code) {
        const QChar c = windows1252Char(static_cast<unsigned char>(code));
        EXPECT_EQ(windows1252Code(c), code);
    }
    // A character with no Windows-1252 byte answers -1, not a substitute byte.
    EXPECT_EQ(windows1252Code(QChar(u'\u0101')), -1);
}

}  // namespace
}  // namespace kob::platform
