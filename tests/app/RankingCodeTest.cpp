// The web ranking code and the card number: round trips, codes with one symbol changed, the
// failures of the decoder, names in display codes, the bounds, the card number's arrangement, and
// golden codes that keep the tables as the web service has them. The fuzz seeds of
// fuzz/corpus/ranking_code are made here too (written anew with RC_WRITE_RANKING_CORPUS set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/CardNumber.h"
#include "app/RankingTables.h"
#include "app/cWebRankPasswd.h"
#include "fuzz/RankingCodeFuzz.h"
#include "tests/CorpusCheck.h"

namespace ranking_code_test {

using Passwd = cWebRankPasswd;

// A car database of three makers with 5, 6 and 4 cars, as the game's would answer.
int fakeCarIndex(unsigned short carId)
{
    // A car number holds the maker in its high byte and the model in its low byte. Car 0x0203 is
    // maker 2, model 3, so its index is 3 + 5 + 6 = 14.
    const int counts[] = {5, 6, 4};
    const int maker = carId >> 8;
    const int model = carId & 0xFF;
    // Testing the maker first keeps counts[maker] inside the array. Car 0x0106 fails on the model,
    // as maker 1 has models 0 to 5 only. The tests expect the resulting 0xFFFF to be read back
    // from a code as 63.
    if (maker >= 3 || model >= counts[maker])
        return 0xFFFF;
    int index = model;
    for (int m = 0; m < maker; ++m)
        index += counts[m];
    return index;
}

// Stands in for a database whose index needs more than the six bits a code has for the car. Those
// bits end at 63, which already means a missing car, so 62 is the highest index that can be told
// apart from it.
int tooLargeCarIndex(unsigned short)
{
    return 70;
}

class RankingCodeTest : public ::testing::Test
{
protected:
    // The finder is a static pointer shared by the whole process. Each test of this fixture gets
    // the fake database, and TearDown clears it so that no later test depends on the order in
    // which they run.
    void SetUp() override { Passwd::carIndexFinder = &fakeCarIndex; }
    void TearDown() override { Passwd::carIndexFinder = nullptr; }
};

// The codec takes names as unsigned bytes because Shift-JIS bytes above 0x7F must not turn
// negative. A null pointer stays null, which the null name cases rely on.
const unsigned char* bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

// The 14 symbols of a 16-character code, without its blanks.
std::string symbolsOf(const char* code)
{
    // The result is a string of its own, so it no longer depends on the pointer that getPassword
    // returned. Only blanks are dropped; a wrong character stays in and is left for the caller's
    // checks to find.
    std::string out;
    for (const char* p = code; *p; ++p) {
        if (*p != ' ')
            out += *p;
    }
    return out;
}

// Bits 0 to 3 of flags become flags 1 to 4, so 5 sets flags 1 and 3. Flag 5 has no bit here and
// stays false from the value initialisation.
sWebRankCode entry(uint32_t place, uint16_t day, const char* name, uint16_t car, uint8_t value,
                   unsigned flags)
{
    sWebRankCode e{};
    e.place = place;
    e.dayNumber = day;
    e.name = name;
    e.car = car;
    e.value = value;
    e.flag1 = (flags & 1) != 0;
    e.flag2 = (flags & 2) != 0;
    e.flag3 = (flags & 4) != 0;
    e.flag4 = (flags & 8) != 0;
    return e;
}

// carIndex is what the decoder should give in the car field. It differs from in.car because a code
// carries the database index and not the car number: 0x0105 goes in and 10 comes out.
struct RoundTrip
{
    const char* label;
    sWebRankCode in;
    uint16_t carIndex;
};

std::vector<RoundTrip> roundTrips()
{
    // The first two rows are the corners of the fields. Places 61440 to 323583 are 262144 values,
    // exactly 18 bits, and days 1611 to 9802 are 8192 values, exactly 13 bits. The full value 15
    // with all four flags set shows that no field spills into its neighbour.
    return {
        {"lowest place and day", entry(61440, 1611, "ABC", 0x0000, 0, 0), 0},
        {"highest place and day", entry(323583, 9802, "ZZZZZZZZ", 0x0203, 15, 15), 14},
        {"full-width name", entry(100000, 5000, "\x82\x60\x82\x61\x82\x62", 0x0105, 7, 5), 10},
        {"name of unknown characters", entry(200000, 3000, "\x8A\xBF\x8E\x9A", 0x0100, 3, 10), 5},
        {"empty name", entry(150000, 2000, "", 0x0004, 9, 3), 4},
        {"null name", entry(150001, 2001, nullptr, 0x0001, 1, 12), 1},
        {"car not in the database", entry(300000, 9000, "RACER", 0x0106, 12, 6), 63},
        {"maker not in the database", entry(70000, 1700, "P-1", 0x0700, 2, 9), 63},
        {"signs and lower case", entry(64000, 4096, "a!?-.,&#", 0x0201, 5, 1), 12},
    };
}

TEST_F(RankingCodeTest, CodeReadsBackWithTheSameNameAndDay)
{
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.label);
        // Null is the encoder's refusal, so it has to be ruled out before the text is measured.
        const char* code = Passwd::getPassword(c.in);
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(std::strlen(code), 16u);
        // The 14 symbols are shown in groups of 4, 5 and 5, which puts the blanks at positions 4
        // and 10.
        EXPECT_EQ(code[4], ' ');
        EXPECT_EQ(code[10], ' ');
        const std::string symbols = symbolsOf(code);
        ASSERT_EQ(symbols.size(), 14u) << code;
        for (const char s : symbols)
            EXPECT_NE(std::memchr(kRankingTables.symbols, s, sRankingTables::kSYMBOLS), nullptr)
                << s;

