#pragma once
// One page-aligned memory block carved into up to 32 numbered partitions.
#include <cstddef>
#include <cstdint>

class _sMemoryManager
{
public:
    enum { kPARTITIONS = 32, kPAGE = 4096 };
    static const uint32_t kDEFAULT_SIZE = 0x1200000; // 18 MiB

    // Allocates size + 4096 bytes (size 0: the default size) and returns the first 4096-byte
    // boundary inside; null when the allocation fails or a block exists already.
    static void* initializePartition(uint32_t size);
    // Partition index starts at block start + offset and has size bytes. Returns index, or -1 when
    // there is no block, the index is not 0 to 31, or the range leaves the block.
    static long createPartition(long index, uint32_t offset, uint32_t size);
    // Clears the partition's address and size; index, or -1 for an index outside 0 to 31.
    static long destroyPartition(long index);
    // Null and 0 for an index outside 0 to 31 or a partition that does not exist.
    static void* getPartitionAddr(long index);
    static uint32_t getPartitionSize(long index);
    static uint32_t getPartitionBufferSize();
    // Frees the block and forgets every partition.
    static void terminatePartition();

    static void* pPartitionBuffer;
    static uint32_t ulBufferSize;
    static void* pRawBuffer;
    static bool fInitialized;
    static void* pPartitionList[kPARTITIONS];
    static uint32_t ulSizeList[kPARTITIONS];
};
