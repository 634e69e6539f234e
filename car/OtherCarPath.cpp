/*
 * Reads a guide path from disk into a caller-owned block of fixed size and answers index questions
 * about it. A load by course direction looks up the file name and hands over to the load by path,
 * which probes, reads and passes the raw bytes to the decoder. The lookups then work on the block
 * alone and keep no state between calls, so the block must have been filled first. The search for
 * the nearest point narrows the path down with coarse segments before it compares single points.
 */
#include "car/OtherCarPath.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/base/cFileUtil.h"
#include "app/cArith.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"

namespace {

constexpr long kCOARSE_STEP = 32;
constexpr float kNEAR_SEGMENT = 6.0f;
// Starting bound for squared distances: a point about 17.3 km away or farther is never picked.
constexpr float kFIRST_CANDIDATE = 3e8f; // m^2

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Drops the height so that distances are measured on the ground plane.
_sSerial::_sVector3d flat(const OtherCarPath& p)
{
    return _sSerial::_sVector3d(p.x, 0.0f, p.z);
}

} // namespace

long otherCarPathIndex(long index)
{
    if (index < 0)
        return 0;
    return index >= kOTHER_CAR_PATH_POINTS ? kOTHER_CAR_PATH_POINTS - 1 : index;
}

long otherCarPathIndex(float position)
{
    // Compared as a float first: a huge or NaN value never reaches the integer conversion.
    if (!(position >= 0.0f))
        return 0;
    if (position >= float(kOTHER_CAR_PATH_POINTS - 1))
        return kOTHER_CAR_PATH_POINTS - 1;
    // Here the value lies in 0..29,999, so the conversion cannot overflow; 62.9 gives 62.
    return long(position);
}

const OtherCarPath& otherCarPathAt(const OtherCarPath* block, long index)
{
    return block[otherCarPathIndex(index)];
}

const OtherCarPath& otherCarPathAt(const OtherCarPath* block, float position)
{
    return block[otherCarPathIndex(position)];
}

bool isEmptyOtherCarPath(const OtherCarPath& point)
{
    return point.x == point.y && point.z == point.heading;
}

long decodeOtherCarPath(OtherCarPath* block, const uint8_t* bytes, size_t size)
{
    std::memset(static_cast<void*>(block), 0, kOTHER_CAR_PATH_BYTES);
    if (bytes == nullptr)
        return 0;
    const size_t used = size < kOTHER_CAR_PATH_BYTES ? size : kOTHER_CAR_PATH_BYTES;
    // Counts whole floats, not records: 40 bytes give 10 fields, which fill record 0 and x, y, z
    // of record 1, while the return value is 1.
    const size_t fields = used / 4;
    for (size_t f = 0; f < fields; ++f) {
        const float v = std::bit_cast<float>(nuvo::loadLE<uint32_t>(bytes + 4 * f));
        // Treats the record as seven consecutive floats, so the member order must match the file;
        // field 9 lands in block[1].z.
        float* record = &block[f / 7].x;
        record[f % 7] = finiteOrZero(v);
    }
    return long(used / kOTHER_CAR_PATH_RECORD);
}

OtherCarPathLoad loadOtherCarPath(OtherCarPath* block, int32_t courseDirection)
{
    if (courseDirection < 0 || courseDirection >= kFILE_TABLE_ENTRIES) {
        // The file loader, which does its own zeroing, is not reached on this path.
        std::memset(static_cast<void*>(block), 0, kOTHER_CAR_PATH_BYTES);
        nuvo::Platform::printf("OtherCarPath: course direction %d has no guide path\n",
                               int(courseDirection));
        return OtherCarPathLoad::BAD_INDEX;
    }
    return loadOtherCarPathFile(block, FileTableH[courseDirection]);
}

