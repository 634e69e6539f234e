// The particle test headless: the side-path files byte for byte over a stand-in wall query and
// read back by the path reader, their names and failures, the focus probes; the tyre-mark
// diagnostic from a 4 x 4 32-bit image of 3 levels; the viewer light's turns; and the workbench
// run frame by frame on the scripted development keyboard and mouse: the leaves, the emitter
// keys, the F hold, the plane editor's pick, drag and new plane, the particle job's E key, and
// the camera slot given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cJobThread.h"
#include "app/cPathUtil.h"
#include "course/cCrsColliResult.h"
#include "devtools/ParticleTestTextures.h"
#include "devtools/SidePath.h"
#include "devtools/cViewerLight.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "race/camera/cCamera.h"
#include "devtools/seqParticleTest.h"
#include "engine/scene/scene/sCamera.h"
#include "render/cRenderer.h"
#include "tests/course/CourseRecords.h"
#include "tests/devtools/DevToolWorld.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cPlanes.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace particle_test {

using _sSerial::_sVector3d;

// ---- Helpers ----

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder made the working directory for the test's life.
class TempCwd
{
public:
    TempCwd()
    {
        char stem[] = "/tmp/particle_test_XXXXXX";
        if (::mkdtemp(stem) != nullptr)
            folder = stem;
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr)
            before = here;
        ok = !folder.empty() && !before.empty() && ::chdir(folder.c_str()) == 0;
    }
    ~TempCwd()
    {
        if (!before.empty())
            (void)::chdir(before.c_str());
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        return out;
    }
    std::string folder;
    std::string before;
    bool ok = false;
};

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void putF32(std::vector<uint8_t>& out, float v)
{
    putU32(out, std::bit_cast<uint32_t>(v));
}

// ---- Side paths ----

// Straight walls beside a path along +z: one at x = +leftWall, one at x = -rightWall. The depth
// is how far the probe lies behind the wall. Points with z at or past noWallFrom meet none; a
// hit without the wall bit at x within roadOnly of 0 stands for the road under a probe.
struct Walls
{
    float leftWall = 3.0f;
    float rightWall = 2.5f;
    float noWallFrom = 1e9f;
    float roadOnly = 0.0f;
    long calls = 0;
};

bool wallsCheckWall(void* context, cCrsColliResult* result, const _sVector3d& position,
                    const _sVector3d&)
{
    auto* w = static_cast<Walls*>(context);
    ++w->calls;
    result->ulAttribute = 0;
    result->fDistance = 0.0f;
    if (position.z < w->noWallFrom) {
        if (position.x >= w->leftWall) {
            result->ulAttribute = 0x8000 | 0x12;
            result->fDistance = position.x - w->leftWall;
            return true;
        }
        if (position.x <= -w->rightWall) {
            result->ulAttribute = 0x8000 | 0x12;
            result->fDistance = -w->rightWall - position.x;
            return true;
        }
    }
    if (std::fabs(position.x) <= w->roadOnly) {
        result->ulAttribute = 0x12; // road: no wall bit
        result->fDistance = 0.25f;
        return true;
    }
    return false;
}

std::vector<uint8_t> sidePathHeader(uint32_t n)
{
    std::vector<uint8_t> out = {'P', 'a', 't', 'h', 'P', 0, 1, 1};
    putU32(out, 16 * n);
    putU32(out, n);
    for (char c : std::string("ForParticle"))
        out.push_back(uint8_t(c));
    out.push_back(0);
    putU32(out, 0);
    return out;
}

void putRecord(std::vector<uint8_t>& out, float x, float y, float z)
{
    putF32(out, x);
    putF32(out, y);
    putF32(out, z);
    putF32(out, 0.0f);
}

const std::vector<_sVector3d> kSTRAIGHT = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};

TEST(SidePathFile, BothSidesByteForByteOverStraightWalls)
{
    const SidePath::Centre centre{kSTRAIGHT.data(), 4, false};
    // Right of +z is -x: the right wall's first contact is probe 3 (x = -3, 0.5 behind the wall
    // at -2.5): 3 - 0.5. The left wall is met by probe 3 exactly on it: 3 - 0.
    Walls walls;
    std::vector<uint8_t> right, left;
    ASSERT_TRUE(SidePath::build(centre, 1, wallsCheckWall, &walls, &right));
    ASSERT_TRUE(SidePath::build(centre, 0, wallsCheckWall, &walls, &left));
    std::vector<uint8_t> expectRight = sidePathHeader(4), expectLeft = sidePathHeader(4);
    for (float z : {0.0f, 10.0f, 20.0f, 30.0f}) {
        putRecord(expectRight, -2.5f, 0.0f, z);
        putRecord(expectLeft, 3.0f, 0.0f, z);
    }
    EXPECT_EQ(right, expectRight);
    EXPECT_EQ(left, expectLeft);
    EXPECT_EQ(right.size(), 32u + 16u * 4u);
    EXPECT_EQ(walls.calls, 4 * 3 * 2) << "three probes a point and side, stopping at the wall";
}

