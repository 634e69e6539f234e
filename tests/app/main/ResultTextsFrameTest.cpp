// The result screens' texts in the real application frame, on the game's outline fonts: each text
// a result layout shows is drawn where the layout places it, inside the rectangle its font
// measures at its module's place, and no two of those rectangles meet, so the screen reads as
// separate lines instead of one pile of digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/main/TextInk.h"
#include "tests/ui/screens/ShownTexts.h"
#include "text/sOlfFont.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/screens/cVeloContinueDialog.h"

namespace resulttexts {

// A text's rectangle in window pixels from the top left, a pixel wider on each side for the
// glyphs' filtered edges.
struct Box
{
    int left, top, right, bottom;
    std::string what;
};

bool inside(const Box& b, int x, int y)
{
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

bool meet(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ResultTextsFrame : public textink::TextFrameTest
{
};

} // namespace resulttexts

using resulttexts::Box;
using resulttexts::ResultTextsFrame;

TEST_F(ResultTextsFrame, EachResultTextIsDrawnInsideItsOwnRectangle)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    // Time attack's result and rank-in; the modes' result (story, versus, online).
    for (const char* stem : {"T050_result_m", "T100_rank_up_m", "Mode_result_m"}) {
        SCOPED_TRACE(stem);
        cVeloEffect effect(VELO_GAMEPATH(stem));
        effect.initialize(0);
        ASSERT_TRUE(effect.loaded);
        effect.active = effect.visible = 1;
        frames(64);
        const std::vector<bool> bare = textink::inkOf(textink::readFrame());

        // A time, as the screens write theirs, into every text module of trunk 0.
        std::vector<layoutgen::GameTextModule> texts;
        for (const layoutgen::GameTextModule& m : layoutgen::gameTextModules(stem))
            if (m.trunk == 0 && m.typeId == 2046)
                texts.push_back(m);
        ASSERT_GE(texts.size(), 3u);
        for (const auto& m : texts)
            ASSERT_TRUE(effect.setOlfText(m.code, "1'23\"456", true)) << m.code;
        frames(64);
        const std::vector<bool> shown = textink::inkOf(textink::readFrame());

        std::vector<Box> boxes;
        for (const auto& m : texts) {
            auto* mom = dynamic_cast<_vlmOlfDraw*>(effect.getMom(m.code));
            ASSERT_NE(mom, nullptr) << m.code;
            long tw = 0, th = 0, top = 0, left = 0;
            _sOlfFont::_nEncodingID = mom->encoding;
            mom->font->getBoundingInfoByString(mom->text, tw, th, top, left);
            ASSERT_GT(tw, 0) << m.code;
            // The screen plane (x right, y up, origin at the centre) one to one on the window.
            const int x = w / 2 + int(mom->font->mtxTransform.m[0][3]);
            const int y = h / 2 - int(mom->font->mtxTransform.m[1][3]);
            // The box hangs from the text's place; marks above the line (a quote, an accent)
            // reach the measured top's distance over it.
            boxes.push_back({x + int(std::min(0L, left)) - 1, y + int(std::min(0L, top)) - 1,
                             x + int(tw) + 1, y + int(th) + 1, "code " + std::to_string(m.code)});
        }
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(resulttexts::meet(boxes[a], boxes[b]))
                    << boxes[a].what << " meets " << boxes[b].what;

        // The ink the texts added: some in every box, none outside them.
        std::vector<int> inBox(boxes.size(), 0);
        int outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                if (!shown[i] || bare[i])
                    continue;
                bool found = false;
                for (size_t b = 0; b < boxes.size(); ++b)
                    if (resulttexts::inside(boxes[b], x, y)) {
                        ++inBox[b];
                        found = true;
                    }
                outside += !found;
            }
        for (size_t b = 0; b < boxes.size(); ++b)
            EXPECT_GT(inBox[b], 40) << boxes[b].what << " draws its time in its rectangle";
        EXPECT_EQ(outside, 0) << "text ink outside every text's rectangle";
        effect.destroy();
    }
}

