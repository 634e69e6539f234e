// The generated courses: their records fit them, their files load with the tree's readers, the
// geometry holds what the courses promise (about 600 points 2 m apart, two hairpins, a 60 m
// climb, a bridge 6 m over the road below, walls beyond both edges, areas just under their road),
// the road file is well-formed for the solver, and the variants and seeds are what the corpus
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/base/cCornerSegment.h"
#include "app/cPathUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/RoadFile.h"
#include "course/cCourseCollision.h"
#include "tests/CorpusCheck.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen_test {

using coursegen::Course;
using coursegen::RoadMesh;

const gamedbgen::Model& smallModel()
{
    static const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    return model;
}

const gamedbgen::CourseModel& record(const char* section)
{
    for (const gamedbgen::CourseModel& c : smallModel().courses)
        if (c.section == section)
            return c;
    static const gamedbgen::CourseModel none;
    ADD_FAILURE() << "no course " << section;
    return none;
}

const Course& mountain()
{
    static const Course course = coursegen::buildCourse(record("KIRIMI"));
    return course;
}

const Course& circuit()
{
    static const Course course = coursegen::buildCourse(record("SORAGATA"));
    return course;
}

double distance2d(const PATH_POINT& a, const PATH_POINT& b)
{
    return std::hypot(double(a.x - b.x), double(a.z - b.z));
}

// The road's surface height at (x, z) in every triangle that holds the point: the patch sum of the
// road file's formula, by brute force over the mesh.
std::vector<float> surfaceHeights(const RoadMesh& mesh, float x, float z)
{
    std::vector<float> out;
    for (const coursegen::RoadTriangle& t : mesh.triangles) {
        float p[3][3], n[3][3];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) {
                p[k][i] = mesh.vertices[size_t(t.v[k])].position[i];
                n[k][i] = mesh.vertices[size_t(t.v[k])].normal[i];
            }
        const float area2 = 2.0f * roadfile::signedArea(p[0], p[1], p[2]);
        const float w0 = ((p[2][2] - p[1][2]) * (x - p[1][0]) - (p[2][0] - p[1][0]) * (z - p[1][2])) / area2;
        const float w1 = ((p[0][2] - p[2][2]) * (x - p[2][0]) - (p[0][0] - p[2][0]) * (z - p[2][2])) / area2;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0)
            continue;
        float c[roadfile::kCONTROL_POINTS][3];
        roadfile::patchControlPoints(p, n, c);
        using namespace roadfile;
        out.push_back(w0 * w0 * w0 * c[kB300][1] + w1 * w1 * w1 * c[kB030][1]
                      + w2 * w2 * w2 * c[kB003][1] + 3 * w0 * w0 * w1 * c[kB210][1]
                      + 3 * w0 * w1 * w1 * c[kB120][1] + 3 * w1 * w1 * w2 * c[kB021][1]
                      + 3 * w1 * w2 * w2 * c[kB012][1] + 3 * w0 * w2 * w2 * c[kB102][1]
                      + 3 * w0 * w0 * w2 * c[kB201][1] + 6 * w0 * w1 * w2 * c[kB111][1]);
    }
    // A point on an edge lies in both triangles: one level.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [](float a, float b) { return b - a < 0.01f; }),
              out.end());
    return out;
}

bool insideArea(const coursegen::RoadArea& a, float x, float z)
{
    auto edge = [&](int from, int to) {
        return (a.corner[to][2] - a.corner[from][2]) * (x - a.corner[from][0])
                   - (a.corner[to][0] - a.corner[from][0]) * (z - a.corner[from][2])
               >= 0.0f;
    };
    return edge(2, 0) && edge(0, 1) && edge(1, 2);
}

float planeValue(const coursegen::RoadArea& a, float x, float y, float z)
{
    return a.plane[0] * x + a.plane[1] * y + a.plane[2] * z + a.plane[3];
}

