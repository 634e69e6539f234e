// The controller on a rival's pack in a work folder, the game clock stepped by hand: loading one
// unit a tick, the frame on the 29.97 fps clock, the pause, an invalid cut counted as 60 frames,
// the fade-out 19 frames before the end, the snapshot end and the close request.
#include "media/cutscene/cDemoController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoScenario.h"
#include "tests/media/cutscene/DemoCutFixtures.h"
#include "tests/media/cutscene/DemoFixtures.h"
#include "tests/race/camera/CameraTestSupport.h"

namespace {

using demogen::CutSpec;

constexpr const char* kRIVAL = "RIVAL_08";
constexpr const char* kPACK = "TERVO01";

using demogen::preloadList;

// Box "001" of cuts 1 (400 frames) and 2 (no file), box "002" of cut 3 (100 frames).
class DemoControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok);
        const std::vector<uint8_t> packBytes =
            demogen::packFile({{"1st_before", {{"001", {1, 2}}, {"002", {3}}}}});
        const std::string at = std::string("DEMO/") + kPACK + "/";
        folder.write(at + kPACK + ".dph", packBytes);
        CutSpec longCut;
        longCut.cameraFrames = 400;
        folder.write(at + kPACK + "_1st_before_001___001.dpc", demogen::cutFileOf(longCut).b);
        folder.write(at + kPACK + "_1st_before_001___001.dcc", preloadList({"NOBODY"}));
        CutSpec shortCut;
        shortCut.cameraFrames = 100;
        folder.write(at + kPACK + "_1st_before_002___003.dpc", demogen::cutFileOf(shortCut).b);
        boxes[0] = std::string(kPACK) + "_1st_before_001";
        boxes[1] = std::string(kPACK) + "_1st_before_002";
        scenario.boxCount = 2;
        scenario.boxNames[0] = boxes[0].c_str();
        scenario.boxNames[1] = boxes[1].c_str();
        cDemoController::characterDataPath = "./nothing.ini";
        cDemoController::edgeTransparencyPath = "./nothing.dat";
    }
    void TearDown() override
    {
        cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
        cDemoController::edgeTransparencyPath = "./data/CHARACTER/EdgeTransparency.dat";
    }
    // Loads to the end of step 4 (a close asked for on the tick given); the steps after each call.
    std::vector<int32_t> loadAll(cDemoController& c, int closeOnTick = -1)
    {
        c.beginInitialization(kRIVAL, &scenario, "Tervo");
        std::vector<int32_t> steps;
        for (int i = 0; i < 200; ++i) {
            if (i == closeOnTick)
                c.requestClose();
            const bool done = c.doInitialization();
            c.drawInitialization();
            if (done)
                break;
            steps.push_back(c.load->step);
        }
        c.endInitialization();
        return steps;
    }
    void tickAt(cDemoController& c, uint32_t ms)
    {
        clock.step(ms);
        c.tick();
    }

    demofixtures::WorkFolder folder;
    cameratest::GameClock clock;
    std::string boxes[2];
    cDemoScenario scenario;
};

TEST_F(DemoControllerTest, LoadingRunsItsStepsOneUnitATick)
{
    cDemoController c;
    const std::vector<int32_t> steps = loadAll(c);
    // Step 0: one preload list per cut (3); step 1 once; step 2 per cut a begin, its steps and
    // the end (the missing cut: 17, 31); step 3 until two draws; step 4 ends it.
    // A cut of a camera and a light takes 10 background steps (16 to 31, passing over people,
    // extra models and layout effects, voices and effects), the missing one 2.
    std::vector<int32_t> expected = {0, 0, 1, 2};
    for (int32_t calls : {1 + 10 + 1, 1 + 2 + 1, 1 + 10 + 1})
        expected.insert(expected.end(), size_t(calls), 2);
    expected.back() = 3;
    expected.push_back(3);
    expected.push_back(4);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(c.cutTotal, 3);
    EXPECT_EQ(c.cuts.count, 3);
    EXPECT_TRUE(c.cuts.get(0)->isValid());
    EXPECT_EQ(c.cuts.get(0)->getFrameCount(), 400);
    EXPECT_FALSE(c.cuts.get(1)->isValid()) << "cut 2 has no file";
    EXPECT_TRUE(c.cuts.get(2)->isValid());
    EXPECT_EQ(c.preloaders[0].count(), 0) << "NOBODY is in no character table";
    EXPECT_NE(c.currentFlags() & cDemoPlayback::kACTIVE, 0u);
    c.terminate();
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.cuts.count, 0);
}

