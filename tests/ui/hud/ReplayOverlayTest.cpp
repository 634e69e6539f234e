// The replay overlays on the game's generated layouts with scripted replay drivers: the titles,
// the drivers' status filled on the second tick, the win streak, and the challenger notice of
// the live picture by the in-shop monitor's link state and challenge flag.
#include <gtest/gtest.h>

#include <string>

#include "car/cActor.h"
#include "net/cStoreMonitor.h"
#include "player/cReplayCharacterBase.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/race/cVeloReplay2D.h"
#include "ui/race/cVeloReplayChallenger.h"
#include "ui/race/cVeloReplayStatus.h"

namespace {

using screentest::GameLayoutScope;
using hudtest::arrayText;
using screentest::packetText;

// Answers the overlays' questions about a driver from its public fields, so a test changes a field
// and initializes the overlay to get a new answer. The text getters hand out pointers into the
// std::string members, so a pointer obtained before a field is reassigned may no longer be valid
// afterwards.
class ScriptedDriver : public cReplayCharacterBase
{
public:
    explicit ScriptedDriver(int32_t characterKind) : cReplayCharacterBase(characterKind) {}
    uint32_t getCharaID() override { return 7; }
    cCarSpec* getCurrentCar() override { return nullptr; }
    const char* getName() override { return name.c_str(); }
    const char* getTeamName() override { return team.c_str(); }
    const char* getPrefName() override { return "Kirimi"; }
    // The one text getter here that returns null. It gives the card a missing text to deal with,
    // as distinct from the empty string that an unset comment returns.
    const char* getStoreName() override { return nullptr; }
    const char* getDriverClassName() override { return "A3"; }
    const char* getBattleComment() override { return comment.c_str(); }
    bool isTorvaneCharacter() override { return story; }
    bool isQuarnetBattle() override { return false; }
    int32_t getNetContinuousWinningCount() override { return netWins; }
    int32_t getVSContinuousWinningCount() override { return shopWins; }
    _sSerial::_sTexture* getAvatarTexture() override { return nullptr; }

    std::string name = "REN";
    // The dollar sign is there for the escaping check: the card has to hold "Team $$B", with the
    // sign doubled, or it would be read as the start of a text code.
    std::string team = "Team $B";
    std::string comment;
    bool story = false;
    // The two streaks are separate so that a test can give them different values and see which one
    // the battle kind selects.
    int32_t netWins = 0;
    int32_t shopWins = 0;
};

// The in-shop monitor with the link state and the challenge flag the test sets.
class ShopMonitor : public cStoreMonitor
{
public:
    // The lifecycle overrides do nothing, so the link state and the challenge flag change only
    // when a test stores them.
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

class ReplayOverlayTest : public ::testing::Test
{
protected:
    // The overlay finds the monitor through the static instance pointer, so the scripted one has
    // to be installed before a test initializes the overlay.
    void SetUp() override
    {
        savedMonitor = cStoreMonitor::_pInstance;
        cStoreMonitor::_pInstance = &monitor;
    }
    void TearDown() override
    {
        // The overlay goes first, while the monitor, the drivers and the actors it was given still
        // exist. The previous instance is put back last, so later tests do not see a pointer into
        // this destroyed fixture.
        overlay.terminate();
        cStoreMonitor::_pInstance = savedMonitor;
    }
    // The status's first two ticks: the second fills it.
    void fill()
    {
        // The stage is checked after each tick, so a card that is filled a tick early or late
        // fails here and not in a later text comparison.
        overlay.status->tick(1.0f);
        EXPECT_EQ(overlay.status->stage, 1);
        overlay.status->tick(1.0f);
        EXPECT_EQ(overlay.status->stage, 2);
    }

