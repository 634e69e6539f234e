// The ghost replay under a test parent on the headless race, on a recording made by the test:
// the states it runs through, the replay clock of exactly 16 ms of race time per tick whatever
// the frame time (pinned by a short trace), the jumps between selected scenes with a new shot at
// each, the overlay at 2 s, the 1.5 s fade with the music to the end, the analysis budget of
// 10 ms of the microsecond clock a tick, the 1 s fade from black, and the parent's signals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/base/sVolumeTables.h"
#include "car/cGhostResource.h"
#include "media/audio/caAppAudio.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/view/cSuperPlayCamera.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/replay/ReplayFadeTasks.h"
#include "seq/replay/seqSuperPlay.h"
#include "tests/player/StickerFonts.h"
#include "tests/seq/replay/GhostRecords.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

using replay_rig::DemoFolder;
using replay_rig::record;

std::vector<int32_t> s_levels;

class SuperPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedGhost = cGhostResource::pApplication;
        cGhostResource::pApplication = &ghost;
        savedAudio = g_caAppAudio;
        volumes.other[caAppAudio::kVOL_MUSIC] = 200;
        g_caAppAudio.volumes = &volumes;
        g_caAppAudio.getModeVol = [](uint8_t, uint8_t, uint8_t other) { return other; };
        s_levels.clear();
        cBgmFadeOutTask::setLevelSink([](int32_t level) { s_levels.push_back(level); });
        savedType = seqAdvertise::ghostType;
        // The replay of the last race sets the source that keeps the recording itself.
        savedSource = g_raceReplaySource;
        g_raceReplaySource = 0;
    }
    void TearDown() override
    {
        rig.shutdown();
        cBgmFadeOutTask::setLevelSink(nullptr);
        g_caAppAudio = savedAudio;
        cGhostResource::pApplication = savedGhost;
        seqAdvertise::ghostType = savedType;
        g_raceReplaySource = savedSource;
    }
    seqSuperPlay* start(seqSuperPlay::GHOSTTYPE type)
    {
        replay = new seqSuperPlay(type);
        endedBefore = rig.parent->ended;
        rig.start(replay);
        return replay;
    }
    // Frames of ms until the replay runs state s (the state of the coming tick).
    bool runTo(int32_t s, uint32_t ms = 16, int limit = 100)
    {
        for (int i = 0; i < limit; ++i) {
            if (rig.parent->ended != endedBefore)
                return false;
            if (replay->current == s)
                return true;
            rig.frame(ms);
        }
        return replay->current == s;
    }

    replay_rig::Rig rig;
    cGhostResource ghost;
    cGhostResource* savedGhost = nullptr;
    caAppAudio savedAudio;
    sVolumeTables volumes;
    int32_t savedType = 2;
    int32_t savedSource = 0;
    seqSuperPlay* replay = nullptr; // the manager's
    int endedBefore = 0;
};

