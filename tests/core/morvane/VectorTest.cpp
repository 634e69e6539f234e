/*
 * Checks the plain array and the array of object pointers, whose strong form takes a reference for
 * each stored item and whose weak form takes none. Resizing discards the contents in both. The
 * Counted helper makes each reference visible as a number.
 */
#include "core/morvane/Vector.h"

#include "core/morvane/ObjectVector.h"
#include "core/morvane/String.h"

#include <gtest/gtest.h>

#include <csignal>

using morvane::ObjectVector;
using morvane::Vector;

namespace {

// Stands in for an object with a reference count.
struct Counted
{
    // One for the test that owns the object, so a count of 1 means that no array holds it.
    int references = 1;
    void link() { ++references; }
    void unlink() { --references; }
};

typedef Vector<int> Ints;

} // namespace

TEST(Vector, SetArraySizeReplacesTheContents)
{
    Ints values;
    EXPECT_EQ(values.getSize(), 0);
    values.setArraySize(3);
    ASSERT_NE(values.getData(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(values[i], 0);
    values[2] = 7;
    values.setArraySize(4);
    EXPECT_EQ(values[2], 0); // the old contents are never kept
    values.setArraySize(0);
    EXPECT_EQ(values.getData(), nullptr);
    EXPECT_EQ(values.getSize(), 0);
    // A negative size is kept as given and gets no data.
    values.setArraySize(-1);
    EXPECT_EQ(values.getSize(), -1);
    EXPECT_EQ(values.getData(), nullptr);
}

TEST(Vector, CopiesAreDeep)
{
    Vector<morvane::String> names;
    names.setArraySize(2);
    names[0].set("one");
    names[1].set("two");
    Vector<morvane::String> copy(names);
    names[0].set("changed");
    EXPECT_STREQ(copy[0].getText(), "one");
    EXPECT_STREQ(copy[1].getText(), "two");
    // Through a second name, as a self-assignment happens in real code.
    const Vector<morvane::String>& same = copy;
    // Releasing the old strings before copying would destroy the source, since both names are one
    // object.
    copy = same;
    EXPECT_EQ(copy.getSize(), 2);
    EXPECT_STREQ(copy[0].getText(), "one");
}

TEST(VectorDeathTest, IndexOutsideTheArrayFailsTheAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With size 2, index 2 is the first one outside.
    EXPECT_EXIT(
        {
            nuvo::Platform::setOutputStream(stderr);
            Ints values;
            values.setArraySize(2);
            // Not known to the compiler, which would otherwise reject the write it sees past the end.
            volatile int const outside = 2;
            values[outside] = 1;
        },
        ::testing::KilledBySignal(SIGTRAP), "index >= 0 && index < _size");
}

TEST(ObjectVector, StrongArrayHoldsAndReleasesOneReferencePerElement)
{
    Counted a;
    Counted b;
    {
        ObjectVector<Counted, true> items;
        items.setArraySize(3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i], nullptr);
        // a goes into slots 0 and 2, which with its own 1 makes 3; b goes into slot 1 and gets 2.
        items.setItem(0, &a);
        items.setItem(1, &b);
        items.setItem(2, &a);
        EXPECT_EQ(a.references, 3);
        EXPECT_EQ(b.references, 2);
        items.setItem(2, nullptr);
        EXPECT_EQ(a.references, 2);
        items.setItem(0, &a); // the same item again changes nothing
        EXPECT_EQ(a.references, 2);
        // Even the slot that would still fit is emptied, so both counts fall back to 1.
        items.setArraySize(1);
        EXPECT_EQ(a.references, 1);
        EXPECT_EQ(b.references, 1);
        EXPECT_EQ(items[0], nullptr);
        // b is still held when the block ends, so the destructor must take its count from 2 to 1.
        items.setItem(0, &b);
    }
    EXPECT_EQ(b.references, 1);
}

TEST(ObjectVector, WeakArrayHoldsPlainPointers)
{
    Counted a;
    ObjectVector<Counted, false> items;
    items.setArraySize(1);
    items.setItem(0, &a);
    items.setArraySize(0);
    EXPECT_EQ(a.references, 1);
    EXPECT_EQ(items.getItems(), nullptr);
}
