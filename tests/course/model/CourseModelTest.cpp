// The course-object pieces that need no GL: the visibility file's reader and writer, the stretch
// an eye is on, the wall strip's runs, placement matrices, bone inverses, sort ranks, matrix
// sharing, the six occlusion views and the draw-mode prefixes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "course/model/CourseModelHelpers.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cOcclusionRender.h"
#include "course/model/cPathObject.h"
#include "course/model/cPathWall.h"
#include "course/model/cVisibleManager.h"

namespace {

using _sSerial::_sMatrix34;
using V = _sSerial::_sVector3d;

// ---- Visibility file ----

std::string good()
{
    // Point 1 gets no list, so the file carries two lists for three points. The ids 2, 0 stand
    // unsorted, so a reader or writer that sorts them fails the round trip.
    cVisibleManager::Lists lists;
    lists[0] = {2, 0};
    lists[2] = {1};
    return cVisibleManager::build(242, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, lists);
}

// Offsets used on good() follow from its layout: key at 0, N at 4, points from 8 to 43, M at 44,
// first list index at 48, its id count at 52. A layout change moves them all.
void patch32(std::string& bytes, size_t at, uint32_t value)
{
    nuvo::storeLE<uint32_t>(&bytes[at], value);
}

bool parses(const std::string& bytes, uint32_t key = 242, size_t candidates = 3)
{
    std::vector<V> points;
    cVisibleManager::Lists lists;
    return cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), key,
                                  candidates, &points, &lists);
}

TEST(VisibilityFile, ReadsBackWhatItWrites)
{
    const std::string bytes = good();
    // key, N, 3 points, M, (0, 2, 2 ids), (2, 1, 1 id)
    EXPECT_EQ(bytes.size(), 4u + 4 + 36 + 4 + 12 + 10);
    std::vector<V> points;
    cVisibleManager::Lists lists;
    ASSERT_TRUE(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size(), 242, 3, &points, &lists));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].y, 5.0f);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], (std::vector<uint16_t>{2, 0}));
    EXPECT_EQ(lists[2], (std::vector<uint16_t>{1}));
}

// The key is 242 plus the low byte of step - 4, shifted up 16 bits. Step 3 gives -1, which wraps
// to 255; step 260 gives 256, which wraps to 0 and shares its key with step 4.
TEST(VisibilityFile, KeysFollowTheStep)
{
    EXPECT_EQ(cVisibleManager::keyOf(4), 242u);
    EXPECT_EQ(cVisibleManager::keyOf(5), 242u + 65536u);
    EXPECT_EQ(cVisibleManager::keyOf(3), 242u + 255u * 65536u);
    EXPECT_EQ(cVisibleManager::keyOf(260), 242u);
}

TEST(VisibilityFile, RefusesDamagedFiles)
{
    const std::string bytes = good();
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t key;
        size_t candidates;
    };
    // Each patched copy has one wrong field. hugeM times the 8 bytes of a list header is 2^33,
    // which is 0 in 32 bits, so a size check in 32-bit arithmetic would let it pass. idHigh keeps
    // the good bytes; its case lowers the candidate count to 2, which puts id 2 out of range.
    std::string hugeN = bytes, hugeM = bytes, hugeK = bytes, indexN = bytes, idHigh = bytes;
    patch32(hugeN, 4, 0xFFFFFFFFu);
    patch32(hugeM, 44, 0x40000000u);
    patch32(hugeK, 52, 0x7FFFFFFFu);
    patch32(indexN, 48, 3); // list index equal to N
    const Case cases[] = {
        {"empty", "", 242, 3},
        {"key only", bytes.substr(0, 4), 242, 3},
        {"key 243", bytes, 243, 3},
        {"truncated in the points", bytes.substr(0, 20), 242, 3},
        {"truncated in a list", bytes.substr(0, bytes.size() - 1), 242, 3},
        {"trailing byte", bytes + '\0', 242, 3},
        {"point count beyond the file", hugeN, 242, 3},
        {"list count beyond the file", hugeM, 242, 3},
        {"id count beyond the file", hugeK, 242, 3},
        {"list index not below N", indexN, 242, 3},
        {"id not below the candidate count", idHigh, 242, 2},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(parses(c.bytes, c.key, c.candidates)) << c.name;
    EXPECT_TRUE(parses(bytes)) << "the good file";
}

