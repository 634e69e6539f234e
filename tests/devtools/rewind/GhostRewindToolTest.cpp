// The ghost rewind test headless on the generated small data set (the car tests' bench writes
// it): the five selections on the UI keys, the race without a race pack (no start camera to wait
// for), REWIND with target 30 after 2,400 recorded frames, the lead-in's count digits and the
// hand-back, then the goal, the saved ghost and its replay; the abort; the loading pictures that
// alternate between runs; a folder without courses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "course/cCourse.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/seqGhostRewindTest.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "race/view/cSuperPlayCamera.h"
#include "tests/car/CarHarness.h"
#include "tests/devtools/DevToolWorld.h"
#include "tools/scenegen/RewindSceneGen.h"

namespace ghost_rewind_tool_test {

using Tool = seqResetYourLife;

uint32_t* s_clock = nullptr;
int64_t s_micros = 0;

class GhostRewindTool : public devtest::ToolWorld
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
        ASSERT_TRUE(scenegen::writeRewindLoadingPictures("data"));
        std::filesystem::create_directories("data/GHOST");
    }
    static void TearDownTestSuite() { car_harness::Data::tearDown(); }

    void SetUp() override
    {
        devtest::ToolWorld::SetUp();
        installRaceFrame();
        savedSystem = race_ctx::systemTime;
        savedMicros = race_ctx::microTime;
        s_clock = &clockMs;
        race_ctx::systemTime = [] { return *s_clock; };
        race_ctx::microTime = [] { return s_micros; };
        channelCameras = usedCameras(cameras->getMainChannel());
        Tool::loadingId = 0;
    }
    void TearDown() override
    {
        devtest::ToolWorld::TearDown();
        race_ctx::systemTime = savedSystem;
        race_ctx::microTime = savedMicros;
        uninstallRaceFrame();
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
    }

    // A frame with the accelerator at gas and the keys held and gone down as given.
    void step(uint32_t trigger = 0, uint32_t held = 0)
    {
        ui._ucAccel = gas;
        ui._ucBrake = 0;
        ui._cSteer = 0;
        ui._ulStatus = held;
        s_micros += 16000;
        frame(trigger);
        ui._ulStatus = 0;
    }
    // Registers the tool and makes the five choices: the course of section, then the first item
    // of every other selector (forward, day, dry, KR16T).
    Tool* startRace(const char* section)
    {
        auto* tool = new Tool;
        slot = manager.regist(tool, -1);
        EXPECT_GE(slot, 0);
        step();
        step();
        EXPECT_EQ(tool->state, Tool::STATE_COURSE_SELECT);
        const int32_t index = car_harness::Data::courseIndex(section);
        EXPECT_GE(index, 0);
        // Up from the first item wraps to the last; down from there comes back round.
        step(Tool::kKEY_UP);
        EXPECT_EQ(tool->courseSelector->cursor, tool->courseSelector->count() - 1);
        step(Tool::kKEY_DOWN);
        for (int32_t i = 0; i < index; ++i)
            step(Tool::kKEY_DOWN);
        EXPECT_EQ(tool->courseSelector->cursor, index);
        for (int32_t next = Tool::STATE_DIRECTION_SELECT; next <= Tool::STATE_INIT_RACE; ++next) {
            step(Tool::kKEY_DECIDE);
            step();
            EXPECT_EQ(tool->state, next);
        }
        for (int i = 0; i < 600 && tool->state < Tool::STATE_RACE && manager.get(slot); ++i) {
            step();
            if (tool->state == Tool::STATE_LOAD_RESOURCE && tool->loadingTexture != nullptr)
                sawPicture = tool->loadingTexture->width;
        }
        EXPECT_EQ(tool->state, Tool::STATE_RACE) << tool->message;
        return tool;
    }

    uint8_t gas = 120;
    int32_t slot = -1;
    int channelCameras = 0;
    uint32_t sawPicture = 0;
    uint32_t (*savedSystem)() = nullptr;
    int64_t (*savedMicros)() = nullptr;
};

