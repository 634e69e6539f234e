// The message, error and card dialogs on the game's generated layouts: each kind on its trunk
// with its texts, the choice and its momlists, the grey-out layer, the operation guide, the
// closes 500 ms after end, the cuts of long texts, the error number.
#include <gtest/gtest.h>

#include <string>

#include "player/sErrorMsg.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packetText;



// Drives one manager-owned message dialog through set, start, choice and end, reading the state
// back from the effects it plays. The dialog effect's trunk is the kind and its momlist is the
// phase: 0 open, 1 yes, 2 no, 3 or 4 closing. Closes are timed, so a test must run frames before
// isEnd or the guide's state changes. The error and card dialogs below come from their own create
// functions and must be handed back to the matching dispose function.
class MessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(cVeloManager::get(), nullptr);
        cVeloManager::get()->createMessageDialog();
        dialog = cVeloManager::get()->messageDialog;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { cVeloManager::get()->disposeMessageDialog(); }

    // Declared first and torn down after TearDown has disposed the dialog, so the layouts outlast
    // the effects that play them.
    GameLayoutScope scope;
    cVeloMessageDialog* dialog = nullptr;
};

// One row per kind: which modules of its layout carry text. A module without text must read back
// as an empty string, so the rows also check that nothing is written where it does not belong.
struct KindCase
{
    int32_t kind;
    bool titleInModule1;
    bool line1InModule2;  // a text module
    bool linesInArray2;   // a text-array module
};

TEST_F(MessageDialogTest, EveryKindOpensOnItsTrunkWithItsTexts)
{
    const KindCase cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, true, false, false},
        {3, true, true, false},  {4, true, true, false},  {5, true, false, true},
        {6, true, false, true},  {7, true, false, false}, {8, true, false, true},
        {9, false, false, false}, {10, true, false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const std::string title = "Title " + std::to_string(c.kind);
        // No end is called between kinds, so from the second row on, set and start also replace a
        // dialog that is still open.
        dialog->set(c.kind, false, title.c_str(), "one", "two", "three");
        dialog->start();
        cVeloEffect* effect = dialog->dialog;
        ASSERT_TRUE(effect->registered);
        EXPECT_EQ(effect->trunkIndex, c.kind);
        EXPECT_EQ(effect->currentMomlistId(), 0u);
        EXPECT_TRUE(dialog->isStart());
        // Kind 9 has no text at all: the title and lines passed to set leave modules 1 and 2
        // empty. It is also the trunk that the grey-out layer plays.
        EXPECT_EQ(packetText(effect, 1), c.titleInModule1 ? title : "");
        // A text and the first line of a text array are both the code's first text.
        EXPECT_EQ(packetText(effect, 2), c.line1InModule2 || c.linesInArray2 ? "one" : "");
        EXPECT_EQ(packetText(effect, 2, 1), c.linesInArray2 ? "two" : "");
        EXPECT_EQ(packetText(effect, 2, 2), c.linesInArray2 ? "three" : "");
        GameLayoutScope::frame();
    }
}

TEST_F(MessageDialogTest, EndClosesTheDialogFiveHundredMillisecondsLater)
{
    dialog->set(2, false, "Initializing ...", nullptr, nullptr, nullptr);
    dialog->start();
    GameLayoutScope::frame();
    // Taken before end, because the 500 ms are counted from that call.
    const int32_t ended = cTimer::now();
    dialog->end();
    EXPECT_TRUE(dialog->ending);
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 3u) << "the closing momlist";
    EXPECT_EQ(packetText(dialog->dialog, 1), "Initializing ...") << "the texts are put again";
    // Stepping one frame at a time pins the lower bound: the dialog must still be open at the
    // first frame at or past 480 ms. The 48 ms that follow carry the clock to about 528, past the
    // 500 of the close.
    while (cTimer::now() - ended < 480) {
        GameLayoutScope::frame();
        ASSERT_FALSE(dialog->isEnd()) << "closed early, at " << cTimer::now() - ended << " ms";
    }
    GameLayoutScope::frames(48);
    EXPECT_TRUE(dialog->isEnd());
    EXPECT_FALSE(dialog->dialog->registered) << "the effect stops with the close";
}

