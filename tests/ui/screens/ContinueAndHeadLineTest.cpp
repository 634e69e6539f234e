// The continue dialog of every type, the operation instruction panel and the head line, on the
// game's generated layouts.
#include <gtest/gtest.h>

#include <string>

#include "cabinet/cSystem.h"
#include "carmodel/spec/ShiftJisText.h"
#include "layout/VlkMomBase.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloOpInst.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packetText;



// The continue dialog drives an operation guide in the manager's shared message dialog, so that
// one is created before each test and disposed of after the continue dialog is destroyed. `shared`
// is a borrowed pointer: the manager creates and disposes of the object.
class ContinueDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cVeloManager::get()->createMessageDialog();
        shared = cVeloManager::get()->messageDialog;
    }
    void TearDown() override
    {
        dialog.destroy();
        cVeloManager::get()->disposeMessageDialog();
    }

    GameLayoutScope scope;
    cVeloMessageDialog* shared = nullptr;
    cVeloContinueDialog dialog;
};

struct ContinueTypeCase
{
    int32_t type;
    // Momlist ids expected after opening, after moving to either item, and after deciding on
    // either item.
    uint32_t open, left, right, decidedLeft, decidedRight;
};

TEST_F(ContinueDialogTest, EachTypeOpensAndMovesOnItsMomlists)
{
    // Types 0, 5 and 6 share momlists 0 to 4, types 2 and 4 share 7 to 11, and type 3 has 12 to
    // 16. Type 1, the credit wait, is absent because it does not move between items; it has its
    // own test below.
    const ContinueTypeCase cases[] = {
        {0, 0, 1, 2, 3, 4},   {2, 7, 8, 9, 10, 11},  {3, 12, 13, 14, 15, 16},
        {4, 7, 8, 9, 10, 11}, {5, 0, 1, 2, 3, 4},    {6, 0, 1, 2, 3, 4},
    };
    screentest::Language english(false);
    for (const ContinueTypeCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // One dialog serves all the cases, so the last case's effect is dropped first. On the
        // first pass this runs before any initialize, which destroy has to accept.
        dialog.destroy();
        dialog.initialize(c.type == 3);
        ASSERT_NE(dialog.effect, nullptr);
        EXPECT_FALSE(dialog.effect->visible);
        dialog.startDialog(c.type);
        EXPECT_TRUE(dialog.effect->visible);
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_EQ(dialog.effect->currentMomlistId(), c.open);
        EXPECT_TRUE(shared->isStartOperationGuide());
        dialog.setRightItem();
        EXPECT_EQ(dialog.effect->currentMomlistId(), c.right);
        dialog.setLeftItem();
        EXPECT_EQ(dialog.effect->currentMomlistId(), c.left);
        dialog.decideDialog();
        EXPECT_EQ(dialog.effect->currentMomlistId(), c.decidedLeft);
        // The choice can still move after a decision, which lets one opening cover both decided
        // momlists.
        dialog.setRightItem();
        dialog.decideDialog();
        EXPECT_EQ(dialog.effect->currentMomlistId(), c.decidedRight);
        EXPECT_NE(shared->guideCloseTime, cVeloMessageDialog::kNO_TIME) << "the guide closes";
        dialog.endDialog();
        EXPECT_EQ(dialog.shown, 0);
        EXPECT_FALSE(dialog.effect->registered);
        // Deciding only schedules the guide's closing, so enough frames must pass before it counts
        // as stopped. This also leaves the shared dialog idle for the next case.
        GameLayoutScope::frames(520);
        EXPECT_FALSE(shared->isStartOperationGuide());
    }
}

TEST_F(ContinueDialogTest, TheInquiriesShowTheTextOfTheItem)
{
    struct InquiryCase
    {
        bool japanese;
        int32_t type;
        const char* left;
        const char* right;
    };
    const InquiryCase cases[] = {
        {false, 5, "Continuing Online Battle Inquiry.", "Game Over"},
        {false, 6, "Continuing In-store Battle Inquiry.", "Game Over"},
        {true, 5, "全国対戦受付を続けます", "ゲームを終了します"},
        {true, 6, "店内対戦受付を続けます", "ゲームを終了します"},
    };
    // The Japanese texts reach the Shift-JIS setter in Shift-JIS.
    const auto shown = [](bool japanese, const char* text) {
        if (!japanese)
            return std::string(text);
        char sjis[128];
        EXPECT_GT(shiftjis::fromUtf8(sjis, int(sizeof sjis), text), 0) << text;
        return std::string(sjis);
    };
    for (const InquiryCase& c : cases) {
        SCOPED_TRACE(c.left);
        screentest::Language language(c.japanese);
        dialog.destroy();
        dialog.initialize(false);
        // The case before ended on RIGHT and the dialog object is reused, so the choice is set
        // before startDialog, which shows the chosen item's text at once.
        dialog.choice = cVeloContinueDialog::LEFT;
        dialog.startDialog(c.type);
        EXPECT_EQ(packetText(dialog.effect, 2), shown(c.japanese, c.left));
        dialog.setRightItem();
        EXPECT_EQ(packetText(dialog.effect, 2), shown(c.japanese, c.right));
        dialog.decideDialog();
        // Momlist 4 is the decided right item of types 5 and 6. The decision changes the layout
        // but must leave the text in place.
        EXPECT_EQ(dialog.effect->currentMomlistId(), 4u);
        EXPECT_EQ(packetText(dialog.effect, 2), shown(c.japanese, c.right));
    }
}

