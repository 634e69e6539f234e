/*
 * Routes the engine's allocations and text conversions through two process-wide hook pointers and
 * implements the block and string helpers. The memory pointer starts at the platform table; the
 * conversions use an installed text hook or fall back to a built-in mapping. String copies go
 * through PIBlockMove, which picks a direction from the overlap and then a unit size from the
 * alignment. The length-taking conversions first build a terminated copy with PIAlloc, so they
 * depend on the memory hooks too.
 */
#include "fontraster/PIHooks.h"

#include "core/nuvoset/Platform.h"

#include <cstring>

namespace {

void* platformAlloc(void*, size_t size)
{
    return NuvoMemAlloc(size);
}
void* platformRealloc(void*, size_t size, void* block)
{
    return NuvoMemRealloc(size, block);
}
void platformFree(void*, void* block)
{
    NuvoMemFree(block);
}

const tagPIMemoryHooks kPlatformHooks = {platformAlloc, platformRealloc, platformFree, nullptr};

// Process-wide hooks, installed once at start-up by the program (text tables) or by a test
// (failing allocator); every engine object is otherwise the caller's.
const tagPIMemoryHooks* g_memoryHooks = &kPlatformHooks;
const tagPITextHooks* g_textHooks = nullptr;

inline uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Word and unit copies through memcpy of the unit's size: the addresses are aligned by
// construction, and memcpy keeps the access free of aliasing questions.
void copyWordsUp(const uint8_t* s, uint8_t* d, uint32_t words)
{
    // memcpy needs separate regions. This loop is reached only when the two addresses differ by a
    // non-zero multiple of 4, so each word lies clear of its target even when the whole ranges
    // overlap.
    for (uint32_t i = 0; i < words; ++i)
        std::memcpy(d + 4 * i, s + 4 * i, 4);
}
void copyWordsDown(const uint8_t* sEnd, uint8_t* dEnd, uint32_t words)
{
    for (uint32_t i = 1; i <= words; ++i)
        std::memcpy(dEnd - 4 * i, sEnd - 4 * i, 4);
}

// Built-in conversions for the characters the engine can map without the text layer's tables.
int32_t builtinUcs2ToSjis(char* destination, const uint16_t* source, int32_t capacity)
{
    int32_t n = 0;
    for (; *source != 0; ++source) {
        // One place stays reserved for the terminator: with capacity 4, three characters return 3,
        // while a fourth ends the text at index 3 and returns -1.
        if (n + 1 >= capacity) {
            if (n < capacity)
                destination[n] = 0;
            return -1;
        }
        const uint16_t c = *source;
        // A character outside both ranges is stored as 0 and still counted, so the returned count
        // can exceed the length found by scanning for the terminator. U+FF71 maps to 0xB1.
        uint8_t out = 0;
        if (c < 0x80)
            out = static_cast<uint8_t>(c);
        else if (c >= 0xFF61 && c <= 0xFF9F)
            out = static_cast<uint8_t>(c - 0xFF61 + 0xA1);
        destination[n++] = static_cast<char>(out);
    }
    destination[n] = 0;
    return n;
}

int32_t builtinSjisToUcs2(uint16_t* destination, const char* source, int32_t capacity)
{
    int32_t n = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    while (*s != 0) {
        if (n + 1 >= capacity) {
            if (n < capacity)
                destination[n] = 0;
            return -1;
        }
        // A lead byte takes its trail byte with it and gives one 0 unit: 83 41 42 becomes 0, 0x42.
        // A lead right before the terminator skips nothing, or the loop would run past the end.
        const uint8_t b = *s++;
        uint16_t out = 0;
        if (b < 0x80)
            out = b;
        else if (b >= 0xA1 && b <= 0xDF)
            out = static_cast<uint16_t>(0xFF61 + (b - 0xA1));
        else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && *s != 0)
            ++s; // a double-byte code without a table: no mapping
        destination[n++] = out;
    }
    destination[n] = 0;
    return n;
}

} // namespace

// Only the pointer is kept, so the record must stay alive while installed. Blocks are freed
// through the hooks current at that time, so a switch with blocks outstanding hands them to a
// different allocator.
void PISetMemoryHooks(const tagPIMemoryHooks* hooks)
{
    g_memoryHooks = hooks ? hooks : &kPlatformHooks;
}

// Calls the platform directly rather than PIAlloc, because the default hooks end up here and would
// otherwise recurse without end.
void* NuvoMemAlloc(size_t size)
{
    return nuvo::Platform::raw_malloc(size);
}
void* NuvoMemRealloc(size_t size, void* block)
{
    return nuvo::Platform::raw_realloc(block, size);
}
void NuvoMemFree(void* block)
{
    nuvo::Platform::raw_free(block);
}

void* PIAlloc(size_t size)
{
    return g_memoryHooks->alloc(g_memoryHooks->user, size);
}