TEST_F(SuperPlayTest, TheConstructorKeepsTheTypeForTheLoop)
{
    delete new seqSuperPlay(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    EXPECT_EQ(seqSuperPlay::ghostType(), 0);
    EXPECT_EQ(seqAdvertise::ghostType, 0);
    delete new seqSuperPlay(seqSuperPlay::GHOSTTYPE_HIGHLIGHTS);
    EXPECT_EQ(seqAdvertise::ghostType, 2);
    EXPECT_EQ(seqSuperPlay::sessionModeTbl[0], cGameSession::SESSION_MODE_GHOST_REPLAY);
    EXPECT_EQ(seqSuperPlay::sessionModeTbl[1], cGameSession::SESSION_MODE_LIVE_VIEW);
    EXPECT_EQ(seqSuperPlay::sessionModeTbl[2], cGameSession::SESSION_MODE_DEMO);
}

// Frames of 33 ms: the race time still grows by 16 a tick, from the first move (816 ms).
TEST_F(SuperPlayTest, TheLastRaceReplaysSixteenMillisecondsATickFromTheFirstMoveToItsEnd)
{
    record(ghost, rig.courseIndex, 400); // the last record at 6384 ms
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    std::vector<int32_t> states;
    for (int i = 0; i < 10 && replay->current != seqSuperPlay::STATE_RACE; ++i) {
        rig.frame(33);
        if (states.empty() || states.back() != replay->current)
            states.push_back(replay->current);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{2, 4, 5, 6})) << "one extra tick in 2, no analysis";
    ASSERT_NE(replay->race, nullptr);
    EXPECT_EQ(g_raceReplaySource, seqSuperPlay::kKEEP_RECORDING);
    EXPECT_EQ(ghost.frameCount, 400) << "the last race kept, no demo ghost loaded over it";
    EXPECT_EQ(replay->race->getRaceTime(), 816 + 33) << "the first race tick, unstepped";
    std::vector<int32_t> trace;
    for (int i = 0; i < 5; ++i) {
        rig.frame(33);
        trace.push_back(replay->race->getRaceTime());
    }
    EXPECT_EQ(trace, (std::vector<int32_t>{865, 881, 897, 913, 929}));
    EXPECT_EQ(replay->startTime, 800) << "the first racing record";
    EXPECT_EQ(replay->endTime, 6384);
    // The overlay 2 s after the start (the tick of state 5, 4 x 33 ms before the first trace).
    EXPECT_EQ(replay->overlay, nullptr);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_END_OF_RECORDING, 33, 400));
    // The fade began at 6385, past the last record; the clock goes on in the wait.
    EXPECT_EQ(replay->race->getRaceTime(), 6385 + 16);
    EXPECT_NE(replay->overlay, nullptr);
    const int32_t fadeAt = rig.now() - 33; // the tick that began the fade
    EXPECT_EQ(replay->loadStep, fadeAt + 1500);
    while (rig.parent->ended == 0 && rig.now() - fadeAt < 3000)
        rig.frame(33);
    EXPECT_EQ(rig.parent->childResult, 0);
    // Killed in the first tick past 1500 ms (1518), heard two ticks later.
    EXPECT_EQ(rig.now() - fadeAt, 1518 + 2 * 33);
    ASSERT_FALSE(s_levels.empty());
    EXPECT_EQ(s_levels.front(), 200) << "from the music level of the scene";
    // The music fade starts at its second tick, 33 ms late, and the race's last tick is 1485 ms
    // after it was made: progress 1452 x 255 / 1500 = 246, level 9 x 200 / 255 = 7. The exit then
    // stops the music.
    EXPECT_EQ(s_levels.back(), 7);
    EXPECT_EQ(cGameSession::_pInstance, nullptr) << "its session deleted";
    EXPECT_EQ(g_raceReplaySource, 0) << "the application's source given back";
}

// The recording's sticker designs become the drivers' stickers before their cars are made.
TEST_F(SuperPlayTest, TheDriversWearTheRecordingsTeamStickers)
{
    avatartest::StickerFonts fonts;
    record(ghost, rig.courseIndex, 400);
    ghost.teamSticker[0].init();
    ghost.teamSticker[0].layout = 1;
    ghost.teamSticker[0].colors[0] = 0x336699;
    ghost.teamSticker[1] = ghost.teamSticker[0]; // a second car the recording does not hold
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_RACE, 33));
    EXPECT_NE(replay->drivers[0].getTeamStickerTexture(), nullptr);
    EXPECT_EQ(replay->drivers[1].getTeamStickerTexture(), nullptr) << "one car recorded";
    EXPECT_EQ(ghost.teamSticker[0].texture, nullptr) << "the recording keeps its design only";
    EXPECT_EQ(replay->drivers[0].getAvatarTexture(), ghost.avatarTexture[0]);
}

TEST_F(SuperPlayTest, TheOverlayComesTwoSecondsAfterTheStart)
{
    record(ghost, rig.courseIndex, 400);
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_RACE));
    const int32_t started = rig.now() - 16;
    EXPECT_EQ(replay->overlayTime, started + 2000);
    while (rig.now() - started <= 2000) {
        EXPECT_EQ(replay->overlay, nullptr) << rig.now() - started;
        rig.frame();
    }
    EXPECT_NE(replay->overlay, nullptr) << "at the first tick past 2000 ms";
}

