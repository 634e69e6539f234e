#pragma once
// One polyline of course points read from a path file, and the geometric questions the game asks
// of it: points at wrapped indices, points at fractional positions, the nearest segment, the
// fractional position of a point, distances along the path and the travel direction.
//
// Path file, little-endian, no padding: "Path", a kind byte ('P': 16-byte records x, y, z, U;
// 'V': 48-byte records of twelve floats), 3 bytes not read, int32 size of the record block,
// int32 record count, 16 bytes not read, then the records.
//
// Indices wrap: i below 0 or at or above the count is taken modulo the count, so -1 is the last
// point and count is point 0. Fractional positions wrap the same way with fmod; a position that
// is not finite counts as 0.
#include "engine/scene/math/sVector3d.h"

#include <cstdint>

// A record of a 'P' path.
struct PATH_POINT
{
    float x, y, z;
    float U; // per-point user value; the course collision reads 1 as a wall
};

// A record of a 'V' path, given out whole; only x, y, z, U and V mean something here.
struct PATH_VERTEX
{
    float x, y, z;
    float U;
    float userA[3]; // floats 4 to 6, interpreted by the objects placed along the road
    float V;
    float userB[4]; // floats 8 to 11, likewise
};

static_assert(sizeof(PATH_POINT) == 16 && sizeof(PATH_VERTEX) == 48);

class cPathUtil
{
public:
    static constexpr uint32_t kHEADER_BYTES = 32;
    static constexpr uint8_t kKIND_POINT = 'P';
    static constexpr uint8_t kKIND_VERTEX = 'V';
    // Both normalisations divide by the count, and a nearest-segment search needs a segment.
    static constexpr int32_t kMIN_POINTS = 2;
    // Ends closer than this (squared) make a closed path.
    static constexpr float kCLOSED_SQUARED = 100.0f;

    float* points = nullptr; // the records as read, 4 or 12 floats each; null when empty
    int32_t pointCount = 0;
    float totalLength = 0.0f; // point 0 to the last point, without the closing segment
    bool isClosed = false;
    uint8_t header[kHEADER_BYTES] = {}; // the file header as read; its kind byte picks the layout

    cPathUtil() = default;
    cPathUtil(const cPathUtil&) = delete;
    cPathUtil& operator=(const cPathUtil&) = delete;
    virtual ~cPathUtil();

    // Loading. False, and an empty path, when the file is missing or shorter than its header and
    // record block, the magic or the kind is wrong, the count is below kMIN_POINTS or the size
    // is not count times the record size. Bytes after the record block are not read.
    bool load(const char* fileName);
    bool loadFromMemory(const uint8_t* data, uint64_t size);
    // Back to the empty state: no records, count 0, length 0, open, header zeroed.
    void unload();

    // Records at wrapped indices. On an empty path every query gives zeros (-1 for searchPoint).
    _sSerial::_sVector3d getPoint(long index) const;
    float getU(long index) const;
    // 0 on a 'P' path.
    float getV(long index) const;
    // On a 'P' path: x, y, z, U and zeros.
    PATH_VERTEX getVertex(long index) const;
    uint8_t kind() const { return header[4]; }

    // Points at fractional positions: straight between the two points around the position, or
    // the cubic through the four points around it (straight on the first segment and the last
    // three, the last of them ending at point 0).
    void getPointByLerp(float position, _sSerial::_sVector3d& out) const;
    _sSerial::_sVector3d getPointEx(float position) const;

    // +1 when direction points along the segment from index to index+1, else -1. Without wrapped
    // ends point 0 gives +1 and the last point -1, whatever the direction.
    long getPathDirection(unsigned long index, const _sSerial::_sVector3d& direction,
                          bool wrapEnds) const;
    // Distance from point index to the foot of the perpendicular from position on the line
    // through point index and point index+span; never negative, 0 on a zero-length segment.
    float getFragment(_sSerial::_sVector3d position, long index, long span) const;
    // Path position of position1 minus that of position2, each on the segment (in path order,
    // as searchPoint gives with span 1) given after it; unlike getFragment a position behind its
    // segment's start counts as before it. Within one segment a difference below 1 is cubed,
    // keeping its sign. The segment lengths between are summed in path order from the lower
    // segment, never round the wrap.
    float calcDistance(_sSerial::_sVector3d position1, _sSerial::_sVector3d position2,
                       long segment1, long segment2) const;

    // The nearest point to position among the half of the path centred on hint; then the start
    // of the segment, in the travel direction span (1 or -1), that holds position: that point,
    // or the one before it in the travel direction when position lies on that side.
    long searchPoint(const _sSerial::_sVector3d& position, long hint, long span) const;
    // The fractional path position of position: the segment from searchPoint plus the signed
    // projection of position on it, in path order whatever the span, wrapped into [0, count).
    float searchPointEx(const _sSerial::_sVector3d& position, long hint, long span) const;

    // The two normalisations.
    long normalizeIndex(long index) const;
    float normalizePosition(float position) const;

private:
    const float* record(long index) const;
    long offsetIndex(long index, long span) const;
    // Where the foot of position lies along the segment from point index to index+1, in metres
    // from its start: negative behind it.
    float signedFragment(const _sSerial::_sVector3d& position, long index) const;
    long strideFloats() const { return kind() == kKIND_VERTEX ? 12 : 4; }
};
