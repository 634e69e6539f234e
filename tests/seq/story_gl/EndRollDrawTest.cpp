// The staff roll drawn for real on scene manager 4: a row cut from its band of the roll texture,
// in its colour, where its rise has taken it, doubled by its additive copy one pixel lower; a
// blank row draws nothing; a later row of the next band shows that band only, and fades; the
// title stands whole at the centre once its flicker ends.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "seq/story/cEndRollPlayer.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/TexelTexture.h"

namespace end_roll_draw_test {
namespace {

using gltest::colourNear;
using gltest::readPixelTopLeft;

constexpr uint32_t kBackground = 0xFF000000u;
// The roll texture: band 0 white, band 1 half green, the rest blue.
constexpr uint32_t kSize = 64;

uint8_t red(uint32_t c)
{
    return uint8_t(c >> 16);
}
uint8_t green(uint32_t c)
{
    return uint8_t(c >> 8);
}
uint8_t blue(uint32_t c)
{
    return uint8_t(c);
}

class EndRollDraw : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(4, kBackground, 1 << 18, 512));
        cPrimitive::initialize();
        std::vector<uint32_t> texels(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                texels[y * kSize + x] = y < 24 ? 0xFFFFFFFFu : y < 48 ? 0xFF008000u : 0xFF0000FFu;
        database = gltest::texelScene(kSize, texels);
        ASSERT_NE(database, nullptr);
        ASSERT_GE(database->texture.getSize(), 1u);
        roll = database->texture[0];
        ASSERT_EQ(roll->height, kSize);
    }

    void TearDown() override
    {
        player.terminate();
        expectNoGlError();
        cPrimitive::terminate();
        endFrame();
        if (database)
            database->destroy();
    }

    // Ticks every 16 ms from the last tick up to `to`, then once at `to`.
    void tickTo(int32_t to)
    {
        for (; clock + 16 < to; clock += 16)
            player.tick(clock + 16);
        clock = to;
        player.tick(to);
    }

    void drawFrame()
    {
        m_frame.beginUpdate();
        player.draw();
        gltest::drawPhase();
    }

    // The roll's first texture is slot 1; the title (slot 0, unless withTitle) and the logo are
    // left out.
    void startRoll(bool withTitle = false)
    {
        _sSerial::_sTexture* textures[cEndRollPlayer::kSLOTS] = {};
        textures[1] = roll;
        if (withTitle)
            textures[0] = roll;
        player.initialize(textures);
        clock = 0;
        player.tick(0);
    }

    _sSerial::_sSceneDatabase* database = nullptr;
    _sSerial::_sTexture* roll = nullptr;
    cEndRollPlayer player;
    int32_t clock = 0;
};

// A row's colour over black: the alpha copy (254/255) plus the additive copy, per channel.
int doubled(int texel, int tint)
{
    const int once = texel * tint / 255 * 254 / 255;
    return std::min(255, 2 * once);
}

TEST_F(EndRollDraw, AHeaderRowShowsItsBandInRedAtItsRiseAndABlankRowNothing)
{
    startRoll();
    // Row 0 is due at 7000; at 13001 its last second starts (alpha 254, no echoes) and it stands
    // at y 624 - 504 * 6001 / 7000 = 191.9, x 128, 64 wide.
    tickTo(13001);
    drawFrame();
    const uint32_t inside = readPixelTopLeft(160, 204);
    EXPECT_NEAR(red(inside), doubled(255, 0xFF), 6) << std::hex << inside;
    EXPECT_NEAR(green(inside), doubled(255, 0x40), 6) << std::hex << inside;
    EXPECT_NEAR(blue(inside), doubled(255, 0x40), 6) << std::hex << inside;
    // Only band 0 was cut: no green or blue texel anywhere in the row.
    for (int y = 194; y <= 214; y += 4) {
        const uint32_t c = readPixelTopLeft(150, y);
        EXPECT_EQ(green(c), blue(c)) << "y " << y << " " << std::hex << c;
        EXPECT_GT(red(c), green(c)) << "y " << y;
    }
    // Around it: above the first row, either side of its 64 columns, and rows 1-3, which are
    // blank, below.
    for (auto [x, y] : {std::pair{160, 186}, std::pair{120, 204}, std::pair{196, 204},
                        std::pair{160, 226}, std::pair{160, 250}})
        EXPECT_TRUE(colourNear(readPixelTopLeft(x, y), kBackground)) << x << ", " << y;
}

