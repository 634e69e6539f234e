// The attract loop's ranking board and its background in the real application frame, on the
// generated layout, outline fonts and pictures: a row's texts are the same texts put by outline
// fonts of our own with the array's attributes (in Shift-JIS, as the board writes them), in a
// frame where the board is hidden; the sweeps show their lists; the background shows the
// course's picture, cross-fades to the next and is black while disabled.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cabinet/cRanker.h"
#include "carmodel/spec/ShiftJisText.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/TextInk.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/scenegen/BoardSceneGen.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/race/cVeloRanking.h"
#include "ui/race/cVeloRankingBG.h"

namespace rankingframe {

using textink::countInk;
using textink::differing;
using textink::fontLike;
using textink::inkOf;
using textink::readFrame;

std::string sjis(const char* utf8)
{
    char out[64];
    EXPECT_GE(shiftjis::fromUtf8(out, int(sizeof out), utf8), 0) << utf8;
    return out;
}

class RankingBoardFrame : public textink::TextFrameTest
{
protected:
    void TearDown() override
    {
        if (board) {
            board->destroy();
            delete board;
        }
        if (background) {
            background->destroy();
            delete background;
        }
        textink::TextFrameTest::TearDown();
    }

    cVeloRanking* startBoard()
    {
        board = new cVeloRanking(VELO_GAMEPATH(cVeloRanking::kSTEM));
        board->initialize(0);
        board->visible = 1;
        board->active = 1;
        return board;
    }

