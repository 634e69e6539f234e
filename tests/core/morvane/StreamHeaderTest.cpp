#include "core/morvane/StreamHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using morvane::StreamHeader;

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& out, uint32_t value, int width, bool big)
{
    for (int i = 0; i < width; ++i)
        out.push_back(
            static_cast<unsigned char>(big ? value >> (8 * (width - 1 - i)) : value >> (8 * i)));
}

// A header laid out by hand, byte by byte, in the given order.
Bytes header(bool big, uint32_t version, uint32_t reserved, uint32_t body, uint32_t crc)
{
    const char* magic = big ? "XRKQ" : "QKRX";
    Bytes out(magic, magic + 4);
    put(out, version, 2, big);
    put(out, reserved, 2, big);
    put(out, body, 4, big);
    put(out, crc, 4, big);
    return out;
}

Bytes cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes withByte(Bytes bytes, size_t at, unsigned char value)
{
    bytes[at] = value;
    return bytes;
}

} // namespace

TEST(StreamHeader, AcceptsAndRefusesAsTheReadersDo)
{
    const Bytes little = header(false, 1, 0, 0x1234, 0xCAFEF00D);
    const Bytes big = header(true, 1, 0, 0x1234, 0xCAFEF00D);
    struct Case
    {
        const char* name;
        Bytes bytes;
        StreamHeader::Result result;
        bool bigEndian;
    } const cases[] = {
        {"little-endian", little, StreamHeader::RESULT_OK, false},
        {"big-endian", big, StreamHeader::RESULT_OK, true},
        {"body follows the header",
         [&] {
             Bytes b = little;
             b.resize(64, 0xAA);
             return b;
         }(),
         StreamHeader::RESULT_OK, false},
        {"magic only", cut(little, 4), StreamHeader::RESULT_SHORT, false},
        {"one byte short", cut(big, 15), StreamHeader::RESULT_SHORT, false},
        {"three bytes of magic", cut(little, 3), StreamHeader::RESULT_BAD_MAGIC, false},
        {"nothing", Bytes(), StreamHeader::RESULT_BAD_MAGIC, false},
        {"one letter wrong", withByte(little, 2, 'Q'), StreamHeader::RESULT_BAD_MAGIC, false},
        {"magic of mixed order", withByte(withByte(little, 0, 'X'), 3, 'Q'),
         StreamHeader::RESULT_BAD_MAGIC, false},
        {"wrong magic, short", cut(withByte(little, 0, 'q'), 8), StreamHeader::RESULT_BAD_MAGIC,
         false},
    };
    for (const Case& c : cases) {
        StreamHeader parsed;
        parsed.bodySize = 77;
        const StreamHeader::Result result =
            parseStreamHeader(c.bytes.data(), c.bytes.size(), &parsed);
        EXPECT_EQ(result, c.result) << c.name;
        if (result != StreamHeader::RESULT_OK) {
            EXPECT_EQ(parsed.bodySize, 77u) << c.name << ": a refused header fills nothing";
            continue;
        }
        EXPECT_EQ(parsed.bigEndian, c.bigEndian) << c.name;
        EXPECT_EQ(parsed.version, 1u) << c.name;
        EXPECT_EQ(parsed.reserved, 0u) << c.name;
        EXPECT_EQ(parsed.bodySize, 0x1234u) << c.name;
        EXPECT_EQ(parsed.bodyCrc, 0xCAFEF00Du) << c.name;
        EXPECT_EQ(parsed.getStreamSize(), 16u + 0x1234u) << c.name;
    }
    StreamHeader unused;
    EXPECT_EQ(parseStreamHeader(nullptr, 16, &unused), StreamHeader::RESULT_BAD_MAGIC);
}

TEST(StreamHeader, VersionAndReservedWordAreGivenAsTheyStand)
{
    for (bool big : {false, true}) {
        const Bytes bytes = header(big, 0xBEEF, 0x0102, 0xFFFFFFFFu, 0);
        StreamHeader parsed;
        ASSERT_EQ(parseStreamHeader(bytes.data(), bytes.size(), &parsed), StreamHeader::RESULT_OK);
        EXPECT_EQ(parsed.version, 0xBEEFu) << (big ? "big" : "little");
        EXPECT_EQ(parsed.reserved, 0x0102u) << (big ? "big" : "little");
        // The largest body still gives a length that does not wrap.
        EXPECT_EQ(parsed.getStreamSize(), 16u + 0xFFFFFFFFull) << (big ? "big" : "little");
    }
}

TEST(StreamHeader, MagicWordOfShortBuffersReadsMissingBytesAsZero)
{
    const unsigned char q[] = {'Q', 'K'};
    EXPECT_EQ(morvane::readStreamMagic(q, 2), 0x4B51u);
    EXPECT_EQ(morvane::readStreamMagic(nullptr, 4), 0u);
    EXPECT_EQ(morvane::readStreamMagic("QKRXtail", 8), uint32_t(StreamHeader::MAGIC));
    EXPECT_TRUE(morvane::isStreamMagic(0x58524B51u));
    EXPECT_TRUE(morvane::isStreamMagic(0x514B5258u));
    EXPECT_FALSE(morvane::isStreamMagic(0x514B5259u));
    EXPECT_FALSE(morvane::isStreamMagic(0));
}
