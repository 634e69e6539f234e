// The driver-class result on the generated "Z000_class_m": each presentation finds the modules
// it drives on its trunk, and the values it writes are read back from them when the scene has
// settled (state 7), before it releases its effects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/cSequenceManager.h"
#include "layout/VlkMomBase.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/online/DriverClassRules.h"
#include "seq/online/seqNetDrvClassResult.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/ShownTexts.h"
#include "ui/layout/cVeloEffect.h"

namespace driver_class_layout_test {

// The finishing rank the race hook reports: 0 is a win and 1 a loss. It is a global because the
// hook lambda captures nothing, and it has to be set before the scene runs.
int32_t g_rank = 0;

// A bare sequence that does no work of its own; it is there so that the result scene can be
// registered under a parent.
class Parent : public cSequence
{
public:
    void makeName() override { setName("Parent"); }
};

// Fixture that builds what the result scene reads: a sequence manager, a session with a finished
// online race, and a named player with a team. Each test sets the class record and the rank, runs
// the scene with settle() and then reads its effects.
class DriverClassLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRace = g_gameSessionRaceHooks;
        // Starts from empty hooks and sets only the three needed here, so nothing installed
        // earlier can take part.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_rank; };
        cSequenceManager::_pInstance = &manager;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setPlayerActorIndex(0);
        // The hooks have to be in place by now, since the create hook supplies the race that the
        // next line uses.
        ASSERT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.getRace()->setAbortReason(cRace::ABORT_REASON_GOAL);
        std::snprintf(session.getPlayer()->data.name, sizeof session.getPlayer()->data.name, "%s",
                      "PLAYER");
        std::snprintf(session.getPlayer()->data.teamName,
                      sizeof session.getPlayer()->data.teamName, "%s", "RUNNERS");
        // The slot is kept for two uses: settle() registers the scene under it, and TearDown ends
        // the parent through it.
        parentSlot = manager.regist(new Parent, -1);
    }
    void TearDown() override
    {
        // The sequences go first, while the session and both instance pointers are still valid,
        // because the scene may use them as it ends.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // Comes before the hooks are restored, since the destroy hook set above is the one that
        // matches how the race was made.
        session.destroyRace();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
    }
    // The scene from its start until it reaches `until` (or 20 s).
    seqNetDrvClassResult* settle(int32_t until = seqNetDrvClassResult::STATE_WAIT)
    {
        // The manager takes the scene, and the tests never delete it. The pointer is good for
        // reading until the manager lets go of the scene.
        auto* screen = new seqNetDrvClassResult;
        manager.regist(screen, parentSlot);
        // 1,250 frames of 16 ms make the 20 s. Running out of them is not reported here, so the
        // tests check screen->state before reading further.
        for (int i = 0; i < 1250 && screen->state != until; ++i) {
            // The layout clock moves before the sequences run, so the scene sees the new time in
            // the same frame.
            screentest::GameLayoutScope::frame(16);
            manager.routine(false);
        }
        return screen;
    }
    // The live record in the session. Tests fill it before settle(), and reading it afterwards
    // gives what the scene left there.
    cDriverClass& record() { return session.getPlayer()->data.driverClass; }
    // Accepts a null effect and answers false, so a missing effect shows up as a failed check and
    // not as a crash.
    static bool has(const cVeloEffect* effect, long code, uint32_t kind)
    {
        return effect && effect->getMomOfKind(code, kind) != nullptr;
    }
    void expectDriver(const seqNetDrvClassResult& screen)
    {
        EXPECT_TRUE(has(screen.driverInfo, 1, cVeloEffect::kID_OLF_DRAW)) << "the name";
        EXPECT_TRUE(has(screen.driverInfo, 2, cVeloEffect::kID_OLF_DRAW)) << "the team";
        EXPECT_TRUE(has(screen.driverInfo, 3, cVeloEffect::kID_PRIMITIVE_DRAW)) << "the sticker";
        // The checks above cope with a null panel, but the lines below follow the pointer, so a
        // failure has to stop here.
        ASSERT_NE(screen.driverInfo, nullptr);
        EXPECT_TRUE(screen.driverInfo->visible && screen.driverInfo->active) << "the panel shows";
        const std::vector<shown_texts::Shown> name = shown_texts::shownOf(screen.driverInfo->getMom(1));
        // Exactly one text is expected on the module, which also makes the index below valid.
        ASSERT_EQ(name.size(), 1u);
        EXPECT_STREQ(name[0].text, "PLAYER") << "the player's name";
        const std::vector<shown_texts::Shown> team = shown_texts::shownOf(screen.driverInfo->getMom(2));
        ASSERT_EQ(team.size(), 1u);
        EXPECT_STREQ(team[0].text, "RUNNERS") << "the player's team";
    }

    screentest::GameLayoutScope layouts; // first: the clock and the layout manager
    cSequenceManager manager;
    cGameSession session;
    sGameSessionRaceHooks savedRace;
    int32_t parentSlot = -1;
};

