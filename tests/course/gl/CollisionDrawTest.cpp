// The course collision's diagnostic drawing, drawn for real and read back: near wall triangles in
// red, near road triangles in white, vertex normals in yellow (red when marked), and nothing of
// a road away from the viewpoint.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "app/cPrimitive.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tests/app/PathFiles.h"
#include "tests/course/RoadFixtures.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tools/coursegen/road/RoadFileWriter.h"

namespace course_collision_draw {
namespace {

using namespace roadfixture;

constexpr uint32_t kBackground = 0xFF000000u;

// Two cells of road: the left one (x < 0) a wall, the right one road; only the vertex at the
// far right front corner is marked.
RoadMesh twoCells()
{
    GridSpec spec;
    spec.cellsX = 2;
    spec.cellsZ = 1;
    spec.cell = 4.0f;
    spec.x0 = -4.0f;
    spec.z0 = -2.0f;
    spec.height = [](float, float) { return 0.0f; };
    spec.attribute = [](int i, int) -> uint16_t { return i == 0 ? 0x8000 : 0x10; };
    RoadMesh mesh = grid(spec);
    for (RoadVertex& v : mesh.vertices)
        v.mark = 0;
    coverGrid(mesh, spec, 0);
    return mesh;
}

enum Hue { kNONE, kRED, kWHITE, kYELLOW, kOTHER };

Hue hueOf(uint32_t argb)
{
    const int r = gltest::channel(argb, 16), g = gltest::channel(argb, 8),
              b = gltest::channel(argb, 0);
    if (r < 40 && g < 40 && b < 40)
        return kNONE;
    if (r >= 60 && g < 30 && b < 30)
        return kRED;
    if (r >= 60 && g >= 60 && b < 30)
        return kYELLOW;
    if (r >= 60 && std::abs(r - g) < 20 && std::abs(g - b) < 20)
        return kWHITE;
    return kOTHER;
}

struct Counts
{
    int redLeft = 0, redRight = 0, whiteLeft = 0, whiteRight = 0, yellow = 0, other = 0;
};

// Every pixel of the frame by hue and by the half of the window it lies in.
Counts countPixels()
{
    Counts c;
    const int half = int(gltest::kWindowWidth) / 2;
    for (int y = 0; y < int(gltest::kWindowHeight); ++y) {
        for (int x = 0; x < int(gltest::kWindowWidth); ++x) {
            switch (hueOf(gltest::readPixel(x, y))) {
            case kRED: (x < half ? c.redLeft : c.redRight)++; break;
            case kWHITE: (x < half ? c.whiteLeft : c.whiteRight)++; break;
            case kYELLOW: c.yellow++; break;
            case kOTHER: c.other++; break;
            case kNONE: break;
            }
        }
    }
    return c;
}

class CollisionDraw : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(12, kBackground, 1 << 18, 1024));
        cPrimitive::initialize();
        // Above the road, looking down on it from the front.
        m_frame.lookFrom({0, 9, 7}, {0, 0, 0});
        m_frame.camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        const std::string bytes = coursegen::writeRoadFile(twoCells());
        m_file = path_files::writeTemporary(path_files::Bytes(bytes.begin(), bytes.end()), "road");
        ASSERT_FALSE(m_file.empty());
        m_collision.load(m_file.c_str(), "", "");
        ASSERT_EQ(cGetCurrentRoad()->nTriangle, 4);
    }

    void TearDown() override
    {
        expectNoGlError();
        cPrimitive::terminate();
        endFrame();
        std::remove(m_file.c_str());
    }

    std::string m_file;
    cCourseCollision m_collision;
};

TEST_F(CollisionDraw, NearWallsRedRoadWhiteNormalsYellow)
{
    m_frame.beginUpdate();
    _sSerial::_sVector3d viewpoint(0, 1, 0);
    m_collision.drawColliPoly(&m_frame.scene, viewpoint);
    gltest::drawPhase();
    const Counts c = countPixels();
    EXPECT_GT(c.redLeft, 40) << "the wall cell's outlines";
    EXPECT_GT(c.whiteRight, 40) << "the road cell's outlines";
    EXPECT_EQ(c.whiteLeft, 0) << "no road outline over the wall cell";
    EXPECT_LT(c.redRight, 4) << "no wall outline over the road cell (the shared edge aside)";
    EXPECT_GT(c.yellow, 3) << "unmarked vertices' normals";
}

TEST_F(CollisionDraw, AMarkedVertexShowsItsNormalInRed)
{
    // Marks are read through the solver's vertex-mark pointer: mark them all via a road whose
    // marks are set, drawn with the road cell's triangles only near.
    RoadMesh mesh = twoCells();
    for (RoadVertex& v : mesh.vertices)
        v.mark = 1;
    const std::string bytes = coursegen::writeRoadFile(mesh);
    const std::string file =
        path_files::writeTemporary(path_files::Bytes(bytes.begin(), bytes.end()), "road");
    cCourseCollision marked;
    marked.load(file.c_str(), "", "");
    m_frame.beginUpdate();
    _sSerial::_sVector3d viewpoint(0, 1, 0);
    marked.drawColliPoly(&m_frame.scene, viewpoint);
    gltest::drawPhase();
    std::remove(file.c_str());
    const Counts c = countPixels();
    EXPECT_EQ(c.yellow, 0) << "every vertex is marked";
    EXPECT_GT(c.whiteRight, 40);
}

TEST_F(CollisionDraw, NothingFarFromTheViewpointIsDrawn)
{
    for (const _sSerial::_sVector3d& far :
         {_sSerial::_sVector3d(0, 1, 40), _sSerial::_sVector3d(0, 7, 0)}) {
        m_frame.beginUpdate();
        _sSerial::_sVector3d viewpoint = far;
        m_collision.drawColliPoly(&m_frame.scene, viewpoint);
        gltest::drawPhase();
        const Counts c = countPixels();
        EXPECT_EQ(c.redLeft + c.redRight + c.whiteLeft + c.whiteRight + c.yellow + c.other, 0)
            << "viewpoint " << far.x << ", " << far.y << ", " << far.z;
    }
}

} // namespace
} // namespace course_collision_draw
