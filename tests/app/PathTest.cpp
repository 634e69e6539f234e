// The path utility on generated path files of both kinds: loading and refusals, wrapped indices
// and positions, interpolated points, directions, fragments, distances along the path and the
// nearest-segment search, then agreement with a brute-force nearest point and arc length at random
// positions near a generated curve; last the seeds of the path file's fuzz target.
#include "app/cPathUtil.h"
#include "tests/app/PathFiles.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace path_test {

using _sSerial::_sVector3d;
using path_files::Bytes;
using path_files::Falsify;
using path_files::pathFile;
using path_files::vertex;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Loads the bytes through a file, as the game does; false also when the file cannot be written.
bool loadBytes(cPathUtil& path, const Bytes& bytes)
{
    // An empty name means nothing was written, so the loader is not called and the path stays as
    // the caller passed it.
    const std::string name = path_files::writeTemporary(bytes);
    if (name.empty())
        return false;
    const bool loaded = path.load(name.c_str());
    // The file goes whether the load succeeded or was refused, so the loop over the refused files
    // leaves nothing behind in the temporary folder.
    std::remove(name.c_str());
    return loaded;
}

// Fixes what an empty path is: no points, count 0, length 0, not closed and a header of zeros. A
// refused load, a failed load over a loaded path and unload() must all end in this same state, so
// a new field of the path that a load fills belongs here too.
void expectEmpty(const cPathUtil& path, const std::string& what)
{
    EXPECT_EQ(path.points, nullptr) << what;
    EXPECT_EQ(path.pointCount, 0) << what;
    EXPECT_EQ(path.totalLength, 0.0f) << what;
    EXPECT_FALSE(path.isClosed) << what;
    for (uint8_t byte : path.header)
        EXPECT_EQ(byte, 0) << what << ": the header is not zeroed";
}

