// The road solver over small generated roads: loading and refusing images, the area search and
// its hint order, the triangle walk and its bound, the patch height and normal, wall walks with
// the one-way barrier kinds, and the failure codes.
#include "course/RoadSolver.h"
#include "tests/course/RoadFixtures.h"
#include "tools/coursegen/road/RoadFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace roadsolvertest {
namespace {

using namespace roadfixture;

GridSpec smallGrid()
{
    return GridSpec{};
}

// One mesh serves the loading, road and no-wall tests: 200 triangles and two areas, with the
// covering areas told to start their walks at triangle 0.
RoadMesh coveredGrid(const GridSpec& spec = smallGrid())
{
    RoadMesh mesh = grid(spec);
    coverGrid(mesh, spec, 0);
    return mesh;
}

// Runs first in its own process (one CTest test per suite): no road has been set.
TEST(RoadSolverBeforeAnyRoad, QueriesFailWithTheWalkCode)
{
    // The current road is null only until the first load. Even a refused load leaves an empty road
    // behind, and queries on that answer kROAD_NO_AREA instead of the walk code expected here, so
    // the test can only run before any other suite has loaded something.
    if (cGetCurrentRoad() != nullptr)
        GTEST_SKIP() << "another suite of this process set a road first";
    _cResult r = at(1, 0, 1);
    // A value that is no failure code shows that the query itself wrote the attribute.
    r.ulAttribute = 7;
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_WALK_FAILED);
    r = at(1, 0, 1);
    // Start and end differ in x and z, so this is not the case of a movement without horizontal
    // part, which returns 0 and leaves the attribute alone.
    r.vPrevPosition = {0, 0, 0};
    EXPECT_EQ(cGetRoadCollision(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_WALK_FAILED);
    EXPECT_EQ(cSearchTriangle(0, &r.vPosition.x), -1);
}

TEST(RoadSolverResult, InitResultKeepsTheAttributeAndPositions)
{
    _cResult r;
    // A non-zero fill in each byte makes written fields tell themselves apart from untouched ones.
    // Read as a float the pattern is a large finite number and not a NaN, so the later equality
    // check on x can hold.
    std::memset(&r, 0x5A, sizeof r);
    const uint32_t attribute = r.ulAttribute;
    const float x = r.vPosition.x;
    cInitResult(&r);
    EXPECT_EQ(r.nArea, -1);
    EXPECT_EQ(r.nTriangle, -1);
    EXPECT_EQ(r.vNormal.x, 0.0f);
    EXPECT_EQ(r.vNormal.y, 1.0f);
    EXPECT_EQ(r.vNormal.z, 0.0f);
    EXPECT_EQ(r.fDistance, 0.0f);
    EXPECT_EQ(r.ulAttribute, attribute);
    EXPECT_EQ(r.vPosition.x, x);

    // The collision result needs no init call: its defaults alone give the no-hit state, with
    // indexes of -1 and an upright normal.
    const cCrsColliResult c;
    EXPECT_EQ(c.nArea, -1);
    EXPECT_EQ(c.nTriangle, -1);
    EXPECT_EQ(c.vNormal.y, 1.0f);
    EXPECT_EQ(c.vContact.x, 0.0f);
    EXPECT_EQ(c.vPosition.z, 0.0f);
    EXPECT_EQ(c.vPrevPosition.y, 0.0f);
    EXPECT_EQ(c.fSidePathPos, 0.0f);
    EXPECT_FALSE(c.bHit);
    EXPECT_FALSE(c.bMarkedWall);
}

TEST(RoadSolverLoad, AcceptsVersionsZeroToTwoAndPointsIntoTheImage)
{
    for (uint32_t version : {0u, 1u, 2u}) {
        RoadMesh mesh = coveredGrid();
        // The version is the only thing that changes between the rounds, so a failure points at
        // the version check and not at the mesh.
        mesh.version = version;
        Installed road(mesh);
        EXPECT_EQ(road.accepted, 1) << "version " << version;
        const _cRoad* rc = cGetCurrentRoad();
        ASSERT_NE(rc, nullptr);
        EXPECT_EQ(rc->ulMagic, roadfile::kMagic);
        EXPECT_EQ(rc->ulVersion, version);
        EXPECT_EQ(rc->nTriangle, int32_t(mesh.triangles.size()));
        EXPECT_EQ(rc->nVertex, int32_t(mesh.vertices.size()));
        EXPECT_EQ(rc->nArea, 2);
        const char* base = road.bytes.data();
        // The vertex table starts 64 bytes into the image and is used in place, not copied. The
        // image bytes must therefore stay alive and unmoved for as long as the road is current.
        EXPECT_EQ(reinterpret_cast<const char*>(rc->pVertex), base + 64);
        // The global table pointers have to follow the descriptor of the road just loaded; code
        // that reads the globals would otherwise index another road's tables.
        EXPECT_EQ(pVertexAttr, rc->pVertexAttr);
        EXPECT_EQ(pSurfaceBuffer, rc->pSurface);
        EXPECT_EQ(cGetSurface(3), rc->pSurface + 3);
        EXPECT_EQ(pVertexAttr[0], 1u) << "vertex (0, 0) is marked";
        EXPECT_EQ(pVertexAttr[1], 0u);
    }
}

TEST(RoadSolverLoad, SettingARoadResetsTheBarrierKind)
{
    // A non-zero kind is set before the load, since a reset to 0 could not be seen if the value
    // were 0 already.
    _wallChkData = 0x40;
    Installed road(coveredGrid());
    EXPECT_EQ(_wallChkData, 0u);
}

TEST(RoadSolverLoad, EveryDamagedVariantIsRefusedAndLeavesTheEmptyRoad)
{
    const std::string good = coursegen::writeRoadFile(coveredGrid());
    const std::vector<coursegen::NamedBytes> damaged = coursegen::damagedRoadFiles(good);
    // A lower bound on the count keeps the loop from passing without having tested anything,
    // should the generator return few or no variants.
    ASSERT_GE(damaged.size(), 20u);
    for (const coursegen::NamedBytes& variant : damaged) {
        SCOPED_TRACE(variant.name);
        // An accepted load would set this to 0, so a value of 0x50 after the load proves that the
        // refusal happened before any state was changed over to the new file.
        _wallChkData = 0x50;
        testing::internal::CaptureStdout();
        Installed road(variant.bytes);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(road.accepted, 0);
        EXPECT_NE(log.find("road refused"), std::string::npos) << log;
        const _cRoad* rc = cGetCurrentRoad();
        ASSERT_NE(rc, nullptr);
        EXPECT_EQ(rc->nTriangle, 0);
        EXPECT_EQ(rc->nArea, 0);
        EXPECT_EQ(rc->nVertex, 0);
        EXPECT_EQ(rc->pTriangle, nullptr);
        EXPECT_EQ(pVertexAttr, nullptr) << "nothing keeps pointing into a refused image";
        EXPECT_EQ(_wallChkData, 0x50u) << "a refusal leaves the barrier kind";
        // After a refusal the queries still work on the empty road: with no areas to search they
        // fail with kROAD_NO_AREA, not with the walk code given before any road was set.
        _cResult r = at(3, 0, 3);
        EXPECT_EQ(cGetRoadOnly(&r), 0);
        EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
    }
    _wallChkData = 0;
}

// A refused file's words never reach the descriptor: it keeps those of the road before it.
TEST(RoadSolverLoad, RefusedBadMagicKeepsTheDescriptorsMagicAndVersionWords)
{
    RoadMesh mesh = coveredGrid();
    mesh.version = 1;
    const std::string good = coursegen::writeRoadFile(mesh);
    int refused = 0;
    for (const coursegen::NamedBytes& variant : coursegen::damagedRoadFiles(good)) {
        SCOPED_TRACE(variant.name);
        // A good road is loaded anew before each variant, so the descriptor holds a known magic
        // and version 1. Without it the words could stem from an earlier round and the check would
        // say nothing about this refusal.
        Installed before(good);
        ASSERT_EQ(before.accepted, 1);
        testing::internal::CaptureStdout();
        Installed road(variant.bytes);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(road.accepted, 0);
        EXPECT_EQ(cGetCurrentRoad()->ulMagic, roadfile::kMagic);
        EXPECT_EQ(cGetCurrentRoad()->ulVersion, 1u);
        EXPECT_EQ(cGetCurrentRoad()->nTriangle, 0);
        // The comparison adds 1 or 0. It counts the variants whose header words differ from the
        // good ones, since only those could show a refused file's magic or version leaking into
        // the descriptor.
        refused += variant.name == "version_3" || variant.name.find("magic") != std::string::npos;
    }
    EXPECT_GE(refused, 2) << "the variants hold a wrong magic and a version above 2";
}

TEST(RoadSolverLoad, AMisalignedImageOrNoImageIsRefused)
{
    const std::string good = coursegen::writeRoadFile(coveredGrid());
    // The extra bytes leave room for the copy at offset 1. The string's heap buffer is aligned for
    // ordinary types, so the address one past its start cannot be a multiple of 4, while the
    // content stays that of a valid file.
    std::string shifted(good.size() + 4, '\0');
    std::memcpy(&shifted[1], good.data(), good.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(cSetCurrentRoad(shifted.data() + 1, good.size()), 0);
    EXPECT_EQ(cSetCurrentRoad(nullptr, 0), 0);
    // A valid pointer with length 0 is refused as well, so the size decides and not just the
    // pointer.
    EXPECT_EQ(cSetCurrentRoad(good.data(), 0), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("not 4-byte aligned"), std::string::npos) << log;
    EXPECT_NE(log.find("empty file"), std::string::npos) << log;
    EXPECT_EQ(cGetCurrentRoad()->nTriangle, 0);
}

TEST(RoadSolverLoad, ReleasingTheCurrentImageLeavesTheEmptyRoadAndAnotherImageNothing)
{
    Installed first(coveredGrid());
    // The copy has equal bytes at another address. Releasing it must leave the road alone, which
    // shows that the image is recognised by its address and not by its content.
    std::string other = first.bytes;
    cReleaseRoad(other.data());
    EXPECT_EQ(cGetCurrentRoad()->nTriangle, 200) << "another image's release changes nothing";
    cReleaseRoad(first.bytes.data());
    EXPECT_EQ(cGetCurrentRoad()->nTriangle, 0);
    // The global surface pointer is cleared with the road, because it pointed into the image whose
    // memory may be freed after the release.
    EXPECT_EQ(pSurfaceBuffer, nullptr);
    _cResult r = at(3, 0, 3);
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
}

// ---- Area search ----

// Four (or n) areas over the same square at plane heights given; value = y - floor.
struct AreaCase
{
    const char* name;
    // The search point has y 0, so the value is the floor with its sign turned: floor -5 gives 5,
    // floor -1 gives 1, and floor 1 gives -1, which is no match.
    std::vector<float> floors; // NaN: the area lies elsewhere
    // Only 0 up to the area count minus 1 acts as a hint; -1 or the count itself leads to the full
    // scan.
    int hint;
    int expected;
};

TEST(RoadSolverArea, SearchOrderAndTies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Without a hint, all areas are compared and the smallest value that is not negative wins.
    // With one, the first match ends the search, in the order hint, one below, one above, wrapping
    // at both ends. For hint 0 of 4 that is 0, 3, 1, 2; for hint 3 area 2 is tried before area 0,
    // so 2 is the answer although both match.
    const AreaCase cases[] = {
        {"full scan: smallest plane value", {-5, -1, -3, -2}, -1, 1},
        {"full scan: equal values, lower index", {-2, -1, -1, -5}, -1, 1},
        {"full scan: a point below a plane does not match", {1, -4, nan, nan}, -1, 1},
        {"full scan: none matches", {1, 2, nan, nan}, -1, -1},
        {"hint first even when not the lowest", {-5, -1, -3, -2}, 2, 2},
        {"hint 0 of 4: 0 then 3", {nan, -1, -1, -1}, 0, 3},
        {"hint 0 of 4: 0, 3, then 1", {nan, -1, -1, nan}, 0, 1},
        {"hint 0 of 4: 0, 3, 1, then 2", {nan, nan, -1, nan}, 0, 2},
        {"hint 2 of 4: 2, 1 before 3", {nan, -1, nan, -1}, 2, 1},
        {"hint 3 wraps upward to 0", {-1, nan, -1, nan}, 3, 2},
        {"hint at the count is no hint", {-5, -1, -3, -2}, 4, 1},
        {"one area, hint 0", {-1}, 0, 0},
        {"one area, no match", {nan}, 0, -1},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridSpec spec = smallGrid();
        RoadMesh mesh = grid(spec);
        // An area that should not match is still added, far from the point, so that the position
        // in the list of floors stays equal to the area index that the search returns.
        for (float floor : c.floors) {
            if (std::isnan(floor))
                mesh.areas.push_back(area(100, 100, 101, 100, 101, 101, 0, 0)); // elsewhere
            else
                mesh.areas.push_back(area(0, 0, 20, 0, 10, 20, floor, 0));
        }
        Installed road(mesh);
        ASSERT_EQ(road.accepted, 1);
        // The point (10, 5) in x and z lies inside the triangle (0, 0), (20, 0), (10, 20), so only
        // the floor heights and the order decide between the matching areas.
        const float point[3] = {10, 0, 5};
        EXPECT_EQ(cSearchArea(c.hint, point), c.expected);
    }
}

TEST(RoadSolverArea, TestAreaValues)
{
    // cTestArea needs no loaded road: the plane and corners of one floor at y 2 are copied into a
    // zeroed area, whose other fields stay 0.
    const _cArea a = [] {
        const RoadArea r = area(0, 0, 10, 0, 0, 10, 2, 0);
        _cArea out = {};
        std::memcpy(out.plane, r.plane, sizeof out.plane);
        std::memcpy(out.corner, r.corner, sizeof out.corner);
        return out;
    }();
    // With the floor at y 2 the plane values are 1 - 2 = -1, 5 - 2 = 3 and 3 - 2 = 1. The outside
    // point would have the value 3 too, but it lies beyond the edge x + z = 10, so its -1 comes
    // from the corner test. A caller needs to look only at the sign.
    const float below[3] = {1, 1, 1}, inside[3] = {1, 5, 1}, outside[3] = {9, 5, 9},
                onEdge[3] = {5, 3, 0};
    EXPECT_FLOAT_EQ(cTestArea(&a, below), -1.0f) << "plane value below 0 is returned";
    EXPECT_FLOAT_EQ(cTestArea(&a, inside), 3.0f);
    EXPECT_FLOAT_EQ(cTestArea(&a, outside), -1.0f);
    EXPECT_FLOAT_EQ(cTestArea(&a, onEdge), 1.0f) << "on a corner edge counts as inside";
}

TEST(RoadSolverArea, NoAreaNoStartTriangleCodes)
{
    RoadMesh mesh = grid(smallGrid());
    // The last argument is the area's first triangle. With -1 the area can be found but offers no
    // triangle to start the walk from, which is a failure of its own, apart from finding no area.
    mesh.areas.push_back(area(0, 0, 20, 0, 20, 20, -10, -1));
    Installed road(mesh);
    ASSERT_EQ(road.accepted, 1);
    _cResult r = at(15, 0, 5);
    r.ulAttribute = 1;
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_NO_START);
    // Area 0 does hold the point, yet a failed query reports neither area nor triangle, so a
    // half-finished result cannot be taken up as a hint.
    EXPECT_EQ(r.nArea, -1);
    EXPECT_EQ(r.nTriangle, -1);
    r = at(2, 0, 15);
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
    // The floor is at -10, so y -20 gives the value -10 and the area does not match, although x
    // and z lie inside it.
    r = at(15, -20, 5);
    EXPECT_EQ(cGetRoadOnly(&r), 0) << "below the area's plane";
    EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
}

// ---- Triangle walk ----

// One row of cells: a walk from triangle 0 to triangle k visits k + 1 triangles.
RoadMesh strip(int cells)
{
    GridSpec spec;
    spec.cellsX = cells;
    spec.cellsZ = 1;
    spec.cell = 1.0f;
    RoadMesh mesh = grid(spec);
    // The area triangle reaches three times as far as the strip, so that its slanted side is still
    // at z 3 above the strip's end and covers the strip for any number of cells. The strip itself
    // ends at z 1, which leaves room for points inside the area but off the mesh.
    mesh.areas.push_back(area(-1, -1, float(cells) * 3 + 2, -1, -1, 5, -10, 0));
    return mesh;
}

TEST(RoadSolverWalk, AtMostOneHundredTrianglesAreVisited)
{
    // Sixty cells make 120 triangles, enough to have targets on both sides of the walk limit.
    Installed road(strip(60));
    ASSERT_EQ(road.accepted, 1);
    // Along the strip the triangles chain as 1, 0, 3, 2, 5, 4 ...: from triangle 1 the walk to
    // triangle t visits (its place in the chain) + 1 triangles.
    auto place = [](int t) { return t % 2 == 0 ? t + 1 : t - 1; };
    // These count the targets exactly at the limit and one past it. For a limit of 100 the last
    // triangle reached is 98, at place 99, and the first one missed is 101, at place 100.
    int lastReached = 0, firstMissed = 0;
    // Steps of a half from 0.25 put one sample at each side of every cell's diagonal, so both
    // triangles of a cell are tried, and no sample falls on an edge where two answers would be
    // right.
    for (float x = 0.25f; x < 60.0f; x += 0.5f) {
        for (float z : {0.4f, 0.6f}) {
            const int t = bruteForceTriangle(x, z);
            ASSERT_GE(t, 0);
            const float point[3] = {x, 0, z};
            const int found = cSearchTriangle(1, point);
            if (place(t) + 1 <= kROAD_WALK_LIMIT) {
                EXPECT_EQ(found, t) << "x " << x << " z " << z;
                lastReached += place(t) + 1 == kROAD_WALK_LIMIT;
            } else {
                EXPECT_EQ(found, -1) << "triangle " << t << " is past the bound";
                firstMissed += place(t) + 1 == kROAD_WALK_LIMIT + 1;
            }
        }
    }
    EXPECT_GT(lastReached, 0) << "the 100th triangle is reached";
    EXPECT_GT(firstMissed, 0) << "the 101st is not";
    // Through the query: its area starts the walk at triangle 0 (place 1).
    _cResult r = at(55.25f, 0, 0.4f);
    // The point is in cell 55, whose triangles 111 and 110 have places 110 and 111. From place 1
    // that takes at least 110 visits, so the query runs into the bound although the point is on
    // the mesh and inside the area.
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_WALK_FAILED);
    EXPECT_EQ(r.nArea, -1);
}

