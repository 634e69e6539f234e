// The screens around the player's card on the generated "S000_Dcard_m" (insert prompt, purchase
// choice with its texts and coin counter, explanation) and the new card's registration screens
// on "S120_card_input_m", loaded in the background by the file manager's readers on the job
// workers: the five screens, the shared cursor, the privacy policy's delayed release and the
// name taken over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/cJobThread.h"
#include "filesystem/ostrel/FileManager.h"
#include "render/objects/cResourceStorage.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloAvatorSelect.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cVeloCardInput.h"
#include "ui/screens/cVeloHomeSelect.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloNameEntry.h"

namespace cardentry_test {

using screentest::GameLayoutScope;
using screentest::Language;
using screentest::packetText;

// Runs the three card screens with the message dialog in place, since starting a purchase also
// starts the operation guide and the tests read its state from that dialog.
class CardEntry : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    void SetUp() override
    {
        // The dialog is created before any operation runs, because guideRunning() and the guide
        // test go straight through the manager's pointer to it.
        cVeloManager::get()->createMessageDialog();
        entry.initialize(VELO_GAMEPATH("S000_Dcard_m"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // screens without checking them again.
        ASSERT_NE(entry.purchase, nullptr);
    }
    std::string purchaseText() const
    {
        return packetText(entry.purchase, cVeloCardEntry::kCODE_PURCHASE_TEXT);
    }
    static bool guideRunning()
    {
        return cVeloManager::get()->messageDialog->isStartOperationGuide();
    }

    // The scope is declared before the screens, so it is destroyed after them and the layout
    // system outlives everything loaded in it.
    GameLayoutScope scope;
    cVeloCardEntry entry;
};

TEST_F(CardEntry, TheThreeScreensStartHiddenOnTheirTrunks)
{
    struct Screen
    {
        const char* name;
        cVeloEffect* effect;
        long trunk;
    };
    // The trunk order is not the order of use: the explanation is on trunk 1 and the purchase
    // choice on trunk 2.
    for (const Screen& s : {Screen{"insert", entry.insert, 0}, Screen{"explanation", entry.explain, 1},
                            Screen{"purchase", entry.purchase, 2}}) {
        ASSERT_NE(s.effect, nullptr) << s.name;
        EXPECT_TRUE(s.effect->loaded) << s.name;
        EXPECT_EQ(s.effect->trunkIndex, s.trunk) << s.name;
        EXPECT_FALSE(s.effect->active || s.effect->visible) << s.name;
    }
    EXPECT_FALSE(entry.isBuy());
    EXPECT_FALSE(entry.explainShown);
}

TEST_F(CardEntry, TheInsertPromptShowsItsThreeLists)
{
    entry.startInsert();
    EXPECT_TRUE(entry.insert->active && entry.insert->visible);
    EXPECT_EQ(entry.insert->currentMomlistId(), 0u);
    entry.cardInsert();
    EXPECT_EQ(entry.insert->currentMomlistId(), 1u);
    entry.skipInsert();
    EXPECT_EQ(entry.insert->currentMomlistId(), 2u);
    // Ending the prompt after a skip switches nothing, so list 2 stays.
    entry.endInsert();
    EXPECT_EQ(entry.insert->currentMomlistId(), 2u);
}

TEST_F(CardEntry, ThePurchaseChoiceSwitchesListsAndPutsThePoolTexts)
{
    // A row gives the operations to run and the state they must end in. Only the end is checked,
    // so the rows for "sb", "sbc" and "sbcd" together follow one path through lists 1, 2 and 4.
    struct Step
    {
        const char* name;
        // A count of -1 makes the card free, which changes the text after buying and the list a
        // decision leads to.
        long coins;   // for startPurchase
        const char* ops; // s start, b buy, c cancel, d decide
        uint32_t list;
        const char* text;
        bool buying;
    };
    // A decision has three outcomes: list 4 without a card, list 3 for a card that costs coins and
    // list 7 for a free one. The count is padded to two places, so 3 coins leave two blanks after
    // "Require" and 12 leave one.
    const Step steps[] = {
        {"start: no card", 3, "s", 0, "Start game play without License Card.", false},
        {"decide at once: the no-card path", 3, "sd", 4, "Start game play without License Card.", false},
        {"buy with coins", 3, "sb", 1, "Require  3 Coin(s) to get New License Card.", true},
        {"buy then decide with coins", 12, "sbd", 3, "Require 12 Coin(s) to get New License Card.", true},
        {"buy a free card", -1, "sb", 1, "Free to get New License Card.", true},
        {"decide a free card", -1, "sbd", 7, "Free to get New License Card.", true},
        {"buy then cancel", 3, "sbc", 2, "Start game play without License Card.", false},
        {"cancel then decide", 3, "sbcd", 4, "Start game play without License Card.", false},
    };
    Language english(false);
    // All rows run on the same screens, and every row begins with 's', so each one also tests that
    // a new start drops the choice made in the row before.
    for (const Step& s : steps) {
        for (const char* op = s.ops; *op; ++op) {
            switch (*op) {
            case 's': entry.startPurchase(s.coins); break;
            case 'b': entry.buyPurchase(); break;
            case 'c': entry.cancelPurchase(); break;
            default: entry.decidePurchase(); break;
            }
        }
        EXPECT_EQ(entry.purchase->currentMomlistId(), s.list) << s.name;
        EXPECT_EQ(purchaseText(), s.text) << s.name;
        EXPECT_EQ(entry.isBuy(), s.buying) << s.name;
        EXPECT_TRUE(entry.purchase->visible) << s.name;
    }
}

TEST_F(CardEntry, TheJapanesePurchaseTextsComeFromThePoolInShiftJis)
{
    Language japanese(true);
    // The price is not in the first text. It appears only once buying is chosen, padded to two
    // places as in English.
    entry.startPurchase(5);
    EXPECT_EQ(purchaseText(), coursetest::sjis("免許証を発行せずにゲームを開始します。"));
    entry.buyPurchase();
    EXPECT_EQ(purchaseText(), coursetest::sjis("免許証発行にはコイン 5枚が必要です。"));
    // Starting again with -1 replaces the price of 5, so buying now gives the text without a coin
    // count.
    entry.startPurchase(-1);
    entry.buyPurchase();
    EXPECT_EQ(purchaseText(), coursetest::sjis("免許証を発行します。"));
}

TEST_F(CardEntry, TheOperationGuideRunsFromTheStartToTheDecision)
{
    EXPECT_FALSE(guideRunning());
    entry.startPurchase(2);
    EXPECT_TRUE(guideRunning());
    entry.buyPurchase();
    EXPECT_TRUE(guideRunning());
    entry.decidePurchase();
    // A decision does not stop the guide at once. It sets a closing time, and the guide counts as
    // running until that time has passed.
    EXPECT_NE(cVeloManager::get()->messageDialog->guideCloseTime, cVeloMessageDialog::kNO_TIME)
        << "closing";
    // The frames carry the clock past the closing time with some margin. The update that follows
    // is where the dialog can act on it.
    GameLayoutScope::frames(cVeloMessageDialog::kCLOSE_MS + 32);
    cVeloManager::get()->messageDialog->update(1.0f);
    EXPECT_FALSE(guideRunning());
}

TEST_F(CardEntry, TheCoinWaitShowsTheCoinsStillNeededNeverBelowZero)
{
    entry.startPurchase(4);
    entry.buyPurchase();
    entry.decidePurchase();
    entry.coinPurchase();
    EXPECT_EQ(entry.purchase->currentMomlistId(), 5u);
    // The module is looked up once and read again after each call, so the checks see the value in
    // the layout and not one kept by the screens.
    const _vlkMomBase* counter = entry.purchase->getMom(cVeloCardEntry::kCODE_COINS);
    ASSERT_NE(counter, nullptr);
    for (long needed : {4L, 1L, 0L}) {
        entry.setCoinPurchase(needed);
        // The parameter is indexed in words of four bytes, so word 18 begins at byte 72.
        EXPECT_EQ(counter->param().s32(18), needed) << "byte 72";
    }
    // More coins than needed would give a negative number, which is shown as 0.
    entry.setCoinPurchase(-3);
    EXPECT_EQ(counter->param().s32(18), 0);
    entry.execPurchase();
    EXPECT_EQ(entry.purchase->currentMomlistId(), 6u);
}

TEST_F(CardEntry, TheExplanationOpensAndClosesOnceWithTheTextsOfTheLanguage)
{
    Language english(false);
    entry.endCardExplain();
    EXPECT_EQ(packetText(entry.explain, 1, 0), "") << "no end without a start";
    entry.startCardExplain();
    EXPECT_TRUE(entry.explain->visible);
    EXPECT_EQ(entry.explain->currentMomlistId(), 0u);
    EXPECT_TRUE(entry.explainShown);
    // One expected line: the module's code, the text slot within it and the words.
    struct Text
    {
        long code, slot;
        const char* text;
    };
    const Text english_texts[] = {
        {1, 0, "If you have an Torvane license, you can save"},
        {1, 1, " the play data below and use it the next time."},
        {2, 0, "Driver Info."},
        {2, 1, "Garage"},
        {2, 2, "Racing Record"},
        {2, 3, "Time Attack"},
        {3, 0, "You can add new cars in addition to your first car and"},
        {3, 1, " save up to 3 cars in your garage."},
    };
    for (const Text& t : english_texts)
        EXPECT_EQ(packetText(entry.explain, t.code, t.slot), t.text) << t.code << "/" << t.slot;
    // A second start neither switches nor puts again.
    entry.explain->swapMomlist(0, 0, 3, 1);
    // List 3 was set by hand as a marker. A start that ran again would switch back to list 0.
    entry.startCardExplain();
    EXPECT_EQ(entry.explain->currentMomlistId(), 3u);
    // The list is put back to 0 so that the switch to 3 made by the end can be seen.
    entry.explain->swapMomlist(0, 0, 0, 1);
    entry.endCardExplain();
    EXPECT_EQ(entry.explain->currentMomlistId(), 3u);
    EXPECT_FALSE(entry.explainShown);
    // The same marker the other way round: an end that ran again would leave list 3 and not 0.
    entry.explain->swapMomlist(0, 0, 0, 1);
    entry.endCardExplain();
    EXPECT_EQ(entry.explain->currentMomlistId(), 0u) << "a second end does nothing";
}

TEST_F(CardEntry, TheJapaneseExplanationPutsTwoLinesOnCodeThree)
{
    // In Japanese only code 3 is written. Codes 1 and 2, which get six lines in English, must stay
    // without a packet text.
    Language japanese(true);
    entry.startCardExplain();
    EXPECT_EQ(packetText(entry.explain, 3, 0),
              coursetest::sjis("車は最初の所持車のほかに追加で購入することができ、"));
    EXPECT_EQ(packetText(entry.explain, 3, 1), coursetest::sjis("ガレージに最大３台分まで保存できます。"));
    EXPECT_EQ(packetText(entry.explain, 1, 0), "") << "the layout keeps its own texts";
    EXPECT_EQ(packetText(entry.explain, 2, 0), "");
}

// Without initialize() the three screen pointers are null, so each operation has to check its
// screen before using it. The explanation must not count as shown either, and destroy() must cope
// with having nothing to release.
TEST(CardEntryUnmade, OperationsBeforeInitializeDoNothing)
{
    GameLayoutScope scope;
    cVeloCardEntry entry;
    entry.startInsert();
    entry.startPurchase(3);
    entry.buyPurchase();
    entry.decidePurchase();
    entry.setCoinPurchase(2);
    entry.startCardExplain();
    EXPECT_EQ(entry.insert, nullptr);
    EXPECT_FALSE(entry.explainShown);
    entry.destroy();
}

// ---- New card ----

class CardInput : public ::testing::Test
{
protected:
    // The file manager and the job threads are both in place before a test asks for a load. The
    // threads are made the global instance before they are started.
    void SetUp() override
    {
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
    }
    void TearDown() override
    {
        // The screens are destroyed by hand, because the member's own destructor would run only
        // after the file manager is gone. The job pointer is cleared next, before the member it
        // points to is destroyed.
        input.destroy();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
    }
    // Frames of the file manager and the loading until the layout is in; the frames, or -1.
    int load(int maxFrames = 3000)
    {
        // Each pass lets the file manager work first and then asks the screens whether the layout
        // is in. The result counts from 1, so a load finished on the first pass still differs from
        // a failure.
        for (int i = 0; i < maxFrames; ++i) {
            files->execute();
            input.updateLoadResource();
            if (input.isCompletedLoad())
                return i + 1;
            // The reading happens on other threads, so the loop gives them time. At 300
            // microseconds a pass, the default limit waits for at least 0.9 seconds.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return -1;
    }
    // Takes the screens through the required order: request, load to the end, then create. It
    // returns nothing because gtest's fatal assertions can only be used in a void function.
    void made()
    {
        ASSERT_EQ(input.requestLoad(), 1);
        ASSERT_GT(load(), 0);
        input.createEffect();
        ASSERT_NE(input.avatar, nullptr);
    }
    // One frame: the clock moved by ms, the screens' update, the layouts'.
    void frame(uint32_t ms = 16)
    {
        // The screens are updated before the clock moves, so an update sees the time the frame
        // began with.
        input.update();
        GameLayoutScope::frame(ms);
    }

    // The scope is declared first and so destroyed last, after the screens and the job threads.
    GameLayoutScope scope;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cVeloCardInput input;
};

TEST_F(CardInput, TheLayoutLoadsOnceAndTheFiveScreensStartHiddenOnIt)
{
    EXPECT_FALSE(input.isCompletedLoad());
    // Calling this too early is harmless: it makes nothing and does not stop the later call from
    // making the screens.
    input.createEffect();
    EXPECT_EQ(input.avatar, nullptr) << "nothing before the layout is in";
    ASSERT_EQ(input.requestLoad(), 1);
    // The storage pointer is kept to show that a second request returns 0 and neither replaces the
    // storage nor adds a second resource.
    cResourceStorage* storage = input.storage;
    EXPECT_EQ(input.requestLoad(), 0);
    EXPECT_EQ(input.storage, storage);
    EXPECT_EQ(storage->getResourceNumber(), 1u);
    ASSERT_GT(load(), 0);
    input.createEffect();
    // All five screens must run on this one data instance, each on its own trunk, so the layout is
    // loaded a single time.
    VlkDataInst* inst = storage->getVlkDataInst(VELO_GAMEPATH("S120_card_input_m"));
    ASSERT_NE(inst, nullptr);
    struct Screen
    {
        const char* name;
        cRawVeloEffect* effect;
        long trunk;
    };
    const Screen screens[] = {{"avatar", input.avatar, 1},     {"keyboard", input.nameEntry, 0},
                              {"home panel", input.home, 2},   {"home list", input.homeList, 3},
                              {"privacy", input.privacy, 4}};
    for (const Screen& s : screens) {
        ASSERT_NE(s.effect, nullptr) << s.name;
        EXPECT_EQ(s.effect->getDataInst(), inst) << s.name;
        EXPECT_EQ(s.effect->trunkIndex, s.trunk) << s.name;
        EXPECT_TRUE(s.effect->loaded) << s.name;
        EXPECT_FALSE(s.effect->active || s.effect->visible) << s.name;
    }
    EXPECT_EQ(input.home->place, cVeloHomeSelect::kPLACE_FIRST);
}

TEST_F(CardInput, AMissingLayoutMakesNoScreens)
{
    // The file is removed before the request, by a path relative to the working directory. The
    // result is checked because the test proves nothing if the file was never there.
    ASSERT_EQ(unlink("data/VELOTRA/JP/S120_card_input_m.vld"), 0);
    ASSERT_EQ(input.requestLoad(), 1);
    // A failed read also ends the load. Otherwise the loop would run out and return -1, and a
    // caller waiting for completion would never go on.
    ASSERT_GT(load(400), 0) << "the storage completes on the failure";
    input.createEffect();
    EXPECT_EQ(input.avatar, nullptr);
    // The storage is complete but no screens were made, so these calls meet null screens. They do
    // nothing, or give -1 and an empty name.
    input.startAvator();
    input.setCursor(3);
    input.update();
    EXPECT_EQ(input.execNameEntry(), -1);
    EXPECT_STREQ(input.getEnteredName(), "");
}

TEST_F(CardInput, OneCursorServesTheAvatarAndHomeScreens)
{
    made();
    input.startAvator();
    EXPECT_TRUE(input.avatar->visible);
    // One call reaches the avatar screen, the home panel and the home list, although only the
    // avatar screen has been started.
    input.setCursor(1);
    EXPECT_EQ(input.avatar->cursor, 1);
    EXPECT_EQ(input.avatar->currentMomlistId(), 1u);
    EXPECT_EQ(input.home->area, 1);
    EXPECT_EQ(input.homeList->cursor, 1);
    input.decideAvator();
    EXPECT_EQ(input.avatar->currentMomlistId(), 4u);
    input.endAvator();
    EXPECT_FALSE(input.avatar->visible);

    input.startHomeSelect();
    EXPECT_TRUE(input.home->visible && input.homeList->visible);
    // The shared field is written without setCursor(), so the screens learn of it only from the
    // next update.
    input.cursor = 20; // the update passes it on
    frame();
    EXPECT_EQ(input.home->area, 20);
    EXPECT_EQ(input.homeList->cursor, 20);
    // The list moves under the cursor: entries 12 and 20 are both drawn on row 6, while entry 45
    // further down is on row 11.
    EXPECT_EQ(coursetest::pushed(*input.homeList, cVeloHomeMenu::kCODE_LIST, 6), 20) << "row 6";
    EXPECT_EQ(coursetest::pushed(*input.home, cVeloHomeSelect::kCODE_NAME), 20);
    EXPECT_EQ(input.privacy->cursor, 0) << "the privacy policy's list never moves";

    // No frame is run between this and the checks, so the decision itself must bring the name and
    // the list up to entry 45.
    input.setCursor(45);
    input.decideHomeSelect();
    EXPECT_EQ(input.home->currentMomlistId(), 1u);
    EXPECT_EQ(coursetest::branchMomlist(*input.homeList, 1), 1);
    EXPECT_EQ(coursetest::pushed(*input.home, cVeloHomeSelect::kCODE_NAME), 45) << "ticked at once";
    EXPECT_EQ(coursetest::pushed(*input.homeList, cVeloHomeMenu::kCODE_LIST, 11), 45);
    input.endHomeSelect();
    EXPECT_FALSE(input.home->visible || input.homeList->visible);
}

// The privacy policy is the home list's kind on trunk 4, which has neither the list (3) nor
// the highlight (4): its per-frame writes take effect only where its trunk has the codes, so
// they are no setter misses, while the home list on trunk 3 still writes both.
TEST_F(CardInput, ThePrivacyPolicyWritesOnlyTheCodesItsTrunkHas)
{
    made();
    EXPECT_FALSE(input.privacy->holds(cVeloHomeMenu::kCODE_LIST));
    EXPECT_FALSE(input.privacy->holds(cVeloHomeMenu::kCODE_HIGHLIGHT));
    EXPECT_TRUE(input.homeList->holds(cVeloHomeMenu::kCODE_LIST));
    EXPECT_TRUE(input.homeList->holds(cVeloHomeMenu::kCODE_HIGHLIGHT));
    // The miss count is a running total, so it is compared with its value here and not with zero.
    const long misses = cVeloEffect::getSetterMissCount();
    // All three kinds of screen are started together, so the frames below update the privacy
    // policy beside the home list that shares its code.
    input.startAvator();
    input.startPrivacyPolicy();
    input.startHomeSelect();
    input.cursor = 12;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), misses);
    EXPECT_EQ(coursetest::pushed(*input.homeList, cVeloHomeMenu::kCODE_LIST, 6), 12) << "row 6";
}

TEST_F(CardInput, ThePrivacyPolicyIsReleasedOnTheFirstUpdateMoreThan500msAfterItsEnd)
{
    made();
    input.startPrivacyPolicy();
    EXPECT_TRUE(input.privacy->visible);
    frame();
    // The time is read before the end is requested and no frame comes between, so the deadline
    // must be exactly 500 ms after it.
    const int32_t ended = cTimer::now();
    input.endPrivacyPolicy();
    EXPECT_EQ(input.privacy->currentMomlistId(), 3u);
    EXPECT_EQ(input.privacyDeadline, ended + 500);
    // The clock takes an absolute time, so the step is added to the current one. update() is
    // called directly because frame() would move the clock a further 16 ms and miss the exact
    // limit.
    cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 500u);
    input.update();
    ASSERT_NE(input.privacy, nullptr) << "still drawn at 500 ms";
    // One more millisecond makes it 501, past the deadline. The release needs the time to be
    // greater than the deadline, not equal to it.
    cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 1u);
    input.update();
    EXPECT_EQ(input.privacy, nullptr);
    EXPECT_EQ(input.privacyDeadline, cVeloCardInput::kNO_DEADLINE);
    // An ordinary frame must also work once the privacy screen has been released.
    frame();
    input.startPrivacyPolicy(); // released: nothing to show
    // With no screen left the end must not set a new deadline, or a later update would try to
    // release it again.
    input.endPrivacyPolicy();
    EXPECT_EQ(input.privacyDeadline, cVeloCardInput::kNO_DEADLINE);
}