// The race's fade from black, as the replay runs it: black at first, lighter every tick, and
// gone once 1000 ms of the frame clock went by since its start (its second tick).
TEST_F(SuperPlayTest, TheReplayFadesInFromBlackOverOneSecond)
{
    record(ghost, rig.courseIndex, 400);
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_RACE));
    ASSERT_NE(replay->race, nullptr);
    auto fadeIn = [&]() -> cFadeInTask* {
        for (cPetitTask* t = replay->race->effectTasks().head; t != nullptr; t = t->next)
            if (auto* f = dynamic_cast<cFadeInTask*>(t))
                return f;
        return nullptr;
    };
    ASSERT_NE(fadeIn(), nullptr) << "made with the race";
    std::vector<std::pair<int32_t, int32_t>> alphas; // (frame clock, alpha), from now on
    bool started = false;
    int32_t startedAt = 0;
    bool gone = false;
    int32_t goneAt = 0;
    for (int i = 0; i < 100 && !gone && rig.parent->ended == 0; ++i) {
        if (i > 0)
            rig.frame();
        cFadeInTask* f = fadeIn();
        if (f == nullptr) {
            gone = true;
            goneAt = rig.now();
            break;
        }
        if (f->phase == 2 && !started) {
            started = true;
            startedAt = f->startTime;
        }
        alphas.emplace_back(rig.now(), f->alpha);
    }
    ASSERT_TRUE(started);
    ASSERT_TRUE(gone) << "the fade ends itself";
    // Ticks of 16 ms: the first past 1000 ms is at 1008; it asks to go and the race deletes it.
    EXPECT_EQ(goneAt - startedAt, 1008);
    ASSERT_GE(alphas.size(), 3u);
    int32_t atStart = -1;
    int32_t atHalf = -1;
    for (size_t i = 0; i < alphas.size(); ++i) {
        if (i > 0)
            EXPECT_LE(alphas[i].second, alphas[i - 1].second) << i;
        if (alphas[i].first == startedAt)
            atStart = alphas[i].second;
        if (alphas[i].first - startedAt == 496)
            atHalf = alphas[i].second;
    }
    EXPECT_EQ(atStart, 255) << "black at its start";
    EXPECT_EQ(atHalf, 255 - 496 * 255 / 1000) << "129, 496 ms in";
}

TEST_F(SuperPlayTest, ARecordingWithoutFramesEndsInItsFirstRaceTickWithTheFade)
{
    record(ghost, rig.courseIndex, 400);
    ghost.frameCount = 0;
    ghost.frames.clear();
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_RACE));
    EXPECT_EQ(replay->next, seqSuperPlay::STATE_END_OF_RECORDING) << "in the first race tick";
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 200));
    EXPECT_EQ(rig.parent->childResult, 0);
}