TEST(RoadSolverWalk, APointOnASharedEdgeBelongsToTheTriangleWhereTheWalkStands)
{
    Installed road(strip(2));
    ASSERT_EQ(road.accepted, 1);
    // Cell 0's diagonal from (0, 0) to (1, 1) is shared by triangles 0 and 1.
    const float point[3] = {0.5f, 0, 0.5f};
    EXPECT_EQ(cSearchTriangle(0, point), 0);
    EXPECT_EQ(cSearchTriangle(1, point), 1);
    // A shared edge between cells: x = 1.
    const float between[3] = {1.0f, 0, 0.5f};
    // The start triangle picks the side: coming from cell 0 the walk has no reason to cross x = 1,
    // and coming from cell 1 neither. Which of the cell's two triangles it ends in is left open.
    const int left = cSearchTriangle(0, between);
    const int right = cSearchTriangle(3, between);
    EXPECT_TRUE(left == 0 || left == 1) << left;
    EXPECT_TRUE(right == 2 || right == 3) << right;
    // Two cells have triangles 0 to 3, so -1 and 4 are the nearest start indexes out of range;
    // both fail instead of being clamped.
    EXPECT_EQ(cSearchTriangle(-1, point), -1);
    EXPECT_EQ(cSearchTriangle(4, point), -1);
}

