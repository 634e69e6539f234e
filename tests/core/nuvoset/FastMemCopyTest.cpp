/*
 * Checks that Platform::fastMemCopy copies exactly the requested bytes and returns the
 * destination, for sizes on both sides of its internal limits. Each size is tried with several
 * alignments of source and destination inside a buffer whose other bytes hold a known filler.
 */
#include "core/nuvoset/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

using nuvo::Platform;

namespace {

struct CopyCase
{
    const char* name;
    size_t size;
};

// Sizes around the 16-byte block, the 4-byte tail words, and the streaming threshold.
const CopyCase kCases[] = {
    {"Empty", 0},
    {"OneByte", 1},
    {"ThreeBytes", 3},
    {"OneWord", 4},
    {"TailOnly", 15},
    {"OneBlock", 16},
    {"BlockAndByte", 17},
    {"BlockAndWords", 28},
    {"Page", 4096},
    {"OddMiddle", 65537},
    {"BelowStreaming", (size_t(10) << 20) - 1},
    {"AtStreaming", size_t(10) << 20},
    {"AboveStreaming", (size_t(10) << 20) + 37},
};

// GoogleTest finds this by argument lookup and uses it to print the row when a case fails.
void PrintTo(const CopyCase& row, std::ostream* out)
{
    *out << row.name << " (" << row.size << " bytes)";
}

class FastMemCopy : public ::testing::TestWithParam<CopyCase>
{};

} // namespace

TEST_P(FastMemCopy, CopiesExactlyTheBytesForEveryAlignment)
{
    const size_t size = GetParam().size;
    const size_t guard = 32;
    std::vector<unsigned char> source(size + 64);
    // 131 is odd, so the pattern repeats only after 256 bytes; a copy shifted by one 16-byte block
    // would not match.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 131 + 7);

    // Room for a guard on each side and up to 16 bytes of offset: at the largest offset, 15, there
    // are still 33 bytes behind the copy.
    unsigned char* buffer =
        static_cast<unsigned char*>(Platform::raw_malloc(size + 2 * guard + 16));
    ASSERT_NE(buffer, nullptr);
    for (size_t dstOffset : {0, 1, 4, 8, 15}) {
        for (size_t srcOffset : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "dst+" << dstOffset << " src+" << srcOffset);
            const size_t total = size + 2 * guard + 16;
            // Filled anew for each pair of offsets, so that bytes of the copy before cannot hide a
            // missing write.
            for (size_t i = 0; i < total; ++i)
                buffer[i] = 0x5A;
            unsigned char* destination = buffer + guard + dstOffset;
            EXPECT_EQ(Platform::fastMemCopy(destination, source.data() + srcOffset, size),
                      destination);
            // Mismatches are counted and checked once, since a check per byte could print millions
            // of failures at the largest sizes.
            size_t wrong = 0;
            for (size_t i = 0; i < size; ++i)
                wrong += destination[i] != source[i + srcOffset];
            EXPECT_EQ(wrong, 0u);
            // Stops at the first changed byte, for the same reason.
            for (size_t i = 0; i < guard + dstOffset; ++i)
                ASSERT_EQ(buffer[i], 0x5A) << "byte before the destination changed";
            for (size_t i = guard + dstOffset + size; i < total; ++i)
                ASSERT_EQ(buffer[i], 0x5A) << "byte after the destination changed";
        }
    }
    Platform::raw_free(buffer);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FastMemCopy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopyCase>& row) {
                             // The row's name becomes part of the test name, so it must be unique
                             // and made of letters and digits.
                             return row.param.name;
                         });