// Path position (whole points) where a course's centre heading has turned by at least `degrees`
// within `window` points: the turns the course makes, counted once each.
int sharpTurns(const std::vector<PATH_POINT>& c, double degrees, int window)
{
    int turns = 0;
    auto heading = [&](int i) {
        return std::atan2(double(c[size_t(i) + 1].z - c[size_t(i)].z),
                          double(c[size_t(i) + 1].x - c[size_t(i)].x));
    };
    for (int i = 0; i + window + 1 < int(c.size());) {
        double turned = 0.0;
        int j = i;
        for (; j < i + window; ++j) {
            double d = heading(j + 1) - heading(j);
            d = std::remainder(d, 2.0 * M_PI);
            turned += d;
            if (std::fabs(turned) * 180.0 / M_PI >= degrees)
                break;
        }
        if (std::fabs(turned) * 180.0 / M_PI >= degrees) {
            ++turns;
            i = j + 1;
        } else {
            ++i;
        }
    }
    return turns;
}

TEST(CourseGen, SmallSetRecordsFitTheirCourses)
{
    const gamedbgen::CourseModel& k = record("KIRIMI");
    const int n = int(mountain().centre.size());
    EXPECT_EQ(n, k.pathPoints);
    ASSERT_EQ(k.checkpoints.size(), 3u);
    EXPECT_TRUE(std::is_sorted(k.checkpoints.begin(), k.checkpoints.end()));
    // Both grids (checkpoint 0 less 1 forward, the last plus 1 in reverse) stand on the road with
    // points to spare behind them.
    EXPECT_GE(int(k.checkpoints.front()) - 1, 10);
    EXPECT_LE(int(k.checkpoints.back()) + 1, n - 11);

    const gamedbgen::CourseModel& s = record("SORAGATA");
    const int m = int(circuit().centre.size());
    EXPECT_EQ(m, s.pathPoints);
    EXPECT_EQ(s.courseType, 3);
    EXPECT_EQ(s.laps, 2);
    ASSERT_EQ(s.checkpoints.size(), 2u) << "start and finish share the line";
    // The lap line is centre point 0: forward the grid stands before it (beyond two thirds of
    // the lap), in reverse just after it.
    const int forward = int(s.checkpoints[0]) - 1;
    const int reverse = int(s.checkpoints[1]) + 1;
    EXPECT_GT(forward, 2 * m / 3);
    EXPECT_LT(forward, m);
    EXPECT_GT(reverse, 0);
    EXPECT_LT(reverse, m / 3);

    // A record without checkpoints gets no course files.
    EXPECT_TRUE(record("URAMICHI").checkpoints.empty());
    // The records name the generated files below the data folder.
    EXPECT_EQ(gamedbgen::courseFile(k, "collision.col"), "./data/COURSE/KIRIMI/collision.col");
    EXPECT_NE(gamedbgen::courseText(smallModel()).find("CenterPath = ./data/COURSE/KIRIMI/center.pth"),
              std::string::npos);
}

TEST(CourseGen, MountainRoadClimbsOverItselfWithTwoHairpins)
{
    const Course& c = mountain();
    ASSERT_EQ(c.centre.size(), 600u);
    for (size_t i = 0; i + 1 < c.centre.size(); ++i)
        ASSERT_NEAR(distance2d(c.centre[i], c.centre[i + 1]), 2.0, 0.01) << i;
    EXPECT_NEAR(c.centre.back().y - c.centre.front().y, 60.0f, 0.01f);
    for (size_t i = 0; i + 1 < c.centre.size(); ++i)
        ASSERT_GT(c.centre[i + 1].y, c.centre[i].y) << "a steady climb, at " << i;
    EXPECT_GT(distance2d(c.centre.front(), c.centre.back()), 10.0) << "point to point: open";
    EXPECT_EQ(sharpTurns(c.centre, 170.0, 30), 2) << "two hairpins (the loop turns slower)";

    // The crossing: the loop's exit passes over its approach; nowhere else do two stretches of
    // the road come closer than their widths.
    ASSERT_GE(c.crossing.lower, 0.0f);
    EXPECT_GT(c.crossing.upper - c.crossing.lower, 50.0f);
    const int lower = int(c.crossing.lower), upper = int(c.crossing.upper);
    for (int i = 0; i < 600; ++i)
        for (int j = i + 12; j < 600; ++j) {
            if (std::abs(i - lower) < 12 && std::abs(j - upper) < 12)
                continue;
            ASSERT_GT(distance2d(c.centre[size_t(i)], c.centre[size_t(j)]), 2 * 7.0 + 2.0)
                << "points " << i << " and " << j;
        }
    // The bridge: at the crossing point the road has two levels, 6 m apart.
    const PATH_POINT& a = c.centre[size_t(lower)];
    const PATH_POINT& b = c.centre[size_t(lower) + 1];
    const float t = c.crossing.lower - float(lower);
    const std::vector<float> levels =
        surfaceHeights(c.road, a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[1] - levels[0], 6.0f, 0.05f);
}

