// The momentum test, the locator test and the timer and job sample run frame by frame: their
// timers paused and resumed with End, their cameras, their jobs on real workers, and the pool
// and channel slots they give back.
#include <chrono>
#include <thread>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "devtools/DevClock.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/seqLocatorTest.h"
#include "devtools/seqMomentumTest.h"
#include "devtools/seqSample.h"
#include "tests/devtools/DevToolWorld.h"

namespace {

using devtest::ToolWorld;

// The prompt is hidden for the first 512 ms of each 2048 ms and shown for the other 1536. 2048
// sets just bit 11, so it is hidden again; 2560 is 2048 + 512, which sets bit 9, so it is shown.
TEST(DevClockPrompt, HiddenWhileBitsNineAndTenAreZero)
{
    const struct
    {
        int32_t clock;
        bool shown;
    } cases[] = {{0, false},    {511, false},  {512, true},   {2047, true},
                 {2048, false}, {2559, false}, {2560, true},  {4095, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DevClock::promptShown(c.clock), c.shown) << c.clock;
}

TEST(DevToolRows, TheTimingToolsAreRegistered)
{
    const struct
    {
        int32_t id;
        const char* name;
    } rows[] = {{1, "seqSample"}, {8, "seqMomentumTest"}, {23, "seqLocatorTest"}};
    for (const auto& row : rows) {
        const sDevTool* tool = DevToolRegistry::find(row.id);
        ASSERT_NE(tool, nullptr) << row.name;
        EXPECT_STREQ(tool->name, row.name);
        cSequence* made = tool->make();
        EXPECT_NE(made, nullptr);
        // It was never registered with a manager, so the test owns it and deletes it.
        delete made;
    }
}

using MomentumTest = ToolWorld;

TEST_F(MomentumTest, EndTwiceThreeSecondsApartHoldsTheTimerBack)
{
    cCameraChannel* channel = cameras->getMainChannel();
    const int timersBefore = usedTimers();
    const int camerasBefore = usedCameras(channel);
    auto* tool = new seqMomentumTest;
    const int32_t slot = manager.regist(tool, -1);
    // The timer starts in the tool's first tick, and a plain frame steps the clock by 16 ms before
    // that tick.
    const int32_t started = cTimer::now() + 16;
    frame();
    ASSERT_GE(tool->timerSlot, 0);
    EXPECT_EQ(usedTimers(), timersBefore + 1);
    ASSERT_GE(tool->cameraSlot, 0);
    EXPECT_EQ(channel->currentSlot, tool->cameraSlot) << "its viewer camera is current";
    EXPECT_EQ(usedCameras(channel), camerasBefore + 1);
    // With the 16 ms of the first frame this puts the clock 1000 ms past the registration.
    frame(0, 1000 - 16);
    press(devtest::kXK_END); // paused
    EXPECT_EQ(tool->endCount, 1);
    EXPECT_TRUE(DevClock::isPaused(tool->timerSlot));
    const int32_t held = DevClock::elapsed(tool->timerSlot);
    frame(0, 1500);
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), held) << "paused, it stays";
    // From one End to the next: 32 ms for the first press, 1500, then 1468 here, 3000 ms in all.
    // Changing one of these steps means changing the 3000 expected below.
    frame(0, 3000 - 1500 - 32); // the pause's press took two frames
    press(devtest::kXK_END);    // resumed 3 s after the pause
    EXPECT_EQ(tool->endCount, 2);
    frame(0, 500);
    // While it runs, the timer lags the clock by its start plus the time it was held, whatever
    // frames have passed since.
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), (cTimer::now() - started) - 3000);
    // BackSpace ends it, and it gives back what it took.
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedTimers(), timersBefore);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
}

TEST_F(MomentumTest, EscapeEndsItAndLinesFollowThePrompt)
{
    auto* tool = new seqMomentumTest;
    const int32_t slot = manager.regist(tool, -1);
    frame();
    // Step the clock to a known phase of the prompt.
    while (DevClock::promptShown(cTimer::now() + 16))
        frame(0, 16);
    // The loop above tested now + 16, the clock value this frame draws at, so the prompt is hidden
    // in it.
    EXPECT_EQ(frame(), 2u) << "the two clock lines, no prompt";
    // Ends within about 32 frames, since the hidden stretch lasts 512 ms and a frame takes 16.
    while (!DevClock::promptShown(cTimer::now() + 16))
        frame(0, 16);
    EXPECT_EQ(frame(), 3u) << "and the prompt";
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot), 5);
}

