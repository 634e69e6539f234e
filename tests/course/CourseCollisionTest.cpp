// The course collision over road and side-path files on disk: loading (good, refused, missing,
// empty), check against the test's own patch sum at random points, the one-way barrier per
// direction, marked walls along the side paths, and the road left when a collision goes.
#include "course/cCourseCollision.h"
#include "app/cPathUtil.h"
#include "course/RoadSolver.h"
#include "tests/app/PathFiles.h"
#include "tests/course/RoadFixtures.h"
#include "tests/CorpusCheck.h"
#include "tools/coursegen/road/RoadFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace coursecollisiontest {
namespace {

using namespace roadfixture;

// A file under /tmp removed at the end of the test.
struct TempFile
{
    std::string name;
    explicit TempFile(const std::string& bytes, const char* stem = "road")
        : name(path_files::writeTemporary(path_files::Bytes(bytes.begin(), bytes.end()), stem))
    {
    }
    explicit TempFile(const path_files::Bytes& bytes) : name(path_files::writeTemporary(bytes)) {}
    ~TempFile()
    {
        if (!name.empty())
            std::remove(name.c_str());
    }
};

GridSpec bigGrid()
{
    GridSpec spec;
    spec.cellsX = 16;
    spec.cellsZ = 16;
    spec.cell = 1.5f;
    spec.x0 = -4.0f;
    spec.z0 = 3.0f;
    return spec;
}

RoadMesh coveredGrid(const GridSpec& spec)
{
    RoadMesh mesh = grid(spec);
    coverGrid(mesh, spec, 0);
    return mesh;
}

TEST(CourseCollisionCheck, AgreesWithABruteForcePatchSumAtRandomPoints)
{
    const GridSpec spec = bigGrid();
    TempFile file(coursegen::writeRoadFile(coveredGrid(spec)));
    ASSERT_FALSE(file.name.empty());
    cCourseCollision collision;
    collision.load(file.name.c_str(), "", "");
    ASSERT_EQ(cGetCurrentRoad()->nTriangle, 16 * 16 * 2);

    std::mt19937 random(12345);
    const float x1 = spec.x0 + 16 * spec.cell, z1 = spec.z0 + 16 * spec.cell;
    std::uniform_real_distribution<float> x(spec.x0 + 1e-3f, x1 - 1e-3f), z(spec.z0 + 1e-3f, z1 - 1e-3f),
        y(-3.0f, 8.0f);
    cCrsColliResult hinted; // carried from point to point, as a car does
    int compared = 0;
    for (int i = 0; i < 10000; ++i) {
        // One draw at a time, last coordinate first: the order g++ took for the arguments once
        // drawn in one call, which is unspecified and differs with clang.
        const float pz = z(random), py = y(random), px = x(random);
        const _sSerial::_sVector3d p(px, py, pz);
        const int t = bruteForceTriangle(p.x, p.z);
        ASSERT_GE(t, 0);
        const double height = patchHeight(*cGetSurface(t), p.x, p.z);
        cCrsColliResult fresh;
        for (cCrsColliResult* r : {&fresh, &hinted}) {
            ASSERT_TRUE(collision.check(r, p)) << "point " << i;
            EXPECT_TRUE(r->bHit);
            EXPECT_NEAR(r->vContact.y, height, 1e-4) << "point " << i;
            EXPECT_NEAR(r->fDistance, p.y - height, 1e-4) << "point " << i;
            EXPECT_EQ(r->vContact.x, p.x);
            EXPECT_EQ(r->vContact.z, p.z);
            EXPECT_EQ(r->vPrevPosition.x, p.x) << "check leaves previous equal to current";
            EXPECT_EQ(r->vPrevPosition.y, p.y);
            EXPECT_EQ(r->vPrevPosition.z, p.z);
        }
        // A point on a shared edge may go to either triangle; both give the same height there.
        EXPECT_EQ(fresh.ulAttribute, cGetCurrentRoad()->pTriangle[fresh.nTriangle].attribute);
        compared += fresh.nTriangle == t;
    }
    EXPECT_GT(compared, 9990) << "the walk finds the brute-force triangle off the edges";
}

struct LoadCase
{
    const char* name;
    std::string bytes; // empty name below: no file at all
    bool makeFile;
    const char* logged;
};

TEST(CourseCollisionLoad, BadFilesLeaveTheEmptyRoad)
{
    const std::string good = coursegen::writeRoadFile(coveredGrid(bigGrid()));
    std::string version3 = good;
    version3[4] = 3;
    const LoadCase cases[] = {
        {"version 3", version3, true, "road refused: unknown version"},
        {"empty file", std::string(), true, "road refused: empty file"},
        {"missing file", std::string(), false, "not read (cannot be opened"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.bytes);
        const std::string name = c.makeFile ? file.name : file.name + ".missing";
        cCourseCollision collision;
        testing::internal::CaptureStdout();
        collision.load(name.c_str(), "", "");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        for (const _sSerial::_sVector3d& p :
             {_sSerial::_sVector3d(1, 0, 5), _sSerial::_sVector3d(10, 3, 20)}) {
            cCrsColliResult r;
            EXPECT_FALSE(collision.check(&r, p));
            EXPECT_FALSE(r.bHit);
            EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
            EXPECT_FALSE(collision.checkWall(&r, p, p + _sSerial::_sVector3d(1, 0, 1)));
            EXPECT_EQ(r.nArea, -1);
            EXPECT_EQ(r.vNormal.y, 1.0f);
        }
    }
}

TEST(CourseCollisionLoad, DestroyingTheCollisionWhoseRoadIsCurrentLeavesTheEmptyRoad)
{
    TempFile file(coursegen::writeRoadFile(coveredGrid(bigGrid())));
    auto* first = new cCourseCollision;
    first->load(file.name.c_str(), nullptr, nullptr);
    {
        cCourseCollision second;
        second.load(file.name.c_str(), "", "");
        delete first; // not current any more: the second's road stays
        cCrsColliResult r;
        EXPECT_TRUE(second.check(&r, {2, 0, 6}));
    }
    EXPECT_EQ(cGetCurrentRoad()->nTriangle, 0);
    EXPECT_EQ(pVertexAttr, nullptr);
    cCrsColliResult r;
    cCourseCollision nothing;
    EXPECT_FALSE(nothing.check(&r, {2, 0, 6}));
    EXPECT_EQ(r.ulAttribute, kROAD_NO_AREA);
}

// ---- Direction barrier ----

// A row of cells along x: cell 2 "top" (0x41), cell 4 "btm" (0x52), the rest road (0x10).
RoadMesh directionStrip()
{
    GridSpec spec;
    spec.cellsX = 7;
    spec.cellsZ = 1;
    spec.cell = 2.0f;
    spec.attribute = [](int i, int) -> uint16_t { return i == 2 ? 0x41 : i == 4 ? 0x52 : 0x10; };
    RoadMesh mesh = grid(spec);
    mesh.areas.push_back(area(-1, -1, 40, -1, -1, 6, -10, 0));
    return mesh;
}

struct DirectionCase
{
    long direction;
    bool topStops;
    bool btmStops;
};

TEST(CourseCollisionDirection, BarrierKindPerDirection)
{
    TempFile file(coursegen::writeRoadFile(directionStrip()));
    const DirectionCase cases[] = {{0, true, false}, {1, false, true}, {2, false, false},
                                   {-1, false, false}};
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        cCourseCollision collision;
        collision.load(file.name.c_str(), "", "");
        EXPECT_EQ(_wallChkData, 0u) << "loading resets the kind";
        collision.setRoadDirection(c.direction);
        // Into the "top" cell from cell 1, into the "btm" cell from cell 3.
        const struct
        {
            float from, to;
            bool stops;
        } moves[] = {{3.0f, 5.0f, c.topStops}, {7.0f, 9.0f, c.btmStops}};
        for (const auto& m : moves) {
            cCrsColliResult r;
            ASSERT_TRUE(collision.checkWall(&r, {m.to, 0, 1}, {m.from, 0, 1}));
            EXPECT_EQ((r.ulAttribute & 0x8000u) != 0, m.stops) << "from " << m.from;
            EXPECT_TRUE(r.bHit);
            EXPECT_FALSE(r.bMarkedWall) << "no side paths";
        }
    }
    _wallChkData = 0;
}