TEST(SidePathFile, DistancesCarryOverAndHaveAFloor)
{
    struct Case
    {
        const char* name;
        Walls walls;
        float expectX[4]; // right side
    };
    Walls none;
    none.noWallFrom = -1.0f; // no wall anywhere
    Walls laterWallless;
    laterWallless.noWallFrom = 15.0f; // points 2 and 3 take point 1's distance
    Walls atPoint;
    atPoint.rightWall = -10.0f; // every probe lies far behind the wall: below the floor
    Walls roadHits;
    roadHits.noWallFrom = -1.0f;
    roadHits.roadOnly = 100.0f; // hits without the wall bit are not walls
    const Case cases[] = {
        {"no wall: the first distance, 5.0, all along", none, {-5.0f, -5.0f, -5.0f, -5.0f}},
        {"wall-less points keep the last distance", laterWallless, {-2.5f, -2.5f, -2.5f, -2.5f}},
        {"a wall at the point gives the minimum 0.1", atPoint, {-0.1f, -0.1f, -0.1f, -0.1f}},
        {"road hits are no wall contacts", roadHits, {-5.0f, -5.0f, -5.0f, -5.0f}},
    };
    const SidePath::Centre centre{kSTRAIGHT.data(), 4, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walls walls = c.walls;
        std::vector<uint8_t> file;
        ASSERT_TRUE(SidePath::build(centre, 1, wallsCheckWall, &walls, &file));
        cPathUtil path;
        ASSERT_TRUE(path.loadFromMemory(file.data(), file.size()));
        ASSERT_EQ(path.pointCount, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(path.getPoint(i).x, c.expectX[i]) << i;
            EXPECT_EQ(path.getPoint(i).z, kSTRAIGHT[size_t(i)].z);
            EXPECT_EQ(path.getU(i), 0.0f);
        }
    }
    Walls lateNone = laterWallless;
    std::vector<uint8_t> file;
    ASSERT_TRUE(SidePath::build(centre, 1, wallsCheckWall, &lateNone, &file));
    EXPECT_EQ(lateNone.calls, 3 + 3 + 50 + 50) << "a side without a wall probes all 50";
}

TEST(SidePathFile, NeighboursClampOnOpenPathsAndWrapOnClosedOnes)
{
    // A square: open, point 0 looks from itself to point 1 (+x, right is +z); closed, from the
    // last point (0, 0, 10) to point 1 (10, 0, 0): the diagonal.
    const std::vector<_sVector3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const SidePath::Centre open{square.data(), 4, false};
    const SidePath::Centre closed{square.data(), 4, true};
    const _sVector3d first = SidePath::lateral(open, 0);
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.z, 1.0f);
    const _sVector3d wrapped = SidePath::lateral(closed, 0);
    EXPECT_FLOAT_EQ(wrapped.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(wrapped.z, std::sqrt(0.5f));
    // The last point of the open path looks from point 2 to itself (-x, right is -z).
    const _sVector3d last = SidePath::lateral(open, 3);
    EXPECT_FLOAT_EQ(last.x, 0.0f);
    EXPECT_FLOAT_EQ(last.z, -1.0f);
    EXPECT_FLOAT_EQ(last.y, 0.0f);
    // Coinciding neighbours give no side rather than NaN.
    const std::vector<_sVector3d> same = {{1, 2, 3}, {1, 2, 3}};
    const _sVector3d none = SidePath::lateral({same.data(), 2, false}, 0);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST(SidePathFile, WrittenWholeAndReadBackByThePathReader)
{
    TempCwd cwd;
    ASSERT_TRUE(cwd.ok);
    std::vector<_sVector3d> course;
    for (int i = 0; i < 1000; ++i)
        course.emplace_back(0.0f, 1.0f, float(i));
    const SidePath::Centre centre{course.data(), 1000, false};
    Walls walls;
    ASSERT_EQ(SidePath::write("R00_L_ptcl.pa4", centre, 0, wallsCheckWall, &walls), SidePath::RESULT_OK);
    const std::vector<uint8_t> bytes = readFile("R00_L_ptcl.pa4");
    EXPECT_EQ(bytes.size(), 32u + 16000u);
    cPathUtil path;
    ASSERT_TRUE(path.load("R00_L_ptcl.pa4"));
    EXPECT_EQ(path.kind(), cPathUtil::kKIND_POINT);
    EXPECT_EQ(path.pointCount, 1000);
    EXPECT_FLOAT_EQ(path.getPoint(999).x, 3.0f);
    EXPECT_FLOAT_EQ(path.getPoint(999).y, 1.0f);
    EXPECT_EQ(cwd.names(), std::vector<std::string>{"R00_L_ptcl.pa4"}) << "no temporary file left";
}

TEST(SidePathFile, RefusalsAndFailuresLeaveNothing)
{
    TempCwd cwd;
    ASSERT_TRUE(cwd.ok);
    Walls walls;
    const SidePath::Centre centre{kSTRAIGHT.data(), 4, false};
    const std::vector<_sVector3d> one = {{0, 0, 0}};
    struct Case
    {
        const char* name;
        const char* file;
        SidePath::Centre centre;
        SidePath::Result expect;
    };
    const Case cases[] = {
        {"absolute", "/tmp/x_ptcl.pa4", centre, SidePath::RESULT_UNSAFE_NAME},
        {"parent folder", "../x_ptcl.pa4", centre, SidePath::RESULT_UNSAFE_NAME},
        {"parent inside", "data/../../x_ptcl.pa4", centre, SidePath::RESULT_UNSAFE_NAME},
        {"backslash root", "\\x_ptcl.pa4", centre, SidePath::RESULT_UNSAFE_NAME},
        {"empty", "", centre, SidePath::RESULT_NO_NAME},
        {"one point", "one_ptcl.pa4", {one.data(), 1, false}, SidePath::RESULT_NO_PATH},
        {"no points", "none_ptcl.pa4", {nullptr, 0, false}, SidePath::RESULT_NO_PATH},
        {"missing folder", "no/such/x_ptcl.pa4", centre, SidePath::RESULT_WRITE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SidePath::write(c.file, c.centre, 1, wallsCheckWall, &walls), c.expect);
    }
    EXPECT_TRUE(cwd.names().empty()) << "nothing written, no temporary file";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cwd.folder).parent_path() / "x_ptcl.pa4"));
    EXPECT_TRUE(SidePath::isSafeName("./data/COURSE/R00_L_ptcl.pa4"));
    EXPECT_TRUE(SidePath::isSafeName("data/.hidden_ptcl.pa4"));
    // A refused write keeps the file that was there.
    { std::ofstream("keep_ptcl.pa4") << "old"; }
    std::filesystem::create_directory("keep_ptcl.pa4.tmp"); // the temporary name cannot be made
    EXPECT_EQ(SidePath::write("keep_ptcl.pa4", centre, 1, wallsCheckWall, &walls),
              SidePath::RESULT_WRITE_FAILED);
    const std::vector<uint8_t> kept = readFile("keep_ptcl.pa4");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

