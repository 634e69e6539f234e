// The camera test headless on the generated straight road: the first course with model data,
// the path trace car while the view button is held at the start, the chase and in-car blends,
// the camera editor tuning the current camera of either, End freezing "SeqTimer", the exit keys,
// and an ending with a message when no course has model data.
#include "devtools/seqCameraTest.h"

#include <cstring>
#include <string>

#include "car/cPathTraceCar.h"
#include "car/cTolvaCar.h"
#include "devtools/DevClock.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cCameraEdit.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "seq/replay/cSimpleCharacter.h"
#include "tests/devtools/racetest/RaceTestSupport.h"

namespace {

constexpr unsigned kCT_XK_F4 = 0xFFC1;
constexpr unsigned kCT_XK_HOME = 0xFF50;
constexpr unsigned kCT_XK_PAGE_UP = 0xFF55;

class CameraTest : public racetest::World
{
protected:
    seqCameraTest* start(bool trace)
    {
        cSequence* made = DevToolRegistry::create(9);
        tool = dynamic_cast<seqCameraTest*>(made);
        EXPECT_NE(tool, nullptr) << "id 9 makes the camera test";
        if (tool == nullptr) {
            delete made;
            return nullptr;
        }
        ui._ulStatus = trace ? uint32_t(cUi::KEY_VIEW_CHANGE) : 0u;
        toolSlot = manager.regist(tool, -1);
        step();
        ui._ulStatus = 0;
        return tool;
    }
    cCameraChannel* channel() { return cameras->getMainChannel(); }
    int settle()
    {
        int n = 0;
        while (channel()->isInterpolating() && n < 30) {
            step();
            ++n;
        }
        return n;
    }
    seqCameraTest* tool = nullptr;
    int32_t toolSlot = -1;
};

TEST_F(CameraTest, HoldingTheViewButtonGivesThePathTraceCarAndPressesBlendBothWays)
{
    ASSERT_NE(start(true), nullptr);
    ASSERT_EQ(tool->failure, nullptr);
    ASSERT_NE(tool->race, nullptr);
    EXPECT_EQ(tool->race->getCourse()->getCourseCode(), uint32_t(index));
    EXPECT_FALSE(tool->physicsCar);
    EXPECT_NE(dynamic_cast<cPathTraceCar*>(tool->actor->carProgram), nullptr);
    EXPECT_EQ(tool->character->currentCar.carId, 0x0300);
    // The race runs its own start from state 2: standing, then racing.
    for (int i = 0; i < 10 && tool->race->getState() != cRace::RACE_STATE_RACE; ++i)
        step();
    EXPECT_EQ(tool->race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(tool->actor->condition, cActor::ACTOR_CONDITION_RACE);
    cCamera* back = channel()->getCamera(tool->backViewSlot);
    cCamera* onboard = channel()->getCamera(tool->onboardSlot);
    ASSERT_NE(dynamic_cast<cBackViewCamera*>(back), nullptr);
    ASSERT_NE(dynamic_cast<cOnboardCamera*>(onboard), nullptr);
    EXPECT_NE(channel()->getCamera(tool->viewerSlot), nullptr);
    EXPECT_EQ(channel()->getCurrent(), back);

    step(cUi::KEY_VIEW_CHANGE);
    EXPECT_TRUE(channel()->isInterpolating());
    EXPECT_EQ(tool->view, 2);
    const int frames = settle();
    // 200 ms of 16 ms frames, counted from the press.
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 13) << "a 200 ms blend";
    EXPECT_EQ(channel()->getCurrent(), onboard);
    step(cUi::KEY_VIEW_CHANGE);
    EXPECT_EQ(tool->view, 0);
    settle();
    EXPECT_EQ(channel()->getCurrent(), back);
}

TEST_F(CameraTest, WithoutTheViewButtonThePhysicsCarDrives)
{
    ASSERT_NE(start(false), nullptr);
    ASSERT_EQ(tool->failure, nullptr);
    EXPECT_TRUE(tool->physicsCar);
    EXPECT_NE(dynamic_cast<cTolvaCar*>(tool->actor->carProgram), nullptr);
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_NE(manager.get(toolSlot), nullptr);
}

TEST_F(CameraTest, TheEditorTunesTheChaseAndTheInCarCamera)
{
    ASSERT_NE(start(true), nullptr);
    ASSERT_NE(tool->cameraEdit, nullptr);
    EXPECT_EQ(tool->cameraEdit->onboardSlot, int32_t(tool->onboardSlot));
    EXPECT_EQ(tool->cameraEdit->backViewSlot, int32_t(tool->backViewSlot));
    auto* back = static_cast<cBackViewCamera*>(channel()->getCamera(tool->backViewSlot));
    auto* onboard = static_cast<cOnboardCamera*>(channel()->getCamera(tool->onboardSlot));
    key(kCT_XK_F4);
    ASSERT_TRUE(tool->cameraEdit->active);
    // Page Up steps the far clip of the current camera: the chase camera now.
    const float backFar = back->farClip, onboardFar = onboard->farClip;
    key(kCT_XK_PAGE_UP);
    EXPECT_FLOAT_EQ(back->farClip, backFar + cCameraEdit::kSTEP);
    EXPECT_FLOAT_EQ(onboard->farClip, onboardFar);
    // Home selects the last parameter, the chase camera's interest height.
    const float height = back->interestHeight;
    _sSystem::g_ucX11KeyTrgList[kCT_XK_HOME] = 1;
    _sSystem::g_ucX11KeyTrgList[kCT_XK_PAGE_UP] = 1;
    step();
    _sSystem::g_ucX11KeyTrgList[kCT_XK_HOME] = 0;
    _sSystem::g_ucX11KeyTrgList[kCT_XK_PAGE_UP] = 0;
    step();
    EXPECT_FLOAT_EQ(back->interestHeight, height + cCameraEdit::kSTEP);
    // In the car, the same key tunes the in-car camera.
    step(cUi::KEY_VIEW_CHANGE);
    settle();
    ASSERT_EQ(channel()->getCurrent(), onboard);
    key(kCT_XK_PAGE_UP);
    EXPECT_FLOAT_EQ(onboard->farClip, onboardFar + cCameraEdit::kSTEP);
    EXPECT_FLOAT_EQ(back->farClip, backFar + cCameraEdit::kSTEP);
}

TEST_F(CameraTest, EndFreezesTheToolTimerAndTheSecondPressLetsItGoOn)
{
    ASSERT_NE(start(true), nullptr);
    const uint32_t started = clockMs;
    for (int i = 0; i < 10; ++i)
        step();
    // "SeqTimer" shows the timer's elapsed time, which runs with the frame clock.
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), int32_t(clockMs - started));
    key(devtest::kXK_END);
    EXPECT_TRUE(DevClock::isPaused(tool->timerSlot));
    const int32_t frozen = DevClock::elapsed(tool->timerSlot);
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), frozen) << "paused";
    const uint32_t before = clockMs;
    key(devtest::kXK_END);
    EXPECT_FALSE(DevClock::isPaused(tool->timerSlot));
    // Resumed in the first of the key's two frames: one frame on from the frozen value.
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), frozen + int32_t(clockMs - before) - 16);
    EXPECT_EQ(tool->pausePresses, 2);
}