TEST_F(EndRollDraw, TheNextTextRowShowsTheNextBandInItsTint)
{
    startRoll();
    // Row 4 (band 1, white-cyan) is due at 8600 and reaches the same place at 14601; row 0 has
    // gone by then.
    tickTo(14601);
    drawFrame();
    const uint32_t inside = readPixelTopLeft(160, 204);
    EXPECT_NEAR(red(inside), 0, 6) << std::hex << inside;
    EXPECT_NEAR(green(inside), doubled(0x80, 0xFF), 6) << std::hex << inside;
    EXPECT_NEAR(blue(inside), 0, 6) << std::hex << inside;
    EXPECT_TRUE(colourNear(readPixelTopLeft(160, 186), kBackground));
    EXPECT_TRUE(colourNear(readPixelTopLeft(196, 204), kBackground));

    // Its last second: the row keeps rising while it fades (240 a second, pinned headless), so
    // each later frame shows it dimmer, 12 pixels below its top, with nothing just above it.
    int previous = green(inside);
    for (int32_t t : {14701, 14801, 15001, 15101}) {
        tickTo(t);
        drawFrame();
        const int top = int(624.0f - 504.0f * float(t - 8600) / 7000.0f + 0.5f);
        const uint32_t c = readPixelTopLeft(160, top + 12);
        EXPECT_LT(green(c), previous - 10) << "at " << t << " " << std::hex << c;
        EXPECT_GT(green(c), 10) << "at " << t;
        EXPECT_NEAR(red(c), 0, 6) << "at " << t;
        EXPECT_TRUE(colourNear(readPixelTopLeft(160, top - 4), kBackground)) << "at " << t;
        previous = green(c);
    }
    EXPECT_TRUE(colourNear(readPixelTopLeft(160, 204), kBackground)) << "where it was";
}

// The title is the whole of its texture at the window's centre; its flicker ends on the first
// tick past 6 s, which shows it at alpha 254 without echoes, and from then it dims by 8 a tick.
TEST_F(EndRollDraw, TheTitleStandsWholeAtTheCentreOnceItsFlickerEnds)
{
    startRoll(true);
    tickTo(6001);
    drawFrame();
    // 64 x 64 at (96, 96) in the 256 x 256 window.
    struct Probe
    {
        int y;
        int r, g, b; // texel x white-cyan (E0 FF E8) at 254/255
    } probes[] = {
        {100, 0xE0 * 254 / 255, 254, 0xE8 * 254 / 255}, // band 0, white
        {130, 0, 0x80 * 254 / 255, 0},                   // band 1, half green
        {150, 0, 0, 0xE8 * 254 / 255},                   // below: blue
    };
    for (const Probe& p : probes) {
        const uint32_t c = readPixelTopLeft(128, p.y);
        EXPECT_NEAR(red(c), p.r, 6) << "y " << p.y << " " << std::hex << c;
        EXPECT_NEAR(green(c), p.g, 6) << "y " << p.y << " " << std::hex << c;
        EXPECT_NEAR(blue(c), p.b, 6) << "y " << p.y << " " << std::hex << c;
    }
    for (auto [x, y] : {std::pair{92, 128}, std::pair{164, 128}, std::pair{128, 92},
                        std::pair{128, 164}})
        EXPECT_TRUE(colourNear(readPixelTopLeft(x, y), kBackground)) << x << ", " << y;
    const int full = green(readPixelTopLeft(128, 100));
    tickTo(6001 + 16 * 8);
    drawFrame();
    EXPECT_LT(green(readPixelTopLeft(128, 100)), full - 30) << "dimmer after 8 ticks (alpha 190)";
}

} // namespace
} // namespace end_roll_draw_test
