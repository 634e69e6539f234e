#pragma once
// MD5 (RFC 1321) for the configuration update's transfer check: the digest only tells a
// damaged or cut download from a whole one. It is no proof of origin, since whoever serves
// the file serves its digest too.
#include <cstdint>

struct MD5_CTX
{
    uint32_t state[4];
    uint32_t count[2]; // bits, low word first
    unsigned char buffer[64];
};

class md5
{
public:
    static constexpr int kDIGEST = 16;

    static void init(MD5_CTX* context);
    static void update(MD5_CTX* context, const unsigned char* data, unsigned long length);
    // Writes the digest and clears the context.
    static void final(unsigned char* digest, MD5_CTX* context);
    static void transform(uint32_t* state, const unsigned char* block);
    // Words to little-endian bytes and back; length in bytes, a multiple of 4.
    static void encode(unsigned char* out, const uint32_t* in, unsigned long length);
    static void decode(uint32_t* out, const unsigned char* in, unsigned long length);

    static void generate(const unsigned char* data, long length, unsigned char* digest);
    // 32 hexadecimal characters (either case; any other character counts as 0) into 16 bytes,
    // the first of each pair the high nibble.
    static void txt2binMD5(const unsigned char* text, unsigned char* digest);
    static bool compare(const unsigned char* a, const unsigned char* b);
    // Lower-case hexadecimal to standard output, no line feed.
    static void print(const unsigned char* digest);
};