TEST_F(ContinueDialogTest, TheCreditWaitAloneCountsCoinsAndKeepsItsLayout)
{
    dialog.initialize(false);
    dialog.startDialog(cVeloContinueDialog::TYPE_CONTINUE);
    dialog.setCoinLeft(3);
    // The coins show on the coin page only: the question's list holds no counter.
    EXPECT_EQ(dialog.effect->getMomParam(1), nullptr) << "type 0 shows no coins";

    dialog.startDialog(cVeloContinueDialog::TYPE_CREDIT);
    EXPECT_EQ(dialog.effect->currentMomlistId(), 5u);
    const uint32_t* counter = static_cast<const uint32_t*>(dialog.effect->getMomParam(1));
    ASSERT_NE(counter, nullptr);
    // Word 18 of the module's parameters is the coin count. The 3 passed while type 0 was open was
    // not kept for this page, so setCoinLeft is called again once the page is open.
    EXPECT_EQ(counter[18], 0u) << "nothing written before the coin page";
    dialog.setCoinLeft(3);
    // The momlist swap may remake the module: its parameters are read again.
    counter = static_cast<const uint32_t*>(dialog.effect->getMomParam(1));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter[18], 3u);
    dialog.setRightItem();
    EXPECT_EQ(dialog.choice, cVeloContinueDialog::RIGHT);
    EXPECT_EQ(dialog.effect->currentMomlistId(), 5u) << "type 1 does not move";
    // The two calls lead to momlists of their own, 17 and then 6. The second does not go back to
    // the opening 5.
    dialog.inCredit(true);
    EXPECT_EQ(dialog.effect->currentMomlistId(), 17u);
    dialog.inCredit(false);
    EXPECT_EQ(dialog.effect->currentMomlistId(), 6u);
}

class PanelTest : public ::testing::Test
{
protected:
    GameLayoutScope scope;
};

TEST_F(PanelTest, TheInstructionPanelFallsBackToTextThirtyOneAndPatternThree)
{
    // The panel is owned by the test until disposeOpInst. Fields are filled in first and setparam
    // then carries them to the layout, so it is called again after the titles change.
    cVeloOpInst* panel = createOpInst();
    ASSERT_TRUE(panel->registered);
    EXPECT_EQ(panel->trunkIndex, 2);
    EXPECT_FALSE(panel->visible);
    panel->buttonKind[1] = 5;
    panel->rowText[0] = "Select";
    panel->rowTextNumber[2] = 4;
    panel->setparam();
    const sSoftCtrlPacket* title = screentest::packet(panel, 3, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->value, 31);
    // Button 0 was left unset and falls back to pattern 3, while button 1 shows the 5 it was
    // given.
    EXPECT_EQ(panel->getPatternList(1, 0), 3);
    EXPECT_EQ(panel->getPatternList(1, 1), 5);
    // The three rows cover the three sources: row 0 has a text, row 1 has nothing and gets a
    // single space, row 2 has a text number that goes out as the packet's value.
    EXPECT_EQ(packetText(panel, 2, 0), "Select");
    EXPECT_EQ(packetText(panel, 2, 1), " ");
    EXPECT_EQ(screentest::packet(panel, 2, 2)->value, 4);

    panel->titleText1 = "Title";
    panel->titleText2 = "Sub";
    panel->setparam();
    EXPECT_EQ(packetText(panel, 3, 0), "Title");
    EXPECT_EQ(packetText(panel, 3, 1), "Sub");
    disposeOpInst(panel);
    // Disposing of a null panel must do nothing.
    disposeOpInst(nullptr);
}