TEST(RoadSolverWalk, LeavingTheMeshFails)
{
    Installed road(strip(4));
    ASSERT_EQ(road.accepted, 1);
    _cResult r = at(2, 0, 3); // inside the area, beyond the strip's far border
    // The area search succeeds, then the walk comes to the border edge at z = 1, which has no
    // neighbour to step to. The code is therefore that of the walk and not kROAD_NO_AREA.
    EXPECT_EQ(cGetRoadOnly(&r), 0);
    EXPECT_EQ(r.ulAttribute, kROAD_WALK_FAILED);
}

TEST(RoadSolverWalk, HintsOutOfRangeAreNoHints)
{
    Installed road(coveredGrid());
    _cResult r = at(7.3f, 0, 3.1f);
    // Both indexes are far above the 2 areas and 200 triangles. They must be checked before use as
    // table indexes; the query then searches in full and still finds the right triangle.
    r.nArea = 999;
    r.nTriangle = 123456;
    ASSERT_EQ(cGetRoadOnly(&r), 1);
    EXPECT_EQ(r.nTriangle, bruteForceTriangle(7.3f, 3.1f));
    // Now the area index is valid, left by the query before, and only the triangle hint is bad,
    // here below 0.
    r.nTriangle = -7;
    r.vPosition = {13, 0, 17};
    ASSERT_EQ(cGetRoadOnly(&r), 1);
    EXPECT_EQ(r.nTriangle, bruteForceTriangle(13, 17));
}