    // The frame's ink with the board hidden and each text put in Shift-JIS by a font like the
    // element's.
    std::vector<bool> inkOfPuts(const cVlmOlfArray& row, const std::vector<std::string>& texts)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (size_t i = 0; i < texts.size(); ++i)
            fonts.push_back(fontLike(*row.fonts[i]));
        board->visible = 0;
        frame([&] {
            const int saved = _sOlfFont::_nEncodingID;
            _sOlfFont::_nEncodingID = 1;
            for (size_t i = 0; i < texts.size(); ++i)
                fonts[i]->putByString(texts[i].c_str());
            _sOlfFont::_nEncodingID = saved;
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        board->visible = 1;
        return inkOf(readFrame());
    }

    cVeloRanking* board = nullptr;
    cVeloRankingBG* background = nullptr;
};

std::string localDate(time_t seconds)
{
    tm local{};
    localtime_r(&seconds, &local);
    char out[16];
    std::strftime(out, sizeof out, "%Y/%m/%d", &local);
    return out;
}

uint32_t pixelAt(const std::vector<uint32_t>& frame, int x, int y)
{
    return frame[size_t(y) * textink::kWIDTH + size_t(x)] & 0xFFFFFFu;
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace rankingframe

using rankingframe::RankingBoardFrame;

// Row 0 of a page with a ranker and nine blank rows: its rank, name, time, prefecture dashes
// and date are drawn as the fonts put them; another name differs; an invalid row shows dashes.
TEST_F(RankingBoardFrame, ARankersRowIsDrawnAsTheFontsPutItsTexts)
{
    startBoard();
    cRanker entry{};
    const std::string name = rankingframe::sjis("ＡＢＣ");
    entry.set(name.c_str(), 0x0000, 3, 0, 1, 0, 0, 0, 0, 83456);
    board->setRanker(&entry, 0, 1);
    for (long row = 1; row < cVeloRanking::kROWS; ++row)
        board->setRanker(nullptr, row, row + 1);
    frames(48);
    const std::vector<bool> shown = inkOf(readFrame());
    auto* row =
        static_cast<cVlmOlfArray*>(board->getMomOfKind(10, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    ASSERT_NE(row, nullptr);
    ASSERT_GE(row->count(), 5u);
    const std::vector<std::string> texts = {"$m[1]1", "$m[1]" + name, "$m[1]1'23\"456", "$m[1]----",
                                            "$m[1]" + rankingframe::localDate(0)};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::string(row->entries[i].text), texts[i]) << i;
    const std::vector<bool> put = inkOfPuts(*row, texts);
    EXPECT_GE(countInk(shown), 200) << "the row's ink";
    EXPECT_LE(differing(shown, put), countInk(shown) / 20) << "against the fonts' own puts";
    std::vector<std::string> other = texts;
    other[1] = "$m[1]" + rankingframe::sjis("ＡＢＤ");
    EXPECT_GE(differing(shown, inkOfPuts(*row, other)), 10) << "another name differs";

    board->setInvalidRanker(0, 1);
    frames(32);
    const std::vector<bool> dashes = inkOf(readFrame());
    const std::vector<std::string> invalid = {"$m[1]1", "$m[1]------", "$m[1]-'--\"---", "$m[1]---",
                                              "$m[1]----/--/--"};
    EXPECT_LE(differing(dashes, inkOfPuts(*row, invalid)), countInk(dashes) / 20);
    EXPECT_GE(differing(dashes, shown), 10) << "the dashes replaced the ranker";
}

// The page's sweeps show their lists on branch 0: out on 1, 3, 5, 7, in on 2, 4, 6, 8.
TEST_F(RankingBoardFrame, TheSweepsShowTheirLists)
{
    startBoard();
    frames(32);
    EXPECT_TRUE(shows(frameWithout({}), cVeloRanking::kSTEM, 0, 0, 0, 0)) << "the page";
    const uint32_t out[4] = {1, 3, 5, 7}, in[4] = {2, 4, 6, 8};
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        board->sweepOut(i);
        EXPECT_TRUE(shows(frameWithout({}), cVeloRanking::kSTEM, 0, 0, 0, out[i]));
        board->sweepIn();
        EXPECT_TRUE(shows(frameWithout({}), cVeloRanking::kSTEM, 0, 0, 0, in[i]));
    }
}

// The background: the course's picture over the window, a cross-fade of 24 frames to the next
// one (both colours blended half-way), and black while disabled.
TEST_F(RankingBoardFrame, TheBackgroundShowsTheCoursesPictureAndCrossFades)
{
    ASSERT_TRUE(scenegen::writeBoardFiles("."));
    background = new cVeloRankingBG(VELO_GAMEPATH(cVeloRanking::kSTEM));
    background->initialize(1);
    background->visible = 1;
    background->active = 1;
    const int x = int(textink::kWIDTH) / 2, y = int(textink::kHEIGHT) / 2;
    auto drawn = [&]() {
        frame([&] { background->draw(); });
        return rankingframe::pixelAt(readFrame(), x, y);
    };
    EXPECT_EQ(drawn(), 0x000000u) << "black while disabled";

    background->enabled = true;
    background->wantedMomlist = 1;
    background->wantedPicture = 2;
    for (int f = 0; f < 27; ++f)
        background->tick(1.0f);
    ASSERT_EQ(background->fade, -1);
    const uint32_t second = scenegen::boardBackgroundColour(2) & 0xFFFFFFu;
    EXPECT_TRUE(rankingframe::near(drawn(), second, 2)) << std::hex << drawn();

    background->wantedPicture = 5;
    background->tick(1.0f); // the new picture, the fade at 24
    for (int f = 0; f < 12; ++f)
        background->tick(1.0f);
    ASSERT_EQ(background->fade, 12);
    const uint32_t sixth = scenegen::boardBackgroundColour(5) & 0xFFFFFFu;
    const uint32_t blend = drawn();
    // Half-way both pictures show: the colour is neither of them, nor black.
    EXPECT_FALSE(rankingframe::near(blend, second, 8)) << std::hex << blend;
    EXPECT_FALSE(rankingframe::near(blend, sixth, 8)) << std::hex << blend;
    EXPECT_FALSE(rankingframe::near(blend, 0x000000u, 16)) << std::hex << blend;
    for (int f = 0; f < 14; ++f)
        background->tick(1.0f);
    EXPECT_TRUE(rankingframe::near(drawn(), sixth, 2)) << "the fade has ended";
}
