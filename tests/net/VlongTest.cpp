// The big integer against OpenSSL's BIGNUM: seeded operands of 1 to 200 words (plain random
// words and words drawn from the values that break carries and quotient estimates), the text
// forms, and the bounds: no result beyond 201 words, division by zero refused.
#include "net/VLONG.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vlong_test {

// Checks the big integer by doing each calculation twice, once with VLONG and once with a BIGNUM
// built from the same bytes, and comparing the values. Operands come from fixed seeds through
// makeOperand and cross into OpenSSL through toBn; expectSame then checks both the value and the
// stored form of the result. Where a result can exceed the 201 words, the expected value is first
// reduced by capped, because VLONG keeps the low words and reports the loss through its return
// value. The later tests use hand-picked values with known answers for the text, byte, division
// and capacity limits.
constexpr int32_t kMAX = VLONG::kMAX_WORDS;
constexpr uint32_t kMAX_BYTES = uint32_t(kMAX) * 4;

struct BnFree
{
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree
{
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

// Goes through the full 804-byte little-endian form, so one buffer size suits every length; the
// zero bytes above the value do not change what BN_lebin2bn reads. Every comparison made through
// expectSame therefore also depends on setIntoByteDataN, which BytesRoundTripLittleEndian checks
// on its own.
Bn toBn(const VLONG& v)
{
    std::vector<unsigned char> bytes(kMAX_BYTES);
    v.setIntoByteDataN(bytes.data(), kMAX_BYTES);
    return Bn(BN_lebin2bn(bytes.data(), int(bytes.size()), nullptr));
}

// The value modulo 2^6432.
Bn capped(const BIGNUM* bn)
{
    Bn low(BN_dup(bn));
    // BN_mask_bits reports an error and leaves the number alone when it is already shorter than
    // the mask. That is the wanted result here, so the return value is not looked at.
    BN_mask_bits(low.get(), kMAX * 32);
    return low;
}

std::string decimal(const BIGNUM* bn)
{
    char* text = BN_bn2dec(bn);
    // The text belongs to OpenSSL's allocator, so it is copied before OPENSSL_free releases it.
    std::string result = text;
    OPENSSL_free(text);
    return result;
}

std::string decimal(const VLONG& v)
{
    std::vector<unsigned char> text(VLONG::kMAX_DEC_CHARS);
    v.setStrDEC(text.data());
    return reinterpret_cast<const char*>(text.data());
}

// The value agrees with the BIGNUM, and the length is normalised with clear words above it.
void expectSame(const VLONG& v, const BIGNUM* bn, const char* what)
{
    SCOPED_TRACE(what);
    // The length is checked first because the lines below use it as an index. A failed ASSERT
    // leaves this helper only; the calling test goes on with its next check.
    ASSERT_GE(v.length, 1);
    ASSERT_LE(v.length, kMAX);
    // Zero is stored as length 1 with a clear word, so a zero top word is an error only for longer
    // values.
    if (v.length > 1) {
        EXPECT_NE(0u, v.words[v.length - 1]) << "length not normalised";
    }
    for (int32_t i = v.length; i < kMAX; ++i) {
        ASSERT_EQ(0u, v.words[i]) << "stale word above the length at " << i;
    }
    Bn mine = toBn(v);
    EXPECT_EQ(0, BN_cmp(mine.get(), bn)) << decimal(mine.get()) << " != " << decimal(bn);
}

// Operands: `words` words, either uniformly random or drawn from carry-prone values.
VLONG makeOperand(std::mt19937& random, int32_t words, bool structured)
{
    static const uint32_t kEdges[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    VLONG v;
    for (int32_t i = 0; i < words; ++i) {
        v.words[i] = structured ? kEdges[random() % 6] : uint32_t(random());
    }
    // A zero top word would make the operand shorter than asked for and break the normalised
    // length. The structured replacement keeps to the edge values: 0x80000000 has just its top bit
    // set.
    if (v.words[words - 1] == 0) {
        v.words[words - 1] = structured ? 0x80000000u : 1u;
    }
    v.length = words;
    return v;
}

int32_t randomLength(std::mt19937& random)
{
    // Mostly small, always some long ones: 1-200 words.
    return random() % 4 == 0 ? int32_t(1 + random() % 200) : int32_t(1 + random() % 24);
}

TEST(VlongTest, ArithmeticMatchesBignumOnSeededOperands)
{
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    std::mt19937 random(31337);
    for (int round = 0; round < 600; ++round) {
        const bool structured = round % 2 == 1;
        // The first 200 rounds walk the first operand through each length from 1 to 200; later
        // rounds draw it. Odd rounds are structured, so in the walk the even lengths get edge
        // words: round 1 has 2 words.
        const int32_t la = round < 200 ? 1 + round % 200 : randomLength(random);
        const int32_t lb = randomLength(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(la) + " and "
                     + std::to_string(lb) + " words" + (structured ? ", structured" : ""));
        const VLONG a = makeOperand(random, la, structured);
        const VLONG b = makeOperand(random, lb, structured);
        Bn A = toBn(a);
        Bn B = toBn(b);

        // Compared as numbers and not just by sign, so Cmp has to return exactly -1, 0 or 1 as
        // BN_cmp does.
        EXPECT_EQ(BN_cmp(A.get(), B.get()), VLONG::Cmp(&a, &b));
        // getLeftFlag gives the index of the highest set bit, one less than the bit count: the
        // value 1 has 1 bit and index 0.
        EXPECT_EQ(BN_num_bits(A.get()) - 1, a.getLeftFlag());

        VLONG sum = a;
        Bn expected(BN_new());
        BN_add(expected.get(), A.get(), B.get());
        // Two operands of at most 200 words give at most 6401 bits, so this sum fits in every
        // round. The carry out of the top word is tested in ResultsNeverPassTheCapacity.
        EXPECT_EQ(BN_num_bits(expected.get()) <= kMAX * 32, VLONG::setAbsAdd(&sum, &b));
        expectSame(sum, capped(expected.get()).get(), "sum");

        // setAbsSub refuses a negative result, so the larger operand has to be the one subtracted
        // from.
        const bool aBigger = BN_cmp(A.get(), B.get()) >= 0;
        VLONG difference = aBigger ? a : b;
        const VLONG& smaller = aBigger ? b : a;
        BN_sub(expected.get(), aBigger ? A.get() : B.get(), aBigger ? B.get() : A.get());
        EXPECT_TRUE(VLONG::setAbsSub(&difference, &smaller));
        expectSame(difference, expected.get(), "difference");

        VLONG product;
        BN_mul(expected.get(), A.get(), B.get(), ctx.get());
        // Long pairs overflow here: 120 and 100 words give at least 6977 bits. The call must then
        // return false and still leave the correct low 201 words.
        const bool fits = BN_num_bits(expected.get()) <= kMAX * 32;
        EXPECT_EQ(fits, product.getProduct(&a, &b));
        expectSame(product, capped(expected.get()).get(), "product");

        VLONG quotient;
        VLONG remainder;
        Bn expectedRemainder(BN_new());
        BN_div(expected.get(), expectedRemainder.get(), A.get(), B.get(), ctx.get());
        EXPECT_TRUE(quotient.getDivide(&a, &b, &remainder));
        expectSame(quotient, expected.get(), "quotient");
        expectSame(remainder, expectedRemainder.get(), "remainder");

        // A third of the counts reach up to 6999, past the 6432 bits held. The rest stay below 64,
        // which covers 0, exactly one word (32), and shifts that mix whole words with single bits.
        const uint32_t shift =
            random() % 3 == 0 ? uint32_t(random() % 7000) : uint32_t(random() % 64);
        VLONG shifted;
        BN_lshift(expected.get(), A.get(), int(shift));
        EXPECT_EQ(BN_num_bits(expected.get()) <= kMAX * 32, shifted.setLeftShift(&a, shift));
        expectSame(shifted, capped(expected.get()).get(), "shift");
    }
}

TEST(VlongTest, OperandsMayAliasTheResult)
{
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    std::mt19937 random(99);
    for (int round = 0; round < 100; ++round) {
        const bool structured = round % 2 == 0;
        // At most 100 words, so the square needs at most 200 and every in-place result below fits.
        // The BIGNUM copies are taken before any result overwrites an operand.
        VLONG a = makeOperand(random, 1 + round % 100, structured);
        const VLONG b = makeOperand(random, 1 + random() % 40, structured);
        Bn A = toBn(a);
        Bn B = toBn(b);
        Bn expected(BN_new());

        VLONG square = a;
        BN_sqr(expected.get(), A.get(), ctx.get());
        EXPECT_TRUE(square.getProduct(&square, &square));
        expectSame(square, expected.get(), "square in place");

        VLONG product = a;
        BN_mul(expected.get(), A.get(), B.get(), ctx.get());
        EXPECT_TRUE(product.getProduct(&product, &b));
        expectSame(product, expected.get(), "product into its first factor");

        VLONG shifted = a;
        // 37 is one word and 5 bits, so the shift in place both moves words and carries bits
        // between them. Words written before they are read would spoil the result.
        BN_lshift(expected.get(), A.get(), 37);
        EXPECT_TRUE(shifted.setLeftShift(&shifted, 37));
        expectSame(shifted, expected.get(), "shift in place");

        // The quotient into the dividend, the remainder into the divisor.
        VLONG dividend = a;
        VLONG divisor = b;
        Bn expectedRemainder(BN_new());
        BN_div(expected.get(), expectedRemainder.get(), A.get(), B.get(), ctx.get());
        // Both outputs overwrite inputs, so the division must finish reading the divisor before it
        // stores the remainder there.
        EXPECT_TRUE(dividend.getDivide(&dividend, &divisor, &divisor));
        expectSame(dividend, expected.get(), "quotient in place");
        expectSame(divisor, expectedRemainder.get(), "remainder in place");
    }
}

TEST(VlongTest, TextsMatchBignum)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 200; ++round) {
        const VLONG v = makeOperand(random, randomLength(random), round % 3 == 0);
        Bn V = toBn(v);
        EXPECT_EQ(decimal(V.get()), decimal(v));

        VLONG back;
        const std::string text = decimal(V.get());
        EXPECT_TRUE(back.setFromCharDEC(reinterpret_cast<const unsigned char*>(text.c_str())));
        expectSame(back, V.get(), "decimal text back");

        char* hexText = BN_bn2hex(V.get());
        std::string hex = hexText;
        OPENSSL_free(hexText);
        std::transform(hex.begin(), hex.end(), hex.begin(),
                       [](char c) { return char(std::tolower(c)); });
        // BN_bn2hex writes whole bytes, so 5 comes out as "05", while setStrHEX writes no leading
        // zero. The minimum keeps the last digit should the text be all zeros.
        hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 1));
        std::vector<unsigned char> mine(VLONG::kMAX_HEX_CHARS);
        v.setStrHEX(mine.data());
        EXPECT_EQ(hex, reinterpret_cast<const char*>(mine.data()));
        // Upper case reads as well as lower case.
        std::string upper = hex;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return char(std::toupper(c)); });
        // The target still holds the value read from the decimal text, so the reader has to
        // replace it and not append digits to it.
        EXPECT_TRUE(back.setFromCharHEX(reinterpret_cast<const unsigned char*>(upper.c_str())));
        expectSame(back, V.get(), "hexadecimal text back");
    }
    // The largest value: all 201 words set.
    VLONG top;
    std::memset(top.words, 0xFF, sizeof(top.words));
    top.length = kMAX;
    Bn T = toBn(top);
    EXPECT_EQ(decimal(T.get()), decimal(top));
    // Strictly less, so that the terminating zero of the longest text also fits the buffer.
    EXPECT_LT(decimal(top).size(), size_t(VLONG::kMAX_DEC_CHARS));
}