TEST(VisibilityFile, ARepeatedIndexKeepsTheFirstList)
{
    cVisibleManager::Lists one;
    one[1] = {0};
    std::string bytes = cVisibleManager::build(242, {{0, 0, 0}, {1, 0, 0}}, one);
    // A second list for index 1: M = 2, then (1, 1, id 1).
    patch32(bytes, 4 + 4 + 24, 2);
    // Ten bytes hold index, count and one 16-bit id. Id 1 is below the candidate count 2 given to
    // parse, so the repeated index is the only oddity: the second list must be read without error
    // and then dropped.
    std::string extra(10, '\0');
    nuvo::storeLE<uint32_t>(&extra[0], 1);
    nuvo::storeLE<uint32_t>(&extra[4], 1);
    nuvo::storeLE<uint16_t>(&extra[8], 1);
    bytes += extra;
    std::vector<V> points;
    cVisibleManager::Lists lists;
    ASSERT_TRUE(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size(), 242, 2, &points, &lists));
    EXPECT_EQ(lists[1], (std::vector<uint16_t>{0}));
}

// ---- The stretch an eye is on ----

TEST(VisibleSegment, NearestPointNotAboveTheEyeThenItsNeighbours)
{
    // The nearest point is paired with its closer neighbour, and the stretch is named after the
    // earlier of the two. At x = 19 point 2 is nearest; point 1 is 9 away along x and point 3 is
    // 11, so the answer is 1. In the last case points 1 and 3 are equally far, and the tie goes to
    // the successor, giving 0.
    const std::vector<V> points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    struct Case
    {
        const char* name;
        V eye;
        uint32_t segment;
    } const cases[] = {
        {"just past point 1: its own stretch", {11, 3, 0}, 1},
        {"just before point 2: the stretch from 1", {19, 3, 0}, 1},
        {"before point 0, the successor nearer than the last point", {-1, 3, 0}, 0},
        {"below every point: point 0 counts", {20, -50, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cVisibleManager::segmentOf(points, c.eye), c.segment) << c.name;
    // Points above the eye are passed over: beside raised point 2 the nearest is point 3 (its
    // successor, point 0, is not farther than the raised predecessor).
    const std::vector<V> raised = {{0, 0, 0}, {10, 0, 0}, {20, 100, 0}, {30, 0, 0}};
    // Point 3 is 9 away along x; its successor, point 0, is about 21 away and raised point 2 about
    // 97, so the stretch starts at 3 itself.
    EXPECT_EQ(cVisibleManager::segmentOf(raised, {21, 3, 0}), 3u);
    const std::vector<V> flat = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    EXPECT_EQ(cVisibleManager::segmentOf(flat, {21, 3, 0}), 2u);
    // On a closed ring the last point's successor is point 0: just before point 0 the stretch
    // is the closing one.
    const std::vector<V> ring = {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}};
    // Squared distances to the neighbours of point 0 are 121 + 9 + 81 = 211 for point 1 and 81 + 9
    // + 81 = 171 for point 3, so the predecessor wins.
    EXPECT_EQ(cVisibleManager::segmentOf(ring, {-1, 3, 1}), 3u);
}

TEST(VisibleSegment, SelectionFlagsTheListsIdsBelowTheBound)
{
    cVisibleManager manager;
    manager.avPoint = {{0, 0, 0}, {10, 0, 0}};
    // All flags start at 1, so the zeros expected below prove that old flags are cleared first. Id
    // 3 would fit abFlag but is not below the bound 2, so it is skipped.
    manager.abFlag.assign(4, 1);
    manager.mapList[0] = {3, 1, 0};
    EXPECT_EQ(manager.selectSegment({1, 3, 0}, 2), 0);
    EXPECT_EQ(manager.abFlag, (std::vector<uint8_t>{1, 1, 0, 0}));
    cVisibleManager none;
    EXPECT_EQ(none.selectSegment({0, 0, 0}, 10), -1);
}

// ---- Wall strip ----

std::vector<V> line(int n, float spacing, float z, float x0 = 0.0f)
{
    std::vector<V> out;
    for (int i = 0; i < n; ++i)
        out.push_back({x0 + spacing * float(i), 0.0f, z});
    return out;
}

// The last point stops one step short of the first, so the ring holds no duplicate and the strip
// code must add the closing point itself.
std::vector<V> circle(int n, float radius)
{
    std::vector<V> out;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        out.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    return out;
}

TEST(PathWall, ALoopGivesOneClosedRunPerSide)
{
    // 60 points 5 units apart on each side of a ring of radius ~48.
    const int n = 60;
    const float r = 5.0f * float(n) / 6.2831853f;
    std::vector<V> sides = circle(n, r + 6.0f);
    const std::vector<V> inner = circle(n, r - 6.0f);
    sides.insert(sides.end(), inner.begin(), inner.end());
    std::vector<_sSerial::_sVertexP> strip;
    cPathWall::appendStrip(sides, circle(n, r), strip);
    // Each point gives a low and a high vertex. A closed run has n + 1 points and two repeated end
    // vertices: 2 * 61 + 2 = 124 per side, 248 in all.
    EXPECT_EQ(strip.size(), size_t(2 * (2 * (n + 1) + 2)));
    // The run's first vertex is repeated low, the last high.
    EXPECT_EQ(strip[0].position.y, -30.0f);
    EXPECT_EQ(strip[1].position.y, -30.0f);
    EXPECT_EQ(strip[2].position.y, 80.0f);
}

TEST(PathWall, RunsBreakAtWideGapsAndGapsAcrossTheCentreLine)
{
    const std::vector<V> centre = line(200, 2.0f, 0.0f);
    struct Case
    {
        const char* name;
        std::vector<V> side;
        size_t vertices;
    };
    // An open road whose ends lie far apart: the closing point is dropped.
    std::vector<V> gap250 = line(5, 5.0f, 8.0f);
    for (const V& p : line(5, 5.0f, 8.0f, 270.0f))
        gap250.push_back(p);
    const std::vector<V> clear = {{100, 0, 30}, {110, 0, 30}, {150, 0, 30}, {160, 0, 30}};
    // A run of p points gives 2 * p + 2 vertices. Ten points 5 apart span 45 and close, so 11
    // count; fifty span 245 and stay open, so 50 count. In the last case even the 60-unit way back
    // to the first point is kept, which makes five.
    const Case cases[] = {
        {"an open road whose ends lie 245 apart", line(50, 5.0f, 8.0f), 2 * 50 + 2},
        {"a road whose ends lie 45 apart closes", line(10, 5.0f, 8.0f), 2 * 11 + 2},
        {"250 units apart", gap250, 2 * (2 * 5 + 2)},
        {"a single point", {{10, 0, 8}}, 0},
        {"40- and 60-unit gaps far from the centre line", clear, 2 * 5 + 2},
    };
    for (const Case& c : cases) {
        std::vector<_sSerial::_sVertexP> strip;
        cPathWall::appendStrip(c.side, centre, strip);
        EXPECT_EQ(strip.size(), c.vertices) << c.name;
    }
    // A 50-unit gap whose line passes within sqrt(10) of a centre point ends the run (two single
    // points: no run); the same gap far from the centre line does not.
    cPathWall::Side side;
    // The side entries point into this vector, so it must outlive them and not be resized. Each
    // entry's number is the index of the centre point beside it: 50 * 2 = 100 and 75 * 2 = 150.
    const std::vector<V> near = {{100, 0, 8}, {150, 0, 8}};
    side.push_back({50, &near[0]});
    side.push_back({75, &near[1]});
    std::vector<V> centreLine = line(200, 2.0f, 0.0f);
    centreLine[62] = {125, 0, 6.5f}; // a centre point within sqrt(10) of the gap
    // The moved centre point is 8 - 6.5 = 1.5 from the gap's line. On the straight centre line the
    // distance is 8, so there the two points stay one run.
    EXPECT_TRUE(cPathWall::cutRuns(side, centreLine).empty());
    EXPECT_EQ(cPathWall::cutRuns(side, centre).size(), 1u);
}

TEST(PathWall, PointsOnTheCentreDirectionGoToSideZero)
{
    // The point at x = 30 is nearest to the last centre point, at x = 18. All centre points lie on
    // z = 0, so whichever neighbour gives the direction, the point is on neither side.
    const std::vector<V> centre = line(10, 2.0f, 0.0f);
    struct Case
    {
        const char* name;
        V point;
        int side;
    } const cases[] = {
        {"left of a road along +x", {4, 0, 5}, 1},
        {"right of it", {4, 0, -5}, 0},
        {"on the line through the nearest point and the next", {30, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cPathWall::sideOf(c.point, centre), c.side) << c.name;
}

// ---- Placement, inverses, ranks, matrices ----

TEST(CourseModelHelpers, CreateMatrixColumns)
{
    // The x axis is up cross d: (1, 0, 0) gives (0, 0, -1). A vertical d has no such product, so x
    // and y become zero vectors. The z axis is d as given, not normalised, hence (0, 2, 0) in the
    // last case.
    struct Case
    {
        V d, p, x, y;
    } const cases[] = {
        {{0, 0, 1}, {5, 0, 2}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 2, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const _sMatrix34 m = cPathObject::cPathModelAttr::createMatrix(c.d, c.p);
        const V x{m.m[0][0], m.m[1][0], m.m[2][0]}, y{m.m[0][1], m.m[1][1], m.m[2][1]};
        const V z{m.m[0][2], m.m[1][2], m.m[2][2]};
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.d);
        EXPECT_EQ(m.getTranslation(), c.p);
    }
}

TEST(CourseModelHelpers, BoneInverses)
{
    EXPECT_EQ(inverseDefaultMatrix(_sMatrix34::unit), _sMatrix34::unit);
    _sMatrix34 moved = _sMatrix34::unit;
    moved.setTranslation({3, 4, 5});
    EXPECT_EQ(inverseDefaultMatrix(moved).getTranslation(), (V{-3, -4, -5}));
    // A zero on the diagonal leaves no true inverse; the result is then the unit rotation with the
    // translation negated.
    _sMatrix34 flat = _sMatrix34::unit;
    flat.m[1][1] = 0.0f; // singular
    flat.setTranslation({1, 2, 3});
    const _sMatrix34 inverse = inverseDefaultMatrix(flat);
    EXPECT_EQ(inverse.m[1][1], 1.0f);
    EXPECT_EQ(inverse.getTranslation(), (V{-1, -2, -3}));
}

TEST(CourseModelHelpers, SortRanksFollowTheSetOrder)
{
    sShapeHeaderArray headers;
    cSortStateDB::sSortState a{"bg", "rock", 64, "", 0};
    cSortStateDB::sSortState b{"bg", "grass", 16, "", 0};
    cSortStateDB::sSortState c{"bgV", "grass", 16, "", 0};
    headers.setSortState = {a, b, c};
    // Smaller textures first, then names.
    EXPECT_EQ(headers.rankOf(b), 0u);
    EXPECT_EQ(headers.rankOf(c), 1u);
    EXPECT_EQ(headers.rankOf(a), 2u);
    // The sizes are not compared when the rank is looked up; an unknown key ranks last.
    EXPECT_EQ(headers.rankOf({"bg", "rock", 1, "", 0}), 2u);
    // Three states are stored, so an unknown key gets 3, one past the last real rank.
    EXPECT_EQ(headers.rankOf({"water", "", 0, "", 0}), 3u);
}

TEST(CourseModelHelpers, EqualMatricesAreShared)
{
    cMatrixArray matrices;
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({1, 0, 0});
    _sSerial::_sMatrix34* first = matrices.findOrAdd(m);
    EXPECT_EQ(matrices.findOrAdd(m), first);
    EXPECT_NE(matrices.findOrAdd(_sMatrix34::unit), first);
    // Null slots are passed over by the search and by the destructor.
    matrices.aMatrix.insert(matrices.aMatrix.begin(), nullptr);
    EXPECT_EQ(matrices.findOrAdd(m), first);
    EXPECT_EQ(matrices.aMatrix.size(), 3u);
}

TEST(CourseModelHelpers, CopiedStandardModelsMoveOnTheirOwn)
{
    cStandardModel source;
    _sMatrix34 m = _sMatrix34::unit;
    m.setTranslation({2, 0, 0});
    source.setWorldMatrix(m);
    cStandardModel copy(source);
    EXPECT_EQ(copy.mWorld, m);
    m.setTranslation({9, 9, 9});
    copy.setWorldMatrix(m);
    EXPECT_EQ(source.mWorld.getTranslation(), (V{2, 0, 0}));
}

TEST(CourseModelHelpers, CopiedCourseModelsShareTheirMatrix)
{
    // entryWorldMatrix keeps the address and not the values, so this matrix must outlive the
    // source and both copies.
    _sMatrix34 shared = _sMatrix34::unit;
    cCourseObjectEx::sModel source;
    source.uId = 7;
    source.model.entryWorldMatrix(&shared);
    const cCourseObjectEx::sModel a(source), b(source);
    EXPECT_EQ(a.uId, 7u);
    EXPECT_EQ(a.model.getWorldMatrix(), &shared);
    EXPECT_EQ(b.model.getWorldMatrix(), &shared);
}

TEST(CourseObjects, DrawModesHidePrefixes)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::kDRAW_MODE_0), Names{});
    EXPECT_EQ(cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::kDRAW_MODE_1),
              (Names{"makersign_", "downhill_", "hillclimb_"}));
    EXPECT_EQ(cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::kDRAW_MODE_2),
              Names{"downhill_"});
    EXPECT_EQ(cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::kDRAW_MODE_3),
              Names{"hillclimb_"});
    EXPECT_EQ(cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::DRAW_MODE(7)), Names{});
}