TEST_F(CameraTest, BackSpaceAndEscapeEndItAndNothingIsLeft)
{
    const int timers = usedTimers();
    const int channelCameras = usedCameras(channel());
    ASSERT_NE(start(true), nullptr);
    EXPECT_EQ(usedTimers(), timers + 1);
    key(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(toolSlot, 5), 5);
    EXPECT_EQ(usedTimers(), timers);
    EXPECT_EQ(usedCameras(channel()), channelCameras);
    EXPECT_EQ(cGameSession::_pInstance, previousSession);

    ASSERT_NE(start(true), nullptr);
    step(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(toolSlot, 5), 5);
    EXPECT_EQ(usedTimers(), timers);
    EXPECT_EQ(usedCameras(channel()), channelCameras);
    EXPECT_EQ(cGameSession::_pInstance, previousSession);
}

TEST_F(CameraTest, NoCourseWithModelDataEndsItWithAMessage)
{
    courses.at(index).modelSets[0].files[0][0] = '\0';
    const int timers = usedTimers();
    ASSERT_NE(start(true), nullptr);
    EXPECT_STREQ(tool->failure, seqCameraTest::kNO_COURSE);
    EXPECT_LT(runUntilGone(toolSlot, 3), 3);
    EXPECT_EQ(usedTimers(), timers);
    EXPECT_EQ(cGameSession::_pInstance, previousSession);
}

TEST(CameraTestCourse, TheFirstRecordWithModelDataAndItsCode)
{
    cCourseDB db;
    db.records.resize(4);
    EXPECT_EQ(seqCameraTest::firstCourseWithModel(&db), -1);
    EXPECT_EQ(seqCameraTest::firstCourseWithModel(nullptr), -1);
    std::strcpy(db.records[2].modelSets[0].files[0], "b.efo");
    std::strcpy(db.records[3].modelSets[0].files[0], "c.efo");
    EXPECT_EQ(seqCameraTest::firstCourseWithModel(&db), 2);
    EXPECT_EQ(seqCameraTest::courseCodeOf(3, 2), 0x00030002u);
    EXPECT_EQ(seqCameraTest::courseCodeOf(-1, 0x1FF), 0x000F00FFu) << "type's low nibble, index's low byte";
}

} // namespace