TEST_F(GhostRewindTool, RewindToThirtySecondsAfter2400FramesLeadsInFrom1500AndHandsBackAt1800)
{
    Tool* tool = startRace(car_harness::kCIRCUIT);
    ASSERT_EQ(tool->state, Tool::STATE_RACE);
    ASSERT_NE(tool->car, nullptr);
    EXPECT_EQ(tool->courseCode, uint32_t(tool->race->getCourse()->getCourseCode()));
    EXPECT_EQ(tool->character.currentCar.carId, Tool::carSpecTbl[0].spec.carId);
    EXPECT_STREQ(tool->character.getName(), "SIMPLE");
    EXPECT_EQ(tool->character.getCharaID(), Tool::kDRIVER_ID);
    cResetGhostCar& car = *tool->car;
    // The REWIND entry's target: left stops at 1, right has no bound.
    Tool::cMenuCmdRewind* rewind = tool->rewindCommand();
    ASSERT_NE(rewind, nullptr);
    EXPECT_STREQ(rewind->name, "REWIND");
    EXPECT_EQ(rewind->target, 30);
    step(Tool::kKEY_RIGHT);
    EXPECT_EQ(rewind->target, 31);
    step(Tool::kKEY_LEFT);
    EXPECT_EQ(rewind->target, 30);

    while (car.frameCounter < 2400 && tool->state == Tool::STATE_RACE)
        step();
    ASSERT_EQ(car.frameCounter, 2400);
    ASSERT_EQ(tool->state, Tool::STATE_RACE);
    const float driven = (car.frame(2399).carState.position - car.frame(0).carState.position).length();
    ASSERT_GT(driven, 30.0f) << "the car drove";
    const std::vector<sResetFrame> original(car.frames() + 1800, car.frames() + 1830);

    step(Tool::kKEY_DECIDE);
    const int32_t pressed = tool->tickCount;
    EXPECT_EQ(car.mode, cResetGhostCar::MODE_LEAD_IN);
    EXPECT_EQ(car.frameCounter, 1501) << "restarted at 1,500, one lead-in frame played";
    EXPECT_EQ(car.leadInCountdown, 299);
    EXPECT_EQ(tool->actor->currentCarState->position.x, car.frame(1500).carState.position.x);
    int frames = 1;
    while (car.mode == cResetGhostCar::MODE_LEAD_IN && frames < 400) {
        step();
        ++frames;
        // Every lead-in frame is the stored frame itself.
        const sResetFrame& f = car.frame(car.frameCounter - 1);
        ASSERT_EQ(tool->actor->currentCarState->position.x, f.carState.position.x) << frames;
        ASSERT_EQ(tool->actor->currentCarState->position.z, f.carState.position.z) << frames;
        ASSERT_EQ(car.physics().speed, f.physics.work.speed) << frames;
    }
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(car.frameCounter, 1800) << "handed back at 1,800";
    ASSERT_EQ(tool->digits.size(), 4u);
    const int32_t expected[4][2] = {{3, 119}, {2, 179}, {1, 239}, {0, 299}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tool->digits[size_t(i)].digit, expected[i][0]);
        EXPECT_EQ(tool->digits[size_t(i)].frame - pressed, expected[i][1]) << "digit " << expected[i][0];
    }
    // Driven on as before, the run repeats itself from the hand-back.
    for (int i = 0; i < 30; ++i) {
        step();
        EXPECT_EQ(car.frame(1800 + i).carState.position.x, original[size_t(i)].carState.position.x) << i;
        EXPECT_EQ(car.frame(1800 + i).physics.work.revs, original[size_t(i)].physics.work.revs) << i;
    }

    // The goal: after 5 s the save waits for decide; the ghost loads; the replay plays every
    // stored frame under the director and returns to its start state.
    const int32_t recorded = car.frameCounter;
    tool->actor->condition = cActor::ACTOR_CONDITION_GOAL;
    step();
    const uint32_t goalAt = clockMs;
    int waited = 0;
    while (tool->state != Tool::STATE_SAVE && waited < 400) {
        step();
        ++waited;
    }
    EXPECT_EQ(tool->state, Tool::STATE_SAVE);
    EXPECT_GE(clockMs - goalAt, uint32_t(Tool::kEND_WAIT_MS));
    EXPECT_LE(clockMs - goalAt, uint32_t(Tool::kEND_WAIT_MS + 3 * 16));
    const int32_t atSave = car.frameCounter;
    step(Tool::kKEY_DECIDE);
    step();
    EXPECT_EQ(tool->state, Tool::STATE_INIT_REPLAY);
    ASSERT_TRUE(tool->ghostSaved) << tool->message;
    EXPECT_STREQ(car.nameBuffer, tool->ghostPath.c_str());
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(tool->ghostPath.c_str()));
    // The car recorded on while the race went on after the goal.
    EXPECT_GE(ghost.frameCount, recorded);
    EXPECT_EQ(ghost.frameCount, atSave);
    std::filesystem::remove(tool->ghostPath);

    step(Tool::kKEY_DECIDE);
    EXPECT_EQ(car.mode, cResetGhostCar::MODE_REPLAY);
    ASSERT_NE(tool->director, nullptr);
    EXPECT_EQ(cameras->getMainChannel()->getCurrent(), static_cast<cCamera*>(tool->director));
    EXPECT_TRUE(tool->director->active);
    step();
    EXPECT_EQ(tool->state, Tool::STATE_REPLAY);
    int replayed = 0;
    while (tool->state == Tool::STATE_REPLAY && replayed < 25000) {
        step();
        ++replayed;
    }
    EXPECT_EQ(tool->state, Tool::STATE_INIT_REPLAY);
    EXPECT_EQ(car.replayIndex, car.storedFrames());
    step(Tool::kKEY_VIEW);
    EXPECT_LE(runUntilGone(slot, 10), 10);
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), channelCameras);
}