void* PIAllocClear(size_t size)
{
    void* block = PIAlloc(size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void* PIRealloc(size_t size, void* block)
{
    return g_memoryHooks->realloc(g_memoryHooks->user, size, block);
}

void PIFree(void* block)
{
    if (block)
        g_memoryHooks->free(g_memoryHooks->user, block);
}

void PICopyBlock8(const void* source, void* destination, uint32_t count)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i)
        d[i] = s[i];
}

void PIReverseCopyBlock8(const void* sourceEnd, void* destinationEnd, uint32_t count)
{
    const uint8_t* s = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* d = static_cast<uint8_t*>(destinationEnd);
    // The index is widened before negation: negating a uint32_t 1 would give 4294967295 instead of
    // -1.
    for (uint32_t i = 1; i <= count; ++i)
        d[-static_cast<ptrdiff_t>(i)] = s[-static_cast<ptrdiff_t>(i)];
}

void PIReverseCopyBlock16(const void* sourceEnd, void* destinationEnd, uint32_t count)
{
    const uint8_t* s = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* d = static_cast<uint8_t*>(destinationEnd);
    for (uint32_t i = 1; i <= count; ++i)
        std::memcpy(d - 2 * i, s - 2 * i, 2);
}

namespace {

void copy16Up(const uint8_t* s, uint8_t* d, uint32_t units)
{
    for (uint32_t i = 0; i < units; ++i)
        std::memcpy(d + 2 * i, s + 2 * i, 2);
}

void moveUp(const uint8_t* s, uint8_t* d, uint32_t count)
{
    const uint32_t sRem = addressOf(s) % 4;
    // A diff of 0 means both sides reach a word boundary after the same number of bytes. The
    // subtraction may wrap when d is below s, which leaves the remainder intact. With sRem 1 and
    // count 12, 3 bytes lead, 2 words follow and 1 byte is left.
    const uint32_t diff = (addressOf(d) - addressOf(s)) % 4;
    if (diff == 0 && count >= 8 - sRem) {
        const uint32_t lead = (4 - sRem) % 4;
        PICopyBlock8(s, d, lead);
        const uint32_t words = (count - lead) / 4;
        copyWordsUp(s + lead, d + lead, words);
        const uint32_t done = lead + 4 * words;
        PICopyBlock8(s + done, d + done, count - done);
        return;
    }
    // Two apart, the sides share only even alignment, so 16-bit units are the widest aligned copy;
    // an odd start first gives up one byte. Odd differences never align and fall to the byte loop.
    if (diff == 2 && count >= (sRem % 2 ? 3u : 4u)) {
        const uint32_t lead = sRem % 2;
        PICopyBlock8(s, d, lead);
        const uint32_t units = (count - lead) / 2;
        copy16Up(s + lead, d + lead, units);
        const uint32_t done = lead + 2 * units;
        PICopyBlock8(s + done, d + done, count - done);
        return;
    }
    PICopyBlock8(s, d, count);
}

void moveDown(const uint8_t* s, uint8_t* d, uint32_t count)
{
    const uint8_t* sEnd = s + count;
    uint8_t* dEnd = d + count;
    // The copy runs back from the end, so alignment is judged there; the ends differ by the same
    // amount as the starts. With an end remainder of 3 and count 11, the last 3 bytes go first,
    // then 2 words, and nothing is left.
    const uint32_t endRem = addressOf(sEnd) % 4;
    const uint32_t diff = (addressOf(d) - addressOf(s)) % 4;
    if (diff == 0 && count >= endRem + 4) {
        PIReverseCopyBlock8(sEnd, dEnd, endRem);
        const uint32_t words = (count - endRem) / 4;
        copyWordsDown(sEnd - endRem, dEnd - endRem, words);
        const uint32_t done = endRem + 4 * words;
        PIReverseCopyBlock8(sEnd - done, dEnd - done, count - done);
        return;
    }
    if (diff == 2 && count >= (endRem % 2 ? 3u : 2u)) {
        const uint32_t trail = endRem % 2;
        PIReverseCopyBlock8(sEnd, dEnd, trail);
        const uint32_t units = (count - trail) / 2;
        PIReverseCopyBlock16(sEnd - trail, dEnd - trail, units);
        const uint32_t done = trail + 2 * units;
        PIReverseCopyBlock8(sEnd - done, dEnd - done, count - done);
        return;
    }
    PIReverseCopyBlock8(sEnd, dEnd, count);
}

} // namespace

void PIBlockMove(const void* source, void* destination, uint32_t count)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    // Addresses are compared as integers below, since the language does not settle the order of
    // pointers into unrelated objects. For 10 bytes at 100, a destination of 104 copies down,
    // while 96 and 110 copy up.
    if (count == 0 || s == d)
        return;
    // A destination starting inside the source range would overwrite source bytes not yet
    // copied by an upward copy.
    if (addressOf(d) > addressOf(s) && addressOf(d) < addressOf(s) + count)
        moveDown(s, d, count);
    else
        moveUp(s, d, count);
}

