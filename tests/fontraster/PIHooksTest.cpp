// The engine's memory hooks, block operations, strings and text-code conversions.
#include "fontraster/PIHooks.h"
#include "tests/fontraster/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every overlap direction and every alignment of both ends modulo 4, against memmove.
TEST(PIBlockMove, MatchesACopyThroughATemporaryBuffer)
{
    for (uint32_t count : {0u, 1u, 2u, 3u, 5u, 7u, 8u, 9u, 16u, 31u, 64u, 300u, 1000u}) {
        // The shift of 2000 exceeds the largest count of 1000, so it covers blocks that do not
        // overlap at all.
        for (int32_t shift : {-9, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 9, 2000}) {
            for (uint32_t sourceAlign = 0; sourceAlign < 4; ++sourceAlign) {
                // The farthest destination ends at 1024 + 3 + 2000 + 1000 = 4027 and the nearest
                // starts at 1024 - 9 = 1015, so every block stays inside the buffer.
                std::vector<uint8_t> buffer(4096 + 64);
                for (size_t i = 0; i < buffer.size(); ++i)
                    buffer[i] = static_cast<uint8_t>(i * 7 + 3);
                std::vector<uint8_t> expected = buffer;
                const size_t source = 1024 + sourceAlign;
                const size_t destination =
                    static_cast<size_t>(static_cast<int64_t>(source) + shift);
                std::memmove(expected.data() + destination, expected.data() + source, count);
                // PIBlockMove takes the source first, the reverse of memmove.
                PIBlockMove(buffer.data() + source, buffer.data() + destination, count);
                // Comparing whole buffers also catches bytes written before or after the
                // destination block.
                ASSERT_EQ(buffer, expected)
                    << "count " << count << " shift " << shift << " align " << sourceAlign;
            }
        }
    }
}

TEST(PIBlockSet, WritesTheLowByteAndNothingOutside)
{
    for (uint32_t start = 0; start < 4; ++start) {
        for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 8u, 13u, 100u}) {
            std::vector<uint8_t> buffer(128, 0xEE);
            // The value is wider than a byte, and only its low 0x34 may be stored. The longest run
            // at the last start covers bytes 11 to 110 of 128, which leaves 0xEE guard bytes on
            // both sides.
            PIBlockSet(buffer.data() + 8 + start, 0x1234, count);
            for (size_t i = 0; i < buffer.size(); ++i) {
                const bool inside = i >= 8 + start && i < 8 + start + count;
                ASSERT_EQ(buffer[i], inside ? 0x34 : 0xEE) << "byte " << i << " count " << count;
            }
        }
    }
}

TEST(PIStrings, CompareTakesAAsSignedAndWAsUnsigned)
{
    const char high[] = {char(0x80), 0};
    // 0x80 read as signed is -128, and -128 - 65 = -193. The result is the difference of the first
    // unequal characters, not just a sign.
    EXPECT_EQ(PICompareStringA(high, "A"), -193);
    EXPECT_EQ(PICompareStringA("abc", "abc"), 0);
    EXPECT_EQ(PICompareStringA("ab", "abc"), -'c');
    const uint16_t w8000[] = {0x8000, 0};
    const uint16_t wA[] = {'A', 0};
    // 0x8000 - 'A' is 32768 - 65 = 32703; read as signed, the first unit would make the result
    // negative.
    EXPECT_EQ(PICompareStringW(w8000, wA), 32703);
    EXPECT_EQ(PICompareStringW(wA, wA), 0);
}

TEST(PIStrings, LengthCopyAndConnect)
{
    char text[16] = "ab";
    EXPECT_EQ(PIStringLengthA(text), 2);
    EXPECT_EQ(PIConnectStringA(text, "cde"), 0);
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(PICopyStringA(text, "x"), 0);
    EXPECT_STREQ(text, "x");
    uint16_t wide[8] = {'a', 0};
    const uint16_t tail[] = {'b', 'c', 0};
    EXPECT_EQ(PIConnectStringW(wide, tail), 0);
    EXPECT_EQ(PIStringLengthW(wide), 3);
    EXPECT_EQ(wide[2], 'c');
    // The copy writes its terminator over the old 'c' at index 2, so the length drops from 3 to 2.
    EXPECT_EQ(PICopyStringW(wide, tail), 0);
    EXPECT_EQ(PIStringLengthW(wide), 2);
}