TEST_F(MessageDialogTest, AYesNoDialogClosesOnTheMomlistOfTheChoice)
{
    dialog->set(6, true, "Save?", "a", "b", "c");
    dialog->start();
    ASSERT_TRUE(dialog->greyOut->registered);
    EXPECT_EQ(dialog->greyOut->trunkIndex, 9);
    EXPECT_TRUE(dialog->isStartOperationGuide());
    // The choice selects the list at once, 2 for no and 1 for yes, and end then closes on the list
    // two higher. So no goes 2 to 4 and yes goes 1 to 3, with the grey-out layer on the same
    // closing list.
    dialog->setNo();
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 2u);
    EXPECT_FALSE(dialog->isYes());
    dialog->end();
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 4u);
    EXPECT_EQ(dialog->greyOut->currentMomlistId(), 4u);
    GameLayoutScope::frames(520);
    EXPECT_FALSE(dialog->greyOut->registered);
    EXPECT_FALSE(dialog->isStartOperationGuide()) << "end closes the guide 500 ms later too";

    dialog->set(7, true, "Go on?", nullptr, nullptr, nullptr);
    dialog->start();
    // Neither set nor start resets the choice, so a caller that needs a certain default must call
    // setYes or setNo itself.
    EXPECT_FALSE(dialog->isYes()) << "the choice stays from the dialog before";
    dialog->setYes();
    dialog->setLeft(); // from yes to no
    EXPECT_FALSE(dialog->isYes());
    dialog->setRight(); // and back
    EXPECT_TRUE(dialog->isYes());
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 1u);
    dialog->end();
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 3u);
    EXPECT_EQ(dialog->greyOut->currentMomlistId(), 3u);
}

TEST_F(MessageDialogTest, TheChoiceOfANoticeChangesNoLayout)
{
    dialog->set(3, false, "Notice", "line", nullptr, nullptr);
    dialog->start();
    // Kind 3 offers no choice: the flag behind isYes changes, yet the layout stays on list 0.
    dialog->setNo();
    EXPECT_FALSE(dialog->isYes());
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 0u);
    // The grey-out layer is not wanted.
    EXPECT_FALSE(dialog->greyOut->registered);
}

TEST_F(MessageDialogTest, EndOfAClosedDialogOrOfTheGreyOutKindChangesNothing)
{
    // With nothing started, end must leave both the ending flag and the close time untouched;
    // otherwise a stale close could hit the next dialog.
    dialog->end();
    EXPECT_FALSE(dialog->ending);
    EXPECT_EQ(dialog->dialogCloseTime, cVeloMessageDialog::kNO_TIME);
    dialog->set(9, false, nullptr, nullptr, nullptr, nullptr);
    dialog->start();
    dialog->end();
    EXPECT_FALSE(dialog->ending);
    EXPECT_EQ(dialog->dialog->currentMomlistId(), 0u);
    // 600 ms is longer than the 500 ms close delay, so a close that had been scheduled by mistake
    // would show here.
    GameLayoutScope::frames(600);
    EXPECT_TRUE(dialog->isStart()) << "kind 9 stays open";
}

TEST_F(MessageDialogTest, ANoticeAfterAYesNoDialogClosesItsGuide)
{
    // The guide comes with the yes/no kind and not with the grey-out layer, which is refused here
    // by the false argument.
    dialog->set(6, false, "Q", nullptr, nullptr, nullptr);
    dialog->start();
    ASSERT_TRUE(dialog->isStartOperationGuide());
    dialog->set(4, false, "Notice", "line", nullptr, nullptr);
    dialog->start();
    // Starting the notice only begins the guide's close: list 3 plays while the guide still counts
    // as started, and it goes after the 500 ms.
    EXPECT_EQ(dialog->guide->currentMomlistId(), 3u);
    EXPECT_TRUE(dialog->isStartOperationGuide());
    GameLayoutScope::frames(520);
    EXPECT_FALSE(dialog->isStartOperationGuide());
}

TEST_F(MessageDialogTest, AGuideWantedAgainDropsItsPendingClose)
{
    dialog->startOperationGuide();
    dialog->endOperationGuide();
    ASSERT_NE(dialog->guideCloseTime, cVeloMessageDialog::kNO_TIME);
    // The second start has to clear the close time as well as replay list 0. If the old time
    // stayed, the guide would vanish within the 600 ms that follow.
    dialog->startOperationGuide();
    EXPECT_EQ(dialog->guideCloseTime, cVeloMessageDialog::kNO_TIME);
    EXPECT_EQ(dialog->guide->currentMomlistId(), 0u);
    GameLayoutScope::frames(600);
    EXPECT_TRUE(dialog->isStartOperationGuide());
    dialog->destroyOperationGuide();
    EXPECT_FALSE(dialog->isStartOperationGuide());
}

TEST_F(MessageDialogTest, LongTextsAreCutTo255BytesOnWholeCharacters)
{
    const std::string ascii(300, 'x');
    dialog->set(0, false, ascii.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(dialog->title), std::string(255, 'x'));
    // 127 two-byte characters fill 254 bytes; the 128th would end on a lone lead byte.
    std::string sjis;
    // 140 characters of two bytes make 280 bytes, so the 255-byte limit is sure to fall inside the
    // text.
    for (int i = 0; i < 140; ++i)
        sjis += "\x82\xa0";
    dialog->setTitle(sjis.c_str());
    EXPECT_EQ(std::string(dialog->title).size(), 254u);
    // A null line becomes an empty text and keeps its place, so "b" stays in the second line and
    // does not move up.
    dialog->setMessage(nullptr, "b", nullptr);
    EXPECT_EQ(std::string(dialog->message1), "");
    EXPECT_EQ(std::string(dialog->message2), "b");
}