        sWebRankCode out{};
        // Set to true beforehand so that the later check for false proves that the decoder writes
        // the field, and does not merely leave it alone.
        out.flag5 = true;
        // The name and the day are not read out of the code; the caller has to supply the same
        // ones again, since the key is made from them. The result 1 is the kind found in codes
        // from getPassword.
        EXPECT_EQ(Passwd::decodePassword(out, symbols.c_str(), bytes(c.in.name), c.in.dayNumber),
                  1);
        EXPECT_EQ(out.place, c.in.place);
        EXPECT_EQ(out.dayNumber, c.in.dayNumber);
        EXPECT_EQ(out.value, c.in.value);
        EXPECT_EQ(out.flag1, c.in.flag1);
        EXPECT_EQ(out.flag2, c.in.flag2);
        EXPECT_EQ(out.flag3, c.in.flag3);
        EXPECT_EQ(out.flag4, c.in.flag4);
        EXPECT_FALSE(out.flag5) << "the encoder writes flag 5 as false";
        EXPECT_EQ(out.car, c.carIndex);
    }
}

TEST_F(RankingCodeTest, CarIndexIsMissingWithoutADatabaseOrBeyondSixBits)
{
    // Car 0x0102 is maker 1, model 2, so the fake database answers 2 + 5 = 7. The other two
    // finders must both end in 63, whatever the car is.
    const sWebRankCode in = entry(100000, 5000, "CAR", 0x0102, 1, 0);
    const struct Case
    {
        const char* label;
        Passwd::CarIndexFinder finder;
        uint16_t carIndex;
    } cases[] = {
        {"the database's index", &fakeCarIndex, 7},
        {"no car database", nullptr, 63},
        {"an index that does not fit below 63", &tooLargeCarIndex, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Replaces the finder that SetUp installed. TearDown clears it afterwards, so the last
        // case does not leak into other tests.
        Passwd::carIndexFinder = c.finder;
        const std::string symbols = symbolsOf(Passwd::getPassword(in));
        sWebRankCode out{};
        ASSERT_EQ(Passwd::decodePassword(out, symbols.c_str(), bytes(in.name), in.dayNumber), 1);
        EXPECT_EQ(out.car, c.carIndex);
    }
}

// Every symbol of a few codes replaced by every other symbol of the alphabet, and by characters
// outside it: never a success.
TEST_F(RankingCodeTest, OneChangedSymbolFails)
{
    // The blank is among these because the decoder takes symbols only: a code has to be stripped,
    // as symbolsOf does, before it is passed in.
    const char* outside = "0OIBSZ28a ";
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.label);
        const std::string good = symbolsOf(Passwd::getPassword(c.in));
        for (size_t pos = 0; pos < good.size(); ++pos) {
            for (int v = 0; v < sRankingTables::kSYMBOLS; ++v) {
                std::string bad = good;
                bad[pos] = kRankingTables.symbols[v];
                // One of the 24 values is the symbol already there, which would give a valid code.
                // The other 23 at each of 14 positions make 322 wrong codes for one entry.
                if (bad == good)
                    continue;
                sWebRankCode out{};
                const long result =
                    Passwd::decodePassword(out, bad.c_str(), bytes(c.in.name), c.in.dayNumber);
                // Both results are right. A wrong symbol garbles the deciphered block, and it
                // depends on that block whether the check or the day is found not to agree.
                EXPECT_TRUE(result == Passwd::DECODE_CHECK || result == Passwd::DECODE_DAY_MISMATCH)
                    << bad << " at " << pos << " gave " << result;
            }
            for (const char* o = outside; *o; ++o) {
                std::string bad = good;
                bad[pos] = *o;
                sWebRankCode out{};
                EXPECT_EQ(
                    Passwd::decodePassword(out, bad.c_str(), bytes(c.in.name), c.in.dayNumber),
                    Passwd::DECODE_SYMBOL)
                    << bad;
            }
        }
    }
}

