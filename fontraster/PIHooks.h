#pragma once
// What the outline font engine needs of the program around it: its error codes, the memory hooks
// every allocation goes through, block and string helpers, and the Shift-JIS / UTF-16
// conversion hooks. Nothing else in the engine reaches the operating system or a higher layer.
//
// Objects of the engine are plain records whose first member points at a constant table of
// operations; slot 0 of the first table is always destroy. _ct builds into caller memory, _cct
// copies into caller memory, _dt releases what an object holds (not the record), _dup allocates
// a copy with PIAlloc. Results are the error codes below (0 success).
#include <cstddef>
#include <cstdint>

// Engine error codes.
enum : int32_t {
    kFgErrNone = 0,
    kFgErrGeneral = -1,      // index or position out of range, unsupported, not found, corrupt
    kFgErrOpenMode = -35,    // file open mode not supported
    kFgErrEndOfData = -39,   // seek past the end, short read
    kFgErrWriteDenied = -54, // accessor not opened for writing
    kFgErrNoMemory = -108,   // PIAlloc or PIRealloc failed
};

// The allocator behind PIAlloc, PIRealloc and PIFree. The default goes to the platform layer's
// raw allocation (16-byte aligned blocks); a test installs its own to inject failures. The
// record is the caller's; PISetMemoryHooks(nullptr) restores the default.
struct tagPIMemoryHooks
{
    void* (*alloc)(void* user, size_t size);
    void* (*realloc)(void* user, size_t size, void* block); // size first, as PIRealloc
    void (*free)(void* user, void* block);
    void* user;
};
void PISetMemoryHooks(const tagPIMemoryHooks* hooks);

// Memory hooks.
void* PIAlloc(size_t size);                // block or null; contents not cleared
void* PIAllocClear(size_t size);           // block with every byte 0, or null
void* PIRealloc(size_t size, void* block); // null leaves block valid
void PIFree(void* block);                  // null is ignored

// The engine's own entry points to the platform allocator (what the default hooks call).
void* NuvoMemAlloc(size_t size);
void* NuvoMemRealloc(size_t size, void* block);
void NuvoMemFree(void* block);

// Block operations. Note the order: source first.
void PIBlockMove(const void* source, void* destination, uint32_t count); // overlap allowed
void PIBlockSet(void* destination, int32_t value, uint32_t count);       // low 8 bits of value
// Helpers of PIBlockMove. The reverse forms take one-past-the-end pointers.
void PICopyBlock8(const void* source, void* destination, uint32_t count);
void PIReverseCopyBlock8(const void* sourceEnd, void* destinationEnd, uint32_t count);
void PIReverseCopyBlock16(const void* sourceEnd, void* destinationEnd, uint32_t count);

// Strings: A on 8-bit characters, W on UTF-16 units, both 0-terminated. Destination first.
int32_t PIStringLengthA(const char* text);
int32_t PIStringLengthW(const uint16_t* text);
int32_t PICopyStringA(char* destination, const char* source);
int32_t PICopyStringW(uint16_t* destination, const uint16_t* source);
int32_t PIConnectStringA(char* destination, const char* source);
int32_t PIConnectStringW(uint16_t* destination, const uint16_t* source);
// 0 when equal, else left - right of the first differing characters (A: signed 8-bit, W:
// unsigned 16-bit).
int32_t PICompareStringA(const char* left, const char* right);
int32_t PICompareStringW(const uint16_t* left, const uint16_t* right);

// Text-code conversion. The text layer (above this one) installs its Shift-JIS tables through
// PISetTextHooks; without them the engine converts ASCII (below 0x80) and the half-width
// katakana (0xA1-0xDF <-> U+FF61-U+FF9F) itself and any other character gives a 0 code, as the
// tables do for a character without a mapping.
struct tagPITextHooks
{
    // (destination, source, capacity) -> count or -1, as the conversion hooks below.
    int32_t (*ucs2ToSjis)(char* destination, const uint16_t* source, int32_t capacity);
    int32_t (*sjisToUcs2)(uint16_t* destination, const char* source, int32_t capacity);
};
void PISetTextHooks(const tagPITextHooks* hooks);

// capacity: destination bytes (or units) including the terminator; -1 when the text did not fit.
int32_t ConvertStrUCS2toSJIS(char* destination, const uint16_t* source, int32_t capacity);
int32_t ConvertStrSJIStoUCS2(uint16_t* destination, const char* source, int32_t capacity);
// Always 0; the count (or -1) goes to result. sourceLength in bytes; stops at a 0 character.
int32_t PIUnicodeToSJIS(const uint16_t* source, int32_t sourceLength, int32_t script,
                        char* destination, int32_t destinationSize, int32_t* result);
int32_t PISJISToUnicode(const char* source, int32_t sourceLength, int32_t script,
                        uint16_t* destination, int32_t destinationSize, int32_t* result);
