// The dialog viewer on the game's generated layouts (layoutgen --game) with a clock the test
// moves: every message of the three tables opened in its dialog and closed on the keys, the
// 500 ms lockout, the wraps, one key a frame; the layout test's one-frame run and the layout
// generator's steps.
#include "devtools/seqDialogViewer.h"
#include "devtools/seqVeloGenerator.h"
#include "devtools/seqVelotra.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "devtools/DevToolRegistry.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/sErrorMsg.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/sDialogMsg.h"
#include "ui/layout/cVeloData.h"
#include "layout/VlkStatus.h"
#include "ui/layout/cVeloObject.h"

namespace {

using screentest::GameLayoutScope;

// Drives one viewer by hand, tick by tick, with no sequence manager. Members are built in
// declaration order and destroyed in reverse, so the layout scope is there before the viewer and
// outlives it. The UI input is reachable through cUi::pInstance only between SetUp and TearDown,
// so ticks belong in the test bodies.
class DialogViewerTest : public ::testing::Test
{
protected:
    GameLayoutScope scope;
    screentest::Language language{true};
    seqDialogViewer viewer;

    cUi ui;
    void SetUp() override { cUi::pInstance = &ui; }
    void TearDown() override { cUi::pInstance = nullptr; }

    // One frame: the viewer's tick with `trigger` as the UI input's trigger word, then the
    // layouts, the clock moved by ms.
    void frame(uint32_t trigger = 0, uint32_t ms = 100)
    {
        // The trigger word is set for a single tick and cleared straight after, so a key counts as
        // one press and cannot leak into the next frame. The clock moves after the tick, which
        // therefore still sees the time before ms is added.
        ui._ulTrigger = trigger;
        viewer.stubTick(nullptr);
        ui._ulTrigger = 0;
        GameLayoutScope::frame(ms);
    }
    // Frames until the viewer shows again, after a key.
    void key(uint32_t trigger)
    {
        frame(trigger);
        // Settled means the view state is current, no other state is requested and its count is 1,
        // which is just after a showing. The limit of 20 frames keeps a viewer that never settles
        // from hanging the test; the caller's own checks then fail.
        for (int i = 0; i < 20 && !(viewer.state == seqDialogViewer::STATE_VIEW &&
                                    viewer.nextState == seqDialogViewer::STATE_VIEW && viewer.stateCount == 1);
             ++i)
            frame();
    }
    // The manager holds this dialog, not the viewer, and the pointer becomes null once the viewer
    // has ended, so it is fetched anew on each use.
    cVeloMessageDialog* messageDialog() { return cVeloManager::get()->messageDialog; }

    // The dialog of the current kind shows the current message.
    void expectShown(const char* what)
    {
        SCOPED_TRACE(what);
        // A null entry would be dereferenced below. The assertion leaves only this helper, so the
        // calling test carries on after a failure here.
        const void* entry = seqDialogViewer::tableEntry(viewer.kind, viewer.message);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(viewer.shownMessage, entry);
        switch (viewer.kind) {
        case seqDialogViewer::KIND_ERROR: {
            const sErrorMsg& m = *static_cast<const sErrorMsg*>(entry);
            EXPECT_EQ(viewer.errorDialog->errorNumber, 1);
            EXPECT_EQ(viewer.errorDialog->texts[0], m.japanese(0));
            EXPECT_FALSE(viewer.errorDialog->isFadingOut());
            EXPECT_TRUE(viewer.errorDialog->registered);
            break;
        }
        case seqDialogViewer::KIND_CARD: {
            const sMsgLangSet& m = *static_cast<const sMsgLangSet*>(entry);
            EXPECT_EQ(viewer.cardDialog->texts[0], m.japanese[0]);
            EXPECT_EQ(viewer.cardDialog->mode, 1);
            EXPECT_EQ(viewer.cardDialog->currentMomlistId(), 0u);
            EXPECT_TRUE(viewer.cardDialog->visible);
            break;
        }
        case seqDialogViewer::KIND_MESSAGE:
            // No text is compared for this kind; the shownMessage check above is what ties the
            // dialog to its table entry.
            EXPECT_TRUE(messageDialog()->isStart());
            EXPECT_FALSE(messageDialog()->ending);
            break;
        default:
            FAIL() << "kind " << viewer.kind;
        }
    }
    // After a key, before the next showing: the dialog of the kind closing.
    void expectClosing(int32_t kind)
    {
        switch (kind) {
        case seqDialogViewer::KIND_ERROR:
            EXPECT_TRUE(viewer.errorDialog->isFadingOut());
            break;
        case seqDialogViewer::KIND_CARD:
            EXPECT_EQ(viewer.cardDialog->currentMomlistId(), 3u) << "closed from open";
            break;
        case seqDialogViewer::KIND_MESSAGE:
            EXPECT_TRUE(messageDialog()->ending);
            break;
        default:
            break;
        }
    }
};

} // namespace