// The tolerance holds for each axis by itself, so a point off on all three axes may lie up to
// about 1.7 times the tolerance away and still pass.
void expectNear(const _sVector3d& got, const _sVector3d& want, float tolerance,
                const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Points along x at the given coordinates, y = z = 0.
std::vector<PATH_VERTEX> alongX(const std::vector<float>& xs)
{
    std::vector<PATH_VERTEX> out;
    // U carries the record's own index, so a test can tell from getU() alone which record a
    // wrapped index reached, even where coordinates repeat.
    for (size_t i = 0; i < xs.size(); ++i)
        out.push_back(vertex(xs[i], 0.0f, 0.0f, float(i)));
    return out;
}

// A path loaded from generated records; fails the test when the file is refused.
void loadRecords(cPathUtil& path, uint8_t kind, const std::vector<PATH_VERTEX>& records)
{
    // A failed ASSERT returns from this helper only. The calling test is marked failed but runs on
    // with the path as the refused load left it, so its later expectations may fail as a
    // consequence.
    ASSERT_TRUE(loadBytes(path, pathFile(kind, records))) << "kind " << char(kind);
}

// ---- loading --------------------------------------------------------------------------------

struct RefusedCase
{
    // Also the source of the fuzz seed's name in corpusSeeds(), so rewording a case renames its
    // seed.
    const char* name;
    Bytes bytes;
};

// Each file breaks the format in one respect and keeps the rest consistent where it can, so that
// one particular check has to refuse it. The list also feeds corpusSeeds(): adding, removing or
// changing a case changes the expected corpus, and the checked-in seeds must then be rewritten.
std::vector<RefusedCase> refusedCases()
{
    const std::vector<PATH_VERTEX> three = alongX({0, 1, 2});
    const std::vector<PATH_VERTEX> one = alongX({5});
    Falsify badMagic;
    // Differs from the right magic only in the case of its first letter, so a comparison that
    // ignores case would let it through.
    badMagic.magic = "path";
    Falsify sizeShort;
    // Three point records take 48 bytes and the size word says 47, while all 48 are present.
    sizeShort.size = 3 * 16 - 1;
    Falsify vertexSizeOnPoints;
    vertexSizeOnPoints.size = 3 * 48;
    vertexSizeOnPoints.trailing = 3 * 32; // the bytes are there: only the size word is wrong
    // 0x05555556 x 48 is 0x100000020: in 32 bits it matches a 32-byte block.
    Falsify wrapsIn32Bits;
    // The one 'V' record written puts 48 bytes behind the header, so the 32 that the size word
    // claims are really there. Only a product taken in more than 32 bits shows the count to be
    // false.
    wrapsIn32Bits.count = 0x05555556;
    wrapsIn32Bits.size = 32;
    Falsify negative;
    // -2 x 16 is -32, so count and size agree with each other and a plain equality test would pass
    // them. The sign itself has to be refused.
    negative.count = -2;
    negative.size = -32;
    Falsify zero;
    // Zero records and a zero size are consistent too, and the file is a complete header. It is
    // refused for its count: a path needs at least two points, as the one-record cases below and
    // the accepted "two_points" seed show from either side.
    zero.count = 0;
    zero.size = 0;
    Falsify cutOne;
    // Used on a 'V' file: 143 of the 144 bytes that count and size promise.
    cutOne.cut = 1;
    Falsify headerOnly;
    // Takes off the whole block of three 16-byte records and leaves the 32-byte header, whose
    // words still announce 48 bytes.
    headerOnly.cut = 3 * 16;
    // Cut to 31 bytes below, one less than the header, so that no field may be read before the
    // length is checked.
    const Bytes whole = pathFile('P', three);
    return {
        {"empty file", {}},
        {"short header", Bytes(whole.begin(), whole.begin() + 31)},
        {"bad magic", pathFile('P', three, badMagic)},
        {"kind Q", pathFile('Q', three)},
        {"kind lower-case p", pathFile('p', three)},
        {"size one byte short of the count", pathFile('P', three, sizeShort)},
        {"vertex size on a point path", pathFile('P', three, vertexSizeOnPoints)},
        {"count wraps in 32 bits", pathFile('V', alongX({0}), wrapsIn32Bits)},
        {"negative count and size", pathFile('P', three, negative)},
        {"no records", pathFile('P', {}, zero)},
        {"one record", pathFile('P', one)},
        {"one vertex record", pathFile('V', one)},
        {"records cut short", pathFile('V', three, cutOne)},
        {"header only", pathFile('P', three, headerOnly)},
    };
}

// Each case goes through both entrances, load() from a file into a fresh path and loadFromMemory()
// over a path that already holds points. The second way catches a loader that returns early on a
// bad header without dropping the old points.
TEST(PathFile, RefusedFilesLeaveThePathEmpty)
{
    for (const RefusedCase& c : refusedCases()) {
        cPathUtil fresh;
        EXPECT_FALSE(loadBytes(fresh, c.bytes)) << c.name;
        expectEmpty(fresh, c.name);

        // Over a loaded path the refusal leaves nothing of the old one behind.
        cPathUtil reused;
        // Twenty vertex records give the old path a non-null array, a count, a length and a filled
        // header, so a leftover of any of these shows up in expectEmpty().
        loadRecords(reused, 'V', path_files::loopCurve(20));
        // For the empty file the vector's data() may be null with a size of 0, which must be
        // refused like any other short input.
        EXPECT_FALSE(reused.loadFromMemory(c.bytes.data(), c.bytes.size())) << c.name;
        expectEmpty(reused, std::string(c.name) + " (from memory, over a loaded path)");
    }
    cPathUtil missing;
    EXPECT_FALSE(missing.load("/nonexistent/folder/course.path"));
    expectEmpty(missing, "missing file");
    // The size claims more than a header here, so the length check alone would not stop the read:
    // the pointer has to be tested as well.
    EXPECT_FALSE(missing.loadFromMemory(nullptr, 100));
    expectEmpty(missing, "null memory");
}

TEST(PathFile, LoadsBothKindsWholeWithTheirHeader)
{
    // The generated records have their extra floats filled from the seed, so the comparison of
    // whole vertices below also notices records whose later floats were lost or shifted.
    const std::vector<PATH_VERTEX> records = path_files::loopCurve(12, 7);
    for (uint8_t kind : {cPathUtil::kKIND_POINT, cPathUtil::kKIND_VERTEX}) {
        SCOPED_TRACE(std::string("kind ") + char(kind));
        Falsify extras;
        extras.unread = 0x5C; // the skipped header bytes are kept as read
        extras.trailing = 7;  // bytes after the block are not read
        const Bytes bytes = pathFile(kind, records, extras);
        cPathUtil path;
        ASSERT_TRUE(loadBytes(path, bytes));
        EXPECT_EQ(path.pointCount, 12);
        EXPECT_EQ(path.kind(), kind);
        // The path keeps all 32 header bytes as they stood in the file, including the filler 0x5C
        // in the bytes that carry no field.
        EXPECT_EQ(Bytes(path.header, path.header + 32), Bytes(bytes.begin(), bytes.begin() + 32));
        for (long i = 0; i < 12; ++i) {
            const PATH_VERTEX& want = records[size_t(i)];
            // Compared exactly, since loading copies the floats and computes nothing from them.
            EXPECT_EQ(path.getPoint(i), _sVector3d(want.x, want.y, want.z)) << i;
            EXPECT_EQ(path.getU(i), want.U) << i;
            const PATH_VERTEX got = path.getVertex(i);
            if (kind == cPathUtil::kKIND_VERTEX) {
                EXPECT_EQ(path.getV(i), want.V) << i;
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0) << "vertex " << i;
            } else {
                // The source records do have a V, 0.25 per index, but a 16-byte point record has
                // no room for it. The getter must answer 0 and not read into the next record.
                EXPECT_EQ(path.getV(i), 0.0f) << i;
                PATH_VERTEX head = {};
                // x, y, z and U are the first four floats of PATH_VERTEX, the same 16 bytes that
                // pathFile() writes for a point record. The rest of the expected vertex stays
                // zero.
                std::memcpy(&head, &want, 16);
                EXPECT_EQ(std::memcmp(&got, &head, sizeof(got)), 0)
                    << "vertex " << i << " of a point path: x, y, z, U and zeros";
            }
        }
        path.unload();
        expectEmpty(path, "after unload");
    }
}