// Highlights: the first step jumps to the first scene, each scene plays 10 s of race time, the
// director is asked for a new shot at each jump, and the end of the last scene fades out.
TEST_F(SuperPlayTest, HighlightsJumpFromSceneToSceneWithANewShotEach)
{
    DemoFolder demo(rig.courseIndex, 2000); // to 31984 ms
    ASSERT_TRUE(demo.saved);
    ghost.clear();
    start(seqSuperPlay::GHOSTTYPE_HIGHLIGHTS);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_LOAD));
    EXPECT_EQ(ghost.frameCount, 2000) << "the demo recording loaded";
    EXPECT_EQ(replay->selector.state, cGhostSelector::STATE_CHOSEN);
    // Scenes as an analysis of a course with corners would choose them.
    replay->selector.sceneTimes = {2000, 20000};
    replay->selector.sceneCount = 2;
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_RACE));
    EXPECT_EQ(replay->race->getRaceTime(), 16) << "scenes: no move to the first move";
    ASSERT_NE(replay->camera, nullptr);
    replay->camera->newShotRequest = false;
    rig.frame();
    EXPECT_EQ(replay->race->getRaceTime(), 2000);
    EXPECT_EQ(replay->jumps, 1);
    EXPECT_TRUE(replay->camera->newShotRequest);
    replay->camera->newShotRequest = false;
    std::vector<int32_t> around;
    while (replay->jumps == 1 && rig.parent->ended == 0) {
        rig.frame();
        around.push_back(replay->race->getRaceTime());
    }
    ASSERT_GE(around.size(), 2u);
    // Past 10000 ms of the scene: 2000 + 10000 is not past, 12016 is, and becomes the jump.
    EXPECT_EQ(around[around.size() - 2], 12000);
    EXPECT_EQ(around.back(), 20000);
    EXPECT_TRUE(replay->camera->newShotRequest);
    ASSERT_TRUE(runTo(seqSuperPlay::STATE_END_OF_SCENES, 16, 1000));
    // Faded at 30000, the last scene's start + 10 s; one tick into the wait.
    EXPECT_EQ(replay->race->getRaceTime(), 30000 + 16);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 200));
    EXPECT_EQ(rig.parent->childResult, 0);
}

// The analysis stops once more than 10 ms of the microsecond clock went by in the tick, and
// goes on in the next one. Here each step of the clock takes a fixed time.
TEST_F(SuperPlayTest, TheAnalysisTakesAtMostTenMillisecondsATick)
{
    struct Case
    {
        int64_t microsPerRead;
        int ticksInAnalysis;
    };
    const Case cases[] = {{5000, 1}, {5001, 2}};
    DemoFolder demo(rig.courseIndex, 400);
    ASSERT_TRUE(demo.saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microsPerRead);
        gstDoviIndex = 0;
        static int64_t s_step = 0;
        s_step = c.microsPerRead;
        auto saved = race_ctx::microTime;
        race_ctx::microTime = [] { return replay_rig::Rig::s_micros += s_step; };
        const int before = rig.parent->ended;
        start(seqSuperPlay::GHOSTTYPE_HIGHLIGHTS);
        ASSERT_TRUE(runTo(seqSuperPlay::STATE_ANALYZE));
        int ticks = 0;
        while (replay->current == seqSuperPlay::STATE_ANALYZE && ticks < 10) {
            rig.frame();
            ++ticks;
        }
        race_ctx::microTime = saved;
        // The three steps of an analysis with nothing to pick (start, walk, choose).
        EXPECT_EQ(ticks, c.ticksInAnalysis);
        rig.signal(1);
        ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != before; }, 5));
    }
}

TEST_F(SuperPlayTest, EverySignalOfTheParentEndsItWithItsNumber)
{
    struct Case
    {
        const char* name;
        int32_t state;
        long signal;
    };
    const Case cases[] = {
        {"live race while racing", seqSuperPlay::STATE_RACE, 5},
        {"coin while loading", seqSuperPlay::STATE_WAIT_LOADING, 4},
        {"ranking while racing", seqSuperPlay::STATE_RACE, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record(ghost, rig.courseIndex, 400);
        const int before = rig.parent->ended;
        start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
        ASSERT_TRUE(runTo(c.state));
        rig.signal(c.signal);
        ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != before; }, 5));
        EXPECT_EQ(rig.parent->childResult, c.signal);
        EXPECT_EQ(cGameSession::_pInstance, nullptr);
    }
}

TEST_F(SuperPlayTest, WithoutARecordingOrItsCourseThereIsNothingToShow)
{
    cGhostResource::pApplication = nullptr;
    start(seqSuperPlay::GHOSTTYPE_HIGHLIGHTS);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 5));
    EXPECT_EQ(rig.parent->childResult, 0);
    cGhostResource::pApplication = &ghost;
    record(ghost, 77, 400); // no such course in the database
    start(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 1; }, 10));
    EXPECT_EQ(rig.parent->childResult, 0);
}

} // namespace