TEST_F(DialogViewerTest, EveryMessageOfTheThreeTablesOpensAndClosesOnTheKeys)
{
    ASSERT_EQ(viewer.cardDialog, nullptr) << "made at creation";
    frame(); // create, reset the choice
    ASSERT_NE(viewer.cardDialog, nullptr);
    ASSERT_NE(viewer.errorDialog, nullptr);
    ASSERT_NE(messageDialog(), nullptr);
    frame(); // show
    for (int32_t kind = 0; kind < seqDialogViewer::kKINDS; ++kind) {
        const int32_t size = seqDialogViewer::tableSize(kind);
        ASSERT_GT(size, 0) << kind;
        // Valid indexes run from 0 to size - 1, and asking for size itself gives null.
        EXPECT_EQ(seqDialogViewer::tableEntry(kind, size), nullptr) << "the table's end";
        for (int32_t m = 0; m < size; ++m) {
            // Kind and message are asserted before each step, so a missed or doubled key stops the
            // test at the first message out of place.
            ASSERT_EQ(viewer.kind, kind);
            ASSERT_EQ(viewer.message, m);
            expectShown(("kind " + std::to_string(kind) + " message " + std::to_string(m)).c_str());
            // Five frames of 100 ms wait out the lockout; a key sent sooner would be ignored and
            // the viewer would stay on this message.
            frame();
            frame();
            frame();
            frame();
            frame(); // 500 ms after the showing
            // Up moves to the next higher message. This tick only requests the change and the
            // following frame carries it out, so the dialog is seen closing after that second
            // frame.
            frame(cUi::KEY_UP);
            frame();
            expectClosing(kind);
            // Presses nothing; it is called for its wait until the next message is showing.
            key(0);
        }
        EXPECT_EQ(viewer.message, 0) << "up on the last message shows message 0";
        // The wrap to message 0 was a new showing, which starts the lockout again.
        for (int i = 0; i < 5; ++i)
            frame();
        key(cUi::KEY_RIGHT_SELECT);
    }
    EXPECT_EQ(viewer.kind, 0) << "right on kind 2 goes to kind 0";
    for (int i = 0; i < 5; ++i)
        frame();
    frame(cUi::KEY_EXIT);
    viewer.stubTick(nullptr);
    viewer.stubTick(nullptr);
    EXPECT_EQ(viewer.life, cSequence::LIFE_DEAD);
}

