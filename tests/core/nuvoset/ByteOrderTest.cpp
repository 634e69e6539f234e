/*
 * Checks the byte order helpers against a table that spells out the bytes of each value in both
 * orders. Loads and stores run through every row, both orders and eight start offsets, once with
 * the order fixed in the function's name and once with it passed as an argument. The swaps are
 * checked on their own, mostly at compile time.
 */
#include "core/nuvoset/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A value and its bytes in each order.
struct Width
{
    const char* name;
    // Number of bytes in use; the rest of little and big is zero and is not compared.
    unsigned bytes;
    uint64_t value;
    unsigned char little[8];
    unsigned char big[8];
};

// Rows with the top bit set hold a byte above 0x7F at the significant end, where a step through a
// signed type could spread the sign.
const Width kWidths[] = {
    {"16 bits", 2, 0x1234, {0x34, 0x12}, {0x12, 0x34}},
    {"16 bits, top bit set", 2, 0xFE01, {0x01, 0xFE}, {0xFE, 0x01}},
    {"32 bits", 4, 0x12345678, {0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}},
    {"32 bits, top bit set", 4, 0x80FF0001, {0x01, 0x00, 0xFF, 0x80}, {0x80, 0xFF, 0x00, 0x01}},
    {"64 bits", 8, 0x0102030405060708ull, {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"64 bits, top bit set",
     8,
     0xF0000000000000A5ull,
     {0xA5, 0, 0, 0, 0, 0, 0, 0xF0},
     {0xF0, 0, 0, 0, 0, 0, 0, 0xA5}},
};

// Calls body with a zero of the width's type, so that one body serves all three widths.
template <class Body>
void forWidth(unsigned bytes, Body body)
{
    // The argument's type is what matters: a generic lambda recovers it with decltype and uses it
    // as the template argument. Any width other than 2 or 4 is taken as 8 bytes.
    if (bytes == 2)
        body(uint16_t());
    else if (bytes == 4)
        body(uint32_t());
    else
        body(uint64_t());
}

} // namespace

TEST(ByteOrder, LoadsEachOrderAtAlignedAndUnalignedAddresses)
{
    for (const Width& w : kWidths) {
        for (bool big : {false, true}) {
            for (unsigned offset = 0; offset < 8; ++offset) {
                // Every alignment an element of a 16-byte aligned block can have.
                alignas(16) unsigned char bytes[24];
                // No row contains 0xEE, so a load that reads a byte outside the value gives a
                // wrong result.
                std::memset(bytes, 0xEE, sizeof bytes);
                std::memcpy(bytes + offset, big ? w.big : w.little, w.bytes);
                const unsigned char* at = bytes + offset;
                forWidth(w.bytes, [&](auto zero) {
                    using T = decltype(zero);
                    const std::string where = std::string(w.name) + (big ? ", big" : ", little")
                                              + " endian at offset " + std::to_string(offset);
                    // The narrower result is widened to 64 bits without a sign, so it compares
                    // directly with the table value.
                    EXPECT_EQ(big ? nuvo::loadBE<T>(at) : nuvo::loadLE<T>(at), w.value) << where;
                    EXPECT_EQ(nuvo::load<T>(at, big), w.value)
                        << where << ", order picked at run time";
                });
            }
        }
    }
}

TEST(ByteOrder, StoresEachOrderWithoutTouchingTheNeighbours)
{
    for (const Width& w : kWidths) {
        for (bool big : {false, true}) {
            for (unsigned offset = 0; offset < 8; ++offset) {
                for (bool picked : {false, true}) {
                    // The last value ends at byte 15 at most (offset 7 plus 8 bytes), which leaves
                    // at least nine filler bytes behind it to show an overrun.
                    alignas(16) unsigned char bytes[24];
                    std::memset(bytes, 0xEE, sizeof bytes);
                    unsigned char* at = bytes + offset;
                    const std::string where = std::string(w.name) + (big ? ", big" : ", little")
                                              + " endian at offset " + std::to_string(offset)
                                              + (picked ? ", order picked at run time" : "");
                    forWidth(w.bytes, [&](auto zero) {
                        using T = decltype(zero);
                        // The table keeps each value in 64 bits; the cast loses nothing because
                        // the value fits the row's width.
                        const T value = static_cast<T>(w.value);
                        if (picked)
                            nuvo::store<T>(at, value, big);
                        else if (big)
                            nuvo::storeBE<T>(at, value);
                        else
                            nuvo::storeLE<T>(at, value);
                        EXPECT_EQ(nuvo::load<T>(at, big), value) << where << ": round trip";
                    });
                    // The round trip alone would pass if load and store shared the same mistake,
                    // so the stored bytes are also compared with the table.
                    EXPECT_EQ(std::memcmp(at, big ? w.big : w.little, w.bytes), 0) << where;
                    for (unsigned i = 0; i < sizeof bytes; ++i) {
                        if (i < offset || i >= offset + w.bytes) {
                            EXPECT_EQ(bytes[i], 0xEE)
                                << where << ": byte " << i << " outside the value";
                        }
                    }
                }
            }
        }
    }
}

TEST(ByteOrder, SwapsReverseTheBytesAndUndoThemselves)
{
    // These also prove that the swaps can be used in constant expressions.
    static_assert(nuvo::swap16(0x1234) == 0x3412);
    static_assert(nuvo::swap32(0x12345678u) == 0x78563412u);
    static_assert(nuvo::swap64(0x0102030405060708ull) == 0x0807060504030201ull);
    static_assert(nuvo::swap32(nuvo::swap32(0xDEADBEEFu)) == 0xDEADBEEFu);
    static_assert(nuvo::swap<uint16_t>(0xA1B2) == 0xB2A1);
    static_assert(nuvo::swap<uint32_t>(0x11223344u) == 0x44332211u);
    // The lowest byte moves to the top: 1 becomes 1 shifted left by 56.
    static_assert(nuvo::swap<uint64_t>(1) == uint64_t(1) << 56);
    // Volatile keeps the compiler from working out the result in advance, so the swap runs on a
    // value read at run time.
    volatile uint64_t runtime = 0x8877665544332211ull;
    EXPECT_EQ(nuvo::swap64(runtime), 0x1122334455667788ull);
    // The cast keeps the low 16 bits, 0x2211, which swap to 0x1122.
    EXPECT_EQ(nuvo::swap16(static_cast<uint16_t>(runtime)), 0x1122);
}
