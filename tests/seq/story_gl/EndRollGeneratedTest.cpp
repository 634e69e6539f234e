// The staff roll on the generated data: tools/scenegen's staffroll.efo, written below data/ of
// the working folder where the roll looks for it, gives every text row its band of its sheet and
// the blank rows nothing, the English logo from texture 8 and the other from 7, and a row drawn
// shows its band's line of letters, as long as the generator made it. On a window of 640 x 480,
// where the whole roll but its lowest rows shows: the title and the red diamond before any row,
// the second column at x 368 once its block has started, and the logo plate of the language.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/system/sSystem.h"
#include "seq/story/cEndRollPlayer.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tools/scenegen/StaffRollSceneGen.h"

namespace end_roll_generated_test {
namespace {

using gltest::colourNear;
using gltest::readPixelTopLeft;

constexpr uint32_t kBackground = 0xFF000000u;
constexpr const char* kFOLDER = "data/VELOTRA/Resource/K_ENDING";

class EndRollGenerated : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(4, kBackground, 1 << 18, 512));
        cPrimitive::initialize();
        ASSERT_TRUE(scenegen::writeStaffRoll("data"));
    }

    void TearDown() override
    {
        player.terminate();
        expectNoGlError();
        cPrimitive::terminate();
        endFrame();
        std::error_code ignored;
        std::filesystem::remove_all(kFOLDER, ignored);
    }

    cEndRollPlayer player;
};

TEST_F(EndRollGenerated, EveryTextRowIsCutFromItsBandAndTheLogoFollowsTheLanguage)
{
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Japanese");
        player.initialize(english);
        ASSERT_NE(player.database, nullptr) << "no " << cEndRollPlayer::efoName;
        ASSERT_EQ(player.database->getTextureNumber(), int32_t(scenegen::kStaffRollTextures));
        EXPECT_EQ(player.slots[0], player.database->getTexture(0)) << "the title";
        EXPECT_EQ(player.slots[7], player.database->getTexture(english ? 8 : 7)) << "the logo";
        const auto& info = cEndRollPlayer::texInfoTbl();
        ASSERT_EQ(player.rows.size(), info.size());
        int text = 0;
        for (size_t i = 0; i < info.size(); ++i) {
            SCOPED_TRACE(i);
            const cEndRollPlayer::sRow& row = player.rows[i];
            if (info[i].slot < 0) {
                EXPECT_EQ(row.texture, nullptr);
                continue;
            }
            ++text;
            ASSERT_EQ(row.texture, player.database->getTexture(info[i].slot));
            EXPECT_EQ(row.width, float(scenegen::kStaffRollWidth));
            EXPECT_FLOAT_EQ(row.topV, float(info[i].band * 24) / 512.0f);
            EXPECT_FLOAT_EQ(row.bottomV, float(info[i].band * 24 + 23) / 512.0f);
        }
        EXPECT_EQ(text, 162 - 37) << "the roll table's text rows";
        player.terminate();
    }
}

TEST_F(EndRollGenerated, ARowShowsItsBandsLettersAndNothingPastThem)
{
    player.initialize(true);
    ASSERT_NE(player.database, nullptr);
    // Row 0, sheet 1's band 0, a header: due at 7000, at 13001 it stands at y 191.9, x 128, in
    // its last second (alpha 254, no echoes). Its letters fill band rows 4 to 19.
    const uint32_t letters = scenegen::staffRollLetters(1, 0);
    ASSERT_EQ(letters, 9u);
    for (int32_t t = 16; t < 13001; t += 16)
        player.tick(t);
    player.tick(13001);
    m_frame.beginUpdate();
    player.draw();
    gltest::drawPhase();
    const int y = 204;
    for (uint32_t k = 0; k < letters; ++k) {
        const int x = 128 + int(scenegen::kStaffRollIndent + k * scenegen::kStaffRollCell) + 4;
        const uint32_t c = readPixelTopLeft(x, y);
        EXPECT_GT(c >> 16 & 0xFF, 200u) << "letter " << k << " " << std::hex << c;
        EXPECT_LT(c >> 8 & 0xFF, 160u) << "letter " << k << ", red as a header";
        // The gap after it.
        EXPECT_TRUE(colourNear(readPixelTopLeft(x + 5, y), kBackground)) << "gap " << k;
    }
    // The indent, past the last letter, and the band's rows above its letters.
    for (auto [px, py] : {std::pair{130, y}, std::pair{128 + 8 + 9 * 10 + 2, y}, std::pair{250, y},
                          std::pair{140, 194}})
        EXPECT_TRUE(colourNear(readPixelTopLeft(px, py), kBackground)) << px << ", " << py;
}

