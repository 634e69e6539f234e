#include "engine/system/sMemoryManager.h"

#include "core/nuvoset/Platform.h"

void* _sMemoryManager::pPartitionBuffer = nullptr;
uint32_t _sMemoryManager::ulBufferSize = 0;
void* _sMemoryManager::pRawBuffer = nullptr;
bool _sMemoryManager::fInitialized = false;
void* _sMemoryManager::pPartitionList[kPARTITIONS] = {};
uint32_t _sMemoryManager::ulSizeList[kPARTITIONS] = {};

namespace {

bool validIndex(long index)
{
    return index >= 0 && index < _sMemoryManager::kPARTITIONS;
}

} // namespace

void* _sMemoryManager::initializePartition(uint32_t size)
{
    if (pRawBuffer) {
        nuvo::Platform::printf("[_sMemoryManager] err: the partition block exists already\n");
        return nullptr;
    }
    if (size == 0)
        size = kDEFAULT_SIZE;
    void* raw = nuvo::Platform::raw_malloc(size_t(size) + kPAGE);
    if (!raw)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (address + kPAGE - 1) & ~uintptr_t(kPAGE - 1);
    pRawBuffer = raw;
    pPartitionBuffer = reinterpret_cast<void*>(aligned);
    ulBufferSize = size;
    fInitialized = true;
    return pPartitionBuffer;
}

long _sMemoryManager::createPartition(long index, uint32_t offset, uint32_t size)
{
    if (!pPartitionBuffer || !validIndex(index) || uint64_t(offset) + size > ulBufferSize) {
        nuvo::Platform::printf("[_sMemoryManager] err: partition %ld at %u size %u refused\n",
                               index, offset, size);
        return -1;
    }
    pPartitionList[index] = static_cast<unsigned char*>(pPartitionBuffer) + offset;
    ulSizeList[index] = size;
    return index;
}

long _sMemoryManager::destroyPartition(long index)
{
    if (!validIndex(index))
        return -1;
    pPartitionList[index] = nullptr;
    ulSizeList[index] = 0;
    return index;
}

void* _sMemoryManager::getPartitionAddr(long index)
{
    return validIndex(index) ? pPartitionList[index] : nullptr;
}

uint32_t _sMemoryManager::getPartitionSize(long index)
{
    return validIndex(index) ? ulSizeList[index] : 0;
}

uint32_t _sMemoryManager::getPartitionBufferSize()
{
    return ulBufferSize;
}

void _sMemoryManager::terminatePartition()
{
    if (!pRawBuffer)
        return;
    nuvo::Platform::raw_free(pRawBuffer);
    pRawBuffer = nullptr;
    pPartitionBuffer = nullptr;
    ulBufferSize = 0;
    fInitialized = false;
    for (int i = 0; i < kPARTITIONS; ++i) {
        pPartitionList[i] = nullptr;
        ulSizeList[i] = 0;
    }
}