namespace resulttexts {

// The dots of a counter's digits drawn wrong in the frame (lit where the digit has none, dark
// where it has one), its first cell's top left at `at`: a dot is 2 x 2 texels of a 16 x 16 texel
// cell, from texel (3, 1) of it.
int wrongDots(const std::vector<uint32_t>& frame, const layoutgen::GameCellPlace& at,
              const std::vector<int>& digits)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    const float sx = float(layoutgen::kGAME_DIGIT_WIDTH) / 16.0f;
    const float sy = float(layoutgen::kGAME_DIGIT_HEIGHT) / 16.0f;
    int wrong = 0;
    for (size_t position = 0; position < digits.size(); ++position) {
        const uint8_t* rows = layoutgen::gameDigitRows(uint32_t(digits[position]));
        const float left = float(at.x + int(position) * (layoutgen::kGAME_DIGIT_WIDTH + 2));
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column) {
                const int x = int(left + (3.0f + float(column) * 2.0f + 1.0f) * sx);
                const int y = int(float(at.y) + (1.0f + float(row) * 2.0f + 1.0f) * sy);
                if (x < 0 || x >= w || y < 0 || y >= h) {
                    ++wrong;
                    continue;
                }
                const bool lit = realframe::colourNear(frame[size_t(y) * size_t(w) + size_t(x)],
                                                       layoutgen::kGAME_DIGIT_COLOUR & 0xFFFFFFu);
                const bool dot = (rows[row] >> (4 - column) & 1u) != 0;
                wrong += lit != dot;
            }
    }
    return wrong;
}

int digitPixels(const std::vector<uint32_t>& frame)
{
    return int(std::count_if(frame.begin(), frame.end(), [](uint32_t p) {
        return realframe::colourNear(p, layoutgen::kGAME_DIGIT_COLOUR & 0xFFFFFFu);
    }));
}

} // namespace resulttexts

// The continue's count-down, the selection time limit, shows its seconds as digits a player
// reads: at its place in the top right corner, every dot of each digit's 5 x 7 matrix lit in the
// digits' colour and every other dot of the cell dark.
TEST_F(ResultTextsFrame, TheCountDownShowsItsSecondsInDigits)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    cVeloTimeLeft* timeLeft = createTimeLeft(false);
    ASSERT_TRUE(timeLeft->loaded);
    timeLeft->startTimer(37, 6);
    timeLeft->updateTimer();
    frames(64);
    timeLeft->updateTimer();
    ASSERT_EQ(timeLeft->shownSeconds, 37);
    frames(32);
    const std::vector<uint32_t> frame = textink::readFrame();
    const layoutgen::GameCellPlace at = layoutgen::gameDigitPlace(
        "Common_basic_m", uint32_t(cVeloTimeLeft::kTRUNK), cVeloTimeLeft::kCOUNTER_CODE, w, h);
    ASSERT_TRUE(at.found);
    EXPECT_EQ(resulttexts::wrongDots(frame, at, {3, 7}), 0) << "37 in the top right corner";
    disposeTimeLeft(timeLeft);
}

// Both continues (the time attack's and the other modes') show the coins still needed as digits
// on the page that asks for coins, under the request and apart from its other texts, and no
// digits on the question's pages, where a counter would stand over the items.
TEST_F(ResultTextsFrame, TheContinuesShowTheCoinsStillNeededOnTheCoinPageOnly)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    for (const bool timeAttack : {true, false}) {
        const char* stem = timeAttack ? "T080_continue_m" : "Mode_continue_m";
        SCOPED_TRACE(stem);
        const layoutgen::GameCellPlace at = layoutgen::gameDigitPlace(stem, 0, 1, w, h);
        ASSERT_TRUE(at.found) << "the coin counter has a place of its own";
        {
            cVeloContinueDialog coins;
            coins.initialize(timeAttack);
            coins.startDialog(cVeloContinueDialog::TYPE_CREDIT);
            coins.setCoinLeft(2);
            frames(64);
            coins.setCoinLeft(2);
            frames(32);
            const std::vector<uint32_t> frame = textink::readFrame();
            EXPECT_EQ(resulttexts::wrongDots(frame, at, {0, 2}), 0) << "02 on the coin page";
            // Nothing but the counter's cells in the digits' colour.
            EXPECT_LE(resulttexts::digitPixels(frame),
                      2 * layoutgen::kGAME_DIGIT_WIDTH * layoutgen::kGAME_DIGIT_HEIGHT);
            for (const shown_texts::Shown& text : shown_texts::shownOf(coins.effect->getMom(101))) {
                const textink::TextBox box = textink::boxOf(*text.font, text.text, text.encoding,
                                                            "the coin request");
                EXPECT_LE(box.bottom, at.y) << "the coins stand under the request";
            }
            coins.endDialog();
            coins.destroy();
        }
        frames(8);
        cVeloContinueDialog question;
        question.initialize(timeAttack);
        question.startDialog(cVeloContinueDialog::TYPE_CONTINUE);
        question.setLeftItem();
        question.setCoinLeft(2);
        frames(64);
        EXPECT_EQ(resulttexts::digitPixels(textink::readFrame()), 0) << "no digits on the question";
        question.endDialog();
        question.destroy();
        frames(8);
    }
}