// ---- Road evaluation ----

TEST(RoadSolverRoad, CornersGiveTheirHeightAndNormal)
{
    const RoadMesh mesh = coveredGrid();
    Installed road(mesh);
    for (const int32_t t : {0, 57, 199}) {
        for (int k = 0; k < 3; ++k) {
            const RoadVertex& v = mesh.vertices[size_t(mesh.triangles[size_t(t)].v[k])];
            // The query point is raised by 2 above the corner, so the distance to the road must
            // come out as 2 whatever the corner's height is.
            _cResult r = at(v.position[0], v.position[1] + 2.0f, v.position[2]);
            r.nArea = 0;
            r.nTriangle = t;
            const float point[3] = {v.position[0], v.position[1], v.position[2]};
            const int area = cSearchArea(0, point);
            r.nArea = area;
            // The two steps are called one after the other, since cProcessRoad evaluates the
            // triangle that cResolvePosition settled on. Setting the start triangle by hand
            // matters at a corner: several triangles share it, and the attribute is only
            // comparable if the walk stays in the one chosen.
            ASSERT_EQ(cResolvePosition(&r), 1);
            ASSERT_EQ(r.nTriangle, t) << "a corner stays in the triangle the walk starts in";
            ASSERT_EQ(cProcessRoad(&r), 1);
            SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << k);
            EXPECT_NEAR(r.vContact.y, v.position[1], 1e-5);
            EXPECT_NEAR(r.fDistance, 2.0f, 1e-5);
            EXPECT_NEAR(r.vNormal.x, v.normal[0], 1e-6);
            EXPECT_NEAR(r.vNormal.y, v.normal[1], 1e-6);
            EXPECT_NEAR(r.vNormal.z, v.normal[2], 1e-6);
            EXPECT_EQ(r.ulAttribute, mesh.triangles[size_t(t)].attribute);
        }
    }
}

