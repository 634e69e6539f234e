// The conversions of sarith::CodeUtils on their named cases: the capacity rule (terminator
// counted, whole characters, always terminated, -1 when cut), unmappable characters becoming 0,
// and invalid or truncated input. Sources live in heap blocks of exactly their size and
// destinations in blocks of exactly their capacity, so that the sanitizer reports any read past
// a terminator or an explicit length and any write past the capacity.
#include "text/CodeUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using sarith::CodeUtils;

namespace {

using CodeBytes = std::vector<uint8_t>;
using CodeUnits = std::vector<uint16_t>;

// Unwritten destination elements keep these marks. No expected output uses either value for text,
// so a mark in an expected list, as in {0, kUnitFill}, says that position must stay untouched.
constexpr uint8_t kCodeFill = 0xEE;
constexpr uint16_t kUnitFill = 0xEEEE;

// Renders the actual output for a failure message. Each element is followed by a space, the last
// one too, and an empty vector gives an empty string.
std::string codeHex(const CodeBytes& bytes)
{
    std::string text;
    // Two hex digits, the space and the terminator fill the four chars exactly; a uint8_t can't
    // need more digits, so snprintf doesn't truncate.
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

std::string codeHex(const CodeUnits& units)
{
    std::string text;
    // Four digits, the space and the terminator make six.
    char buffer[6];
    for (uint16_t u : units) {
        std::snprintf(buffer, sizeof buffer, "%04X ", u);
        text += buffer;
    }
    return text;
}

// A terminatedCopy byte string in a block of exactly its size.
std::unique_ptr<char[]> terminatedCopy(const CodeBytes& bytes)
{
    // The extra element holds the terminator, so an empty vector still gives a valid one-element
    // block containing just 0.
    auto block = std::make_unique<char[]>(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
        block[i] = char(bytes[i]);
    block[bytes.size()] = 0;
    return block;
}

// The 16-bit overload is chosen by the argument's vector type. A bare brace list would fit both
// overloads, so callers must pass a CodeBytes or CodeUnits object.
std::unique_ptr<uint16_t[]> terminatedCopy(const CodeUnits& units)
{
    auto block = std::make_unique<uint16_t[]>(units.size() + 1);
    for (size_t i = 0; i < units.size(); ++i)
        block[i] = units[i];
    block[units.size()] = 0;
    return block;
}

// Runs a capacity conversion into a destination of exactly `capacity` elements, filled with a
// mark first; returns the result and the first `shown` elements.
template <typename Out, typename Src, typename Convert>
std::pair<int, std::vector<Out>> runCodeCapacity(Convert convert, const Src* src, int capacity,
                                                 size_t shown)
{
    // The capacity must not be negative, since the cast would turn it into a huge size. Calls with
    // capacity 0 or a null destination are made directly in the tests rather than through this
    // helper.
    auto dest = std::make_unique<Out[]>(size_t(capacity));
    // The fill has to come before the conversion, otherwise elements it leaves alone would hold
    // zeros from make_unique and look like terminators.
    std::fill_n(dest.get(), capacity, Out(sizeof(Out) == 1 ? kCodeFill : kUnitFill));
    using Dest = std::conditional_t<sizeof(Out) == 1, char, uint16_t>;
    // Out is uint8_t for byte output, so expected values such as 0x82 compare unsigned, while the
    // conversions take char*; the cast bridges the two. For 16-bit output Dest and Out are the
    // same type.
    const int result = convert(reinterpret_cast<Dest*>(dest.get()), src, capacity);
    // The clamp keeps the copy inside the block. An expected list longer than the capacity yields
    // a shorter vector, so the comparison fails instead of reading out of bounds.
    return {result, std::vector<Out>(dest.get(), dest.get() + std::min(shown, size_t(capacity)))};
}

// ---------------------------------------------------------------------------------------------

TEST(CodeUtilsLength, CountsUpToTheTerminatorAndTakesNullAsEmpty)
{
    EXPECT_EQ(CodeUtils::strlen(nullptr), 0);
    EXPECT_EQ(CodeUtils::wstrlen(nullptr), 0);
    EXPECT_EQ(CodeUtils::strlen(""), 0);
    // The count is in bytes, not characters: the last two bytes form one Shift-JIS character but
    // add 2, giving 5.
    EXPECT_EQ(CodeUtils::strlen("abc\x82\xA0"), 5);
    // 0xFFFF is an ordinary unit and doesn't end the text; the 0x42 behind the terminator must not
    // be counted.
    const uint16_t wide[] = {0x3042, 0x41, 0xFFFF, 0, 0x42};
    EXPECT_EQ(CodeUtils::wstrlen(wide), 3);
    const uint16_t empty[] = {0};
    EXPECT_EQ(CodeUtils::wstrlen(empty), 0);
}

TEST(CodeUtilsLength, CopiesIncludeTheTerminatorAndNothingBehindIt)
{
    char bytes[6];
    std::fill_n(bytes, 6, 'x');
    EXPECT_EQ(CodeUtils::strcpy(bytes, "abc"), bytes);
    // The explicit length 5 keeps the embedded zero in the comparison. The 'x' in fifth place
    // shows that copying stopped right after the terminator.
    EXPECT_EQ(std::string(bytes, 5), std::string("abc\0x", 5));

    uint16_t units[5];
    std::fill_n(units, 5, kUnitFill);
    const uint16_t wide[] = {0x3042, 0x41, 0};
    EXPECT_EQ(CodeUtils::wstrcpy(units, wide), units);
    EXPECT_EQ(CodeUnits(units, units + 5), (CodeUnits{0x3042, 0x41, 0, kUnitFill, kUnitFill}));
}

// ---------------------------------------------------------------------------------------------

TEST(CodeUtilsChar, IsSJISTakesTheLeadAndTrailRanges)
{
    // The codes straddle the limits: leads 80/81, 9F/A0, DF/E0 and FC/FD, trails 3F/40, 7E/7F/80
    // and FC/FD. 0x0041 and 0x00B1 are single-byte codes, which have no lead byte and so give 0.
    struct Case
    {
        uint16_t code;
        int expected;
    } cases[] = {
        {0x8140, 1}, {0x817E, 1}, {0x8180, 1}, {0x81FC, 1}, {0x9F40, 1}, {0xE040, 1},
        {0xFCFC, 1}, {0x813F, 0}, {0x817F, 0}, {0x81FD, 0}, {0x8040, 0}, {0xA040, 0},
        {0xDF40, 0}, {0xFD40, 0}, {0x0041, 0}, {0x00B1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeUtils::isSJIS(c.code), c.expected) << std::hex << c.code;
}

TEST(CodeUtilsChar, GetSJISReadsOneCharacterAndStopsAtTheTerminator)
{
    // The length is the number of source bytes taken. A kana with a mark takes 2 even when the
    // combination has no form and the code is 0, whereas a lead in front of the terminator takes
    // just 1, so a caller advancing by the length doesn't step over the terminator. The terminator
    // itself reports length 1 with code 0.
    struct Case
    {
        const char* name;
        CodeBytes bytes;
        uint16_t code;
        int length;
    } cases[] = {
        {"ascii", {0x41, 0x42}, 0x41, 1},
        {"two-byte code", {0x82, 0xA0}, 0x82A0, 2},
        {"lead with an out-of-range trail takes it", {0x81, 0x20}, 0x8120, 2},
        {"half-width ka with voiced mark", {0xB6, 0xDE}, 0x834B, 2},
        {"half-width ha with semi-voiced mark", {0xCA, 0xDF}, 0x8370, 2},
        {"half-width a alone", {0xB1, 0x41}, 0x8341, 1},
        {"half-width a with voiced mark has no form", {0xB1, 0xDE}, 0, 2},
        {"voiced mark alone", {0xDE}, 0x814A, 1},
        {"half-width letter in front of the terminator", {0xB6}, 0x834A, 1},
        {"lead in front of the terminator", {0x82}, 0, 1},
        {"single byte 0x80", {0x80, 0x41}, 0x80, 1},
        {"terminator", {}, 0, 1},
    };
    for (const Case& c : cases) {
        const auto src = terminatedCopy(c.bytes);
        // No case expects -7, so a call that leaves the length unwritten fails the check.
        int length = -7;
        EXPECT_EQ(CodeUtils::getSJIS(src.get(), &length), c.code) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
    int length = -7;
    // A null source gives length 0, unlike an empty string, which gives 1.
    EXPECT_EQ(CodeUtils::getSJIS(nullptr, &length), 0);
    EXPECT_EQ(length, 0);
}

TEST(CodeUtilsChar, SetMultiByteWritesHighByteFirst)
{
    // The third 'x' must survive, which shows that two bytes are written and no terminator is
    // added.
    char out[3] = {'x', 'x', 'x'};
    EXPECT_EQ(CodeUtils::setMultiByte(out, 0x82A0), 2);
    EXPECT_EQ(CodeBytes(out, out + 3), (CodeBytes{0x82, 0xA0, 'x'}));
    // These calls share the buffer and depend on their order: the 0xA0 expected in second place is
    // left from the previous call, since a single-byte code writes one byte.
    EXPECT_EQ(CodeUtils::setMultiByte(out, 0x41), 1);
    EXPECT_EQ(CodeBytes(out, out + 3), (CodeBytes{0x41, 0xA0, 'x'}));
    // Code 0 still counts as one written byte, a zero; failure is reported as -1.
    EXPECT_EQ(CodeUtils::setMultiByte(out, 0), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(CodeUtils::setMultiByte(nullptr, 0x82A0), -1);
}

TEST(CodeUtilsChar, ShiftJISAndJISArithmeticAreInverses)
{
    // One lead byte covers two JIS rows: trails 40 to 9E go to the first, 9F to FC to the second.
    // So 0x8140 starts row 0x21, and 0x829F starts row 0x24, the second row of lead 82. Plane 1
    // runs on from 0x9FFC to 0xE040. In plane 2 a lead's two rows needn't be neighbours: F040 is
    // row 0x21 but F09F is row 0x28, and F440 is row 0x2F but F49F is row 0x6E.
    struct Case
    {
        uint16_t sjis;
        uint16_t jis;
        int plane;
    } cases[] = {
        {0x8140, 0x2121, 1}, {0x829F, 0x2421, 1}, {0x889F, 0x3021, 1}, {0x9FFC, 0x5E7E, 1},
        {0xE040, 0x5F21, 1}, {0xEFFC, 0x7E7E, 1}, {0xF040, 0x2121, 2}, {0xF09F, 0x2821, 2},
        {0xF140, 0x2321, 2}, {0xF19F, 0x2421, 2}, {0xF29F, 0x2C21, 2}, {0xF340, 0x2D21, 2},
        {0xF440, 0x2F21, 2}, {0xF49F, 0x6E21, 2}, {0xF540, 0x6F21, 2}, {0xFCFC, 0x7E7E, 2},
    };
    for (const Case& c : cases) {
        // Zero is not a plane the conversion may report, so an unwritten plane fails the check.
        int plane = 0;
        EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(c.sjis, &plane), c.jis) << std::hex << c.sjis;
        EXPECT_EQ(plane, c.plane) << std::hex << c.sjis;
        EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(c.jis, c.plane), c.sjis) << std::hex << c.jis;
    }
    // The plane pointer is optional; passing null must not change the code returned.
    EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(0x8140, nullptr), 0x2121);

    // Every two-byte code goes to a distinct JIS code and back; plane 1 is filled, plane 2 has
    // rows 1, 3-5, 8, 12-15 and 78-94.
    std::vector<bool> seen(3 * 0x10000);
    int count = 0;
    // The range spans the leads 81 to FC with all trail values; isSJIS drops the gaps, such as
    // leads A0 to DF and trail 7F.
    for (unsigned code = 0x8100; code <= 0xFCFF; ++code) {
        if (!CodeUtils::isSJIS(uint16_t(code)))
            continue;
        int plane = 0;
        const uint16_t jis = CodeUtils::convertCharSJIStoJIS(uint16_t(code), &plane);
        // This must stop the test before the plane is used as an index: with plane 1 or 2 and a
        // 16-bit code, the index stays below the 3 * 0x10000 entries of seen.
        ASSERT_TRUE(plane == 1 || plane == 2);
        const unsigned row = jis >> 8;
        const unsigned cell = jis & 0xFF;
        ASSERT_TRUE(row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E) << std::hex << code;
        // A row number is the high byte minus 0x20, so 0x21 is row 1, 0x2C is row 12 and 0x6E is
        // row 78.
        const bool plane2Row = row == 0x21 || (row >= 0x23 && row <= 0x25) || row == 0x28
                               || (row >= 0x2C && row <= 0x2F) || row >= 0x6E;
        ASSERT_TRUE(plane == 1 || plane2Row) << std::hex << code;
        ASSERT_FALSE(seen[plane * 0x10000 + jis]) << std::hex << code;
        seen[plane * 0x10000 + jis] = true;
        ASSERT_EQ(CodeUtils::convertCharJIStoSJIS(jis, plane), code) << std::hex << code;
        ++count;
    }
    // The leads 81 to 9F and E0 to FC make 31 + 29 = 60, and the trails 40 to 7E and 80 to FC make
    // 63 + 125 = 188, in total 11280. Plane 1 has 94 * 94 = 8836 cells and the 26 rows of plane 2
    // have 2444, which also makes 11280, so with no code seen twice all these cells are used.
    EXPECT_EQ(count, 60 * 188);
}

TEST(CodeUtilsChar, JISCodesOutsideTheAddressableRowsGiveZero)
{
    // The first five codes lie in plane 2 rows that Shift-JIS can't address. The next ones have a
    // row or cell just outside 21 to 7E, and 0x2121 is a valid code paired with planes that don't
    // exist.
    struct Case
    {
        uint16_t jis;
        int plane;
    } cases[] = {
        {0x2221, 2}, {0x2621, 2}, {0x2B21, 2}, {0x3021, 2}, {0x6D7E, 2}, {0x2020, 1},
        {0x2120, 1}, {0x217F, 1}, {0x7F21, 1}, {0x7F21, 2}, {0x2121, 0}, {0x2121, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(c.jis, c.plane), 0)
            << std::hex << c.jis << " plane " << c.plane;
    EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(0x817F, nullptr), 0);
    EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(0x0041, nullptr), 0);
}

TEST(CodeUtilsChar, X0212CodesOutsideTheKanjiRowsGiveZero)
{
    // 0x2F21 and 0x6E21 are just outside the kanji rows, and 0x3020 and 0x307F just outside the
    // cells of row 0x30. 0xB0A1 is 0x3021 with the high bits still set as in EUC, so callers must
    // clear them first.
    for (uint16_t code : {0x2F21, 0x6E21, 0x3020, 0x307F, 0x0000, 0xB0A1})
        EXPECT_EQ(CodeUtils::convertCharX0212toSJIS(code), 0) << std::hex << code;
}

TEST(CodeUtilsChar, SingleCharacterConversions)
{
    // Both tables use this type with the Shift-JIS code first; in toSjis the last column is
    // therefore the input. The two directions are not inverses: 0xF040 gives 0x30FB, but 0x30FB
    // goes back to 0x8145, and 0x5C stays 0x5C although the yen sign also maps to it.
    struct Case
    {
        const char* name;
        uint16_t sjis;
        uint16_t ucs2;
    } toUcs2[] = {
        {"ascii", 0x41, 0x41},
        {"backslash stays", 0x5C, 0x5C},
        {"tilde stays", 0x7E, 0x7E},
        {"half-width a", 0xB1, 0xFF71},
        {"half-width stop", 0xA1, 0xFF61},
        {"single 0x80", 0x80, 0},
        {"single 0xA0", 0xA0, 0},
        {"single 0xFD", 0xFD, 0},
        {"ideographic space", 0x8140, 0x3000},
        {"wave dash as fullwidth tilde", 0x8160, 0xFF5E},
        {"fullwidth reverse solidus", 0x815F, 0xFF3C},
        {"plane 2 beyond the BMP", 0xF040, 0x30FB},
        {"out-of-range trail", 0x817F, 0},
        {"out-of-range lead", 0xFD40, 0},
    };
    for (const Case& c : toUcs2)
        EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(c.sjis), c.ucs2) << c.name;

    // An expected 0 means the character has no Shift-JIS code. The private use entries go to the
    // single bytes 0xA0 and 0xFF, although 0xA0 gives 0 in the other direction.
    const Case toSjis[] = {
        {"ascii", 0x41, 0x41},
        {"yen sign", 0x5C, 0x00A5},
        {"overline has none", 0, 0x203E},
        {"half-width a", 0xB1, 0xFF71},
        {"hiragana a", 0x82A0, 0x3042},
        {"middle dot", 0x8145, 0x30FB},
        {"parallel to goes to its first code", 0x8161, 0x2225},
        {"private use F8F0", 0xA0, 0xF8F0},
        {"private use F8F3", 0xFF, 0xF8F3},
        {"page without codes", 0, 0xE000},
        {"byte order mark", 0, CodeUtils::BOM},
    };
    for (const Case& c : toSjis)
        EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(c.ucs2), c.sjis) << c.name;
}