    GameLayoutScope scope;
    screentest::Language inJapanese{true};
    ShopMonitor monitor;
    cStoreMonitor* savedMonitor = nullptr;
    // The drivers stand before the actors because the actors take their addresses, and members are
    // constructed in declaration order. The overlay comes last and is therefore destroyed first.
    ScriptedDriver first{cCharacter::KIND_GHOST};
    ScriptedDriver second{cCharacter::KIND_LIVE};
    cActor actor1{&first, nullptr};
    cActor actor2{&second, nullptr};
    cVeloReplay2D overlay;
};

TEST_F(ReplayOverlayTest, ReplayTitlesAndTheDriversStatus)
{
    first.comment = "see you";
    // The battle kind travels in the third argument from bit 16 upwards, so 1 << 16 means kind 1
    // with the lower bits clear.
    overlay.initialize(&actor1, &actor2, 1 << 16, cVeloReplay2D::DISP_REPLAY);
    ASSERT_NE(overlay.titleA, nullptr);
    ASSERT_NE(overlay.titleB, nullptr);
    ASSERT_NE(overlay.status, nullptr);
    EXPECT_EQ(overlay.challenger, nullptr);
    EXPECT_TRUE(overlay.titleA->visible && overlay.titleB->visible);
    EXPECT_EQ(overlay.status->drivers, 2);
    EXPECT_EQ(overlay.status->character1, &first);
    EXPECT_EQ(overlay.status->character2, &second);
    EXPECT_FALSE(overlay.status->live);
    fill();
    const cVeloReplayStatus& s = *overlay.status;
    // Codes 100 and 102 belong to the first driver's card, 200 and 202 to the second's. Within the
    // array, index 1 is the name, 2 the team, 3 the class and 4 the prefecture text.
    EXPECT_EQ(arrayText(s, 100, 1), "REN");
    EXPECT_EQ(arrayText(s, 100, 2), "Team $$B") << "card texts are escaped";
    EXPECT_EQ(arrayText(s, 100, 0), " ") << "a null text is a blank";
    EXPECT_EQ(arrayText(s, 100, 3), "A3");
    EXPECT_EQ(arrayText(s, 100, 4), "Kirimi");
    EXPECT_EQ(hudtest::text(s, 102), "see you");
    EXPECT_EQ(hudtest::text(s, 202), "") << "no comment, no text";
    EXPECT_EQ(arrayText(s, 200, 1), "REN");
    EXPECT_EQ(s.winCount, -1) << "a replay shows no streak";
}

TEST_F(ReplayOverlayTest, TheGamesOwnCharactersAndOtherDriversShowNoCard)
{
    second.story = true;
    // An actor may exist without a character. The extraction has to return null for it just as for
    // a null actor, without reading through either pointer.
    cActor plain{nullptr, nullptr};
    EXPECT_EQ(cVeloReplayStatus::extractGhostCharacter(&plain), nullptr);
    EXPECT_EQ(cVeloReplayStatus::extractGhostCharacter(nullptr), nullptr);
    overlay.initialize(&actor1, &actor2, 2 << 16, cVeloReplay2D::DISP_LIVE);
    fill();
    // Both drivers are called "REN", so the same string proves the first card present and the
    // second one withheld.
    EXPECT_NE(arrayText(*overlay.status, 200, 1), "REN") << "a story character's card is not shown";
    EXPECT_EQ(arrayText(*overlay.status, 100, 1), "REN");
}

TEST_F(ReplayOverlayTest, LiveStreakByBattleKindCappedAt99)
{
    struct Case
    {
        int32_t kind, netWins, shopWins, shown;
    };
    // Kind 2 takes the net count, where 150 is cut to 99, and kind 1 the shop count, 3. A count of
    // 0 gives -1 even though the other counter holds 5, and kind 3 gives -1 with both counters
    // set.
    const Case cases[] = {{2, 150, 3, 99}, {1, 150, 3, 3}, {2, 0, 5, -1}, {3, 5, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        first.netWins = c.netWins;
        first.shopWins = c.shopWins;
        // Each row initializes the same overlay again without terminating it. The status must
        // start over at its first stage, or the stage checks in fill() fail from the second row
        // on.
        overlay.initialize(&actor1, nullptr, long(c.kind) << 16, cVeloReplay2D::DISP_LIVE);
        EXPECT_EQ(overlay.status->drivers, 1);
        fill();
        EXPECT_EQ(overlay.status->winCount, c.shown);
        // Compares two truth values: the status has to be on branch 3 with momlist 1 exactly when
        // the row expects a streak.
        EXPECT_EQ(overlay.status->currentBranchId() == 3 && overlay.status->currentMomlistId() == 1,
                  c.shown > 0);
        // The counter is read after one more tick, the third, while winCount is already settled by
        // the second.
        overlay.status->tick(1.0f);
        if (c.shown > 0) {
            EXPECT_EQ(hudtest::counterValue(*overlay.status, 0), c.shown);
        }
    }
}

TEST_F(ReplayOverlayTest, ChallengerNoticeByLinkStateAndFlag)
{
    struct Case
    {
        int32_t link;
        bool flag;
        bool shown;
    };
    // The notice needs both conditions: a link state of 2 or 3 and the flag. States 0 and 1 fail
    // with the flag set, and states 2 and 3 fail without it.
    const Case cases[] = {{0, true, false}, {1, true, false}, {2, true, true},
                          {3, true, true},  {3, false, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + (c.flag ? " with" : " without") + " the flag");
        // Both values are stored before initialize(), because the notice is created or left out
        // there; no tick runs before the check.
        monitor.nLinkState.store(c.link);
        monitor.bAcceptChallenge.store(c.flag);
        overlay.initialize(&actor1, nullptr, 0, cVeloReplay2D::DISP_LIVE);
        EXPECT_EQ(overlay.challenger != nullptr, c.shown);
    }
    overlay.initialize(&actor1, nullptr, 0, cVeloReplay2D::DISP_REPLAY);
    EXPECT_EQ(overlay.challenger, nullptr) << "only on the live picture";
    overlay.initialize(nullptr, nullptr, 0, cVeloReplay2D::DISP_LIVE);
    EXPECT_EQ(overlay.challenger, nullptr) << "no driver, no notice";
}

TEST_F(ReplayOverlayTest, ChallengerMessageInBothLanguages)
{
    monitor.nLinkState.store(cStoreMonitor::LINK_LINKED);
    monitor.bAcceptChallenge.store(true);
    first.name = "A$B";
    {
        // The inner language object holds for this block only; after it the fixture's Japanese
        // applies again, which the second half of the test depends on.
        screentest::Language english(false);
        overlay.initialize(&actor1, nullptr, 0, cVeloReplay2D::DISP_LIVE);
        ASSERT_NE(overlay.challenger, nullptr);
        // The message is already complete after initialize(). The tick that follows only brings it
        // to the layout's text 2.
        EXPECT_STREQ(overlay.challenger->message, "A$$B can accept In-store Battle challenges.");
        overlay.challenger->tick(1.0f);
        EXPECT_EQ(packetText(overlay.challenger, 2), overlay.challenger->message);
    }
    overlay.initialize(&actor1, nullptr, 0, cVeloReplay2D::DISP_LIVE);
    ASSERT_NE(overlay.challenger, nullptr);
    const std::string japanese(overlay.challenger->message);
    // The Japanese wording is not pinned down. The test asks only that the escaped name comes
    // first and that more than 20 bytes follow in total, name included.
    EXPECT_EQ(japanese.rfind("A$$B", 0), 0u);
    EXPECT_GT(japanese.size(), 20u);
    first.name.clear();
    // The challenger still holds the previous message at this point, so an empty result shows that
    // createMessage() clears the buffer and does not merely skip writing.
    overlay.challenger->createMessage(&actor1);
    EXPECT_STREQ(overlay.challenger->message, "") << "no name, no message";
}

TEST_F(ReplayOverlayTest, ReplayWithoutStatusShowsOnlyTheSecondTitle)
{
    // In this mode neither the first title nor the status is created, so code that uses them has
    // to check for null. The second title starts on momlist 1.
    overlay.initialize(&actor1, &actor2, 0, cVeloReplay2D::DISP_REPLAY_NO_STATUS);
    EXPECT_EQ(overlay.titleA, nullptr);
    EXPECT_EQ(overlay.status, nullptr);
    ASSERT_NE(overlay.titleB, nullptr);
    EXPECT_EQ(overlay.titleB->currentMomlistId(), 1u);
}

} // namespace
