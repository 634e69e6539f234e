// The staff roll on the generated data: tools/scenegen's staffroll.efo, written below data/ of
// the working folder where the roll looks for it, gives every text row its band of its sheet and
// the blank rows nothing, the English logo from texture 8 and the other from 7, and a row drawn
// shows its band's line of letters, as long as the generator made it.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <filesystem>

#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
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

} // namespace
} // namespace end_roll_generated_test