// ---- Marked walls ----

// A road strip 0 <= x <= 20, 0 <= z <= 2, its wall band beyond z = 0 entered by a movement from
// z = 1 to z = -0.5 at x = 3.5; side paths along the road at the distances given, with U per point.
struct SidePathCase
{
    const char* name;
    float leftZ, rightZ;            // side-path lines z = const
    std::vector<int> leftMarked;    // points with U = 1
    std::vector<int> rightMarked;
    bool marked;
};

// The road 0 <= z <= 2 with a wall band (bit 15) -1 <= z <= 0 beyond its border.
RoadMesh bandedRoad()
{
    GridSpec spec;
    spec.cellsX = 20;
    spec.cellsZ = 3;
    spec.cell = 1.0f;
    spec.z0 = -1.0f;
    spec.height = [](float, float) { return 0.0f; };
    spec.attribute = [](int, int j) -> uint16_t { return j == 0 ? 0x8000 : 0x10; };
    RoadMesh road = grid(spec);
    road.areas.push_back(area(-1, -5, 30, -5, -1, 5, -10, 2 * 20 * 2));
    return road;
}

// The same road `cells` long, under two areas over the whole of it.
RoadMesh bandedRoadOfLength(int cells)
{
    GridSpec spec;
    spec.cellsX = cells;
    spec.cellsZ = 3;
    spec.cell = 1.0f;
    spec.z0 = -1.0f;
    spec.height = [](float, float) { return 0.0f; };
    spec.attribute = [](int, int j) -> uint16_t { return j == 0 ? 0x8000 : 0x10; };
    RoadMesh road = grid(spec);
    const float x1 = float(cells) + 1.0f;
    road.areas.push_back(area(-1, -5, x1, -5, x1, 5, -10, 2 * cells * 2));
    road.areas.push_back(area(-1, -5, x1, 5, -1, 5, -10, 2 * cells * 2));
    return road;
}

