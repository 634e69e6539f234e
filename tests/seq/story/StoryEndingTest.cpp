// The story ending under a test parent on the headless race, over a recording the test makes:
// its steps in order, the 3500 ms of black from the song's start, the roll's clock on the song,
// the replay's 16 ms of race time a tick, START ignored for the first 60 frames, the song's end
// fading out, the 32 ticks of fade before the end with 0, and what it leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "car/sActorHooks.h"
#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cPlayer.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryEnding.h"
#include "tests/seq/replay/ReplayRig.h"

namespace story_ending_test {
namespace {

std::vector<std::string> g_cues;

// One car driving 1 m a frame, racing from the first record, for `frames` records of 16 ms.
void record(cGhostResource& ghost, int32_t courseIndex, int32_t frames)
{
    ghost.clear();
    ghost.header = {};
    ghost.header.courseCode = uint32_t(courseIndex);
    ghost.header.frameCount = frames;
    ghost.header.carsPerFrame = 1;
    ghost.frames.assign(size_t(frames), RECORD{});
    for (int32_t i = 0; i < frames; ++i) {
        RECORD& r = ghost.frames[size_t(i)];
        r.time = i * 16;
        r.pos[2] = float(i);
        r.rot[3] = 1.0f;
        r.flags = RECORD::kFLAG_RACING;
    }
    ghost.frameCount = frames;
    ghost.carsPerFrame = 1;
    ghost.highestFrame = frames - 1;
    ghost.state = cGhostResource::STATE_COMPLETE;
}

class StoryEndingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedGhost = cGhostResource::pApplication;
        cGhostResource::pApplication = &ghost;
        savedAudio = g_caAppAudio;
        savedSource = g_raceReplaySource;
        g_raceReplaySource = 0;
        cUi::pInstance = &ui;
        session = new cGameSession;
        session->initialize();
        cGameSession::_pInstance = session;
        record(ghost, rig.courseIndex, 2000);
    }
    void TearDown() override
    {
        rig.shutdown();
        seq_common::setCueProbe(nullptr);
        g_caAppAudio = savedAudio;
        cGhostResource::pApplication = savedGhost;
        g_raceReplaySource = savedSource;
        cUi::pInstance = nullptr;
    }

    void start()
    {
        ending = new seqStoryEnding;
        rig.start(ending);
    }
    bool ended() const { return rig.parent->ended != 0; }
    // One frame with `keys` newly pressed.
    void frame(uint32_t keys = 0)
    {
        ui._ulTrigger = keys;
        rig.frame();
        ui._ulTrigger = 0;
    }
    // Frames until the ending runs step s in its tick.
    bool runTo(int32_t s, int limit = 1000)
    {
        for (int i = 0; i < limit && !ended(); ++i) {
            if (ending->step == s)
                return true;
            frame();
        }
        return !ended() && ending->step == s;
    }

    replay_rig::Rig rig;
    cUi ui;
    cGameSession* session = nullptr; // the rig deletes it
    cGhostResource ghost;
    cGhostResource* savedGhost = nullptr;
    caAppAudio savedAudio;
    int32_t savedSource = 0;
    seqStoryEnding* ending = nullptr; // the manager's
};

TEST_F(StoryEndingTest, StepsInOrderBlackForThreeAndAHalfSecondsFromTheSong)
{
    start();
    std::vector<int32_t> steps;
    // The frame clock may stand below 0: the times are marked by flags.
    int32_t songAt = 0, replayAt = 0;
    bool song = false, replay = false;
    for (int i = 0; i < 400 && !ended() && ending->step < 4; ++i) {
        frame();
        if (steps.empty() || steps.back() != ending->step)
            steps.push_back(ending->step);
        if (!song && !g_cues.empty()) {
            song = true;
            songAt = rig.now();
        }
        if (!replay && ending->step == 4) {
            replay = true;
            replayAt = rig.now();
        }
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g_cues, (std::vector<std::string>{"SONG:ENDING"}));
    EXPECT_EQ(ending->tStart, songAt) << "the roll's clock starts with the song";
    // Step 3 ends on its first tick more than 3500 ms after the song; step 4 runs the tick after.
    const int32_t waited = replayAt - songAt;
    EXPECT_GT(waited, 3500 + 16);
    EXPECT_LE(waited, 3500 + 2 * 16);
    EXPECT_EQ(ending->roll.now, rig.now() - songAt) << "the roll runs on the song's clock";
    ASSERT_NE(ending->race, nullptr);
    EXPECT_TRUE(ending->loaded);
    EXPECT_EQ(cGameSession::_pInstance->getRace(), ending->race);
    EXPECT_EQ(g_raceReplaySource, seqStoryEnding::kKEEP_RECORDING) << "the recording kept";
    EXPECT_EQ(ending->recordedCars(), 1);
    EXPECT_EQ(ending->race->getActorCount(), 1);
    EXPECT_NE(ending->cameraSlot, -1) << "the replay director in the channel";
    EXPECT_EQ(cUi::lightPatternMask[0], seqStoryEnding::kLAMPS);

    // The replay clock: 16 ms of race time a tick from race time 0 (a short golden trace).
    std::vector<int32_t> trace;
    for (int i = 0; i < 4; ++i) {
        frame();
        trace.push_back(ending->race->getRaceTime());
    }
    EXPECT_EQ(trace, (std::vector<int32_t>{32, 48, 64, 80}));
}