// ---------------------------------------------------------------------------------------------

struct SjisToUcs2Case
{
    const char* name;
    CodeBytes src;
    // Counted in 16-bit units, with the terminator included.
    int capacity;
    CodeUnits written; // the destination's first units: up to and including the terminator
    // Units written without the terminator, or -1 when the destination cut the text. Zeros for
    // unmapped characters count, so this can exceed what wstrlen finds in the destination.
    int result;
};

TEST(CodeUtilsString, SJIStoUCS2)
{
    // Two kinds of zero must be kept apart. A code that is read but has no mapping becomes a 0
    // unit and the text goes on: 81 20 'b' gives {0, 'b', 0} and 2. When reading itself yields
    // code 0, as for B1 DE or a lead in front of the terminator, the text ends there without an
    // error, so B1 DE 'b' gives 0 and leaves the second unit marked.
    const SjisToUcs2Case cases[] = {
        {"abc into 3 units", {'a', 'b', 'c'}, 3, {'a', 'b', 0}, -1},
        {"abc into 4 units", {'a', 'b', 'c'}, 4, {'a', 'b', 'c', 0}, 3},
        {"empty", {}, 1, {0}, 0},
        {"capacity 1 holds only the terminator", {'a'}, 1, {0}, -1},
        {"ka with voiced mark", {0xB6, 0xDE}, 4, {0x30AC, 0}, 1},
        {"ha with semi-voiced mark", {0xCA, 0xDF}, 4, {0x30D1, 0}, 1},
        {"half-width a alone", {0xB1}, 4, {0x30A2, 0}, 1},
        {"a with voiced mark ends the text", {0xB1, 0xDE, 'b'}, 4, {0, kUnitFill}, 0},
        {"backslash and tilde", {0x5C, 0x7E}, 4, {0x5C, 0x7E, 0}, 2},
        {"wave dash", {0x81, 0x60}, 4, {0xFF5E, 0}, 1},
        {"fullwidth reverse solidus", {0x81, 0x5F}, 4, {0xFF3C, 0}, 1},
        {"plane 2 ideograph", {0xF0, 0x40}, 4, {0x30FB, 0}, 1},
        {"unmapped single bytes give 0 and go on",
         {0x80, 'a', 0xA0, 'b', 0xFD, 'c'},
         8,
         {0, 'a', 0, 'b', 0, 'c', 0},
         6},
        {"unassigned cell gives 0", {0x87, 0x90, 'a'}, 4, {0, 'a', 0}, 2},
        {"out-of-range trail gives 0", {0x81, 0x20, 'b'}, 4, {0, 'b', 0}, 2},
        {"lead in front of the terminator", {'a', 0x82}, 4, {'a', 0, kUnitFill}, 1},
        {"two-byte codes counted as one unit", {0x82, 0xA0, 0x82, 0xA2}, 3, {0x3042, 0x3044, 0}, 2},
        {"cut after the first kana", {0x82, 0xA0, 0x82, 0xA2}, 2, {0x3042, 0}, -1},
    };
    for (const SjisToUcs2Case& c : cases) {
        const auto src = terminatedCopy(c.src);
        // The length of the expected list decides how many elements are compared; adding a mark to
        // a list extends the check past the terminator.
        const auto [result, written] = runCodeCapacity<uint16_t>(
            CodeUtils::convertStrSJIStoUCS2, src.get(), c.capacity, c.written.size());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(written, c.written) << c.name << ": " << codeHex(written);
    }
    uint16_t out[2] = {kUnitFill, kUnitFill};
    // A null source is treated as an empty string, so the destination is still terminated. A null
    // destination or a capacity of 0 leaves no place for a terminator and gives -1.
    EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(out, nullptr, 2), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(nullptr, "a", 2), -1);
    EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(out, "a", 0), -1);
}

