// The progress bar in the real application frame on the generated layouts: which of its module
// lists shows is read back from the window (each list carries a quad of its own colour at the
// leaf's place), and layer 1's width follows the share it is set to. The boot's model step shows
// the same bar while it preloads, and takes it down when it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/cSequenceManager.h"
#include "app/main/seqInitModel.h"
#include "tests/app/main/RealFrameFixture.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloProgressBar.h"

namespace progressframe {

using realframe::shownFrame;

class ProgressBarFrameTest : public realframe::RealFrameTest
{
protected:
    void TearDown() override
    {
        destroyEffect(bar);
        RealFrameTest::TearDown();
    }

    seqInitModel* runningModelStep() const
    {
        cSequenceManager* manager = app.sequenceManager;
        if (!manager)
            return nullptr;
        for (long slot = 0; slot < long(cSequenceManager::kSLOT_COUNT); ++slot) {
            cSequence* seq = manager->get(slot);
            if (seq && seq->name && std::strcmp(seq->name, "InitModel") == 0)
                return static_cast<seqInitModel*>(seq);
        }
        return nullptr;
    }

    cVeloProgressBar* bar = nullptr;
};

TEST_F(ProgressBarFrameTest, OpenShowsListZeroWithLayerOneAtTheShareAndCloseShowsListThree)
{
    bar = new cVeloProgressBar;
    bar->open();
    ASSERT_EQ(bar->registered, 1) << "the bar's layout did not start";
    ASSERT_GT(bar->fullWidth, 0.0f);
    frames(32);
    std::vector<uint32_t> frame = shownFrame();
    EXPECT_TRUE(shows(frame, cVeloProgressBar::kSTEM, 0, 0, 0, 0)) << "open: list 0";
    EXPECT_FALSE(shows(frame, cVeloProgressBar::kSTEM, 0, 0, 0, 3));
    for (int percent : {0, 25, 100}) {
        bar->setPercent(percent);
        frames(16);
        float u = 0.0f, v = 0.0f, w = 0.0f, h = 0.0f;
        ASSERT_TRUE(bar->getLayerDrawUVWH(cVeloProgressBar::kBAR_CODE,
                                          cVeloProgressBar::kBAR_LAYER, u, v, w, h));
        EXPECT_FLOAT_EQ(w, cVeloProgressBar::fraction(percent) * bar->fullWidth) << percent;
    }
    bar->close();
    frames(32);
    frame = shownFrame();
    EXPECT_TRUE(shows(frame, cVeloProgressBar::kSTEM, 0, 0, 0, 3)) << "closed: list 3";
    EXPECT_FALSE(shows(frame, cVeloProgressBar::kSTEM, 0, 0, 0, 0));
    // Gone, nothing of it is left on screen.
    destroyEffect(bar);
    frames(32);
    frame = shownFrame();
    for (uint32_t list : {0u, 3u})
        EXPECT_FALSE(shows(frame, cVeloProgressBar::kSTEM, 0, 0, 0, list)) << list;
}

// The model step on the application's own sequence manager, with no car to preload: the bar
// opens when loading starts, full at once, closes as the cacher completes, stays 2000 ms on its
// closing list and goes with the step.
TEST_F(ProgressBarFrameTest, TheModelStepShowsItsBarWhileLoadingAndTakesItDown)
{
    ASSERT_EQ(runningModelStep(), nullptr) << "the boot's own model step would share the cacher";
    ASSERT_NE(app.sequenceManager, nullptr);
    auto* step = new seqInitModel;
    const int32_t slot = app.sequenceManager->regist(step, -1);
    ASSERT_GE(slot, 0);
    frame();
    ASSERT_NE(step->progressBar, nullptr) << "the step made no bar";
    EXPECT_EQ(step->progressBar->registered, 1);
    EXPECT_GE(step->step, seqInitModel::kSTEP_LOADING);
    EXPECT_GT(step->barWidth, 0.0f) << "the bar's geometry, read when loading began";
    EXPECT_FLOAT_EQ(step->barWidth, step->progressBar->fullWidth);
    frame();
    ASSERT_EQ(step->step, seqInitModel::kSTEP_FINISHED) << "nothing to preload";
    float u = 0.0f, v = 0.0f, w = 0.0f, h = 0.0f;
    ASSERT_TRUE(step->progressBar->getLayerDrawUVWH(cVeloProgressBar::kBAR_CODE,
                                                    cVeloProgressBar::kBAR_LAYER, u, v, w, h));
    EXPECT_FLOAT_EQ(w, step->barWidth) << "complete: the full bar";
    EXPECT_FLOAT_EQ(step->drawWidth, step->barWidth);
    frames(32);
    EXPECT_TRUE(shows(shownFrame(), cVeloProgressBar::kSTEM, 0, 0, 0, 3)) << "closing list";
    int framesLeft = 0;
    while (app.sequenceManager->get(slot) == step && framesLeft < 400) {
        frame();
        ++framesLeft;
    }
    EXPECT_EQ(app.sequenceManager->get(slot), nullptr) << "the step ended";
    EXPECT_NEAR(framesLeft * 16, seqInitModel::kHOLD_MS, 3 * 16);
    frames(32);
    const std::vector<uint32_t> after = shownFrame();
    for (uint32_t list : {0u, 3u})
        EXPECT_FALSE(shows(after, cVeloProgressBar::kSTEM, 0, 0, 0, list)) << list;
}

} // namespace progressframe