TEST(SidePathProbes, RedAtTheReachOtherwiseTenSteps)
{
    std::vector<_sVector3d> line;
    for (int i = 0; i < 200; ++i)
        line.emplace_back(0.0f, 0.0f, float(i));
    const SidePath::Centre centre{line.data(), 200, false};
    // Walls within the reach on both sides: one red vector a side and point.
    Walls walls;
    std::vector<SidePath::Probe> probes;
    SidePath::probeFocus(centre, 100, wallsCheckWall, &walls, &probes);
    ASSERT_EQ(probes.size(), 200u);
    // Probe 0 is point 100 - 50, right side: to x = -(7 - 4.5).
    EXPECT_EQ(probes[0].colour, SidePath::Probe::COLOUR_RED);
    EXPECT_TRUE(probes[0].depthTest);
    EXPECT_EQ(probes[0].from.z, 50.0f);
    EXPECT_EQ(probes[199].from.z, 149.0f) << "the last is point 100 + 49";
    EXPECT_FLOAT_EQ(probes[0].to.x, -2.5f);
    EXPECT_FLOAT_EQ(probes[1].to.x, 3.0f) << "then the left side";

    // Walls beyond the reach: ten default steps a side, 7, 6.3, ... 0.7 long, raised 0.1 each.
    Walls far;
    far.leftWall = far.rightWall = 100.0f;
    SidePath::probeFocus(centre, 100, wallsCheckWall, &far, &probes);
    ASSERT_EQ(probes.size(), 100u * 2u * 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const SidePath::Probe& p = probes[size_t(i)];
        EXPECT_EQ(p.colour, SidePath::Probe::COLOUR_DEFAULT);
        EXPECT_FLOAT_EQ(p.from.y, float(i) * 0.1f);
        EXPECT_FLOAT_EQ(-p.to.x, float(10 - i) * 7.0f / 10.0f);
    }

    // A wall between 3.5 and 7: red to the wall and a yellow full-length probe above it, not
    // depth-tested, for the steps that reach it.
    Walls mid;
    mid.rightWall = 5.0f;
    mid.leftWall = 100.0f;
    SidePath::probeFocus(centre, 100, wallsCheckWall, &mid, &probes);
    ASSERT_GE(probes.size(), 4u);
    EXPECT_EQ(probes[0].colour, SidePath::Probe::COLOUR_RED);
    EXPECT_FLOAT_EQ(probes[0].to.x, -5.0f) << "the reach probe finds it first";

    // The focus index wraps both ways.
    EXPECT_EQ(SidePath::moveFocus(0, -1, 4), 3);
    EXPECT_EQ(SidePath::moveFocus(3, 1, 4), 0);
    EXPECT_EQ(SidePath::moveFocus(5, 0, 0), 0);
}

// ---- The tyre-mark diagnostic ----