TEST_F(DialogViewerTest, KeysWaitFiveHundredMillisecondsAndTheFirstOfTwoCounts)
{
    frame();
    // Frames of 16 ms from here on sample the lockout closely; 100 ms steps would try only a
    // handful of moments.
    frame(0, 16); // shown
    ASSERT_EQ(viewer.state, seqDialogViewer::STATE_VIEW);
    const int32_t shown = viewer.shownTime;
    while (cTimer::now() - shown < 480) {
        // All three keys are offered on every frame. A key that got through would request either
        // the change or the end, so both states are ruled out.
        frame(cUi::KEY_UP | cUi::KEY_LEFT_SELECT | cUi::KEY_EXIT, 16);
        ASSERT_NE(viewer.nextState, seqDialogViewer::STATE_CHANGE) << "at " << cTimer::now() - shown << " ms";
        ASSERT_NE(viewer.nextState, seqDialogViewer::STATE_END);
    }
    // The loop above stops at 480 ms or later, and three more frames add 48 ms, giving at least
    // 528 ms, past the 500 ms limit.
    for (int i = 0; i < 3; ++i)
        frame(0, 16);
    // Left and up together: left wins; to kind 2, message 0.
    key(cUi::KEY_UP | cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(viewer.kind, seqDialogViewer::KIND_MESSAGE);
    // A message of 1 here would mean that up had been applied as well as left.
    EXPECT_EQ(viewer.message, 0);
    expectShown("left from kind 0");
    for (int i = 0; i < 5; ++i)
        frame();
    // Down on message 0: the last.
    key(cUi::KEY_DOWN | cUi::KEY_EXIT);
    // Down wins over exit, since the viewer is still running, and message 0 wraps to the end: in a
    // table of 5 it would go to 4.
    EXPECT_EQ(viewer.message, seqDialogViewer::tableSize(seqDialogViewer::KIND_MESSAGE) - 1);
    for (int i = 0; i < 5; ++i)
        frame();
    frame(cUi::KEY_EXIT);
    frame();
    EXPECT_EQ(viewer.state, seqDialogViewer::STATE_END);
    viewer.stubTick(nullptr);
    viewer.stubTick(nullptr);
    EXPECT_EQ(viewer.life, cSequence::LIFE_DEAD);
    EXPECT_EQ(viewer.cardDialog, nullptr);
    EXPECT_EQ(messageDialog(), nullptr) << "the manager's message dialog disposed";
}

TEST(VelotraLayoutTest, EndsAfterOneFrameAndReleasesWhatItHolds)
{
    seqVelotra test;
    test.stubTick(nullptr);
    EXPECT_EQ(seqVelotra::_pMy, &test);
    // Added between the two ticks so that the ending has something to release, with a null first
    // member that the release must cope with.
    test.entries.push_back({nullptr, "none"});
    test.stubTick(nullptr);
    EXPECT_EQ(test.life, cSequence::LIFE_DEAD);
    EXPECT_TRUE(test.entries.empty());
    EXPECT_EQ(seqVelotra::_pMy, nullptr);
    for (const int32_t id : {6, 19}) {
        const sDevTool* tool = DevToolRegistry::find(id);
        ASSERT_NE(tool, nullptr) << id;
    }
    EXPECT_STREQ(DevToolRegistry::find(6)->name, "seqVelotra");
    EXPECT_STREQ(DevToolRegistry::find(19)->name, "seqDialogViewer");
}

TEST(VeloGeneratorTest, StepsInSixtiethsOfASecondSinceItWasMadeAndEndsOnEscape)
{
    cTimer timers; // the game clock at 0 on the host's frame time
    // advanceFrame takes an absolute frame time, not a difference, so later times are given as
    // offsets from this start.
    const uint32_t t0 = uint32_t(cTimer::_nFrameTime);
    cTimer* savedTimers = cTimer::_pInstance;
    cTimer::_pInstance = &timers;
    cUi ui;
    cUi::pInstance = &ui;
    const int32_t timersBefore = cTimer::_nCounter;
    {
        // The inner block destroys the generator while the test's timer and UI input are still
        // installed, and before the timer count is compared again.
        seqVeloGenerator generator(nullptr, nullptr);
        ASSERT_GE(generator.timer, 0);
        EXPECT_EQ(cTimer::_nCounter, timersBefore + 1);
        ASSERT_NE(generator.object, nullptr);
        EXPECT_EQ(generator.object->getVeloData(), generator.data);
        EXPECT_EQ(generator.data->loaded, 0) << "without a stem nothing loads into its holder";
        EXPECT_EQ(generator.storage, nullptr);
        EXPECT_EQ(generator.object->getTrunk(), nullptr);
        // The first step counts from the construction: 250 ms are 15 frames.
        cTimer::advanceFrame(t0 + 250u);
        generator.onUpdate(nullptr);
        EXPECT_FLOAT_EQ(generator.lastStep, 15.0f);
        cTimer::advanceFrame(t0 + 300u);
        generator.onUpdate(nullptr);
        // The step covers only the time since the previous update: 300 - 250 = 50 ms, and 50 * 60
        // / 1000 = 3 frames.
        EXPECT_FLOAT_EQ(generator.lastStep, 3.0f);
        EXPECT_EQ(generator.previousElapsedMs, 250);
        EXPECT_EQ(generator.elapsedMs, 300);
        generator.stubTick(nullptr);
        EXPECT_EQ(generator.life, cSequence::LIFE_RUNNING);
        EXPECT_FLOAT_EQ(generator.object->timeScale, 1.0f);
        const _sSerial::_sMatrix34& m = generator.object->getMatrix();
        // The matrix is compared byte by byte, so even a negative zero in place of zero would
        // fail.
        EXPECT_EQ(std::memcmp(&m, &_sSerial::_sMatrix34::unit, sizeof m), 0);
        ui._ulTrigger = cUi::KEY_EXIT;
        generator.stubTick(nullptr);
        ui._ulTrigger = 0;
        generator.stubTick(nullptr);
        EXPECT_EQ(generator.life, cSequence::LIFE_DEAD);
    }
    EXPECT_EQ(cTimer::_nCounter, timersBefore) << "its timer is given back";
    const sDevTool* tool = DevToolRegistry::find(25);
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name, "seqVeloGenerator");
    // Both objects are locals of this test, so the global pointers must let go of them before it
    // returns.
    cUi::pInstance = nullptr;
    cTimer::_pInstance = savedTimers;
}