TEST(VlongTest, TextEdgeCases)
{
    struct Row
    {
        const char* name;
        const char* text;
        bool hex;
        const char* decimal;
    };
    // A character that is no digit counts as a zero digit and keeps its place: "12a3" reads as
    // 1203, and "FfZ" as 0xFF0, which is 4080. 4294967296 is 2^32, the first value that needs a
    // second word.
    const Row rows[] = {
        {"zero", "0", false, "0"},
        {"empty", "", false, "0"},
        {"letter_among_digits", "12a3", false, "1203"},
        {"leading_zeros", "000123", false, "123"},
        {"nine_digit_chunk_edge", "4294967296", false, "4294967296"},
        {"hex_lower", "ff", true, "255"},
        {"hex_mixed_with_junk", "FfZ", true, "4080"},
        {"hex_empty", "", true, "0"},
        {"hex_word_edge", "100000000", true, "4294967296"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VLONG v;
        const auto* text = reinterpret_cast<const unsigned char*>(row.text);
        EXPECT_TRUE(row.hex ? v.setFromCharHEX(text) : v.setFromCharDEC(text));
        EXPECT_EQ(row.decimal, decimal(v));
        // Only the rows whose value is zero test the length; for the others this compares 1 with
        // 1.
        EXPECT_EQ(1, std::string(row.decimal) == "0" ? v.length : 1);
    }
    VLONG v;
    v.setFromCharDEC(nullptr);
    EXPECT_EQ("0", decimal(v));
    unsigned char hex[8];
    v.setStrHEX(hex);
    EXPECT_STREQ("0", reinterpret_cast<const char*>(hex));
}

TEST(VlongTest, BytesRoundTripLittleEndian)
{
    // A 64-byte block whose top bytes are zero: fewer words, the same 64 bytes back.
    unsigned char block[64] = {};
    for (int k = 0; k < 37; ++k) {
        // The values run from 1 to 253 without a zero, so the last one, byte 36, decides the size:
        // 37 bytes fill nine words and one byte of a tenth.
        block[k] = uint8_t(k * 7 + 1);
    }
    VLONG v;
    EXPECT_TRUE(v.setFromByteData(block, 64));
    EXPECT_EQ(10, v.length);
    EXPECT_EQ(uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16
                  | uint32_t(block[3]) << 24,
              v.words[0]);
    unsigned char back[64];
    // The filler shows whether the zero bytes above the value are really written, not just left as
    // they were.
    std::memset(back, 0xCC, sizeof(back));
    v.setIntoByteDataN(back, 64);
    EXPECT_EQ(0, std::memcmp(block, back, 64));

    unsigned char shortest[kMAX_BYTES];
    EXPECT_EQ(37u, v.setIntoByteData(shortest));
    EXPECT_EQ(0, std::memcmp(block, shortest, 37));

    VLONG zero;
    EXPECT_EQ(1u, zero.setIntoByteData(shortest));
    EXPECT_EQ(0, shortest[0]);
    EXPECT_TRUE(zero.setFromByteData(block, 0));
    EXPECT_EQ(1, zero.length);
    EXPECT_EQ(0u, zero.words[0]);
}

TEST(VlongTest, DivisionEdgeCases)
{
    VLONG small;
    VLONG large;
    small.setFromCharDEC(reinterpret_cast<const unsigned char*>("12345"));
    large.setFromCharDEC(reinterpret_cast<const unsigned char*>("123456789012345678901234567890"));

    VLONG quotient;
    VLONG remainder;
    EXPECT_TRUE(quotient.getDivide(&small, &large, &remainder));
    EXPECT_EQ("0", decimal(quotient));
    EXPECT_EQ("12345", decimal(remainder));

    VLONG zero;
    // Starts from a nonzero value, so the "0" below shows that a refused division clears the
    // quotient. The remainder is then the whole dividend.
    quotient = large;
    EXPECT_FALSE(quotient.getDivide(&large, &zero, &remainder)) << "division by zero accepted";
    EXPECT_EQ("0", decimal(quotient));
    EXPECT_EQ(decimal(large), decimal(remainder));

    // A divisor with stray zero words above its value still divides.
    VLONG padded = small;
    // The value fills one word, so words 1 to 4 are zeros inside the stated length. The division
    // has to find the true top word itself, as a quotient estimate cannot use a zero one.
    padded.length = 5;
    EXPECT_TRUE(quotient.getDivide(&large, &padded, &remainder));
    EXPECT_EQ("10000549940246713560245813", decimal(quotient));
    EXPECT_EQ("6405", decimal(remainder));
}

TEST(VlongTest, ResultsNeverPassTheCapacity)
{
    std::mt19937 random(5);
    VLONG full;
    std::memset(full.words, 0xFF, sizeof(full.words));
    full.length = kMAX;

    VLONG one;
    one.setFromCharDEC(reinterpret_cast<const unsigned char*>("1"));
    VLONG sum = full;
    EXPECT_FALSE(VLONG::setAbsAdd(&sum, &one)) << "carry out of the top word accepted";
    EXPECT_EQ("0", decimal(sum)) << "the sum is kept modulo 2^6432";

    VLONG product;
    EXPECT_FALSE(product.getProduct(&full, &full));
    EXPECT_LE(product.length, kMAX);
    EXPECT_EQ("1", decimal(product)) << "(2^6432 - 1)^2 mod 2^6432 is 1";

    VLONG shifted = full;
    EXPECT_FALSE(shifted.shiftLeft4());
    EXPECT_FALSE(shifted.shiftLeft8());
    // The two shifts move the value by 12 bits in total. Each pushes set bits out and returns
    // false, yet the low part is kept.
    EXPECT_EQ(0xFFFFF000u, shifted.words[0]);
    // With a count this close to the top of uint32_t, adding to it before the range check would
    // wrap round to a small shift.
    EXPECT_FALSE(shifted.setLeftShift(&one, 0xFFFFFFFFu));
    EXPECT_EQ("0", decimal(shifted));
    // 6431 is the largest count that keeps the single bit, as bit 31 of word 200; one more loses
    // it.
    EXPECT_TRUE(shifted.setLeftShift(&one, kMAX * 32 - 1));
    EXPECT_EQ(kMAX, shifted.length);
    EXPECT_EQ(0x80000000u, shifted.words[kMAX - 1]);
    EXPECT_FALSE(shifted.setLeftShift(&one, kMAX * 32));
    EXPECT_EQ("0", decimal(shifted));

    // More bytes than words: refused unless the excess is zero.
    std::vector<unsigned char> bytes(kMAX_BYTES + 100, 0);
    bytes[0] = 7;
    VLONG v;
    EXPECT_TRUE(v.setFromByteData(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ("7", decimal(v));
    // The last byte lies past the 804 that fit. The call now fails, but the value read from the
    // bytes that fit is kept.
    bytes.back() = 1;
    EXPECT_FALSE(v.setFromByteData(bytes.data(), uint32_t(bytes.size())));
    EXPECT_LE(v.length, kMAX);
    EXPECT_EQ("7", decimal(v));

    // A 3000-digit text: refused, and the value stays within its words.
    std::string digits(3000, '9');
    EXPECT_FALSE(v.setFromCharDEC(reinterpret_cast<const unsigned char*>(digits.c_str())));
    EXPECT_LE(v.length, kMAX);
    std::string hexDigits(2000, 'f');
    EXPECT_FALSE(v.setFromCharHEX(reinterpret_cast<const unsigned char*>(hexDigits.c_str())));
    EXPECT_EQ(kMAX, v.length);

    // A subtraction that would go below zero is refused and changes nothing.
    VLONG less = one;
    EXPECT_FALSE(VLONG::setAbsSub(&less, &full));
    EXPECT_EQ("1", decimal(less));

    // A stray length outside the words is read as the nearest valid one.
    VLONG stray = makeOperand(random, 3, false);
    const std::string before = decimal(stray);
    // Read as 201 words, of which the added ones are zero, so the text is unchanged. The length of
    // -4 further down is read as 1, which leaves only the lowest word.
    stray.length = 1000;
    EXPECT_EQ(before, decimal(stray));
    stray.length = -4;
    EXPECT_EQ(std::to_string(stray.words[0]), decimal(stray));
}

TEST(VlongTest, ZeroAndTopBit)
{
    VLONG v;
    EXPECT_EQ(1, v.length);
    EXPECT_EQ(-1, v.getLeftFlag());
    v.words[0] = 1;
    EXPECT_EQ(0, v.getLeftFlag());
    EXPECT_TRUE(v.setLeftShift(&v, 100));
    EXPECT_EQ(100, v.getLeftFlag());
    v.setZero();
    EXPECT_EQ(-1, v.getLeftFlag());
    // Looks at every word, because a clear that stopped at the old length could leave stale words
    // above it.
    for (uint32_t w : v.words) {
        ASSERT_EQ(0u, w);
    }
    VLONG a;
    VLONG b;
    b.length = 7; // missing words count as zeros
    EXPECT_EQ(0, VLONG::Cmp(&a, &b));
}

TEST(VlongTest, PrintsTheDocumentedForms)
{
    VLONG v;
    v.setFromCharHEX(reinterpret_cast<const unsigned char*>("1234567890abcdef"));
    testing::internal::CaptureStdout();
    v.printDEC();
    v.printHEX();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("1311768467294899695\n1234567890abcdef\n", out);
    testing::internal::CaptureStdout();
    v.printHEX_DATA();
    const std::string data = testing::internal::GetCapturedStdout();
    // printHEX_DATA writes all 201 words at 8 digits each, leading zeros included, then the
    // length. The last 20 characters are the 16 digits of the two used words and the 4 of the
    // ending.
    EXPECT_EQ(size_t(kMAX * 8) + std::string(", 2\n").size(), data.size());
    EXPECT_EQ("1234567890abcdef, 2\n", data.substr(data.size() - 20));
}

} // namespace vlong_test