using LocatorTest = ToolWorld;

TEST_F(LocatorTest, CameraGoesToChannelZeroWhateverIsCurrent)
{
    const long second = cameras->attach(12);
    // The new channel must not be slot 0, or the test could not tell channel 0 from the current
    // one.
    ASSERT_GT(second, 0);
    cameras->mainChannelSlot = int32_t(second);
    cCameraChannel* zero = cameras->getChannel(0);
    const int camerasZero = usedCameras(zero);
    const int camerasSecond = usedCameras(cameras->getChannel(second));
    auto* tool = new seqLocatorTest;
    // Checked before registration: the constructor itself has to null the pointers, as the first
    // tick has not run yet.
    for (_sTree* object : tool->objects)
        EXPECT_EQ(object, nullptr);
    const int32_t slot = manager.regist(tool, -1);
    const unsigned long lines = frame();
    // Not an exact count, because the prompt adds a line depending on the clock's phase.
    EXPECT_GE(lines, 3u) << "the clocks and the title";
    ASSERT_NE(tool->tree, nullptr);
    EXPECT_EQ(usedCameras(zero), camerasZero + 1);
    EXPECT_EQ(usedCameras(cameras->getChannel(second)), camerasSecond);
    EXPECT_EQ(zero->currentSlot, tool->cameraSlot);
    press(devtest::kXK_END);
    EXPECT_EQ(tool->endCount, 1);
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedCameras(zero), camerasZero);
}

// The sample with a job queue of one real worker.
class SampleTest : public ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        queue = new cJobThread;
        cJobThread::_pInstance = queue;
        // With a single worker the first job runs while later ones stay queued, which the
        // cancelling tests rely on.
        queue->initialize(1);
        // The job count is static and outlives a sample, so a case that leaves jobs counted would
        // upset the next one; each case brings it back to 0.
        ASSERT_EQ(seqSample::jobCount(), 0) << "an earlier case left jobs out";
    }
    // The world goes first: a sample still running cancels its waiting jobs as it leaves, and
    // needs the queue for that.
    void TearDown() override
    {
        ToolWorld::TearDown();
        delete queue;
        cJobThread::_pInstance = nullptr;
        // The sleep time is shared by the whole program, so a case that shortened it must not pass
        // that on.
        seqSample::setSleepMs(1000);
    }
    // Until the job is in that state, at most limitMs; true when it got there.
    static bool waitState(const cJobDesc* job, int32_t state, int limitMs)
    {
        // Workers run in real time, not on the clock that the frames step, so the state is polled
        // every 5 ms with real sleeps.
        for (int waited = 0; waited < limitMs; waited += 5) {
            if (job->getState() == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return job->getState() == state;
    }
    seqSample* startSample(int32_t& slot)
    {
        auto* sample = new seqSample;
        slot = manager.regist(sample, -1);
        frame();
        return sample;
    }

    cJobThread* queue = nullptr;
};

TEST_F(SampleTest, PauseAndResumeTheTimer)
{
    int32_t slot = -1;
    seqSample* sample = startSample(slot);
    // Counted with the sample's own timer already taken, hence one fewer at the end.
    const int timers = usedTimers();
    ASSERT_GE(sample->timer, 0);
    frame(0, 2000);
    press(devtest::kXK_END);
    EXPECT_EQ(sample->toggleCount, 1);
    const int32_t paused = DevClock::elapsed(sample->timer);
    frame(0, 5000);
    EXPECT_EQ(DevClock::elapsed(sample->timer), paused);
    press(devtest::kXK_END);
    frame(0, 1000);
    // The timer resumes in the first of the press's two frames, so the second adds 16 ms before
    // the 1000.
    EXPECT_EQ(DevClock::elapsed(sample->timer), paused + 16 + 1000);
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedTimers(), timers - 1);
}

