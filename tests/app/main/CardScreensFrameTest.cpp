// The card entry and new-card screens, the mode choice and the name keyboard in the real
// application frame: the screens made on the generated layouts (the new card's loaded in the
// background through a resource storage on the job workers while frames run), driven with the
// calls the entry and new-card sequences make, the keys typed on the newly-pressed word of the
// keyboard's frame, and what each screen shows read back from the window: the list markers of
// the lists chosen; the text modules hold the texts put.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloAvatorSelect.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cVeloCardInput.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloHomeSelect.h"
#include "ui/screens/cVeloNameEntry.h"

namespace {

using realframe::shownFrame;

constexpr const char* kCARD_STEM = "S000_Dcard_m";
constexpr const char* kINPUT_STEM = "S120_card_input_m";

class CardScreensFrameTest : public realframe::RealFrameTest
{
protected:

    void SetUp() override
    {
        RealFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        machine = cSystem::_pInstance;
        ASSERT_NE(machine, nullptr);
        savedLanguage = machine->_config._nLanguage;
        machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    }
    void TearDown() override
    {
        input.destroy();
        entry.destroy();
        if (machine)
            machine->_config._nLanguage = savedLanguage;
        RealFrameTest::TearDown();
    }

    // Frames until the condition holds (the job workers read between them); whether it did.
    template <class Ready>
    bool framesUntil(Ready ready, int maxFrames = 1500)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (ready())
                return true;
            frames(16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return ready();
    }
    // The new-card screens made as the sequence makes them: the layout requested, its loading
    // stepped every frame, the screens made once it is in; the update runs every frame after.
    void makeCardInput()
    {
        ASSERT_EQ(input.requestLoad(), 1);
        afterRun = [this] {
            if (!input.isCompletedLoad())
                input.updateLoadResource();
            else
                input.update();
        };
        ASSERT_TRUE(framesUntil([this] { return input.isCompletedLoad(); }));
        input.createEffect();
        ASSERT_NE(input.avatar, nullptr);
        frames(32);
    }
    // One frame of the keyboard on a newly-pressed word of the user-interface input, as its
    // tick takes it, then frames of the application.
    void press(uint32_t keys)
    {
        input.nameEntry->frame(keys, false);
        frames(32);
    }
    // Whether the frame shows exactly that list among the lists of the stem's leaf.
    static void showsOnly(const std::vector<uint32_t>& frame, const char* stem, uint32_t trunk,
                          uint32_t branch, std::initializer_list<uint32_t> lists, uint32_t shown)
    {
        for (uint32_t list : lists)
            EXPECT_EQ(shows(frame, stem, trunk, branch, 0, list), list == shown)
                << stem << " trunk " << trunk << " list " << list << ", " << shown << " wanted";
    }