struct Ucs2ToSjisCase
{
    const char* name;
    CodeUnits src;
    // Counted in bytes, so a two-byte code needs 3 together with the terminator.
    int capacity;
    CodeBytes written; // the destination's first bytes
    // Bytes written without the terminator, or -1 when the text was cut; zero bytes for unmappable
    // characters are included.
    int result;
};

TEST(CodeUtilsString, UCS2toSJIS)
{
    // The text a, hiragana a, b needs 1 + 2 + 1 bytes plus the terminator, 5 in all. With 4, b is
    // dropped in favour of the terminator and the result is -1. With 2, the hiragana alone doesn't
    // fit and its first byte isn't written either, so the second byte keeps the mark.
    const Ucs2ToSjisCase cases[] = {
        {"a, hiragana a, b into 4 bytes", {0x61, 0x3042, 0x62}, 4, {0x61, 0x82, 0xA0, 0}, -1},
        {"a, hiragana a, b into 5 bytes", {0x61, 0x3042, 0x62}, 5, {0x61, 0x82, 0xA0, 0x62, 0}, 4},
        {"a two-byte code is never split", {0x3042}, 2, {0, kCodeFill}, -1},
        {"a two-byte code with its terminator", {0x3042}, 3, {0x82, 0xA0, 0}, 2},
        {"yen sign", {0x00A5}, 2, {0x5C, 0}, 1},
        {"overline becomes a zero byte and the text goes on", {0x203E, 0x41}, 4, {0, 0x41, 0}, 2},
        {"half-width katakana stay single", {0xFF71, 0xFF9F}, 3, {0xB1, 0xDF, 0}, 2},
        {"empty", {}, 1, {0}, 0},
        {"capacity 1", {0x41}, 1, {0}, -1},
    };
    for (const Ucs2ToSjisCase& c : cases) {
        const auto src = terminatedCopy(c.src);
        const auto [result, written] = runCodeCapacity<uint8_t>(
            CodeUtils::convertStrUCS2toSJIS, src.get(), c.capacity, c.written.size());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(written, c.written) << c.name << ": " << codeHex(written);
    }
    // The temporary block lives until the whole expression has been evaluated, so the source
    // pointer stays valid during the call.
    EXPECT_EQ(CodeUtils::convertStrUCS2toSJIS(nullptr, terminatedCopy(CodeUnits{0x41}).get(), 4),
              -1);
}