TEST(VeloGeneratorTest, PlaysTheTrunkOfTheLayoutItIsGivenAndRefusesPaths)
{
    GameLayoutScope scope;
    ostrel::FileManager* files = ostrel::FileManager::create(nullptr, 1, nullptr);
    ASSERT_NE(files, nullptr);
    {
        // Writable arrays, because the constructor takes its names as non-const char pointers.
        char stem[] = "Common_BG_m";
        char trunk[] = "0";
        seqVeloGenerator generator(stem, trunk);
        EXPECT_EQ(generator.data->loaded, 1);
        ASSERT_NE(generator.object->getTrunk(), nullptr);
        // The clock has to move between construction and the first update, or the step checked
        // below would be zero.
        GameLayoutScope::frame(100);
        generator.stubTick(nullptr);
        generator.onUpdate(nullptr);
        ASSERT_NE(generator.object->getStatus(), nullptr);
        // The status must have received the very step the generator worked out from its timer.
        EXPECT_FLOAT_EQ(generator.object->getStatus()->frameStep, generator.lastStep);
        EXPECT_GT(generator.lastStep, 0.0f);
        generator.onUpdate(nullptr);
        EXPECT_GT(generator.object->getStatus()->liveLeaves, 0u) << "the background trunk runs";
    }
    // A bad trunk does not reject the stem: "x" and "256" fall back to trunk 0 and the layout
    // still loads. A stem with a slash or a dot, or an empty one, is refused, and the trunk then
    // stays 0.
    const struct
    {
        const char* stem;
        const char* trunk;
        bool stemTaken;
        long trunkTaken;
    } cases[] = {
        {"Common_BG_m", "1", true, 1},      {"Common_BG_m", "x", true, 0},
        {"Common_BG_m", "256", true, 0},    {"../Common_BG_m", nullptr, false, 0},
        {"/tmp/Common_BG_m", "0", false, 0}, {"Common.BG", "0", false, 0},
        {"", "0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // The copies give writable buffers and are declared before the generator, so they outlive
        // it. A null trunk in the table is passed on as null.
        std::string stem = c.stem, trunk = c.trunk ? c.trunk : "";
        seqVeloGenerator generator(stem.data(), c.trunk ? trunk.data() : nullptr);
        EXPECT_EQ(generator.storage != nullptr, c.stemTaken);
        EXPECT_EQ(generator.data->loaded != 0, c.stemTaken);
        EXPECT_EQ(generator.trunk, c.trunkTaken);
    }
    // The length limit is inclusive: 64 characters are accepted and 65 are not.
    EXPECT_FALSE(seqVeloGenerator::isStem(std::string(65, 'a').c_str()));
    EXPECT_TRUE(seqVeloGenerator::isStem(std::string(64, 'a').c_str()));
    // Comes last, when the generators made above have already been destroyed at the end of their
    // blocks.
    ostrel::FileManager::destroy();
}
