// The prefecture names of the home area byte, in Shift-JIS.
#include <gtest/gtest.h>

#include <cstring>

#include "player/cPrefNameDB.h"

namespace {

TEST(PrefNameDB, NamesByHomeAreaInShiftJis)
{
    struct Case
    {
        int32_t homeArea;
        const char* sjis;
    };
    const Case cases[] = {
        {0, "\x96\x6b\x8a\x43\x93\xb9"},          // the first, in the north
        {12, "\x93\x8c\x8b\x9e\x93\x73"},         // the capital
        {13, "\x90\x5f\x93\xde\x90\xec\x8c\xa7"}, // four characters
        {46, "\x89\xab\x93\xea\x8c\xa7"},         // the last, in the south
    };
    char name[16];
    for (const Case& c : cases) {
        EXPECT_TRUE(cPrefNameDB::getName(c.homeArea, name, sizeof name)) << c.homeArea;
        EXPECT_STREQ(name, c.sjis) << c.homeArea;
    }
    for (int32_t i = 0; i < cPrefNameDB::kCOUNT; ++i) {
        EXPECT_EQ(cPrefNameDB::_saPrefInfoArray[i].number, i + 1);
        EXPECT_TRUE(cPrefNameDB::getName(i, name, sizeof name)) << i;
        EXPECT_GE(std::strlen(name), 6u) << "three or four full-width characters";
    }
    for (int32_t outside : {-1, 47, 255}) {
        std::strcpy(name, "x");
        EXPECT_FALSE(cPrefNameDB::getName(outside, name, sizeof name));
        EXPECT_STREQ(name, "");
    }
    char small[8];
    EXPECT_FALSE(cPrefNameDB::getName(13, small, sizeof small)) << "eight bytes and the terminator";
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(cPrefNameDB::getName(0, nullptr, 16));
}

} // namespace