// The head line's title word: record word 17 -> list -> entry 0 -> item word 8.
int32_t shownTitle(const cVeloHeadLine& head)
{
    // A missing module or a broken link gives -100, which stays distinct from -1, the title word
    // seen before a first title is shown. The second argument of each lookup is one more than the
    // highest word read from it: item[8] asks for 9 words.
    const _vlkMomBase* mom = head.getMom(1);
    if (!mom)
        return -100;
    const VlkMomParamView& view = mom->param();
    const uint32_t* list = view.follow<uint32_t>(17, 2);
    const uint32_t* entries = list ? view.recordAt<uint32_t>(list[1], 1) : nullptr;
    const uint32_t* entry = entries ? view.recordAt<uint32_t>(entries[0], 2) : nullptr;
    const uint32_t* item = entry ? view.recordAt<uint32_t>(entry[1], 9) : nullptr;
    return item ? int32_t(item[8]) : -100;
}

TEST_F(PanelTest, TheHeadLineChangesFor45FramesThenSettlesFor30)
{
    cVeloHeadLine head;
    head.initialize();
    ASSERT_TRUE(head.registered);
    head.setHeadName(3, false);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_CHANGING);
    EXPECT_FLOAT_EQ(head.timer, 45.0f);
    EXPECT_TRUE(head.changing);
    // 44 frames of 1: still changing, the old title shown and the switch word 1.
    for (int i = 0; i < 44; ++i)
        head.tick(1.0f);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_CHANGING);
    EXPECT_EQ(shownTitle(head), -1);
    EXPECT_EQ(head.getMom(0)->param().u32(0), 1u);
    // The 45th tick uses up the timer: 45 less 44 left 1. The state and title number change here
    // and the timer restarts at 30, but the layout's title word is checked one tick later.
    head.tick(1.0f);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_SETTLED);
    EXPECT_FLOAT_EQ(head.timer, 30.0f);
    EXPECT_EQ(head.shownTitleNumber, 3);
    head.tick(1.0f);
    EXPECT_EQ(shownTitle(head), 3);
    EXPECT_EQ(head.getMom(0)->param().u32(0), 0u);
    // With the tick above this makes 30, the whole settling time.
    for (int i = 0; i < 29; ++i)
        head.tick(1.0f);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_IDLE);
    EXPECT_FALSE(head.changing);
    head.destroy();
}

TEST_F(PanelTest, TheSameNameChangesNothingAndAHighlightTurnsAlone)
{
    cVeloHeadLine head;
    head.initialize();
    head.setHeadName(2, false);
    // Changing and settling take 45 + 30 = 75 ticks, so 80 bring the head line back to idle.
    for (int i = 0; i < 80; ++i)
        head.tick(1.0f);
    ASSERT_EQ(head.changeState, cVeloHeadLine::CHANGE_IDLE);
    head.setHeadName(2, false);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_IDLE);
    EXPECT_FALSE(head.changing);

    // The title number is the same, so only the display state moves. The two states are separate,
    // although the turn also sets the timer to 45.
    head.setHeadName(2, true);
    EXPECT_EQ(head.changeState, cVeloHeadLine::CHANGE_IDLE) << "no title change";
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_TURNING_ON);
    EXPECT_FLOAT_EQ(head.timer, 45.0f);
    head.tick(1.0f);
    ASSERT_FALSE(head.swapQueue().empty());
    EXPECT_EQ(head.swapQueue().back(), (cVeloObject::sMomSwap{1, 0, 1})) << "the turning momlist";
    // The tick only queues the momlist switch. onUpdate applies and empties the queue, and a step
    // of 0 adds no time.
    head.onUpdate(0.0f); // the queued switches applied
    EXPECT_TRUE(head.swapQueue().empty());
    // One tick was already taken, so this makes 46, one past the 45-frame turn.
    for (int i = 0; i < 45; ++i)
        head.tick(1.0f);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_HIGHLIGHTED);

    // On and off again within the turn: back to plain when it runs out.
    head.setHeadName(2, false);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_TURNING_OFF);
    head.setHeadName(2, true);
    // The last request wins: the turn already running is not reversed or restarted in the other
    // direction, and it ends on the plain state asked for last.
    head.setHeadName(2, false);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_TURNING_OFF);
    for (int i = 0; i < 46; ++i)
        head.tick(1.0f);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_PLAIN);
    head.destroy();
}

TEST_F(PanelTest, AHighlightOnAndOffWithinTheTurnEndsPlain)
{
    cVeloHeadLine head;
    head.initialize();
    head.setHeadName(-1, true);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_TURNING_ON);
    for (int i = 0; i < 10; ++i)
        head.tick(1.0f);
    // Ten ticks into the turn the request is withdrawn. The turn still runs out, and 10 + 45 = 55
    // ticks are enough for its 45 frames. It then ends plain instead of highlighted, because the
    // latest request decides the outcome.
    head.setHeadName(-1, false);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_TURNING_ON) << "4 stays 4";
    for (int i = 0; i < 45; ++i)
        head.tick(1.0f);
    EXPECT_EQ(head.displayState, cVeloHeadLine::DISPLAY_PLAIN);
    head.destroy();
}

} // namespace