TEST_F(GhostRewindTool, DecideAndViewHeldAbortTheRaceAndTheToolEndsFiveSecondsLater)
{
    Tool* tool = startRace(car_harness::kCIRCUIT);
    ASSERT_EQ(tool->state, Tool::STATE_RACE);
    EXPECT_EQ(sawPicture, scenegen::kRewindPictureSize) << "the first run shows picture 1";
    EXPECT_EQ(Tool::loadingId, 1);
    // View switches between the chase and the in-car camera.
    cCameraChannel* channel = cameras->getMainChannel();
    EXPECT_EQ(channel->getCurrent(), static_cast<cCamera*>(tool->backView));
    step(Tool::kKEY_VIEW);
    EXPECT_EQ(channel->getCurrent(), static_cast<cCamera*>(tool->onboard));
    step(Tool::kKEY_VIEW);
    EXPECT_EQ(channel->getCurrent(), static_cast<cCamera*>(tool->backView));
    for (int i = 0; i < 60; ++i)
        step();
    step(0, Tool::kKEY_DECIDE | Tool::kKEY_VIEW);
    EXPECT_EQ(tool->actor->condition, cActor::ACTOR_CONDITION_ABORT);
    EXPECT_EQ(tool->race->getState(), cRace::RACE_STATE_END);
    // The abort is seen in the next frame, which starts the 5 s.
    step();
    const uint32_t abortAt = clockMs;
    step();
    EXPECT_EQ(tool->state, Tool::STATE_ABORT);
    runUntilGone(slot, 400);
    EXPECT_EQ(manager.get(slot), nullptr);
    EXPECT_GE(clockMs - abortAt, uint32_t(Tool::kEND_WAIT_MS));
    EXPECT_LE(clockMs - abortAt, uint32_t(Tool::kEND_WAIT_MS + 4 * 16));
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), channelCameras);

    // The next run shows the other picture; Escape leaves at once.
    sawPicture = 0;
    Tool* again = startRace(car_harness::kCIRCUIT);
    EXPECT_EQ(Tool::loadingId, 0);
    EXPECT_EQ(sawPicture, scenegen::kRewindPictureSize);
    ASSERT_NE(again, nullptr);
    step(cUi::KEY_EXIT);
    EXPECT_LE(runUntilGone(slot, 5), 5);
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
}

