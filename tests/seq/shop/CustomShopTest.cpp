/*
 * Plays visits to the custom shop and checks points, fitted parts, dialogs, sounds, timing and the
 * 3D preview. ShopRun builds a small car database and a session with one car, installs its ui and
 * session as the global instances, and steps the sequence one frame at a time: clock first, then
 * keys, then tick and update. A test opens the shop, presses keys for single frames, reads the
 * sequence's fields between them and lets runOut() play on to the end. The global instances and
 * cTimer are shared by the whole process, so one ShopRun should be alive at a time. Where a test
 * also sets up the pack manager or the camera interface, the run sits in an inner scope that ends
 * before these are taken down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "render/objects/cAsyncResource.h"
#include "seq/shop/seqCustomShop.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloShopPack.h"

namespace {

// prepare() does nothing but return 0, so the database keeps the makers that ShopRun puts into it
// by hand.
class ShopCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

// Builds one car with just enough goods for the tests. The prices matter: the tests pick their
// starting points around them, such as 2999 against the 3000 of Muffler A.
cCarData shopRecord()
{
    cCarData car;
    car.name = "Test car";
    car.prefix = "TST";
    car.defaultSpec = std::make_unique<cCarSpec>();
    car.defaultSpec->init();
    const struct
    {
        // The high byte of each id equals its tab, so 0x0202 goes to tab 2. The menu entries carry
        // the same number as their category, which the heading test reads as 6 and 8. Tab 2 has
        // two parts so that a test can move the cursor down from one to the other.
        int32_t id, tab, price;
        const char* name;
    } parts[] = {{0x0201, 2, 3000, "Muffler A"},
                 {0x0202, 2, 8000, "Muffler B"},
                 {0x0401, 4, 5000, "Wheel A"},
                 {0x0601, 6, 4000, "Front A"},
                 {0x0801, 8, 4000, "Bumper A"}};
    for (const auto& p : parts) {
        cCarParts part;
        part.id = p.id;
        part.value = p.price;
        std::snprintf(part.name, sizeof part.name, "%s", p.name);
        car.parts.push_back(part);
        cCarPartsShop offer;
        offer.partId = p.id;
        offer.shopTab = p.tab;
        car.shopOffers.push_back(offer);
    }
    // The tuning steps' preview models: a posed one, one seen from the front, one that turns.
    const char* const models[3] = {"BOA_UP", "SPOT", "TUNE_0_3"};
    // Three consecutive steps go into the first tuning list, at 1000, 2000 and 3000 points. They
    // become the three rows of the tuning window, and each row picks its preview pose through the
    // model name set here.
    for (int level = 1; level <= 3; ++level) {
        cCarTuning tuning;
        tuning.level = level;
        tuning.shopModel = models[level - 1];
        tuning.texts[0] = "Engine";
        // After a sale the XX is replaced by texts[0], so these two strings give the result text
        // "Fitted Engine" that the tuning test expects.
        tuning.texts[3] = "Fitted XX";
        tuning.price = 1000 * level;
        car.tunings[0].push_back(tuning);
    }
    for (int i = 0; i < 3; ++i) {
        cCarColor colour;
        colour.name = "Colour";
        colour.value = 2000;
        car.colors.push_back(colour);
    }
    return car;
}

// Members are destroyed in reverse order, so seq goes before the session, ui and db it works with.
// Keep seq declared after them, since its carDB points at db.
struct ShopRun
{
    ShopCarDB db;
    cUi ui;
    cGameSession session;
    seqCustomShop seq;
    // Milliseconds, handed to cTimer by frame(). Tests read it to measure real spans such as the
    // 46 s limit.
    uint32_t clock = 1200000;

    // counter is the race counter that decides whether the shop opens, and storedKind is the kind
    // of the previous visit: the shop moves on to the next one, so 0 gives kind 1 (dress-up) and 3
    // wraps to kind 0 (tuning). Both are narrowed to a byte.
    ShopRun(int32_t counter, int32_t storedKind, int32_t points, bool stockMode)
    {
        sCarMaker maker0, maker1;
        maker0.name = "zero";
        maker0.cars.push_back(shopRecord());
        maker1.name = "one";
        maker1.cars.push_back(shopRecord());
        db.makers.push_back(std::move(maker0));
        db.makers.push_back(std::move(maker1));
        // Runs after both makers are in place, so that it sees the complete lists.
        db.link();
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cPlayerData& r = session.getPlayer()->data;
        r.raceCounter = uint8_t(counter);
        r.shopExecMode = uint8_t(storedKind);
        r.points = points;
        // The top bit of the player's flags switches stock mode on. With it the colour entry is
        // offered and the shop stays open after a purchase.
        if (stockMode)
            r.flags |= 0x80000000u;
        r.garage.init();
        r.garage.cars[0].init();
        // The high byte selects the maker and the low byte the car, so 0x100 is car 0 of maker 1.
        // A test that wants to change the car's record must edit makers[1].cars[0].
        r.garage.cars[0].carId = 0x100;
        r.garage.carCount = 1;
        r.garage.currentCar = 0;
        cGameSession::_pInstance = &session;
        seq.carDB = &db;
    }
    // The two global pointers refer to members of this object, so they are cleared before those
    // members die.
    ~ShopRun()
    {
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    cPlayerData& data() { return session.getPlayer()->data; }
    cCarSpec& car() { return data().garage.cars[0]; }
    // One game frame. The clock must advance before the tick, because the sequence measures its
    // waits with cTimer. The keys count as pressed in this frame alone; leaving the trigger set
    // would repeat the press in the next one.
    void frame(uint32_t keys = 0, uint32_t step = 17)
    {
        clock += step;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        ui._ulTrigger = 0;
    }
    // Eight frames take the sequence past its opening states, so that the window, menu and list
    // are ready for keys.
    void open()
    {
        for (int i = 0; i < 8; ++i)
            frame();
    }
    // Returns the number of frames played, which lets a test check durations. The limit, 6000
    // frames or 102 s at 17 ms, keeps a sequence that never dies from hanging the test.
    int runOut(int limit = 6000)
    {
        int frames = 0;
        while (seq.life != cSequence::LIFE_DEAD && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
};

bool hasPart(const cCarSpec& car, uint16_t id)
{
    // The list may end early: entries behind the end mark are leftovers and must not count as
    // fitted.
    for (uint16_t p : car.parts) {
        if (cCarSpec::isListEnd(p))
            return false;
        if (p == id)
            return true;
    }
    return false;
}

} // namespace

TEST(CustomShop, OpensOnlyOnTheThirdVisitAndRotatesTheWindow)
{
    {
        // The inner scope destroys this run before the next one installs its own ui and session as
        // the global instances.
        ShopRun run(2, 0, 10000, false);
        run.runOut();
        EXPECT_FALSE(run.seq.shopRunning);
        EXPECT_EQ(run.data().raceCounter, 2);
        EXPECT_EQ(run.data().shopExecMode, 0);
        EXPECT_EQ(run.seq.result, 0);
    }
    ShopRun run(3, 0, 10000, false);
    run.open();
    EXPECT_TRUE(run.seq.shopRunning);
    // Opening uses up the counter, so the next shop visit needs three more races counted. The
    // stored kind moves from 0 to 1 in the same step.
    EXPECT_EQ(run.data().raceCounter, 0);
    EXPECT_EQ(run.data().shopExecMode, 1);
    EXPECT_EQ(run.seq.window, SUBMENU_DRESS_UP);
    EXPECT_EQ(run.seq.state, seqCustomShop::STATE_PARTS);
    // Muffler, wheel, gearbox, exit: no decal entry and no colour entry without stock mode.
    ASSERT_EQ(run.seq.menu.size(), 4u);
    EXPECT_EQ(run.seq.menu[2].category, CAR_SHOP_CATEGORY_GEARBOX);
}

TEST(CustomShop, APartBoughtAtItsPriceClosesTheShopAndStaysOnTheCar)
{
    ShopRun run(3, 0, 10000, false);
    run.open();
    // The cursor starts on Muffler A, the first row, so one press selects the second row.
    run.frame(cUi::KEY_DOWN); // Muffler B, 8000
    EXPECT_EQ(run.seq.list.selected, 1);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_QUESTION);
    // A question starts with yes selected, so a second START buys: 10000 - 8000 = 2000 points.
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.data().points, 2000);
    EXPECT_TRUE(run.seq.cues.contains("SE:PARTS_EQUIPPING"));
    // Without a system object the cabinet counts as Japanese.
    EXPECT_EQ(run.seq.resultText, "Muffler B\x82\xf0\x8dw\x93\xfc\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
    // The count-down shows 10000 at the purchase and 2000 one second later.
    const int32_t now = cTimer::now();
    EXPECT_EQ(run.seq.countDown.shown(2000, now), 10000);
    EXPECT_EQ(run.seq.countDown.shown(2000, now + 1000), 2000);
    // Counted from the frame after the purchase. At 17 ms a frame, 117 frames make 1989 ms and 118
    // make 2006, the first past 2 s; for 3 s, 176 make 2992 and 177 make 3009.
    const int frames = run.runOut();
    // 2 s of result, 3 s of closing: 118 + 177 frames, then the closed dialog and the end.
    EXPECT_EQ(frames, 118 + 177 + 4);
    EXPECT_TRUE(hasPart(run.car(), 0x0202));
    // The car's own parts list also carries the part on trial, so this checks that Muffler A,
    // tried before B, did not stay behind.
    EXPECT_FALSE(hasPart(run.car(), 0x0201));
}

TEST(CustomShop, RefusedPurchasesLeavePointsAndCarAlone)
{
    ShopRun run(3, 0, 2999, false);
    run.open();
    // One point short: 2999 against 3000 must already be refused, with the cancel sound and no
    // question.
    run.frame(cUi::KEY_START); // Muffler A costs 3000
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE);
    EXPECT_TRUE(run.seq.cues.contains("SE:CANCEL"));
    // The gearbox: the current (automatic) one is refused, manual costs 50000.
    run.frame(cUi::KEY_RIGHT_SELECT);
    run.frame(cUi::KEY_RIGHT_SELECT);
    ASSERT_EQ(run.seq.selectedEntry()->mode, shop::MODE_TRANSMISSION);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE);
    run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE);
    EXPECT_EQ(run.data().points, 2999);
    EXPECT_FALSE(run.car().isManual());
    // EXIT closes the shop after 3 s.
    run.frame(cUi::KEY_RIGHT_SELECT);
    ASSERT_EQ(run.seq.selectedEntry()->mode, shop::MODE_EXIT);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_CLOSING);
    run.runOut();
    EXPECT_EQ(run.data().points, 2999);
    // Muffler A was on trial while its entry was selected. Leaving without a purchase has to take
    // it off again.
    EXPECT_FALSE(hasPart(run.car(), 0x0201));
}

TEST(CustomShop, TuningSellsOnlyTheNextStep)
{
    ShopRun run(3, 3, 10000, false); // stored 3: next kind 0, the tuning window
    run.open();
    EXPECT_EQ(run.seq.window, SUBMENU_TUNING);
    EXPECT_EQ(run.seq.state, seqCustomShop::STATE_TUNING);
    ASSERT_EQ(run.seq.tuningRows.size(), 3u);
    // Row 1 stands for step 2. The car has 10000 points for its price of 2000, so the refusal
    // comes from the missing step 1 and not from the money.
    run.frame(cUi::KEY_DOWN); // step 2 while the car has none
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE);
    run.frame(cUi::KEY_UP);
    run.frame(cUi::KEY_START);
    ASSERT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_QUESTION);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(shop::tuningLevel(run.car(), 0), 1);
    EXPECT_EQ(run.data().points, 9000);
    EXPECT_EQ(run.seq.resultText, "Fitted Engine");
    run.runOut();
}

TEST(CustomShop, TimeUpWithAQuestionOpenDropsItAndTheColourPreview)
{
    ShopRun run(3, 0, 10000, true); // stock mode: the colour entry is offered
    run.car().bodyColor = 0;
    // The 46 s count from the frame that opens the window (its state's one tick).
    int opening = 0;
    // The loop relies on the states before STATE_OPEN having lower values, and gives up after 100
    // frames if the window never opens.
    while (run.seq.state < seqCustomShop::STATE_OPEN && opening++ < 100)
        run.frame();
    ASSERT_EQ(run.seq.state, seqCustomShop::STATE_OPEN);
    // The time limit counts from this frame, so the clock is noted here, before another frame
    // moves it on.
    const uint32_t opened = run.clock;
    run.frame();
    ASSERT_GT(run.seq.state, seqCustomShop::STATE_OPEN);
    while (run.seq.selectedEntry()->mode != shop::MODE_BODY_COLOR)
        run.frame(cUi::KEY_RIGHT_SELECT);
    // Moving the cursor writes the colour straight into the car, which is why time-up has to put
    // the old value 0 back.
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.car().bodyColor, 1) << "previewed";
    run.frame(cUi::KEY_START);
    ASSERT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_QUESTION);
    // Frames of 17 ms to the last millisecond before 46 s, then one more millisecond.
    while (run.clock + 17 <= opened + 45999)
        run.frame();
    // 2705 frames of 17 ms make 45985 ms, and the 14 ms left to 45999 are walked one at a time.
    // The next single millisecond then lands exactly on 46 s.
    while (run.clock < opened + 45999)
        run.frame(0, 1);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_QUESTION) << "still open at 45.999 s";
    run.frame(0, 1);
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_TIME_UP) << "time-up at 46 s";
    EXPECT_EQ(run.car().bodyColor, 0);
    // The comparison adds 1 for each matching cue. Sounds at 10, 9 and so on down to 1, plus the
    // one at 0, make 11.
    int rings = 0;
    for (const std::string& c : run.seq.cues.cues)
        rings += c == "SE:TIME_ALEAT_LIGHT";
    EXPECT_EQ(rings, 11) << "one a second over the last ten, and at 0";
    run.runOut();
    EXPECT_EQ(run.data().points, 10000);
    EXPECT_EQ(run.car().bodyColor, 0);
}

TEST(CustomShop, StockModeKeepsShoppingAndAFullStockStillFitsThePart)
{
    ShopRun run(3, 0, 100000, true);
    // 45 parts in stock for the car.
    run.data().garage.stockWord[0] = 0;
    for (int i = 1; i < 4; ++i)
        run.data().garage.stockWord[i] = cGarage::kNO_BOUNDARY;
    // Fills the 45 slots with the distinct ids 0x0300 to 0x032C, so a changed entry would show up
    // in the check of the last slot at the end.
    for (int i = 0; i < cGarage::kSTOCK_SLOTS; ++i)
        run.data().garage.stockTable[i] = uint16_t(0x0300 + i);
    // Muffler A is really fitted here, not just on trial, so buying B displaces a part that would
    // have to go into the full stock.
    run.car().parts[0] = 0x0201;
    run.car().parts[1] = cCarSpec::kLIST_END;
    run.open();
    run.frame(cUi::KEY_DOWN); // Muffler B displaces Muffler A
    run.frame(cUi::KEY_START);
    ASSERT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_QUESTION);
    EXPECT_EQ(run.seq.question, 1) << "the stock would overflow";
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.lastStockResult, 2);
    EXPECT_EQ(run.data().points, 92000);
    // In stock mode the result dialog closes by itself and the sequence lives on, so the wait is
    // for DIALOG_NONE and not for the end. 200 frames are 3.4 s, more than the 2 s the result is
    // shown.
    for (int i = 0; i < 200 && run.seq.dialogState != seqCustomShop::DIALOG_NONE; ++i)
        run.frame();
    EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE) << "the shop stays open";
    EXPECT_TRUE(hasPart(run.car(), 0x0202));
    // From the first menu entry, one step to the left wraps round to the last one, EXIT.
    run.frame(cUi::KEY_LEFT_SELECT); // EXIT
    run.frame(cUi::KEY_START);
    run.runOut();
    EXPECT_TRUE(hasPart(run.car(), 0x0202));
    EXPECT_EQ(run.data().garage.stockTable[44], 0x0300 + 44) << "nothing entered the full stock";
}

TEST(CustomShopPack, ThePurchaseRunsOnTheShopPackOfTheGeneratedLayouts)
{
    screentest::GameLayoutScope scope;
    cVeloPackManager::initialize();
    {
        ShopRun run(3, 0, 10000, false);
        // Carries on from cTimer::_nFrameTime instead of the default 1200000, so the first frame
        // hands cTimer that value plus 17 ms.
        run.clock = uint32_t(cTimer::_nFrameTime);
        run.open();
        cVeloPackManager* packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
        cVeloShopPack* pack = packs->getShopScreenPack();
        ASSERT_NE(pack, nullptr) << "the shop pack is current";
        EXPECT_NE(pack->menuBar, nullptr) << "its layouts are loaded";
        EXPECT_EQ(pack->subWindow, SUBMENU_DRESS_UP);
        run.frame(cUi::KEY_DOWN);
        run.frame(cUi::KEY_START);
        run.frame(cUi::KEY_RIGHT_SELECT); // answer no
        run.frame(cUi::KEY_START);
        EXPECT_EQ(run.seq.dialogState, seqCustomShop::DIALOG_NONE);
        EXPECT_EQ(run.data().points, 10000);
        // Answering no left Muffler B selected and the shop open. The new question starts on yes
        // again, so two presses of START buy the part.
        run.frame(cUi::KEY_START);
        run.frame(cUi::KEY_START); // yes
        EXPECT_EQ(run.data().points, 2000);
        run.runOut();
        EXPECT_EQ(packs->getShopScreenPack(), nullptr) << "the pack is released at the end";
        EXPECT_TRUE(hasPart(run.car(), 0x0202));
    }
    // The run has ended with the scope above, so no sequence is left that could still reach for
    // the pack manager.
    cVeloPackManager::destroy();
}

// ---- The 3D preview, without a renderer: which model is shown, when it is rebuilt, the pose ----

namespace {

// Frames until the car's rebuild has run out (a preview at the open starts one).
void settle(ShopRun& run)
{
    for (int i = 0; i < 200 && run.seq.rebuild.state != shop::RebuildDelay::IDLE; ++i)
        run.frame();
    // A failing ASSERT returns from this helper alone; the calling test is marked as failed but
    // goes on.
    ASSERT_EQ(run.seq.rebuild.state, shop::RebuildDelay::IDLE);
}

} // namespace

TEST(CustomShopPreview, TheCarIsRebuiltAfterTwelveFramesOfRestAndShownOnceLoaded)
{
    ShopRun run(3, 0, 10000, false); // dress-up: the muffler entry first
    run.open();
    ASSERT_NE(run.seq.carModel, nullptr) << "the first model is built at the open";
    settle(run);
    // Taken after settle(), because the rebuild started at the open may still swap the shown model
    // for another.
    cCarModel* const shown = run.seq.carModel;
    const int32_t index = run.seq.modelIndex;
    EXPECT_EQ(run.seq.carModels[index], shown);

    run.frame(cUi::KEY_DOWN); // Muffler B on trial
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::WAITING);
    EXPECT_TRUE(hasPart(run.car(), 0x0202)) << "the car's list is the trial list";
    for (int i = 0; i < 5; ++i)
        run.frame();
    run.frame(cUi::KEY_UP); // back to Muffler A: the count starts again
    EXPECT_TRUE(hasPart(run.car(), 0x0201));
    EXPECT_FALSE(hasPart(run.car(), 0x0202));
    // The frame of the UP key is the first frame of rest, and these ten bring the count to eleven.
    for (int i = 1; i < 11; ++i)
        run.frame();
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::WAITING) << "eleven frames of rest";
    run.frame();
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::CREATE) << "the twelfth";
    EXPECT_EQ(run.seq.carModel, shown);
    run.frame();
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::LOADING);
    // Two slots take turns: with index 0 shown, the new model goes into slot 1, and modelIndex
    // changes over only once loading is complete. That way the car on screen is never the one
    // under construction.
    ASSERT_NE(run.seq.carModels[1 - index], nullptr) << "built in the other slot";
    EXPECT_NE(run.seq.carModels[1 - index], shown);
    EXPECT_EQ(run.seq.carModel, shown) << "the old car stays until the new one is loaded";
    int frames = 0;
    while (run.seq.rebuild.state != shop::RebuildDelay::IDLE && frames < 100) {
        EXPECT_EQ(run.seq.carModel, shown);
        run.frame();
        ++frames;
    }
    EXPECT_EQ(run.seq.modelIndex, 1 - index);
    EXPECT_EQ(run.seq.carModel, run.seq.carModels[1 - index]);
    EXPECT_TRUE(run.seq.carModel->isCompletedLoading());
    EXPECT_EQ(run.seq.carModel->getUnprocessedCommandNumber(), 0ul);
    EXPECT_EQ(run.seq.carModels[index], shown) << "the old model is kept for the next rebuild";

    // Nothing bought: the car leaves with no muffler, and the models go with the shop.
    run.frame(cUi::KEY_LEFT_SELECT); // EXIT
    run.frame(cUi::KEY_START);
    run.runOut();
    EXPECT_FALSE(hasPart(run.car(), 0x0201));
    EXPECT_EQ(run.seq.carModel, nullptr);
    EXPECT_EQ(run.seq.carModels[0], nullptr);
    EXPECT_EQ(run.seq.carModels[1], nullptr);
    EXPECT_EQ(run.seq.storage, nullptr);
}

TEST(CustomShopPreview, AColourPreviewRepaintsTheShownModelWithoutARebuild)
{
    ShopRun run(3, 0, 10000, true); // stock mode: the colour entry is offered
    run.car().bodyColor = 0;
    run.open();
    while (run.seq.selectedEntry()->mode != shop::MODE_BODY_COLOR)
        run.frame(cUi::KEY_RIGHT_SELECT);
    // The menu steps above may have started a rebuild of their own. It has to run out first, or
    // the IDLE checks below would say nothing about the colour.
    settle(run);
    cCarModel* const shown = run.seq.carModel;
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.car().bodyColor, 1);
    // Painted in the key's frame, then loading until the model has run its commands, then done.
    EXPECT_EQ(run.seq.colorLoad, seqCustomShop::COLOR_LOADING);
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::IDLE);
    run.frame();
    EXPECT_EQ(run.seq.colorLoad, seqCustomShop::COLOR_DONE);
    run.frame();
    EXPECT_EQ(run.seq.colorLoad, seqCustomShop::COLOR_IDLE);
    EXPECT_EQ(run.seq.carModel, shown);
    EXPECT_EQ(run.seq.rebuild.state, shop::RebuildDelay::IDLE) << "no rebuild for a colour";
}

TEST(CustomShopPreview, TheCarTurnsTheShortWayToTheEntrysHeading)
{
    ShopRun run(3, 2, 10000, false); // stored 2: the aero window, front spoiler (343) first
    run.open();
    ASSERT_EQ(run.seq.window, SUBMENU_OTHER);
    ASSERT_EQ(run.seq.selectedEntry()->category, 6);
    EXPECT_FLOAT_EQ(run.seq.heading, 343.0f);
    // From 343 down to 167 is 176 degrees, while the way up through 360 would be 184. The key's
    // own frame already turns the car by the first 3 degrees, to 340.
    run.frame(cUi::KEY_RIGHT_SELECT); // rear bumper: 167
    ASSERT_EQ(run.seq.selectedEntry()->category, 8);
    EXPECT_FLOAT_EQ(run.seq.heading, 340.0f) << "downwards, 176 degrees, not up through 360";
    // With the key's frame these 55 make 56 steps of 3 degrees: 343 - 168 = 175. One more step
    // would give 172, 5 degrees from the target and so within the limit of 6, and the heading
    // lands on 167 instead.
    for (int i = 2; i < 57; ++i)
        run.frame();
    EXPECT_NEAR(run.seq.heading, 175.0f, 1e-3f);
    run.frame();
    EXPECT_EQ(run.seq.heading, 167.0f) << "within 6 degrees it stops on the target";
    run.frame();
    EXPECT_EQ(run.seq.heading, 167.0f);
    // The car stands turned by the heading about the vertical axis, 0.6 above the origin.
    const float h = 167.0f * 3.14159265358979f / 180.0f;
    // The first index is the row and the second the column, so the fourth column holds the
    // position and the upper left 3x3 block the rotation.
    const _sSerial::_sMatrix34& m = run.seq.carState.bodyMatrix;
    EXPECT_NEAR(m.m[0][0], std::cos(h), 1e-5f);
    EXPECT_NEAR(m.m[0][2], std::sin(h), 1e-5f);
    EXPECT_NEAR(m.m[2][0], -std::sin(h), 1e-5f);
    EXPECT_NEAR(m.m[2][2], std::cos(h), 1e-5f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[1][3], 0.6f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    // EXIT spins slowly: 0.4 degrees a frame.
    run.frame(cUi::KEY_RIGHT_SELECT);
    ASSERT_EQ(run.seq.selectedEntry()->mode, shop::MODE_EXIT);
    EXPECT_NEAR(run.seq.heading, 167.4f, 1e-4f);
    run.frame();
    EXPECT_NEAR(run.seq.heading, 167.8f, 1e-4f);
}

TEST(CustomShopPreview, EachTuningStepShowsItsModelInItsPoseAndTheCamerasGoWithTheShop)
{
    // Declared outside the run's scope because the shop hands its channels back while it closes,
    // which needs the interface still installed.
    cCameraInterface cameras;
    cCameraInterface::_pInstance = &cameras;
    ASSERT_GE(cameras.attachMainChannel(), 0);
    auto channels = [&] {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += cameras.getChannel(i) ? 1 : 0;
        return n;
    };
    // Counted after the main channel is attached, so the later differences belong to the shop
    // alone.
    const int before = channels();
    {
        ShopRun run(3, 3, 10000, false); // stored 3: the tuning window
        run.open();
        ASSERT_EQ(run.seq.state, seqCustomShop::STATE_TUNING);
        EXPECT_EQ(channels(), before + 2) << "the parts window's and the frame's";
        cCameraChannel* parts = cameras.getChannel(run.seq.partsChannel);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(parts->sceneManagerId, 10);
        EXPECT_EQ(parts->aspect, 1.0f);
        EXPECT_EQ(parts->getCurrent(), run.seq.partsCamera);
        cCameraChannel* frame = cameras.getChannel(run.seq.frameChannel);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->sceneManagerId, 12);
        EXPECT_EQ(frame->getCurrent(), run.seq.frameCamera);
        EXPECT_EQ(run.seq.frameCamera->position.x, 1.9f);
        EXPECT_EQ(run.seq.frameCamera->position.y, 2.1f);
        EXPECT_EQ(run.seq.frameCamera->position.z, 6.7f);
        EXPECT_EQ(run.seq.frameCamera->interest.y, 1.4f);

        // Row 0, "BOA_UP": kind 4, turned and tipped, seen from (0, 5, 10).
        ASSERT_NE(run.seq.tuningModel, nullptr);
        EXPECT_EQ(run.seq.tuningKind, 4);
        EXPECT_EQ(run.seq.tuningModel->m_ulSceneManagerID, 10u);
        // Exact equality works here because the expected matrix comes from the same function that
        // poses the model.
        EXPECT_TRUE(run.seq.tuningModel->getWorldMatrix() == shop::tuningPose(4, 0));
        EXPECT_EQ(run.seq.partsCamera->position.y, 5.0f);
        // No scene file here: the lens stays at 45 degrees.
        EXPECT_FLOAT_EQ(run.seq.partsCamera->fov, cCamera::kDEFAULT_FOV);

        run.frame(cUi::KEY_DOWN); // "SPOT": kind 1, the camera level with it
        EXPECT_EQ(run.seq.tuningKind, 1);
        EXPECT_TRUE(run.seq.tuningModel->getWorldMatrix() == shop::tuningPose(1, 0));
        EXPECT_EQ(run.seq.partsCamera->position.y, 0.0f);
        EXPECT_EQ(run.seq.partsCamera->position.z, 10.0f);

        run.frame(cUi::KEY_DOWN); // no pose of its own: kind 0 turns with the spin counter
        EXPECT_EQ(run.seq.tuningKind, 0);
        // Read before the frame, because the frame poses the model with the current count and then
        // raises it by one. The matrix below is therefore compared at spin, not at spin + 1.
        const uint32_t spin = run.seq.spinCounter;
        run.frame();
        EXPECT_EQ(run.seq.spinCounter, spin + 1);
        EXPECT_TRUE(run.seq.tuningModel->getWorldMatrix() == shop::tuningPose(0, spin));
        EXPECT_EQ(run.seq.partsCamera->position.y, 5.0f);

        run.frame(cUi::KEY_LEFT_SELECT); // EXIT
        run.frame(cUi::KEY_START);
        run.runOut();
        EXPECT_EQ(run.seq.tuningModel, nullptr);
        EXPECT_EQ(run.seq.backdropModel, nullptr);
        EXPECT_EQ(channels(), before) << "both channels released with their cameras";
    }
    cCameraInterface::_pInstance = nullptr;
}

TEST(CustomShopPreview, TheStorageHoldsEveryPartFileOfTheCarButNoneForIdsWithoutFiles)
{
    ShopRun run(3, 0, 10000, false);
    // This is the record that carId 0x100 refers to. The parts are added before open() because the
    // storage requests its files while the shop opens.
    std::vector<cCarParts>& parts = run.db.makers[1].cars[0].parts;
    const struct
    {
        int32_t id;
        const char* stem;
    } extra[] = {
        {0x0105, "rim"},     // a wheel: one file per corner
        {0x4001, "body"},    // one file
        {0xFC05, "nofile"},  // bits 10 to 15 all set: no file at all
        {0xFFFE, "nofile2"}, // the same
        {0x5001, ""},        // no stem: nothing to read
    };
    // The test for bits 10 to 15 is the mask 0xFC00: 0xFC05 and 0xFFFE both give 0xFC00 under it
    // and have no file, while 0x4001 gives 0x4000 and has one.
    for (const auto& e : extra) {
        cCarParts part;
        part.id = e.id;
        std::snprintf(part.stem, sizeof part.stem, "%s", e.stem);
        parts.push_back(part);
    }
    run.open();
    ASSERT_NE(run.seq.storage, nullptr);
    std::vector<std::string> names;
    for (unsigned long i = 0; i < run.seq.storage->getResourceNumber(); ++i)
        names.push_back(run.seq.storage->getResource(i)->getFileName());
    auto has = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // A path is made of the car's prefix TST, the part's stem and, for a wheel, a suffix for the
    // corner, so the one part "rim" must yield a file for each entry of wheel_calyx.
    for (const char* corner : seqCustomShop::wheel_calyx)
        EXPECT_TRUE(has(std::string("./data/CAR/TST/rim") + corner + ".efo")) << corner;
    EXPECT_TRUE(has("./data/CAR/TST/body.efo"));
    for (const std::string& name : names) {
        EXPECT_EQ(name.find("nofile"), std::string::npos) << name;
        // This is the path that an empty stem would produce.
        EXPECT_NE(name, "./data/CAR/TST/.efo");
    }
    run.runOut();
}