// A plain block enciphered as getPassword would, with any content.
std::string encipher(const uint8_t* block, const char* name, unsigned long day)
{
    // The cipher works on two 32-bit words, built with the lowest byte first whatever the byte
    // order of the machine. The casts come before the shifts because a byte shifted left by 24 as
    // an int could reach the sign bit.
    const uint32_t words[2] = {
        uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16
            | uint32_t(block[3]) << 24,
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16
            | uint32_t(block[7]) << 24,
    };
    // Room for 14 symbols, two blanks and the terminating zero.
    char code[17];
    // The key's day is a parameter of its own and need not be the day inside the block. The day
    // mismatch case depends on this: its block deciphers correctly and still names another day.
    Passwd::encode_password(code, words, Passwd::makeKey(bytes(name), day));
    return symbolsOf(code);
}

// Place 100000, day `day`, kind and flag 5 as given, value 6, car 9, the check byte made.
void makeBlock(uint8_t* block, unsigned day, unsigned kind, bool flag5)
{
    // Place and day are stored as distances from their lowest values. Place 100000 becomes 38560,
    // or 0x96A0, and day 4000 becomes 2389. The day must be at least 1611, or the unsigned
    // subtraction wraps.
    const uint32_t place = 100000 - 61440;
    const uint32_t d = day - 1611;
    block[0] = uint8_t(place);
    block[1] = uint8_t(place >> 8);
    // Three fields share this byte: the top two bits of the place in bits 0 and 1, flag 5 in bit 2
    // and the low five bits of the day above them. For day 4000, 2389 & 31 is 21, so without flag
    // 5 the byte is 21 << 3 = 0xA8.
    block[2] = uint8_t((place >> 16) | (flag5 ? 4 : 0) | ((d & 0x1F) << 3));
    // The other eight bits of the day: 2389 >> 5 is 74, and 74 * 32 + 21 gives 2389 again.
    block[3] = uint8_t(d >> 5);
    // The kind takes bits 0 and 1 and the value bits 2 to 5, so kind 1 with value 6 gives 25. The
    // bits that neither field uses stay zero.
    block[4] = uint8_t(kind | (6 << 2));
    block[5] = uint8_t(9 << 1);
    block[6] = kRankingTables.fixedByte;
    // Made last because it is computed from the finished block. Whoever changes a byte afterwards
    // has to make it again, or the decoder stops at the check byte before the change itself is
    // tested.
    block[7] = Passwd::checkByte(block);
}

