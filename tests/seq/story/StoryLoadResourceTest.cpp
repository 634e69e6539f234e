// The story's resource loading on a stepped frame clock: the extra time and course of a rival
// before and after it is beaten, a rival id that names no record, and an incoming match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "player/cGameSession.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryLoadResource.h"

namespace story_load_test {

// Filled by the cue probe that SetUp installs and emptied there too, so a test counts only its own
// cues.
std::vector<std::string> g_cues;
// What the getProgress hook answers at the moment it is asked; a test sets it before it registers
// the screen.
int32_t g_progress = 0;

class Parent : public cSequence
{
public:
    // The count stops the loop in finish(), and -99 stands for no child having ended yet, so it
    // can't be taken for the exit code -1.
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

TEST(StoryLoadRules, ExtraTimeByDifficultyAndBeatenRivals)
{
    // Five difficulties share four adjustments: 2 has no entry, so 3 and 4 read indices 2 and 3.
    // Difficulty 4 thus takes diffAdjust[3] = 5 and gives 5000 ms.
    sCourseTimeSetting setting;
    setting.diffAdjust[0] = -5;
    setting.diffAdjust[1] = -3;
    setting.diffAdjust[2] = 3;
    setting.diffAdjust[3] = 5;
    const struct
    {
        const char* name;
        int32_t difficulty;
        bool beaten;
        int32_t add;
        int32_t ms;
    } cases[] = {
        {"difficulty 0: the first adjustment", 0, false, 7, -5000},
        {"difficulty 1", 1, false, 7, -3000},
        {"difficulty 2: none", 2, false, 7, 0},
        {"difficulty 3", 3, false, 7, 3000},
        {"difficulty 4", 4, false, 7, 5000},
        {"beaten: Weather2AddTime added", 2, true, 7, 7000},
        {"beaten at difficulty 4", 4, true, 7, 12000},
        {"a huge Weather2AddTime is held in range", 2, true, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both inputs are in seconds and are summed before the change to milliseconds: (5 + 7) *
        // 1000 = 12000. The last case would overflow 32 bits when multiplied, and is expected to
        // stop at the largest int32_t.
        EXPECT_EQ(seqStoryLoadResource::extraTimeMs(&setting, c.difficulty, c.beaten, c.add), c.ms);
    }
    // With no time record the adjustment counts as 0 and the added 4 s still apply.
    EXPECT_EQ(seqStoryLoadResource::extraTimeMs(nullptr, 0, true, 4), 4000) << "no time record";
    cRivalData rival;
    // The two codes differ in their top byte alone, so the results show that the beaten flag picks
    // the code.
    rival.courseCode = 0x01000002u;
    rival.secondCourseCode = 0x00000002u;
    EXPECT_EQ(seqStoryLoadResource::courseCodeOf(rival, false), 0x01000002u);
    EXPECT_EQ(seqStoryLoadResource::courseCodeOf(rival, true), 0x00000002u) << "the second code, from Weather2";
}

class StoryLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        // The probe has no capture, which is why the cues go to a variable outside the fixture.
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedHooks = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        // The table's one record: 0xFF000000 finds it, while 0xFF000005 names none.
        cRivalData r;
        r.rivalId = 0xFF000000u;
        rivals.records.push_back(r);
        cRivalDB::_pInstance = &rivals;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        // The race is made through the create hook, so the hooks must be in place before this
        // call.
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORY,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences end first, while the session, timer and manager can still be reached; the
        // further passes let the manager finish with them.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // The pointer may be that of a local of the test body, which has already returned.
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cRivalDB::_pInstance = nullptr;
        // Restored after session.destroy(), so that the race made by the test's create hook is
        // deleted by its matching destroy hook.
        g_gameSessionRaceHooks = savedRace;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
    }
    void frame(uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Returns the frames used, or the limit if the child never ended, so an upper bound on the
    // result also catches a screen that hangs.
    int finish(int limit = 100)
    {
        int frames = 0;
        for (; parent->ended == 0 && frames < limit; ++frames)
            frame();
        return frames;
    }

    cRivalDB_Dynamic rivals;
    sSessionHooks savedHooks;
    sGameSessionRaceHooks savedRace;
    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(StoryLoadTest, ARivalIdPastTheTableEndsTheLoadingWithoutARace)
{
    manager.regist(new seqStoryLoadResource(int32_t(0xFF000005u)), parentSlot);
    EXPECT_LE(finish(), 4);
    EXPECT_EQ(parent->code, -1);
    // SetUp's race still exists here; what matters is that no actor was added to it.
    EXPECT_EQ(session.getRace()->getActorCount(), 0) << "nothing was built";
}

TEST_F(StoryLoadTest, AnIncomingMatchShowsItsMessageForThreeSeconds)
{
    int dummy = 0;
    // The getProgress hook ignores its argument, so any address that is not null can play the
    // match.
    session.setMatchInterface(reinterpret_cast<cMatchInterface*>(&dummy));
    g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
    auto* screen = new seqStoryLoadResource(int32_t(0xFF000000u));
    manager.regist(screen, parentSlot);
    frame();
    // The screen is looked at while it is still running; after finish() the pointer must not be
    // used.
    EXPECT_EQ(screen->state, seqStoryLoadResource::STATE_INCOMING) << "checked in every state";
    EXPECT_EQ(g_cues, (std::vector<std::string>{"SE:RIVAL_FOUND"}));
    const int frames = finish();
    EXPECT_EQ(parent->code, -1);
    // 3000 ms / 100 ms = 30 frames, with up to two more allowed for the exit.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32) << "3 s at 100 ms a frame, then the exit";
    EXPECT_EQ(g_cues.size(), 1u) << "the cue rings once";
}

} // namespace story_load_test