TEST_F(DriverClassLayoutTest, ADemotionDrawsTheLadderOnTrunkFive)
{
    // The state, zero points and a lost race together give the demotion; the test confirms that
    // through classResult before it looks at the drawing.
    record().state = cDriverClass::STATE_DEMOTION;
    record().classNo = 5;
    record().points = 0;
    g_rank = 1; // lost
    // At the change's end, the in momlists still running.
    seqNetDrvClassResult* screen = settle(seqNetDrvClassResult::STATE_CHANGE_END);
    ASSERT_EQ(screen->state, seqNetDrvClassResult::STATE_CHANGE_END);
    ASSERT_EQ(screen->classResult, cDriverClass::DEMOTED);
    expectDriver(*screen);
    ASSERT_NE(screen->promote, nullptr);
    EXPECT_EQ(screen->promote->trunkIndex, 5);
    // The ladder of class 5: b = 17 - 5 = 12, the marker on row 11 in pattern (12 - 2) / 3 + 2.
    const driver_class::sLadder ladder = driver_class::ladder(5);
    // Pins the rule itself first, so a wrong ladder is told apart from a right ladder drawn
    // wrongly. The pattern is (12 - 2) / 3 + 2 in whole numbers: 3 + 2 = 5.
    ASSERT_EQ(ladder.markerRow, 11);
    ASSERT_EQ(ladder.markerPattern, 5);
    const _vlkMomBase* cursor = screen->promote->getMomOfKind(6, cVeloEffect::kID_TRANS_MATRIX_SOFT);
    ASSERT_NE(cursor, nullptr) << "the marker's cursor";
    EXPECT_EQ(cursor->param().s32(1), 11) << "its row (word 1)";
    EXPECT_EQ(screen->promote->getPatternList(7, 0), 5);
    EXPECT_TRUE(has(screen->promote, 5, cVeloEffect::kID_LAYER_DRAW)) << "the sixteen steps";
    ASSERT_NE(screen->eventBase, nullptr);
    // Uses the class the record holds after the run and not the 5 set above, as the result may
    // have changed it.
    EXPECT_EQ(screen->eventBase->getPatternList(8, 0), driver_class::eventEmblem(record().classNo));
}

TEST_F(DriverClassLayoutTest, TheGaugeFillsOnTrunkThree)
{
    record().state = cDriverClass::STATE_NORMAL;
    record().classNo = 5;
    record().points = 40;
    g_rank = 0; // won
    seqNetDrvClassResult* screen = settle();
    ASSERT_EQ(screen->state, seqNetDrvClassResult::STATE_WAIT);
    expectDriver(*screen);
    ASSERT_NE(screen->gauge, nullptr);
    // Both patterns count down from the class: 15 - 5 = 10 and 17 - 5 = 12. They hold as long as
    // the win leaves the player in class 5.
    EXPECT_EQ(screen->gauge->getPatternList(1, 0), 10) << "15 - class 5";
    EXPECT_EQ(screen->gauge->getPatternList(3, 0), 12) << "17 - class 5";
    float u = 0, v = 0, w = 0, h = 0;
    ASSERT_TRUE(screen->gauge->getLayerDrawUVWH(4, 0, u, v, w, h));
    // The gauge's offset is worked out in whole numbers before it becomes a float: 40 points would
    // give 19,360 / 100 = 193. The points are read after the run, so a gain from the race is
    // included.
    EXPECT_FLOAT_EQ(v, float(record().points * 484 / 100));
    EXPECT_TRUE(has(screen->eventBase, 8, cVeloEffect::kID_LIST_DRAW)) << "the emblem";
}

TEST_F(DriverClassLayoutTest, TheTopClassCountsItsPrideOnTrunkOne)
{
    record().state = cDriverClass::STATE_NORMAL;
    // In the top class the scene uses the pride effect with its counter, not the gauge of the test
    // before.
    record().classNo = cDriverClass::kTOP_CLASS;
    record().points = 500;
    g_rank = 0;
    seqNetDrvClassResult* screen = settle();
    ASSERT_EQ(screen->state, seqNetDrvClassResult::STATE_WAIT);
    expectDriver(*screen);
    ASSERT_NE(screen->pride, nullptr);
    EXPECT_EQ(screen->pride->trunkIndex, 1);
    EXPECT_TRUE(has(screen->pride, 1, cVeloEffect::kID_COUNTER_DRAW));
    // The counter has to have caught up with the record by the time the scene waits; the
    // comparison uses the points after the result was applied, not the 500 set above.
    EXPECT_EQ(screen->shownPride, record().points);
}

} // namespace driver_class_layout_test
