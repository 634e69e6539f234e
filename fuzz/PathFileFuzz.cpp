// Fuzz target: path files from memory and from a file, then every query of the path utility at
// indices and positions around and far beyond the path and taken from the input. Checked: a path
// read from memory and from a file is the same, a refused input leaves the path empty, a read
// path never holds more records than the input, and every index or position a query gives lies
// inside the path.
#include "app/cPathUtil.h"
#include "fuzz/FuzzSupport.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <unistd.h>

namespace {

using fuzzsupport::check;

bool isEmpty(const cPathUtil& path)
{
    for (uint8_t byte : path.header)
        if (byte != 0)
            return false;
    return path.points == nullptr && path.pointCount == 0 && path.totalLength == 0.0f
           && !path.isClosed;
}

// A float taken from the input's bytes at offset, or 0 past its end.
float floatAt(const uint8_t* data, size_t size, size_t offset)
{
    if (offset + 4 > size)
        return 0.0f;
    float value;
    std::memcpy(&value, data + offset, 4);
    return value;
}

void query(const cPathUtil& path, const uint8_t* data, size_t size)
{
    using _sSerial::_sVector3d;
    const long n = path.pointCount;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const long indices[] = {0, 1, -1, n - 1, n, -n, -n - 1, 3 * n + 2, LONG_MAX, LONG_MIN};
    const float positions[] = {0.0f,
                               0.5f,
                               float(n) - 0.5f,
                               float(n),
                               -0.25f,
                               1e30f,
                               -1e30f,
                               kNaN,
                               kInf,
                               -kInf,
                               floatAt(data, size, 0),
                               floatAt(data, size, 8)};
    const _sVector3d origin(0, 0, 0);
    const _sVector3d fromInput(floatAt(data, size, 32), floatAt(data, size, 36),
                               floatAt(data, size, 40));
    const _sVector3d probes[] = {origin, fromInput, path.getPoint(n / 2), _sVector3d(kNaN, 0, 0),
                                 _sVector3d(1e30f, -1e30f, 1e30f)};

    float sink = 0.0f;
    for (long i : indices) {
        check(path.normalizeIndex(i) >= 0 && path.normalizeIndex(i) < n);
        sink += path.getPoint(i).x + path.getU(i) + path.getV(i) + path.getVertex(i).userB[3];
        for (bool wrap : {false, true}) {
            const long sign = path.getPathDirection(static_cast<unsigned long>(i), fromInput, wrap);
            check(sign == 1 || sign == -1);
        }
    }
    for (float p : positions) {
        const float normal = path.normalizePosition(p);
        check(normal >= 0.0f && normal < float(n));
        _sVector3d lerp;
        path.getPointByLerp(p, lerp);
        sink += lerp.y + path.getPointEx(p).z;
    }
    for (const _sVector3d& probe : probes) {
        for (long hint : indices) {
            for (long span : {1L, -1L, 0L, 7L, LONG_MAX, LONG_MIN}) {
                const long segment = path.searchPoint(probe, hint, span);
                check(segment >= -1 && segment < n);
                const float position = path.searchPointEx(probe, hint, span);
                check(position >= 0.0f && position < float(n));
                sink += path.getFragment(probe, segment, span);
                sink += path.calcDistance(probe, fromInput, segment, hint);
            }
        }
    }
    volatile float keep = sink;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cPathUtil fromMemory;
    const bool read = fromMemory.loadFromMemory(data, size);

    char name[] = "/tmp/path_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
        close(fd);
        cPathUtil fromFile;
        const bool fileRead = written && fromFile.load(name);
        unlink(name);
        if (written) {
            check(fileRead == read);
            check(fromFile.pointCount == fromMemory.pointCount);
            check(std::memcmp(fromFile.header, fromMemory.header, sizeof(fromFile.header)) == 0);
            const size_t floats = size_t(fromMemory.pointCount)
                                  * (fromMemory.kind() == cPathUtil::kKIND_VERTEX ? 12 : 4);
            check(floats == 0
                  || std::memcmp(fromFile.points, fromMemory.points, floats * sizeof(float)) == 0);
        }
    }

    if (!read) {
        check(isEmpty(fromMemory));
        return 0;
    }
    const uint64_t recordBytes = fromMemory.kind() == cPathUtil::kKIND_VERTEX ? 48 : 16;
    check(fromMemory.pointCount >= cPathUtil::kMIN_POINTS);
    check(cPathUtil::kHEADER_BYTES + uint64_t(fromMemory.pointCount) * recordBytes <= size);
    query(fromMemory, data, size);
    fromMemory.unload();
    check(isEmpty(fromMemory));
    return 0;
}