TEST_F(StoryEndingTest, StartIsIgnoredForSixtyFramesThenFadesOutOverThirtyTwoTicks)
{
    // A song that keeps playing: only START ends the replay.
    _adx_talk talk;
    caPlayADX music;
    music.handle = &talk;
    g_caAppAudio.musicPlayer = &music;
    start();
    ASSERT_TRUE(runTo(3));
    talk.status = ADXT_STAT_PLAYING;
    ASSERT_TRUE(runTo(4));
    // Frames 1..60 of the replay, START pressed in each: nothing.
    for (int f = ending->frames; f < seqStoryEnding::kSKIP_AFTER_FRAMES; ++f)
        frame(cUi::KEY_START);
    EXPECT_EQ(ending->frames, 60);
    EXPECT_EQ(ending->nextStep, 4);
    frame();
    EXPECT_EQ(ending->nextStep, 4) << "a song still playing and no START: the replay goes on";
    frame(cUi::KEY_START);
    EXPECT_EQ(ending->nextStep, 5);
    EXPECT_EQ(ending->frames, 30);
    int ticks = 0;
    while (!ended() && ticks < 100) {
        frame();
        ++ticks;
    }
    // Killed on the 32nd tick of step 5; the parent hears of it two ticks later.
    EXPECT_EQ(ticks, 32 + 2);
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(talk.status, ADXT_STAT_STOP) << "the song stopped on exit";
}

TEST_F(StoryEndingTest, TheSongsEndOrNoPlayerFadesOutOnTheFrameAfterTheSixtieth)
{
    const struct
    {
        const char* name;
        bool player;
        int32_t status;
    } cases[] = {
        {"no music player", false, 0},
        {"the song played to its end", true, ADXT_STAT_PLAYEND},
        {"the player stopped", true, ADXT_STAT_STOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _adx_talk talk;
        caPlayADX music;
        music.handle = &talk;
        g_caAppAudio.musicPlayer = c.player ? &music : nullptr;
        start();
        ASSERT_TRUE(runTo(4));
        talk.status = c.status;
        int32_t replayTicks = ending->frames; // the ticks of step 4 so far
        while (!ended() && ending->nextStep == 4 && replayTicks < 200) {
            frame();
            ++replayTicks;
        }
        EXPECT_EQ(replayTicks, 61) << "the fade-out starts on the tick after the 60th";
        EXPECT_EQ(ending->frames, 30);
        EXPECT_EQ(rig.parent->ended, 0);
        ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 40));
        EXPECT_EQ(rig.parent->childResult, 0);
        rig.parent->ended = 0;
        g_caAppAudio.musicPlayer = nullptr;
    }
}

int g_modelsDeleted = 0;

// The finished race the story hands over: its course the recording's, `cars` participants each
// with a car model of its own.
cRace* finishedRace(cGameSession& session, int32_t courseIndex, int32_t cars)
{
    EXPECT_TRUE(session.createRace(courseIndex, cGameSession::SESSION_MODE_STORY,
                                   cGameSession::GAME_OPTION_NONE, nullptr));
    cRace* race = session.getRace();
    race->createCourse(uint32_t(courseIndex), false);
    for (int32_t i = 0; i < cars; ++i) {
        auto* actor = new cActor(session.getPlayer(), nullptr);
        actor->carModel = new cCarModel(session.getPlayer()->getCurrentCar());
        EXPECT_EQ(race->addActor(i, actor), i);
    }
    return race;
}