TEST(RoadSolverRoad, NormalIsTheWeightedSumNotNormalised)
{
    GridSpec spec;
    // The height is 0.08 times x squared, so the slope and with it the vertex normals change from
    // column to column. On an evenly tilted road all normals would be equal and their weighted sum
    // would keep length 1.
    spec.height = [](float x, float) { return 0.8f * x * x * 0.1f; }; // curved across x
    RoadMesh mesh = grid(spec);
    coverGrid(mesh, spec, 0);
    Installed road(mesh);
    _cResult r = at(9.0f, 30.0f, 5.0f);
    ASSERT_EQ(cGetRoadOnly(&r), 1);
    const double length = std::sqrt(double(r.vNormal.x) * r.vNormal.x
                                    + double(r.vNormal.y) * r.vNormal.y
                                    + double(r.vNormal.z) * r.vNormal.z);
    EXPECT_LT(length, 0.9999) << "between differently tilted normals the sum is shorter";
    // The weights from the triangle's corners reproduce it.
    const _cTriangle& t = cGetCurrentRoad()->pTriangle[r.nTriangle];
    const _cVertex* v = cGetCurrentRoad()->pVertex;
    const _cSurface* s = cGetSurface(r.nTriangle);
    const float* p0 = v[t.vertex[0]].position;
    const float* p1 = v[t.vertex[1]].position;
    const float* p2 = v[t.vertex[2]].position;
    // Each weight is the area of the triangle formed by the point and the opposite edge, divided
    // by the whole area. For corners (0, 0), (2, 2), (2, 0) the area is 2 and k is 0.25; the point
    // (1, 0.5) then gets the weights 0.5, 0.25 and 0.25, and the corners weighted so add up to the
    // point again.
    const double k = 0.5 / s->area;
    const double w0 = ((p2[2] - p1[2]) * (9.0 - p1[0]) - (p2[0] - p1[0]) * (5.0 - p1[2])) * k;
    const double w1 = ((p0[2] - p2[2]) * (9.0 - p2[0]) - (p0[0] - p2[0]) * (5.0 - p2[2])) * k;
    const double w2 = 1.0 - w0 - w1;
    for (int c = 0; c < 3; ++c) {
        const double expected = w0 * v[t.vertex[0]].normal[c] + w1 * v[t.vertex[1]].normal[c]
                                + w2 * v[t.vertex[2]].normal[c];
        EXPECT_NEAR((&r.vNormal.x)[c], expected, 1e-5) << "component " << c;
    }
    EXPECT_EQ(r.vContact.x, 9.0f);
    EXPECT_EQ(r.vContact.z, 5.0f);
    // The distance is taken to the triangle's surface patch at (9, 5), straight down in y.
    EXPECT_NEAR(r.fDistance, 30.0 - patchHeight(*s, 9.0, 5.0), 1e-4);
}

TEST(RoadSolverRoad, RebuiltSurfaceTableEqualsTheFilesAndIsReleased)
{
    Installed road(coveredGrid());
    const _cSurface* file = pSurfaceBuffer;
    // The rebuild writes a table of its own and points the global at it. The file's table is left
    // as it was, which makes the comparison below possible and lets cColliCleanup point the global
    // back at it.
    cInitSurfaceBuffer();
    ASSERT_NE(pSurfaceBuffer, file);
    for (int i = 0; i < cGetCurrentRoad()->nTriangle; ++i)
        ASSERT_EQ(std::memcmp(&pSurfaceBuffer[i], &file[i], sizeof(_cSurface)), 0) << i;
    cColliCleanup();
    EXPECT_EQ(pSurfaceBuffer, file);
}

// ---- Walls ----

// A row of 6 cells; the triangles of cell 3 carry `barrier`, the others road (0x10).
RoadMesh barrierStrip(uint16_t barrier)
{
    GridSpec spec;
    spec.cellsX = 6;
    spec.cellsZ = 1;
    spec.cell = 1.0f;
    // Cell 3 spans x 3 to 4, so movements along x that start in a lower cell meet its near edge at
    // x = 3.
    spec.attribute = [barrier](int i, int) { return i == 3 ? barrier : uint16_t(0x11); };
    RoadMesh mesh = grid(spec);
    mesh.areas.push_back(area(-1, -1, 20, -1, -1, 5, -10, 0));
    return mesh;
}

struct BarrierCase
{
    const char* name;
    // The value _wallChkData has during the walk; it selects which barrier kind stops the
    // movement.
    uint32_t wallCheck;
    uint16_t barrier;
    bool stops;
};

// A wall met at the line x = line, the end point at x = end, there the end's triangle.
void expectWallAtLine(const _cResult& r, uint16_t there, float line, float end)
{
    // Bit 15 marks the hit and is added to the attribute at the end point: 0x42 becomes 0x8042 if
    // the movement ends in the barrier cell, and 0x11 becomes 0x8011 if it ends behind it.
    EXPECT_EQ(r.ulAttribute, uint32_t(there) | 0x8000u) << std::hex << r.ulAttribute;
    EXPECT_NEAR(r.vNormal.x, -1.0f, 1e-6) << "back toward the start";
    EXPECT_EQ(r.vNormal.y, 0.0f);
    EXPECT_NEAR(r.vNormal.z, 0.0f, 1e-6);
    EXPECT_NEAR(r.vContact.x, line, 1e-5) << "on the line of the crossed edge";
    // The distance tells how far the end point lies past the wall: an end at 3.5 gives 0.5, one at
    // 4.5 gives 1.5.
    EXPECT_NEAR(r.fDistance, end - line, 1e-5);
}