TEST_F(SampleTest, JobsQueuedCancelledAndTerminated)
{
    int32_t slot = -1;
    seqSample* sample = startSample(slot);
    (void)sample;
    for (int i = 0; i < 3; ++i)
        press(devtest::kXK_V);
    EXPECT_EQ(seqSample::jobCount(), 3);
    // The descriptor stays in place when the count drops and when the job is queued again, so this
    // pointer serves for the whole test.
    cJobDesc* first = seqSample::job(0);
    ASSERT_TRUE(waitState(first, cJobDesc::STATE_RUNNING, 2000)) << "the worker takes job 0";
    EXPECT_EQ(seqSample::job(0)->userExtra, 0);
    EXPECT_EQ(seqSample::job(2)->userExtra, 2);
    // Job 0 holds the worker for up to five sleeps of one second, so job 2 cannot have started.
    EXPECT_EQ(seqSample::job(2)->getState(), cJobDesc::STATE_QUEUED);
    press(devtest::kXK_C);
    EXPECT_EQ(seqSample::jobCount(), 2) << "the waiting third job is cancelled";
    // Index 2 is past the count now, yet its descriptor can still be read.
    EXPECT_EQ(seqSample::job(2)->getState(), cJobDesc::STATE_CANCELLED);
    press(devtest::kXK_C);
    EXPECT_EQ(seqSample::jobCount(), 1);
    press(devtest::kXK_C);
    EXPECT_EQ(seqSample::jobCount(), 1) << "C cannot take back a running job";
    press(devtest::kXK_DELETE);
    // The count drops at once, though the worker may still be inside the job.
    EXPECT_EQ(seqSample::jobCount(), 0) << "Delete asks it to stop";
    press(devtest::kXK_V);
    EXPECT_EQ(seqSample::jobCount(), 0) << "job 0 still stops: not queued again meanwhile";
    // Taken after the request, so at most one sleep of 1000 ms is left; the 1100 below allows 100
    // ms for waking and polling.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitState(first, cJobDesc::STATE_DONE, 1500));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1100))
        << "it ends within its one-second sleep";
    press(devtest::kXK_V);
    EXPECT_EQ(seqSample::jobCount(), 1) << "ended, job 0 is queued again";
    ASSERT_TRUE(waitState(first, cJobDesc::STATE_RUNNING, 2000));
    // Stopped and waited for, so that the count is 0 again and the worker is idle when the queue
    // is deleted.
    press(devtest::kXK_DELETE);
    ASSERT_TRUE(waitState(first, cJobDesc::STATE_DONE, 1500));
    EXPECT_EQ(seqSample::jobCount(), 0);
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
}

TEST_F(SampleTest, LeavingCancelsWaitingJobsAndTheCountCarriesOver)
{
    // Five sleeps of 20 ms keep job 0 going for about 100 ms, and job 1 waits behind it meanwhile.
    seqSample::setSleepMs(20);
    int32_t slot = -1;
    startSample(slot);
    press(devtest::kXK_V);
    press(devtest::kXK_V);
    ASSERT_TRUE(waitState(seqSample::job(0), cJobDesc::STATE_RUNNING, 2000));
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(seqSample::job(1)->getState(), cJobDesc::STATE_CANCELLED);
    // A job left alone ends after its five sleeps.
    EXPECT_TRUE(waitState(seqSample::job(0), cJobDesc::STATE_DONE, 2000));
    EXPECT_EQ(seqSample::jobCount(), 2) << "the count is the program's, not the sample's";
    // The next sample takes the count on: C takes back the cancelled one; the done one only
    // Delete takes back (a finished job cannot be cancelled).
    startSample(slot);
    // C works from the last counted job back: job 1, cancelled already, is taken off, then job 0
    // stops it.
    press(devtest::kXK_C);
    EXPECT_EQ(seqSample::jobCount(), 1);
    press(devtest::kXK_C);
    EXPECT_EQ(seqSample::jobCount(), 1);
    press(devtest::kXK_DELETE);
    EXPECT_EQ(seqSample::jobCount(), 0);
    press(devtest::kXK_BACKSPACE);
    EXPECT_LT(runUntilGone(slot), 5);
}

} // namespace
