/*
 * Checks the growable array with raw bytes, pointers, strings and a class that counts its
 * instances. The tests read size, reserve and buffer address after growing, shrinking, copying and
 * removing, so they fix the growth rule as well as the contents. The one state outside the local
 * arrays is the static instance counter, which the lifetime test sets to zero before it builds its
 * lists. The last test runs in a child process, because the assertion it provokes kills the
 * process.
 */
#include "core/morvane/Extensible.h"

#include "core/morvane/String.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using morvane::Extensible;

namespace {

// The second argument is the smallest reserve a growing array takes: one byte asked of an empty
// array gives a reserve of 64.
typedef Extensible<unsigned char, 64> Bytes;

// Counts live instances, to show that elements are constructed and destroyed exactly once.
struct Counted
{
    static int live;
    int value;
    // The value -1 marks a default-constructed element, so a test can tell it from a copied or
    // assigned one.
    Counted() : value(-1) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    // Assignment replaces a value in an element that already lives, so it leaves the count alone.
    Counted& operator=(const Counted& other) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;

// The death test needs this name: its block is a macro argument, where the comma in the template's
// argument list would split the argument.
typedef Extensible<Counted, 4> CountedList;

} // namespace

TEST(Extensible, StartsEmptyWithoutBuffer)
{
    Bytes bytes;
    EXPECT_EQ(bytes.getSize(), 0u);
    EXPECT_EQ(bytes.getReserve(), 0u);
    EXPECT_EQ(bytes.getPtr(0), nullptr);
    bytes.setSize(1);
    ASSERT_NE(bytes.getPtr(0), nullptr);
    EXPECT_EQ(bytes.getSize(), 1u);
}

TEST(Extensible, GrowthIsPowerOfTwoFromTheMinimum)
{
    struct Row
    {
        const char* name;
        unsigned reserveBefore;
        unsigned needed;
        unsigned expectedReserve;
    };
    // Growth doubles the current reserve, or starts from 64 when there is none, until the request
    // fits. So 5000 from empty gives 64 * 2^7 = 8192, while an exact reserve of 100 asked for 101
    // gives 200, not a power of two.
    const Row rows[] = {
        {"empty asked for 1", 0, 1, 64},
        {"empty asked for 100", 0, 100, 128},
        {"64 asked for 65", 64, 65, 128},
        {"64 asked for 64", 64, 64, 64},
        {"exact 100 asked for 101", 100, 101, 200},
        {"empty asked for 5000", 0, 5000, 8192},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes;
        bytes.setReserve(row.reserveBefore);
        EXPECT_EQ(bytes.getReserve(), row.reserveBefore);
        bytes.setSize(row.needed);
        EXPECT_EQ(bytes.getReserve(), row.expectedReserve);
        EXPECT_EQ(bytes.getSize(), row.needed);
    }
}

TEST(Extensible, IndexBeyondTheEndGrowsTheArray)
{
    Bytes bytes;
    bytes[5] = 9;
    EXPECT_EQ(bytes.getSize(), 6u);
    EXPECT_EQ(bytes.getReserve(), 64u);
    EXPECT_EQ(bytes[5], 9);
    const Bytes& view = bytes;
    EXPECT_EQ(view[5], 9);
}

TEST(Extensible, ShrinkingKeepsTheBufferForReuse)
{
    Bytes bytes;
    const unsigned char data[100] = {1, 2, 3};
    bytes.append(data, 100);
    unsigned char* buffer = bytes.getPtr(0);
    bytes.setSize(0);
    EXPECT_EQ(bytes.getReserve(), 128u);
    bytes.append(data, 3);
    EXPECT_EQ(bytes.getPtr(0), buffer);
    bytes.trunc();
    EXPECT_EQ(bytes.getSize(), 0u);
    EXPECT_EQ(bytes.getReserve(), 128u);
}

TEST(Extensible, SetReserveIsExactAndNeverShrinks)
{
    Bytes bytes;
    bytes.setReserve(100);
    EXPECT_EQ(bytes.getReserve(), 100u);
    bytes.setReserve(10);
    EXPECT_EQ(bytes.getReserve(), 100u);
    EXPECT_EQ(bytes.getSize(), 0u);
}

TEST(Extensible, AppendCopyAndAssignmentKeepTheBytes)
{
    Bytes bytes;
    const unsigned char first[] = {1, 2, 3};
    const unsigned char second[] = {4, 5};
    bytes.append(first, 3);
    bytes.append(second, 2);
    bytes.append(static_cast<unsigned char>(6));
    ASSERT_EQ(bytes.getSize(), 6u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(bytes[i], i + 1);

    Bytes copied(bytes);
    EXPECT_EQ(copied.getSize(), 6u);
    // The copy sizes its own buffer by the growth rule: six elements need the minimum of 64.
    EXPECT_EQ(copied.getReserve(), 64u);
    EXPECT_NE(copied.getPtr(0), bytes.getPtr(0));
    EXPECT_EQ(std::memcmp(copied.getPtr(0), bytes.getPtr(0), 6), 0);

    Bytes assigned;
    assigned = bytes;
    EXPECT_EQ(std::memcmp(assigned.getPtr(0), bytes.getPtr(0), 6), 0);
    assigned.copy(second, 2);
    EXPECT_EQ(assigned.getSize(), 2u);
    EXPECT_EQ(assigned[0], 4);
}

TEST(Extensible, AppendingItsOwnElementsSurvivesReallocation)
{
    Bytes bytes;
    bytes.setSize(64);
    for (unsigned i = 0; i < 64; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // The source lies in the buffer that the append reallocates.
    bytes.append(bytes.getPtr(0), 64);
    ASSERT_EQ(bytes.getSize(), 128u);
    for (unsigned i = 0; i < 128; ++i)
        EXPECT_EQ(bytes[i], i % 64);
    // The array is full at 128 elements, so this append has to grow it as well, again with a value
    // from its own buffer.
    bytes.append(bytes[3]);
    EXPECT_EQ(bytes[128], 3);
    // Source and destination overlap here: elements 10 to 14 move to the front of the same buffer.
    bytes.copy(bytes.getPtr(10), 5);
    ASSERT_EQ(bytes.getSize(), 5u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[4], 14);
}

TEST(Extensible, RemoveClosesTheGapInOrder)
{
    Bytes bytes;
    const unsigned char data[] = {10, 11, 12, 13};
    bytes.append(data, 4);
    bytes.remove(1);
    ASSERT_EQ(bytes.getSize(), 3u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 12);
    EXPECT_EQ(bytes[2], 13);
}

TEST(Extensible, ElementsNeedingConstructionLiveExactlyWhileUsed)
{
    Counted::live = 0;
    {
        Extensible<Counted, 4> list;
        list.setSize(3);
        EXPECT_EQ(Counted::live, 3);
        EXPECT_EQ(list[1].value, -1);
        list[1].value = 7;
        list.setSize(10); // reallocates, moving the elements as bytes
        EXPECT_EQ(Counted::live, 10);
        EXPECT_EQ(list[1].value, 7);
        list.setSize(2);
        EXPECT_EQ(Counted::live, 2);
        Extensible<Counted, 4> other(list);
        EXPECT_EQ(Counted::live, 4);
        EXPECT_EQ(other[1].value, 7);
        // Removing element 0 destroys one instance, and the 7 moves from index 1 to index 0.
        other.remove(0);
        EXPECT_EQ(Counted::live, 3);
        EXPECT_EQ(other[0].value, 7);
    }
    // Leaving the block destroys the two elements of list and the one left in other.
    EXPECT_EQ(Counted::live, 0);
}

TEST(Extensible, PointerElementsStartNull)
{
    Extensible<const int*, 64> pointers;
    pointers.setSize(3);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(pointers[i], nullptr);
}

TEST(Extensible, StringElementsOwnTheirText)
{
    Extensible<morvane::String, 64> names;
    names.append(morvane::String("alpha"));
    names.append(morvane::String("beta"));
    names.setSize(100);
    // The copy is taken before the change, so its first element shows whether the text is shared.
    Extensible<morvane::String, 64> copy(names);
    names[0].set("changed");
    EXPECT_STREQ(copy[0].getText(), "alpha");
    EXPECT_STREQ(copy[1].getText(), "beta");
    EXPECT_TRUE(copy[99].isEmpty());
}

TEST(ExtensibleDeathTest, ReversedElementRangeFailsTheAssertion)
{
    // In this style the child runs the test program afresh instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The range runs from element 1 back to element 0, so first lies behind last. Output goes to
    // stderr because that is the stream EXPECT_EXIT matches against the pattern.
    EXPECT_EXIT(
        {
            nuvo::Platform::setOutputStream(stderr);
            CountedList list;
            list.setSize(2);
            Counted* first = list.getPtr(1);
            Counted* last = list.getPtr(0);
            list._destruct(first, last);
        },
        ::testing::KilledBySignal(SIGTRAP),
        "assert failed : .*Extensible.h, line [0-9]+ : first <= last");
}