TEST_F(CardInput, TheKeyboardIsReachedThroughTheScreensAndTakesANameOnWholeCharacters)
{
    made();
    input.startNameEntry();
    EXPECT_TRUE(input.nameEntry->visible);
    // The keyboard has only just been started, so there is no result yet and -1 is returned, as
    // when there is no keyboard at all.
    EXPECT_EQ(input.execNameEntry(), -1);
    EXPECT_FALSE(input.isPauseTime());
    input.setTimeup();
    EXPECT_TRUE(input.nameEntry->timeUp);
    struct Name
    {
        const char* name;
        std::string text;
        std::string kept;
    };
    // Each of the eight full-width letters takes two bytes in Shift-JIS.
    const std::string fullWidth = coursetest::sjis("ＡＢＣＤＥＦＧＨ"); // 16 bytes
    // The limit is 15 bytes. The Latin name is cut to 15 letters, but in the full-width name byte
    // 15 is the first half of the eighth letter, so the cut falls back to 14 bytes, seven whole
    // letters.
    const Name names[] = {
        {"short", "ABC", "ABC"},
        {"latin cut at 15", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
        {"a pair never split", fullWidth, fullWidth.substr(0, 14)},
    };
    // Taking over a name must leave the length of what was typed unchanged, so it is noted here
    // and compared after each name.
    const int32_t typed = input.nameEntry->length;
    for (const Name& n : names) {
        input.setName(n.text.c_str());
        EXPECT_EQ(std::string(input.getEnteredName()), n.kept) << n.name;
        EXPECT_EQ(input.nameEntry->length, typed) << n.name;
    }
    input.endNameEntry();
    EXPECT_FALSE(input.nameEntry->visible);
}

} // namespace cardentry_test