TEST_F(MessageDialogTest, ARecordTakesTheTextsOfTheLanguage)
{
    // Kind 5 with the grey-out wanted, then the Japanese texts and the English ones, each as title
    // first and lines after. The English title is null to show that it does not fall back to the
    // Japanese one.
    const sDialogMsg message = {5, 1, {"日本", "一", "二", "三", nullptr, nullptr},
                                {nullptr, "one", "two", "three", nullptr, nullptr}};
    {
        // The language is read when set is called, so the same record gives other texts in the
        // next block.
        screentest::Language english(false);
        dialog->set(message);
        EXPECT_EQ(std::string(dialog->title), "") << "a null English title is empty";
        EXPECT_EQ(std::string(dialog->message3), "three");
    }
    {
        screentest::Language japanese(true);
        dialog->set(message);
        EXPECT_EQ(std::string(dialog->title), "日本");
    }
    EXPECT_EQ(dialog->kind, 5);
    EXPECT_TRUE(dialog->greyOutWanted);
}

TEST_F(MessageDialogTest, DestroyClosesEverythingAtOnce)
{
    dialog->set(6, true, "Q", nullptr, nullptr, nullptr);
    dialog->start();
    // No frame runs between destroy and the checks, which shows that it skips the closing lists
    // and the 500 ms wait of end.
    dialog->destroy();
    EXPECT_TRUE(dialog->isEnd());
    EXPECT_FALSE(dialog->dialog->registered);
    EXPECT_FALSE(dialog->greyOut->registered);
    EXPECT_FALSE(dialog->isStartOperationGuide());
}

class ErrorDialogTest : public ::testing::Test
{
protected:
    GameLayoutScope scope;
};

TEST_F(ErrorDialogTest, ShowsTheNumberInThreeDigitsAndEndsHalfASecondAfterStop)
{
    cVeloErrorDialog* error = createErrorDialog();
    ASSERT_TRUE(error->registered);
    // Creating the dialog registers it but leaves it hidden; only start makes it visible.
    EXPECT_FALSE(error->visible);
    error->set(7, "Card error", "line 1", nullptr, "line 3");
    error->start();
    EXPECT_TRUE(error->visible);
    EXPECT_EQ(packetText(error, 1, 0), "Card error");
    EXPECT_EQ(packetText(error, 2, 0), "ERROR: 007");
    EXPECT_EQ(packetText(error, 3, 0), "line 1");
    EXPECT_EQ(packetText(error, 3, 1), " ") << "a missing text shows a blank";
    EXPECT_EQ(packetText(error, 3, 2), "line 3");
    EXPECT_FALSE(error->isFadingOut());

    GameLayoutScope::frame();
    error->stop();
    EXPECT_EQ(error->currentMomlistId(), 3u);
    EXPECT_FALSE(error->isEnd());
    // 496 ms is just short of the limit, and the next 32 bring the total to 528, so the two checks
    // bracket the 500 ms.
    GameLayoutScope::frames(496);
    EXPECT_FALSE(error->isEnd()) << "500 ms have not passed";
    GameLayoutScope::frames(32);
    EXPECT_TRUE(error->isEnd());

    // Zero and negative numbers mean no number, so the line is a blank and not "ERROR: 000".
    // setparam puts the texts without a new start.
    for (long number : {0L, -1L}) {
        error->set(number, "t", nullptr, nullptr, nullptr);
        error->setparam();
        EXPECT_EQ(packetText(error, 2, 0), " ") << "number " << number;
    }
    disposeErrorDialog(error);
    // Disposing null must be harmless.
    disposeErrorDialog(nullptr);
}

TEST_F(ErrorDialogTest, TheCardDialogShowsItsModeAndItsLines)
{
    cVeloCardDialog* card = createCardDialog();
    ASSERT_TRUE(card->registered);
    EXPECT_EQ(card->trunkIndex, 8);
    EXPECT_FALSE(card->visible);
    card->set(2, "Renewal", "l1", nullptr, "l3", "l4", "l5");
    // True shows the lines and false blanks them. The mode given to set, here 2, picks the pattern
    // of module 3, and the null second line shows as a blank in its own row.
    card->setparam(true);
    EXPECT_EQ(card->getPatternList(3, 0), 2);
    EXPECT_EQ(packetText(card, 1), "Renewal");
    EXPECT_EQ(packetText(card, 2, 1), " ");
    EXPECT_EQ(packetText(card, 2, 4), "l5");
    card->setparam(false);
    EXPECT_EQ(packetText(card, 2, 0), " ");
    disposeCardDialog(card);
}

} // namespace