TEST(PIMemory, ReallocTakesTheSizeFirstAndKeepsTheContents)
{
    uint8_t* block = static_cast<uint8_t*>(PIAlloc(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<uint8_t>(i + 1);
    // After a successful reallocation only the returned pointer is used and freed. The bytes past
    // the first 16 are not checked.
    uint8_t* grown = static_cast<uint8_t*>(PIRealloc(64, block));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grown[i], i + 1);
    PIFree(grown);
    uint8_t* cleared = static_cast<uint8_t*>(PIAllocClear(40));
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(cleared[i], 0);
    // Blocks are 16-byte aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cleared) % 16, 0u);
    PIFree(cleared);
    PIFree(nullptr);
}

TEST(PIMemory, InstalledHooksSeeEveryAllocationAndFailures)
{
    // With 2, the first request succeeds and the next three fail, which takes the plain, the
    // clearing and the reallocating call through the hooks.
    fonttest::FailingAllocator failing(2);
    void* first = PIAlloc(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(PIAlloc(8), nullptr);
    EXPECT_EQ(PIAllocClear(8), nullptr);
    // A failed reallocation leaves the old block valid.
    EXPECT_EQ(PIRealloc(64, first), nullptr);
    PIFree(first);
    EXPECT_EQ(failing.live(), 0);
}

TEST(PIText, ConversionsStoreTheCountOrMinusOneAndReturnZero)
{
    const uint16_t source[] = {'A', 'b', 0xFF71, '1', 0};
    char sjis[8] = {};
    int32_t result = 99;
    // The source length counts bytes: 8 spans the four units before the terminator, 4 in the
    // second call only 'A' and 'b'.
    EXPECT_EQ(PIUnicodeToSJIS(source, 8, 0, sjis, sizeof sjis, &result), 0);
    EXPECT_EQ(result, 4);
    // The literal is split because a hex escape takes in every hex digit that follows and would
    // swallow the '1'.
    EXPECT_STREQ(sjis, "Ab\xB1"
                       "1");
    // The source length stops the text before its terminator.
    EXPECT_EQ(PIUnicodeToSJIS(source, 4, 0, sjis, sizeof sjis, &result), 0);
    EXPECT_EQ(result, 2);
    char small[3] = {};
    // A text that does not fit is reported through result alone; the return value stays 0.
    EXPECT_EQ(PIUnicodeToSJIS(source, 8, 0, small, sizeof small, &result), 0);
    EXPECT_EQ(result, -1);

    uint16_t units[8] = {};
    EXPECT_EQ(PISJISToUnicode("Ab\xB1", 3, 0, units, 8, &result), 0);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(units[2], 0xFF71);
    uint16_t tiny[2] = {};
    EXPECT_EQ(PISJISToUnicode("Ab", 2, 0, tiny, 2, &result), 0);
    EXPECT_EQ(result, -1);
}

// Returns the count without the terminator, or -1 when the terminator would not fit. The changed
// case proves in the output that the hook ran.
int32_t upperHook(char* destination, const uint16_t* source, int32_t capacity)
{
    int32_t n = 0;
    for (; source[n] != 0; ++n) {
        if (n + 1 >= capacity)
            return -1;
        destination[n] = static_cast<char>(source[n] - 'a' + 'A');
    }
    destination[n] = 0;
    return n;
}

TEST(PIText, TheTextLayersTablesReplaceTheBuiltInConversion)
{
    const tagPITextHooks hooks = {upperHook, nullptr};
    PISetTextHooks(&hooks);
    const uint16_t source[] = {'a', 'b', 0};
    char out[4] = {};
    EXPECT_EQ(ConvertStrUCS2toSJIS(out, source, sizeof out), 2);
    EXPECT_STREQ(out, "AB");
    // The other direction has no hook and stays built in.
    uint16_t back[4] = {};
    EXPECT_EQ(ConvertStrSJIStoUCS2(back, "ab", 4), 2);
    EXPECT_EQ(back[0], 'a');
    // The hooks are global, so leaving upperHook installed would change the conversions of later
    // tests in the same process.
    PISetTextHooks(nullptr);
}

} // namespace