// A 4 x 4 A8R8G8B8 image with the mip-map count flag and `levels` levels of the given texels.
std::vector<uint8_t> ddsImage(uint32_t levels, uint32_t bits, const std::vector<uint32_t>& texels)
{
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    put(12, 4);
    put(16, 4);
    put(28, levels);
    put(76, 32);
    put(80, bits == 32 ? 0x41 : 0x40);
    put(88, bits);
    if (bits == 32) {
        put(92, 0xFF0000);
        put(96, 0xFF00);
        put(100, 0xFF);
        put(104, 0xFF000000);
    } else {
        put(92, 0xF800);
        put(96, 0x7E0);
        put(100, 0x1F);
    }
    for (uint32_t t : texels) {
        if (bits == 32) {
            putU32(out, t);
        } else {
            out.push_back(uint8_t(t));
            out.push_back(uint8_t(t >> 8));
        }
    }
    if (bits == 16)
        out.resize(out.size() + 2); // the 1 x 1 level is stored padded to 4 bytes
    return out;
}

// 16 + 4 + 1 texels: alpha 0xFF, 0xC8 (200), 0x03, 0x00 in turn, colours of their own.
std::vector<uint32_t> chainTexels()
{
    const uint32_t alphas[4] = {0xFF, 0xC8, 0x03, 0x00};
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 21; ++i)
        texels.push_back(alphas[i % 4] << 24 | (0x102030u * (i + 1) & 0xFFFFFFu));
    return texels;
}

TEST(TireMarkConvert, ThreeLevelsColouredAndFaded)
{
    const std::vector<uint8_t> source = ddsImage(3, 32, chainTexels());
    std::vector<uint8_t> converted;
    ASSERT_EQ(ParticleTestTextures::convertTireMark(source.data(), source.size(), &converted),
              ParticleTestTextures::CONVERT_OK);
    // Level 0: alpha kept, black; level 1 (fade 2/3): blue; level 2 (fade 1/3): green.
    // trunc(0.6666666 x 255) = 169, x 200 = 133, x 3 = 1; trunc(0.3333333 x 255) = 84.
    std::vector<uint8_t> expect(source.begin(), source.begin() + 128);
    const uint32_t level0[4] = {0xFF000000, 0xC8000000, 0x03000000, 0x00000000};
    const uint32_t level1[4] = {0xA90000FF, 0x850000FF, 0x010000FF, 0x000000FF};
    const uint32_t level2 = 0x5400FF00; // texel 20: alpha 0xFF
    for (uint32_t i = 0; i < 16; ++i)
        putU32(expect, level0[i % 4]);
    for (uint32_t i = 16; i < 20; ++i)
        putU32(expect, level1[i % 4]);
    putU32(expect, level2);
    EXPECT_EQ(converted, expect);
}

TEST(TireMarkConvert, LevelColoursRepeatEveryEightAndFadeLinearly)
{
    struct Case
    {
        uint32_t level, levels;
        uint32_t expect;
    };
    const Case cases[] = {
        {0, 8, 0xFF000000}, {1, 8, 0xDF0000FF}, {2, 8, 0xBF00FF00}, {3, 8, 0x9F00FFFF},
        {4, 8, 0x7FFF0000}, {5, 8, 0x5FFF00FF}, {6, 8, 0x3FFFFF00}, {7, 8, 0x1FFFFFFF},
        {8, 16, 0x7F000000}, {3, 4, 0x3F00FFFF}, // a quarter of 255, truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " of " + std::to_string(c.levels));
        EXPECT_EQ(ParticleTestTextures::convertTexel(0xFF123456, c.level, c.levels), c.expect);
    }
}

TEST(TireMarkConvert, RefusedImagesGiveNothing)
{
    std::vector<uint32_t> texels = chainTexels();
    const std::vector<uint8_t> good = ddsImage(3, 32, texels);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> bigLevels = good;
    bigLevels[28] = 40; // more levels than the reader takes
    std::vector<uint8_t> wide = good;
    wide[17] = 0x20; // 8192 wide
    std::vector<uint8_t> notDds = good;
    notDds[0] = 'X';
    const std::vector<uint8_t> rgb565 = ddsImage(3, 16, texels);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        ParticleTestTextures::ConvertResult expect;
    };
    const Case cases[] = {
        {"truncated last level", &truncated, ParticleTestTextures::CONVERT_REFUSED},
        {"too many levels", &bigLevels, ParticleTestTextures::CONVERT_REFUSED},
        {"too wide", &wide, ParticleTestTextures::CONVERT_REFUSED},
        {"no magic", &notDds, ParticleTestTextures::CONVERT_REFUSED},
        {"16-bit texels", &rgb565, ParticleTestTextures::CONVERT_NOT_32_BIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_EQ(ParticleTestTextures::convertTireMark(c.bytes->data(), c.bytes->size(), &out), c.expect);
        EXPECT_TRUE(out.empty());
    }
    // A mip-map count of 0 keeps the header alone.
    const std::vector<uint8_t> none = ddsImage(0, 32, {});
    std::vector<uint8_t> out;
    EXPECT_EQ(ParticleTestTextures::convertTireMark(none.data(), none.size(), &out),
              ParticleTestTextures::CONVERT_OK);
    EXPECT_EQ(out, none);
}