// Closedness depends on the distance between first and last point alone, and the limit is strict:
// exactly 10 is open. The middle point at z = 30 keeps the path from collapsing when both ends
// coincide.
TEST(PathFile, ClosedWhenTheEndsLieWithinTenUnitsAndLengthLeavesTheClosingSegmentOut)
{
    struct Case
    {
        const char* name;
        float lastX;
        bool closed;
    } cases[] = {
        {"ends 9.99 apart", 9.99f, true},
        {"ends exactly 10 apart", 10.0f, false},
        {"ends on one point", 0.0f, true},
        {"ends 10.01 apart", 10.01f, false},
    };
    for (const Case& c : cases) {
        cPathUtil path;
        loadRecords(path, 'P', {vertex(0, 0, 0), vertex(5, 0, 30), vertex(c.lastX, 0, 0)});
        EXPECT_EQ(path.isClosed, c.closed) << c.name;
    }

    cPathUtil triangle;
    // Sides of whole length, 3-4-5 in the xy plane and then 12 along z, make the float sum exact,
    // so the length can be compared with EXPECT_EQ.
    loadRecords(triangle, 'P', {vertex(0, 0, 0), vertex(3, 4, 0), vertex(3, 4, 12)});
    EXPECT_EQ(triangle.totalLength, 17.0f) << "5 + 12, the closing 13 left out";

    const std::vector<PATH_VERTEX> loop = path_files::loopCurve(300);
    cPathUtil curve;
    loadRecords(curve, 'V', loop);
    double sum = 0;
    for (size_t i = 0; i + 1 < loop.size(); ++i)
        sum += std::hypot(loop[i + 1].x - loop[i].x, loop[i + 1].y - loop[i].y,
                          loop[i + 1].z - loop[i].z);
    // A relative bound, about 16 mm on 1.6 km, leaves room for the rounding of 299 float additions
    // against a sum in double.
    EXPECT_NEAR(curve.totalLength, sum, sum * 1e-5);
    // With 300 points the gap from the last point back to the first is about 7.4 m, under the
    // limit of ten. With far fewer points the same loop would count as open.
    EXPECT_TRUE(curve.isClosed);
}

// ---- wrapped indices and positions ----------------------------------------------------------

TEST(PathIndex, IndicesWrapBothWays)
{
    cPathUtil path;
    // x starts at 10, so each expected point differs from the zero vector that an empty path
    // returns, and x - 10 is the index reached.
    loadRecords(path, 'P', alongX({10, 11, 12, 13, 14}));
    const long n = 5;
    // C++ gives a remainder the sign of the dividend, so a negative index needs a second step: -13
    // % 5 is -3, and adding 5 gives 2. The two extremes catch a wrap that negates LONG_MIN or adds
    // the count to LONG_MAX before taking the remainder, as either would overflow.
    struct Case
    {
        long index;
        long want;
    } cases[] = {
        {0, 0},
        {4, 4},
        {-1, 4},
        {5, 0},
        {-5, 0},
        {-6, 4},
        {12, 2},
        {-13, 2},
        {LONG_MAX, LONG_MAX % n},
        {LONG_MIN, (LONG_MIN % n + n) % n},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path.normalizeIndex(c.index), c.want) << c.index;
        EXPECT_EQ(path.getPoint(c.index), _sVector3d(10.0f + float(c.want), 0, 0)) << c.index;
        EXPECT_EQ(path.getU(c.index), float(c.want)) << c.index;
    }
    EXPECT_EQ(path.getPoint(-1), path.getPoint(4)) << "-1 is the last point";
    EXPECT_EQ(path.getU(n), path.getU(0)) << "count is point 0";
}

