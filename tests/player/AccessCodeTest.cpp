// Card access codes against vectors of tests/player/scripts/access_code_vectors.py, which
// computes them on its own from hashlib's MD5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/card/AccessCode.h"

namespace access_code_test {

using namespace accesscode;

struct Vector
{
    int number;
    const char* prefix;
    const char* key;
    const char* code;
    uint32_t icKey; // with the constant 0x5A5A0F0F
};

// Printed by scripts/access_code_vectors.py.
const Vector kVECTORS[] = {
    {0, "01010", "0123456789ABCDEF", "01010240965643711192", 0xE32B0982u},
    {1, "01010", "0123456789abcdef", "01010403393343571864", 0xF54CD58Fu},
    {12345678, "01010", "FEDCBA9876543210", "01010251068715371726", 0xEA9828D0u},
    {99999999, "ABCDEFG", "3A5C7E9B1D0F2468", "ABCDE070788584489049", 0x3650F676u},
    {123456789, "01010", "0F1E2D3C4B5A6978", "01010902394593900988", 0x46ECB4DEu},
    {2147483647, "99999", "00112233445566FF", "99999266093406464469", 0x8A8A6868u},
};

TEST(AccessCode, CodesMatchTheIndependentVectorsAndDecodeBack)
{
    for (const Vector& v : kVECTORS) {
        SCOPED_TRACE(v.code);
        char code[21];
        std::memset(code, 'x', sizeof code);
        ASSERT_EQ(ACKEY_EncodeAccessCode(v.number, v.prefix, v.key, code), 0);
        EXPECT_STREQ(code, v.code);
        int number = -1;
        ASSERT_EQ(ACKEY_DecodeAccessCode(code, v.prefix, v.key, &number), 0);
        EXPECT_EQ(number, v.number % 100000000) << "the last 8 digits";
        int ic = 0;
        ASSERT_EQ(ACKEY_CreateIcKey(v.number, 0x5A5A0F0F, v.key, &ic), 0);
        EXPECT_EQ(uint32_t(ic), v.icKey);
    }
}

TEST(AccessCode, OneAlteredDigitAnywhereIsRefused)
{
    const Vector& v = kVECTORS[2];
    for (int at = 5; at < 20; ++at) {
        for (int delta = 1; delta < 10; ++delta) {
            char code[21];
            std::strcpy(code, v.code);
            code[at] = char('0' + (code[at] - '0' + delta) % 10);
            int number = -1;
            EXPECT_EQ(ACKEY_DecodeAccessCode(code, v.prefix, v.key, &number), 2)
                << "digit " << at << " +" << delta;
            EXPECT_EQ(number, -1) << "no number for a refused code";
        }
    }
    int number = 0;
    EXPECT_EQ(ACKEY_DecodeAccessCode(v.code, "01011", v.key, &number), 2) << "another prefix";
    EXPECT_EQ(ACKEY_DecodeAccessCode(v.code, v.prefix, "0123456789ABCDEF", &number), 2)
        << "another key";
}

TEST(AccessCode, BadKeysPrefixesAndCodesAreRefusedWithoutWriting)
{
    const char* badKeys[] = {"0123456789ABCDEG", "0123456789ABCDE", "0123456789ABCDEF0", "",
                             nullptr};
    for (const char* key : badKeys) {
        char code[21];
        std::memset(code, 'x', sizeof code);
        EXPECT_EQ(ACKEY_EncodeAccessCode(7, "01010", key, code), 1);
        EXPECT_EQ(code[0], 'x') << "the output is untouched";
        int v = 0;
        EXPECT_EQ(ACKEY_CreateIcKey(7, 0, key, &v), 1);
        int number = 0;
        EXPECT_EQ(ACKEY_DecodeAccessCode(kVECTORS[0].code, "01010", key, &number), 2);
    }
    char code[21] = "unchanged";
    EXPECT_EQ(ACKEY_EncodeAccessCode(7, "0101", "0123456789ABCDEF", code), 1) << "short prefix";
    EXPECT_EQ(ACKEY_EncodeAccessCode(7, nullptr, "0123456789ABCDEF", code), 1);
    EXPECT_STREQ(code, "unchanged");
    int number = 0;
    const char* badCodes[] = {"0101024096564371119", "010102409656437111920", "01010x40965643711192",
                              "", nullptr};
    for (const char* bad : badCodes)
        EXPECT_EQ(ACKEY_DecodeAccessCode(bad, "01010", "0123456789ABCDEF", &number), 2);
}

TEST(AccessCode, TheDeckCipherRoundTripsAndSkipsJokers)
{
    const char* keys[] = {"0000000", "1234567", "9999999", "0420815"};
    for (const char* key : keys) {
        const char plain[] = "0123456789";
        char secret[11] = {0}, back[11] = {0};
        ASSERT_TRUE(encode(key, plain, 10, secret));
        ASSERT_TRUE(decode(key, secret, 10, back));
        EXPECT_STREQ(back, plain) << key;
    }
    EXPECT_FALSE(encode("12a", "1", 1, nullptr));
    char out[2];
    EXPECT_FALSE(encode("123", "1x", 2, out));

    // A keystream never yields a joker, and the deck stays a permutation.
    Deck deck;
    create_deck(deck, "8675309");
    for (int i = 0; i < 2000; ++i) {
        const int card = hash_deck(deck);
        ASSERT_GE(card, 1);
        ASSERT_LE(card, 20);
    }
    bool seen[23] = {false};
    for (uint8_t c : deck.card)
        seen[c] = true;
    for (int c = 1; c <= 22; ++c)
        EXPECT_TRUE(seen[c]) << c;

    // The card moves at the bottom and in the middle.
    init_deck(deck);
    move_card(deck, kJOKER_B); // at the bottom: to position 1
    EXPECT_EQ(deck.card[0], 1);
    EXPECT_EQ(deck.card[1], kJOKER_B);
    EXPECT_EQ(deck.card[2], 2);
    EXPECT_EQ(deck.card[21], 21);
    move_card(deck, kJOKER_A); // position 21 again: to position 1
    EXPECT_EQ(deck.card[1], kJOKER_A);
    EXPECT_EQ(deck.card[2], kJOKER_B);
    move_card(deck, kJOKER_B);
    EXPECT_EQ(deck.card[3], kJOKER_B);
    EXPECT_EQ(deck.card[2], 2);
}

TEST(AccessCode, Md5MatchesTheReferenceDigests)
{
    const struct
    {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        uint8_t digest[16];
        md5(c.text, std::strlen(c.text), digest);
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.hex);
    }
}

} // namespace access_code_test