struct ByteToByteCase
{
    const char* name;
    CodeBytes src;
    int capacity;
    CodeBytes written; // the destination's first bytes
    // Bytes written without the terminator, or -1 when the destination was too small. A source
    // that breaks off inside a character is not an error and gives the count up to there.
    int result;
};

using CodeByteConversion = int (*)(char*, const char*, int);

// Runs one byte-to-byte conversion over its cases. The checks are non-fatal, so a failing case
// doesn't hide the later ones; the case name tells them apart.
void runCodeByteCases(CodeByteConversion convert, std::initializer_list<ByteToByteCase> cases)
{
    for (const ByteToByteCase& c : cases) {
        const auto src = terminatedCopy(c.src);
        const auto [result, written] =
            runCodeCapacity<uint8_t>(convert, src.get(), c.capacity, c.written.size());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(written, c.written) << c.name << ": " << codeHex(written);
    }
}

TEST(CodeUtilsString, EUCtoSJIS)
{
    // EUC bytes carry the JIS code with the high bits set: 8F A1 A1 is 0x2121 in plane 2, hence F0
    // 40. A complete code without a Shift-JIS form becomes one zero byte, while one broken off by
    // the terminator ends the text and drops its leading bytes. Two kana need 5 bytes with the
    // terminator, so at capacity 4 the second is left out and the fourth byte stays marked.
    runCodeByteCases(
        CodeUtils::convertStrEUCtoSJIS,
        {
            {"plane 2 first cell", {0x8F, 0xA1, 0xA1}, 4, {0xF0, 0x40, 0}, 2},
            {"plane 2 last cell", {0x8F, 0xFE, 0xFE}, 4, {0xFC, 0xFC, 0}, 2},
            {"half-width katakana", {0x8E, 0xB1}, 4, {0xB1, 0}, 1},
            {"hiragana a", {0xA4, 0xA2}, 4, {0x82, 0xA0, 0}, 2},
            {"ascii and other bytes are copied",
             {'a', 0x80, 0xA0, 'b'},
             8,
             {'a', 0x80, 0xA0, 'b', 0},
             4},
            {"plane 2 row without Shift-JIS codes", {0x8F, 0xA2, 0xA1, 'a'}, 4, {0, 'a', 0}, 2},
            // The kanji the font lacks (EFBD shows as the middle dot) is still the same
            // character: the text goes on after it.
            {"JIS X 0212 kanji 6A32 is EFBD", {0x8F, 0xEA, 0xB2, 'a'}, 4, {0xEF, 0xBD, 'a', 0}, 3},
            {"JIS X 0212 kanji row outside the table's cells",
             {0x8F, 0xB0, 0xFF, 'a'},
             4,
             {0, 'a', 0},
             2},
            {"second kana does not fit",
             {0xA4, 0xA2, 0xA4, 0xA4},
             4,
             {0x82, 0xA0, 0, kCodeFill},
             -1},
            {"both kana fit", {0xA4, 0xA2, 0xA4, 0xA4}, 5, {0x82, 0xA0, 0x82, 0xA2, 0}, 4},
            {"SS3 in front of the terminator", {'a', 0x8F}, 4, {'a', 0, kCodeFill}, 1},
            {"SS3 with one byte in front of the terminator",
             {'a', 0x8F, 0xA1},
             4,
             {'a', 0, kCodeFill},
             1},
            {"SS2 in front of the terminator", {0x8E}, 4, {0, kCodeFill}, 0},
            {"two-byte code cut by the terminator", {'a', 0xA4}, 4, {'a', 0, kCodeFill}, 1},
            {"empty", {}, 1, {0}, 0},
        });
}

