// Modular exponentiation against OpenSSL's BN_mod_exp on the same numbers, the RSA step with
// real 512-bit keys made by OpenSSL, the yields between exponent bits, the block helpers and the
// random fillers.
#include "net/RSA512.h"
#include "tools/netfakes/ServerKeyGen.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace rsa_test {

struct BnFree
{
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree
{
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

Bn randomBn(std::mt19937& random, int bits)
{
    std::vector<unsigned char> bytes(size_t(bits + 7) / 8);
    for (unsigned char& b : bytes) {
        b = uint8_t(random());
    }
    Bn bn(BN_lebin2bn(bytes.data(), int(bytes.size()), nullptr));
    BN_mask_bits(bn.get(), bits);
    BN_set_bit(bn.get(), bits - 1);
    return bn;
}

VLONG toVlong(const BIGNUM* bn)
{
    std::vector<unsigned char> bytes(size_t(VLONG::kMAX_WORDS) * 4);
    EXPECT_GT(BN_bn2lebinpad(bn, bytes.data(), int(bytes.size())), 0);
    VLONG v;
    v.setFromByteData(bytes.data(), uint32_t(bytes.size()));
    return v;
}

std::string decimal(const BIGNUM* bn)
{
    char* text = BN_bn2dec(bn);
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

TEST(Rsa512Test, ExpModMatchesBignum)
{
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    std::mt19937 random(512);
    struct Row
    {
        int modulusBits;
        int exponentBits;
        int rounds;
    };
    // RSA-512 sizes first, then the type's other sizes: tiny, odd and even, and large moduli.
    const Row rows[] = {{512, 512, 12}, {512, 17, 6},  {511, 300, 4}, {32, 32, 20},  {33, 64, 20},
                        {64, 128, 10},  {100, 40, 10}, {1024, 64, 4}, {3200, 40, 2}, {6400, 8, 1}};
    for (const Row& row : rows) {
        for (int round = 0; round < row.rounds; ++round) {
            SCOPED_TRACE(std::to_string(row.modulusBits) + "-bit modulus, round "
                         + std::to_string(round));
            Bn n = randomBn(random, row.modulusBits);
            if (round % 2 == 1) {
                BN_clear_bit(n.get(), 0); // even moduli too: no Montgomery form is assumed
            }
            // Bases below and above the modulus.
            Bn base = randomBn(random, round % 3 == 0 ? row.modulusBits + 20 : row.modulusBits - 1);
            Bn e = randomBn(random, row.exponentBits);
            Bn expected(BN_new());
            ASSERT_EQ(1, BN_mod_exp(expected.get(), base.get(), e.get(), n.get(), ctx.get()));

            const VLONG vb = toVlong(base.get());
            const VLONG ve = toVlong(e.get());
            const VLONG vn = toVlong(n.get());
            VLONG result;
            EXPECT_TRUE(result.getExpMod(&vb, &ve, &vn, nullptr));
            EXPECT_EQ(decimal(expected.get()), decimal(result));
        }
    }
}

TEST(Rsa512Test, ExpModEdgeCases)
{
    struct Row
    {
        const char* name;
        const char* base;
        const char* exponent;
        const char* modulus;
        bool accepted;
        const char* result;
    };
    const Row rows[] = {
        {"exponent_zero", "12345", "0", "1000", true, "1"},
        {"exponent_zero_modulus_one", "12345", "0", "1", true, "0"},
        {"modulus_one", "12345", "65537", "1", true, "0"},
        {"exponent_one_input_below", "999", "1", "1000", true, "999"},
        {"exponent_one_input_above", "1999", "1", "1000", true, "999"},
        {"base_zero", "0", "5", "7", true, "0"},
        {"modulus_zero", "5", "3", "0", false, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VLONG base;
        VLONG exponent;
        VLONG modulus;
        base.setFromCharDEC(reinterpret_cast<const unsigned char*>(row.base));
        exponent.setFromCharDEC(reinterpret_cast<const unsigned char*>(row.exponent));
        modulus.setFromCharDEC(reinterpret_cast<const unsigned char*>(row.modulus));
        VLONG result;
        result.setFromCharDEC(reinterpret_cast<const unsigned char*>("77"));
        EXPECT_EQ(row.accepted, result.getExpMod(&base, &exponent, &modulus, nullptr));
        EXPECT_EQ(row.result, decimal(result));
    }
}

const unsigned char* text(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.c_str());
}

TEST(Rsa512Test, RecoversTheSessionKeyAServerSent)
{
    // Fresh 512-bit keys and the server's side of the exchange, both by OpenSSL.
    netfakes::DbKeySet keys;
    ASSERT_TRUE(netfakes::generateKeySet(keys, 3));
    std::mt19937 random(1616);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        const netfakes::DbKeyRecord& record = keys.records[size_t(k)];
        unsigned char plain[64];
        for (unsigned char& b : plain) {
            b = uint8_t(random());
        }
        plain[63] &= 0x3F; // below any 512-bit modulus
        unsigned char block[64];
        ASSERT_TRUE(netfakes::encryptServerBlock(keys, k, plain, block));

        RSA512 rsa;
        rsa.yield = nullptr;
        rsa.setPub_Key(text(record.modulus));
        rsa.setLoc_Key(text(record.privateExponent));
        EXPECT_EQ(text(record.modulus), rsa.pPub_Key) << "the texts are the table's, not copies";
        EXPECT_EQ(text(record.privateExponent), rsa.pLoc_Key);
        rsa.setIn_Data(block);
        EXPECT_TRUE(rsa.exec());
        EXPECT_EQ(1u, rsa.execCount);
        unsigned char out[64];
        rsa.putOut_Data(out);
        EXPECT_EQ(0, std::memcmp(plain, out, 64));
        unsigned char sessionKey[16];
        rsa.putOut_Data_AES128(sessionKey);
        EXPECT_EQ(0, std::memcmp(plain, sessionKey, 16));
    }
}

TEST(Rsa512Test, ExponentOneReturnsTheInput)
{
    RSA512 rsa;
    rsa.yield = nullptr;
    rsa.setPub_Key(
        text("1340780792994259709957402499820584612747936582059239337772356144372176403007354697680"
             "1874298166903427690031858186486050853753882811946569946433649006084171"));
    rsa.setLoc_Key(text("1"));
    unsigned char key[16];
    for (int k = 0; k < 16; ++k) {
        key[k] = uint8_t(0xA0 + k);
    }
    rsa.setIn_Data_AES128(key);
    EXPECT_TRUE(rsa.exec());
    unsigned char out[64];
    rsa.putOut_Data(out);
    EXPECT_EQ(0, std::memcmp(key, out, 16));
    for (int k = 16; k < 64; ++k) {
        ASSERT_EQ(0, out[k]);
    }
}

TEST(Rsa512Test, NoModulusIsRefused)
{
    RSA512 rsa;
    rsa.setPub_Key(nullptr);
    rsa.setLoc_Key(text("3"));
    unsigned char block[64] = {5};
    rsa.setIn_Data(block);
    EXPECT_FALSE(rsa.exec());
    unsigned char out[16];
    rsa.putOut_Data_AES128(out);
    for (unsigned char b : out) {
        ASSERT_EQ(0, b);
    }
}

std::atomic<int> yields{0};
void countYield()
{
    ++yields;
}

TEST(Rsa512Test, YieldsAfterEverySixteenthExponentBit)
{
    struct Row
    {
        int exponentBits;
        int yields;
    };
    // After the steps of bit indexes 16, 32, ... up to the top bit.
    const Row rows[] = {{1, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {512, 31}};
    std::mt19937 random(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exponentBits);
        Bn n = randomBn(random, 512);
        Bn e = randomBn(random, row.exponentBits);
        const VLONG vn = toVlong(n.get());
        const VLONG ve = toVlong(e.get());
        VLONG base;
        base.setFromCharDEC(text("3"));
        VLONG result;
        yields = 0;
        EXPECT_TRUE(result.getExpMod(&base, &ve, &vn, &countYield));
        EXPECT_EQ(row.yields, yields.load());
    }
    RSA512 rsa;
    EXPECT_EQ(&VLONG::sleepYield, rsa.yield) << "yields are on unless turned off";
}

TEST(Rsa512Test, LastBlockComparison)
{
    RSA512 rsa;
    unsigned char block[64];
    for (int k = 0; k < 64; ++k) {
        block[k] = uint8_t(k);
    }
    rsa.storeIn_Data(block);
    EXPECT_EQ(0, rsa.cmpIn_Data(block));
    block[10] = 200;
    EXPECT_EQ(1, rsa.cmpIn_Data(block));
    block[10] = 0;
    EXPECT_EQ(-1, rsa.cmpIn_Data(block));
    block[10] = 10;
    block[63] = 0;
    EXPECT_EQ(-1, rsa.cmpIn_Data(block));
}

TEST(Rsa512Test, RandomFillers)
{
    unsigned char buffer[40];
    std::memset(buffer, 0x77, sizeof(buffer));
    setRandomBIN(buffer, 0);
    EXPECT_EQ('0', buffer[0]);
    EXPECT_EQ(0x77, buffer[1]);
    setRandomHEX(buffer, 0);
    EXPECT_STREQ("0", reinterpret_cast<const char*>(buffer));

    std::srand(123);
    std::vector<int> draws;
    for (int k = 0; k < 32; ++k) {
        draws.push_back(std::abs(std::rand()));
    }
    std::srand(123);
    std::memset(buffer, 0x77, sizeof(buffer));
    setRandomBIN(buffer, 32);
    for (int k = 0; k < 32; ++k) {
        ASSERT_EQ(draws[size_t(k)] & 0xFF, buffer[k]) << k;
    }
    EXPECT_EQ(0x77, buffer[32]);
    std::srand(123);
    setRandomHEX(buffer, 32);
    for (int k = 0; k < 32; ++k) {
        ASSERT_EQ("0123456789abcdef"[draws[size_t(k)] & 15], buffer[k]) << k;
    }
    EXPECT_EQ(0, buffer[32]);
}

} // namespace rsa_test
