// The bounded variable formatter on its own: what both rules read alike, where they differ (a flag
// C leaves undefined for the conversion, a field beyond the buffer), the cut at the buffer's end,
// and the refusals.
#include "text/VariantFormat.h"
#include "tests/text/VariantValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace variantformattest {
namespace {

using sarith::formatVariant;
using sarith::VariantFormatRules;
using varianttest::floatVariant;
using varianttest::signedVariant;
using varianttest::stringVariant;
using varianttest::unsignedVariant;

constexpr VariantFormatRules kLenient = VariantFormatRules::kLENIENT;
constexpr VariantFormatRules kStrict = VariantFormatRules::kSTRICT;

// The text formatted into a buffer of capacity bytes; the returned length must be its length.
std::string formatted(const _sFontDef::Variant& v, const char* format, VariantFormatRules rules,
                      int capacity = 64)
{
    // Eight '#' bytes follow the capacity, so out[capacity] is a valid index and shows a write one
    // past the end. The fill also means that a '\0' at the returned length was put there by the
    // call, not by the string's own setup.
    std::string out(size_t(capacity) + 8, '#');
    const int length = formatVariant(v, format, out.data(), capacity, rules);
    // Zero is a valid length: precision 0 of the value 0 gives an empty text, which must stay
    // distinct from a refusal. A negative length has to leave here, because as a size_t it would
    // index far outside the string.
    if (length < 0)
        return "<refused>";
    // EXPECT rather than ASSERT, since the fatal form can only be used in functions returning
    // void.
    EXPECT_EQ(out[size_t(length)], '\0') << "the terminator follows the text";
    EXPECT_EQ(out[size_t(capacity)], '#') << "nothing written past the buffer";
    return out.substr(0, size_t(length));
}

TEST(VariantFormat, BothRulesFormatWhatCDefinesAsPrintfDoes)
{
    const struct
    {
        const char* name;
        _sFontDef::Variant variant;
        // May be null, which has to give the same text as an empty format.
        const char* format;
        // For "06.4" and 42, the precision first makes 0042, then the width adds two blanks, as C
        // drops the zero flag when an integer has a precision. For "08.1" and -2.5, the zeros go
        // between the sign and the digits until there are 8 characters.
        const char* expected;
    } cases[] = {
        {"signed plain", signedVariant(-42), "", "-42"},
        {"null format", signedVariant(7), nullptr, "7"},
        {"zero padded", signedVariant(-42), "05", "-0042"},
        {"left aligned", signedVariant(42), "-5", "42   "},
        {"plus", signedVariant(42), "+", "+42"},
        {"blank", signedVariant(42), " ", " 42"},
        {"precision pads digits, zero flag ignored", signedVariant(42), "06.4", "  0042"},
        {"precision 0 of zero", signedVariant(0), ".0", ""},
        {"smallest signed", signedVariant(INT32_MIN), "", "-2147483648"},
        {"unsigned ignores sign flags", unsignedVariant(4000000000u), "+ ", "4000000000"},
        {"float", floatVariant(3.14159f), "", "3.141590"},
        {"float width and zeros", floatVariant(-2.5f), "08.1", "-00002.5"},
        {"float alternate point", floatVariant(3.0f), "#.0", "3."},
        {"infinity unpadded by zeros", floatVariant(INFINITY), "06", "   inf"},
        {"not a number", floatVariant(std::nanf("")), "+", "+nan"},
        {"string precision", stringVariant("AbCdE"), ".2", "Ab"},
        {"string width", stringVariant("AbC"), "5", "  AbC"},
        {"null string", stringVariant(nullptr), "3", "   "},
        {"a conversion in the format formats plainly", signedVariant(42), "d", "42"},
        {"a percent sign formats plainly", stringVariant("x"), "%s", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.variant, c.format, kLenient), c.expected) << c.name << ", lenient";
        EXPECT_EQ(formatted(c.variant, c.format, kStrict), c.expected) << c.name << ", strict";
    }
}

TEST(VariantFormat, StrictRulesFormatPlainlyWhereLenientOnesIgnoreOrCut)
{
    const struct
    {
        const char* name;
        _sFontDef::Variant variant;
        const char* format;
        // Includes the terminator, so 8 leaves room for 7 characters.
        int capacity;
        const char* lenient;
        // The whole format is dropped, not just the offending part: "#5" loses its width of 5 as
        // well as the hash.
        const char* strict;
    } cases[] = {
        {"hash with an integer", signedVariant(42), "#5", 64, "   42", "42"},
        {"zero with a string", stringVariant("ab"), "04", 64, "  ab", "ab"},
        {"hash with a string", stringVariant("ab"), "#4", 64, "  ab", "ab"},
        // Lenient: the field counts as the buffer's 7 characters.
        {"width beyond the buffer", signedVariant(42), "9", 8, "     42", "42"},
        {"precision beyond the buffer", signedVariant(42), ".9", 8, "0000042", "42"},
        {"huge width", signedVariant(42), "99999999999", 8, "     42", "42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.variant, c.format, kLenient, c.capacity), c.lenient) << c.name;
        EXPECT_EQ(formatted(c.variant, c.format, kStrict, c.capacity), c.strict) << c.name;
    }
}

TEST(VariantFormat, OutputIsCutAtTheBufferAndRefusalsWriteNothing)
{
    EXPECT_EQ(formatted(stringVariant("abcdefgh"), "", kLenient, 4), "abc");
    // The sign takes up one of the three characters that fit.
    EXPECT_EQ(formatted(signedVariant(-123456), "", kStrict, 4), "-12");
    // One digit, the point and 100 decimals make 102 characters, well within the capacity, so
    // nothing is cut.
    EXPECT_EQ(formatted(floatVariant(1.0f), ".100", kStrict, 1024).size(), 102u);
    char largest[64];
    // The expected digits come from the float widened to double, because the nearest float to
    // 3.4e38 is not a 34 followed by zeros. The text is 39 digits, a point and 6 decimals, 46
    // characters, which fits both 64-byte buffers.
    std::snprintf(largest, sizeof largest, "%f", double(3.4e38f));
    EXPECT_EQ(formatted(floatVariant(3.4e38f), "", kLenient), largest) << "all 39 digits";
    // More than the largest capacity is taken as the largest.
    EXPECT_EQ(formatted(signedVariant(1), "5000", kLenient, 4000).size(),
              size_t(sarith::kVARIANT_CAPACITY_MAX - 1));

    _sFontDef::Variant odd = signedVariant(1);
    odd.type = static_cast<_sFontDef::VariantTypeID>(7);
    EXPECT_EQ(formatted(odd, "", kLenient), "<refused>") << "a type without a conversion";
    // Called directly from here on, as formatted() turns a refusal into a marker and hides what
    // happened to the buffer.
    char untouched[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(formatVariant(signedVariant(1), "", untouched, 0, kLenient), -1) << "no room";
    // Four bytes would hold "1" and its terminator, so this refusal is due to the type alone.
    EXPECT_EQ(formatVariant(odd, "", untouched, 4, kStrict), -1);
    // The explicit length is needed because the array has no terminator. It also shows that a
    // refusal does not even write an empty string.
    EXPECT_EQ(std::string(untouched, 4), "xxxx");
}

} // namespace
} // namespace variantformattest