// ---- The viewer light ----

TEST(ViewerLight, TurnsAboutTheViewsRightAndBackAxes)
{
    cViewerLight light;
    EXPECT_EQ(light.getVector().x, 0.0f);
    EXPECT_EQ(light.getVector().y, -1.0f);
    EXPECT_EQ(light.getVector().z, 0.0f);
    _sCamera camera; // identity view: right +x, back +z
    light.turn(camera, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(light.getVector().y, -std::cos(0.5f));
    EXPECT_FLOAT_EQ(light.getVector().z, -std::sin(0.5f));
    EXPECT_NEAR(light.getVector().length(), 1.0f, 1e-6f) << "a vertical turn keeps the length";
    light.setVector({0.0f, -1.0f, 0.0f});
    light.turn(camera, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(light.getVector().x, std::sin(0.3f));
    EXPECT_FLOAT_EQ(light.getVector().y, -std::cos(0.3f));
    // Looking down -x from (10, 0, 0): the right axis is -z, so the same turn leans the light
    // towards -x.
    camera.vEye = {10.0f, 0.0f, 0.0f};
    camera.vTarget = {0.0f, 0.0f, 0.0f};
    camera.setLookAt();
    light.setVector({0.0f, -1.0f, 0.0f});
    light.turn(camera, 0.5f, 0.0f);
    EXPECT_NEAR(light.getVector().x, -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(light.getVector().y, -std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(light.getVector().z, 0.0f, 1e-6f);
}

// ---- The workbench, frame by frame ----

constexpr unsigned kXK_ESCAPE = 0xFF1B;
constexpr unsigned kXK_UP = 0xFF52;
constexpr unsigned kXK_DOWN = 0xFF54;
constexpr unsigned kXK_LEFT = 0xFF51;
constexpr unsigned kXK_RIGHT = 0xFF53;
constexpr unsigned kXK_CONTROL = 0xFFE3;
constexpr unsigned kXK_SHIFT = 0xFFE1;
constexpr unsigned kXK_F = 0x46;
constexpr unsigned kXK_E = 0x45;
constexpr unsigned kXK_D = 0x44;
constexpr unsigned kXK_L = 0x4C;

class ParticleBench : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        ASSERT_TRUE(cwd.ok);
        jobs.initialize(1);
        cJobThread::_pInstance = &jobs;
        cRenderer::_pInstance = &renderer;
        seqParticleTest::resetSettings();
        _sSystem::g_isUse_Mouse = true;
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
        s_x = s_y = 0;
        _sInterface::setPointerQuery(pointer);
        channel = cameras->getMainChannel();
        camerasBefore = usedCameras(channel);
        tool = new seqParticleTest;
        slot = manager.regist(tool, -1);
        frame();
        ASSERT_NE(tool->executor, nullptr);
        ASSERT_NE(tool->planes, nullptr);
        // The plane editor's camera: 20 units up +z looking at the origin, 640 x 480.
        camera.vEye = {0.0f, 0.0f, 20.0f};
        camera.vTarget = {0.0f, 0.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(1.0f, 640.0f / 480.0f, 1.0f, 1000.0f);
        viewport = {};
        viewport.width = 640;
        viewport.height = 480;
    }
    void TearDown() override
    {
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
        ToolWorld::TearDown();
        cJobThread::_pInstance = nullptr;
        _sInterface::setPointerQuery(nullptr);
        _sSystem::g_isUse_Mouse = false;
        cRenderer::_pInstance = nullptr;
        seqParticleTest::resetSettings();
    }
    static bool pointer(int32_t* x, int32_t* y)
    {
        *x = s_x;
        *y = s_y;
        return true;
    }
    void key(unsigned keysym, bool down) { _sSystem::g_ucX11KeyTrgList[keysym] = down ? 1 : 0; }
    void button(int index, bool down) { _sSystem::g_ucX11ButtonTrgList[index] = down ? 1 : 0; }
    // A frame, then the plane editor on the test's camera with the same poll.
    void editFrame()
    {
        frame();
        tool->tickPlaneEditor(camera, viewport);
    }
    void pointAt(const _sVector3d& p)
    {
        float x = 0, y = 0, depth = 0;
        seqParticleTest::project(camera, viewport, p, &x, &y, &depth);
        s_x = int32_t(std::lround(x));
        s_y = int32_t(std::lround(y));
    }
    uint32_t leaves() const { return tool->executor->getWayside()->getSeedNumber(); }

    static inline int32_t s_x = 0;
    static inline int32_t s_y = 0;
    cJobThread jobs; // the particle job's worker; the last to go
    TempCwd cwd;
    cRenderer renderer;
    cCameraChannel* channel = nullptr;
    int camerasBefore = 0;
    seqParticleTest* tool = nullptr;
    int32_t slot = -1;
    _sCamera camera;
    _sViewport viewport{};
};

TEST_F(ParticleBench, DefaultLeavesStartAtTheThrowPointGoingUp)
{
    EXPECT_EQ(usedCameras(channel), camerasBefore + 1);
    EXPECT_EQ(channel->currentSlot, tool->viewerCameraSlot);
    EXPECT_TRUE(renderer.isEnableUseReducedPass());
    EXPECT_EQ(tool->planes->getPlaneNumber(), 2u);
    EXPECT_EQ(tool->planes->getPoint(0, 2).x, 4.0f);
    EXPECT_EQ(tool->planes->getPoint(1, 1).x, -4.0f);
    press(kXK_F);
    ASSERT_EQ(leaves(), 1u);
    const cWaysideParticles::sSeed& seed = tool->executor->getWayside()->getSeed(0);
    EXPECT_EQ(seed.placement.getTranslation().x, 0.0f);
    EXPECT_EQ(seed.placement.getTranslation().y, 1.5f);
    EXPECT_EQ(seed.placement.getTranslation().z, 0.0f);
    EXPECT_FLOAT_EQ(seed.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(seed.velocity.y, 0.1f);
    EXPECT_FLOAT_EQ(seed.velocity.z, 0.0f);
    EXPECT_EQ(seed.acceleration.y, -0.001f);
    EXPECT_EQ(seed.restitution, 0.65f);
    EXPECT_EQ(seed.bounceShrink, 0.995f);
    EXPECT_EQ(seed.halfWidth, 0.05f);
    EXPECT_EQ(seed.lift, 0.04f);
    EXPECT_EQ(seed.shadedColour, 0xFF2F3F1Fu);
    EXPECT_GE(seed.drag, 0.03f);
    EXPECT_LT(seed.drag, 0.033f);

    // Escape: gone, the camera slot freed, the reduced pass off.
    key(kXK_ESCAPE, true);
    frame();
    key(kXK_ESCAPE, false);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
    EXPECT_FALSE(renderer.isEnableUseReducedPass());
}

TEST_F(ParticleBench, EmitterKeysKeepTheirRanges)
{
    key(kXK_CONTROL, true);
    for (int i = 0; i < 60; ++i)
        press(kXK_UP);
    EXPECT_EQ(seqParticleTest::s_ulEmitNumber, 50u);
    EXPECT_EQ(seqParticleTest::s_fEmitAngle, 0.0f) << "with Control the arrows only count";
    for (int i = 0; i < 60; ++i)
        press(kXK_DOWN);
    EXPECT_EQ(seqParticleTest::s_ulEmitNumber, 1u);
    for (int i = 0; i < 4; ++i)
        press(kXK_UP);
    key(kXK_CONTROL, false);
    EXPECT_EQ(seqParticleTest::s_ulEmitNumber, 5u);
    press(kXK_F);
    EXPECT_EQ(leaves(), 5u) << "the emit number of leaves a throw";

    // Without Control: 0.05 a frame held; range -2 (not below 0) and +2 a frame.
    key(kXK_UP, true);
    frame();
    frame();
    frame();
    key(kXK_UP, false);
    EXPECT_FLOAT_EQ(seqParticleTest::s_fEmitAngle, 0.15f);
    key(kXK_RIGHT, true);
    for (int i = 0; i < 3; ++i)
        frame();
    key(kXK_RIGHT, false);
    EXPECT_EQ(seqParticleTest::s_slEmitRange, 6);
    key(kXK_LEFT, true);
    for (int i = 0; i < 5; ++i)
        frame();
    key(kXK_LEFT, false);
    EXPECT_EQ(seqParticleTest::s_slEmitRange, 0);
    // D: keep emitting, every frame.
    const uint32_t before = leaves();
    press(kXK_D);
    EXPECT_TRUE(seqParticleTest::s_fEnableKeepEmit);
    frame();
    EXPECT_EQ(leaves(), before + 3u * 5u) << "the press frame, its release frame and one more";
}

TEST_F(ParticleBench, HoldingFEmitsFirstThenAfterThirtyFrames)
{
    key(kXK_F, true);
    std::vector<uint32_t> counts;
    for (int i = 0; i < 33; ++i) {
        frame();
        counts.push_back(leaves());
    }
    key(kXK_F, false);
    EXPECT_EQ(counts[0], 1u) << "the first frame";
    EXPECT_EQ(counts[29], 1u) << "frames 2 to 30 pause";
    EXPECT_EQ(counts[30], 2u) << "the 31st emits";
    EXPECT_EQ(counts[32], 4u) << "and every frame after";
    frame();
    key(kXK_F, true);
    frame();
    key(kXK_F, false);
    EXPECT_EQ(leaves(), 5u) << "a new hold starts over";
}

TEST_F(ParticleBench, APlaneCornerIsPickedAndDraggedByThePointer)
{
    // Corner 0 of planes 0 and 1 coincide: equal depth, the earlier plane wins.
    pointAt({0.0f, -4.0f, 0.0f});
    button(0, true);
    editFrame();
    EXPECT_TRUE(tool->dragging);
    EXPECT_EQ(tool->pickedPlane, 0u);
    EXPECT_EQ(tool->pickedCorner, 0u);
    s_x += 40;
    s_y -= 25;
    editFrame();
    const _sVector3d moved = tool->planes->getPoint(0, 0);
    float x = 0, y = 0, depth = 0;
    seqParticleTest::project(camera, viewport, moved, &x, &y, &depth);
    EXPECT_NEAR(x, float(s_x), 0.01f) << "the corner follows the pointer";
    EXPECT_NEAR(y, float(s_y), 0.01f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f) << "at its depth";
    EXPECT_EQ(tool->planes->getPoint(1, 0).y, -4.0f) << "plane 1 keeps its corner";

    // Control ends the drag; the corner stays where it was.
    key(kXK_CONTROL, true);
    s_x += 30;
    editFrame();
    key(kXK_CONTROL, false);
    EXPECT_FALSE(tool->dragging);
    editFrame(); // picks again: nothing within 8 pixels of the pointer now
    EXPECT_FALSE(tool->dragging);
    EXPECT_EQ(tool->planes->getPoint(0, 0).x, moved.x);
    button(0, false);
    editFrame();

    // The whole plane by its centroid: every corner shifts by the same amount.
    const _sVector3d c0 = tool->planes->getPoint(1, 0), c1 = tool->planes->getPoint(1, 1),
                     c2 = tool->planes->getPoint(1, 2);
    pointAt((c0 + c1 + c2) * (1.0f / 3.0f));
    button(0, true);
    editFrame();
    ASSERT_TRUE(tool->dragging);
    EXPECT_EQ(tool->pickedPlane, 1u);
    EXPECT_EQ(tool->pickedCorner, 3u);
    s_y += 30;
    editFrame();
    const _sVector3d shift = tool->planes->getPoint(1, 0) - c0;
    EXPECT_GT(shift.lengthSquared(), 0.01f);
    for (uint32_t k = 1; k < 3; ++k) {
        const _sVector3d d = tool->planes->getPoint(1, k) - (k == 1 ? c1 : c2);
        EXPECT_NEAR(d.x, shift.x, 1e-4f);
        EXPECT_NEAR(d.y, shift.y, 1e-4f);
        EXPECT_NEAR(d.z, shift.z, 1e-4f);
    }
    // L also ends a drag.
    key(kXK_L, true);
    editFrame();
    key(kXK_L, false);
    EXPECT_FALSE(tool->dragging);
    button(0, false);
}

TEST_F(ParticleBench, ShiftRightClickAddsAPlaneAheadWhileTheJobRunsAndStops)
{
    press(kXK_E);
    EXPECT_TRUE(tool->executor->isStarted()) << "E starts the job";
    const _sVector3d kept = tool->planes->getPoint(1, 1);
    key(kXK_SHIFT, true);
    button(2, true);
    editFrame();
    button(2, false);
    key(kXK_SHIFT, false);
    editFrame();
    ASSERT_EQ(tool->planes->getPlaneNumber(), 3u);
    EXPECT_EQ(tool->planes->getPoint(1, 1).x, kept.x) << "the planes before keep their corners";
    EXPECT_TRUE(tool->executor->isStarted()) << "the job runs again after the new set";
    // 10 ahead of the eye at z 20: K = (0, 0, 10); corners K + sqrt2 y, K - y - 2x, K - y + 2x.
    EXPECT_NEAR(tool->planes->getPoint(2, 0).y, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(tool->planes->getPoint(2, 0).z, 10.0f, 1e-5f);
    EXPECT_NEAR(tool->planes->getPoint(2, 1).x, -2.0f, 1e-5f);
    EXPECT_NEAR(tool->planes->getPoint(2, 1).y, -1.0f, 1e-5f);
    EXPECT_NEAR(tool->planes->getPoint(2, 2).x, 2.0f, 1e-5f);
    // A drag of the new plane while the job runs, then E stops it.
    pointAt(tool->planes->getPoint(2, 0));
    button(0, true);
    editFrame();
    s_x += 10;
    press(kXK_F);
    editFrame();
    button(0, false);
    EXPECT_EQ(tool->pickedPlane, 2u);
    press(kXK_E);
    EXPECT_FALSE(tool->executor->isStarted()) << "E stops it";
    key(kXK_ESCAPE, true);
    frame();
    key(kXK_ESCAPE, false);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
}

TEST_F(ParticleBench, TheLightTurnsOnlyWithLAndTheLeftButtonHeld)
{
    cViewerLight* light = tool->light;
    ASSERT_NE(light, nullptr);
    const _sCamera identity; // right +x, back +z
    light->setVector({0.0f, -1.0f, 0.0f});
    key(kXK_L, true);
    s_y += 50;
    frame();
    light->update(&identity);
    EXPECT_EQ(light->getVector().y, -1.0f) << "L without the button";
    key(kXK_L, false);
    button(0, true);
    s_y += 50;
    frame();
    light->update(&identity);
    EXPECT_EQ(light->getVector().y, -1.0f) << "the button without L";
    key(kXK_L, true);
    s_y += 50;
    s_x += 30;
    frame();
    light->update(&identity);
    // 0.5 about +x, then 0.3 about +z.
    const _sVector3d once(0.0f, -std::cos(0.5f), -std::sin(0.5f));
    EXPECT_NEAR(light->getVector().x, -once.y * std::sin(0.3f), 1e-6f);
    EXPECT_NEAR(light->getVector().y, once.y * std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(light->getVector().z, once.z, 1e-6f);
    key(kXK_L, false);
    button(0, false);
    frame();
    EXPECT_EQ(renderer.getLightScatteringLightVector().z, light->getVector().z)
        << "the draw hands the light to the renderer";
}

// A course of 20 points 2 m apart along +x with no road: no probe meets a wall, so every point of
// both files lies the first distance, 5, to its side (right of +x is +z).
TEST_F(ParticleBench, MWritesTheLoadedCoursesSidePathsWhole)
{
    course_records::TestCourseDB db;
    const int32_t index = db.add("STRAIGHT", course_records::straight(20), {4.0f, 30.0f});
    course_records::setName(db.at(index).sidePathL, "side_l.pa4");
    course_records::setName(db.at(index).sidePathR, "side_r.pa4");
    const std::vector<std::string> before = cwd.names();
    press(0x4D);
    EXPECT_EQ(cwd.names(), before) << "without a course M does nothing";
    ASSERT_TRUE(tool->courseViewer->loadCourse(index, 0, 0, 0));
    ASSERT_NE(tool->courseViewer->getCurrentCourse(), nullptr);
    press(0x4D);
    std::vector<uint8_t> left = sidePathHeader(20), right = sidePathHeader(20);
    for (int i = 0; i < 20; ++i) {
        putRecord(left, 2.0f * float(i), 0.0f, -5.0f);
        putRecord(right, 2.0f * float(i), 0.0f, 5.0f);
    }
    EXPECT_EQ(readFile("side_l_ptcl.pa4"), left);
    EXPECT_EQ(readFile("side_r_ptcl.pa4"), right);
    cPathUtil path;
    EXPECT_TRUE(path.load("side_r_ptcl.pa4"));
    EXPECT_EQ(path.pointCount, 20);
    EXPECT_EQ(tool->message, "");

    // The focus moves with Up and wraps below 0 with Down; the viewer camera moves with it.
    cCamera* viewer = channel->getCamera(tool->viewerCameraSlot);
    ASSERT_NE(viewer, nullptr);
    const float x0 = viewer->position.x;
    key(kXK_UP, true);
    frame();
    key(kXK_UP, false);
    EXPECT_EQ(seqParticleTest::s_slFocusPathIndex, 1);
    EXPECT_FLOAT_EQ(viewer->position.x - x0, 2.0f);
    key(kXK_DOWN, true);
    frame();
    frame();
    key(kXK_DOWN, false);
    EXPECT_EQ(seqParticleTest::s_slFocusPathIndex, 19);
    EXPECT_FLOAT_EQ(viewer->position.x - x0, 38.0f);

    // A record naming a side path outside the data folders: that side is refused with a message,
    // the other is written.
    std::filesystem::remove("side_l_ptcl.pa4");
    course_records::setName(db.at(index).sidePathR, "../side_r.pa4");
    ASSERT_TRUE(tool->courseViewer->loadCourse(index, 0, 0, 0));
    press(0x4D);
    EXPECT_EQ(readFile("side_l_ptcl.pa4"), left);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cwd.folder).parent_path() / "side_r_ptcl.pa4"));
    EXPECT_NE(tool->message.find("\"..\""), std::string::npos) << tool->message;
}

TEST_F(ParticleBench, TheTyreMarkDiagnosticIsWrittenWholeOrNotAtAll)
{
    EXPECT_EQ(tool->message, "") << "no tireMipMap.dds: nothing to say, nothing written";
    EXPECT_FALSE(std::filesystem::exists("converted.dds"));
    const std::vector<uint8_t> source = ddsImage(3, 32, chainTexels());
    { std::ofstream("tireMipMap.dds", std::ios::binary).write(reinterpret_cast<const char*>(source.data()), std::streamsize(source.size())); }
    EXPECT_EQ(tool->convertTireMarkTexture(), ParticleTestTextures::CONVERT_OK);
    std::vector<uint8_t> expect;
    ASSERT_EQ(ParticleTestTextures::convertTireMark(source.data(), source.size(), &expect),
              ParticleTestTextures::CONVERT_OK);
    EXPECT_EQ(readFile("converted.dds"), expect);
    EXPECT_EQ(readFile("converted.dds").size(), 128u + 21u * 4u);

    // A truncated source: the old diagnostic stays, a message says why.
    { std::ofstream("tireMipMap.dds", std::ios::binary).write(reinterpret_cast<const char*>(source.data()), 150); }
    EXPECT_EQ(tool->convertTireMarkTexture(), ParticleTestTextures::CONVERT_REFUSED);
    EXPECT_EQ(readFile("converted.dds"), expect);
    EXPECT_NE(tool->message.find("tireMipMap.dds"), std::string::npos);
    std::vector<std::string> names = cwd.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"converted.dds", "tireMipMap.dds"}));
}

} // namespace particle_test