OtherCarPathLoad loadOtherCarPathFile(OtherCarPath* block, const char* path)
{
    std::memset(static_cast<void*>(block), 0, kOTHER_CAR_PATH_BYTES);
    // Probed first: a folder or a pipe named by mistake is never opened, so the read cannot wait.
    const cFileUtil::ReadResult probed = cFileUtil::probeFile(path);
    FILE* file = probed == cFileUtil::READ_OK ? cFileUtil::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        nuvo::Platform::printf("OtherCarPath: %s %s, no guide path\n", path ? path : "(null)",
                               cFileUtil::describe(probed == cFileUtil::READ_OK
                                                       ? cFileUtil::READ_CANNOT_OPEN
                                                       : probed));
        return OtherCarPathLoad::MISSING;
    }
    // One read of the block's size, as the file's form has it; one byte more tells a longer file.
    std::vector<uint8_t> bytes(kOTHER_CAR_PATH_BYTES + 1);
    // A read error also ends in a low count and is then reported as SHORT.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    decodeOtherCarPath(block, bytes.data(), got);
    if (got < kOTHER_CAR_PATH_BYTES) {
        nuvo::Platform::printf("OtherCarPath: %s holds %zu of %zu bytes, the rest reads zero\n",
                               path, got, kOTHER_CAR_PATH_BYTES);
        return OtherCarPathLoad::SHORT;
    }
    if (got > kOTHER_CAR_PATH_BYTES) {
        nuvo::Platform::printf("OtherCarPath: %s is longer than %zu bytes, the rest is ignored\n",
                               path, kOTHER_CAR_PATH_BYTES);
        return OtherCarPathLoad::LONG;
    }
    return OtherCarPathLoad::OK;
}

long otherCarPathStartIndex(const OtherCarPath* block)
{
    // In an all-zero block every pair is equal, so the result is 10,000 rather than 50.
    long i = kOTHER_CAR_PATH_START;
    while (i < kOTHER_CAR_PATH_START_LIMIT) {
        const OtherCarPath& a = otherCarPathAt(block, i);
        const OtherCarPath& b = otherCarPathAt(block, i + 1);
        if (a.x != b.x || a.z != b.z)
            break;
        ++i;
    }
    return i;
}

long otherCarPathLength(const OtherCarPath* block)
{
    for (long i = 0; i < kOTHER_CAR_PATH_POINTS; ++i)
        if (isEmptyOtherCarPath(block[i]))
            return i;
    return kOTHER_CAR_PATH_POINTS;
}

long findClosestPathPoint(OtherCarPath* path, long count, _sSerial::_sVector3d& position)
{
    if (count <= kCOARSE_STEP)
        return kOTHER_CAR_PATH_START;
    if (count > kOTHER_CAR_PATH_POINTS)
        count = kOTHER_CAR_PATH_POINTS;
    const _sSerial::_sVector3d where(position.x, 0.0f, position.z);
    bool near = false;
    float best = 0.0f;
    long bestK = 0;
    long k = kCOARSE_STEP;
    long stopped = k;
    // A tail shorter than 32 points gets no segment: with count 100 the last one is 64..96, and
    // points 97..99 are left to the fine stage.
    for (; k < count; k += kCOARSE_STEP) {
        stopped = k;
        cArith::cLineSegment segment;
        segment.set(flat(otherCarPathAt(path, k - kCOARSE_STEP)), flat(otherCarPathAt(path, k)));
        const float d = segment.calcDistance(where);
        if (d < kNEAR_SEGMENT) {
            if (!near || d < best) {
                best = d;
                bestK = k;
            }
            near = true;
        } else if (near) {
            // The first run of near segments wins; a later stretch that comes close again is not
            // looked at.
            break;
        }
    }
    if (!near)
        return kOTHER_CAR_PATH_START;
    // From k - 64, but never past the start of the nearest segment: on a dense path several
    // segments lie within 6 m, and the stage may stop more than 64 points after the nearest one.
    long first = stopped - 2 * kCOARSE_STEP;
    // If the run stops at 320 but the nearest segment ends at 192, the start moves from 256 back
    // to 160.
    if (bestK - kCOARSE_STEP < first)
        first = bestK - kCOARSE_STEP;
    // Stopping at the very first segment gives 32 - 64 = -32.
    if (first < 0)
        first = 0;
    const long last = stopped + kCOARSE_STEP < count - 1 ? stopped + kCOARSE_STEP : count - 1;
    long found = -1;
    float nearest = kFIRST_CANDIDATE;
    for (long i = first; i <= last; ++i) {
        const OtherCarPath& p = otherCarPathAt(path, i);
        const float dx = p.x - position.x, dz = p.z - position.z;
        const float d2 = dx * dx + dz * dz;
        // Strict comparison, so the earlier of two equally distant points is kept.
        if (d2 < nearest) {
            nearest = d2;
            found = i;
        }
    }
    return found;
}