TEST(CourseGen, CircuitClosesOnItself)
{
    const Course& c = circuit();
    ASSERT_EQ(c.centre.size(), 400u);
    for (size_t i = 0; i < c.centre.size(); ++i)
        ASSERT_NEAR(distance2d(c.centre[i], c.centre[(i + 1) % c.centre.size()]), 2.0, 0.02) << i;
    EXPECT_NEAR(c.centre.back().y, c.centre.front().y, 0.1f);
    EXPECT_LT(c.crossing.lower, 0.0f) << "no crossing";
    // The mesh closes too: the last step's triangles share row 0's vertices.
    EXPECT_EQ(c.road.vertices.size(), 400u * coursegen::kCOLUMNS);
    EXPECT_EQ(c.road.triangles.size(), 400u * (coursegen::kCOLUMNS - 1) * 2);
}

TEST(CourseGen, FilesLoadWithTheTreeReaders)
{
    for (const Course* course : {&mountain(), &circuit()}) {
        SCOPED_TRACE(course->description.name);
        const std::vector<coursegen::NamedBytes> files = coursegen::courseFiles(*course);
        ASSERT_EQ(files.size(), 10u);
        auto bytes = [&](const char* name) -> const std::string& {
            for (const coursegen::NamedBytes& f : files)
                if (f.name == name)
                    return f.bytes;
            static const std::string none;
            ADD_FAILURE() << "no " << name;
            return none;
        };
        const size_t n = course->centre.size();
        bool railed = false;
        for (const char* name : {"center.pth", "side_l.pth", "side_r.pth", "record.pth", "side_l_ptcl.pa4",
                                 "side_r_ptcl.pa4"}) {
            SCOPED_TRACE(name);
            const std::string& b = bytes(name);
            cPathUtil path;
            ASSERT_TRUE(path.loadFromMemory(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
            EXPECT_EQ(path.pointCount, int32_t(n));
            EXPECT_EQ(path.isClosed, course->description.closed);
            EXPECT_EQ(path.kind(), cPathUtil::kKIND_POINT);
            for (long i = 0; i < long(n); ++i)
                railed = railed || path.getU(i) == 1.0f;
        }
        EXPECT_TRUE(railed) << "a guard-rail stretch";
        {
            const std::string& b = bytes("side_l.pth");
            cPathUtil left;
            ASSERT_TRUE(left.loadFromMemory(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
            const _sSerial::_sVector3d p = left.getPoint(10);
            EXPECT_NEAR(std::hypot(p.x - course->centre[10].x, p.z - course->centre[10].z),
                        coursegen::kWALL_LINE, 1e-3);
        }
        const std::string& corners = bytes("corner.seg");
        cCornerSegment segment;
        ASSERT_TRUE(segment.loadFromMemory(reinterpret_cast<const uint8_t*>(corners.data()),
                                           corners.size()));
        ASSERT_EQ(segment.count, int32_t(course->corners.size()));
        ASSERT_GE(segment.count, 4);
        for (int32_t i = 0; i < segment.count; ++i) {
            EXPECT_LE(segment.corners[i].start, segment.corners[i].apex);
            EXPECT_LE(segment.corners[i].apex, segment.corners[i].end);
            EXPECT_EQ(segment.corners[i].end, course->corners[size_t(i)].end);
            if (i > 0) {
                EXPECT_GT(segment.corners[i].start, segment.corners[i - 1].end);
            }
        }
        const std::string& lights = bytes("light.lst");
        ASSERT_GE(lights.size(), 12u);
        EXPECT_EQ(lights.substr(0, 4), "CLSF");
        EXPECT_EQ(nuvo::loadLE<uint32_t>(lights.data() + 4), 1u);
        const uint32_t count = nuvo::loadLE<uint32_t>(lights.data() + 8);
        EXPECT_GT(count, 0u);
        EXPECT_EQ(lights.size(), 12u + 40u * count);
        for (uint32_t i = 1; i < count; ++i)
            EXPECT_GT(nuvo::loadLE<uint32_t>(lights.data() + 12 + 40 * i),
                      nuvo::loadLE<uint32_t>(lights.data() + 12 + 40 * (i - 1)));
        const std::string& index = bytes("model_index.dat");
        EXPECT_EQ(index.substr(0, 2), "0\n") << "stretch 0 at the start";
        EXPECT_EQ(coursegen::modelIndexFile(course->modelIndex), index);
        EXPECT_TRUE(std::is_sorted(course->modelIndex.begin(), course->modelIndex.end()));
        EXPECT_LT(course->modelIndex.back(), n);
        const std::string& road = bytes("collision.col");
        EXPECT_EQ(road.substr(0, 4), "2LCR");
    }
}

TEST(CourseGen, RoadMeshIsWellFormedWithWallsBeyondBothEdges)
{
    for (const Course* course : {&mountain(), &circuit()}) {
        SCOPED_TRACE(course->description.name);
        const RoadMesh& mesh = course->road;
        const int strips = coursegen::kCOLUMNS - 1;
        std::set<int> surfaces, kinds;
        for (size_t i = 0; i < mesh.triangles.size(); ++i) {
            const coursegen::RoadTriangle& t = mesh.triangles[i];
            for (int32_t v : t.v)
                ASSERT_LT(size_t(v), mesh.vertices.size());
            ASSERT_GT(roadfile::signedArea(mesh.vertices[size_t(t.v[0])].position,
                                           mesh.vertices[size_t(t.v[1])].position,
                                           mesh.vertices[size_t(t.v[2])].position),
                      0.1f)
                << "triangle " << i << " in the road file's orientation";
            const int strip = int(i / 2) % strips;
            const bool wall = (t.attribute & roadfile::kATTR_WALL) != 0;
            ASSERT_EQ(wall, strip == 0 || strip == strips - 1) << "triangle " << i;
            if (!wall) {
                surfaces.insert(t.attribute & 0x0F);
                kinds.insert((t.attribute & 0xF0) >> 4);
            }
        }
        EXPECT_GE(surfaces.size(), 4u) << "varied surfaces";
        EXPECT_TRUE(kinds.count(roadfile::kKIND_ROAD) && kinds.count(roadfile::kKIND_GUTTER)
                    && kinds.count(roadfile::kKIND_APRON));
        // Every edge is shared by at most two triangles: the writer finds one neighbour each.
        std::map<std::pair<int32_t, int32_t>, int> edges;
        for (const coursegen::RoadTriangle& t : mesh.triangles)
            for (int k = 0; k < 3; ++k)
                ++edges[std::minmax(t.v[k], t.v[(k + 1) % 3])];
        for (const auto& [edge, count] : edges)
            ASSERT_LE(count, 2);
        // Marked vertices: the rows of the checkpoints.
        size_t marked = 0;
        for (const coursegen::RoadVertex& v : mesh.vertices)
            marked += v.mark != 0;
        EXPECT_GT(marked, 0u);
        EXPECT_EQ(mesh.vertices[size_t(int(course->checkpoints[0])) * coursegen::kCOLUMNS].mark, 1u);
        EXPECT_EQ(mesh.vertices[coursegen::kCOLUMNS * 7].mark, 0u);
        for (const coursegen::RoadVertex& v : mesh.vertices) {
            const float length = std::hypot(v.normal[0], v.normal[1], v.normal[2]);
            ASSERT_NEAR(length, 1.0f, 1e-4f);
            ASSERT_GT(v.normal[1], 0.5f);
        }
    }
    std::set<int> kinds;
    for (const coursegen::RoadTriangle& t : mountain().road.triangles)
        kinds.insert((t.attribute & 0xF0) >> 4);
    EXPECT_TRUE(kinds.count(roadfile::kKIND_TOP)) << "a stretch of \"top\"";
    EXPECT_TRUE(kinds.count(roadfile::kKIND_BTM)) << "a stretch of \"btm\"";
}

TEST(CourseGen, AreasCoverTheRoadWithPlanesJustUnderIt)
{
    for (const Course* course : {&mountain(), &circuit()}) {
        SCOPED_TRACE(course->description.name);
        const RoadMesh& mesh = course->road;
        for (const coursegen::RoadArea& a : mesh.areas) {
            ASSERT_GE(a.startTriangle, 0);
            ASSERT_LT(size_t(a.startTriangle), mesh.triangles.size());
            const coursegen::RoadTriangle& t = mesh.triangles[size_t(a.startTriangle)];
            float cx = 0, cz = 0;
            for (int32_t v : t.v) {
                cx += mesh.vertices[size_t(v)].position[0] / 3;
                cz += mesh.vertices[size_t(v)].position[2] / 3;
            }
            EXPECT_TRUE(insideArea(a, cx, cz)) << "the start triangle lies in its area";
            EXPECT_GT(roadfile::signedArea(a.corner[0], a.corner[1], a.corner[2]), 0.0f);
            EXPECT_NEAR(std::hypot(a.plane[0], a.plane[1], a.plane[2]), 1.0f, 1e-4f);
        }
        // Every vertex of the road is in an area whose plane lies just under it.
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const float* p = mesh.vertices[i].position;
            bool found = false;
            for (const coursegen::RoadArea& a : mesh.areas) {
                const float value = planeValue(a, p[0], p[1], p[2]);
                if (insideArea(a, p[0], p[2]) && value >= 0.0f && value < 2.5f)
                    found = true;
            }
            ASSERT_TRUE(found) << "vertex " << i;
        }
    }
    // At the bridge two areas hold the crossing point, the upper one's plane 6 m over the other.
    const Course& c = mountain();
    const PATH_POINT& p = c.centre[size_t(c.crossing.upper + 0.5f)];
    std::vector<float> values;
    for (const coursegen::RoadArea& a : c.road.areas)
        if (insideArea(a, p.x, p.z))
            values.push_back(planeValue(a, p.x, p.y + 0.1f, p.z));
    ASSERT_GE(values.size(), 2u);
    std::sort(values.begin(), values.end());
    EXPECT_GE(values.front(), 0.0f);
    EXPECT_LT(values.front(), 1.5f);
    EXPECT_NEAR(values.back() - values.front(), 6.0f, 0.7f);
}

TEST(CourseGen, RoadFileHoldsThePatchesOverACurvedRoad)
{
    const RoadMesh& mesh = mountain().road;
    const std::string file = coursegen::writeRoadFile(mesh);
    const uint32_t surfaceAt = nuvo::loadLE<uint32_t>(file.data() + roadfile::offsetAt(roadfile::kTABLE_SURFACE));
    ASSERT_EQ(nuvo::loadLE<uint32_t>(file.data() + roadfile::countAt(roadfile::kTABLE_SURFACE)),
              mesh.triangles.size());
    // The patches bend: their centre points leave the plane of their corners, on the hairpins
    // and the crests more than on the straights.
    float most = 0.0f;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        _cSurface s;
        std::memcpy(&s, file.data() + surfaceAt + 128 * i, sizeof(s));
        ASSERT_EQ(s.triangle, int32_t(i));
        ASSERT_GT(s.area, 0.0f);
        const float flat = (s.point[roadfile::kB300][1] + s.point[roadfile::kB030][1]
                            + s.point[roadfile::kB003][1]) / 3.0f;
        most = std::max(most, std::fabs(s.point[roadfile::kB111][1] - flat));
    }
    EXPECT_GT(most, 1e-3f);
}

// The course collision over the written files: the road under every centre point, both levels
// at the bridge, the walls beyond both edges and the guard rails' marked walls.
TEST(CourseGen, CollisionAnswersAlongTheMountainRoad)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coursegen_test_" + std::to_string(::getpid()));
    std::string error;
    for (const coursegen::NamedBytes& f : coursegen::courseFiles(mountain()))
        ASSERT_TRUE(coursegen::writeWhole((dir / f.name).string(), f.bytes, &error)) << error;
    {
        cCourseCollision collision;
        collision.load((dir / "collision.col").c_str(), (dir / "side_l.pth").c_str(),
                       (dir / "side_r.pth").c_str());
        collision.setRoadDirection(0);
        const Course& c = mountain();
        cCrsColliResult result;
        for (size_t i = 0; i < c.centre.size(); ++i) {
            const PATH_POINT& p = c.centre[i];
            ASSERT_TRUE(collision.check(&result, {p.x, p.y + 0.5f, p.z})) << "point " << i;
            ASSERT_NEAR(result.vContact.y, p.y, 0.02f) << "point " << i;
        }
        const int upper = int(c.crossing.upper + 0.5f);
        const PATH_POINT& top = c.centre[size_t(upper)];
        cCrsColliResult fresh;
        ASSERT_TRUE(collision.check(&fresh, {top.x, top.y + 0.3f, top.z}));
        EXPECT_NEAR(fresh.vContact.y, top.y, 0.05f) << "on the bridge";
        cCrsColliResult below;
        ASSERT_TRUE(collision.check(&below, {top.x, top.y - 5.0f, top.z}));
        EXPECT_NEAR(top.y - below.vContact.y, 6.0f, 0.3f) << "under the bridge";

        // Sideways from the centre past the wall line: a wall, the normal back toward the road.
        auto drift = [&](int row, float side, bool* marked) {
            const PATH_POINT& p = c.centre[size_t(row)];
            const PATH_POINT& q = c.centre[size_t(row) + 1];
            const float fx = (q.x - p.x) / 2.0f, fz = (q.z - p.z) / 2.0f;
            const float rx = -fz * side, rz = fx * side;
            cCrsColliResult r;
            r.fSidePathPos = float(row); // a car's record carries it from its last wall
            collision.check(&r, {p.x, p.y + 0.3f, p.z});
            const _sSerial::_sVector3d from{p.x + rx * 5.0f, p.y + 0.3f, p.z + rz * 5.0f};
            const _sSerial::_sVector3d to{p.x + rx * 6.0f, p.y + 0.3f, p.z + rz * 6.0f};
            collision.check(&r, from);
            const bool hit = collision.checkWall(&r, to, from);
            *marked = r.bMarkedWall;
            return hit && (r.ulAttribute & 0x8000) && r.vNormal.x * rx + r.vNormal.z * rz < -0.9f;
        };
        bool marked = false;
        EXPECT_TRUE(drift(20, 1.0f, &marked)) << "right wall";
        EXPECT_FALSE(marked);
        EXPECT_TRUE(drift(20, -1.0f, &marked)) << "left wall";
        EXPECT_FALSE(marked);
        EXPECT_TRUE(drift(286, 1.0f, &marked)) << "bridge parapet";
        EXPECT_TRUE(marked) << "the guard rail on the bridge";
        EXPECT_TRUE(drift(115, -1.0f, &marked)) << "outside hairpin 2";
        EXPECT_TRUE(marked);
    }
    std::filesystem::remove_all(dir);
}

TEST(CourseGen, DamagedLightAndIndexFilesOnePerCheck)
{
    const std::string light = coursegen::lightFile(mountain().lights);
    const std::vector<coursegen::NamedBytes> lights = coursegen::lightFileVariants(light);
    std::set<std::string> names;
    for (const coursegen::NamedBytes& v : lights) {
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
        EXPECT_NE(v.bytes, light) << v.name;
    }
    for (const char* name : {"empty", "header_truncated", "bad_magic", "version_0", "version_2",
                             "count_above_records", "count_below_records", "record_truncated",
                             "trailing_bytes", "count_huge", "count_above_limit", "ok_unsorted",
                             "ok_two_on_one_point", "ok_no_lights"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const coursegen::NamedBytes& v : lights) {
        if (v.bytes.size() < 12)
            continue;
        const uint32_t count = nuvo::loadLE<uint32_t>(v.bytes.data() + 8);
        const bool wellFormed = v.bytes.substr(0, 4) == "CLSF"
                                && nuvo::loadLE<uint32_t>(v.bytes.data() + 4) == 1
                                && count <= 65536 && v.bytes.size() == 12 + 40 * uint64_t(count);
        EXPECT_EQ(wellFormed, v.name.rfind("ok_", 0) == 0) << v.name;
    }

    const std::string index = coursegen::modelIndexFile(mountain().modelIndex);
    names.clear();
    for (const coursegen::NamedBytes& v : coursegen::modelIndexVariants(index))
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
    for (const char* name : {"empty", "no_digits", "one_number", "repeated_number",
                             "not_monotonic", "wrapping_number", "too_many_numbers", "too_large",
                             "ok_descending", "ok_labelled", "ok_long_line"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(CourseGen, SeedsAreTheCheckedInCorpus)
{
    const corpustest::Keeping keeping{.howToRewrite = "rewrite with: coursegen --seeds fuzz/corpus",
                                      .othersAllowed = true};
    for (const coursegen::Seeds& seeds : coursegen::fuzzSeeds()) {
        SCOPED_TRACE(seeds.target);
        EXPECT_GE(seeds.files.size(), 10u);
        for (const coursegen::NamedBytes& f : seeds.files)
            EXPECT_EQ(f.name.rfind("gen_", 0), 0u) << f.name;
        corpustest::expectCorpus(corpustest::fuzzCorpus(seeds.target), seeds.files, keeping);
    }
}

TEST(CourseGen, GenerationIsDeterministic)
{
    const std::vector<coursegen::NamedBytes> first = coursegen::courseFiles(mountain());
    const std::vector<coursegen::NamedBytes> again =
        coursegen::courseFiles(coursegen::buildCourse(record("KIRIMI")));
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i].bytes == again[i].bytes) << first[i].name;
}

TEST(CourseGen, DataFolderHoldsTheFilesTheRecordsName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("coursegen_data_" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(coursegen::writeCourseFiles(smallModel(), dir.string(), &error)) << error;
    for (const gamedbgen::CourseModel& c : smallModel().courses)
        for (const char* file : {"center.pth", "side_l.pth", "side_r.pth", "record.pth",
                                 "collision.col", "model_index.dat", "light.lst", "corner.seg"}) {
            // "./data/COURSE/..." below the data folder.
            const std::string named = gamedbgen::courseFile(c, file);
            ASSERT_EQ(named.rfind("./data/", 0), 0u);
            const std::filesystem::path path = dir / named.substr(7);
            EXPECT_EQ(std::filesystem::exists(path), !c.checkpoints.empty()) << path;
        }
    std::filesystem::remove_all(dir);
}

TEST(CourseGen, BenchRoadHasAboutAHundredThousandTriangles)
{
    const RoadMesh road = coursegen::benchRoad();
    EXPECT_GE(road.triangles.size(), 95000u);
    EXPECT_LE(road.triangles.size(), 105000u);
    for (const coursegen::RoadTriangle& t : road.triangles)
        ASSERT_GT(roadfile::signedArea(road.vertices[size_t(t.v[0])].position,
                                       road.vertices[size_t(t.v[1])].position,
                                       road.vertices[size_t(t.v[2])].position),
                  0.0f);
    for (const coursegen::RoadArea& a : road.areas)
        ASSERT_GE(a.startTriangle, 0);
}

} // namespace coursegen_test
