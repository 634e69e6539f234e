#include "net/AES.h"

#include <cstdio>
#include <cstring>
#include <string.h>

// The lookup tables are computed at compile time from the field arithmetic of GF(2^8) with the
// polynomial x^8 + x^4 + x^3 + x + 1, so there is no hand-copied table to mistype.

namespace {

constexpr uint8_t xtime(uint8_t x)
{
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr uint8_t multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1) {
            product ^= a;
        }
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr uint32_t pack(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | uint32_t(b3);
}

constexpr uint32_t rotateRight8(uint32_t w, int times)
{
    for (int k = 0; k < times; ++k) {
        w = (w >> 8) | (w << 24);
    }
    return w;
}

struct Tables
{
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    // Encryption: SubBytes, ShiftRows and MixColumns of one byte in each of the four positions.
    uint32_t te[4][256];
    // Decryption (equivalent inverse cipher): InvSubBytes with InvMixColumns.
    uint32_t td[4][256];
    uint32_t rcon[10];
};

constexpr Tables makeTables()
{
    Tables t{};
    // Multiplicative inverses by walking the generator 3 and its inverse together.
    uint8_t inverse[256] = {};
    uint8_t p = 1;
    uint8_t q = 1;
    do {
        p = uint8_t(p ^ xtime(p)); // p * 3
        q = uint8_t(q ^ (q << 1)); // q / 3: q * 0xF6, as the three shifts below
        q = uint8_t(q ^ (q << 2));
        q = uint8_t(q ^ (q << 4));
        if (q & 0x80) {
            q ^= 0x09;
        }
        inverse[p] = q;
    } while (p != 1);
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = x == 0 ? 0 : inverse[x];
        uint8_t s = b;
        for (int k = 1; k <= 4; ++k) {
            s ^= uint8_t((b << k) | (b >> (8 - k)));
        }
        s ^= 0x63;
        t.sbox[x] = s;
        t.inverseSbox[s] = uint8_t(x);
    }
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.sbox[x];
        const uint32_t e = pack(multiply(s, 2), s, s, multiply(s, 3));
        const uint8_t i = t.inverseSbox[x];
        const uint32_t d = pack(multiply(i, 14), multiply(i, 9), multiply(i, 13), multiply(i, 11));
        for (int k = 0; k < 4; ++k) {
            t.te[k][x] = rotateRight8(e, k);
            t.td[k][x] = rotateRight8(d, k);
        }
    }
    uint8_t r = 1;
    for (int k = 0; k < 10; ++k) {
        t.rcon[k] = uint32_t(r) << 24;
        r = xtime(r);
    }
    return t;
}

constexpr Tables kTables = makeTables();

static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xED
                  && kTables.sbox[0xFF] == 0x16,
              "S-box entries as FIPS-197 Figure 7 gives them");
static_assert(kTables.inverseSbox[0x63] == 0x00, "inverse S-box");

constexpr const uint32_t* Td0 = kTables.td[0];
constexpr const uint32_t* Td1 = kTables.td[1];
constexpr const uint32_t* Td2 = kTables.td[2];
constexpr const uint32_t* Td3 = kTables.td[3];
constexpr const uint8_t* Sbox = kTables.sbox;
constexpr const uint8_t* InvSbox = kTables.inverseSbox;

inline uint32_t load(const unsigned char* p)
{
    return pack(p[0], p[1], p[2], p[3]);
}