void PIBlockSet(void* destination, int32_t value, uint32_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t byte = static_cast<uint8_t>(value);
    const uint32_t rem = addressOf(d) % 4;
    // Short runs are set byte by byte. Otherwise, with rem 2 and count 13, 2 bytes lead, 2 words
    // follow and 3 bytes trail.
    if (count < 8 - rem) {
        for (uint32_t i = 0; i < count; ++i)
            d[i] = byte;
        return;
    }
    const uint32_t lead = (4 - rem) % 4;
    for (uint32_t i = 0; i < lead; ++i)
        d[i] = byte;
    // Repeats the byte in all four positions, 0xAB giving 0xABABABAB, so byte order does not
    // matter.
    const uint32_t word = byte * 0x01010101u;
    const uint32_t words = (count - lead) / 4;
    for (uint32_t i = 0; i < words; ++i)
        std::memcpy(d + lead + 4 * i, &word, 4);
    for (uint32_t i = lead + 4 * words; i < count; ++i)
        d[i] = byte;
}

int32_t PIStringLengthA(const char* text)
{
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

int32_t PIStringLengthW(const uint16_t* text)
{
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

int32_t PICopyStringA(char* destination, const char* source)
{
    PIBlockMove(source, destination, static_cast<uint32_t>(PIStringLengthA(source) + 1));
    return 0;
}

int32_t PICopyStringW(uint16_t* destination, const uint16_t* source)
{
    // PIBlockMove counts bytes: three units and the terminator make 8.
    PIBlockMove(source, destination, static_cast<uint32_t>(PIStringLengthW(source) + 1) * 2);
    return 0;
}

int32_t PIConnectStringA(char* destination, const char* source)
{
    return PICopyStringA(destination + PIStringLengthA(destination), source);
}

int32_t PIConnectStringW(uint16_t* destination, const uint16_t* source)
{
    return PICopyStringW(destination + PIStringLengthW(destination), source);
}

int32_t PICompareStringA(const char* left, const char* right)
{
    for (;; ++left, ++right) {
        // The cast fixes the sign whatever plain char is on the platform: 0xB1 compares as -79 and
        // sorts before 'A'.
        const int32_t l = static_cast<int8_t>(*left);
        const int32_t r = static_cast<int8_t>(*right);
        if (l != r)
            return l - r;
        if (l == 0)
            return 0;
    }
}

int32_t PICompareStringW(const uint16_t* left, const uint16_t* right)
{
    for (;; ++left, ++right) {
        const int32_t l = *left;
        const int32_t r = *right;
        if (l != r)
            return l - r;
        if (l == 0)
            return 0;
    }
}

void PISetTextHooks(const tagPITextHooks* hooks)
{
    g_textHooks = hooks;
}

int32_t ConvertStrUCS2toSJIS(char* destination, const uint16_t* source, int32_t capacity)
{
    if (capacity <= 0)
        return -1;
    if (g_textHooks && g_textHooks->ucs2ToSjis)
        return g_textHooks->ucs2ToSjis(destination, source, capacity);
    return builtinUcs2ToSjis(destination, source, capacity);
}

int32_t ConvertStrSJIStoUCS2(uint16_t* destination, const char* source, int32_t capacity)
{
    if (capacity <= 0)
        return -1;
    if (g_textHooks && g_textHooks->sjisToUcs2)
        return g_textHooks->sjisToUcs2(destination, source, capacity);
    return builtinSjisToUcs2(destination, source, capacity);
}

// The conversion hooks take 0-terminated texts: the source is copied into a terminated buffer
// first, so that the source length is honoured without reading past it.
int32_t PIUnicodeToSJIS(const uint16_t* source, int32_t sourceLength, int32_t script,
                        char* destination, int32_t destinationSize, int32_t* result)
{
    (void)script;
    // sourceLength is in bytes, so an odd last byte is dropped: 7 gives 3 units. A negative length
    // counts as an empty text.
    const int32_t units = sourceLength > 0 ? sourceLength / 2 : 0;
    uint16_t* copy = static_cast<uint16_t*>(PIAlloc(static_cast<size_t>(units + 1) * 2));
    if (!copy) {
        *result = -1;
        return 0;
    }
    int32_t n = 0;
    while (n < units && source[n] != 0) {
        copy[n] = source[n];
        ++n;
    }
    copy[n] = 0;
    *result = ConvertStrUCS2toSJIS(destination, copy, destinationSize);
    PIFree(copy);
    return 0;
}

int32_t PISJISToUnicode(const char* source, int32_t sourceLength, int32_t script,
                        uint16_t* destination, int32_t destinationSize, int32_t* result)
{
    (void)script;
    const int32_t bytes = sourceLength > 0 ? sourceLength : 0;
    char* copy = static_cast<char*>(PIAlloc(static_cast<size_t>(bytes + 1)));
    if (!copy) {
        *result = -1;
        return 0;
    }
    int32_t n = 0;
    // The bound is tested before the byte is read, so the source needs no terminator within its
    // length. A length that splits a double-byte code leaves its lead last, which the built-in
    // mapping turns into one 0 unit.
    while (n < bytes && source[n] != 0) {
        copy[n] = source[n];
        ++n;
    }
    copy[n] = 0;
    *result = ConvertStrSJIStoUCS2(destination, copy, destinationSize);
    PIFree(copy);
    return 0;
}