TEST_F(RankingCodeTest, DecoderRejectsWhatNoEncoderWrote)
{
    const char* name = "DRIVER";
    const unsigned day = 4000;
    uint8_t block[8];
    // The unchanged block must decode first. Otherwise the failures below could come from a
    // mistake in makeBlock or encipher and would prove nothing.
    makeBlock(block, day, 1, false);
    const std::string good = encipher(block, name, day);
    sWebRankCode out{};
    ASSERT_EQ(Passwd::decodePassword(out, good.c_str(), bytes(name), day), 1);

    uint8_t otherDay[8];
    // Correct in itself, check byte included, but for day 4001. It is enciphered with the key of
    // day 4000, so only the comparison of the two days can reject it.
    makeBlock(otherDay, day + 1, 1, false);
    uint8_t badCheck[8];
    makeBlock(badCheck, day, 1, false);
    // Only the check byte is changed, so the fields and the fixed byte are still right when the
    // decoder refuses the block.
    badCheck[7] ^= 0x10;
    uint8_t badFixed[8];
    makeBlock(badFixed, day, 1, false);
    badFixed[6] ^= 0x01;
    // The check byte is made again for the altered block, so that the fixed byte is the only thing
    // left to object to.
    badFixed[7] = Passwd::checkByte(badFixed);
    // Every digit 23: the first word's digits exceed 32 bits.
    const std::string overflow(14, kRankingTables.symbols[kRankingTables.digitSubst[23]]);

    // The rows also pin the order of the tests. The code "!" with day 0 is wrong in both respects
    // and must report the day range. In the overflow row seven digits of 23 are 24^7 - 1 =
    // 4586471423, more than the 4294967295 that a word can hold.
    const struct Case
    {
        const char* label;
        std::string code;
        const char* name;
        unsigned long day;
        long result;
    } cases[] = {
        {"day before the first", good, name, 1610, Passwd::DECODE_DAY_RANGE},
        {"day after the last", good, name, 9803, Passwd::DECODE_DAY_RANGE},
        {"day range before the symbols", "!", name, 0, Passwd::DECODE_DAY_RANGE},
        {"empty code", "", name, day, Passwd::DECODE_SYMBOL},
        {"13 symbols", good.substr(0, 13), name, day, Passwd::DECODE_SYMBOL},
        {"the 16 characters with blanks", good.substr(0, 4) + " " + good.substr(4), name, day,
         Passwd::DECODE_SYMBOL},
        {"another day in the block", encipher(otherDay, name, day), name, day,
         Passwd::DECODE_DAY_MISMATCH},
        {"wrong check byte", encipher(badCheck, name, day), name, day, Passwd::DECODE_CHECK},
        {"wrong fixed byte", encipher(badFixed, name, day), name, day, Passwd::DECODE_CHECK},
        {"digits beyond 32 bits", overflow, name, day, Passwd::DECODE_CHECK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sWebRankCode untouched{};
        // No code can give this place, as decoded places start at 61440. If it is still there
        // after the call, the decoder has not written to it.
        untouched.place = 12345;
        EXPECT_EQ(Passwd::decodePassword(untouched, c.code.c_str(), bytes(c.name), c.day),
                  c.result);
        EXPECT_EQ(untouched.place, 12345u) << "a failure leaves the entry as it was";
    }
    // A null code counts as a missing symbol and gives the same result as an empty one.
    sWebRankCode none{};
    EXPECT_EQ(Passwd::decodePassword(none, nullptr, bytes(name), day), Passwd::DECODE_SYMBOL);
    // Symbols after the 14th do not count.
    EXPECT_EQ(Passwd::decodePassword(out, (good + "XYZ").c_str(), bytes(name), day), 1);
}

TEST_F(RankingCodeTest, DecoderGivesEveryKindAndFlagFive)
{
    // The tests see only kind 1 and a false flag 5 from getPassword, so the other combinations
    // need blocks built by hand.
    for (unsigned kind = 0; kind < 4; ++kind) {
        for (const bool flag5 : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " flag 5 " << flag5);
            uint8_t block[8];
            makeBlock(block, 7000, kind, flag5);
            sWebRankCode out{};
            // On success the decoder returns the kind itself, so 0 is a success too. A caller must
            // not use the result as a plain true or false.
            EXPECT_EQ(
                Passwd::decodePassword(out, encipher(block, "K", 7000).c_str(), bytes("K"), 7000),
                long(kind));
            EXPECT_EQ(out.flag5, flag5);
            EXPECT_EQ(out.place, 100000u);
            EXPECT_EQ(out.value, 6);
            EXPECT_EQ(out.car, 9);
        }
    }
}

