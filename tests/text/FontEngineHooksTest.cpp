// The outline font engine's conversion hooks in a program with the text library: they reach the
// text library's Shift-JIS tables without anyone installing them, so a kanji survives the font
// engine's conversions both ways, with the capacity rule of sarith::CodeUtils.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fontraster/PIHooks.h"
#include "text/CodeUtils.h"

namespace {

using Units = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

TEST(FontEngineHooks, AKanjiPassesThroughBothWays)
{
    struct Case
    {
        const char* name;
        const char* sjis;
        Units ucs2;
    };
    const Case cases[] = {
        {"the kanji 0x889F", "\x88\x9F", {0x4E9C}},
        {"ASCII and kanji", "A\x88\x9Fz", {0x41, 0x4E9C, 0x7A}},
        {"hiragana and a full-width sign", "\x82\xA0\x81\x40", {0x3042, 0x3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t units[8] = {};
        EXPECT_EQ(ConvertStrSJIStoUCS2(units, c.sjis, 8), int32_t(c.ucs2.size()));
        EXPECT_EQ(Units(units, units + c.ucs2.size() + 1), [&] {
            Units terminated = c.ucs2;
            terminated.push_back(0);
            return terminated;
        }());
        char bytes[16] = {};
        const int32_t length = int32_t(std::char_traits<char>::length(c.sjis));
        EXPECT_EQ(ConvertStrUCS2toSJIS(bytes, units, 16), length);
        EXPECT_STREQ(bytes, c.sjis);
    }
}

TEST(FontEngineHooks, TheLengthBoundedFormsUseTheTablesToo)
{
    uint16_t units[4] = {};
    int32_t result = 0;
    // Two kanji, of which the source length takes the first.
    EXPECT_EQ(PISJISToUnicode("\x88\x9F\x88\x9F", 2, 0, units, 4, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(units[0], 0x4E9C);
    EXPECT_EQ(units[1], 0);
    const uint16_t wide[] = {0x4E9C, 0x4E9C, 0};
    char bytes[8] = {};
    EXPECT_EQ(PIUnicodeToSJIS(wide, 2, 0, bytes, 8, &result), 0);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{0x88, 0x9F, 0}));
}

TEST(FontEngineHooks, TextThatDoesNotFitAndCharactersWithoutAMapping)
{
    struct Case
    {
        const char* name;
        Units source;
        int32_t capacity;
        int32_t expected;
    };
    // A kanji needs two bytes and the terminator a third.
    const Case toSjis[] = {
        {"kanji into 2 bytes", {0x4E9C, 0}, 2, -1},
        {"kanji into 3 bytes", {0x4E9C, 0}, 3, 2},
        {"no room at all", {0x4E9C, 0}, 0, -1},
    };
    for (const Case& c : toSjis) {
        SCOPED_TRACE(c.name);
        char bytes[4] = {};
        EXPECT_EQ(ConvertStrUCS2toSJIS(bytes, c.source.data(), c.capacity), c.expected);
    }
    uint16_t units[2] = {0xEEEE, 0xEEEE};
    EXPECT_EQ(ConvertStrSJIStoUCS2(units, "\x88\x9F", 1), -1) << "no room beside the terminator";
    // Every result equals the text library's own, also for a code without a mapping.
    const char* sources[] = {"\x88\x9F", "\x85\x40", "abc", "\xFC\xFC"};
    for (const char* s : sources) {
        uint16_t viaHook[4] = {};
        uint16_t direct[4] = {};
        EXPECT_EQ(ConvertStrSJIStoUCS2(viaHook, s, 4),
                  sarith::CodeUtils::convertStrSJIStoUCS2(direct, s, 4));
        EXPECT_EQ(Units(viaHook, viaHook + 4), Units(direct, direct + 4));
    }
}

} // namespace
