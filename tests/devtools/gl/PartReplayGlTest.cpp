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

#include <cstdint>
#include <vector>

#include "app/cPrimitive.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/seqPartReplayEdit.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "tests/devtools/DevToolWorld.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/render/gl/RenderGlSupport.h"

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

} // namespace part_replay_gl
