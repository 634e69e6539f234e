#include "layout/ZrChunk.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "layout/VldRecords.h"

namespace {

constexpr uint32_t kVersionDivisor = 100;

bool hasTag(const ZrChunk* chunk, const char* tag)
{
    return std::memcmp(chunk->tag, tag, 4) == 0;
}

bool isSolved(const ZrChunk* chunk)
{
    return (chunk->flags & ZR_CHUNK_SOLVED) != 0;
}

// Walks the table and hands each listed word's offset to visit, which returns false to refuse.
// False for a table that runs past its readable bytes, a code that runs past the table's length
// or a word listed twice in a row (distance 0), or a word that does not lie inside the chunk.
// A zero byte ends the table; 0x01 to 0x3F never come from the builder and end it too. One-byte
// codes are nearly all of a table: they take the first test, and the loop keeps one running
// position so that its steps do not wait on one another.
template <class Visit>
bool walk(size_t size, const void* table, size_t tableSize, Visit&& visit)
{
    if (tableSize < 4)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(table);
    const uint32_t length = nuvo::loadLE<uint32_t>(bytes);
    if (length < 4 || length > tableSize)
        return false;
    const uint8_t* code = bytes + 4;
    const uint8_t* const end = bytes + length;
    // Every listed word starts at 4 or later: below a 4-byte chunk none fits.
    const uint64_t last = size >= 4 ? size - 4 : 0;
    uint64_t cursor = 0;
    while (code < end) {
        const uint32_t first = *code;
        uint32_t distance;
        if ((first >> 6) == 1) {
            distance = first & 0x3Fu;
            code += 1;
        } else if ((first >> 6) == 2) {
            if (end - code < 2)
                return false;
            distance = ((first & 0x3Fu) << 8) | code[1];
            code += 2;
        } else if ((first >> 6) == 3) {
            if (end - code < 4)
                return false;
            distance = ((first & 0x3Fu) << 24) | (uint32_t(code[1]) << 16)
                       | (uint32_t(code[2]) << 8) | code[3];
            code += 4;
        } else {
            break;
        }
        if (distance == 0)
            return false;
        cursor += uint64_t(distance) * 4;
        if (cursor > last)
            return false;
        if (!visit(size_t(cursor)))
            return false;
    }
    return true;
}

// Checks every listed word (as it reads now, byte-reversed with swap), then with swap reverses
// them. The chunk is 4-aligned, so every listed word is.
int walkAndSwap(void* base, size_t size, const void* table, size_t tableSize, int swap)
{
    if (base == nullptr || table == nullptr)
        return 0;
    if (reinterpret_cast<uintptr_t>(base) % 4 != 0 || size > UINT32_MAX)
        return 0;
    auto* words = static_cast<uint8_t*>(base);
    const bool checked = swap != 0 ? walk(size, table, tableSize,
                                          [&](size_t at) {
                                              uint32_t value;
                                              std::memcpy(&value, words + at, 4);
                                              value = nuvo::swap32(value);
                                              return value < size;
                                          })
                                   : walk(size, table, tableSize, [&](size_t at) {
                                         uint32_t value;
                                         std::memcpy(&value, words + at, 4);
                                         return value < size;
                                     });
    if (!checked)
        return 0;
    if (swap != 0)
        walk(size, table, tableSize, [&](size_t at) {
            uint32_t value;
            std::memcpy(&value, words + at, 4);
            value = nuvo::swap32(value);
            std::memcpy(words + at, &value, 4);
            return true;
        });
    return 1;
}

// The checks both solvers share after their own header checks: the POF0 block and its table.
// Prints the message of the first failure.
bool solveTable(ZrChunk* chunk, size_t size)
{
    // Headers are read unsolved here: ZrChunkAccess serves only solved chunks. Of the POF0 block
    // only the tag and the body offset are read, so its 12 bytes are all it needs: a block whose
    // table follows them may end the chunk in fewer bytes than a common header.
    constexpr size_t kPof0Needs = offsetof(ZrChunk, bodyOffset) + sizeof(uint32_t);
    const uint32_t pof0 = chunk->pof0Offset;
    if (pof0 % 4 != 0 || pof0 > size || size - pof0 < kPof0Needs
        || std::memcmp(reinterpret_cast<const uint8_t*>(chunk) + pof0, "POF0", 4) != 0) {
        nuvo::Platform::printf("[Vlk][Err]Not found POF0.\n");
        return false;
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(chunk) + pof0;
    const uint64_t table =
        uint64_t(pof0) + nuvo::loadLE<uint32_t>(block + offsetof(ZrChunk, bodyOffset));
    if (table >= size
        || ZrPOF0_ManualInitialize(chunk, size, reinterpret_cast<uint8_t*>(chunk) + table,
                                   size - size_t(table), 0)
               == 0) {
        nuvo::Platform::printf("[Vlk][Err]POF0 is damaged.\n");
        return false;
    }
    return true;
}

bool checkVersion(const ZrChunk* chunk, const char* longName, const char* shortName)
{
    if (chunk->version == ZR_CHUNK_VERSION)
        return true;
    nuvo::Platform::printf("[Vlk][Err]%s Version is incorrect.\n", longName);
    nuvo::Platform::printf("[Vlk][Err] -> Dastrel : Ver%8d R%d.\n",
                           int(ZR_CHUNK_VERSION / kVersionDivisor),
                           int(ZR_CHUNK_VERSION % kVersionDivisor));
    nuvo::Platform::printf("[Vlk][Err] -> %-7s : Ver%8d R%d.\n", shortName,
                           int(chunk->version / kVersionDivisor),
                           int(chunk->version % kVersionDivisor));
    return false;
}

// Null, length, alignment and tag checks of both solvers.
bool checkFrame(const ZrChunk* chunk, size_t size, size_t headerSize, const char* tag)
{
    if (chunk == nullptr) {
        nuvo::Platform::printf("[Vlk][Err]%s chunk is NULL.\n", tag);
        return false;
    }
    if (size < headerSize || size > UINT32_MAX || reinterpret_cast<uintptr_t>(chunk) % 4 != 0) {
        nuvo::Platform::printf("[Vlk][Err]%s chunk is truncated or misplaced (%zu bytes).\n", tag,
                               size);
        return false;
    }
    if (!hasTag(chunk, tag)) {
        nuvo::Platform::printf("[Vlk][Err]%s is wrong.\n", tag);
        return false;
    }
    return true;
}

bool checkEntries(const ZrChunk* chunk, size_t size, size_t headerSize, const char* tag)
{
    if (chunk->entryNum <= (size - headerSize) / 8)
        return true;
    nuvo::Platform::printf("[Vlk][Err]%s entry count %u exceeds the chunk.\n", tag,
                           chunk->entryNum);
    return false;
}

ZrChunk* markSolved(ZrChunk* chunk, size_t size)
{
    chunk->flags = uint16_t(chunk->flags | ZR_CHUNK_SOLVED);
    chunk->length = uint32_t(size);
    return chunk;
}

} // namespace

void* ZrChunkAccess(const ZrChunk* chunk, uint32_t offset, uint32_t elemSize, uint32_t count)
{
    if (chunk == nullptr || !isSolved(chunk) || offset == 0 || count == 0 || elemSize == 0)
        return nullptr;
    const uint32_t length = chunk->length;
    if (offset >= length || count > (length - offset) / elemSize)
        return nullptr;
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(chunk)) + offset;
}