// The race against the final rival hands its course, car models and texture combiner to the
// replay: nothing is made or loaded again, and the models draw the recorded cars. A finished
// race that is not the recording's (here: another number of cars) is destroyed whole and the
// replay makes its own.
TEST_F(StoryEndingTest, TheFinishedRacesCourseModelsAndCombinerAreCarriedOver)
{
    struct Case
    {
        const char* name;
        int32_t racedCars; // 0: no finished race
        bool carried;
    } cases[] = {
        {"the recording's race: carried over", 1, true},
        {"two cars raced, one recorded: made anew", 2, false},
        {"no finished race: made anew", 0, false},
    };
    const sActorHooks savedHooks = g_actorHooks;
    g_actorHooks.pDeleteModel = [](cCarModel* model) {
        ++g_modelsDeleted;
        delete model;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_modelsDeleted = 0;
        cRace* finished = c.racedCars > 0 ? finishedRace(*session, rig.courseIndex, c.racedCars) : nullptr;
        // The race recorded itself as it ran.
        record(ghost, rig.courseIndex, 2000);
        const cCourse* course = finished ? finished->getCourse() : nullptr;
        const cCarModel* model = finished ? finished->getActor(0)->carModel : nullptr;
        const cTextureCombiner* combiner = finished ? finished->getTextureCombiner() : nullptr;
        if (finished) {
            // As the race's exit leaves each car.
            for (int32_t i = 0; i < c.racedCars; ++i)
                finished->getActor(i)->carModel->forceHeadLightOff();
            ASSERT_NE(course, nullptr);
            ASSERT_TRUE(course->isCreated());
            ASSERT_NE(combiner, nullptr) << "the race made its own";
        }
        start();
        ASSERT_TRUE(runTo(3));
        cRace* replay = ending->race;
        ASSERT_NE(replay, nullptr);
        EXPECT_EQ(session->getRace(), replay);
        EXPECT_EQ(replay->getCourse()->getCourseCode(), ghost.header.courseCode);
        ASSERT_NE(ending->actors[0], nullptr);
        if (c.carried) {
            EXPECT_EQ(replay->getCourse(), course);
            EXPECT_EQ(replay->getTextureCombiner(), combiner);
            EXPECT_TRUE(replay->ownsTextureCombiner()) << "the replay race frees it";
            EXPECT_EQ(ending->actors[0]->carModel, model);
            EXPECT_EQ(ending->actors[0]->carModel->carSpec, ending->characters[0].getCurrentCar())
                << "the recorded car's set-up, not the finished race driver's";
            EXPECT_TRUE(ending->actors[0]->carModel->isEnableDrawConeLight())
                << "the lights the finished race switched off are back for the replay";
            EXPECT_EQ(g_modelsDeleted, 0);
        } else {
            EXPECT_EQ(g_modelsDeleted, c.racedCars) << "the finished race's models went with it";
        }
        ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 400));
        EXPECT_EQ(session->getRace(), nullptr);
        EXPECT_EQ(g_modelsDeleted, c.carried ? 1 : c.racedCars) << "each model deleted once";
        rig.parent->ended = 0;
    }
    g_actorHooks = savedHooks;
}

TEST_F(StoryEndingTest, TheExitPutsBackTheRaceSourceTheLampsAndTheSession)
{
    start();
    ASSERT_TRUE(runTo(4));
    ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 200));
    EXPECT_EQ(g_raceReplaySource, 0);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_EQ(cUi::lightPatternMask[1], 0u);
    EXPECT_EQ(cGameSession::_pInstance->getRace(), nullptr) << "the replay race destroyed";
}

TEST_F(StoryEndingTest, WithoutARecordingTheSongAndRollPlayOverBlack)
{
    cGhostResource::pApplication = nullptr;
    start();
    ASSERT_TRUE(runTo(4));
    EXPECT_EQ(ending->race, nullptr);
    EXPECT_EQ(g_cues, (std::vector<std::string>{"SONG:ENDING"}));
    ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 200));
    EXPECT_EQ(rig.parent->childResult, 0);
}

// A short recording has nothing to pick: the analysis is three calls (start, walk, choose), in
// one tick while they take at most 10 ms of the microsecond clock, else spread over two.
TEST_F(StoryEndingTest, TheAnalysisTakesAtMostTenMillisecondsATick)
{
    struct Case
    {
        int64_t microsPerRead;
        int ticksInAnalysis;
    };
    const Case cases[] = {{5000, 1}, {5001, 2}};
    record(ghost, rig.courseIndex, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microsPerRead);
        static int64_t s_step = 0;
        s_step = c.microsPerRead;
        auto saved = race_ctx::microTime;
        race_ctx::microTime = [] { return replay_rig::Rig::s_micros += s_step; };
        start();
        ASSERT_TRUE(runTo(1));
        int ticks = 1;
        while (ending->nextStep == 1 && ticks < 10) {
            frame();
            ++ticks;
        }
        race_ctx::microTime = saved;
        EXPECT_EQ(ticks, c.ticksInAnalysis);
        ASSERT_TRUE(rig.runUntil([&] { return ended(); }, 600));
        rig.parent->ended = 0;
    }
}

TEST_F(StoryEndingTest, FadeTasksStepByEight)
{
    seqStoryEnding::cTaskFadeIn in;
    seqStoryEnding::cTaskFadeOut out;
    EXPECT_EQ(in.value, 255);
    EXPECT_EQ(out.value, 0);
    for (int i = 0; i < 31; ++i) {
        in.onTick();
        out.onTick();
    }
    EXPECT_EQ(in.value, 255 - 31 * 8);
    EXPECT_EQ(out.value, 31 * 8);
    EXPECT_FALSE(in.isDeleteRequested()) << "7 is not below 0";
    in.onTick();
    EXPECT_TRUE(in.isDeleteRequested());
}

} // namespace
} // namespace story_ending_test
