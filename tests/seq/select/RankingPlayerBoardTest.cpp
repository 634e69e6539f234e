// The attract loop's ranking player with the board's effects on the game's generated layout: the rows, the date
// and the sweeps it hands to the board effect, the background's variant and picture, and both
// effects gone when it is terminated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/race/cVeloRanking.h"
#include "ui/race/cVeloRankingBG.h"

namespace {

cRankingUpdater::Links s_links;

std::string element(const cVeloEffect& e, long code, size_t i)
{
    auto* mom =
        static_cast<cVlmOlfArray*>(e.getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    if (!mom)
        return "<no module>";
    return i < mom->entries.size() ? std::string(mom->entries[i].text) : "<no element>";
}

class RankingPlayerBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(amBackupInit((scope.folder + "/backup").c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        cUi::pInstance = &ui;
        cRankingPlayer::idxCourse = 5;
        s_links = {false, true};
        cRankingUpdater::setLinkSource([] { return s_links; });
    }
    void TearDown() override
    {
        player.terminate();
        cRankingUpdater::setLinkSource(nullptr);
        cUi::pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        cRankingPlayer::idxCourse = 0;
    }
    // A frame of the game: the player's tick, then the layout manager's.
    void frame()
    {
        player.tick();
        scope.frame(100);
    }

    screentest::GameLayoutScope scope;
    std::unique_ptr<cSystem> machine;
    cUi ui;
    cRankingPlayer player;
};

TEST_F(RankingPlayerBoardTest, TheBoardEffectShowsTheRowsDateAndSweepsTheBackgroundThePicture)
{
    player.initialize(cRankingPlayer::UPDATE_NONE);
    EXPECT_EQ(player.ranking, nullptr) << "nothing shows before the board";
    for (int i = 0; i < 4; ++i)
        frame();
    ASSERT_EQ(player.state, cRankingPlayer::STATE_SHOWING);
    ASSERT_NE(player.ranking, nullptr);
    ASSERT_NE(player.background, nullptr);
    const cVeloRanking& board = *player.ranking;
    // Without the network its board shows dashes on every row, ranked 1 to 10.
    for (long row = 0; row < cVeloRanking::kROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(element(board, 10 * row + 10, 0), "$m[1]" + std::to_string(row + 1));
        EXPECT_EQ(element(board, 10 * row + 10, 1), "$m[1]------");
        EXPECT_EQ(board.getPatternList(10 * row + 11, 0), cVeloRanking::kCAR_UNKNOWN);
    }
    EXPECT_EQ(screentest::packetText(&board, 202), "----/--/--") << "the network board's date";
    EXPECT_EQ(board.state, cRankingBoard::STATE_READY);
    EXPECT_EQ(board.currentMomlistId(), 0u) << "the page shows";
    const cVeloRankingBG& background = *player.background;
    EXPECT_TRUE(background.enabled);
    EXPECT_EQ(background.wantedMomlist, 1) << "the network board's variant";
    EXPECT_EQ(background.wantedPicture, 1) << "course variant 5 is the second course's";
    EXPECT_EQ(background.shownMomlist, 1);

    // The owner's turn: out on momlist 3, in on 4, the next page's rows.
    ASSERT_EQ(player.turnOver(), cRankingPlayer::TURN_TURNED);
    frame();
    EXPECT_EQ(board.currentMomlistId(), 3u);
    EXPECT_EQ(board.state, cRankingBoard::STATE_SWEEPING_OUT);
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(player.page, 1);
    EXPECT_EQ(board.currentMomlistId(), 4u);

    player.terminate();
    EXPECT_EQ(player.ranking, nullptr);
    EXPECT_EQ(player.background, nullptr);
}

} // namespace