// The roll on a window of 640 x 480: its rows stand at x 128 and 368, 256 wide, and rise from y
// 624 to 120, so everything but a row's first third of its life shows; the diamond turns about
// (590, 384). The window and the engine's records of its size are put back after the suite.
class EndRollWholeWindow : public EndRollGenerated
{
protected:
    static constexpr int kWIDTH = 640;
    static constexpr int kHEIGHT = 480;

    static void SetUpTestSuite()
    {
        EndRollGenerated::SetUpTestSuite();
        resize(kWIDTH, kHEIGHT);
    }
    static void TearDownTestSuite()
    {
        resize(gltest::kWindowWidth, gltest::kWindowHeight);
        EndRollGenerated::TearDownTestSuite();
    }
    static void resize(uint32_t width, uint32_t height)
    {
        gltest::resizeWindow(width, height);
        _sSystem::ulWindowSizeX = width;
        _sSystem::ulWindowSizeY = height;
        if (_sSceneFrameBuffer* primary = _sSceneState::_pPrimaryFrameBuffer) {
            primary->param.ulWidth = width;
            primary->param.ulHeight = height;
        }
    }

    // Ticks every 16 ms from the last tick up to `to`, then once at `to`.
    void tickTo(int32_t to)
    {
        for (; clock + 16 < to; clock += 16)
            player.tick(clock + 16);
        clock = to;
        player.tick(to);
    }
    // The roll drawn at `to`, the window read back whole.
    void drawAt(int32_t to)
    {
        tickTo(to);
        m_frame.beginUpdate();
        player.draw();
        gltest::drawPhase();
        pixels.assign(size_t(kWIDTH) * kHEIGHT, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWIDTH, kHEIGHT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }
    // 0xAARRGGBB at (x, y), y from the top as the roll places its items.
    uint32_t at(int x, int y) const { return pixels[size_t(kHEIGHT - 1 - y) * kWIDTH + size_t(x)]; }
    // The brightest channel of a rectangle, x0..x1 by y0..y1 inclusive.
    int brightest(int x0, int y0, int x1, int y1) const
    {
        int most = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int shift : {16, 8, 0})
                    most = std::max(most, gltest::channel(at(x, y), shift));
        return most;
    }
    // A row in its last second (alpha 254, no echoes) over black: each channel of the tint twice,
    // the alpha copy and the additive one a pixel lower.
    static uint32_t lastSecond(uint32_t tint)
    {
        uint32_t out = 0xFF000000u;
        for (int shift : {16, 8, 0})
            out |= uint32_t(std::min(255, 2 * (int(tint >> shift & 0xFF) * 254 / 255))) << shift;
        return out;
    }
    // Checks the letters of `row` standing at x, its top at y, and the gap after each.
    void expectLetters(int row, int x, float top)
    {
        const cEndRollPlayer::sTexInfo& info = cEndRollPlayer::texInfoTbl()[size_t(row)];
        ASSERT_GE(info.slot, 1) << "row " << row << " is blank";
        const uint32_t letters =
            scenegen::staffRollLetters(uint32_t(info.slot), uint32_t(info.band));
        const int y = int(std::lround(top)) + 12;
        for (uint32_t k = 0; k < letters; ++k) {
            const int lx = x + int(scenegen::kStaffRollIndent + k * scenegen::kStaffRollCell) + 4;
            EXPECT_TRUE(colourNear(at(lx, y), lastSecond(info.colour), 6))
                << "row " << row << " letter " << k << " at " << lx << ", " << y;
            EXPECT_TRUE(colourNear(at(lx + 5, y), kBackground)) << "row " << row << " gap " << k;
        }
        const int past =
            x + int(scenegen::kStaffRollIndent + letters * scenegen::kStaffRollCell) + 4;
        EXPECT_TRUE(colourNear(at(past, y), kBackground)) << "row " << row << " past its letters";
    }

    std::vector<uint32_t> pixels;
    int32_t clock = 0;
};

