// Fuzz target: any bytes as a guide path file, read from memory and from a file, then 600 frames
// of the reads the physics car and the rival make of a path (start index, look-ahead with the
// patches, the 400-point position scan, the heading points ahead, the reset point, the rival's
// look 48 points ahead) and the closest-point search at points from the input. The physics car
// itself is not stepped here. Checked: a file read and a memory read give the same block, every
// value in the block is finite, the block holds zeros past what the input gave, the start index
// lies in 50..10,000, and every index a read makes lies in the block.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unistd.h>

#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

float floatAt(const uint8_t* data, size_t size, size_t offset)
{
    if (offset + 4 > size)
        return 0.0f;
    float value;
    std::memcpy(&value, data + offset, 4);
    return value;
}

const OtherCarPath* inBlock(const OtherCarPath* block, const OtherCarPath& p)
{
    check(&p >= block && &p < block + kOTHER_CAR_PATH_POINTS);
    return &p;
}

void frames(const OtherCarPath* block, const uint8_t* data, size_t size)
{
    const int32_t cd = size > 0 ? int32_t(data[0] % 14) - 1 : 0; // -1..12: also beyond the table
    float position = float(otherCarPathStartIndex(block));
    float x = inBlock(block, otherCarPathAt(block, position))->x;
    float z = otherCarPathAt(block, position).z;
    float sink = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        // Motion taken from the input, or along the path: any float, NaN and huge ones too.
        const float dx = floatAt(data, size, 4 + 8 * size_t(frame % 64));
        const float dz = floatAt(data, size, 8 + 8 * size_t(frame % 64));
        x += std::isfinite(dx) ? dx : 0.0f;
        z += std::isfinite(dz) ? dz : 0.0f;
        const float look = patchLookAhead(cd, position + 12.0f);
        sink += inBlock(block, otherCarPathAt(block, look))->x;
        sink += inBlock(block, otherCarPathAt(block, position + 14.0f))->heading;
        sink += inBlock(block, otherCarPathAt(block, position + 15.0f))->z;
        sink += inBlock(block, otherCarPathAt(block, position + 48.0f))->duration;
        // The position scan: 400 points from 200 behind.
        const long from = otherCarPathIndex(position - 200.0f);
        long best = from;
        float nearest = std::numeric_limits<float>::max();
        for (long i = from; i < from + 400; ++i) {
            const OtherCarPath& p = *inBlock(block, otherCarPathAt(block, i));
            const float ex = p.x - x, ez = p.z - z;
            const float d = ex * ex + ez * ez;
            // The later index wins a tie: on a path of equal points (a missing file's zeros) the
            // scan walks to the block's end, where its indices must stay clamped.
            if (d <= nearest) {
                nearest = d;
                best = otherCarPathIndex(i);
            }
        }
        check(best >= 0 && best < kOTHER_CAR_PATH_POINTS);
        position = float(best);
        if (frame % 97 == 0) {
            // A hard wall: back onto the path point and its direction.
            const OtherCarPath& a = *inBlock(block, otherCarPathAt(block, position));
            const OtherCarPath& b = *inBlock(block, otherCarPathAt(block, position + 1.0f));
            sink += std::atan2(-(b.z - a.z), -(b.x - a.x));
            x = a.x;
            z = a.z;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float p : {-1.0f, 29999.5f, 3e9f, -3e9f, nan, floatAt(data, size, 12)})
        sink += inBlock(block, otherCarPathAt(block, p))->y;
    const long n = otherCarPathLength(block);
    for (long count : {0L, 32L, 33L, n, kOTHER_CAR_PATH_POINTS, 1L << 40, -5L}) {
        _sSerial::_sVector3d at(floatAt(data, size, 0), floatAt(data, size, 4), floatAt(data, size, 8));
        const long found = findClosestPathPoint(const_cast<OtherCarPath*>(block), count, at);
        check(found >= -1 && found < kOTHER_CAR_PATH_POINTS);
        _sSerial::_sVector3d onPath(block[n / 2].x, 0.0f, block[n / 2].z);
        const long again = findClosestPathPoint(const_cast<OtherCarPath*>(block), count, onPath);
        check(again >= -1 && again < kOTHER_CAR_PATH_POINTS);
    }
    volatile float keep = sink;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<OtherCarPath[]> memory(new OtherCarPath[kOTHER_CAR_PATH_POINTS]);
    const long records = decodeOtherCarPath(memory.get(), data, size);
    check(records >= 0 && records <= kOTHER_CAR_PATH_POINTS);

    char name[] = "/tmp/guide_path_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
        close(fd);
        std::unique_ptr<OtherCarPath[]> file(new OtherCarPath[kOTHER_CAR_PATH_POINTS]);
        const OtherCarPathLoad load = loadOtherCarPathFile(file.get(), name);
        unlink(name);
        if (written) {
            check(load == (size == kOTHER_CAR_PATH_BYTES  ? OtherCarPathLoad::OK
                           : size < kOTHER_CAR_PATH_BYTES ? OtherCarPathLoad::SHORT
                                                          : OtherCarPathLoad::LONG));
            check(std::memcmp(file.get(), memory.get(), kOTHER_CAR_PATH_BYTES) == 0);
        }
    }

    const float* f = &memory[0].x;
    const size_t given = size < kOTHER_CAR_PATH_BYTES ? size / 4 : kOTHER_CAR_PATH_BYTES / 4;
    for (size_t i = 0; i < kOTHER_CAR_PATH_BYTES / 4; ++i) {
        check(std::isfinite(f[i]));
        if (i >= given)
            check(f[i] == 0.0f);
    }
    const long start = otherCarPathStartIndex(memory.get());
    check(start >= kOTHER_CAR_PATH_START && start <= kOTHER_CAR_PATH_START_LIMIT);
    frames(memory.get(), data, size);
    return 0;
}