TEST(CodeUtilsString, SJIStoEUC)
{
    // Half-width katakana are composed before conversion: B6 DE reads as 0x834B, which is JIS
    // 0x252C and so A5 AC in EUC, and B1 reads as 0x8341 and gives A5 A2. The output can therefore
    // be longer than the source, as can plane 2 codes, which grow from two bytes to three.
    runCodeByteCases(
        CodeUtils::convertStrSJIStoEUC,
        {
            {"plane 2 gets SS3", {0xF0, 0x40}, 4, {0x8F, 0xA1, 0xA1, 0}, 3},
            {"SS3 alone in front of the terminator", {0xF0, 0x40}, 3, {0x8F, 0, kCodeFill}, -1},
            {"nothing of plane 2 fits", {0xF0, 0x40}, 1, {0}, -1},
            {"hiragana a", {0x82, 0xA0}, 3, {0xA4, 0xA2, 0}, 2},
            {"half-width katakana become full-width",
             {0xB6, 0xDE, 0xB1},
             8,
             {0xA5, 0xAC, 0xA5, 0xA2, 0},
             4},
            {"ascii copied", {'a', 'b'}, 3, {'a', 'b', 0}, 2},
            {"single bytes without a character are copied", {0x80, 0xFD}, 3, {0x80, 0xFD, 0}, 2},
            {"out-of-range trail gives a zero byte", {0x82, 0x20, 'a'}, 4, {0, 'a', 0}, 2},
            {"lead in front of the terminator", {'a', 0x82}, 4, {'a', 0, kCodeFill}, 1},
            {"a with voiced mark ends the text", {0xB1, 0xDE, 'a'}, 4, {0, kCodeFill}, 0},
            {"second kana does not fit",
             {0x82, 0xA0, 0x82, 0xA2},
             4,
             {0xA4, 0xA2, 0, kCodeFill},
             -1},
        });
}