TEST(RoadSolverWall, BarrierKinds)
{
    // The low four bits of the barriers vary on purpose, since they do not take part: 0x42 stops
    // under 0x40 and 0x5F under 0x50. Bit 15 stops under any setting, even on a kind that would
    // otherwise pass.
    const BarrierCase cases[] = {
        {"forward: top stops", 0x40, 0x42, true},
        {"forward: btm passes", 0x40, 0x53, false},
        {"reverse: btm stops", 0x50, 0x5F, true},
        {"reverse: top passes", 0x50, 0x40, false},
        {"other: top passes", 0x8000, 0x40, false},
        {"other: btm passes", 0x8000, 0x50, false},
        {"other: bit 15 stops", 0x8000, 0x8011, true},
        {"just loaded: kind wall stops", 0, 0x05, true},
        {"just loaded: road passes", 0, 0x12, false},
        {"forward: bit 15 of a road kind stops", 0x40, 0x8012, true},
    };
    for (const BarrierCase& c : cases) {
        SCOPED_TRACE(c.name);
        Installed road(barrierStrip(c.barrier));
        ASSERT_EQ(road.accepted, 1);
        // This has to come after the load, which resets the kind to 0; set earlier, every case
        // would run as if just loaded.
        _wallChkData = c.wallCheck;
        // Into cell 3, and through it into cell 4: the wall result carries the attribute of
        // the end point's triangle.
        for (const float end : {3.5f, 4.5f}) {
            SCOPED_TRACE(testing::Message() << "end x " << end);
            const uint16_t there = end < 4.0f ? c.barrier : uint16_t(0x11);
            _cResult r = at(end, 1.0f, 0.5f);
            r.vPrevPosition = {1.5f, 1.0f, 0.5f};
            ASSERT_EQ(cGetRoadCollision(&r), 1);
            if (c.stops) {
                expectWallAtLine(r, there, 3.0f, end);
            } else {
                // A barrier that lets the movement pass yields the plain attribute at the end,
                // without bit 15, and the contact lies under the end point instead of on the line.
                EXPECT_EQ(r.ulAttribute, there);
                EXPECT_NEAR(r.vContact.x, end, 1e-6);
            }
        }
    }
    // The kind is a global that outlives the road, so it is put back for the tests that follow.
    _wallChkData = 0;
}

// A start exactly on the line of a blocking triangle's edge lies inside both triangles by the
// edge test; the movement still starts on the road's side and meets the wall at the line.
struct EdgeStartCase
{
    const char* name;
    uint32_t wallCheck;
    uint16_t barrier;
    bool stops;
};

const EdgeStartCase kEDGE_STARTS[] = {
    {"bit 15", 0x8000, 0x8011, true},
    {"bit 15, just loaded", 0, 0x8012, true},
    {"forward: top", 0x40, 0x42, true},
    {"reverse: btm", 0x50, 0x5F, true},
    {"just loaded: kind wall", 0, 0x05, true},
    {"reverse: top passes", 0x50, 0x43, false},
};

TEST(RoadSolverWall, AStartOnABlockingEdgeLineStartsOnTheRoadSide)
{
    for (const EdgeStartCase& c : kEDGE_STARTS) {
        SCOPED_TRACE(c.name);
        Installed road(barrierStrip(c.barrier));
        ASSERT_EQ(road.accepted, 1);
        _wallChkData = c.wallCheck;
        // From the road's side: a fresh record whose movement starts on the line x = 3 and ends
        // in the barrier cell, or through it in cell 4.
        for (const float end : {3.5f, 4.5f}) {
            SCOPED_TRACE(testing::Message() << "end x " << end);
            const uint16_t there = end < 4.0f ? c.barrier : uint16_t(0x11);
            _cResult r = at(end, 1.0f, 0.5f);
            // The triangles on both sides hold this start. Taken as starting in cell 3, a movement
            // ending there would cross no edge and the wall would go unnoticed.
            r.vPrevPosition = {3.0f, 1.0f, 0.5f};
            ASSERT_EQ(cGetRoadCollision(&r), 1);
            if (c.stops)
                expectWallAtLine(r, there, 3.0f, end);
            else
                EXPECT_EQ(r.ulAttribute, there);
        }
        // As a drift: a kept record moving a quarter a tick, one tick ending on the line (not
        // past it: road) and the next one in the barrier cell.
        _cResult r = at(2.0f, 1.0f, 0.5f);
        // This first query fills in the area and triangle that the following ticks carry along as
        // hints, as a kept record does.
        ASSERT_EQ(cGetRoadOnly(&r), 1);
        // Quarter steps are exact in a float, so the last tick of the loop ends at exactly 3.0 and
        // not just beside the line, which is the case wanted.
        for (float x = 2.25f; x <= 3.0f; x += 0.25f) {
            r.vPrevPosition = r.vPosition;
            r.vPosition = {x, 1.0f, 0.5f};
            ASSERT_EQ(cGetRoadCollision(&r), 1) << "x " << x;
            EXPECT_EQ(r.ulAttribute, 0x11u) << "x " << x;
        }
        r.vPrevPosition = r.vPosition;
        r.vPosition = {3.25f, 1.0f, 0.5f};
        ASSERT_EQ(cGetRoadCollision(&r), 1);
        if (c.stops)
            expectWallAtLine(r, c.barrier, 3.0f, 3.25f);
        else
            EXPECT_EQ(r.ulAttribute, c.barrier);
    }
    _wallChkData = 0;
}

