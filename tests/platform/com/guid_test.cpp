/*
 * Tests the GUID text form. toString writes the braced, upper-case 8-4-4-4-12 hexadecimal layout.
 * fromString reads that layout back in either case and refuses any other shape. GUIDs compare and
 * order by value.
 */
#include <gtest/gtest.h>

#include "platform/com/com_types.h"

namespace kob::com {
namespace {

TEST(Guid, WritesBracedUpperCaseHexadecimal) {
    const GUID guid{0x0E6A3F1C, 0x52B7, 0x4E0D, {0x9C, 0x8A, 0x3B, 0x1F, 0x2D, 0x4E, 0x5A, 0x61}};
    EXPECT_EQ(guid.toString(), QStringLiteral("{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61}"));
    EXPECT_EQ(GUID{}.toString(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

TEST(Guid, ReadsWhatItWritesInEitherCase) {
    // Zero, all ones, a well-known interface and a mixed pattern, so every digit position and both
    // letter cases round-trip.
    const GUID guids[] = {
        GUID{},
        IID_IDispatch,
        GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        GUID{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
    };
    for (const GUID& guid : guids) {
        const QString text = guid.toString();
        // Reading back must give the same GUID, whether the text is as written or lower-cased.
        EXPECT_EQ(GUID::fromString(text), guid) << text.toStdString();
        EXPECT_EQ(GUID::fromString(text.toLower()), guid) << text.toStdString();
    }
}

TEST(Guid, RejectsAnythingButTheBracedForm) {
    // Each text differs from a valid one in one way, named beside it. So fromString must check
    // braces, length, separator positions and every single digit, and may not accept signs, blanks
    // or digits outside ASCII.
    const char16_t* const texts[] = {
        u"",
        u"0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61",         // no braces
        u"{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61",        // no closing brace
        u"{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A6}",        // a digit short
        u"{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A612}",      // a digit long
        u"{0E6A3F1C+52B7-4E0D-9C8A-3B1F2D4E5A61}",       // wrong separator
        u"{0E6A3F1C-52B74-E0D-9C8A-3B1F2D4E5A61}",       // separator moved
        u"{0E6A3F1G-52B7-4E0D-9C8A-3B1F2D4E5A61}",       // not hexadecimal
        u"{+E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61}",       // a sign
        u"{ E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61}",       // a blank
        u"{0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A6\u0661}",  // a non-ASCII digit
        u"(0E6A3F1C-52B7-4E0D-9C8A-3B1F2D4E5A61)",       // wrong brackets
    };
    for (const char16_t* text : texts) {
        // The result converts to false when the text is refused.
        EXPECT_FALSE(GUID::fromString(QStringView(text))) << QString::fromUtf16(text).toStdString();
    }
}

TEST(Guid, OrdersAndComparesByValue) {
    // These differ only in the first field, which alone decides their order.
    const GUID low{1, 0, 0, {}};
    const GUID high{2, 0, 0, {}};
    EXPECT_LT(low, high);
    EXPECT_NE(low, high);
    EXPECT_EQ(low, (GUID{1, 0, 0, {}}));
    EXPECT_NE(IID_IUnknown, IID_IDispatch);
}

}  // namespace
}  // namespace kob::com