TEST(CodeUtilsString, CP932toSJIS)
{
    // Not all codes of a lead are replaced: 87 94 moves to 83 B0 but 87 93 stays. An out-of-range
    // trail is taken along with its lead and leaves one zero byte, so the 'a' behind it survives.
    // A byte and a two-byte code need 4 with the terminator, which is why capacity 3 keeps just
    // the 'a'.
    runCodeByteCases(
        CodeUtils::convertStrCP932toSJIS,
        {
            {"NEC duplicate", {0x87, 0x90}, 3, {0x81, 0xE0, 0}, 2},
            {"NEC duplicate of the summation sign", {0x87, 0x94}, 3, {0x83, 0xB0, 0}, 2},
            {"contour integral stays", {0x87, 0x93}, 3, {0x87, 0x93, 0}, 2},
            {"NEC-selected IBM extension", {0xED, 0x40}, 3, {0xED, 0xB5, 0}, 2},
            {"IBM extension", {0xFA, 0x40}, 3, {0x86, 0xB3, 0}, 2},
            {"IBM not sign", {0xFA, 0x54}, 3, {0x81, 0xCA, 0}, 2},
            {"ordinary kanji pass", {0x88, 0x9F}, 3, {0x88, 0x9F, 0}, 2},
            {"half-width katakana become full-width", {0xCA, 0xDF}, 3, {0x83, 0x70, 0}, 2},
            {"trail beyond the cells inside the range", {0xED, 0xFD, 'a'}, 4, {0, 'a', 0}, 2},
            {"trail 0x7F inside the IBM range", {0xFB, 0x7F, 'a'}, 4, {0, 'a', 0}, 2},
            {"trail below the cells after lead FC", {0xFC, 0x20, 'a'}, 4, {0, 'a', 0}, 2},
            {"lead in front of the terminator", {'a', 0xFA}, 4, {'a', 0, kCodeFill}, 1},
            {"cut before a two-byte code", {'a', 0xED, 0x40}, 3, {'a', 0, kCodeFill}, -1},
        });
}