// The menu's program starts the tool by its id.
TEST(GhostRewindToolRegistry, TheToolIsId24WithoutAMenuRow)
{
    const sDevTool* tool = DevToolRegistry::find(24);
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name, "seqResetYourLife");
}

// The tool's fixed values: the count digits, the course code, the car table.
TEST(GhostRewindToolRules, CountDigitsCourseCodeAndTable)
{
    struct Row
    {
        int32_t countdown, digit;
    } rows[] = {{300, -1}, {241, -1}, {181, 3}, {180, -1}, {121, 2}, {61, 1}, {1, 0}, {0, -1}, {-59, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(Tool::countDigit(r.countdown), r.digit) << r.countdown;
    cCourseData course;
    course.number = 0x1A5;
    course.courseType = 0x13;
    EXPECT_EQ(Tool::makeCourseCode(course, 1, 1, 1), 0x111300A5u);
    EXPECT_EQ(Tool::makeCourseCode(course, 0, 0, 0), 0x000300A5u);
    int rowsInTable = 0;
    for (const Tool::sCarSpecRow* row = Tool::carSpecTbl; row->name != nullptr; ++row)
        ++rowsInTable;
    EXPECT_EQ(rowsInTable, 6);
    const cCarSpec& hq = Tool::carSpecTbl[5].spec;
    EXPECT_STREQ(Tool::carSpecTbl[5].name, "HQ1");
    EXPECT_EQ(hq.carId, 0x0203);
    EXPECT_EQ(hq.carFlag, 0x00013316u);
    EXPECT_EQ(hq.plate.classNumber, 334);
    EXPECT_EQ(hq.plate.serial, 13946);
    EXPECT_EQ(hq.getPartsCount(), 9);
    EXPECT_EQ(hq.parts[8], 0xFE07);
    EXPECT_EQ(hq.parts[9], cCarSpec::kLIST_END);
}

TEST(GhostRewindToolRules, TheLoadingBarSwingsBetweenSixtyAndNinetyEightPercent)
{
    struct Row
    {
        const char* name;
        float progress, step, progressAfter, stepAfter;
    } rows[] = {
        {"rising", 0.5f, 0.003f, 0.503f, 0.003f},
        {"stops at 0.98 and turns", 0.979f, 0.003f, 0.98f, -0.003f},
        {"falling", 0.9f, -0.003f, 0.897f, -0.003f},
        {"stops at 0.6 and turns", 0.601f, -0.003f, 0.6f, 0.003f},
        {"from the start it rises past 0.6", 0.0f, 0.003f, 0.003f, 0.003f},
    };
    for (const Row& r : rows) {
        float p = r.progress, s = r.step;
        Tool::stepProgress(p, s);
        EXPECT_FLOAT_EQ(p, r.progressAfter) << r.name;
        EXPECT_FLOAT_EQ(s, r.stepAfter) << r.name;
    }
    // From 0 with the tool's step the bar first turns at 0.98 after 327 frames.
    float p = 0.0f, s = Tool::kPROGRESS_STEP;
    int frames = 0;
    while (s > 0.0f && frames < 1000) {
        Tool::stepProgress(p, s);
        ++frames;
    }
    EXPECT_EQ(frames, 327);
}

// A folder without the game's data: the tool reports it and ends, leaving nothing behind.
class GhostRewindToolNoData : public devtest::ToolWorld
{
};

TEST_F(GhostRewindToolNoData, NoCourseDatabaseEndsTheToolWithAMessage)
{
    cCourseDB* savedDb = cCourseDB::_pInstance;
    cCourseDB::_pInstance = nullptr;
    auto* tool = new Tool;
    const int32_t slot = manager.regist(tool, -1);
    frame();
    frame();
    EXPECT_EQ(tool->message, "no course in the course database");
    EXPECT_LE(runUntilGone(slot, 5), 5);
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
    cCourseDB::_pInstance = savedDb;
}

} // namespace ghost_rewind_tool_test