ZrChunk* VlkSolveChunkVLDA(ZrChunk* chunk, size_t size)
{
    if (!checkFrame(chunk, size, sizeof(_vldHeader), "VLDA"))
        return nullptr;
    const auto* header = reinterpret_cast<const _vldHeader*>(chunk);
    if (header->dataType == '2') {
        const bool little = header->byteOrder[0] == 'L' && header->byteOrder[1] == 'E';
        const bool big = header->byteOrder[0] == 'B' && header->byteOrder[1] == 'E';
        if (!little && !big) {
            nuvo::Platform::printf("[Vlk][Err]VLDA(Velotra Native Data) Unknown Endian.\n");
            return nullptr;
        }
    } else if (header->dataType == 'd') {
        nuvo::Platform::printf(
            "[Vlk][Err]VLDA(Velotra Native Data) Data Type is incorrect (must be 32-bit "
            "data).\n");
        return nullptr;
    }
    if (!checkVersion(chunk, "VLDA(Velotra Native Data)", "VLDA"))
        return nullptr;
    if (!checkEntries(chunk, size, sizeof(_vldHeader), "VLDA") || !solveTable(chunk, size))
        return nullptr;
    return markSolved(chunk, size);
}

ZrChunk* VlkSolveChunkVLRS(ZrChunk* chunk, size_t size)
{
    if (!checkFrame(chunk, size, sizeof(_vlrHeader), "VLRS"))
        return nullptr;
    if (!checkVersion(chunk, "VLRS(Velotra Resource Data)", "VLRS"))
        return nullptr;
    if (!checkEntries(chunk, size, sizeof(_vlrHeader), "VLRS") || !solveTable(chunk, size))
        return nullptr;
    return markSolved(chunk, size);
}