TEST(CourseObjects, ObjectBoxesSpanTheirLevelZeroModels)
{
    cCourseObjectEx::sObject object;
    // Without models the size must come out as zero, not as the inverted extremes a minimum and
    // maximum search would start from.
    object.createAABBox();
    EXPECT_EQ(object.box.vSize, (V{0, 0, 0}));
    object.aModel[0].resize(2);
    object.aModel[0][0].box = {{0, 0, 0}, {2, 2, 2}};
    object.aModel[0][1].box = {{10, 0, 0}, {2, 4, 2}};
    // Along x the boxes cover -1 to 1 and 9 to 11, together -1 to 11: centre 5, size 12. Along y
    // the taller one gives -2 to 2.
    object.createAABBox();
    EXPECT_EQ(object.box.vCenter, (V{5, 0, 0}));
    EXPECT_EQ(object.box.vSize, (V{12, 4, 2}));
}

TEST(CourseObjects, VisibilitySetUpsQueueInOrder)
{
    cCourseObjectEx set;
    cPathUtil* sides[2] = {nullptr, nullptr};
    // The call only queues its arguments; the managers are built while polling. The array of side
    // paths is kept by address, so it has to stay alive until createPolling returns true.
    set.initializeVisibleManager(nullptr, sides, "a", "b", nullptr, nullptr);
    set.initializeVisibleManager(nullptr, nullptr, "c", "c", nullptr, nullptr);
    ASSERT_EQ(set.aVisibleArgs.size(), 2u);
    EXPECT_EQ(set.aVisibleArgs[0].aArgs[0].strPath, "a");
    EXPECT_EQ(set.aVisibleArgs[0].aArgs[1].strPath, "b");
    EXPECT_EQ(set.aVisibleArgs[0].aArgs[2].strPath, "a");
    EXPECT_EQ(set.aVisibleArgs[0].aArgs[0].ppSidePath, nullptr);
    EXPECT_EQ(set.aVisibleArgs[0].aArgs[2].ppSidePath, sides);
    // Without a centre path or a database the managers take no points and count as complete.
    for (int step = 0; step < 2; ++step)
        EXPECT_FALSE(set.createPolling());
    EXPECT_TRUE(set.createPolling());
    EXPECT_TRUE(set.aVisible[0].avPoint.empty());
}