TEST_F(DemoControllerTest, ARivalWithoutAPackLoadsNothingAndFinishesAtOnce)
{
    cDemoController c;
    c.beginInitialization("Nobody_Known", &scenario, "Tervo");
    int calls = 0;
    while (!c.doInitialization() && calls < 50) {
        c.drawInitialization();
        ++calls;
    }
    EXPECT_EQ(calls, 5) << "steps 0, 1 and 2 pass at once, step 3 waits for two draws";
    c.endInitialization();
    EXPECT_EQ(c.cuts.count, 0);
    EXPECT_FALSE(c.isFinished());
    tickAt(c, 16);
    EXPECT_TRUE(c.isFinished()) << "a talk without cuts is over on its first tick";
    EXPECT_EQ(c.currentCut(), nullptr);
    c.update();
    c.draw();
    c.terminate();
}

TEST_F(DemoControllerTest, FrameFollowsGameTimeAndThePause)
{
    cDemoController c;
    loadAll(c);
    clock.step(16);
    c.tick(); // first frame: the clock starts
    EXPECT_EQ(c.playback.currentFrame, 0);
    const struct
    {
        uint32_t ms;
        int32_t frame;
    } times[] = {{1000, 30}, {9000, 300}, {4000, 399}};
    for (const auto& t : times) {
        tickAt(c, t.ms);
        EXPECT_EQ(c.playback.currentFrame, t.frame) << "after " << t.ms << " ms more";
        if (t.frame == 300) {
            EXPECT_EQ(c.cuts.get(0)->previousFrame, 300) << "the cut played the frame";
            cTimer::pause();
            for (int i = 0; i < 5; ++i)
                tickAt(c, 500);
            EXPECT_EQ(c.playback.currentFrame, 300) << "frozen while paused";
            cTimer::resume();
        }
    }
    // Cut 1 ended: the next tick toggles to the invalid cut, which counts 60 frames unplayed.
    tickAt(c, 16);
    EXPECT_EQ(c.playback.cutIndex, 1);
    EXPECT_EQ(c.currentCut(), c.cuts.get(1));
    tickAt(c, 59 * 1000 / 29.97 + 10);
    EXPECT_EQ(c.playback.currentFrame, 59);
    tickAt(c, 16);
    EXPECT_EQ(c.playback.cutIndex, 2);
    c.terminate();
}

TEST_F(DemoControllerTest, EndsBySnapshotOrFadeAndOnRequest)
{
    const struct
    {
        const char* name;
        uint32_t fades;
        bool close;
        int32_t snapshots;
        int closeWhileLoading;
    } runs[] = {
        {"snapshot end", 0, false, 1, -1},
        {"fade out", cDemoScenario::kFADE_OUT, false, 0, -1},
        {"closed while playing", cDemoScenario::kFADE_IN | cDemoScenario::kFADE_OUT, true, 0, -1},
        {"closed, no fade", 0, true, 1, -1},
        {"closed while loading", cDemoScenario::kFADE_OUT, true, 0, 5},
        {"closed while loading, no fade", 0, true, 1, 20},
    };
    for (const auto& r : runs) {
        scenario.fadeFlags = r.fades;
        cDemoController c;
        loadAll(c, r.closeWhileLoading);
        int ticks = 0;
        int32_t fadeFrame = -1, beforeFade = -1, lastFrame = -1;
        for (; ticks < 3000 && !c.isFinished(); ++ticks) {
            if (r.close && r.closeWhileLoading < 0 && ticks >= 40) {
                c.requestClose();
                c.requestClose();
            }
            tickAt(c, 100);
            if (fadeFrame < 0 && c.playback.prePlay == cDemoPlayback::Step::FADE_OUT) {
                fadeFrame = c.playback.currentFrame;
                beforeFade = lastFrame;
            }
            lastFrame = c.playback.currentFrame;
        }
        EXPECT_TRUE(c.isFinished()) << r.name;
        EXPECT_EQ(c.snapshotsAsked, r.snapshots) << r.name;
        if (r.fades == cDemoScenario::kFADE_OUT && !r.close) {
            // Asked on the tick whose frame first reaches L - 19 of the last cut (100 frames).
            EXPECT_EQ(c.playback.cutIndex, 2);
            EXPECT_GE(fadeFrame, 80);
            EXPECT_LT(beforeFade, 80);
        }
        if (r.close) {
            EXPECT_LT(ticks, 120) << r.name << ": the close request ended it early";
        }
        c.terminate();
    }
}

} // namespace
