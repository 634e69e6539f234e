/*
 * Computes MD5 digests of byte data and converts digests from and to hexadecimal text. A digest
 * takes one init, then update for each piece of data, then final; generate runs that sequence for
 * a single block of memory. update gathers bytes in the context's buffer and hands full 64-byte
 * blocks to transform, which folds them into the four state words. final sends its padding and the
 * message length through update too, and leaves the context zeroed, so init must run again before
 * the context is reused.
 */
#include "net/md5.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSHIFT[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
constexpr uint32_t kSINE[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit word. The shift table
// keeps to 4 to 23.
uint32_t rotl(uint32_t x, uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

int nibble(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

void md5::init(MD5_CTX* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

void md5::update(MD5_CTX* context, const unsigned char* data, unsigned long length)
{
    // The counter holds bits, so this is the number of bytes waiting in the buffer: after 70 bytes
    // it is 560, and 560 >> 3 = 70 leaves 6.
    unsigned long index = (context->count[0] >> 3) & 0x3F;
    const uint64_t bits =
        (uint64_t(context->count[1]) << 32 | context->count[0]) + (uint64_t(length) << 3);
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);
    const unsigned long part = 64 - index;
    unsigned long i = 0;
    // With 60 bytes waiting and 70 new ones, 4 complete the buffer, one block is taken straight
    // from data, and the last 2 go to the start of the buffer.
    if (length >= part) {
        std::memcpy(&context->buffer[index], data, part);
        transform(context->state, context->buffer);
        for (i = part; i + 63 < length; i += 64)
            transform(context->state, &data[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context->buffer[index], &data[i], length - i);
}

void md5::final(unsigned char* digest, MD5_CTX* context)
{
    static const unsigned char kPADDING[64] = {0x80};
    unsigned char bits[8];
    // The length is taken before padding, because the update calls below advance the count as
    // well.
    encode(bits, context->count, 8);
    const unsigned long index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. An index of 10 gives 46; an
    // index of 60 gives 60 and spills into a further block. At least one byte is added, at most
    // 64.
    const unsigned long padLength = index < 56 ? 56 - index : 120 - index;
    update(context, kPADDING, padLength);
    update(context, bits, 8);
    encode(digest, context->state, 16);
    std::memset(context, 0, sizeof(*context));
}

void md5::transform(uint32_t* state, const unsigned char* block)
{
    uint32_t x[16];
    decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t round = i / 16;
        uint32_t f = 0;
        uint32_t g = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        // The sums wrap modulo 2^32, as the algorithm requires.
        const uint32_t next = b + rotl(a + f + kSINE[i] + x[g], kSHIFT[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof(x));
}

void md5::encode(unsigned char* out, const uint32_t* in, unsigned long length)
{
    for (unsigned long i = 0, j = 0; j < length; ++i, j += 4) {
        out[j] = (unsigned char)(in[i] & 0xff);
        out[j + 1] = (unsigned char)((in[i] >> 8) & 0xff);
        out[j + 2] = (unsigned char)((in[i] >> 16) & 0xff);
        out[j + 3] = (unsigned char)((in[i] >> 24) & 0xff);
    }
}

void md5::decode(uint32_t* out, const unsigned char* in, unsigned long length)
{
    for (unsigned long i = 0, j = 0; j < length; ++i, j += 4)
        out[i] = uint32_t(in[j]) | uint32_t(in[j + 1]) << 8 | uint32_t(in[j + 2]) << 16
                 | uint32_t(in[j + 3]) << 24;
}

void md5::generate(const unsigned char* data, long length, unsigned char* digest)
{
    MD5_CTX context;
    init(&context);
    // Tested before the cast, which would turn a negative length into a huge one. Zero or less
    // gives the digest of the empty message.
    if (length > 0)
        update(&context, data, (unsigned long)length);
    final(digest, &context);
}

void md5::txt2binMD5(const unsigned char* text, unsigned char* digest)
{
    // Reads 32 characters without looking for a terminator, so the text must be at least that
    // long.
    for (int i = 0; i < kDIGEST; ++i)
        digest[i] = (unsigned char)(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
}

bool md5::compare(const unsigned char* a, const unsigned char* b)
{
    return std::memcmp(a, b, kDIGEST) == 0;
}

void md5::print(const unsigned char* digest)
{
    for (int i = 0; i < kDIGEST; ++i)
        std::printf("%02x", digest[i]);
}