path_files::Bytes sidePath(float z, const std::vector<int>& marked)
{
    std::vector<PATH_VERTEX> points;
    for (int i = 0; i <= 20; ++i) {
        float u = 0.0f;
        for (int m : marked)
            u = m == i ? 1.0f : u;
        points.push_back(path_files::vertex(float(i), 0.0f, z, u));
    }
    return path_files::pathFile(cPathUtil::kKIND_POINT, points);
}

TEST(CourseCollisionSidePath, MarkedWallNeedsUOneAtBothPointsOfTheNearerPath)
{
    TempFile roadFile(coursegen::writeRoadFile(bandedRoad()));

    const SidePathCase cases[] = {
        {"right nearer, marked at 3 and 4", 2.5f, -0.2f, {}, {3, 4}, true},
        {"right nearer, marked at 3 only", 2.5f, -0.2f, {}, {3}, false},
        {"right nearer, marked at 4 only", 2.5f, -0.2f, {}, {4}, false},
        {"left nearer, marked", 0.1f, -2.0f, {3, 4}, {}, true},
        {"left nearer, only the far right marked", 0.1f, -2.0f, {}, {3, 4}, false},
        {"tie goes right: right marked", 1.0f, -1.0f, {}, {3, 4}, true},
        {"tie goes right: left marked", 1.0f, -1.0f, {3, 4}, {}, false},
    };
    for (const SidePathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile left(sidePath(c.leftZ, c.leftMarked));
        TempFile right(sidePath(c.rightZ, c.rightMarked));
        cCourseCollision collision;
        collision.load(roadFile.name.c_str(), left.name.c_str(), right.name.c_str());
        ASSERT_TRUE(collision._bSidePath);
        ASSERT_NE(collision.getPath(0), nullptr);
        ASSERT_NE(collision.getPath(1), nullptr);
        EXPECT_EQ(collision.getPath(2), nullptr);
        collision.setRoadDirection(0);
        cCrsColliResult r;
        r.fSidePathPos = 3.0f;
        ASSERT_TRUE(collision.checkWall(&r, {3.5f, 0, -0.5f}, {3.5f, 0, 1.0f}));
        ASSERT_NE(r.ulAttribute & 0x8000u, 0u) << "the border is a wall";
        EXPECT_NEAR(r.vContact.z, 0.0f, 1e-5);
        EXPECT_NEAR(r.vNormal.z, 1.0f, 1e-6) << "back onto the road";
        EXPECT_NEAR(r.fDistance, 0.5f, 1e-5);
        EXPECT_EQ(r.bMarkedWall, c.marked);
        EXPECT_NEAR(r.fSidePathPos, 3.5f, 1e-3) << "the nearer path's position is kept";

        // A road answer clears the flag.
        ASSERT_TRUE(collision.checkWall(&r, {4.5f, 0, 1.0f}, {3.5f, 0, 1.0f}));
        EXPECT_FALSE(r.bMarkedWall);
        EXPECT_EQ(r.ulAttribute & 0x8000u, 0u);
    }

    // Empty names, or one path that does not load: no side paths, walls never marked.
    TempFile marked(sidePath(-0.2f, {3, 4}));
    const std::string missing = marked.name + ".missing";
    const std::pair<std::string, std::string> without[] = {
        {"", marked.name}, {marked.name, ""}, {marked.name, missing}, {missing, marked.name}};
    for (const auto& [l, r2] : without) {
        SCOPED_TRACE(l + " | " + r2);
        cCourseCollision collision;
        testing::internal::CaptureStdout();
        collision.load(roadFile.name.c_str(), l.c_str(), r2.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(collision._bSidePath);
        EXPECT_EQ(collision.getPath(0), nullptr);
        EXPECT_EQ(collision.getPath(1), nullptr);
        cCrsColliResult r;
        ASSERT_TRUE(collision.checkWall(&r, {3.5f, 0, -0.5f}, {3.5f, 0, 1.0f}));
        EXPECT_NE(r.ulAttribute & 0x8000u, 0u);
        EXPECT_FALSE(r.bMarkedWall);
    }
}

// Points 0 to 60 at x = 0 to 60: along the line z from x = 20 to 40, beyond that bending away
// from the road (toward `away`, 3 m a point) as a winding road's side paths leave a straight's
// line, so that a segment far from the contact does not lead back to it.
path_files::Bytes windingSidePath(float z, float away, const std::vector<int>& marked)
{
    std::vector<PATH_VERTEX> points;
    for (int i = 0; i <= 60; ++i) {
        const float off = i < 20 ? float(20 - i) : i > 40 ? float(i - 40) : 0.0f;
        const bool rail = std::find(marked.begin(), marked.end(), i) != marked.end();
        points.push_back(
            path_files::vertex(float(i), 0.0f, z + away * 3.0f * off, rail ? 1.0f : 0.0f));
    }
    return path_files::pathFile(cPathUtil::kKIND_POINT, points);
}

// A contact far from the hint: a fresh record's (hint 0) or one whose last contact lies far
// back along the road. The search around the hint sees only the half of each side path away from
// the contact; the contact is judged on the stretch where it is all the same.
struct FarContactCase
{
    const char* name;
    float hint;
    bool railAtContact; // else rails everywhere but around the contact
    bool marked;
};

TEST(CourseCollisionSidePath, AContactFarFromTheHintIsJudgedWhereItIs)
{
    constexpr int kCELLS = 60;
    TempFile roadFile(coursegen::writeRoadFile(bandedRoadOfLength(kCELLS)));
    const std::vector<int> around = {30, 31};
    std::vector<int> elsewhere;
    for (int i = 0; i <= kCELLS; ++i)
        if (i < 28 || i > 33)
            elsewhere.push_back(i);
    TempFile left(windingSidePath(2.5f, 1.0f, {}));
    TempFile railed(windingSidePath(-0.2f, -1.0f, around));
    TempFile plain(windingSidePath(-0.2f, -1.0f, elsewhere));

    const FarContactCase cases[] = {
        {"fresh record, guard rail mid-course", 0.0f, true, true},
        {"fresh record, plain wall mid-course", 0.0f, false, false},
        {"stale hint near the start, guard rail", 2.0f, true, true},
        {"stale hint near the start, plain wall", 2.0f, false, false},
        {"stale hint near the end, guard rail", 58.0f, true, true},
        {"stale hint near the end, plain wall", 58.0f, false, false},
        {"hint at the contact, guard rail", 30.0f, true, true},
        {"hint at the contact, plain wall", 30.0f, false, false},
    };
    for (const FarContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCourseCollision collision;
        collision.load(roadFile.name.c_str(), left.name.c_str(),
                       (c.railAtContact ? railed : plain).name.c_str());
        ASSERT_TRUE(collision._bSidePath);
        collision.setRoadDirection(0);
        cCrsColliResult r;
        r.fSidePathPos = c.hint;
        ASSERT_TRUE(collision.checkWall(&r, {30.5f, 0, -0.5f}, {30.5f, 0, 1.0f}));
        ASSERT_NE(r.ulAttribute & 0x8000u, 0u) << "the border is a wall";
        EXPECT_NEAR(r.vContact.x, 30.5f, 1e-5);
        EXPECT_NEAR(r.vContact.z, 0.0f, 1e-5);
        EXPECT_EQ(r.bMarkedWall, c.marked);
        EXPECT_NEAR(r.fSidePathPos, 30.5f, 1e-3) << "the position where the contact is";
    }
}

TEST(CourseCollisionSidePath, ACorruptHintIsNoHint)
{
    TempFile roadFile(coursegen::writeRoadFile(bandedRoad()));
    TempFile left(sidePath(2.5f, {}));
    TempFile right(sidePath(-0.2f, {3, 4}));
    cCourseCollision collision;
    collision.load(roadFile.name.c_str(), left.name.c_str(), right.name.c_str());
    for (const float hint : {std::nanf(""), 1e30f, -1e30f}) {
        cCrsColliResult r;
        r.fSidePathPos = hint;
        ASSERT_TRUE(collision.checkWall(&r, {3.5f, 0, -0.5f}, {3.5f, 0, 1.0f}));
        EXPECT_TRUE(std::isfinite(r.fSidePathPos));
    }
}

// ---- The fuzz seeds ----

TEST(RoadFileCorpus, SeedsAreTheWritersOutput)
{
    // Small roads keep the checked-in corpus small; the fuzzer grows from them.
    GridSpec spec;
    spec.cellsX = 4;
    spec.cellsZ = 3;
    const std::string good = coursegen::writeRoadFile(coveredGrid(spec));
    std::vector<coursegen::NamedBytes> seeds = {{"good_grid", good}};
    spec.cellsX = 2;
    RoadMesh small = grid(spec);
    coverGrid(small, spec, 3);
    small.version = 0;
    seeds.push_back({"good_version_0", coursegen::writeRoadFile(small)});
    for (coursegen::NamedBytes& damaged : coursegen::damagedRoadFiles(good))
        seeds.push_back({"damaged_" + damaged.name, std::move(damaged.bytes)});
    corpustest::expectCorpus(corpustest::fuzzCorpus("road_file"), seeds,
                             {.rewriteVariable = "RC_WRITE_ROAD_CORPUS", .othersAllowed = true});
    for (const coursegen::NamedBytes& seed : seeds) {
        SCOPED_TRACE(seed.name);
        testing::internal::CaptureStdout();
        Installed road(seed.bytes);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(road.accepted, seed.name.rfind("good_", 0) == 0 ? 1 : 0);
    }
}

} // namespace
} // namespace coursecollisiontest