TEST(RoadSolverWall, AStartOnABlockingCornerStartsOnTheRoadSide)
{
    // Three rows of cells, column 3 the barrier: the corner (3, 1) is held by three road
    // triangles and three barrier ones, of which the walk from the end reaches a barrier one.
    GridSpec spec;
    spec.cellsX = 6;
    spec.cellsZ = 3;
    spec.cell = 1.0f;
    spec.attribute = [](int i, int) { return i == 3 ? uint16_t(0x8011) : uint16_t(0x11); };
    RoadMesh mesh = grid(spec);
    mesh.areas.push_back(area(-1, -1, 20, -1, -1, 8, -10, 0));
    Installed road(mesh);
    ASSERT_EQ(road.accepted, 1);
    // The ends lie straight ahead and to either side of the grid line z = 1. As the start is on
    // the wall's line itself, the contact must be the start corner in all three, whatever the
    // direction.
    for (const float endZ : {1.0f, 0.8f, 1.2f}) {
        SCOPED_TRACE(testing::Message() << "end z " << endZ);
        _cResult r = at(3.25f, 1.0f, endZ);
        r.vPrevPosition = {3.0f, 1.0f, 1.0f};
        ASSERT_EQ(cGetRoadCollision(&r), 1);
        EXPECT_EQ(r.ulAttribute, 0x8011u) << std::hex << r.ulAttribute;
        EXPECT_NEAR(r.vContact.x, 3.0f, 1e-5);
        EXPECT_NEAR(r.vContact.z, 1.0f, 1e-5);
        EXPECT_NEAR(r.vNormal.x, -1.0f, 1e-6);
    }
    // A drift along the grid line z = 1, every tick ending on an edge or a corner.
    _cResult r = at(2.0f, 1.0f, 1.0f);
    ASSERT_EQ(cGetRoadOnly(&r), 1);
    // Four ticks end at x 3.0 or before and read road; the fifth starts on the corner (3, 1), ends
    // at 3.25 and has to report the wall 0.25 behind it.
    for (float x = 2.25f; x <= 3.25f; x += 0.25f) {
        r.vPrevPosition = r.vPosition;
        r.vPosition = {x, 1.0f, 1.0f};
        ASSERT_EQ(cGetRoadCollision(&r), 1) << "x " << x;
        if (x <= 3.0f) {
            EXPECT_EQ(r.ulAttribute, 0x11u) << "x " << x;
        } else {
            EXPECT_EQ(r.ulAttribute, 0x8011u) << std::hex << r.ulAttribute;
            EXPECT_NEAR(r.vContact.x, 3.0f, 1e-5);
            EXPECT_NEAR(r.fDistance, 0.25f, 1e-5);
        }
    }
}

TEST(RoadSolverWall, AStartOnAnEdgeInsideAWallBandMeetsTheWallAhead)
{
    // Columns 3 and 4 are wall. A start on the line x = 4 between them is held by a triangle of
    // either column; walked to from the area's first triangle (cell 0) it is found in column 3,
    // so the movement into column 4 crosses that wall edge. Found from the end's triangle, it
    // would cross nothing and end on the wall as if it were road.
    GridSpec spec;
    spec.cellsX = 6;
    spec.cellsZ = 1;
    spec.cell = 1.0f;
    spec.attribute = [](int i, int) { return i == 3 || i == 4 ? uint16_t(0x8011) : uint16_t(0x11); };
    RoadMesh mesh = grid(spec);
    mesh.areas.push_back(area(-1, -1, 20, -1, -1, 5, -10, 0));
    Installed road(mesh);
    ASSERT_EQ(road.accepted, 1);
    for (const float endZ : {0.5f, 0.2f, 0.8f}) {
        SCOPED_TRACE(testing::Message() << "end z " << endZ);
        _cResult r = at(4.5f, 1.0f, endZ);
        r.vPrevPosition = {4.0f, 1.0f, 0.5f};
        ASSERT_EQ(cGetRoadCollision(&r), 1);
        // The wall reported is the edge at x = 4 between the two wall columns, not the band's near
        // edge at x = 3, which lies behind the start. The distance is thus 0.5.
        expectWallAtLine(r, 0x8011, 4.0f, 4.5f);
    }
}

TEST(RoadSolverWall, NoHorizontalMovementReturnsZeroAndKeepsTheAttribute)
{
    Installed road(barrierStrip(0x11));
    _cResult r = at(2.5f, 1.0f, 0.5f);
    r.vPrevPosition = {2.5f, 9.0f, 0.5f}; // moved only in height
    r.ulAttribute = 0x1234;
    // Without movement in x and z there is no direction to walk in. The call returns 0 with the
    // geometry fields reset but the attribute kept, so after a 0 the attribute need not be a
    // failure code.
    EXPECT_EQ(cGetRoadCollision(&r), 0);
    EXPECT_EQ(r.ulAttribute, 0x1234u);
    EXPECT_EQ(r.nArea, -1);
    EXPECT_EQ(r.nTriangle, -1);
    EXPECT_EQ(r.vNormal.y, 1.0f);
    EXPECT_EQ(r.fDistance, 0.0f);
}

TEST(RoadSolverWall, StartOffTheMeshReturnsZeroAndKeepsTheAttribute)
{
    Installed road(barrierStrip(0x11));
    _cResult r = at(2.5f, 1.0f, 0.5f);
    r.vPrevPosition = {2.5f, 1.0f, 3.0f}; // inside the area, off the strip
    r.ulAttribute = 0x77;
    // The end point is on the mesh, but without a start triangle the wall walk cannot begin. The
    // attribute stays as the caller set it, unlike in a road query that fails.
    EXPECT_EQ(cGetRoadCollision(&r), 0);
    EXPECT_EQ(r.ulAttribute, 0x77u);
    EXPECT_EQ(r.nTriangle, -1);
}

