// The time-attack result's speech balloon in the real application frame: nothing before it fades
// in, then its picture over its 859 x 99 rectangle and its two lines in dark grey, the first 16
// pixels in from the balloon's top left corner and the second 24 pixels below it. The balloons'
// places are laid out for the game's wider window; the test's 800 x 600 one gets the balloon
// moved onto it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/system/sSystem.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/TextInk.h"
#include "text/sOlfFontManager.h"
#include "tools/scenegen/BoardSceneGen.h"
#include "ui/race/cVeloResultTABalloon.h"

namespace balloonframe {

class ResultBalloonFrame : public textink::TextFrameTest
{
protected:
    void TearDown() override
    {
        balloon.terminate();
        textink::TextFrameTest::TearDown();
    }
    // The frame top-down with the balloon queued.
    std::vector<uint32_t> drawn()
    {
        frame([&] {
            balloon.draw();
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        const std::vector<uint32_t> shown = realframe::shownFrame();
        const size_t w = _sSystem::ulWindowSizeX, h = _sSystem::ulWindowSizeY;
        std::vector<uint32_t> rows(shown.size());
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                rows[y * w + x] = shown[(h - 1 - y) * w + x] & 0xFFFFFFu;
        return rows;
    }
    cVeloResultTABalloon balloon;
};

bool dark(uint32_t p)
{
    return (p >> 16 & 0xFF) < 0x90 && (p >> 8 & 0xFF) < 0x90 && (p & 0xFF) < 0x90;
}

} // namespace balloonframe

using balloonframe::ResultBalloonFrame;

TEST_F(ResultBalloonFrame, TheBalloonsPictureAndItsTwoLinesWhereTheyBelong)
{
    ASSERT_TRUE(scenegen::writeBoardFiles("."));
    balloon.initialize();
    ASSERT_NE(balloon.texture, nullptr);
    const int w = int(textink::kWIDTH);
    const int bx = 40, by = 300;
    balloon.balloons[1].x = float(bx);
    balloon.balloons[1].y = float(by);
    const int face = (by + 60) * w + bx + 700; // inside the picture, right of the text
    const uint32_t before = drawn()[size_t(face)];
    balloon.openBalloon(1, "HHHHHHHH", "HHHH");
    for (int t = 0; t < 10; ++t)
        balloon.tick();
    ASSERT_EQ(balloon.balloons[1].alpha, 254);
    const std::vector<uint32_t> frame = drawn();
    const uint32_t faceColour = scenegen::boardBalloonTexel(32, 32) & 0xFFFFFFu;
    EXPECT_NE(before, faceColour) << "nothing shows before it is opened";
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int(frame[size_t(face)] >> shift & 0xFF), int(faceColour >> shift & 0xFF), 8)
            << std::hex << before << " then " << frame[size_t(face)];

    // The lines' dark ink inside the balloon: its left edge and the two lines' rows.
    int left = w, top = int(textink::kHEIGHT), bottom = -1;
    std::vector<int> rows;
    for (int y = by + 2; y < by + 97; ++y) {
        bool any = false;
        for (int x = bx + 2; x < bx + 700; ++x) {
            if (!balloonframe::dark(frame[size_t(y * w + x)]))
                continue;
            any = true;
            left = std::min(left, x);
        }
        if (any) {
            rows.push_back(y);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_FALSE(rows.empty()) << "the lines' ink";
    EXPECT_NEAR(left, bx + 16, 4) << "16 pixels in";
    EXPECT_NEAR(top, by + 16, 14) << "the first line at the top";
    // Two bands of ink with a gap between them, 24 pixels apart.
    int gapAt = -1;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i] - rows[i - 1] > 1)
            gapAt = int(i);
    ASSERT_GT(gapAt, 0) << "two lines";
    EXPECT_NEAR(rows[size_t(gapAt)] - rows.front(), 24, 3) << "the second line 24 pixels lower";
}
