#pragma once
// One lines file of the rival's monologue, loaded whole, with the shuffled order in which its
// lines are offered. Lines files are outside input: every count and offset is checked once at
// load, so the accessors below only ever point inside the buffer.
//
// File (little endian, offsets in bytes, all multiples of 4):
//     0  u32      size of the file, this word included
//     4  i32      entry count n
//     8  u32[n]   offset of each entry from the start of the file
// Entry (MONOLOGUE::VOICEHEADER):
//     0  i32      part count p
//     4  u32      flags: bits 0-2 distance (near, middle, far), bit 3 + s section s, bit 7
//                 last stretch, bit 8 repeatable, bit 31 used (run time; 0 in a file)
//     8  i32      offset of the condition from the entry
//    12  u32[p]   offset of each part (MONOLOGUE::VOICEPART) from the entry
// Part: char[64] cue name, terminated; i32 face + 1.
// Condition (MONOLOGUE::CONDITION): i32 word count c, then c words: terms of (kind, operator,
// value) joined by connectives, c = 4t - 1 for t terms, at most 16 terms; c <= 0 holds.
#include <cstdint>
#include <string>
#include <vector>

namespace MONOLOGUE {

struct CONDITION
{
    static constexpr int32_t kMAX_WORDS = 63;
    int32_t count;
    // The words follow the count.
    const int32_t* words() const { return reinterpret_cast<const int32_t*>(this + 1); }
};

struct VOICEPART
{
    static constexpr int kCUE_SIZE = 64;
    char cue[kCUE_SIZE];
    int32_t face; // the face shown while the part plays, plus 1
};

struct VOICEHEADER
{
    enum : uint32_t {
        FLAG_DISTANCE_MASK = 0x7u,
        FLAG_SECTION_FIRST = 1u << 3,
        FLAG_LAST_STRETCH = 1u << 7,
        FLAG_REPEATABLE = 1u << 8,
        FLAG_USED = 1u << 31,
    };
    int32_t partCount;
    uint32_t flags;
    int32_t conditionOffset;
    // The part offsets follow the header.
};

static_assert(sizeof(CONDITION) == 4 && sizeof(VOICEPART) == 68 && sizeof(VOICEHEADER) == 12,
              "stored layouts");

} // namespace MONOLOGUE

class cMonologueResource
{
public:
    // Files beyond this are refused before anything is allocated.
    static constexpr uint32_t kMAX_FILE_BYTES = 1u << 20;
    static constexpr int32_t kHEADER_BYTES = 8;

    cMonologueResource() = default;
    ~cMonologueResource() { terminate(); }
    cMonologueResource(const cMonologueResource&) = delete;
    cMonologueResource& operator=(const cMonologueResource&) = delete;

    // Loads the file at path and builds the order, shuffled when asked. A file that cannot be
    // read or fails its checks leaves an empty set; false then.
    bool initialize(const char* path, bool shuffle);
    // The same from bytes in memory (the file's whole content).
    bool initializeFromMemory(const void* bytes, size_t size, bool shuffle);
    // Order 0 .. n - 1, then n swaps drawn from the engine's generator when really.
    void shuffle(bool really);
    // The next entry without the used mark after position cursor (a walk starts at -1); the
    // cursor moves to it. Null, the cursor unchanged, when none remains.
    MONOLOGUE::VOICEHEADER* findNextUnused(long& cursor);
    // The entry at an order position, or null.
    MONOLOGUE::VOICEHEADER* entryAt(long position);
    void terminate();

    int32_t getCount() const { return _nCount; }
    const std::vector<int32_t>& getOrder() const { return _order; }

    // Checked on load: both inside the buffer of their entry's set.
    static const MONOLOGUE::VOICEPART* partOf(const MONOLOGUE::VOICEHEADER* entry, long part);
    static const MONOLOGUE::CONDITION* conditionOf(const MONOLOGUE::VOICEHEADER* entry);

    // Why the last load left an empty set; empty after a good one.
    const std::string& getError() const { return _error; }

private:
    bool adopt(std::vector<uint32_t> words, size_t size, bool shuffle);
    bool check(size_t size);
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(_buffer.data()); }

    std::vector<uint32_t> _buffer; // the whole file, word aligned
    int32_t _nCount = 0;
    std::vector<int32_t> _order;
    std::string _error;
};
