#pragma once
// Accessors: the engine reads font data only through these. A byte sequence (a memory block or
// a file) with open, seek, read, write, position and length, an open count, and an optional
// logical sub-range that makes part of the data look like the whole. The Phy slots work in
// physical offsets; the direct ffAc functions apply the range and the bounds.
//
//     tagCfMemoryAccessor ac;
//     ffMemAc_ct(&ac, image, size);
//     ffAcOpen(&ac.base, 0);
//     uint32_t tag; ffMemAcReadLong(&ac.base, &tag);   // bytes in file order
//     ffAcClose(&ac.base);
#include "fontraster/PIFile.h"

#include <cstdint>

struct tagCfAccessor;

struct sfAccessorTable
{
    void (*dt)(tagCfAccessor* ac);                                              // 0
    tagCfAccessor* (*dup)(tagCfAccessor* ac);                                   // 1
    int32_t (*GetName)(tagCfAccessor* ac, char* destination);                   // 2
    int32_t (*PhyOpen)(tagCfAccessor* ac, uint8_t writeMode);                   // 3
    int32_t (*PhyClose)(tagCfAccessor* ac);                                     // 4
    int32_t (*PhySeek)(tagCfAccessor* ac, int32_t offset);                      // 5
    int32_t (*PhyRead)(tagCfAccessor* ac, int32_t* count, void* destination);   // 6
    int32_t (*PhyWrite)(tagCfAccessor* ac, int32_t* count, const void* source); // 7
    int32_t (*PhyPosition)(tagCfAccessor* ac, int32_t* position);               // 8
    int32_t (*PhyGetLength)(tagCfAccessor* ac, int32_t* length);                // 9
};

extern const sfAccessorTable sfAccessor;
extern const sfAccessorTable sfMemoryAccessor;
extern const sfAccessorTable sfFileAccessor;

struct tagCfAccessor
{
    const sfAccessorTable* vt;
    int32_t length;   // as last learned from the physical layer
    int32_t logStart; // -1 without a logical range
    int32_t logEnd;   // exclusive, -1 without a logical range
    int32_t openCount;
    uint8_t writeMode;
    uint8_t lengthStale; // set by a write; refreshed by the next operation
};

struct tagCfMemoryAccessor
{
    tagCfAccessor base;
    uint8_t* data; // the caller's block, never freed here
    int32_t position;
    int32_t size;
};

enum : uint16_t {
    kFileAcBufferWrite = 1, // buffer when opened for writing
    kFileAcBufferRead = 2,  // buffer when opened for reading
};

struct tagCfFileAccessor
{
    tagCfAccessor base;
    tagCPIFileSpec spec;
    tagCPIFile file;
    uint8_t* buffer;  // null when unbuffered
    int32_t capacity; // 0: unbuffered
    int32_t fill;
    int32_t cursor;
    int32_t lag; // bytes the stream position lies beyond the buffer's first byte
    uint8_t dirty;
    uint16_t flags;
};

// Direct operations, on every kind.
int32_t ffAc_ct(tagCfAccessor* ac);
int32_t ffAcOpen(tagCfAccessor* ac, uint8_t writeMode);
int32_t ffAcClose(tagCfAccessor* ac);
int32_t ffAcSeek(tagCfAccessor* ac, int32_t offset);
int32_t ffAcRead(tagCfAccessor* ac, int32_t* count, void* destination);
int32_t ffAcWrite(tagCfAccessor* ac, int32_t* count, const void* source);
int32_t ffAcPosition(tagCfAccessor* ac, int32_t* position);
int32_t ffAcGetLength(tagCfAccessor* ac, int32_t* length);
int32_t ffAcSetLogRange(tagCfAccessor* ac, int32_t start, int32_t length);
int32_t ffAcGetEOF(tagCfAccessor* ac);
// Reads 1, 2 or 4 bytes as they lie in the data (no swapping).
int32_t ffMemAcReadByte(tagCfAccessor* ac, void* destination);
int32_t ffMemAcReadWord(tagCfAccessor* ac, void* destination);
int32_t ffMemAcReadLong(tagCfAccessor* ac, void* destination);

// Base table slots.
void ffAc_dt(tagCfAccessor* ac);
tagCfAccessor* ffAc_dup(tagCfAccessor* ac);
int32_t ffAcGetName(tagCfAccessor* ac, char* destination);
int32_t ffAcPhyOpen(tagCfAccessor* ac, uint8_t writeMode);
int32_t ffAcPhyClose(tagCfAccessor* ac);
int32_t ffAcPhySeek(tagCfAccessor* ac, int32_t offset);
int32_t ffAcPhyRead(tagCfAccessor* ac, int32_t* count, void* destination);
int32_t ffAcPhyWrite(tagCfAccessor* ac, int32_t* count, const void* source);
int32_t ffAcPhyPosition(tagCfAccessor* ac, int32_t* position);
int32_t ffAcPhyGetLength(tagCfAccessor* ac, int32_t* length);

// Memory accessor.
int32_t ffMemAc_ct(tagCfMemoryAccessor* ac, const void* data, int32_t size);
tagCfAccessor* ffMemAc_dup(tagCfAccessor* ac);
int32_t ffMemAcPhyOpen(tagCfAccessor* ac, uint8_t writeMode);
int32_t ffMemAcPhyClose(tagCfAccessor* ac);
int32_t ffMemAcPhySeek(tagCfAccessor* ac, int32_t offset);
int32_t ffMemAcPhyRead(tagCfAccessor* ac, int32_t* count, void* destination);
int32_t ffMemAcPhyWrite(tagCfAccessor* ac, int32_t* count, const void* source);
int32_t ffMemAcPhyPosition(tagCfAccessor* ac, int32_t* position);
int32_t ffMemAcPhyGetLength(tagCfAccessor* ac, int32_t* length);

// Buffered file accessor.
enum : int32_t { kFileAcBufferMax = 524288, kFileAcBufferMin = 512 };
int32_t ffFileAc_ct(tagCfFileAccessor* ac, const char* path, uint16_t flags);
void ffFileAc_dt(tagCfAccessor* ac);
tagCfAccessor* ffFileAc_dup(tagCfAccessor* ac);
int32_t ffFileAcGetName(tagCfAccessor* ac, char* destination);
int32_t ffFileAcPhyOpen(tagCfAccessor* ac, uint8_t writeMode);
int32_t ffFileAcPhyClose(tagCfAccessor* ac);
int32_t ffFileAcPhySeek(tagCfAccessor* ac, int32_t offset);
int32_t ffFileAcPhyRead(tagCfAccessor* ac, int32_t* count, void* destination);
int32_t ffFileAcPhyWrite(tagCfAccessor* ac, int32_t* count, const void* source);
int32_t ffFileAcPhyPosition(tagCfAccessor* ac, int32_t* position);
int32_t ffFileAcPhyGetLength(tagCfAccessor* ac, int32_t* length);
int32_t ffFileAcPhyFlush(tagCfAccessor* ac);