struct Utf8DecodeCase
{
    const char* name;
    CodeBytes src; // the whole source, read by its exact length
    // Counted in bytes although the output is 16-bit units; an odd last byte is not used.
    uint32_t destBytes;
    CodeUnits written;
};

TEST(CodeUtilsString, DecodeUTF8)
{
    // Twenty ASCII bytes followed by a three-byte kanji must give 21 units, so the change from
    // single bytes to a longer sequence is checked after a run.
    const CodeBytes ascii20(20, 'x');
    CodeBytes longAscii = ascii20;
    longAscii.insert(longAscii.end(), {0xE6, 0xBC, 0xA2});
    CodeUnits longAsciiUnits(ascii20.begin(), ascii20.end());
    longAsciiUnits.push_back(0x6F22);

    // Decoding stops at the first malformed or truncated sequence and keeps what came before, so
    // 'a', 0x80, 'b' gives just 'a'. F0 9F 98 80 is 0x1F600; minus 0x10000 that is 0xF600, whose
    // upper bits give D83D and lower ten bits DE00. A pair needs two free units: after 'a' in 4
    // bytes one is left, and neither half is written.
    const Utf8DecodeCase cases[] = {
        {"four-byte sequence as a surrogate pair", {0xF0, 0x9F, 0x98, 0x80}, 4, {0xD83D, 0xDE00}},
        {"pair with one unit of room", {'a', 0xF0, 0x9F, 0x98, 0x80}, 4, {'a'}},
        {"abc with terminator into 8 bytes", {'a', 'b', 'c', 0}, 8, {'a', 'b', 'c', 0}},
        {"abc with terminator into 4 bytes", {'a', 'b', 'c', 0}, 4, {'a', 'b'}},
        {"zero in the middle is a unit", {'a', 0, 'b'}, 8, {'a', 0, 'b'}},
        {"two and three bytes",
         {0xC2, 0x80, 0xDF, 0xBF, 0xE6, 0xBC, 0xA2},
         8,
         {0x80, 0x7FF, 0x6F22}},
        {"overlong zero is accepted", {0xC0, 0x80}, 4, {0}},
        {"encoded surrogate is accepted", {0xED, 0xA0, 0x80}, 4, {0xD800}},
        {"last code point", {0xF4, 0x8F, 0xBF, 0xBF}, 4, {0xDBFF, 0xDFFF}},
        {"beyond the last code point", {'a', 0xF4, 0x90, 0x80, 0x80}, 8, {'a'}},
        {"five-byte form", {'a', 0xF8, 0x88, 0x80, 0x80, 0x80}, 8, {'a'}},
        {"truncated sequence at the end", {'a', 0xE6, 0xBC}, 8, {'a'}},
        {"lead byte at the end", {'a', 0xF0}, 8, {'a'}},
        {"stray continuation byte", {'a', 0x80, 'b'}, 8, {'a'}},
        {"FE", {'a', 0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 8, {'a'}},
        {"FF", {'a', 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 8, {'a'}},
        {"continuation byte missing", {'a', 0xE6, 0x41, 0xA2}, 8, {'a'}},
        {"odd size leaves the last byte", {'a', 'b', 'c'}, 5, {'a', 'b'}},
        {"size 0", {'a'}, 0, {}},
        {"empty source", {}, 8, {}},
        {"ascii run with a kanji", longAscii, 64, longAsciiUnits},
        {"ascii run stopped by the destination", ascii20, 10, CodeUnits(5, 'x')},
    };
    for (const Utf8DecodeCase& c : cases) {
        // Exactly the source's length, no terminator behind it.
        auto src = std::make_unique<char[]>(c.src.size());
        std::copy(c.src.begin(), c.src.end(), src.get());
        const size_t units = c.destBytes / 2;
        // The additional unit is not announced to the decoder. It keeps the mark readable behind a
        // completely filled destination, and with size 5 it would catch a third unit being
        // written.
        auto dest = std::make_unique<uint16_t[]>(units + 1);
        std::fill_n(dest.get(), units + 1, kUnitFill);
        const uint32_t result = CodeUtils::decodeStrUTF8toUCS2(dest.get(), src.get(),
                                                               uint32_t(c.src.size()), c.destBytes);
        // The decoder returns bytes, not units, and adds no terminator; a zero appears in the
        // output just where the source has one.
        EXPECT_EQ(result, 2 * c.written.size()) << c.name;
        const CodeUnits written(dest.get(), dest.get() + c.written.size());
        EXPECT_EQ(written, c.written) << c.name << ": " << codeHex(written);
        EXPECT_EQ(dest[c.written.size()], kUnitFill) << c.name << ": wrote past the result";
    }
}

// Sizes differ in kind here: the source length passed on is in units, while the destination size
// and the result are in bytes.
struct Utf8EncodeCase
{
    const char* name;
    CodeUnits src; // the whole source, read by its exact length
    uint32_t destBytes;
    CodeBytes written;
};

TEST(CodeUtilsString, EncodeUTF8)
{
    const CodeUnits ascii16(16, 'y');
    // A high surrogate is judged by what follows. Before a low one they form a four-byte sequence;
    // before any other unit, even a zero, it is encoded alone, D83D as ED A0 BD; as the last
    // source unit it is left out and the result ends before it. A character that doesn't fit is
    // omitted whole: 'a' and a kanji need 1 + 3 bytes, so 3 bytes hold just the 'a'.
    const Utf8EncodeCase cases[] = {
        {"a and a kanji into 3 bytes", {0x61, 0x6F22}, 3, {0x61}},
        {"a and a kanji into 4 bytes", {0x61, 0x6F22}, 4, {0x61, 0xE6, 0xBC, 0xA2}},
        {"surrogate pair", {0xD83D, 0xDE00}, 4, {0xF0, 0x9F, 0x98, 0x80}},
        {"surrogate pair without room", {0xD83D, 0xDE00}, 3, {}},
        {"lone low surrogate", {0xDC00}, 4, {0xED, 0xB0, 0x80}},
        {"high surrogate at the end of the source", {'a', 0xD83D}, 8, {'a'}},
        {"high surrogate before a letter stays a character",
         {0xD83D, 'b'},
         8,
         {0xED, 0xA0, 0xBD, 'b'}},
        {"high surrogate before the terminator keeps it", {0xD800, 0}, 8, {0xED, 0xA0, 0x80, 0}},
        {"zero unit is a zero byte", {'a', 0}, 8, {'a', 0}},
        {"two-byte limits", {0x80, 0x7FF}, 8, {0xC2, 0x80, 0xDF, 0xBF}},
        {"three-byte limits", {0x800, 0xFFFF}, 8, {0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {"ascii run stopped by the destination", ascii16, 10, CodeBytes(10, 'y')},
        {"empty", {}, 4, {}},
    };
    for (const Utf8EncodeCase& c : cases) {
        auto src = std::make_unique<uint16_t[]>(c.src.size());
        std::copy(c.src.begin(), c.src.end(), src.get());
        // One guard byte beyond the size given to the encoder, so the check after the result stays
        // in bounds when the destination is full.
        auto dest = std::make_unique<char[]>(c.destBytes + 1);
        std::fill_n(dest.get(), c.destBytes + 1, char(kCodeFill));
        const uint32_t result = CodeUtils::encodeStrUCS2toUTF8(dest.get(), src.get(),
                                                               uint32_t(c.src.size()), c.destBytes);
        EXPECT_EQ(result, c.written.size()) << c.name;
        const CodeBytes written(dest.get(), dest.get() + c.written.size());
        EXPECT_EQ(written, c.written) << c.name << ": " << codeHex(written);
        // The cast is needed where char is signed: the mark would otherwise be read as a negative
        // number and not equal 0xEE.
        EXPECT_EQ(uint8_t(dest[c.written.size()]), kCodeFill)
            << c.name << ": wrote past the result";
    }
}

TEST(CodeUtilsString, UTF8RoundTripsEveryBasicPlaneUnitAndPairs)
{
    CodeUnits units;
    // The counter is wider than 16 bits because a uint16_t could never exceed 0xFFFF and the loop
    // wouldn't end. Surrogates are skipped here, as they are added in pairs below.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        if (u < 0xD800 || u > 0xDFFF)
            units.push_back(uint16_t(u));
    }
    // The step 0x3FF lowers the low ten bits by one each time, so both halves of the pair change
    // along the way: 0x10000 gives D800 DC00, 0x103FF gives D800 DFFF. The range is 1025 steps
    // long, so the last value is exactly 0x10FFFF.
    for (uint32_t v = 0x10000; v <= 0x10FFFF; v += 0x3FF) {
        units.push_back(uint16_t(0xD800 + ((v - 0x10000) >> 10)));
        units.push_back(uint16_t(0xDC00 + ((v - 0x10000) & 0x3FF)));
    }
    // Four bytes per unit is more than enough: a single unit takes at most three bytes, and a pair
    // takes four for its two units.
    std::vector<char> utf8(units.size() * 4);
    const uint32_t bytes = CodeUtils::encodeStrUCS2toUTF8(
        utf8.data(), units.data(), uint32_t(units.size()), uint32_t(utf8.size()));
    // Stops the test before decoding if the encoder broke off early enough to give no more bytes
    // than there are units.
    ASSERT_GT(bytes, units.size());
    CodeUnits back(units.size());
    // The destination has exactly the size of the original text, so the decoder must fill it
    // without needing room for a terminator.
    const uint32_t written =
        CodeUtils::decodeStrUTF8toUCS2(back.data(), utf8.data(), bytes, uint32_t(back.size() * 2));
    EXPECT_EQ(written, units.size() * 2);
    EXPECT_TRUE(back == units);
}

} // namespace
