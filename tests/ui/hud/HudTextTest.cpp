// Texts of cards and peers as the HUD's text modules take them, and the time digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/race/HudCounter.h"
#include "ui/race/HudText.h"

namespace {

// The capacity includes the terminator. The result is the length written, or -1 when the text was
// cut.
struct EscapeCase
{
    const char* name;
    const char* source;
    size_t capacity;
    const char* expected;
    long result;
};

TEST(HudText, EscapesMarkupAndCutsBetweenCharacters)
{
    // A dollar is no valid second byte in Shift-JIS, so after a lone lead byte it is still
    // doubled. With capacity 4, "ab" leaves room for one more byte, so a two-byte pair or escape
    // is dropped whole.
    const EscapeCase cases[] = {
        {"plain", "RIVAL", 64, "RIVAL", 5},
        {"dollar doubled", "a$C[FF0000FF]b", 64, "a$$C[FF0000FF]b", 15},
        {"control 1A", "x\x1Ay", 64, "x$U[1A]y", 8},
        {"shift-jis pair kept", "\x82\xa0\x82\xa2", 64, "\x82\xa0\x82\xa2", 4},
        {"lead byte before a dollar", "\x81$", 64, "\x81$$", 3},
        {"pair not split", "ab\x82\xa0", 4, "ab", -1},
        {"escape not split", "ab$", 4, "ab", -1},
        {"exact fit", "abc", 4, "abc", 3},
        {"null source", nullptr, 8, "", 0},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        char out[64];
        // Filled with a visible letter so that a missing terminator spoils the comparison.
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(hud::escapeMarkup(out, c.capacity, c.source), c.result);
        EXPECT_EQ(std::string(out), std::string(c.expected));
    }
}

TEST(HudText, CopyKeepsMarkup)
{
    char out[8];
    EXPECT_EQ(hud::copyWhole(out, sizeof out, "$X[14]"), 6);
    EXPECT_STREQ(out, "$X[14]");
    EXPECT_EQ(hud::copyWhole(out, sizeof out, "$X[14]abc"), -1);
    // Seven characters and the terminator fill the eight bytes.
    EXPECT_STREQ(out, "$X[14]a");
}

struct TimeCase
{
    const char* name;
    long ms;
    long digits;
};

TEST(HudCounter, TimeDigitsReadMinutesSecondsMilliseconds)
{
    // The digits are minutes * 100000 + seconds * 1000 + milliseconds: 83456 ms is 1 min 23 s 456,
    // so 123456.
    const TimeCase cases[] = {
        {"zero", 0, 0},
        {"negative", -5, 0},
        {"1'23\"456", 83456, 123456},
        {"9'59\"999", 599999, 959999},
        {"10'00\"500 takes a second minute digit", 600500, 1000500},
        {"no upper clamp", 3600000, 6000000},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hud::timeDigits(c.ms), c.digits);
    }
}

} // namespace