inline void store(unsigned char* p, uint32_t w)
{
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

inline uint32_t subWord(uint32_t w)
{
    return pack(Sbox[w >> 24], Sbox[(w >> 16) & 0xFF], Sbox[(w >> 8) & 0xFF], Sbox[w & 0xFF]);
}

int32_t roundsFor(int32_t keySize)
{
    switch (keySize) {
    case 128:
        return 10;
    case 192:
        return 12;
    case 256:
        return 14;
    default:
        return 0;
    }
}

// FIPS-197 5.2: the 4 * (rounds + 1) words of the encryption schedule.
void expandKey(const unsigned char* key, int32_t keyWords, int32_t rounds, uint32_t* rk)
{
    const int32_t total = 4 * (rounds + 1);
    for (int32_t i = 0; i < keyWords; ++i) {
        rk[i] = load(key + 4 * i);
    }
    for (int32_t i = keyWords; i < total; ++i) {
        uint32_t temp = rk[i - 1];
        if (i % keyWords == 0) {
            temp = subWord((temp << 8) | (temp >> 24)) ^ kTables.rcon[i / keyWords - 1];
        } else if (keyWords > 6 && i % keyWords == 4) {
            temp = subWord(temp);
        }
        rk[i] = rk[i - keyWords] ^ temp;
    }
}

// One column of a round: the top byte of a, the next of b, the next of c and the low byte of d,
// each through the table of its rank (T[rank][byte], or the S-box byte put in place of its rank
// in the last round, which has no MixColumns).
inline uint32_t roundColumn(const uint32_t (&T)[4][256], uint32_t a, uint32_t b, uint32_t c,
                            uint32_t d)
{
    return T[0][a >> 24] ^ T[1][(b >> 16) & 0xFF] ^ T[2][(c >> 8) & 0xFF] ^ T[3][d & 0xFF];
}

inline uint32_t lastColumn(const uint8_t* box, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return pack(box[a >> 24], box[(b >> 16) & 0xFF], box[(c >> 8) & 0xFF], box[d & 0xFF]);
}

// One block through the rounds of either direction. The cipher's ShiftRows feeds output column
// i from input columns i, i + 1, i + 2, i + 3; the inverse cipher's from i, i - 1, i - 2, i - 3,
// which is the same walk over the columns taken in the order 0 3 2 1. So the state is held in
// the order of the direction (o) and one round serves both; T are its round tables, box the S-box
// of its last round. Four named words keep the state in registers.
template <bool Inverse>
void cryptBlock(const uint32_t (&T)[4][256], const uint8_t* box, const uint32_t* rk, int32_t rounds,
                const unsigned char* in, unsigned char* out)
{
    constexpr int o[4] = {0, Inverse ? 3 : 1, 2, Inverse ? 1 : 3};
    uint32_t a = load(in + 4 * o[0]) ^ rk[o[0]];
    uint32_t b = load(in + 4 * o[1]) ^ rk[o[1]];
    uint32_t c = load(in + 4 * o[2]) ^ rk[o[2]];
    uint32_t d = load(in + 4 * o[3]) ^ rk[o[3]];
    for (int32_t r = 1; r < rounds; ++r) {
        rk += 4;
        const uint32_t ta = roundColumn(T, a, b, c, d) ^ rk[o[0]];
        const uint32_t tb = roundColumn(T, b, c, d, a) ^ rk[o[1]];
        const uint32_t tc = roundColumn(T, c, d, a, b) ^ rk[o[2]];
        const uint32_t td = roundColumn(T, d, a, b, c) ^ rk[o[3]];
        a = ta;
        b = tb;
        c = tc;
        d = td;
    }
    rk += 4;
    store(out + 4 * o[0], lastColumn(box, a, b, c, d) ^ rk[o[0]]);
    store(out + 4 * o[1], lastColumn(box, b, c, d, a) ^ rk[o[1]]);
    store(out + 4 * o[2], lastColumn(box, c, d, a, b) ^ rk[o[2]]);
    store(out + 4 * o[3], lastColumn(box, d, a, b, c) ^ rk[o[3]]);
}

void encryptBlock(const uint32_t* rk, int32_t rounds, const unsigned char* in, unsigned char* out)
{
    cryptBlock<false>(kTables.te, Sbox, rk, rounds, in, out);
}

void decryptBlock(const uint32_t* rk, int32_t rounds, const unsigned char* in, unsigned char* out)
{
    cryptBlock<true>(kTables.td, InvSbox, rk, rounds, in, out);
}

} // namespace

AES::AES() : AES(128) {}

