#pragma once
// The guide path of a course direction: a dense line of points along the ideal driving line,
// stored as one block of exactly 840,000 bytes under "./data/PATH/" (30,000 records of 28 bytes,
// little-endian, no header). Records after the last point are zero; a record whose x equals its
// y and whose z equals its heading counts as empty.
//
//     OtherCarPath* block = new OtherCarPath[kOTHER_CAR_PATH_POINTS];
//     loadOtherCarPath(block, cd);                   // zeros first, then the file; logged
//     float position = float(otherCarPathStartIndex(block));
//     const OtherCarPath& p = otherCarPathAt(block, position + 12.0f); // any position: bounded
//
// Every index into a block goes through otherCarPathIndex: clamped to 0..29,999, a value that is
// not finite reads 0. The block is always zero-filled before a read, so a missing or short file
// leaves zeros, never what an earlier race held.
#include <cstddef>
#include <cstdint>

#include "engine/scene/math/sVector3d.h"

// One point of a guide path, 28 bytes in the file.
struct OtherCarPath
{
    float x, y, z;  // world position, metres
    float heading;  // -pi..pi: the physics yaw of travel along the path at this point
    float steer;    // the steering recording (-1..1, x pi x 0.235 = front wheel angle)
    float extra;    // carried along, read by nobody
    float duration; // seconds the path takes for this point
};
static_assert(sizeof(OtherCarPath) == 28);

inline constexpr long kOTHER_CAR_PATH_POINTS = 30000;
inline constexpr size_t kOTHER_CAR_PATH_RECORD = 28;
inline constexpr size_t kOTHER_CAR_PATH_BYTES = 840000;
static_assert(kOTHER_CAR_PATH_BYTES == kOTHER_CAR_PATH_POINTS * kOTHER_CAR_PATH_RECORD);
// The start index search of a freshly loaded path.
inline constexpr long kOTHER_CAR_PATH_START = 50;
inline constexpr long kOTHER_CAR_PATH_START_LIMIT = 10000;

// File names by course direction: course index x 2 + 1 forward, + 0 reverse.
inline constexpr int kFILE_TABLE_ENTRIES = 12;
inline constexpr char FileTableH[kFILE_TABLE_ENTRIES][30] = {
    "./data/PATH/veskalaR.dat",     // 0: course 0 reverse
    "./data/PATH/veskalaL.dat",     // 1: course 0 forward
    "./data/PATH/tervoUP.dat",      // 2: course 1 reverse
    "./data/PATH/tervoDOWN.dat",    // 3: course 1 forward
    "./data/PATH/ondraUP.dat",      // 4: course 2 reverse
    "./data/PATH/ondraDOWN.dat",    // 5: course 2 forward
    "./data/PATH/borunUP.dat",      // 6: course 3 reverse
    "./data/PATH/borunDOWN.dat",    // 7: course 3 forward
    "./data/PATH/wenroUP.dat",      // 8: course 4 reverse
    "./data/PATH/wenroDOWN.dat",    // 9: course 4 forward
    "./data/PATH/karveloFUKURO.dat", // 10: course 5 reverse
    "./data/PATH/karveloOURO.dat",  // 11: course 5 forward
};

// What a load found. Every outcome but OK is logged; the block holds zeros where the file gave
// nothing.
enum class OtherCarPathLoad {
    OK,         // exactly 840,000 bytes
    MISSING,    // no such regular file (or it cannot be opened): all zeros
    SHORT,      // fewer bytes: the front filled, the rest zeros
    LONG,       // more bytes: the first 840,000 taken
    BAD_INDEX,  // a course direction outside 0..11: all zeros
};

// The one index accessor: clamped to 0..29,999; NaN reads 0.
long otherCarPathIndex(long index);
long otherCarPathIndex(float position);
// The record at a (bounded) index or position (truncated toward zero).
const OtherCarPath& otherCarPathAt(const OtherCarPath* block, long index);
const OtherCarPath& otherCarPathAt(const OtherCarPath* block, float position);

bool isEmptyOtherCarPath(const OtherCarPath& point);

// Fills the block from bytes in the file's form: zeros first, then as many whole records as the
// bytes hold (at most 30,000; a partial last record reads its whole fields, the rest zero); a
// value that is not finite reads 0. The number of whole records read.
long decodeOtherCarPath(OtherCarPath* block, const uint8_t* bytes, size_t size);
// Loads the file of a course direction (FileTableH) or of a path into the block.
OtherCarPathLoad loadOtherCarPath(OtherCarPath* block, int32_t courseDirection);
OtherCarPathLoad loadOtherCarPathFile(OtherCarPath* block, const char* path);

// The path position a car starts at: 50, moved on while the point there and the next have equal
// x and z, at most to 10,000.
long otherCarPathStartIndex(const OtherCarPath* block);
// Points before the first empty record (0..30,000).
long otherCarPathLength(const OtherCarPath* block);

// The nearest path point to a position, in two stages: segments of 32 points flattened to height
// 0, then the points around where that stage stopped. 50 for 32 points or fewer or when no
// segment comes within 6 m; -1 for an empty fine range. count is bounded to the block.
long findClosestPathPoint(OtherCarPath* path, long count, _sSerial::_sVector3d& position);
