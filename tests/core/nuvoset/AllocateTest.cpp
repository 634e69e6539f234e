/*
 * Checks that the nuvo allocation helpers pair constructors with destructors and give null when
 * the memory cannot be had. Two file-wide counters, set to zero before each test, show how many
 * constructors and destructors ran.
 */
#include "core/nuvoset/Allocate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// nuvoset_tests run with allocator_may_return_null (NewTest.cpp), so an absurd request reaches
// the platform layer's own handling of an exhausted heap.

namespace {

int gConstructed = 0;
int gDestroyed = 0;

struct Counted
{
    int value;
    explicit Counted(int v = 7) : value(v) { ++gConstructed; }
    ~Counted() { ++gDestroyed; }
};

// Larger than any heap this machine can give, and than the sanitizers' largest block.
struct Enormous
{
    // 2^50 still fits a 64-bit size_t, so it is the allocation that fails here and not the
    // arithmetic.
    unsigned char bytes[size_t(1) << 50];
    Enormous() { ++gConstructed; }
};

struct alignas(64) EnormousAligned
{
    unsigned char bytes[size_t(1) << 50];
    EnormousAligned() { ++gConstructed; }
};

// Has no constructor and no member defaults, so the zeros the test expects can only come from
// value initialisation.
struct Plain
{
    int a;
    void* b;
};

class AllocateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gConstructed = 0;
        gDestroyed = 0;
    }
};

} // namespace

TEST_F(AllocateTest, CreatePassesTheArgumentsAndDestroyRunsTheDestructor)
{
    Counted* object = nuvo::create<Counted>(42);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 42);
    EXPECT_EQ(gConstructed, 1);
    nuvo::destroy(object);
    EXPECT_EQ(gDestroyed, 1);
    // Destroying null is allowed and runs no destructor, so the count stays at 1.
    nuvo::destroy(static_cast<Counted*>(nullptr));
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(AllocateTest, CreateValueInitialisesAPlainStructure)
{
    Plain* plain = nuvo::create<Plain>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->a, 0);
    EXPECT_EQ(plain->b, nullptr);
    nuvo::destroy(plain);
}

TEST_F(AllocateTest, ExhaustedHeapGivesNullAndNoConstructorRuns)
{
    EXPECT_EQ(nuvo::create<Enormous>(), nullptr);
    EXPECT_EQ(nuvo::create<EnormousAligned>(), nullptr)
        << "an over-aligned type takes the same path";
    EXPECT_EQ(nuvo::createArray<Enormous>(2), nullptr);
    EXPECT_EQ(gConstructed, 0);
}

TEST_F(AllocateTest, ArraysConstructAndDestroyEveryElement)
{
    Counted* array = nuvo::createArray<Counted>(5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(gConstructed, 5);
    EXPECT_EQ(array[4].value, 7);
    // Only the pointer is passed, so the five destructor calls depend on a count kept since
    // createArray.
    nuvo::destroyArray(array);
    EXPECT_EQ(gDestroyed, 5);

    uint32_t* zeroed = nuvo::createZeroedArray<uint32_t>(64);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(zeroed[i], 0u) << "element " << i;
    nuvo::destroyArray(zeroed);
}

TEST_F(AllocateTest, ArrayWhoseSizeWrapsGivesNull)
{
    // count * sizeof would wrap to a small block that the elements then overrun.
    EXPECT_EQ(nuvo::createArray<uint64_t>(SIZE_MAX / 4), nullptr);
    // With a 64-bit size_t the count is 2^61; times 8 bytes that is 2^64, which wraps to 0.
    EXPECT_EQ(nuvo::createZeroedArray<uint64_t>(SIZE_MAX / 8 + 1), nullptr);
    // With a four-byte Counted the product is 2^64 - 4: it fits by itself, but wraps once four or
    // more bytes are added for a stored count.
    EXPECT_EQ(nuvo::createArray<Counted>(SIZE_MAX / sizeof(Counted)), nullptr);
    EXPECT_EQ(gConstructed, 0);
}