// ---- Occlusion views ----

TEST(OcclusionViews, SixViewsAroundTheSamplePoint)
{
    // Forward is the normalised way to the next point, here (1, 0, 0), and the side axis is up
    // cross forward, (0, 0, -1). Eyes 0 and 1 sit 3 up and 1.5 along that axis either way; view 4
    // looks along it from the middle.
    V eyes[6], dirs[6];
    cOcclusionRender::views({0, 0, 0}, {10, 0, 0}, eyes, dirs);
    EXPECT_EQ(dirs[0], (V{1, 0, 0}));
    EXPECT_EQ(dirs[2], (V{-1, 0, 0}));
    EXPECT_EQ(dirs[4], (V{0, 0, -1}));
    EXPECT_EQ(eyes[4], (V{0, 3, 0}));
    EXPECT_EQ(eyes[0], (V{0, 3, -1.5f}));
    EXPECT_EQ(eyes[1], (V{0, 3, 1.5f}));
    // A next point straight above looks along +z with the side points at x +- 1.5.
    cOcclusionRender::views({0, 0, 0}, {0, 5, 0}, eyes, dirs);
    // A vertical step leaves up cross forward at zero, so +z stands in as forward and the side
    // axis becomes (1, 0, 0).
    EXPECT_EQ(dirs[0], (V{0, 0, 1}));
    EXPECT_EQ(eyes[0], (V{1.5f, 3, 0}));
    EXPECT_EQ(eyes[1], (V{-1.5f, 3, 0}));
}

} // namespace