int VlkVersionCheckVLDA(const ZrChunk* chunk)
{
    return chunk != nullptr && hasTag(chunk, "VLDA") && chunk->version == ZR_CHUNK_VERSION ? 1 : 0;
}

int VlkVersionCheckVLRS(const ZrChunk* chunk)
{
    return chunk != nullptr && hasTag(chunk, "VLRS") && chunk->version == ZR_CHUNK_VERSION ? 1 : 0;
}

namespace {

const _vldTrunkEntry* trunkEntry(const _vldHeader* header, uint32_t n)
{
    if (header == nullptr || !hasTag(&header->chunk, "VLDA") || n >= header->chunk.entryNum)
        return nullptr;
    return ZrChunkRecord<_vldTrunkEntry>(&header->chunk,
                                         uint32_t(sizeof(_vldHeader) + uint64_t(n) * 8));
}

const _vlrEntry* resourceEntry(const _vlrHeader* header, uint32_t n)
{
    if (header == nullptr || !hasTag(&header->chunk, "VLRS") || n >= header->chunk.entryNum)
        return nullptr;
    return ZrChunkRecord<_vlrEntry>(&header->chunk, uint32_t(sizeof(_vlrHeader) + uint64_t(n) * 8));
}

} // namespace

uint32_t VlkGetTrunkNum(const _vldHeader* header)
{
    if (header == nullptr || !hasTag(&header->chunk, "VLDA") || !isSolved(&header->chunk))
        return 0;
    return header->chunk.entryNum;
}

uint32_t VlkGetTrunkParam(const _vldHeader* header, uint32_t n)
{
    const _vldTrunkEntry* entry = trunkEntry(header, n);
    return entry != nullptr ? entry->optionParam : 0;
}

_vldTrunkControl* VlkGetTrunkData(const _vldHeader* header, uint32_t n)
{
    const _vldTrunkEntry* entry = trunkEntry(header, n);
    if (entry == nullptr)
        return nullptr;
    const ZrChunk* block = ZrChunkRecord<ZrChunk>(&header->chunk, entry->trunkBlock);
    if (block == nullptr)
        return nullptr;
    const uint64_t control = uint64_t(entry->trunkBlock) + block->bodyOffset;
    if (control > UINT32_MAX)
        return nullptr;
    return ZrChunkRecord<_vldTrunkControl>(&header->chunk, uint32_t(control));
}

uint32_t VlkGetResourceNum(const _vlrHeader* header)
{
    if (header == nullptr || !hasTag(&header->chunk, "VLRS") || !isSolved(&header->chunk))
        return 0;
    return header->chunk.entryNum;
}

uint32_t VlkGetVirtualResourceId(const _vlrHeader* header, uint32_t n)
{
    const _vlrEntry* entry = resourceEntry(header, n);
    return entry != nullptr ? entry->virtualId : 0;
}

ZrChunk* VlkGetResourceData(const _vlrHeader* header, uint32_t n)
{
    const _vlrEntry* entry = resourceEntry(header, n);
    return entry != nullptr ? ZrChunkRecord<ZrChunk>(&header->chunk, entry->data) : nullptr;
}

uint32_t VlkGetResourceOffset(const _vlrHeader* header, uint32_t n)
{
    return VlkGetResourceData(header, n) != nullptr ? resourceEntry(header, n)->data : 0;
}

uint32_t VlkGetResourceRoom(const _vlrHeader* header, uint32_t n)
{
    const uint32_t offset = VlkGetResourceOffset(header, n);
    return offset != 0 ? header->chunk.length - offset : 0;
}

int ZrPOF0_ManualInitialize(void* base, size_t size, const void* table, size_t tableSize, int swap)
{
    return walkAndSwap(base, size, table, tableSize, swap);
}

