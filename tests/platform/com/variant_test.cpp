/*
 * Tests for Variant, a tagged value that holds a 16- or 32-bit integer, a boolean, a string or an
 * error code, or a pointer to storage of one of those types or to another Variant. The early tests
 * pin down each factory's type tag, the typed accessors and copying. The conversion tests feed
 * cases through expectConversions, which calls changeType and checks both the returned HRESULT and
 * the output. Later tests follow references before converting, convert a Variant into itself, copy
 * a referred value out with dereference, and write converted values through a reference with
 * assignThroughReference.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/variant_printer.h"

namespace kob::com {

namespace {

// One changeType case: the source, the target VARTYPE, the HRESULT it must return and the value it
// must produce. Failing cases give {} for that value, which is then never compared.
struct Conversion {
    Variant from;
    VARTYPE to;
    HRESULT result;
    Variant expected;  // when result succeeds
};

// Runs every case with an output that already holds the string "untouched". A success must replace
// it with exactly the expected value. A failure must leave it as it was, so a conversion that
// writes part of a result before failing is caught.
void expectConversions(const std::vector<Conversion>& cases) {
    for (const Conversion& c : cases) {
        // One call checks many cases, so each failure is labelled with the printed source value
        // and the target type number.
        SCOPED_TRACE(::testing::PrintToString(c.from) + " to vt " + std::to_string(c.to));
        const Variant untouched = Variant::fromString(QStringLiteral("untouched"));
        Variant out = untouched;
        EXPECT_EQ(c.from.changeType(c.to, out), c.result);
        EXPECT_EQ(out, SUCCEEDED(c.result) ? c.expected : untouched);
    }
}

// Shorthand for a string Variant built from a UTF-16 literal, so cases with blanks, signs or
// non-ASCII text read as they are stored.
Variant text(const char16_t* value) {
    return Variant::fromString(QString::fromUtf16(value));
}

// Each factory must set its VARTYPE, with VT_BYREF added for every byRef overload. isByRef and
// isEmpty must agree with that tag for every case listed.
TEST(Variant, FactoriesSetTheirType) {
    // Storage for the byRef cases; only their addresses are used.
    std::int16_t int16 = 0;
    std::int32_t int32 = 0;
    bool boolean = false;
    QString string;
    Variant variant;
    const std::pair<Variant, VARTYPE> cases[] = {
        {Variant(), VT_EMPTY},
        {Variant::fromInt16(1), VT_I2},
        {Variant::fromInt32(1), VT_I4},
        {Variant::fromBool(true), VT_BOOL},
        {Variant::fromString(QStringLiteral("x")), VT_BSTR},
        {Variant::fromError(DISP_E_PARAMNOTFOUND), VT_ERROR},
        {Variant::byRef(&int16), VT_BYREF | VT_I2},
        {Variant::byRef(&int32), VT_BYREF | VT_I4},
        {Variant::byRef(&boolean), VT_BYREF | VT_BOOL},
        {Variant::byRef(&string), VT_BYREF | VT_BSTR},
        {Variant::byRef(&variant), VT_BYREF | VT_VARIANT},
    };
    for (const auto& [value, type] : cases) {
        EXPECT_EQ(value.vt(), type);
        EXPECT_EQ(value.isByRef(), (type & VT_BYREF) != 0);
        EXPECT_EQ(value.isEmpty(), type == VT_EMPTY);
    }
}

// A typed accessor gives its value only when the Variant holds that very type, and nothing
// otherwise. A reference answers only through the matching *Ref accessor, with the pointer it was
// made from. Its value accessor gives nothing even though the storage holds 5.
TEST(Variant, AccessorsAnswerOnlyForTheirOwnType) {
    const Variant number = Variant::fromInt32(7);
    EXPECT_EQ(number.int32(), 7);
    EXPECT_FALSE(number.int16());
    EXPECT_FALSE(number.boolean());
    EXPECT_FALSE(number.string());
    EXPECT_FALSE(number.error());
    EXPECT_EQ(Variant::fromError(E_FAIL).error(), E_FAIL);

    std::int32_t target = 5;
    const Variant reference = Variant::byRef(&target);
    EXPECT_EQ(reference.int32Ref(), &target);
    EXPECT_EQ(reference.int16Ref(), nullptr);
    EXPECT_FALSE(reference.int32()) << "a reference is not its value";
}

// Reassigning the original after copying leaves the copy's string as it was, so a value copy does
// not follow later changes to its source. A copied reference holds the same pointer and compares
// equal to the original.
TEST(Variant, CopiesValuesAndSharesReferences) {
    Variant original = Variant::fromString(QStringLiteral("a"));
    const Variant copy = original;
    original = Variant::fromInt16(1);
    EXPECT_EQ(copy.string(), QStringLiteral("a"));

    QString storage = QStringLiteral("before");
    const Variant reference = Variant::byRef(&storage);
    const Variant referenceCopy = reference;
    EXPECT_EQ(referenceCopy.stringRef(), &storage);
    EXPECT_EQ(reference, referenceCopy);
}

// Widening from VT_I2 to VT_I4 succeeds. Narrowing to VT_I2 succeeds from -32768 to 32767 and
// returns DISP_E_OVERFLOW one step past either end. Any nonzero integer, -1 included, becomes
// true, and true becomes -1 in either width, the all-bits-set form of VARIANT_TRUE.
TEST(Variant, ConvertsBetweenNumbersAndBooleans) {
    expectConversions({
        {Variant::fromInt16(-5), VT_I4, S_OK, Variant::fromInt32(-5)},
        {Variant::fromInt16(-5), VT_I2, S_OK, Variant::fromInt16(-5)},
        {Variant::fromInt32(32767), VT_I2, S_OK, Variant::fromInt16(32767)},
        {Variant::fromInt32(-32768), VT_I2, S_OK, Variant::fromInt16(-32768)},
        {Variant::fromInt32(32768), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant::fromInt32(-32769), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant::fromInt32(0), VT_BOOL, S_OK, Variant::fromBool(false)},
        {Variant::fromInt32(7), VT_BOOL, S_OK, Variant::fromBool(true)},
        {Variant::fromInt16(-1), VT_BOOL, S_OK, Variant::fromBool(true)},
        {Variant::fromBool(true), VT_I2, S_OK, Variant::fromInt16(-1)},
        {Variant::fromBool(true), VT_I4, S_OK, Variant::fromInt32(-1)},
        {Variant::fromBool(false), VT_I4, S_OK, Variant::fromInt32(0)},
        {Variant::fromBool(true), VT_BOOL, S_OK, Variant::fromBool(true)},
    });
}

// Integers become plain decimal text with a minus sign but no plus sign. Booleans become "True" or
// "False". A string converted to VT_BSTR keeps its text, trailing blank included.
TEST(Variant, WritesNumbersAndBooleansAsText) {
    expectConversions({
        {Variant::fromInt32(-123), VT_BSTR, S_OK, text(u"-123")},
        {Variant::fromInt32(2147483647), VT_BSTR, S_OK, text(u"2147483647")},
        {Variant::fromInt16(42), VT_BSTR, S_OK, text(u"42")},
        {Variant::fromBool(true), VT_BSTR, S_OK, text(u"True")},
        {Variant::fromBool(false), VT_BSTR, S_OK, text(u"False")},
        {text(u"as it is "), VT_BSTR, S_OK, text(u"as it is ")},
    });
}

// Converting text to an integer type skips blanks and tabs on either side and accepts one leading
// sign and leading zeros. A value outside the target's range is DISP_E_OVERFLOW, even one far
// beyond 64 bits.
TEST(Variant, ReadsNumericText) {
    // Everything else is DISP_E_TYPEMISMATCH: empty or blank text, a blank or comma between
    // digits, an exponent, a doubled or lone sign, a lone point, two points, and trailing letters.
    // In the last case the trailing letters win over overflow, so an overlong number followed by
    // junk reports the junk.
    expectConversions({
        {text(u"42"), VT_I4, S_OK, Variant::fromInt32(42)},
        {text(u"  42\t "), VT_I4, S_OK, Variant::fromInt32(42)},
        {text(u"+7"), VT_I4, S_OK, Variant::fromInt32(7)},
        {text(u" -7"), VT_I2, S_OK, Variant::fromInt16(-7)},
        {text(u"007"), VT_I2, S_OK, Variant::fromInt16(7)},
        {text(u"2147483647"), VT_I4, S_OK, Variant::fromInt32(2147483647)},
        {text(u"-2147483648"), VT_I4, S_OK, Variant::fromInt32(-2147483647 - 1)},
        {text(u"2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
        {text(u"99999999999999999999999"), VT_I4, DISP_E_OVERFLOW, {}},
        {text(u"40000"), VT_I2, DISP_E_OVERFLOW, {}},
        {text(u"-32768"), VT_I2, S_OK, Variant::fromInt16(-32768)},
        {text(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"   "), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"1 2"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"1,000"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"1e3"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"--1"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"+"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"."), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"1.2.3"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(u"\u0664\u0662"), VT_I4, DISP_E_TYPEMISMATCH, {}},  // digits of another script
        {text(u"99999999999999999999999x"), VT_I4, DISP_E_TYPEMISMATCH, {}},
    });
}

// Text with a fraction rounds to the nearest integer, and a tie goes to the even one. So 0.5 gives
// 0, 1.5 and 2.5 give 2, 3.5 gives 4, and negatives mirror this. 2.500001 and 2.51 are past the
// tie and give 3. A missing whole part or fraction part is allowed, as in .6 and 5.
TEST(Variant, RoundsFractionsToTheNearestEvenInteger) {
    // The range is checked after rounding. 32767.4 rounds to 32767 and fits VT_I2, but 32767.5
    // ties to the even 32768 and overflows. -32768.5 ties to the even -32768 and fits, while
    // -32768.51 rounds to -32769 and overflows.
    expectConversions({
        {text(u"2.5"), VT_I4, S_OK, Variant::fromInt32(2)},
        {text(u"3.5"), VT_I4, S_OK, Variant::fromInt32(4)},
        {text(u"0.5"), VT_I4, S_OK, Variant::fromInt32(0)},
        {text(u"1.5"), VT_I4, S_OK, Variant::fromInt32(2)},
        {text(u"-2.5"), VT_I4, S_OK, Variant::fromInt32(-2)},
        {text(u"-3.5"), VT_I4, S_OK, Variant::fromInt32(-4)},
        {text(u"2.500001"), VT_I4, S_OK, Variant::fromInt32(3)},
        {text(u"2.49999"), VT_I4, S_OK, Variant::fromInt32(2)},
        {text(u"2.51"), VT_I4, S_OK, Variant::fromInt32(3)},
        {text(u"-0.4"), VT_I4, S_OK, Variant::fromInt32(0)},
        {text(u".5"), VT_I4, S_OK, Variant::fromInt32(0)},
        {text(u".6"), VT_I4, S_OK, Variant::fromInt32(1)},
        {text(u"5."), VT_I4, S_OK, Variant::fromInt32(5)},
        {text(u" 32767.4 "), VT_I2, S_OK, Variant::fromInt16(32767)},
        {text(u"32767.5"), VT_I2, DISP_E_OVERFLOW, {}},
        {text(u"-32768.5"), VT_I2, S_OK, Variant::fromInt16(-32768)},
        {text(u"-32768.51"), VT_I2, DISP_E_OVERFLOW, {}},
    });
}

// The words true and false are accepted in any case with blanks trimmed. Any other text is read as
// a number and is true when nonzero, before any rounding, so 0.4 is true. A number too large for
// any integer type is also true instead of overflowing. "yes", "Truth" and empty text are
// DISP_E_TYPEMISMATCH.
TEST(Variant, ReadsBooleanText) {
    expectConversions({
        {text(u"True"), VT_BOOL, S_OK, Variant::fromBool(true)},
        {text(u"false"), VT_BOOL, S_OK, Variant::fromBool(false)},
        {text(u" TRUE "), VT_BOOL, S_OK, Variant::fromBool(true)},
        {text(u"0"), VT_BOOL, S_OK, Variant::fromBool(false)},
        {text(u"-1"), VT_BOOL, S_OK, Variant::fromBool(true)},
        {text(u"0.0"), VT_BOOL, S_OK, Variant::fromBool(false)},
        {text(u"0.4"), VT_BOOL, S_OK, Variant::fromBool(true)},
        {text(u"99999999999999999999999"), VT_BOOL, S_OK, Variant::fromBool(true)},
        {text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {text(u"Truth"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {text(u""), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
    });
}

// VT_EMPTY becomes 0, false or empty text, converts to VT_EMPTY itself, but does not become
// VT_ERROR, and an integer cannot become VT_EMPTY. Among the targets here, an error converts only
// to VT_ERROR and VT_VARIANT, and an integer is refused as an error. VT_VARIANT gives back the
// source unchanged, a reference included. A VT_BYREF target and the type number 5 are
// DISP_E_BADVARTYPE.
TEST(Variant, ConvertsEmptyErrorsAndToVariant) {
    std::int32_t storage = 3;
    expectConversions({
        {Variant(), VT_I2, S_OK, Variant::fromInt16(0)},
        {Variant(), VT_I4, S_OK, Variant::fromInt32(0)},
        {Variant(), VT_BOOL, S_OK, Variant::fromBool(false)},
        {Variant(), VT_BSTR, S_OK, text(u"")},
        {Variant(), VT_EMPTY, S_OK, Variant()},
        {Variant(), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {Variant::fromInt32(1), VT_EMPTY, DISP_E_TYPEMISMATCH, {}},
        {Variant::fromError(E_FAIL), VT_ERROR, S_OK, Variant::fromError(E_FAIL)},
        {Variant::fromError(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::fromError(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::fromInt32(5), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {Variant::fromInt16(3), VT_VARIANT, S_OK, Variant::fromInt16(3)},
        {Variant::fromError(E_FAIL), VT_VARIANT, S_OK, Variant::fromError(E_FAIL)},
        {Variant::byRef(&storage), VT_VARIANT, S_OK, Variant::byRef(&storage)},
        {Variant::fromInt32(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
        {Variant::fromInt32(1), 5, DISP_E_BADVARTYPE, {}},
    });
}

// A reference is followed and its target converted under the same rules as a plain value, so 70000
// still overflows VT_I2 and " 12 " still reads as 12. A reference to a Variant is followed into
// that Variant, and once more if that Variant refers to plain storage, which gives 9 from deep. A
// referred Variant that itself refers to a Variant, or a Variant that refers to itself, is
// DISP_E_BADVARTYPE. A null pointer of each of the three kinds tried is E_POINTER.
TEST(Variant, FollowsReferencesBeforeConverting) {
    std::int16_t int16 = 300;
    std::int32_t int32 = 70000;
    bool boolean = true;
    QString string = QStringLiteral(" 12 ");
    Variant inner = Variant::fromInt16(7);
    std::int32_t deep = 9;
    Variant referring = Variant::byRef(&deep);
    Variant chained = Variant::byRef(&inner);
    Variant self;
    // Assigned after construction so that self holds its own address; converting it must stop with
    // an error instead of following the reference forever.
    self = Variant::byRef(&self);
    expectConversions({
        {Variant::byRef(&int16), VT_I4, S_OK, Variant::fromInt32(300)},
        {Variant::byRef(&int16), VT_BSTR, S_OK, text(u"300")},
        {Variant::byRef(&int32), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant::byRef(&int32), VT_I4, S_OK, Variant::fromInt32(70000)},
        {Variant::byRef(&string), VT_BSTR, S_OK, text(u" 12 ")},
        {Variant::byRef(&boolean), VT_BOOL, S_OK, Variant::fromBool(true)},
        {Variant::byRef(&boolean), VT_I4, S_OK, Variant::fromInt32(-1)},
        {Variant::byRef(&string), VT_I2, S_OK, Variant::fromInt16(12)},
        {Variant::byRef(&inner), VT_BSTR, S_OK, text(u"7")},
        {Variant::byRef(&referring), VT_I2, S_OK, Variant::fromInt16(9)},
        {Variant::byRef(&chained), VT_I2, DISP_E_BADVARTYPE, {}},
        {self, VT_I4, DISP_E_BADVARTYPE, {}},
        {Variant::byRef(static_cast<std::int16_t*>(nullptr)), VT_I4, E_POINTER, {}},
        {Variant::byRef(static_cast<std::int32_t*>(nullptr)), VT_I4, E_POINTER, {}},
        {Variant::byRef(static_cast<Variant*>(nullptr)), VT_I4, E_POINTER, {}},
    });
}

// changeType accepts its own source as the output, from text to a number and back. It must
// therefore take everything it needs from the source before it writes the output.
TEST(Variant, ConvertsIntoItself) {
    Variant value = Variant::fromString(QStringLiteral("12"));
    ASSERT_EQ(value.changeType(VT_I2, value), S_OK);
    EXPECT_EQ(value, Variant::fromInt16(12));
    ASSERT_EQ(value.changeType(VT_BSTR, value), S_OK);
    EXPECT_EQ(value, text(u"12"));
}

// dereference writes a copy of the referred value, so changing the storage afterwards leaves the
// copy alone. Given a plain value, it copies that value.
TEST(Variant, DereferencesToACopyOfTheValue) {
    QString storage = QStringLiteral("value");
    Variant copy;
    ASSERT_EQ(Variant::byRef(&storage).dereference(copy), S_OK);
    storage = QStringLiteral("changed");
    EXPECT_EQ(copy, text(u"value"));
    ASSERT_EQ(Variant::fromInt32(4).dereference(copy), S_OK);
    EXPECT_EQ(copy, Variant::fromInt32(4));
}

// assignThroughReference converts the value to the referred type and stores it there: 1234 fits
// the int16, true is stored as -1, "True" as true, and 5 as the text "5". A reference to a Variant
// is given the value the source refers to, 77, so the stored Variant does not point at source.
TEST(Variant, AssignsThroughReferencesWithConversion) {
    std::int16_t int16 = 1;
    std::int32_t int32 = 1;
    bool boolean = false;
    QString string;
    Variant variant;
    std::int32_t source = 77;

    struct Case {
        Variant reference;
        Variant value;
        HRESULT result;
    };
    const Case cases[] = {
        {Variant::byRef(&int16), Variant::fromInt32(1234), S_OK},
        {Variant::byRef(&int32), Variant::fromBool(true), S_OK},
        {Variant::byRef(&boolean), text(u"True"), S_OK},
        {Variant::byRef(&string), Variant::fromInt16(5), S_OK},
        {Variant::byRef(&variant), Variant::byRef(&source), S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reference.assignThroughReference(c.value), c.result);
    }
    EXPECT_EQ(int16, 1234);
    EXPECT_EQ(int32, -1);
    EXPECT_TRUE(boolean);
    EXPECT_EQ(string, QStringLiteral("5"));
    EXPECT_EQ(variant, Variant::fromInt32(77)) << "a Variant receives the value, not the reference";
}

// A failed conversion returns its own code and leaves the old value in the storage, whether the
// failure is overflow, unreadable text or an error value. A Variant that is not a reference gives
// E_INVALIDARG, and a reference with a null pointer gives E_POINTER.
TEST(Variant, LeavesTheReferencedStorageAloneWhenAssignmentFails) {
    std::int16_t int16 = 1;
    std::int32_t int32 = 2;
    const auto assign = [](const Variant& reference, const Variant& value) {
        return reference.assignThroughReference(value);
    };
    EXPECT_EQ(assign(Variant::byRef(&int16), Variant::fromInt32(40000)), DISP_E_OVERFLOW);
    EXPECT_EQ(assign(Variant::byRef(&int32), text(u"abc")), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(assign(Variant::byRef(&int32), Variant::fromError(E_FAIL)), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(int16, 1);
    EXPECT_EQ(int32, 2);
    EXPECT_EQ(assign(Variant::fromInt32(1), Variant::fromInt32(2)), E_INVALIDARG);
    EXPECT_EQ(assign(Variant::byRef(static_cast<QString*>(nullptr)), text(u"x")), E_POINTER);
}

}  // namespace
}  // namespace kob::com