AES::AES(long bits)
{
    keySize = bits > 192 ? 256 : (bits <= 128 ? 128 : 192);
    numRounds = roundsFor(keySize);
    std::memset(cipherKey, 0, sizeof(cipherKey));
    std::memset(rk_Enc, 0, sizeof(rk_Enc));
    std::memset(rk_Dec, 0, sizeof(rk_Dec));
    keyReady = 0;
}

AES::~AES()
{
    clear();
}

void AES::clear()
{
    // explicit_bzero: plain stores to a dying object may be dropped.
    explicit_bzero(cipherKey, sizeof(cipherKey));
    explicit_bzero(rk_Enc, sizeof(rk_Enc));
    explicit_bzero(rk_Dec, sizeof(rk_Dec));
    keyReady = 0;
}

void AES::ReadCipherKey(const unsigned char* key)
{
    const int32_t rounds = roundsFor(keySize);
    if (rounds == 0 || !key) {
        return;
    }
    std::memcpy(cipherKey, key, size_t(keySize / 8));
}

void AES::KeySetup()
{
    KeySetup_Enc();
    KeySetup_Dec();
    // A key size changed by hand to an unsupported one leaves no schedule to run.
    keyReady = numRounds != 0 ? 1 : 0;
}

void AES::KeySetup_Enc()
{
    numRounds = roundsFor(keySize);
    if (numRounds == 0) {
        return;
    }
    expandKey(cipherKey, keySize / 32, numRounds, rk_Enc);
}

void AES::KeySetup_Dec()
{
    numRounds = roundsFor(keySize);
    if (numRounds == 0) {
        return;
    }
    uint32_t enc[kMAX_ROUND_KEY_WORDS];
    expandKey(cipherKey, keySize / 32, numRounds, enc);
    // FIPS-197 5.3.5: round keys in reverse order, InvMixColumns on all but the first and last.
    for (int32_t r = 0; r <= numRounds; ++r) {
        const uint32_t* from = enc + 4 * (numRounds - r);
        uint32_t* to = rk_Dec + 4 * r;
        for (int k = 0; k < 4; ++k) {
            const uint32_t w = from[k];
            if (r == 0 || r == numRounds) {
                to[k] = w;
            } else {
                // Td* undo the S-box they include: feed them S-box bytes.
                to[k] = Td0[Sbox[w >> 24]] ^ Td1[Sbox[(w >> 16) & 0xFF]]
                        ^ Td2[Sbox[(w >> 8) & 0xFF]] ^ Td3[Sbox[w & 0xFF]];
            }
        }
    }
    explicit_bzero(enc, sizeof(enc));
}

void AES::Encrypt(const unsigned char* in, unsigned char* out) const
{
    if (!keyReady) {
        return;
    }
    encryptBlock(rk_Enc, numRounds, in, out);
}

void AES::Decrypt(const unsigned char* in, unsigned char* out) const
{
    if (!keyReady) {
        return;
    }
    decryptBlock(rk_Dec, numRounds, in, out);
}

int32_t AES::EncryptN(const unsigned char* in, unsigned char* out, int32_t length) const
{
    if (length <= 0) {
        return 0;
    }
    const int32_t rounded = int32_t((int64_t(length) + 15) / 16 * 16);
    if (!keyReady) {
        return rounded;
    }
    for (int32_t at = 0; at < rounded; at += kBLOCK_BYTES) {
        encryptBlock(rk_Enc, numRounds, in + at, out + at);
    }
    return rounded;
}

int32_t AES::DecryptN(const unsigned char* in, unsigned char* out, int32_t length) const
{
    if (length <= 0) {
        return 0;
    }
    const int32_t rounded = length / 16 * 16;
    if (!keyReady) {
        return rounded;
    }
    for (int32_t at = 0; at < rounded; at += kBLOCK_BYTES) {
        decryptBlock(rk_Dec, numRounds, in + at, out + at);
    }
    return rounded;
}

void AES::printKEY() const
{
    std::printf("AES key: %s\n", keyReady ? "ready" : "not ready");
}