    cSystem* machine = nullptr;
    int32_t savedLanguage = 0;
    cVeloCardEntry entry;
    cVeloCardInput input;
};

// The insert prompt and the purchase choice show the list of each call of the entry and new-card
// sequences, and the purchase screen's text module holds the pool's text of each.
TEST_F(CardScreensFrameTest, TheCardEntryScreensShowTheListOfEachStepAndThePurchaseText)
{
    entry.initialize(VELO_GAMEPATH(kCARD_STEM));
    frames(32);
    EXPECT_FALSE(shows(shownFrame(), kCARD_STEM, 0, 0, 0, 0)) << "hidden until its step";
    const std::initializer_list<uint32_t> insertLists = {0, 1, 2};
    entry.startInsert();
    frames(32);
    showsOnly(frameWithout({entry.purchase, entry.explain}), kCARD_STEM, 0, 0, insertLists, 0);
    entry.cardInsert();
    frames(32);
    showsOnly(frameWithout({entry.purchase, entry.explain}), kCARD_STEM, 0, 0, insertLists, 1);
    entry.skipInsert();
    frames(32);
    showsOnly(frameWithout({entry.purchase, entry.explain}), kCARD_STEM, 0, 0, insertLists, 2);
    select_screen::hide(*entry.insert);

    const std::initializer_list<uint32_t> purchaseLists = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Step
    {
        const char* name;
        void (cVeloCardEntry::*call)();
        uint32_t list;
        const char* text;
    };
    const Step steps[] = {
        {"buy", &cVeloCardEntry::buyPurchase, 1, "Require  3 Coin(s) to get New License Card."},
        {"cancel", &cVeloCardEntry::cancelPurchase, 2, "Start game play without License Card."},
        {"buy again", &cVeloCardEntry::buyPurchase, 1, "Require  3 Coin(s) to get New License Card."},
        {"decide", &cVeloCardEntry::decidePurchase, 3, "Require  3 Coin(s) to get New License Card."},
        // A bare list switch clears what was pushed: the coin wait's lists put no text.
        {"coins", &cVeloCardEntry::coinPurchase, 5, ""},
        {"paid", &cVeloCardEntry::execPurchase, 6, ""},
    };
    entry.startPurchase(3);
    frames(32);
    showsOnly(frameWithout({entry.insert, entry.explain}), kCARD_STEM, 2, 0, purchaseLists, 0);
    const auto moduleText = [this] {
        const auto* text = static_cast<const cVlmOlfLaidText*>(entry.purchase->getMomOfKind(
            cVeloCardEntry::kCODE_PURCHASE_TEXT, cVeloEffect::kID_OLF_DRAW_EX));
        return text ? std::string(text->text) : std::string("(no module)");
    };
    EXPECT_EQ(moduleText(), "Start game play without License Card.");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (entry.*s.call)();
        frames(32);
        showsOnly(frameWithout({entry.insert, entry.explain}), kCARD_STEM, 2, 0, purchaseLists, s.list);
        EXPECT_EQ(moduleText(), s.text) << "the text module of the list shown";
    }
    entry.destroy();
    frames(32);
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list : purchaseLists)
        EXPECT_FALSE(shows(frame, kCARD_STEM, 2, 0, 0, list)) << "released, list " << list;
}

// The new card's layout loads in the background while frames run; the avatar choice shows its
// lists as the cursor moves, the privacy policy beside it shows until 500 ms after its end and
// is gone after, and the home list shows its rows under the cursor.
TEST_F(CardScreensFrameTest, TheNewCardScreensLoadInTheFrameAndShowTheirLists)
{
    makeCardInput();
    EXPECT_FALSE(shows(shownFrame(), kINPUT_STEM, 1, 0, 0, 0)) << "hidden until its step";
    const std::initializer_list<uint32_t> avatarLists = {0, 1, 2, 3, 4};
    input.startAvator();
    input.startPrivacyPolicy();
    frames(32);
    showsOnly(frameWithout({input.privacy}), kINPUT_STEM, 1, 0, avatarLists, 0);
    EXPECT_TRUE(shows(frameWithout({input.avatar}), kINPUT_STEM, 4, 0, 0, 0)) << "the privacy policy";
    struct Move
    {
        long cursor;
        uint32_t list;
    };
    for (const Move& m : {Move{1, 1}, Move{0, 2}, Move{1, 1}}) {
        input.setCursor(m.cursor);
        frames(32);
        showsOnly(frameWithout({input.privacy}), kINPUT_STEM, 1, 0, avatarLists, m.list);
    }
    input.decideAvator();
    frames(32);
    showsOnly(frameWithout({input.privacy}), kINPUT_STEM, 1, 0, avatarLists, 4);
    input.endAvator();
    frames(32);
    showsOnly(frameWithout({input.privacy}), kINPUT_STEM, 1, 0, avatarLists, 99);

    // The home step with the privacy policy still up; the list's rows in the frame.
    input.setCursor(20);
    input.startHomeSelect();
    frames(32);
    EXPECT_TRUE(shows(frameWithout({input.privacy, input.home}), kINPUT_STEM, 3, 0, 0, 0));
    input.decideHomeSelect();
    frames(32);
    EXPECT_EQ(input.home->currentMomlistId(), 1u);
    EXPECT_TRUE(shows(frameWithout({input.privacy, input.homeList}), kINPUT_STEM, 2, 0, 0, 1))
        << "the panel's decided list";
    input.endHomeSelect();

    const int32_t ended = cTimer::now();
    input.endPrivacyPolicy();
    frames(32);
    EXPECT_TRUE(shows(shownFrame(), kINPUT_STEM, 4, 0, 0, 3)) << "its closing list";
    while (cTimer::now() - ended < 480)
        frames(16);
    EXPECT_TRUE(shows(shownFrame(), kINPUT_STEM, 4, 0, 0, 3)) << "still up within 500 ms";
    while (cTimer::now() - ended <= 500)
        frames(16);
    frames(16);
    EXPECT_EQ(input.privacy, nullptr) << "released";
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list : {0u, 3u})
        EXPECT_FALSE(shows(frame, kINPUT_STEM, 4, 0, 0, list)) << "gone, list " << list;
}

