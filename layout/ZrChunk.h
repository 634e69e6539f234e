#pragma once
// Layout data chunks: the native data ("VLDA") and the resources ("VLRS") of a layout, each loaded
// whole and carrying a "POF0" table of where its pointer words lie.
//
// The chunks are written in a 32-bit memory image with every pointer stored as a byte offset
// from the chunk's first byte. On this 64-bit build a chunk stays as loaded: its pointer words
// keep their offsets, and solving checks instead of relocating. A solve refuses the whole chunk,
// unchanged, unless every word its table lists lies 4-aligned inside it and holds 0 (null) or an
// offset inside it. A solved chunk records its checked size in the length word and sets the
// solved bit; from then on records are reached only through ZrChunkAccess / ZrChunkRecord, which
// turn (offset, element size, count) into a native pointer, or null when any byte would lie
// outside the chunk. A failed access reads as an absent record.
//
//     std::vector<uint32_t> image = load("title.vld");   // 4-aligned buffer
//     ZrChunk* chunk = VlkSolveChunkVLDA(reinterpret_cast<ZrChunk*>(image.data()), bytes);
//     _vldTrunkControl* trunk = VlkGetTrunkData(reinterpret_cast<_vldHeader*>(chunk), 0);
//     auto* branches = ZrChunkRecord<uint32_t>(chunk, trunk->branchTable, trunk->branchNum);
//
// Header words are little-endian (the writer's native order); a POF0 table's codes are
// big-endian. The chunk's memory belongs to whoever loaded it and must outlive every reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "layout/adaptor/ZrBase.h"

// Common header of every block the runtime treats as a chunk.
struct ZrChunk
{
    char tag[4];         // "VLDA", "VLRS", "POF0", ...
    uint32_t length;     // block length; of a solved VLDA/VLRS chunk: its checked size
    uint32_t bodyOffset; // body from the block's first byte (trunk blocks, the POF0 block)
    uint16_t flags;      // ZR_CHUNK_SOLVED
    uint16_t reserved;
    uint32_t version;    // ZR_CHUNK_VERSION
    uint32_t entryNum;   // trunks of "VLDA", resources of "VLRS"
    uint32_t pof0Offset; // the POF0 block from the chunk's first byte
};
static_assert(offsetof(ZrChunk, length) == 4);
static_assert(offsetof(ZrChunk, bodyOffset) == 8);
static_assert(offsetof(ZrChunk, flags) == 12);
static_assert(offsetof(ZrChunk, version) == 16);
static_assert(offsetof(ZrChunk, entryNum) == 20);
static_assert(offsetof(ZrChunk, pof0Offset) == 24);
static_assert(sizeof(ZrChunk) == 28);

// Bit 8 of the flags (the low bit of byte 13).
constexpr uint16_t ZR_CHUNK_SOLVED = 0x0100;
// Version 20040831 revision 2, as value / 100 and value % 100.
constexpr uint32_t ZR_CHUNK_VERSION = 2004083102u;

// One trunk entry of the native data.
struct _vldTrunkEntry
{
    uint32_t
        trunkBlock; // pointer to the trunk block (a ZrChunk whose bodyOffset gives the control)
    uint32_t optionParam; // returned by VlkGetTrunkParam
};
static_assert(sizeof(_vldTrunkEntry) == 8);

// Native-data chunk header; the trunk entries follow at 32.
struct _vldHeader
{
    ZrChunk chunk;
    uint8_t dataType;     // '2' 32-bit data, 'd' refused, anything else unchecked
    uint8_t byteOrder[2]; // "LE" or "BE" (looked at only for data type '2')
    uint8_t reserved;
};
static_assert(offsetof(_vldHeader, dataType) == 28);
static_assert(offsetof(_vldHeader, byteOrder) == 29);
static_assert(sizeof(_vldHeader) == 32);

// One resource entry of the resource chunk.
struct _vlrEntry
{
    uint32_t data;      // pointer to the resource's data block; 0 for an empty slot
    uint32_t virtualId; // id under which the slot can be replaced at run time
};
static_assert(sizeof(_vlrEntry) == 8);

// Resource chunk header; the resource entries follow at 28.
struct _vlrHeader
{
    ZrChunk chunk;
};
static_assert(sizeof(_vlrHeader) == 28);

struct _vldTrunkControl;