TEST_F(EndRollWholeWindow, TheTitleAndTheRedDiamondComeBeforeAnyRow)
{
    player.initialize(true);
    ASSERT_NE(player.database, nullptr);
    // Eleven ticks: the diamond has grown to 48 (1 - 0.88^11) = 36.2 and faded to 144, turned 88
    // degrees; the title flickers with its echoes 4.8 pixels out.
    clock = 0;
    player.tick(0);
    drawAt(160);
    EXPECT_EQ(player.rowsAdded, 0);
    const float size = 48.0f * (1.0f - std::pow(0.88f, 11.0f));
    for (auto [dx, dy] :
         {std::pair{0, 0}, std::pair{12, 7}, std::pair{-15, 3}, std::pair{4, -16}}) {
        const uint32_t c = at(590 + dx, 384 + dy);
        EXPECT_GT(gltest::channel(c, 16), 60)
            << "diamond at +" << dx << ", +" << dy << " " << std::hex << c;
        EXPECT_LE(gltest::channel(c, 16), 150) << "faded from 254 by 10 a tick";
        EXPECT_LT(gltest::channel(c, 8), 8) << "red only";
        EXPECT_LT(gltest::channel(c, 0), 8) << "red only";
    }
    const int reach = int(size) + 4;
    for (auto [dx, dy] : {std::pair{reach, reach}, std::pair{-reach, -reach},
                          std::pair{0, reach + 4}, std::pair{reach + 4, 0}})
        EXPECT_TRUE(colourNear(at(590 + dx, 384 + dy), kBackground)) << "beyond the diamond";
    // The title: its texture (256 x 512) at the window's centre, (192, -16); its letters lie on
    // texel rows 240 to 271, window rows 224 to 255, from x 200.
    for (int k = 0; k < 20; k += 3)
        EXPECT_GT(gltest::channel(at(192 + 8 + 10 * k + 4, 240), 8), 120) << "title letter " << k;
    EXPECT_EQ(brightest(0, 120, 639, 205), 0) << "nothing above the title";
    EXPECT_EQ(brightest(0, 275, 530, 479), 0) << "nothing below it";

    // Its flicker ends on the first tick past 6 s: alpha 254, no echoes, the letters alone; the
    // diamond has long gone.
    drawAt(6001);
    uint32_t want = 0xFF000000u;
    for (int shift : {16, 8, 0})
        want |= uint32_t(int(cEndRollPlayer::WHITECYAN >> shift & 0xFF) * 254 / 255) << shift;
    for (int k = 0; k < 20; ++k) {
        const int x = 192 + 8 + 10 * k;
        EXPECT_TRUE(colourNear(at(x + 4, 240), want, 6)) << "title letter " << k;
        EXPECT_TRUE(colourNear(at(x + 9, 240), kBackground)) << "gap " << k;
    }
    EXPECT_EQ(brightest(540, 330, 639, 440), 0) << "the diamond is gone";
    EXPECT_EQ(player.rowsAdded, 0);
}

TEST_F(EndRollWholeWindow, TheSecondColumnJoinsAtX368From26600)
{
    player.initialize(true);
    ASSERT_NE(player.database, nullptr);
    // 28000: the first column's rows rise at x 128; the blocks of 26600 are still below the
    // window, so nothing stands right of the first column's longest line (x 128 + 208).
    clock = -16;
    drawAt(28000);
    EXPECT_GT(brightest(128, 120, 340, 479), 200) << "the first column";
    EXPECT_EQ(brightest(340, 0, 639, 479), 0) << "no second column yet";
    // 32601: rows 49 (x 128) and 50 (x 368), both due at 26600, stand at y 624 - 504 * 6001 /
    // 7000 = 191.9 in their last second; rows 51 and 52, due 400 ms later, 28.8 pixels lower.
    drawAt(32601);
    const float top = 624.0f - 504.0f * 6001.0f / 7000.0f;
    expectLetters(49, 128, top);
    expectLetters(50, 368, top);
    EXPECT_EQ(brightest(128, int(top) - 6, 639, int(top) - 1), 0) << "nothing just above them";
}

TEST_F(EndRollWholeWindow, TheLogoIsTextureEightInEnglishAndSevenInJapanese)
{
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Japanese");
        player.initialize(english);
        ASSERT_NE(player.database, nullptr);
        // The logo starts on the first tick past 62000 (62016) and stands at (128, 297) from
        // 3500 ms on, at alpha 254 for a second; every row has gone by 65200.
        clock = -16;
        drawAt(66001);
        ASSERT_TRUE(player.logoAdded);
        const uint32_t plate =
            english ? scenegen::kStaffRollEnglishLogoColour : scenegen::kStaffRollLogoColour;
        uint32_t want = 0xFF000000u;
        for (int shift : {16, 8, 0})
            want |= uint32_t(int(plate >> shift & 0xFF) * 254 / 255) << shift;
        // Its plate: texel rows 0 to 127, window rows 297 to 424, x 128 to 383.
        for (auto [x, y] : {std::pair{130, 299}, std::pair{256, 360}, std::pair{381, 422}})
            EXPECT_TRUE(colourNear(at(x, y), want, 4)) << x << ", " << y;
        EXPECT_EQ(brightest(0, 0, 639, 294), 0) << "above it";
        EXPECT_EQ(brightest(0, 427, 639, 479), 0) << "below its plate";
        EXPECT_EQ(brightest(0, 297, 125, 424), 0) << "left of it";
        EXPECT_EQ(brightest(386, 297, 639, 424), 0) << "right of it";
        player.terminate();
    }
}

} // namespace
} // namespace end_roll_generated_test
