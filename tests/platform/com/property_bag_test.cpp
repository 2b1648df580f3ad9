/*
 * Checks `PropertyBag`, a store of `Variant` values by name. Names match ignoring case but keep
 * their first spelling and insertion order. `read` falls back to a default when a name is missing
 * and converts a stored value to the default's type. `write` with a default leaves a value out
 * when it equals that default. A by-reference `Variant` is stored as the value it points at,
 * copied at the moment of writing.
 */
#include "platform/com/property_bag.h"

#include <gtest/gtest.h>

namespace kob::com {
namespace {

TEST(PropertyBag, NamesAreMatchedIgnoringCaseAndKeepTheirFirstSpellingAndOrder) {
    PropertyBag bag;
    ASSERT_EQ(bag.write(u"FilePath", Variant::fromString(u"C:\\"_qs)), S_OK);
    ASSERT_EQ(bag.write(u"listindex", Variant::fromInt32(3)), S_OK);
    // Overwrites the "FilePath" entry in place, so `names` still shows the first spelling and
    // position.
    ASSERT_EQ(bag.write(u"FILEPATH", Variant::fromString(u"D:\\"_qs)), S_OK);

    EXPECT_EQ(bag.names(), (QStringList{u"FilePath"_qs, u"listindex"_qs}));
    EXPECT_EQ(bag.value(u"filepath"), Variant::fromString(u"D:\\"_qs));
    EXPECT_EQ(bag.value(u"ListIndex"), Variant::fromInt32(3));
    EXPECT_TRUE(bag.contains(u"LISTINDEX"));
    EXPECT_TRUE(bag.remove(u"LiStInDeX"));
    // `remove` reports whether anything was removed, so the second call gives false.
    EXPECT_FALSE(bag.remove(u"listindex"));
    EXPECT_EQ(bag.size(), 1);
}

TEST(PropertyBag, ReadingGivesTheDefaultForAMissingPropertyAndConvertsToItsType) {
    PropertyBag bag;
    bag.write(u"Count", Variant::fromString(u" 42 "_qs));
    bag.write(u"Word", Variant::fromString(u"many"_qs));
    bag.write(u"Narrow", Variant::fromInt16(-1));

    struct Case {
        const char16_t* name;
        Variant defaultValue;
        HRESULT result;
        Variant expected;
    };
    // An empty default gives the stored value unconverted. " 42 " converts to 42 despite its
    // spaces. `Int16` -1 becomes `Int32` -1, bool true or the string "-1". "many" cannot become a
    // number, so `DISP_E_TYPEMISMATCH` is returned.
    const Case cases[] = {
        {u"missing", Variant::fromInt32(-1), S_OK, Variant::fromInt32(-1)},
        {u"MISSING", Variant(), S_OK, Variant()},
        {u"count", Variant::fromInt32(0), S_OK, Variant::fromInt32(42)},
        {u"count", Variant(), S_OK, Variant::fromString(u" 42 "_qs)},
        {u"narrow", Variant::fromInt32(0), S_OK, Variant::fromInt32(-1)},
        {u"narrow", Variant::fromBool(false), S_OK, Variant::fromBool(true)},
        {u"narrow", Variant::fromString(QString()), S_OK, Variant::fromString(u"-1"_qs)},
        {u"word", Variant::fromInt32(7), DISP_E_TYPEMISMATCH, Variant::fromInt32(99)},
    };
    for (const Case& c : cases) {
        // Preset to 99 so a failing read can be seen to leave `out` untouched, as the "word" case
        // expects.
        Variant out = Variant::fromInt32(99);
        EXPECT_EQ(bag.read(c.name, c.defaultValue, out), c.result)
            << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(out, c.expected) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(PropertyBag, AValueEqualToItsDefaultIsLeftOut) {
    struct Case {
        Variant value;
        Variant defaultValue;
        bool written;
    };
    std::int32_t referenced = -1;
    QString text = u"C:\\"_qs;
    // Integers of different widths with one value count as equal, and a reference is compared by
    // what it points at. String comparison keeps case, so "c:\\" differs from "C:\\". A string
    // against a number, a bool against a number, or any value against an empty default count as
    // different and are written.
    const Case cases[] = {
        {Variant::fromInt32(-1), Variant::fromInt16(-1), false},
        {Variant::fromInt16(5), Variant::fromInt32(5), false},
        {Variant::byRef(&referenced), Variant::fromInt16(-1), false},
        {Variant::fromString(u"C:\\"_qs), Variant::fromString(u"C:\\"_qs), false},
        {Variant::byRef(&text), Variant::fromString(u"C:\\"_qs), false},
        {Variant::fromBool(true), Variant::fromBool(true), false},
        {Variant(), Variant(), false},
        {Variant::fromInt32(1), Variant::fromInt16(-1), true},
        {Variant::fromString(u"c:\\"_qs), Variant::fromString(u"C:\\"_qs), true},
        {Variant::fromString(u"1"_qs), Variant::fromInt32(1), true},
        {Variant::fromBool(true), Variant::fromInt16(-1), true},
        {Variant::fromInt32(0), Variant(), true},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        PropertyBag bag;
        // A prior value under another spelling shows that a value left out also removes the
        // existing entry, since `contains` must then be false.
        bag.write(u"listindex", Variant::fromInt32(77));
        // Written under "ListIndex" yet looked up as "listindex", which also exercises case-blind
        // matching.
        ASSERT_EQ(bag.write(u"ListIndex", c.value, c.defaultValue), S_OK) << index;
        EXPECT_EQ(bag.contains(u"listindex"), c.written) << index;
        Variant read;
        ASSERT_EQ(bag.read(u"listindex", c.defaultValue, read), S_OK) << index;
        // Reading with the same default gives the value back, in the default's type.
        Variant expected;
        ASSERT_EQ(c.value.dereference(expected), S_OK);
        if (!c.defaultValue.isEmpty()) {
            // For -1 against an `Int16` default, the expected value is -1 converted to `Int16`,
            // matching what `read` gives back.
            ASSERT_EQ(expected.changeType(c.defaultValue.vt(), expected), S_OK) << index;
        }
        EXPECT_EQ(read, expected) << index;
    }
}

TEST(PropertyBag, StoresTheValueAReferencePointsAtNeverTheReference) {
    PropertyBag bag;
    QString text = u"before"_qs;
    ASSERT_EQ(bag.write(u"Caption", Variant::byRef(&text)), S_OK);
    // Changed after the write; the bag must still hold "before", so the write copied the target.
    text = u"after"_qs;
    EXPECT_EQ(bag.value(u"Caption"), Variant::fromString(u"before"_qs));

    // A null reference is refused with `E_POINTER` and nothing is stored.
    EXPECT_EQ(bag.write(u"Broken", Variant::byRef(static_cast<QString*>(nullptr))), E_POINTER);
    EXPECT_FALSE(bag.contains(u"Broken"));
}

}  // namespace
}  // namespace kob::com
