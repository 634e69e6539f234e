// A card's or a peer's text field as the screens show it: the bytes that reach the text setters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "carmodel/spec/ShiftJisText.h"

namespace {

// Gives the expected bytes in Shift-JIS. A negative result fails the test and prints the text, but
// does not stop it.
std::string sjis(const char* utf8)
{
    char out[256];
    EXPECT_GE(shiftjis::fromUtf8(out, int(sizeof out), utf8), 0) << utf8;
    return out;
}

// A 32-byte name field filled from bytes, with no terminator when they fill it.
struct Field
{
    char bytes[32];
    explicit Field(const std::string& text)
    {
        // Zeroing first terminates a short text. The copy stops at 32 bytes, so a longer text
        // leaves no zero in the field.
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes));
    }
};

TEST(ShiftJisFromRecord, NamesAsTheSettersReceiveThem)
{
    const std::string player = sjis("プレイヤー");
    const std::string wide = sjis("ＰＬＡＹＥＲＰＬＡＹＥＲＰＬＡＹＥＲ"); // 18 two-byte characters
    // The capacity counts the terminator. The player name has five two-byte characters: capacity 6
    // leaves room for five bytes, so two characters (4 bytes) fit, and capacity 7 leaves room for
    // three (6 bytes).
    const struct
    {
        const char* name;
        std::string field;
        int capacity;
        std::string shown;
    } cases[] = {
        {"ASCII", "RIVAL", 64, "RIVAL"},
        {"Japanese in Shift-JIS", player, 64, player},
        {"Japanese in UTF-8 is converted", "プレイヤー", 64, player},
        {"a half-width kana", "\xB1\xB2", 64, "\xB1\xB2"},
        {"a name cut inside a character", player.substr(0, 7), 64, player.substr(0, 6)},
        {"a lead byte before a control byte", "AB\x82\x01", 64, "AB"},
        {"a control byte ends the name", "AB\x07" "CD", 64, "AB"},
        {"a lone trail byte", "AB\x80" "CD", 64, "AB"},
        {"a lead byte before a byte that trails none", "AB\x81\xFD", 64, "AB"},
        {"an over-long name fills the field without a terminator", wide, 64, wide.substr(0, 32)},
        {"a short destination cuts on a whole character", player, 6, player.substr(0, 4)},
        {"UTF-8 into a short destination", "プレイヤー", 7, player.substr(0, 6)},
        {"an empty field", "", 64, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Field field(c.field);
        char out[64];
        // A known fill makes a write beyond the capacity visible.
        std::memset(out, 0x55, sizeof out);
        const int n = shiftjis::fromRecord(out, c.capacity, field.bytes, int(sizeof field.bytes));
        EXPECT_EQ(std::string(out), c.shown);
        EXPECT_EQ(n, int(c.shown.size()));
        EXPECT_LT(std::strlen(out), size_t(c.capacity)) << "terminated inside the destination";
        // Below 64, the byte just after the capacity must still hold the fill. At 64 the buffer
        // has no such byte, so the value is compared with itself.
        EXPECT_EQ(out[c.capacity < 64 ? c.capacity : 63], c.capacity < 64 ? '\x55' : out[63])
            << "nothing written past the destination";
    }
    // Starts non-empty, to show that a null source still writes an empty string. A capacity of 0
    // has no room even for the terminator and gives -1.
    char out[8] = "x";
    EXPECT_EQ(shiftjis::fromRecord(out, int(sizeof out), nullptr, 32), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(shiftjis::fromRecord(out, 0, "A", 1), -1);
}

} // namespace