// The result must lie from 0 up to but not including the count, as its whole part is used as a
// point index. Adding the count to a tiny negative position breaks that: -1e-9 + 5 rounds to
// exactly 5 in float, so the sum has to be checked again and turned into 0.
TEST(PathIndex, PositionsWrapAndNonFinitePositionsCountAsZero)
{
    cPathUtil path;
    loadRecords(path, 'P', alongX({0, 1, 2, 3, 4}));
    struct Case
    {
        const char* name;
        float position;
        float want;
    } cases[] = {
        {"inside", 2.75f, 2.75f},
        {"just below 0", -0.25f, 4.75f},
        {"count", 5.0f, 0.0f},
        {"past count", 6.5f, 1.5f},
        {"minus count", -5.0f, 0.0f},
        {"many turns back", -21.5f, 3.5f},
        {"a hair below 0 rounds to count, then 0", -1e-9f, 0.0f},
        {"NaN", kNaN, 0.0f},
        {"+infinity", kInf, 0.0f},
        {"-infinity", -kInf, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path.normalizePosition(c.position), c.want) << c.name;
}

// ---- points at fractional positions ---------------------------------------------------------

// Points of a cubic in the index, so that the path's cubic must reproduce it in the interior.
_sVector3d cubicAt(double s)
{
    // No component goes beyond the third degree, and over the twelve indices used the values stay
    // within a few tens, so float rounding remains far below the test's tolerance of 1e-4.
    return {float(0.02 * s * s * s - 0.3 * s * s + s), float(0.5 * s - 0.01 * s * s * s),
            float(2.0 - 0.1 * s * s)};
}

TEST(PathPointEx, EdgeCasesOfTheSmoothPoint)
{
    // Only sixteen points on the whole loop, so the first two lie over 100 m apart. A curved
    // answer there would miss the chord's midpoint by metres, so the 1e-3 tolerance proves that
    // the segments next to the seam are straight.
    const std::vector<PATH_VERTEX> loop = path_files::loopCurve(16, 3);
    for (uint8_t kind : {cPathUtil::kKIND_POINT, cPathUtil::kKIND_VERTEX}) {
        SCOPED_TRACE(std::string("kind ") + char(kind));
        cPathUtil path;
        loadRecords(path, kind, loop);
        const long n = path.pointCount;
        expectNear(path.getPointEx(0.5f), (path.getPoint(0) + path.getPoint(1)) * 0.5f, 1e-3f,
                   "0.5 is the midpoint of points 0 and 1");
        expectNear(path.getPointEx(float(n) - 0.5f),
                   (path.getPoint(n - 1) + path.getPoint(0)) * 0.5f, 1e-3f,
                   "count - 0.5 is the midpoint of the last point and point 0");
        EXPECT_EQ(path.getPointEx(1.0f), path.getPoint(1)) << "1.0 is point 1 exactly";
        // Exact equality holds because -0.25 + 16 is 15.75 without rounding: both calls end up at
        // the same position.
        EXPECT_EQ(path.getPointEx(-0.25f), path.getPointEx(float(n) - 0.25f));
        for (float bad : {kNaN, kInf, -kInf})
            EXPECT_EQ(path.getPointEx(bad), path.getPoint(0)) << bad;
    }
}

TEST(PathPointEx, CubicInsideStraightAtTheEnds)
{
    constexpr int kCount = 12;
    std::vector<PATH_VERTEX> records;
    for (int i = 0; i < kCount; ++i) {
        const _sVector3d p = cubicAt(i);
        records.push_back(vertex(p.x, p.y, p.z));
    }
    cPathUtil path;
    loadRecords(path, 'P', records);
    // An eighth is exact in binary, so the 96 steps add up without drift, and each whole position
    // is hit exactly.
    for (float position = 0.0f; position < float(kCount); position += 0.125f) {
        const int m = int(position);
        const float t = position - float(m);
        // Of twelve points, segments 1 to 8 are expected to follow the cubic and segments 0, 9, 10
        // and 11 the chord. Segment 11 runs from the last point to point 0, which getPoint(12)
        // reaches by wrapping.
        const bool cubic = m >= 1 && m <= kCount - 4;
        const _sVector3d a = path.getPoint(m);
        const _sVector3d want = cubic ? cubicAt(position) : a + (path.getPoint(m + 1) - a) * t;
        expectNear(path.getPointEx(position), want, 1e-4f,
                   (cubic ? "cubic at " : "straight at ") + std::to_string(position));
    }
}

// Worked wraps on four points: -0.5 becomes 3.5, halfway from (0, 8, 4) to (0, 0, 0), so (0, 4,
// 2); 5.25 becomes 1.25, a quarter of the way from (4, 0, 0) to (4, 8, 0), so (4, 2, 0).
TEST(PathPointByLerp, StraightBetweenTheTwoPointsAround)
{
    cPathUtil path;
    loadRecords(path, 'V', {vertex(0, 0, 0), vertex(4, 0, 0), vertex(4, 8, 0), vertex(0, 8, 4)});
    struct Case
    {
        const char* name;
        float position;
        _sVector3d want;
    } cases[] = {
        {"on point 1", 1.0f, {4, 0, 0}},          {"a quarter into segment 0", 0.25f, {1, 0, 0}},
        {"half into segment 1", 1.5f, {4, 4, 0}}, {"last point toward point 0", 3.5f, {0, 4, 2}},
        {"wrapped from below", -0.5f, {0, 4, 2}}, {"wrapped from above", 5.25f, {4, 2, 0}},
        {"NaN is point 0", kNaN, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a call that returns without writing its
        // result fails, also in the NaN case, whose answer is all zeros.
        _sVector3d got(-1, -1, -1);
        path.getPointByLerp(c.position, got);
        expectNear(got, c.want, 1e-5f, c.name);
    }
}

// ---- direction, fragment, distance ----------------------------------------------------------

TEST(PathDirection, SignOfTheTravelDirection)
{
    cPathUtil path;
    loadRecords(path, 'P',
                {vertex(0, 0, 0), vertex(10, 0, 0), vertex(10, 0, 10), vertex(0, 0, 10)});
    const _sVector3d plusX(1, 0, 0);
    const _sVector3d minusX(-1, 0, 0);
    const _sVector3d plusZ(0, 0, 1);
    struct Case
    {
        const char* name;
        unsigned long index;
        _sVector3d direction;
        bool wrapEnds;
        long want;
    } cases[] = {
        {"first point without wrap, against", 0, minusX, false, 1},
        {"last point without wrap, along", 3, plusZ * -1.0f, false, -1},
        {"first point with wrap, against", 0, minusX, true, -1},
        {"first point with wrap, along", 0, plusX, true, 1},
        {"last point with wrap toward point 0", 3, _sVector3d(0, 0, -1), true, 1},
        {"middle, along", 1, plusZ, false, 1},
        {"middle, against", 2, plusX, false, -1},
        {"middle, along the way back", 2, minusX, false, 1},
        {"perpendicular counts as against", 1, plusX, false, -1},
        {"index -1 in an unsigned word is the last point", static_cast<unsigned long>(-1L),
         _sVector3d(0, 0, -1), true, 1},
        {"index count wraps to point 0", 4, plusX, true, 1},
        {"index count is no end without wrap", 4, minusX, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path.getPathDirection(c.index, c.direction, c.wrapEnds), c.want) << c.name;
}

// The result is the length of the projection on the segment, neither clamped nor signed: 6 on a
// segment of length 4, and 1.5 for a position 1.5 behind the start. A caller that needs the side
// must find it out itself. Points 1 and 2 coincide, so segment 1 has no direction, and the answer
// must be 0 and not a NaN from dividing by its length.
TEST(PathFragment, DistanceFromThePointToTheFoot)
{
    cPathUtil path;
    loadRecords(path, 'P', {vertex(0, 0, 0), vertex(4, 0, 0), vertex(4, 0, 0), vertex(4, 0, 6)});
    struct Case
    {
        const char* name;
        _sVector3d position;
        long index;
        long span;
        float want;
    } cases[] = {
        {"on the segment", {1.5f, 0, 0}, 0, 1, 1.5f},
        {"off to the side", {2.5f, 3, -7}, 0, 1, 2.5f},
        {"past its end", {6, 0, 1}, 0, 1, 6.0f},
        {"behind the start gives the same as ahead", {-1.5f, 0, 0}, 0, 1, 1.5f},
        {"against the path", {4, 0, 2}, 3, -1, 4.0f},
        {"zero-length segment", {9, 9, 9}, 1, 1, 0.0f},
        {"wrapped index", {2, 0, 3}, -1, 1, std::sqrt(52.0f) / 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(path.getFragment(c.position, c.index, c.span), c.want, 1e-5f) << c.name;
}

TEST(PathDistance, SignedDistanceAlongThePath)
{
    cPathUtil path;
    // Segments of 2, 3, 5 and 7, then the closing one back to x = 0.
    loadRecords(path, 'P', alongX({0, 2, 5, 10, 17}));
    struct Case
    {
        const char* name;
        float x1;
        long segment1;
        float x2;
        long segment2;
        float want;
    } cases[] = {
        {"same segment, 0.5 ahead, cubed", 1.0f, 0, 0.5f, 0, 0.125f},
        {"same segment, 0.5 behind, cubed", 0.5f, 0, 1.0f, 0, -0.125f},
        {"same segment, 2 apart, as it is", 9.0f, 2, 7.0f, 2, 2.0f},
        {"next segment ahead", 3.0f, 1, 1.0f, 0, 2.0f},
        {"three segments behind", 0.5f, 0, 12.0f, 3, -11.5f},
        {"segment -1 is the closing one", 12.0f, -1, 11.0f, 3, 11.0f},
        {"the closing segment by its own index", 12.0f, 4, 11.0f, 3, 11.0f},
        {"segment count is segment 0", 1.5f, 5, 12.0f, 3, -10.5f},
        {"far indices end in one pass", 12.0f, LONG_MAX - (LONG_MAX % 5) - 2, 6.0f, LONG_MIN, 6.0f},
    };
    // In the last case the first index is two below a multiple of 5 and so segment 3, and LONG_MIN
    // wraps to segment 2: 12 - 6 is 6. Stepping by the count until the index is in range would
    // practically never end.
    for (const Case& c : cases) {
        const float got = path.calcDistance({c.x1, 0, 0}, {c.x2, 0, 0}, c.segment1, c.segment2);
        EXPECT_NEAR(got, c.want, 1e-5f) << c.name;
    }
}

// ---- nearest-segment search -----------------------------------------------------------------

TEST(PathSearch, NearestSegmentStart)
{
    cPathUtil line;
    loadRecords(line, 'P', alongX({0, 1, 2, 3, 4, 5, 6, 7}));
    // At x = 2.001 the next point is 7.999 away and the previous one 1.001, so segment 1 is chosen
    // although the position lies just past its end. The fraction then exceeds 1, and 1 + 1.001
    // still gives the right 2.001.
    cPathUtil bend; // point 3 lies far on, so point 1 is the nearer neighbour of point 2
    loadRecords(bend, 'P', alongX({0, 1, 2, 10, 20, 30}));
    // At x = 3.9 the nearest point is 1, and point 2 (3.7 away) beats point 0 (3.9 away), so
    // segment 1 starts at point 1 with the position 0.1 behind it. The fraction must be taken as
    // negative, 1 - 0.1 / 3.6 or about 0.972; taken unsigned it would land at 1.028.
    cPathUtil uneven; // segment 1 is shorter than segment 0
    loadRecords(uneven, 'P', alongX({0, 4, 7.6f, 11, 14, 17}));
    // The hint has to be near the position. From hint 0, points 2 and 3 are out of reach although
    // nearer to x = 3.4, so the start stays 1 and the fraction runs past the segment to 1 + 2.4.
    // LONG_MIN is a multiple of 8 and so also means point 0, from where 5.3 is reached backward
    // over the seam. A NaN fails each distance comparison, so no point is chosen and the answers
    // are -1 and 0.
    struct Case
    {
        const char* name;
        const cPathUtil* path;
        _sVector3d position;
        long hint;
        long span;
        long want;
        float wantPosition;
    } cases[] = {
        {"exactly on a point: no neighbour test", &bend, {2, 0, 0}, 2, 1, 2, 2.0f},
        {"a hair off it: the nearer neighbour starts the segment",
         &bend,
         {2.001f, 0.01f, 0},
         2,
         1,
         1,
         2.001f},
        {"ahead of the nearest point", &line, {3.2f, 0.5f, 0}, 3, 1, 3, 3.2f},
        {"behind the nearest point", &line, {2.8f, -0.5f, 0}, 3, 1, 2, 2.8f},
        {"against the path, ahead of the nearest point", &line, {3.2f, 0, 0.5f}, 3, -1, 4, 3.2f},
        {"against the path, behind the nearest point", &line, {2.8f, 0, 0}, 3, -1, 3, 2.8f},
        {"behind the start of the segment found: before its point",
         &uneven,
         {3.9f, 0.3f, 0},
         1,
         1,
         1,
         1.0f - 0.1f / 3.6f},
        {"only half the path is searched", &line, {3.4f, 0, 0}, 0, 1, 1, 1.0f + 2.4f},
        {"hint far above the count",
         &line,
         {5.3f, 0, 0},
         LONG_MAX - (LONG_MAX % 8) + 5,
         1,
         5,
         5.3f},
        {"hint far below 0", &line, {5.3f, 0, 0}, LONG_MIN, 1, 5, 5.3f},
        {"a span of LONG_MIN wraps to 0: no neighbour, no fraction",
         &line,
         {5.3f, 0, 0},
         5,
         LONG_MIN,
         5,
         5.0f},
        {"far away still finds the nearest point", &line, {5.0f, 2000.0f, 0}, 4, 1, 5, 5.0f},
        {"NaN finds none", &line, {kNaN, 0, 0}, 4, 1, -1, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.path->searchPoint(c.position, c.hint, c.span), c.want) << c.name;
        EXPECT_NEAR(c.path->searchPointEx(c.position, c.hint, c.span), c.wantPosition, 1e-4f)
            << c.name;
    }
}

// With a count of 0 there is nothing to wrap an index by, and a remainder by zero is undefined, so
// each query must test for the empty path before it normalizes. Only searchPoint() can tell the
// caller, with -1; the others answer zeros that a loaded path could give as well.
TEST(PathSearch, EmptyPathAnswersZeros)
{
    cPathUtil path;
    const _sVector3d at(1, 2, 3);
    EXPECT_EQ(path.getPoint(5), _sVector3d::zero);
    EXPECT_EQ(path.getU(-1), 0.0f);
    EXPECT_EQ(path.getV(0), 0.0f);
    const PATH_VERTEX none = path.getVertex(3);
    const PATH_VERTEX zero = {};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof(none)), 0);
    EXPECT_EQ(path.getPointEx(2.5f), _sVector3d::zero);
    // Preset to nonzero values: the function must overwrite its result on an empty path too and
    // not leave it as it was.
    _sVector3d lerp(9, 9, 9);
    path.getPointByLerp(1.5f, lerp);
    EXPECT_EQ(lerp, _sVector3d::zero);
    EXPECT_EQ(path.getFragment(at, 1, 1), 0.0f);
    EXPECT_EQ(path.calcDistance(at, at, 1, 2), 0.0f);
    EXPECT_EQ(path.searchPoint(at, 0, 1), -1);
    EXPECT_EQ(path.searchPointEx(at, 0, 1), 0.0f);
}

// ---- agreement with brute force at random positions -----------------------------------------

// The nearest point of the whole polyline, closing segment included: its segment and the
// fraction along it, in double precision.
struct Nearest
{
    // Segment i runs from point i to point i + 1, and the last index is the closing segment. The
    // fraction is clamped to 0 to 1, so a corner has two names, the end of one segment and the
    // start of the next; positions are therefore compared as segment + fraction.
    long segment;
    double fraction;
    double distance;
};

// An independent answer to compare the path with: it looks at each point and segment without a
// hint, in double precision, and calls nothing of cPathUtil.
struct Reference
{
    std::vector<PATH_VERTEX> points;
    // Holds one entry per point, the last being the length of the open path. The closing segment
    // has no entry of its own; arcAt() adds its part from segmentLength().
    std::vector<double> arc; // arc[i]: length along the path from point 0 to point i

    explicit Reference(std::vector<PATH_VERTEX> records) : points(std::move(records))
    {
        arc.push_back(0);
        for (size_t i = 0; i + 1 < points.size(); ++i)
            arc.push_back(arc.back() + segmentLength(long(i)));
    }
    long n() const { return long(points.size()); }
    // Wraps like the path does, so callers may pass -1 for the last point or n() for point 0 when
    // they need a neighbour.
    const PATH_VERTEX& at(long i) const { return points[size_t(((i % n()) + n()) % n())]; }
    double segmentLength(long i) const
    {
        const PATH_VERTEX& a = at(i);
        const PATH_VERTEX& b = at(i + 1);
        return std::hypot(double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z);
    }
    long nearestPoint(const _sVector3d& p) const
    {
        long best = 0;
        double bestDistance = 1e300;
        for (long i = 0; i < n(); ++i) {
            const double d =
                std::hypot(p.x - double(at(i).x), p.y - double(at(i).y), p.z - double(at(i).z));
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    Nearest nearestOnPath(const _sVector3d& p) const
    {
        Nearest best{0, 0, 1e300};
        for (long i = 0; i < n(); ++i) {
            const PATH_VERTEX& a = at(i);
            const PATH_VERTEX& b = at(i + 1);
            const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            const double w[3] = {p.x - double(a.x), p.y - double(a.y), p.z - double(a.z)};
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // A segment of zero length has no direction to project on, so its start point stands
            // for it.
            double u = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
            u = std::clamp(u, 0.0, 1.0);
            const double distance = std::hypot(w[0] - u * d[0], w[1] - u * d[1], w[2] - u * d[2]);
            // The strict comparison keeps the first segment of a tie, so at a shared corner the
            // lower index wins.
            if (distance < best.distance)
                best = {i, u, distance};
        }
        return best;
    }
    // Along the path from point 0, in path order (the closing segment after the last point).
    double arcAt(const Nearest& at) const
    {
        return arc[size_t(at.segment)] + at.fraction * segmentLength(at.segment);
    }
    // The difference of two path positions taken the short way round.
    double wrappedDifference(double a, double b) const
    {
        // Without this the two sides of the seam would look a whole lap apart: 399.9 and 0.1 on
        // 400 points differ by 399.8, which becomes -0.2.
        double d = std::fmod(a - b, double(n()));
        if (d > n() / 2.0)
            d -= n();
        if (d < -n() / 2.0)
            d += n();
        return d;
    }
};

// A position near the curve: a point on the polyline moved sideways and up by up to a metre.
_sVector3d nearCurve(const cPathUtil& path, float position, std::mt19937& random)
{
    std::uniform_real_distribution<float> side(-1.0f, 1.0f);
    _sVector3d base;
    path.getPointByLerp(position, base);
    // Normalized before it is cut to a whole number, so k is the segment on which getPointByLerp()
    // placed the base point, also for positions outside the path.
    const long k = long(path.normalizePosition(position));
    _sVector3d along = path.getPoint(k + 1) - path.getPoint(k);
    // The cross product with the up axis is horizontal and at right angles to the segment, so the
    // sideways shift does not move the position along it. Sideways it goes up to 1 m, upward or
    // downward up to 0.5 m.
    const _sVector3d across = along.cross(_sVector3d::unitPY).normalized();
    // One draw at a time: two draws in one expression come in whichever order the compiler
    // picks, and the trials would differ between compilers.
    const float up = 0.5f * side(random);
    const float sideways = side(random);
    return base + across * sideways + _sVector3d::unitPY * up;
}

// The greatest distances between the path's answers and brute force, in index units and metres.
struct Worst
{
    // Kept for the line printed at the end, which shows how much of each tolerance is used up. The
    // checks themselves are made in each trial.
    double searchPointEx = 0;
    double calcDistance = 0;
    double pointExOffPath = 0;
    double pointExPosition = 0;
};

TEST(PathAgreement, SearchDistanceAndSmoothPointsMatchBruteForceNearACurve)
{
    // 1.3 to 6.8 m between points, neighbours within 5% of each other, a least curvature
    // radius near 50 m: offsets of about a metre keep every position's nearest point of the
    // polyline on a segment next to its nearest path point. The search projects on the line of
    // the segment it picks, which near a point is off the true foot by about offset x turn
    // angle / spacing; 1500 positions stay within 0.007 of an index and 0.03 m of arc length
    // (taking the fraction unsigned would miss by up to 0.035 and 0.16 m).
    constexpr int kCount = 400;
    constexpr int kTrials = 1500;
    constexpr double kSearchTolerance = 0.012;  // index units
    constexpr double kDistanceTolerance = 0.05; // metres, over up to 1.6 km of summed segments
    constexpr double kSagittaTolerance = 0.05;  // metres off the polyline inside a segment
    constexpr double kPointExTolerance = 0.008; // index units
    const Reference reference(path_files::loopCurve(kCount, 11));
    for (uint8_t kind : {cPathUtil::kKIND_POINT, cPathUtil::kKIND_VERTEX}) {
        cPathUtil path;
        loadRecords(path, kind, reference.points);
        // Seeded with the kind byte, so a run can be repeated trial by trial, while the two kinds
        // get different positions.
        std::mt19937 random(kind);
        std::uniform_real_distribution<float> anywhere(0.0f, float(kCount));
        // Up to 50 of 400 points off. The search covers only half the path, about 100 points
        // either way, so a much wider offset could leave the true nearest point out of its reach
        // and the comparison with brute force would no longer be fair.
        std::uniform_int_distribution<long> hintOffset(-kCount / 8, kCount / 8);
        Worst worst;
        for (int trial = 0; trial < kTrials; ++trial) {
            const _sVector3d p1 = nearCurve(path, anywhere(random), random);
            const _sVector3d p2 = nearCurve(path, anywhere(random), random);
            const long nearest1 = reference.nearestPoint(p1);
            // Not wrapped on purpose of the sum: near the seam the hint may be negative or beyond
            // the count, and the search has to normalize it.
            const long hint1 = nearest1 + hintOffset(random);
            const long hint2 = reference.nearestPoint(p2) + hintOffset(random);
            const std::string what =
                std::string("kind ") + char(kind) + ", trial " + std::to_string(trial);

            // The segment start: the nearest point, or the one before it in the travel
            // direction when the position lies on that side.
            const long forward = path.searchPoint(p1, hint1, 1);
            const double toNext = std::hypot(p1.x - double(reference.at(nearest1 + 1).x),
                                             p1.y - double(reference.at(nearest1 + 1).y),
                                             p1.z - double(reference.at(nearest1 + 1).z));
            const double toPrevious = std::hypot(p1.x - double(reference.at(nearest1 - 1).x),
                                                 p1.y - double(reference.at(nearest1 - 1).y),
                                                 p1.z - double(reference.at(nearest1 - 1).z));
            // Mirrors the rule of the search: only a strictly nearer previous point moves the
            // start back, and at a tie the nearest point keeps it. Normalized because the point
            // before point 0 is the last one.
            const long wantForward =
                toNext > toPrevious ? path.normalizeIndex(nearest1 - 1) : nearest1;
            ASSERT_EQ(forward, wantForward) << what;
            // Travelling the other way, the same segment starts at its other end, one index
            // further on.
            ASSERT_EQ(path.searchPoint(p1, hint1, -1), path.normalizeIndex(forward + 1)) << what;

            // The fractional position, either way of travel.
            const Nearest truth1 = reference.nearestOnPath(p1);
            const double truePosition1 = double(truth1.segment) + truth1.fraction;
            for (long span : {1L, -1L}) {
                const float got = path.searchPointEx(p1, hint1, span);
                ASSERT_GE(got, 0.0f) << what;
                // The upper bound is exclusive: a foot just before point 0 must come back as a
                // position just under 400, and one that rounds up to 400 as 0.
                ASSERT_LT(got, float(kCount)) << what;
                const double off = std::fabs(reference.wrappedDifference(got, truePosition1));
                worst.searchPointEx = std::max(worst.searchPointEx, off);
                EXPECT_LT(off, kSearchTolerance)
                    << what << ", span " << span << ": found " << got << ", nearest "
                    << truePosition1 << " at " << truth1.distance << " m, nearest point "
                    << nearest1;
            }

            // The distance along the path between two positions on different segments.
            const long segment2 = path.searchPoint(p2, hint2, 1);
            // Two positions on one segment are left out because calcDistance() cubes a short gap
            // there, so its answer would not be the arc length that brute force gives.
            if (segment2 != forward) {
                const Nearest truth2 = reference.nearestOnPath(p2);
                // A plain difference with no wrapping, since calcDistance() too measures in path
                // order from point 0 and can return nearly a whole lap for two positions on either
                // side of the seam.
                const double want = reference.arcAt(truth1) - reference.arcAt(truth2);
                const double off = std::fabs(path.calcDistance(p1, p2, forward, segment2) - want);
                worst.calcDistance = std::max(worst.calcDistance, off);
                EXPECT_LT(off, kDistanceTolerance) << what;
            }

            // The smooth point at a position lies on the polyline but for a segment's sagitta,
            // and brute force finds it at that position.
            const float position = anywhere(random);
            const _sVector3d smooth = path.getPointEx(position);
            const Nearest foot = reference.nearestOnPath(smooth);
            worst.pointExOffPath = std::max(worst.pointExOffPath, foot.distance);
            EXPECT_LT(foot.distance, kSagittaTolerance) << what;
            // Near position 0 the foot may fall on the closing segment, at 399.99 for instance, so
            // this difference has to be taken round the seam as well.
            const double back = std::fabs(
                reference.wrappedDifference(double(foot.segment) + foot.fraction, position));
            worst.pointExPosition = std::max(worst.pointExPosition, back);
            EXPECT_LT(back, kPointExTolerance) << what;
        }
        std::printf("kind %c: worst searchPointEx %.5f, calcDistance %.5f m, getPointEx %.5f m "
                    "off the path and %.5f off its position\n",
                    kind, worst.searchPointEx, worst.calcDistance, worst.pointExOffPath,
                    worst.pointExPosition);
    }
}

// ---- fuzz seeds ------------------------------------------------------------------------------

struct Seed
{
    std::string name;
    Bytes bytes;
    // Whether loadFromMemory() must accept the bytes; checked for each seed by the corpus test.
    bool reads;
};

// Seed records from exact arithmetic only, so that every machine makes the same bytes.
std::vector<PATH_VERTEX> octagon()
{
    const float xs[8] = {20, 14, 0, -14, -20, -14, 0, 14};
    const float zs[8] = {0, 14, 20, 14, 0, -14, -20, -14};
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(vertex(xs[i], float(i % 3), zs[i], float(i % 2)));
    return out;
}

// Each value is a small multiple of 1/8, which float holds exactly. The ends lie about 27 units
// apart, so the path is open, and all twelve floats of a vertex record are set by the loop, though
// some of them to zero.
std::vector<PATH_VERTEX> staircase()
{
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < 9; ++i) {
        PATH_VERTEX v = vertex(2.5f * float(i), 0.25f * float(i * i), float(i / 3) * 4.0f, 0.5f);
        for (int k = 0; k < 3; ++k)
            v.userA[k] = float(i + k) * 0.125f;
        v.V = float(i) / 8.0f;
        for (int k = 0; k < 4; ++k)
            v.userB[k] = float(k * 90 - i);
        out.push_back(v);
    }
    return out;
}

// Loading checks the header and sizes, not the coordinates, so the accepted seeds include
// coincident points, NaN and infinities. 1e38 is still a finite float, but its square is not, so
// distances computed from it in float overflow to infinity.
std::vector<Seed> corpusSeeds()
{
    std::vector<Seed> seeds = {
        {"points_closed", pathFile('P', octagon()), true},
        {"vertices_open", pathFile('V', staircase()), true},
        {"two_points", pathFile('P', alongX({0, 3})), true},
        {"zero_length_segments",
         pathFile('P', {vertex(1, 1, 1), vertex(1, 1, 1), vertex(1, 1, 1), vertex(4, 1, 1)}), true},
        {"non_finite_points",
         pathFile('V', {vertex(kNaN, 0, 0), vertex(kInf, 1, 0), vertex(0, -kInf, 2),
                        vertex(1e38f, -1e38f, 1e38f)}),
         true},
    };
    // The list is a temporary that lives until the loop ends, and nothing else uses it, so the
    // bytes can be moved out of each case.
    for (RefusedCase& c : refusedCases()) {
        std::string name = c.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-')
                ch = '_';
        // For example "kind lower-case p" becomes "refused_kind_lower_case_p".
        seeds.push_back({"refused_" + name, std::move(c.bytes), false});
    }
    return seeds;
}

// The seeds of fuzz/corpus/path_file are what this test makes; with RC_WRITE_APP_CORPUS set it
// writes them anew.
TEST(PathCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    const std::vector<Seed> made = corpusSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("path_file"), made,
                             {.rewriteVariable = "RC_WRITE_APP_CORPUS"});
    // Ties each seed to its purpose: if the loader's rules change so that a refused file is
    // accepted, or the reverse, this fails even when the stored bytes still match.
    for (const Seed& s : made) {
        cPathUtil path;
        EXPECT_EQ(path.loadFromMemory(s.bytes.data(), s.bytes.size()), s.reads) << s.name;
    }
}

} // namespace path_test