// Checked access into a solved chunk: the address of count elements of elemSize bytes at offset,
// or null when the chunk is null or unsolved, the offset is 0 (a null pointer word), count is 0,
// or any byte would lie outside the chunk's checked size.
void* ZrChunkAccess(const ZrChunk* chunk, uint32_t offset, uint32_t elemSize, uint32_t count);

// The same for records of type T, which must also lie on T's alignment.
template <class T>
T* ZrChunkRecord(const ZrChunk* chunk, uint32_t offset, uint32_t count = 1)
{
    if (offset % alignof(T) != 0)
        return nullptr;
    return static_cast<T*>(ZrChunkAccess(chunk, offset, sizeof(T), count));
}

// Solving: checks the header and the POF0 table against the loaded size; the same chunk, or null
// with a "[Vlk][Err]" message on any failure (the chunk is then unchanged). Solving again checks
// again and changes nothing.
ZrChunk* VlkSolveChunkVLDA(ZrChunk* chunk, size_t size);
ZrChunk* VlkSolveChunkVLRS(ZrChunk* chunk, size_t size);
// 1 when the chunk is non-null with that tag and version ZR_CHUNK_VERSION; no message.
int VlkVersionCheckVLDA(const ZrChunk* chunk);
int VlkVersionCheckVLRS(const ZrChunk* chunk);

// Getters of a solved chunk; 0 or null for a null or wrong header, an index out of range or an
// entry that does not lie inside the chunk. They print nothing.
uint32_t VlkGetTrunkNum(const _vldHeader* header);
uint32_t VlkGetTrunkParam(const _vldHeader* header, uint32_t n);
_vldTrunkControl* VlkGetTrunkData(const _vldHeader* header, uint32_t n);
uint32_t VlkGetResourceNum(const _vlrHeader* header);
uint32_t VlkGetVirtualResourceId(const _vlrHeader* header, uint32_t n);
// The entry's data block, at least a common header long, or null.
ZrChunk* VlkGetResourceData(const _vlrHeader* header, uint32_t n);
// The data block's offset in the chunk and the bytes from it to the chunk's end (0 when absent).
uint32_t VlkGetResourceOffset(const _vlrHeader* header, uint32_t n);
uint32_t VlkGetResourceRoom(const _vlrHeader* header, uint32_t n);

// POF0 table walks over the chunk at base of size bytes; the table holds tableSize readable bytes.
// Both check every listed word first (4-aligned, inside the chunk, holding 0 or an offset inside
// it; with swap the reversed value) and change nothing unless all pass; then with swap they
// reverse each listed word's bytes, without it they change nothing. A code byte 0x01 to 0x3F, like
// a zero byte, ends the walk. 1 when the walk ran (also for an empty table), 0 when base or table
// is null or a check failed.
int ZrPOF0_ManualInitialize(void* base, size_t size, const void* table, size_t tableSize, int swap);
// Undoing: the same checks on the words as they now are (native offsets), then with swap the
// bytes of each word are reversed back into the stored order.
int ZrPOF0_ManualClrAdrInfo(void* base, size_t size, const void* table, size_t tableSize, int swap);

// Builder of a POF0 table: records the positions of pointer words, which already hold offsets,
// and writes the table that lists them with the shortest codes.
class ZrChunkAddress : public ZrBase
{
public:
    // Ready when chunk is non-null; positions must lie inside its first size bytes.
    ZrChunkAddress(ZrChunk* chunk, size_t size);
    ~ZrChunkAddress() override;

    // 0 when not ready or the address is already recorded, is the chunk's first word, lies
    // outside the chunk or off a 4-byte boundary; 1 for a null address (nothing recorded) or when recorded.
    int AttachOffsetAddress(uint32_t* address);
    // The word at offset: 1 without recording when it holds 0; otherwise as AttachOffsetAddress.
    int AttachOffsetAddressEx(uint32_t offset);
    int _isAttachedOffsetAddress(const uint32_t* address) const;

    // The table's length L in bytes (a multiple of 4); 4 when nothing is recorded, 0 when not ready.
    uint32_t GetSize();
    // Clears L bytes at destination and writes the table; 0 and nothing written when not ready or
    // nothing is recorded.
    int Out(uint32_t* destination);

    void _sortOffsetAddress();
    void _buildOffsetAddress();

    uint32_t ready() const { return _ready; }

private:
    struct Positions;

    uint32_t _ready = 0;
    ZrChunk* _chunk = nullptr;
    size_t _size = 0;
    uint32_t _tableSize = 0;
    std::unique_ptr<Positions> _positions;
};
