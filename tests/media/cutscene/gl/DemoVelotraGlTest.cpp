// The cut's layout effects drawn for real into the screen scene manager and read back: the
// glare's white wash added to a bright picture and several washes adding up, the lines picture
// between the letterbox bars, and a balloon over both.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <vector>

#include "app/cPrimitive.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoVelotra.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/media/cutscene/VelotraTrack.h"

namespace {

using gltest::readPixelTopLeft;
using velotratest::velotraTrack;

constexpr float kBAR = 32.0f; // the letterbox bars, 32 rows at the top and the bottom

bool packFlashes(const _sSerial::_sMatrix34&)
{
    return true;
}

uint32_t channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

class DemoVelotraGl : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(cDemoDatabase::kSCREEN_MANAGER, 0xFF000000u, 1 << 16, 64));
        cPrimitive::initialize();
        savedBar = cDemoDatabase::trimLineWidth;
        cDemoDatabase::trimLineWidth = kBAR;
        cDemoVelotraGlare::flash = packFlashes;
    }
    void TearDown() override
    {
        expectNoGlError();
        cDemoVelotraGlare::flash = nullptr;
        cDemoDatabase::trimLineWidth = savedBar;
        cDemoDatabase::pTexShuchu = nullptr;
        if (lines != nullptr) {
            _sScene::destroyTexture(lines);
            lines->unlink();
        }
        cPrimitive::terminate();
        endFrame();
    }

    // Plays the track up to `frame`, drawing only that frame, over a picture of `background`.
    void drawFrame(cDemoVelotra& track, int32_t frame, uint32_t background)
    {
        for (int32_t f = 0; f < frame; ++f) {
            track.update(f);
            std::vector<int32_t> washes;
            bool shown = false;
            track.draw(&washes, &shown);
        }
        m_frame.clearTo(background);
        m_frame.beginUpdate();
        track.update(frame);
        track.draw(&m_frame.scene);
        gltest::drawPhase();
    }

    // A 4 x 4 opaque lines picture of one colour (0xAARRGGBB).
    void makeLinesPicture(uint32_t argb)
    {
        lines = _sSerial::_sTexture::_create();
        ASSERT_NE(lines, nullptr);
        _sScene::createTexture(lines, 4, 4, _sScene::kTEXFORMAT_ARGB8);
        auto* texels = static_cast<uint32_t*>(lines->lockImage(nullptr, 0));
        ASSERT_NE(texels, nullptr);
        for (int i = 0; i < 16; ++i)
            texels[i] = argb;
        lines->unlockImage(0);
        cDemoDatabase::pTexShuchu = lines;
    }

    float savedBar = 0.0f;
    _sSerial::_sTexture* lines = nullptr;
};

TEST_F(DemoVelotraGl, TheWashIsAddedToABrightPictureBetweenTheBars)
{
    // Fired on frame 1 (frame 0 is where a track starts, so it never differs from the last).
    const velotratest::DemoBytes d = velotraTrack(10, {{1, {1}}});
    cDemoVelotra track;
    ASSERT_TRUE(track.load(d.b.data(), d.b.size()));
    // Two frames after the firing: white at alpha 128 over grey 192. Added, the picture goes
    // white; blended it would only reach 192 x 127 / 255 + 128 = 223.
    drawFrame(track, 3, 0xFFC0C0C0u);
    const uint32_t washed = readPixelTopLeft(128, 128);
    for (int shift : {0, 8, 16})
        EXPECT_GE(channel(washed, shift), 250u) << std::hex << washed;
    // The bars' rows keep the picture.
    for (int y : {5, 250})
        EXPECT_TRUE(gltest::colourNear(readPixelTopLeft(128, y), 0xFFC0C0C0u, 2))
            << y << " " << std::hex << readPixelTopLeft(128, y);
    EXPECT_GE(channel(readPixelTopLeft(128, 33), 0), 250u) << "the first row below the bar";
    EXPECT_GE(channel(readPixelTopLeft(128, 222), 0), 250u) << "the last row above the bar";
}

TEST_F(DemoVelotraGl, SeveralGlaresAddTheirWashes)
{
    // Two glares fired together brighten the dark grey 32 twice as much as one: each wash is
    // drawn and added (the strongest alone would brighten it as much as one).
    const uint32_t background = 0xFF202020u;
    int brightened[2] = {0, 0};
    for (int glares : {1, 2}) {
        std::vector<velotratest::VeloObject> objects(size_t(glares), {1, {1}});
        objects[0].kind = 0;
        const velotratest::DemoBytes d = velotraTrack(10, objects);
        cDemoVelotra track;
        ASSERT_TRUE(track.load(d.b.data(), d.b.size()));
        drawFrame(track, 4, background); // alpha 64, the second of the three
        const uint32_t washed = readPixelTopLeft(128, 128);
        brightened[glares - 1] = int(channel(washed, 8)) - 0x20;
        EXPECT_EQ(channel(washed, 0), channel(washed, 8)) << std::hex << washed;
    }
    EXPECT_GT(brightened[0], 8);
    EXPECT_NEAR(brightened[1], 2 * brightened[0], 2);
}

TEST_F(DemoVelotraGl, TheLinesLieBetweenTheBarsUnderTheBalloons)
{
    makeLinesPicture(0xFF00FF00u);
    const velotratest::DemoBytes d = velotraTrack(10, {{2, {0}}});
    cDemoVelotra track;
    ASSERT_TRUE(track.load(d.b.data(), d.b.size()));
    m_frame.clearTo(0xFF000000u);
    m_frame.beginUpdate();
    // A balloon's picture goes first in a cut's draw: sort group 1 at the balloons' depth.
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(1);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setColor(_sSerial::_sColor8(255, 0, 255, 255));
    cPrimitive::setRectangle(100, 100, 150, 150, cDemoCut::kBALLOON_DEPTH);
    cPrimitive::end(&m_frame.scene);
    track.update(0);
    track.draw(&m_frame.scene);
    gltest::drawPhase();

    EXPECT_TRUE(gltest::colourNear(readPixelTopLeft(120, 120), 0xFFFF00FFu, 3))
        << "the balloon over the lines: " << std::hex << readPixelTopLeft(120, 120);
    const uint32_t band = readPixelTopLeft(40, 128);
    EXPECT_GE(channel(band, 8), 250u) << "the lines between the bars: " << std::hex << band;
    EXPECT_LE(channel(band, 16), 3u);
    for (int y : {5, 31, 225, 250})
        EXPECT_TRUE(gltest::colourNear(readPixelTopLeft(40, y), 0xFF000000u, 2))
            << "row " << y << " is under a bar: " << std::hex << readPixelTopLeft(40, y);
}

} // namespace
