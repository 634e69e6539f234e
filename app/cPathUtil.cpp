#include "app/cPathUtil.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using _sSerial::_sVector3d;

namespace {

// The record every query of an empty path reads: it has none of its own.
constexpr float kNO_RECORD[12] = {};

_sVector3d pathPointAt(const float* record)
{
    return {record[0], record[1], record[2]};
}

float pathSquaredDistance(const _sVector3d& a, const _sVector3d& b)
{
    return (a - b).lengthSquared();
}

// (position - a) . d / (d . d): where the foot of the perpendicular lies along d, in lengths of
// d. A zero-length segment holds no direction, so its foot is its start.
float pathFootFraction(const _sVector3d& position, const _sVector3d& a, const _sVector3d& d)
{
    const float lengthSquared = d.dot(d);
    if (lengthSquared == 0.0f)
        return 0.0f;
    return (position - a).dot(d) / lengthSquared;
}

} // namespace

cPathUtil::~cPathUtil()
{
    unload();
}

void cPathUtil::unload()
{
    delete[] points;
    points = nullptr;
    pointCount = 0;
    totalLength = 0.0f;
    isClosed = false;
    std::memset(header, 0, sizeof(header));
}

bool cPathUtil::load(const char* fileName)
{
    unload();
    FILE* file = cFileUtil::fopen(fileName, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read && loadFromMemory(bytes.data(), bytes.size());
}

bool cPathUtil::loadFromMemory(const uint8_t* data, uint64_t size)
{
    unload();
    if (!data || size < kHEADER_BYTES)
        return false;
    if (std::memcmp(data, "Path", 4) != 0)
        return false;
    const uint8_t kindByte = data[4];
    if (kindByte != kKIND_POINT && kindByte != kKIND_VERTEX)
        return false;
    const int64_t recordBytes = kindByte == kKIND_VERTEX ? 48 : 16;
    const int32_t blockBytes = nuvo::loadLE<int32_t>(data + 8);
    const int32_t count = nuvo::loadLE<int32_t>(data + 12);
    // In 64 bits: a count near 2^31 / 48 must not wrap round to match a small size.
    if (count < kMIN_POINTS || int64_t(blockBytes) != int64_t(count) * recordBytes)
        return false;
    if (uint64_t(blockBytes) > size - kHEADER_BYTES)
        return false;

    const size_t floats = size_t(blockBytes) / 4;
    points = new float[floats];
    for (size_t i = 0; i < floats; ++i) {
        const uint32_t bits = nuvo::loadLE<uint32_t>(data + kHEADER_BYTES + i * 4);
        std::memcpy(&points[i], &bits, sizeof(float));
    }
    std::memcpy(header, data, sizeof(header));
    pointCount = count;

    isClosed = pathSquaredDistance(getPoint(0), getPoint(count - 1)) < kCLOSED_SQUARED;
    float length = 0.0f;
    for (long i = 0; i + 1 < count; ++i)
        length += (getPoint(i + 1) - getPoint(i)).length();
    totalLength = length;
    return true;
}

long cPathUtil::normalizeIndex(long index) const
{
    const long n = pointCount;
    if (n <= 0)
        return 0;
    if (index < 0)
        index = n + index % n;
    if (index >= n)
        index %= n;
    return index;
}

float cPathUtil::normalizePosition(float position) const
{
    if (!std::isfinite(position) || pointCount <= 0)
        return 0.0f;
    const float n = float(pointCount);
    if (position < 0.0f)
        position = std::fmod(position, n) + n;
    if (position >= n)
        position = std::fmod(position, n);
    return position;
}

long cPathUtil::offsetIndex(long index, long span) const
{
    // Both are normalised first, so that the sum stays below twice the count.
    return normalizeIndex(normalizeIndex(index) + normalizeIndex(span));
}

const float* cPathUtil::record(long index) const
{
    if (!points || pointCount <= 0)
        return kNO_RECORD;
    return points + normalizeIndex(index) * strideFloats();
}

_sVector3d cPathUtil::getPoint(long index) const
{
    return pathPointAt(record(index));
}

float cPathUtil::getU(long index) const
{
    return record(index)[3];
}

float cPathUtil::getV(long index) const
{
    return kind() == kKIND_VERTEX ? record(index)[7] : 0.0f;
}

PATH_VERTEX cPathUtil::getVertex(long index) const
{
    PATH_VERTEX vertex = {};
    std::memcpy(&vertex, record(index), size_t(strideFloats()) * sizeof(float));
    return vertex;
}

void cPathUtil::getPointByLerp(float position, _sVector3d& out) const
{
    const float p = normalizePosition(position);
    const long k = long(p);
    const float t = p - float(k);
    const long next = k + 1 < pointCount ? k + 1 : 0;
    const _sVector3d a = getPoint(k);
    out = a + (getPoint(next) - a) * t;
}

_sVector3d cPathUtil::getPointEx(float position) const
{
    const float p = normalizePosition(position);
    const long m = long(p);
    const float t = p - float(m);
    if (m < 1 || m > long(pointCount) - 4) {
        const _sVector3d a = getPoint(m);
        return a + (getPoint(m + 1) - a) * t;
    }
    // The cubic through the points m-1, m, m+1, m+2 at the parameters -1, 0, 1, 2.
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float w0 = -(t3 - 3.0f * t2 + 2.0f * t) / 6.0f;
    const float w1 = (t3 - 2.0f * t2 - t + 2.0f) / 2.0f;
    const float w2 = -(t3 - t2 - 2.0f * t) / 2.0f;
    const float w3 = (t3 - t) / 6.0f;
    return getPoint(m - 1) * w0 + getPoint(m) * w1 + getPoint(m + 1) * w2 + getPoint(m + 2) * w3;
}

long cPathUtil::getPathDirection(unsigned long index, const _sVector3d& direction,
                                 bool wrapEnds) const
{
    if (!wrapEnds && index == 0)
        return 1;
    if (!wrapEnds && pointCount > 0 && index == static_cast<unsigned long>(pointCount) - 1)
        return -1;
    // The index goes through the signed normalisation, so that an index of -1 carried in an
    // unsigned word is the last point.
    const long at = long(index);
    _sVector3d along = getPoint(offsetIndex(at, 1)) - getPoint(at);
    const float lengthSquared = along.lengthSquared();
    if (lengthSquared > 0.0f)
        along /= std::sqrt(lengthSquared);
    return along.dot(direction) > 0.0f ? 1 : -1;
}

float cPathUtil::getFragment(_sVector3d position, long index, long span) const
{
    const _sVector3d a = getPoint(index);
    const _sVector3d d = getPoint(offsetIndex(index, span)) - a;
    return (d * pathFootFraction(position, a, d)).length();
}

float cPathUtil::signedFragment(const _sVector3d& position, long index) const
{
    const _sVector3d a = getPoint(index);
    const _sVector3d d = getPoint(offsetIndex(index, 1)) - a;
    return pathFootFraction(position, a, d) * d.length();
}

float cPathUtil::calcDistance(_sVector3d position1, _sVector3d position2, long segment1,
                              long segment2) const
{
    // Normalised first: the segments between are then fewer than the count, and an index given
    // as -1 or count meets its own segment.
    const long s1 = normalizeIndex(segment1);
    const long s2 = normalizeIndex(segment2);
    if (s1 == s2) {
        const float d = signedFragment(position1, s1) - signedFragment(position2, s2);
        return std::fabs(d) < 1.0f ? d * d * d : d;
    }
    const bool ahead = s1 > s2;
    const long low = ahead ? s2 : s1;
    const long high = ahead ? s1 : s2;
    float e = ahead ? signedFragment(position1, s1) - signedFragment(position2, s2)
                    : signedFragment(position2, s2) - signedFragment(position1, s1);
    for (long i = low; i < high; ++i)
        e += (getPoint(i + 1) - getPoint(i)).length();
    return ahead ? e : -e;
}

long cPathUtil::searchPoint(const _sVector3d& position, long hint, long span) const
{
    const long n = pointCount;
    if (!points || n <= 0)
        return -1;
    const long window = n / 2;
    long start = normalizeIndex(hint) - window / 2;
    if (start < 0)
        start += n;

    // The best distance starts above every finite one, so that a position far from the whole
    // window still gets its nearest point; only a position with a NaN coordinate finds none.
    const long stride = strideFloats();
    const float px = position.x;
    const float py = position.y;
    const float pz = position.z;
    float best = std::numeric_limits<float>::infinity();
    long bestIndex = -1;
    // The window in at most two runs without a wrap, in the order of the running index, so that
    // the first of equal distances still wins.
    const long firstEnd = start + window < n ? start + window : n;
    const long runs[2][2] = {{start, firstEnd}, {0, window - (firstEnd - start)}};
    for (const auto& run : runs) {
        const float* p = points + run[0] * stride;
        for (long i = run[0]; i < run[1]; ++i, p += stride) {
            const float dx = p[0] - px;
            const float dy = p[1] - py;
            const float dz = p[2] - pz;
            const float squared = dx * dx + dy * dy + dz * dz;
            if (squared < best) {
                best = squared;
                bestIndex = i;
            }
        }
    }
    if (best == 0.0f)
        return bestIndex;

    // The segment that holds position starts at the best point or at its neighbour against the
    // travel direction, whichever side position lies on.
    // (The span is normalised before it is negated: -LONG_MIN does not exist.)
    const long behind = offsetIndex(bestIndex, -normalizeIndex(span));
    const float toAhead = pathSquaredDistance(position, getPoint(offsetIndex(bestIndex, span)));
    const float toBehind = pathSquaredDistance(position, getPoint(behind));
    return toAhead > toBehind ? behind : bestIndex;
}

float cPathUtil::searchPointEx(const _sVector3d& position, long hint, long span) const
{
    if (!points || pointCount <= 0)
        return 0.0f;
    const long e = searchPoint(position, hint, span);
    const _sVector3d a = getPoint(e);
    const _sVector3d d = getPoint(offsetIndex(e, span)) - a;
    // Signed: the neighbour test can pick the segment on the far side of the nearest point when
    // the segments around it differ in length, and a position behind the segment's start then
    // lies before it on the path, not as far after it.
    const float u = pathFootFraction(position, a, d);
    // Against the path the segment runs from e down toward e - 1.
    return normalizePosition(float(e) + (span < 0 ? -u : u));
}