TEST_F(RankingCodeTest, AnotherNameOrDayDoesNotRead)
{
    const sWebRankCode in = entry(222222, 6000, "ALPHA", 0x0001, 4, 2);
    const std::string code = symbolsOf(Passwd::getPassword(in));
    // The near misses matter most: a name that differs in its last letter, and the days directly
    // before and after. The empty name shows that leaving the name out does not open the code
    // either.
    const struct Case
    {
        const char* name;
        unsigned long day;
    } cases[] = {{"BRAVO", 6000}, {"ALPHB", 6000}, {"ALPHA", 6001}, {"ALPHA", 5999}, {"", 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.day);
        // With 256 keys two names can share one; these do not.
        ASSERT_NE(Passwd::makeKey(bytes(c.name), c.day), Passwd::makeKey(bytes(in.name), 6000));
        sWebRankCode out{};
        const long result = Passwd::decodePassword(out, code.c_str(), bytes(c.name), c.day);
        EXPECT_TRUE(result == Passwd::DECODE_CHECK || result == Passwd::DECODE_DAY_MISMATCH)
            << result;
    }
}

TEST_F(RankingCodeTest, EncoderRefusesValuesOutsideTheirFields)
{
    // Each limit is tested on both sides, since a value one too large would run into the bits of
    // the next field. Value 16, for example, needs a fifth bit where the field has four.
    const struct Case
    {
        const char* label;
        sWebRankCode in;
        bool made;
    } cases[] = {
        {"place 61439", entry(61439, 5000, "A", 0, 0, 0), false},
        {"place 61440", entry(61440, 5000, "A", 0, 0, 0), true},
        {"place 323583", entry(323583, 5000, "A", 0, 0, 0), true},
        {"place 323584", entry(323584, 5000, "A", 0, 0, 0), false},
        {"place 0", entry(0, 5000, "A", 0, 0, 0), false},
        {"day 1610", entry(100000, 1610, "A", 0, 0, 0), false},
        {"day 9803", entry(100000, 9803, "A", 0, 0, 0), false},
        {"value 15", entry(100000, 5000, "A", 0, 15, 0), true},
        {"value 16", entry(100000, 5000, "A", 0, 16, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Passwd::getPassword(c.in) != nullptr, c.made);
    }
}

TEST(RankingCode, NetRankingPlaceBounds)
{
    // The same limits as the encoder's, so that a place accepted here is not refused by
    // getPassword because of its size.
    const struct Case
    {
        unsigned long place;
        bool able;
    } cases[] = {{0, false},     {61439, false},  {61440, true},      {200000, true},
                 {323583, true}, {323584, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Passwd::isAbleNetRanking(c.place), c.able) << c.place;
}

// The display code of a 1-byte character, looked up in the table.
unsigned char codeOf(char c)
{
    // A display code is the character's position in the table. Looking it up keeps the expected
    // values right if the table's order changes; only '0' is written as plain 0 in the cases, and
    // TablesHaveTheirShapes holds it there.
    for (int i = 0; i < sRankingTables::kNAME_CHARS; ++i) {
        if (kRankingTables.nameChars[i].single == c)
            return uint8_t(i);
    }
    return Passwd::kNAME_UNKNOWN;
}

TEST(RankingCode, NamesBecomeDisplayCodes)
{
    const unsigned char U = Passwd::kNAME_UNKNOWN;
    // The count is the number of codes to write, and a short name is filled up with the unknown
    // code. The result counts only characters found in the table, so "AB" with count 6 writes six
    // codes and returns 2.
    const struct Case
    {
        const char* label;
        const char* name;
        int count;
        std::vector<unsigned char> codes;
        int known;
    } cases[] = {
        {"digit zero is code 0", "0", 2, {0, U}, 1},
        {"short name padded", "AB", 6, {codeOf('A'), codeOf('B'), U, U, U, U}, 2},
        {"full-width forms", "\x82\x60\x82\x4F\x81\x49", 4, {codeOf('A'), 0, codeOf('!'), U}, 3},
        {"outside the alphabet", "ab\x8A\xBF\xB1~", 6, {U, U, U, U, U, U}, 0},
        {"a 2-byte character is one", "\x8A\xBFZ", 3, {U, codeOf('Z'), U}, 1},
        {"a cut 2-byte character ends the name", "A\x82", 3, {codeOf('A'), U, U}, 1},
        {"longer than the count", "ABCDEFGH", 3, {codeOf('A'), codeOf('B'), codeOf('C')}, 3},
        {"no name", nullptr, 2, {U, U}, 0},
        {"count 0", "ABC", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One more element than the count, holding a marker that has to survive. It also gives the
        // case with count 0 a real buffer to point at.
        std::vector<unsigned char> codes(c.codes.size() + 1, 0xEE);
        EXPECT_EQ(Passwd::normalize_name(bytes(c.name), c.count, codes.data()), c.known);
        EXPECT_EQ(std::vector<unsigned char>(codes.begin(), codes.end() - 1), c.codes);
        EXPECT_EQ(codes.back(), 0xEE) << "nothing written past the count";
    }
}

TEST(RankingCode, DisplayCodesBecomeFullWidthNames)
{
    const unsigned char U = Passwd::kNAME_UNKNOWN;
    const unsigned char E = Passwd::kNAME_END;
    // The end code stops the conversion, while an unknown code is skipped without leaving a gap.
    // Codes 53 and 200 lie beyond the 53 characters of the table and are skipped in the same way.
    const struct Case
    {
        const char* label;
        std::vector<unsigned char> codes;
        int count;
        std::string name;
    } cases[] = {
        {"stops at the end code", {codeOf('A'), 0, E, codeOf('B')}, 4, "\x82\x60\x82\x4F"},
        {"stops at its count without an end code",
         {codeOf('A'), codeOf('B'), codeOf('C')},
         2,
         "\x82\x60\x82\x61"},
        {"unknown and unused codes write nothing", {U, codeOf('Z'), 53, 200}, 4, "\x82\x79"},
        {"nothing", {E}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each code can become two bytes and a terminating zero follows, so the conversion may use
        // 2 * count + 1 bytes. The one byte after that is the marker: for count 4 it is index 9 of
        // 10.
        std::vector<unsigned char> name(2 * size_t(c.count) + 2, 0xEE);
        const int written = Passwd::denormalize_name(c.codes.data(), c.count, name.data());
        // The return value counts characters and not bytes, hence the division by two.
        EXPECT_EQ(written, int(c.name.size() / 2));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), c.name);
        EXPECT_EQ(name[2 * size_t(c.count) + 1], 0xEE) << "nothing written past 2 * count + 1";
    }
    // Every code through its full-width character and back.
    std::vector<unsigned char> all;
    for (int code = 0; code < sRankingTables::kNAME_CHARS; ++code)
        all.push_back(uint8_t(code));
    // 53 characters of two bytes and the terminating zero make 107 bytes.
    std::vector<unsigned char> wide(2 * all.size() + 1);
    ASSERT_EQ(Passwd::denormalize_name(all.data(), int(all.size()), wide.data()),
              sRankingTables::kNAME_CHARS);
    std::vector<unsigned char> back(all.size());
    EXPECT_EQ(Passwd::normalize_name(wide.data(), int(back.size()), back.data()),
              sRankingTables::kNAME_CHARS);
    EXPECT_EQ(back, all);
}

bool isPermutation(const uint8_t* values, int count)
{
    // Distinct values whose lowest is 0 and highest is count - 1 must be all the numbers between.
    // {0, 2, 2} fails because the set has only two members. The count must be above zero, as an
    // empty set has no first element to read.
    std::set<int> seen(values, values + count);
    return int(seen.size()) == count && *seen.begin() == 0 && *seen.rbegin() == count - 1;
}

TEST(RankingCode, TablesHaveTheirShapes)
{
    const sRankingTables& t = kRankingTables;
    EXPECT_EQ(t.nameChars[0].single, '0');
    // Sets drop duplicates, so a size of 53 proves that no character occurs twice. With a
    // duplicate, two codes would stand for the same character and the way back would be ambiguous.
    std::set<char> singles;
    std::set<uint16_t> wides;
    for (const sRankingTables::NameChar& c : t.nameChars) {
        singles.insert(c.single);
        wides.insert(c.wide);
        // In Shift-JIS the full-width digits and capitals run in order.
        if (c.single >= '0' && c.single <= '9') {
            EXPECT_EQ(c.wide, 0x824F + (c.single - '0'));
        }
        if (c.single >= 'A' && c.single <= 'Z') {
            EXPECT_EQ(c.wide, 0x8260 + (c.single - 'A'));
        }
    }
    EXPECT_EQ(singles.size(), 53u);
    EXPECT_EQ(wides.size(), 53u);
    EXPECT_EQ(std::set<char>(t.symbols, t.symbols + 24).size(), 24u);
    EXPECT_TRUE(isPermutation(t.digitSubst, 24));
    EXPECT_TRUE(isPermutation(t.placement, 14));
    EXPECT_TRUE(isPermutation(t.bitPerm0, 32));
    EXPECT_TRUE(isPermutation(t.bitPerm1, 32));
    EXPECT_TRUE(isPermutation(t.byteSubst, 256));
    EXPECT_TRUE(isPermutation(t.groupPerm, 11));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(t.digitSubstInv[t.digitSubst[i]], i);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t.byteSubstInv[t.byteSubst[i]], i);
    // A group is at most 3, so three times the total weight is the largest sum possible. It sits
    // in the card number from bit 23 up, where 255 still fits below bit 31 and 256 would make the
    // number negative.
    int weights = 0;
    for (const uint8_t w : t.groupWeights)
        weights += w;
    EXPECT_LT(3 * weights, 256) << "the card number's sum must stay out of the sign bit";
    // Multiplying by an odd number modulo a power of two is one-to-one; an even factor would map
    // different values to the same result.
    EXPECT_EQ(t.nameMul & 1, 1);
    for (const uint8_t w : t.checkWeights)
        EXPECT_EQ(w & 1, 1) << "an odd weight sees every change of its byte";
}

// The card number's groups back to the character number, from the table.
int unshuffle(int card)
{
    const sRankingTables& t = kRankingTables;
    // Bit 22 is carried over unchanged, and the sum above it is ignored. Each two-bit group is
    // fetched from the position groupPerm gives and inverted back, so card 0x3FFFFF, with every
    // group 3, leads to number 0.
    uint32_t number = uint32_t(card) & 0x400000u;
    for (int i = 0; i < sRankingTables::kGROUPS; ++i)
        number |= (((uint32_t(card) >> (2 * t.groupPerm[i])) & 3u) ^ 3u) << (2 * i);
    return int(number);
}

TEST(CardNumber, Shuffle7Cases)
{
    // Character numbers have 23 bits, so 0x7FFFFF is the largest and anything above it or below
    // zero gives -1. Number 0x400000 has only bit 22 set, which is neither inverted nor weighed:
    // the card is 0x3FFFFF with that bit added.
    const struct Case
    {
        int number;
        int card;
    } cases[] = {
        {0x800000, -1},       {-1, -1},
        {0x7FFFFFFF, -1},     {0, 0x3FFFFF}, // every group inverted, sum 0
        {0x400000, 0x7FFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shuffle7(c.number), c.card) << c.number;
}

// Every character number: a card number that is positive, leads back to it, keeps bit 22 and
// carries the weighted sum of its groups.
TEST(CardNumber, Shuffle7IsOneToOneAndPositive)
{
    const sRankingTables& t = kRankingTables;
    // Leading back to its number also proves that no two numbers share a card. Plain comparisons
    // keep the eight million rounds quick, and the loop ends at the first failure instead of
    // reporting each one.
    for (int number = 0; number <= 0x7FFFFF; ++number) {
        const int card = shuffle7(number);
        if (card < 0 || unshuffle(card) != number) {
            ADD_FAILURE() << number << " gave " << card;
            break;
        }
        int sum = 0;
        for (int i = 0; i < sRankingTables::kGROUPS; ++i)
            sum += ((number >> (2 * i)) & 3) * t.groupWeights[i];
        if ((card >> 23) != sum) {
            ADD_FAILURE() << number << ": sum " << (card >> 23) << " instead of " << sum;
            break;
        }
    }
}

// Frozen: the web service reads these codes and card numbers with the same tables.
TEST_F(RankingCodeTest, GoldenCodes)
{
    // The codes depend on fakeCarIndex as well as on the tables, because the car index is
    // enciphered with the rest. Other counts of cars there would change these texts.
    const struct Golden
    {
        sWebRankCode in;
        const char* code;
    } goldens[] = {
        {entry(61440, 1611, "ABC", 0x0000, 0, 0), "DHML 3DFFC EPUXV"},
        {entry(323583, 9802, "ZZZZZZZZ", 0x0203, 15, 15), "URJ7 QATT9 DXHKK"},
        {entry(100000, 5000, "\x82\x60\x82\x61\x82\x62", 0x0105, 7, 5), "RMRP N77RQ TP9EY"},
        {entry(150000, 2000, "", 0x0004, 9, 3), "DHVP LHPEW NARRX"},
        {entry(300000, 9000, "RACER", 0x0106, 12, 6), "QNLL AM3HX XWFUN"},
    };
    for (const Golden& g : goldens)
        EXPECT_STREQ(Passwd::getPassword(g.in), g.code);
    // Number 0x7FFFFF shows the arrangement: every group is 3 and inverts to 0, bit 22 stays, and
    // the sum is 138, so the card is 138 * 8388608 + 4194304 = 1161822208.
    const struct Card
    {
        int number;
        int card;
    } cards[] = {{1, 12578815}, {12345, 389869007}, {0x155555, 388672170}, {0x7FFFFF, 1161822208}};
    for (const Card& c : cards)
        EXPECT_EQ(shuffle7(c.number), c.card) << c.number;
}

// ---- Fuzz seeds ----

using Bytes = std::vector<uint8_t>;

struct Seed
{
    std::string name;
    Bytes bytes;
};

std::vector<Seed> seeds()
{
    const sWebRankCode in = entry(123456, 4321, "SEED", 0x0102, 11, 9);
    // The corpus test does not use the fixture, so the finder is set here. Without it the car
    // would be written as missing and the seeds would differ from the stored ones.
    Passwd::carIndexFinder = &fakeCarIndex;
    const std::string good = symbolsOf(Passwd::getPassword(in));
    Passwd::carIndexFinder = nullptr;
    std::string wrong = good;
    // The replacement has to be a different symbol of the alphabet. If the code already has the
    // first symbol in this place, the second one is taken.
    wrong[3] = wrong[3] == kRankingTables.symbols[0] ? kRankingTables.symbols[1]
                                                     : kRankingTables.symbols[0];
    // The valid seed must stay first, because the corpus test decodes made[0]. The day, code and
    // name of each seed are what the fuzz target passes to the decoder.
    return {
        {"valid", rankfuzz::makeInput(4321, good, "SEED")},
        {"valid_other_day", rankfuzz::makeInput(4322, good, "SEED")},
        {"one_symbol_changed", rankfuzz::makeInput(4321, wrong, "SEED")},
        {"short_code", rankfuzz::makeInput(4321, good.substr(0, 9), "SEED")},
        {"empty_code", rankfuzz::makeInput(4321, "", "")},
        {"outside_symbols", rankfuzz::makeInput(4321, "0000000000000O", "SEED")},
        {"full_width_name", rankfuzz::makeInput(2000, good, "\x82\x60\x82\x61\x8A\xBF")},
        {"cut_lead_byte", rankfuzz::makeInput(2000, good, "AB\x82")},
        {"day_out_of_range", rankfuzz::makeInput(9803, good, "SEED")},
    };
}

TEST(RankingCodeCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    const std::vector<Seed> made = seeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("ranking_code"), made,
                             {.rewriteVariable = "RC_WRITE_RANKING_CORPUS"});
    // The valid seed decodes, so the fuzz target starts from a success.
    const rankfuzz::Input valid = rankfuzz::parse(made[0].bytes.data(), made[0].bytes.size());
    // Going through parse also proves that makeInput and parse agree on the layout of a seed. The
    // finder is not needed, since the decoder gives the index and asks no database.
    sWebRankCode out{};
    EXPECT_EQ(Passwd::decodePassword(out, valid.code.c_str(), bytes(valid.name.c_str()), valid.day),
              1);
}

} // namespace ranking_code_test
