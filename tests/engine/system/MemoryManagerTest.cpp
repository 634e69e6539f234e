/*
 * Exercises the static memory manager, which takes one page-aligned block and hands out ranges of
 * it under an index. The block and its table are static state, so a test that needs a block first
 * calls initializePartition, and the fixture's tear-down gives it back before the next test.
 * Refusals show as -1, a null pointer or a size of 0, depending on the call.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/system/sMemoryManager.h"

namespace {

class MemoryManagerTest : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT. If the block stayed, the next test's initializePartition
    // would return null, because a second block is refused.
    void TearDown() override { _sMemoryManager::terminatePartition(); }
};

TEST_F(MemoryManagerTest, DefaultBlockIsPageAligned)
{
    // Size 0 asks for the default, 0x1200000 bytes, which is 18 MiB.
    void* block = _sMemoryManager::initializePartition(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
    EXPECT_EQ(_sMemoryManager::getPartitionBufferSize(), 0x1200000u);
    EXPECT_TRUE(_sMemoryManager::fInitialized);
    // The whole block is usable.
    static_cast<unsigned char*>(block)[0x1200000 - 1] = 1;
}

TEST_F(MemoryManagerTest, PartitionsLieInsideTheBlock)
{
    unsigned char* block = static_cast<unsigned char*>(_sMemoryManager::initializePartition(8192));
    ASSERT_NE(block, nullptr);
    // Success returns the index itself, so 0 is a valid result and has to be told apart from -1.
    // Indices 0 and 31 are the two ends of the table.
    EXPECT_EQ(_sMemoryManager::createPartition(0, 0, 4096), 0);
    EXPECT_EQ(_sMemoryManager::createPartition(31, 4096, 4096), 31);
    EXPECT_EQ(_sMemoryManager::getPartitionAddr(31), block + 4096);
    EXPECT_EQ(_sMemoryManager::getPartitionSize(31), 4096u);
    EXPECT_EQ(_sMemoryManager::destroyPartition(31), 31);
    EXPECT_EQ(_sMemoryManager::getPartitionAddr(31), nullptr);
    EXPECT_EQ(_sMemoryManager::getPartitionSize(31), 0u);
}

TEST_F(MemoryManagerTest, IndicesAndRangesAreChecked)
{
    ASSERT_NE(_sMemoryManager::initializePartition(8192), nullptr);
    struct Case
    {
        const char* name;
        long index;
        uint32_t offset;
        uint32_t size;
    };
    // With a block of 8192 bytes, 8000 + 200 = 8200 runs past the end, and offset 9000 is refused
    // even for size 0. In 32 bits 16 + 0xFFFFFFF8 wraps to 8, so a bare check of the sum would let
    // that row through.
    const Case refused[] = {
        {"NegativeIndex", -1, 0, 16},      {"IndexPastTable", 32, 0, 16},
        {"RangePastEnd", 1, 8000, 200},    {"OffsetPastEnd", 1, 9000, 0},
        {"SizeWraps", 1, 16, 0xFFFFFFF8u},
    };
    for (const Case& c : refused)
        EXPECT_EQ(_sMemoryManager::createPartition(c.index, c.offset, c.size), -1) << c.name;
    EXPECT_EQ(_sMemoryManager::destroyPartition(40), -1);
    EXPECT_EQ(_sMemoryManager::getPartitionAddr(-3), nullptr);
    EXPECT_EQ(_sMemoryManager::getPartitionSize(99), 0u);
    EXPECT_EQ(_sMemoryManager::createPartition(1, 8192, 0), 1); // empty, at the very end
}

TEST_F(MemoryManagerTest, NoPartitionWithoutABlockAndNoSecondBlock)
{
    // Depends on the previous test's tear-down having released its block.
    EXPECT_EQ(_sMemoryManager::createPartition(0, 0, 16), -1);
    ASSERT_NE(_sMemoryManager::initializePartition(4096), nullptr);
    EXPECT_EQ(_sMemoryManager::initializePartition(4096), nullptr);
    // Releasing the block clears both the pointer and the flag, which is what lets the last call
    // succeed with the same size that was refused just before.
    _sMemoryManager::terminatePartition();
    EXPECT_EQ(_sMemoryManager::pPartitionBuffer, nullptr);
    EXPECT_FALSE(_sMemoryManager::fInitialized);
    EXPECT_NE(_sMemoryManager::initializePartition(4096), nullptr);
}

} // namespace
