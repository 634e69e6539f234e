// The partial replay editor drawn through an initialized renderer under Xvfb and read back: the
// graph of a recording on the 2D screen (scene manager 4) with its white frame, the three input
// curves in their colours (the selected one opaque, the others at alpha 0x60), the cyan caret
// lines and band and the magenta playback marker, each at the pixels the tool puts it; and the
// red wire car of an exported playback pass (Load/Red) in the frame (scene manager 12) around
// the car's place. Every primitive is queued by the tool's onDraw between the renderer's draw
// brackets, as the sequence manager runs it: the renderer begins (empties) its passes in
// beginDraw, so anything queued before that is never drawn.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/cPrimitive.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/seqPartReplayEdit.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cMultiViewCamera.h"
#include "render/cRenderer.h"
#include "tests/devtools/DevToolWorld.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace part_replay_gl {

namespace pr = partreplay;
using gltest::colourNear;

// The tool's wait returns at once.
struct NoWait : pr::PaceClock
{
    uint64_t t = 1000000;
    uint64_t nowUs() override { return t; }
    void sleepUntilUs(uint64_t deadline) override { t = std::max(t, deadline); }
};

class PartReplayGl : public devtest::ToolWorld
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 100.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made);
        ToolWorld::SetUp();
        gltest::startWorkBuffer(1 << 16, 512);
        cPrimitive::initialize();
        savedStretch = r().getStretchViewport();
        // The window is 256 x 256: the screen shown at its own size.
        r().setStretchViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        tool = new seqPartReplayEdit(60, true);
        tool->realClock = &clock;
    }
    void TearDown() override
    {
        if (tool) {
            tool->kill();
            tool->stubTick(nullptr);
            delete tool;
        }
        const _sViewport& s = savedStretch;
        r().setStretchViewport(s.x, s.y, s.x + s.width, s.y + s.height);
        cPrimitive::terminate();
        gltest::endWorkBuffer();
        ToolWorld::TearDown();
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One frame of the tool as the sequence manager runs it under the renderer.
    void drawFrame()
    {
        ++_sSystem::ulCount;
        tool->stubTick(nullptr);
        r().beginUpdate();
        tool->stubUpdate(nullptr);
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        r().beginDraw();
        tool->stubDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    // The rows of window column x (top-left origin) whose colour is near `want`.
    static std::vector<int> rowsOf(int x, uint32_t want, int tolerance = 4)
    {
        std::vector<uint32_t> px(gltest::kWindowHeight);
        glReadPixels(x, 0, 1, GLsizei(gltest::kWindowHeight), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     px.data());
        std::vector<int> rows;
        for (int y = 0; y < int(gltest::kWindowHeight); ++y)
            if (colourNear(px[size_t(int(gltest::kWindowHeight) - 1 - y)], want, tolerance))
                rows.push_back(y);
        return rows;
    }
    // The columns of window row y (top-left origin) whose colour is near `want`.
    static std::vector<int> columnsOf(int y, uint32_t want, int tolerance = 4)
    {
        std::vector<uint32_t> px(gltest::kWindowWidth);
        glReadPixels(0, GLint(int(gltest::kWindowHeight) - 1 - y), GLsizei(gltest::kWindowWidth), 1,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        std::vector<int> columns;
        for (int x = 0; x < int(gltest::kWindowWidth); ++x)
            if (colourNear(px[size_t(x)], want, tolerance))
                columns.push_back(x);
        return columns;
    }
    // A one-pixel line drawn along the pixel edge at `at` lights the row or column on either
    // side of it: every hit within [at - 1, at], and at least one.
    static ::testing::AssertionResult onEdge(const std::vector<int>& hits, int at)
    {
        if (hits.empty())
            return ::testing::AssertionFailure() << "not drawn (expected at " << at << ")";
        for (int h : hits)
            if (h < at - 1 || h > at)
                return ::testing::AssertionFailure() << "drawn at " << h << ", expected " << at;
        return ::testing::AssertionSuccess();
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    _sViewport savedStretch{};
    NoWait clock;
    seqPartReplayEdit* tool = nullptr;
};

// A colour of the tool with alpha `alpha` blended over the black screen. The default primitive
// program multiplies the constant colour's alpha by the opacity, which the material colour sets
// to the same alpha: a primitive blends at (alpha / 255) squared.
uint32_t over(uint32_t rgb, uint32_t alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= ((rgb >> shift & 0xFF) * alpha * alpha / (255 * 255)) << shift;
    return out;
}

TEST_F(PartReplayGl, TheGraphShowsTheCurvesCaretAndMarkerWhereAndHowTheToolDrawsThem)
{
    drawFrame(); // onCreate
    ASSERT_NE(tool->panel.graphActive, nullptr);
    // A recording: accel 60, brake 30, steer -50 over the frames shown.
    for (long f = 0; f < 200; ++f) {
        tool->setReplay(pr::CURVE_ACCEL, f, 60);
        tool->setReplay(pr::CURVE_BRAKE, f, 30);
        tool->setReplay(pr::CURVE_STEER, f, -50);
    }
    tool->replayState = 2;
    tool->replayFrame = 20;
    tool->caretStart = 5;
    tool->caretEnd = 10;
    tool->panel.graphActive->setCheck(true);

    // h = 256 / 2: a value v at y = 128 - v; frame k at x = 128 + 4 k.
    constexpr uint32_t kAccel = 0xFF4040u, kBrake = 0x40FF40u, kSteer = 0x4040FFu;
    const struct
    {
        long selected;
        uint32_t accel, brake, steer;
    } cases[] = {
        {0, over(kAccel, 255), over(kBrake, 0x60), over(kSteer, 0x60)},
        {2, over(kAccel, 0x60), over(kBrake, 0x60), over(kSteer, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        tool->panel.curveSelect->setSelectedItem(int32_t(c.selected));
        drawFrame();
        ASSERT_TRUE(tool->graphActive);
        // Column 236 lies between frames 27 and 28, clear of the caret and the marker.
        EXPECT_TRUE(onEdge(rowsOf(236, c.accel), 68)) << "accel";
        EXPECT_TRUE(onEdge(rowsOf(236, c.brake), 98)) << "brake";
        EXPECT_TRUE(onEdge(rowsOf(236, c.steer), 178)) << "steer";
        // Nothing of the graph left of its frame's line at x 128.
        EXPECT_TRUE(rowsOf(100, c.accel).empty());
        EXPECT_TRUE(rowsOf(100, c.steer).empty());
    }

    // The caret: cyan lines at frames 5 and 10, the band between at alpha 0x40; the magenta
    // marker at the playback frame; the white frame's left side at x 128 and its middle line at
    // y 128.
    auto anyOf = [&](int row, uint32_t rgb) { return columnsOf(row, 0xFF000000u | rgb); };
    const int row = 240; // below the curves and the camera's axes in the frame
    EXPECT_TRUE(onEdge(anyOf(row, 0xFFFFFFu), 128)) << "the frame's left side";
    std::vector<int> cyan = anyOf(row, 0x00FFFFu);
    EXPECT_EQ(cyan.size(), 2u);
    for (int x : cyan)
        EXPECT_TRUE(onEdge({x}, 148) || onEdge({x}, 168)) << "caret line at " << x;
    // The playback pass moves the marker one frame a tick.
    EXPECT_TRUE(onEdge(anyOf(row, 0xFF00FFu), 128 + 4 * tool->replayFrame))
        << "the playback marker";
    EXPECT_GT(tool->replayFrame, 20);
    std::vector<int> band = columnsOf(row, over(0x00FFFFu, 0x40));
    EXPECT_GE(band.size(), 17u) << "the band between the caret lines";
    for (int x : band)
        EXPECT_TRUE(x >= 147 && x <= 168) << "band at " << x;
    EXPECT_TRUE(onEdge(rowsOf(250, 0xFFFFFFFFu), 128)) << "the frame's middle line";

    // Graph off: none of it is drawn.
    tool->panel.graphActive->setCheck(false);
    drawFrame();
    EXPECT_TRUE(rowsOf(236, over(kSteer, 255)).empty());
    EXPECT_TRUE(rowsOf(236, over(kAccel, 0x60)).empty());
    EXPECT_TRUE(anyOf(row, 0xFF00FFu).empty());
}

// The small generated set (tools/gamedbgen, tools/coursegen) in a temporary folder, its course,
// car and rival databases read once; the cars get a small car's geometry, as the headless
// tests give them.
struct DataFolder
{
    std::string folder;
    cCourseDB_Dynamic* courseDb = nullptr;
    cCarDB_CSV* carDb = nullptr;
    cRivalDB_Dynamic* rivalDb = nullptr;
    std::string error;

    static DataFolder& get()
    {
        static DataFolder* data = new DataFolder; // written once; removed at the program's end
        return *data;
    }
    bool ready()
    {
        if (!folder.empty())
            return courseDb != nullptr;
        char stem[] = "/tmp/part_replay_gl_XXXXXX";
        if (::mkdtemp(stem) == nullptr) {
            error = "no temporary folder";
            return false;
        }
        folder = stem;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(DataFolder::get().folder, ignored);
        });
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        if (!gamedbgen::writeDataFolder(model, folder + "/data", &error)
            || !coursegen::writeCourseFiles(model, folder + "/data", &error))
            return false;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        cCourseDB* oldCourses = cCourseDB::_pInstance;
        cCarDB* oldCars = cCarDB::_pInstance;
        cRivalDB* oldRivals = cRivalDB::_pInstance;
        courseDb = new cCourseDB_Dynamic;
        cCourseDB::_pInstance = courseDb;
        courseDb->prepare();
        carDb = new cCarDB_CSV;
        carDb->setTableFolder(cCarDB_CSV::kFOLDER_JAPANESE);
        cCarDB::_pInstance = carDb;
        carDb->prepare();
        rivalDb = new cRivalDB_Dynamic;
        cRivalDB::_pInstance = rivalDb;
        rivalDb->prepare();
        cCourseDB::_pInstance = oldCourses;
        cCarDB::_pInstance = oldCars;
        cRivalDB::_pInstance = oldRivals;
        std::filesystem::current_path(before);
        constexpr float kGeometry[14] = {0.75f, 0.75f, 1.3f, 1.3f,  0.85f, 0.85f, 2.1f,
                                         2.1f,  0.31f, 0.31f, 0.2f, 0.02f, 0.04f, 0.02f};
        for (const cRivalData& r : rivalDb->records)
            if (const cCarData* car = carDb->getCar(r.carSpec.carId))
                std::memcpy(const_cast<cCarData*>(car)->parameters, kGeometry, sizeof kGeometry);
        return true;
    }
};

class PartReplayWireGl : public PartReplayGl
{
protected:
    // The generated set is written with the renderer, once for the suite.
    static void SetUpTestSuite()
    {
        PartReplayGl::SetUpTestSuite();
        DataFolder::get().ready();
    }
    void SetUp() override
    {
        DataFolder& data = DataFolder::get();
        ASSERT_TRUE(data.ready()) << data.error;
        ASSERT_NO_FATAL_FAILURE(PartReplayGl::SetUp());
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(data.folder);
        saved[0] = cCourseDB::_pInstance;
        saved[1] = cCarDB::_pInstance;
        saved[2] = cRivalDB::_pInstance;
        cCourseDB::_pInstance = data.courseDb;
        cCarDB::_pInstance = data.carDb;
        cRivalDB::_pInstance = data.rivalDb;
        savedCamera = s_suite->rig.camera;
    }
    void TearDown() override
    {
        PartReplayGl::TearDown();
        tool = nullptr;
        s_suite->rig.camera = savedCamera;
        cCourseDB::_pInstance = static_cast<cCourseDB*>(saved[0]);
        cCarDB::_pInstance = static_cast<cCarDB*>(saved[1]);
        cRivalDB::_pInstance = static_cast<cRivalDB*>(saved[2]);
        std::error_code ignored;
        std::filesystem::remove(DataFolder::get().folder + "/partreplay.clp", ignored);
        std::filesystem::current_path(previousFolder);
    }
    // A tick and an update without drawing.
    void step()
    {
        tool->stubTick(nullptr);
        tool->stubUpdate(nullptr);
    }
    // The frame's pixels near `rgb` in the colour texture of scene manager 12's frame buffer
    // (bottom-left origin): their count and bounding box.
    struct Found
    {
        int count = 0;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        void add(float x, float y)
        {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    };
    // Each channel within 6; cheap, for the frame's 740 000 pixels.
    static bool near(uint32_t got, uint32_t rgb)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int(got >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 6)
                return false;
        return true;
    }
    Found inFrame(uint32_t rgb)
    {
        const _sSceneFrameBuffer* buffer = r().getPass(12)->getFrameBuffer();
        const _sTextureGL* colour = buffer ? buffer->param.pColorTexture : nullptr;
        Found found;
        if (!colour)
            return found;
        const int w = int(buffer->getWidth()), h = int(buffer->getHeight());
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        glBindTexture(GL_TEXTURE_2D, colour->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        _sRender::initializeRenderStatus();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (near(px[size_t(y * w + x)], rgb)) {
                    ++found.count;
                    found.add(float(x), float(y));
                }
        return found;
    }
    // Where the frame's camera puts world point p in the frame buffer (bottom-left origin).
    void project(const _sSerial::_sVector3d& p, float* x, float* y)
    {
        const _sCamera& c = *r().getPass(12)->getAttachedCamera();
        float v[4], clip[4];
        for (int i = 0; i < 3; ++i)
            v[i] = c.mView.m[i][0] * p.x + c.mView.m[i][1] * p.y + c.mView.m[i][2] * p.z
                   + c.mView.m[i][3];
        v[3] = 1.0f;
        for (int i = 0; i < 4; ++i)
            clip[i] = c.mProjection.m[i][0] * v[0] + c.mProjection.m[i][1] * v[1]
                      + c.mProjection.m[i][2] * v[2] + c.mProjection.m[i][3] * v[3];
        const _sSceneFrameBuffer* buffer = r().getPass(12)->getFrameBuffer();
        *x = (clip[0] / clip[3] + 1.0f) * 0.5f * float(buffer->getWidth());
        *y = (clip[1] / clip[3] + 1.0f) * 0.5f * float(buffer->getHeight());
    }

    std::filesystem::path previousFolder;
    void* saved[3] = {};
    _sCamera savedCamera;
};

TEST_F(PartReplayWireGl, TheRedWireCarOfAnExportedPassIsDrawnAroundItsPlace)
{
    tool->stubTick(nullptr); // onCreate
    const cCourseData* record = cCourseDB::_pInstance->find("SORAGATA");
    ASSERT_NE(record, nullptr);
    tool->panel.selCourse->setSelectedItem(int32_t(record - cCourseDB::_pInstance->records.data()));
    tool->loadCourse();
    ASSERT_NE(tool->course, nullptr);
    tool->panel.carList[0]->setSelectedItem(0);
    tool->loadCar(0);
    ASSERT_NE(tool->cars[0], nullptr);
    // A recording of 960 frames on a steady throttle, then a playback pass exported.
    tool->panel.initialVelocity->setValue(40.0f);
    tool->startRequested = true;
    ui._ucAccel = 200;
    for (int f = 0; f < pr::kFRAMES; ++f)
        step();
    ui._ucAccel = 0;
    ASSERT_EQ(tool->replayState, 2);
    tool->requestExport();
    for (int f = 0; f < pr::kFRAMES; ++f)
        step();
    ASSERT_EQ(tool->exportState, 0);
    ASSERT_TRUE(std::filesystem::exists(pr::kCLIP_FILE));

    // The still camera 8 m behind and 4 m above the clip's frame 300, looking at it (the car
    // itself stands where the pass ended).
    tool->replayState = 0;
    tool->panel.wireStart[0]->setValue(300.0f);
    tool->panel.wireStep[0]->setValue(0.0f);
    tool->loadWireCar(0);
    ASSERT_TRUE(tool->wireCars[0].isLoaded());
    step();
    const _sSerial::_sMatrix34& body = tool->wireCars[0].state.bodyMatrix;
    const _sSerial::_sVector3d at{body.m[0][3], body.m[1][3] + 0.4f, body.m[2][3]};
    tool->camera->mode = cMultiViewCamera::MODE_STILL;
    tool->camera->interest = at;
    tool->camera->position = {at.x + 4.0f, at.y + 4.0f, at.z + 8.0f};

    constexpr uint32_t kRed = 0xFFA0A0u; // the red wire car's (255, 160, 160)
    drawFrame();
    const Found red = inFrame(kRed);
    // The body's outlines at its floor and 0.8 m up, corners (+-half width, front / -rear) under
    // the clip's body matrix, projected by the frame's camera.
    using T = seqPartReplayEdit;
    Found outline;
    for (float up : {0.0f, 0.8f})
        for (float side : {-T::kCAR_HALF_WIDTH, T::kCAR_HALF_WIDTH})
            for (float along : {T::kCAR_FRONT, -T::kCAR_REAR}) {
                const _sSerial::_sVector3d corner = body.transformPoint({side, up, along});
                float x = 0.0f, y = 0.0f;
                project(corner, &x, &y);
                outline.add(x, y);
            }
    EXPECT_GT(red.count, 200) << "the body's two outlines";
    // The red pixels span the projected outline, to a pixel or two of the lines' rasterisation.
    EXPECT_NEAR(red.x0, outline.x0, 3.0f);
    EXPECT_NEAR(red.x1, outline.x1, 3.0f);
    EXPECT_NEAR(red.y0, outline.y0, 3.0f);
    EXPECT_NEAR(red.y1, outline.y1, 3.0f);

    // The camera turned away: the wire car is gone from the frame.
    tool->camera->interest = {at.x + 8.0f, at.y + 4.0f, at.z + 16.0f};
    drawFrame();
    EXPECT_EQ(inFrame(kRed).count, 0);
}

} // namespace part_replay_gl