// The name keyboard in the frame: the decide key types the cell under the cursor, the right key
// moves it, the six name slots' text modules hold the slot texts, and deciding on the end key
// takes the name typed after its hold.
TEST_F(CardScreensFrameTest, TheKeyboardTakesTheNameTyped)
{
    makeCardInput();
    input.startNameEntry();
    frames(32);
    cVeloNameEntry* keyboard = input.nameEntry;
    ASSERT_EQ(keyboard->columns, cVeloNameEntry::kCOLUMNS_EN) << "an English keyboard";
    EXPECT_TRUE(shows(frameWithout({input.privacy}), kINPUT_STEM, 0, 0, 0, 0));
    using K = cVeloNameEntry;
    press(K::KEY_DECIDE);
    EXPECT_EQ(keyboard->length, 1);
    press(K::KEY_RIGHT);
    EXPECT_EQ(keyboard->cursorColumn, 1);
    press(K::KEY_DECIDE);
    press(K::KEY_RIGHT);
    press(K::KEY_RIGHT);
    press(K::KEY_DECIDE);
    ASSERT_EQ(keyboard->length, 3);
    const std::string typed = select_screen::sjis("ＡＢＤ");
    EXPECT_EQ(std::string(keyboard->entered), typed);

    // The candidate's slot blinks; held steady, the frames' slot texts are the slots' own.
    keyboard->blink[3] = -1;
    frames(32);
    for (int32_t i = 0; i < cVeloNameEntry::kSLOTS; ++i) {
        const auto* slot = static_cast<const cVlmOlfLaidText*>(
            keyboard->getMomOfKind(cVeloNameEntry::CODE_SLOT0 + i, cVeloEffect::kID_OLF_DRAW_EX));
        ASSERT_NE(slot, nullptr) << i;
        char text[96];
        keyboard->slotText(i, text, int32_t(sizeof text));
        EXPECT_STREQ(slot->text, text) << "slot " << i;
        if (i < 3) {
            EXPECT_NE(std::string(text).find(typed.substr(size_t(i) * 2, 2)), std::string::npos) << i;
        } else if (i > 3) {
            EXPECT_STREQ(text, " ") << i;
        }
    }

    keyboard->cursorColumn = keyboard->columns - 1;
    keyboard->cursorRow = cVeloNameEntry::kROWS - 1;
    press(K::KEY_DECIDE);
    ASSERT_TRUE(framesUntil([&] { return input.execNameEntry() == cVeloNameEntry::kFINISHED; }));
    EXPECT_EQ(std::string(input.getEnteredName()), typed) << "the name typed is the one taken";
    input.endNameEntry();
    frames(32);
    EXPECT_FALSE(shows(frameWithout({input.privacy}), kINPUT_STEM, 0, 0, 0, 0)) << "hidden at its end";
}

// The mode choice's panel shows the list of the mode at the cursor, then its decided list.
TEST_F(CardScreensFrameTest, TheModeChoiceShowsTheListOfTheModeAtTheCursor)
{
    constexpr const char* kMODE_STEM = "S220_mode_m";
    selecttest::HeldLayout layout(kMODE_STEM);
    cVeloGameMode mode;
    mode.initialize(layout.inst());
    ASSERT_NE(mode.panel, nullptr);
    mode.baseSingleSelect();
    mode.start();
    const std::initializer_list<uint32_t> lists = {0, 1, 2, 3, 4};
    for (long cursor = 0; cursor < 4; ++cursor) {
        mode.setCursor(cursor);
        frames(32);
        showsOnly(frameWithout({mode.description}), kMODE_STEM, 0, 0, lists, uint32_t(cursor));
    }
    mode.decide();
    frames(32);
    showsOnly(frameWithout({mode.description}), kMODE_STEM, 0, 0, lists, 4);
    mode.destroy();
    frames(32);
    const std::vector<uint32_t> frame = shownFrame();
    for (uint32_t list : lists)
        EXPECT_FALSE(shows(frame, kMODE_STEM, 0, 0, 0, list)) << "released, list " << list;
}

} // namespace
