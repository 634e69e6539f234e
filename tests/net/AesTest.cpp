// The block cipher against the published example vectors and against OpenSSL's ECB mode on
// random data, for every key size, plus the block-count rules of the N forms and the silent
// no-op before a key is set up.
#include "net/AES.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace aes_test {

using Bytes = std::vector<uint8_t>;

// Two digits make one byte, so "69c4" gives 0x69, 0xc4. The bound i + 1 < size drops an odd last
// digit, and a pair that does not begin with a number makes std::stoul throw.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < n; ++i) {
        // High nibble first, the order fromHex reads: 0x69 gives '6', then '9'.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// Takes the low 8 bits of each draw. The generator comes by reference, so successive calls
// continue one sequence, and the fixed seeds of the tests repeat the same data on every run.
Bytes randomBytes(std::mt19937& random, size_t n)
{
    Bytes bytes(n);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

// OpenSSL's AES in ECB mode without padding, over whole blocks.
Bytes opensslEcb(bool encrypt, const Bytes& key, const Bytes& in)
{
    // The key's length in bytes picks the cipher. Anything other than 16 or 24 falls through to
    // AES-256, which reads 32 bytes from the key.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // One block more than the input leaves room for what the update and final calls may write; the
    // resize at the end cuts it to the bytes produced.
    Bytes out(in.size() + 16);
    int written = 0;
    int final = 0;
    EXPECT_EQ(1, EVP_CipherInit_ex(context, cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0));
    // Padding is on by default and would append a block when encrypting and expect one when
    // decrypting. With it off, the final call adds nothing and fails unless the input was a
    // multiple of 16 bytes.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(1, EVP_CipherUpdate(context, out.data(), &written, in.data(), int(in.size())));
    EXPECT_EQ(1, EVP_CipherFinal_ex(context, out.data() + written, &final));
    EVP_CIPHER_CTX_free(context);
    out.resize(size_t(written + final));
    return out;
}

// The key bytes must be in place before KeySetup expands them. The pointer carries no length, so
// the key has to match the size the object was built with.
void setKey(AES& aes, const Bytes& key)
{
    aes.ReadCipherKey(key.data());
    aes.KeySetup();
}

// One row: the key size handed to the constructor, then key and expected cipher text as hex. The
// cipher text must be lower case, since it is compared with toHex's output.
struct VectorCase
{
    const char* name;
    long bits;
    const char* key;
    const char* cipher;
};

// FIPS-197 Appendix C: plaintext 00112233445566778899aabbccddeeff under the keys 00 01 02 ...
const VectorCase kVECTORS[] = {
    {"C1_aes128", 128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2_aes192", 192, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3_aes256", 256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(AesTest, PublishedVectorsEncryptAndDecrypt)
{
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    for (const VectorCase& row : kVECTORS) {
        SCOPED_TRACE(row.name);
        AES aes(row.bits);
        setKey(aes, fromHex(row.key));
        uint8_t out[16];
        aes.Encrypt(plain.data(), out);
        EXPECT_EQ(row.cipher, toHex(out, 16));
        uint8_t back[16];
        aes.Decrypt(out, back);
        EXPECT_EQ(toHex(plain.data(), 16), toHex(back, 16));
        // In place, as the framing does it.
        uint8_t block[16];
        std::memcpy(block, plain.data(), 16);
        aes.Encrypt(block, block);
        EXPECT_EQ(row.cipher, toHex(block, 16));
        aes.Decrypt(block, block);
        EXPECT_EQ(toHex(plain.data(), 16), toHex(block, 16));
    }
}

// Filling cipherKey by hand is an accepted way in: KeySetup has to derive the same schedules from
// it as after ReadCipherKey.
TEST(AesTest, KeyWrittenDirectlyEqualsReadCipherKey)
{
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    AES direct;
    std::memcpy(direct.cipherKey, key.data(), 16);
    direct.KeySetup();
    AES read;
    setKey(read, key);
    EXPECT_EQ(0, std::memcmp(direct.rk_Enc, read.rk_Enc, sizeof(read.rk_Enc)));
    EXPECT_EQ(0, std::memcmp(direct.rk_Dec, read.rk_Dec, sizeof(read.rk_Dec)));
    EXPECT_EQ(1, direct.keyReady);
}

TEST(AesTest, MatchesOpensslEcbOnRandomData)
{
    std::mt19937 random(20261216);
    for (int keyBytes : {16, 24, 32}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE("key bytes " + std::to_string(keyBytes) + ", round "
                         + std::to_string(round));
            const Bytes key = randomBytes(random, size_t(keyBytes));
            // 1 to 64 blocks, so 16 to 1024 bytes, always whole blocks as the unpadded OpenSSL
            // calls need.
            const size_t blocks = 1 + random() % 64;
            const Bytes plain = randomBytes(random, blocks * 16);
            AES aes(keyBytes * 8);
            setKey(aes, key);
            Bytes cipher(plain.size());
            // Lengths and results of the N forms count bytes, not blocks; for whole blocks the
            // result equals the input length.
            EXPECT_EQ(int32_t(plain.size()),
                      aes.EncryptN(plain.data(), cipher.data(), int32_t(plain.size())));
            EXPECT_EQ(opensslEcb(true, key, plain), cipher);
            Bytes back(plain.size());
            EXPECT_EQ(int32_t(plain.size()),
                      aes.DecryptN(cipher.data(), back.data(), int32_t(cipher.size())));
            EXPECT_EQ(plain, back);
            // Their cipher text decrypts with ours too.
            const Bytes theirs = opensslEcb(true, key, plain);
            aes.DecryptN(theirs.data(), back.data(), int32_t(theirs.size()));
            EXPECT_EQ(plain, back);
        }
    }
}

// Each half of the key setup must give the same round keys as KeySetup, yet leave keyReady at 0.
TEST(AesTest, SeparateSchedulesEqualTheCombinedOneAndLeaveTheFlag)
{
    std::mt19937 random(7);
    for (int keyBytes : {16, 24, 32}) {
        const Bytes key = randomBytes(random, size_t(keyBytes));
        AES both(keyBytes * 8);
        setKey(both, key);
        AES enc(keyBytes * 8);
        enc.ReadCipherKey(key.data());
        enc.KeySetup_Enc();
        EXPECT_EQ(0, enc.keyReady);
        AES dec(keyBytes * 8);
        dec.ReadCipherKey(key.data());
        dec.KeySetup_Dec();
        EXPECT_EQ(0, dec.keyReady);
        // Four words per round key and one round key more than there are rounds: 10 rounds give 44
        // words (176 bytes), 14 give 60 (240 bytes). The comparison stops there, at the words this
        // key size uses.
        const size_t words = size_t(4 * (both.numRounds + 1));
        EXPECT_EQ(0, std::memcmp(both.rk_Enc, enc.rk_Enc, words * 4));
        EXPECT_EQ(0, std::memcmp(both.rk_Dec, dec.rk_Dec, words * 4));
    }
}

TEST(AesTest, EncryptNRoundsUpAndDecryptNRoundsDown)
{
    std::mt19937 random(11);
    const Bytes key = randomBytes(random, 16);
    AES aes;
    setKey(aes, key);
    // 17 bytes: two whole blocks, the second one's tail encrypted as the buffer holds it.
    Bytes in = randomBytes(random, 32);
    // The 0xEE fill makes bytes the cipher did not write recognisable.
    Bytes out(32, 0xEE);
    EXPECT_EQ(32, aes.EncryptN(in.data(), out.data(), 17));
    EXPECT_EQ(opensslEcb(true, key, in), out);

    Bytes plain(32, 0xEE);
    // 17 bytes hold one whole block; the odd byte is ignored, and the second half of the output
    // must keep its fill.
    EXPECT_EQ(16, aes.DecryptN(out.data(), plain.data(), 17));
    EXPECT_EQ(Bytes(in.begin(), in.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    EXPECT_EQ(Bytes(16, 0xEE), Bytes(plain.begin() + 16, plain.end())) << "trailing bytes touched";

    struct Row
    {
        int32_t length;
        int32_t encrypted;
        int32_t decrypted;
    };
    // Zero and negative lengths give 0. 152 bytes are nine and a half blocks: 160 when encrypting,
    // 144 when decrypting. A buffer passed to EncryptN therefore needs room for the rounded-up
    // length.
    for (const Row& row : {Row{0, 0, 0}, Row{-5, 0, 0}, Row{1, 16, 0}, Row{16, 16, 16},
                           Row{152, 160, 144}, Row{8192, 8192, 8192}}) {
        SCOPED_TRACE(row.length);
        Bytes buffer(8192 + 16);
        EXPECT_EQ(row.encrypted, aes.EncryptN(buffer.data(), buffer.data(), row.length));
        EXPECT_EQ(row.decrypted, aes.DecryptN(buffer.data(), buffer.data(), row.length));
    }
}

// ReadCipherKey alone does not enable the cipher; the output must keep its 0x5A fill until
// KeySetup has run.
TEST(AesTest, NothingHappensBeforeKeySetup)
{
    AES aes;
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    aes.ReadCipherKey(key.data());
    uint8_t in[32] = {1, 2, 3};
    uint8_t out[32];
    std::memset(out, 0x5A, sizeof(out));
    aes.Encrypt(in, out);
    aes.Decrypt(in, out);
    // The N forms report the full length even without a key, so their result does not tell whether
    // anything was encrypted.
    EXPECT_EQ(32, aes.EncryptN(in, out, 32));
    EXPECT_EQ(32, aes.DecryptN(in, out, 32));
    for (uint8_t b : out) {
        ASSERT_EQ(0x5A, b) << "output written without a key";
    }
    // A cleared key stops the cipher again.
    aes.KeySetup();
    // Clearing lowers keyReady and also zeroes the stored key bytes. The output still holds 0x5A
    // from above, so an unchanged first byte shows the call did nothing.
    aes.clear();
    aes.Encrypt(in, out);
    EXPECT_EQ(0x5A, out[0]);
    EXPECT_EQ(0, aes.keyReady);
    for (uint8_t b : aes.cipherKey) {
        ASSERT_EQ(0, b);
    }
}

TEST(AesTest, ConstructorChoosesTheKeySize)
{
    struct Row
    {
        long bits;
        int32_t keySize;
        int32_t rounds;
    };
    // A size between two supported ones moves up to the next: 129 becomes 192, 193 becomes 256.
    // Larger requests stop at 256, and small or negative ones give 128. The rounds follow as
    // keySize / 32 + 6.
    const Row rows[] = {{100, 128, 10}, {128, 128, 10}, {129, 192, 12},
                        {160, 192, 12}, {192, 192, 12}, {193, 256, 14},
                        {256, 256, 14}, {512, 256, 14}, {-1, 128, 10}};
    for (const Row& row : rows) {
        AES aes(row.bits);
        EXPECT_EQ(row.keySize, aes.keySize) << row.bits;
        EXPECT_EQ(row.rounds, aes.numRounds) << row.bits;
        EXPECT_EQ(0, aes.keyReady);
    }
    AES plain;
    EXPECT_EQ(128, plain.keySize);
}

TEST(AesTest, UnsupportedKeySizeSetByHandLeavesNoKey)
{
    AES aes;
    // The constructor cannot produce this size, so the field is overwritten to reach KeySetup's
    // unsupported case. keyReady stays 0 and Encrypt leaves the block as it was.
    aes.keySize = 100;
    aes.KeySetup();
    EXPECT_EQ(0, aes.keyReady);
    uint8_t block[16] = {9};
    aes.Encrypt(block, block);
    EXPECT_EQ(9, block[0]);
}

TEST(AesTest, PrintKeyShowsNoKeyMaterial)
{
    const Bytes key = fromHex("8e73b0f7da0e6452c810f32b809079e5");
    AES aes;
    // Capture starts before the first print and the key is set between the two, so the text holds
    // both states in order.
    testing::internal::CaptureStdout();
    aes.printKEY();
    setKey(aes, key);
    aes.printKEY();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("AES key: not ready\nAES key: ready\n", out);
    EXPECT_EQ(std::string::npos, out.find("8e73"));
}

} // namespace aes_test