int ZrPOF0_ManualClrAdrInfo(void* base, size_t size, const void* table, size_t tableSize, int swap)
{
    // The words hold native offsets now, so the checks read them unswapped; reversing them is
    // its own inverse.
    if (base == nullptr || table == nullptr)
        return 0;
    if (walkAndSwap(base, size, table, tableSize, 0) == 0)
        return 0;
    if (swap == 0)
        return 1;
    auto* words = static_cast<uint8_t*>(base);
    walk(size, table, tableSize, [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, words + at, 4);
        value = nuvo::swap32(value);
        std::memcpy(words + at, &value, 4);
        return true;
    });
    return 1;
}

// Recorded positions as offsets from the chunk's first byte, kept in ascending order: one
// ordered set sorts them and refuses a second recording of a position at once.
struct ZrChunkAddress::Positions
{
    std::set<uint32_t> offsets;
};

ZrChunkAddress::ZrChunkAddress(ZrChunk* chunk, size_t size)
    : _ready(chunk != nullptr ? 1u : 0u), _chunk(chunk), _size(size),
      _positions(std::make_unique<Positions>())
{}

ZrChunkAddress::~ZrChunkAddress() = default;

int ZrChunkAddress::AttachOffsetAddress(uint32_t* address)
{
    if (_ready == 0)
        return 0;
    if (address == nullptr)
        return 1;
    const auto at = reinterpret_cast<uintptr_t>(address);
    const auto first = reinterpret_cast<uintptr_t>(_chunk);
    // The first word is the tag, never a pointer; a table listing it would read as a word listed
    // twice.
    if (at <= first || (at - first) % 4 != 0 || at - first > UINT32_MAX || at - first + 4 > _size)
        return 0;
    return _positions->offsets.insert(uint32_t(at - first)).second ? 1 : 0;
}

int ZrChunkAddress::AttachOffsetAddressEx(uint32_t offset)
{
    if (_ready == 0)
        return 0;
    if (offset % 4 != 0 || uint64_t(offset) + 4 > _size)
        return 0;
    auto* word = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(_chunk) + offset);
    if (*word == 0)
        return 1;
    return AttachOffsetAddress(word);
}

int ZrChunkAddress::_isAttachedOffsetAddress(const uint32_t* address) const
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    const auto first = reinterpret_cast<uintptr_t>(_chunk);
    if (_ready == 0 || address == nullptr || at < first || at - first > UINT32_MAX)
        return 0;
    return _positions->offsets.count(uint32_t(at - first)) != 0 ? 1 : 0;
}

void ZrChunkAddress::_sortOffsetAddress()
{
    // The set keeps the positions sorted as they are recorded.
}

namespace {

uint32_t codeSize(uint32_t distance)
{
    if (distance <= 0x3F)
        return 1;
    return distance > 0x3FFF ? 4 : 2;
}

} // namespace

void ZrChunkAddress::_buildOffsetAddress()
{
    _sortOffsetAddress();
    uint64_t length = 4;
    uint32_t previous = 0;
    for (uint32_t offset : _positions->offsets) {
        length += codeSize((offset - previous) >> 2);
        previous = offset;
    }
    _tableSize = uint32_t((length + 3) & ~uint64_t(3));
}

uint32_t ZrChunkAddress::GetSize()
{
    if (_ready == 0)
        return 0;
    _buildOffsetAddress();
    return _tableSize;
}

int ZrChunkAddress::Out(uint32_t* destination)
{
    if (_ready == 0 || destination == nullptr || _positions->offsets.empty())
        return 0;
    _buildOffsetAddress();
    auto* out = reinterpret_cast<uint8_t*>(destination);
    std::memset(out, 0, _tableSize);
    nuvo::storeLE<uint32_t>(out, _tableSize);
    uint8_t* code = out + 4;
    uint32_t previous = 0;
    for (uint32_t offset : _positions->offsets) {
        const uint32_t distance = (offset - previous) >> 2;
        previous = offset;
        switch (codeSize(distance)) {
        case 1:
            *code++ = uint8_t(distance | 0x40);
            break;
        case 2:
            nuvo::storeBE<uint16_t>(code, uint16_t(distance | 0x8000));
            code += 2;
            break;
        default:
            nuvo::storeBE<uint32_t>(code, distance | 0xC0000000u);
            code += 4;
            break;
        }
    }
    return 1;
}
