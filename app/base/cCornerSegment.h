#pragma once
// The corners of a course, as point indices of its centre path, with their file: a little-endian
// header {uint32 version 0x00010000, int32 count} and count records of four int16.
#include <cstdint>
#include <vector>

// 1: forward; any other value: reverse.
typedef int32_t COURSE_DIRECTION;

class cCornerSegment
{
public:
    struct CORNER
    {
        int16_t side;  // 0: the left camera path is the inner one; 1: the right one
        int16_t start; // first path point of the corner
        int16_t end;   // last path point
        int16_t apex;  // a point inside the corner
    };
    static constexpr uint32_t kVERSION = 0x00010000;
    static constexpr uint32_t kHEADER_BYTES = 8;
    static constexpr uint32_t kRECORD_BYTES = 8;

    int32_t count = 0;
    CORNER* corners = nullptr;

    cCornerSegment() = default;
    cCornerSegment(const cCornerSegment&) = delete;
    cCornerSegment& operator=(const cCornerSegment&) = delete;
    virtual ~cCornerSegment();

    // False, and an empty table, when the file is missing, shorter than its header or holds fewer
    // records than its count.
    bool load(const char* path);
    bool loadFromMemory(const uint8_t* data, uint64_t size);
    // False when the file cannot be created or a write fails.
    bool save(const char* path) const;
    // Takes a copy of the given records (tests and tools).
    void assign(const CORNER* records, int32_t recordCount);

    // Forward: the first corner whose end is at or after index; otherwise the last corner whose
    // start is at or before it. Null when there is none.
    CORNER* getNextCorner(long index, COURSE_DIRECTION direction) const;

private:
    void clear();
};