TEST(RoadSolverWall, AMovementAcrossANotchHitsTheBorderWall)
{
    // A U: cells 9 wide, 8 deep, column 4 cut out from row 3 up. The area's first triangle lies
    // in the base, so both arms are reached from it.
    GridSpec spec;
    spec.cellsX = 9;
    spec.cellsZ = 8;
    spec.cell = 1.0f;
    spec.height = [](float x, float) { return 0.1f * x; };
    for (int j = 3; j < 8; ++j)
        spec.holes.insert({4, j});
    RoadMesh mesh = grid(spec);
    // Each cell has two triangles and the first row comes first, so cell (4, 0) begins at index 8.
    // The holes start at row 3 and do not shift this index.
    const int start = 2 * 4; // cell (4, 0)
    coverGrid(mesh, spec, start);
    Installed road(mesh);
    ASSERT_EQ(road.accepted, 1);

    // Both arms are probed with plain road queries first. If one could not be reached, the wall
    // query below would fail for that reason and say nothing about the notch.
    _cResult probe = at(2.5f, 0, 4.6f);
    ASSERT_EQ(cGetRoadOnly(&probe), 1) << "the start arm is reached from the base";
    _cResult r = at(7.5f, 3.0f, 4.6f);
    ASSERT_EQ(cGetRoadOnly(&r), 1) << "the end arm is reached from the base";
    // The movement runs straight along z 4.6 from one arm to the other. It leaves the mesh at x =
    // 4, where the notch begins, and such a border edge counts as a wall whatever the attributes
    // are.
    r.vPrevPosition = {2.5f, 1.0f, 4.6f};
    ASSERT_EQ(cGetRoadCollision(&r), 1);
    EXPECT_NE(r.ulAttribute & 0x8000u, 0u);
    EXPECT_EQ(r.ulAttribute & 0xFFFFu, uint32_t(spec.attribute(7, 4)) | 0x8000u);
    EXPECT_NEAR(r.vNormal.x, -1.0f, 1e-6) << "horizontal, back into the start arm";
    EXPECT_EQ(r.vNormal.y, 0.0f);
    EXPECT_NEAR(r.fDistance, 3.5f, 1e-5) << "end point 3.5 past the border x = 4";
    EXPECT_NEAR(r.vContact.x, 4.0f, 1e-5);
    EXPECT_NEAR(r.vContact.z, 4.6f, 1e-5);
    // The border is 1.5 along a movement of 5, and y rises from 1 to 3, so the contact is at y
    // 1.6. It lies on the movement's line, not on the road surface.
    EXPECT_NEAR(r.vContact.y, 1.0f + 2.0f * (1.5f / 5.0f), 1e-5) << "y along the movement";
}

TEST(RoadSolverWall, NoWallGivesTheRoadAtTheEnd)
{
    Installed road(coveredGrid());
    _cResult r = at(15.3f, 5.0f, 12.1f);
    r.vPrevPosition = {3.3f, 5.0f, 4.2f};
    ASSERT_EQ(cGetRoadCollision(&r), 1);
    // A fresh query at the same end serves as reference: when no wall is met, the collision query
    // must give what the road query gives there.
    _cResult only = at(15.3f, 5.0f, 12.1f);
    ASSERT_EQ(cGetRoadOnly(&only), 1);
    EXPECT_EQ(r.ulAttribute, only.ulAttribute);
    EXPECT_EQ(r.nTriangle, only.nTriangle);
    EXPECT_FLOAT_EQ(r.fDistance, only.fDistance);
    EXPECT_FLOAT_EQ(r.vContact.y, only.vContact.y);
}

TEST(RoadSolverWall, WallWalkStepsDirectly)
{
    Installed road(barrierStrip(0x8011));
    _cResult r = at(4.5f, 0, 0.5f);
    r.vPrevPosition = {0.5f, 0, 0.5f};
    // The walk is set up from a resolved record, so the position has to be resolved before
    // cTestWall_Init.
    ASSERT_EQ(cResolvePosition(&r), 1);
    _cTestWallC w;
    ASSERT_EQ(cTestWall_Init(&w, &r), 1);
    EXPECT_EQ(w.active, 1);
    // The triangle count is an index that no triangle has, so at the start no neighbour can be
    // mistaken for the one the walk came from.
    EXPECT_EQ(w.previous, cGetCurrentRoad()->nTriangle);
    int steps = 0;
    // Each call returns 0 while the walk goes on and 1 once it has ended. The row has only 12
    // triangles; the bound of 100 is there to turn an endless walk into a failure.
    while (cTestWall_Test(&w) == 0)
        ASSERT_LT(++steps, 100);
    EXPECT_EQ(w.hit, 1);
    // The parameter t is counted back from the end point: 0 is the end and -1 the start. From x
    // 0.5 to 4.5 the wall at 3 lies at t = -0.375, as 4.5 - 0.375 * 4 = 3.
    EXPECT_GE(w.t, -1.0f);
    EXPECT_LE(w.t, 0.0f);
    EXPECT_NEAR(w.endX + w.t * w.dx, 3.0f, 1e-5);
    EXPECT_EQ(cTestWall_Test(&w), 1) << "a finished walk stays finished";
    // A zeroed walk is not active and reports itself finished at once, so a loop such as the one
    // above ends without a step.
    _cTestWallC idle = {};
    EXPECT_EQ(cTestWall_Test(&idle), 1) << "inactive";
}

} // namespace
} // namespace roadsolvertest
