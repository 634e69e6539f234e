/*
 * Plays seqGarage frame by frame through choosing a car, buying one and scrapping one to make
 * room, and checks the details panel's contents separately. GarageRun fills a garage, hands the
 * sequence a FakeCredit whose coins the test sets by hand, and moves a simulated clock by 17 ms a
 * frame. Tests mostly steer by the sequence's nextState, pressing keys once a list is open, then
 * let it run out and compare result: 0 for driving an owned car, 1 for a purchase. The garage
 * shows whether a car was scrapped.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/base/cTimer.h"
#include "cabinet/cCredit.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cGarage.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarData.h"
#include "engine/system/sSystem.h"
#include "seq/select/seqGarage.h"

namespace {

// Stands in for the cabinet's credit with values a test changes between frames; display and
// parameter calls do nothing.
class FakeCredit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 2;
    int32_t coins = 0;
    bool enough = false;
    // The enough flag counts only while the sequence has switched the credit to car mode, so
    // payment can't succeed before the coin wait has been set up.
    bool isEnough() override { return _nCreditMode == CREDIT_MODE_CAR && enough; }
    bool isFreePlay() override { return freePlay; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override
    {
        // With a cost of 2 and one coin in, 1 is still missing; the full cost ignores the coins.
        return stillMissing ? cost - coins : cost;
    }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

struct GarageRun
{
    cUi ui;
    cGameSession session;
    FakeCredit credit;
    seqGarage seq;
    uint32_t clock = 900000;

    // Gives slot i the id 0x100 + i, so a test can tell which car is left. No frame runs here,
    // which lets a test still change the garage before the sequence first looks at it.
    GarageRun(int cars, int current)
    {
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGarage& g = garage();
        g.init();
        for (int i = 0; i < cars; ++i) {
            g.cars[i].init();
            g.cars[i].carId = uint16_t(0x100 + i);
        }
        g.carCount = uint16_t(cars);
        g.currentCar = int16_t(current);
        cGameSession::_pInstance = &session;
        seq.credit = &credit;
    }
    ~GarageRun()
    {
        // The globals point at members of this object and must not outlive them.
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    cGarage& garage() { return session.getPlayer()->data.garage; }
    void frame(uint32_t keys = 0)
    {
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        ui._ulTrigger = 0;
    }
    // Frames until the sequence's next state is s (at most limit).
    int until(int32_t s, int limit = 3000)
    {
        int frames = 0;
        // Stops when the state is due next, before it has run. That is why tests call frame() once
        // more before they press a key or read what that state sets up.
        while (seq.nextState != s && frames < limit && seq.life != cSequence::LIFE_DEAD) {
            frame();
            ++frames;
        }
        return frames;
    }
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

} // namespace

TEST(GarageView, DetailsPanelOfACar)
{
    cCarSpec car;
    car.init();
    car.carId = 0x100;
    car.setLevel(cCarSpec::ENGINE, 3);
    car.setLevel(cCarSpec::EXHAUST, 1);
    car.setLevel(cCarSpec::ELECTRICAL, 7);
    car.vsCount = 4;
    car.vsWin = 1;
    // The panel lists a part only if it has a shop offer and a type with an icon. 0x0C01 fails on
    // its type and 0x0A00 on its missing offer, leaving two rows; kLIST_END closes the list.
    car.parts[0] = 0x0501;
    car.parts[1] = 0x0C01; // a shop part of type 12: not shown
    car.parts[2] = 0x0902;
    car.parts[3] = 0x0A00; // not in the shop list
    car.parts[4] = cCarSpec::kLIST_END;
    cCarData record;
    const struct
    {
        int32_t id, type;
        const char* name;
    } parts[] = {{0x0501, 5, "Spoiler A"},
                 {0x0C01, 12, "Misc"},
                 {0x0902, 2, "Muffler B"},
                 {0x0A00, 4, "Hood"}};
    for (const auto& p : parts) {
        cCarParts part;
        part.id = p.id;
        std::snprintf(part.name, sizeof part.name, "%s", p.name);
        record.parts.push_back(part);
        if (p.id != 0x0A00) {
            cCarPartsShop offer;
            offer.partId = p.id;
            offer.shopTab = p.type;
            record.shopOffers.push_back(offer);
        }
    }
    const garage_view::sDetail d = garage_view::detailOf(&car, &record, false);
    // Engine, intake and exhaust, suspension, body, electronics.
    const char* tuning[5] = {"STEP-3", "STEP-1", "NORM", "NORM", "STEP-7"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.tuning[i], tuning[i]) << i;
    EXPECT_EQ(d.partRows, 2);
    EXPECT_EQ(d.partNames[0], "Spoiler A");
    EXPECT_EQ(d.partIcons[0], 0);
    // The second row is the third fitted part, since skipped parts leave no gap. Its type 2 gives
    // icon 8, and the unused row after it holds 15.
    EXPECT_EQ(d.partNames[1], "Muffler B");
    EXPECT_EQ(d.partIcons[1], 8);
    EXPECT_EQ(d.partIcons[2], 15);
    // One win in 4 battles is 25 %; the 3 losses below are battles minus wins, not a stored count.
    EXPECT_EQ(d.winRate, "\x81\x40\x81\x40 25.0000 %");
    EXPECT_NE(d.record.find("4Battles"), std::string::npos);
    EXPECT_NE(d.record.find("3Loses"), std::string::npos);
    // Types 3 and 12 have no icon and give 255.
    const int32_t icons[][2] = {{2, 8}, {4, 9}, {5, 0}, {8, 3}, {11, 6}, {3, 255}, {12, 255}};
    for (const auto& icon : icons)
        EXPECT_EQ(garage_view::partIcon(icon[0]), icon[1]) << icon[0];
    // Without a car the panel turns into blanks, and the null record isn't needed.
    const garage_view::sDetail none = garage_view::detailOf(nullptr, nullptr, true);
    EXPECT_EQ(none.tuning[0], " ");
    EXPECT_EQ(none.partRows, 0);
}

TEST(Garage, TimeOutChoosesTheCarUnderTheCursor)
{
    GarageRun run(2, 1);
    run.frame();
    // The limits round up to whole frames: 30999 / 17 = 1823.5 gives 1824, and 500 / 17 = 29.4
    // gives 30.
    const int frames = run.runOut();
    EXPECT_EQ(run.seq.result, 0);
    EXPECT_EQ(run.garage().currentCar, 1);
    // 30999 ms of list from its opening (1824 frames of 17 ms; the first 500 ms step runs
    // within it), the closing 500 ms step, and four frames of state changes.
    EXPECT_EQ(frames, 1824 + 30 + 4);
    EXPECT_TRUE(run.seq.cues.contains("SE:REV_GZR"));
    int rings = 0;
    for (const std::string& c : run.seq.cues.cues)
        rings += c == "SE:TIME_ALEAT_LIGHT";
    EXPECT_EQ(rings, 7) << "6, 5, 4, 3, 2, 1 and 0 seconds left";
}

TEST(Garage, BuyingWithRoomPaysThenEndsWithOne)
{
    GarageRun run(2, 0);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    // Two cars plus the new-car entry, which is the last row.
    EXPECT_EQ(run.seq.list->getSize(), 3);
    run.frame(cUi::KEY_UP); // wraps to the new-car entry
    EXPECT_EQ(run.seq.cursorCar(), nullptr);
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqGarage::kCOIN_START);
    run.until(seqGarage::kCOIN_WAIT);
    run.frame();
    EXPECT_EQ(run.credit._nCreditMode, cCredit::CREDIT_MODE_CAR);
    // The wait of 9999 ms was set in the frame that until() ended on, and one more frame of 17 ms
    // has passed since.
    EXPECT_EQ(run.seq.deadline - cTimer::now(), 9999 - 17);
    run.credit.coins = 1;
    run.frame();
    EXPECT_EQ(run.seq.deadline - cTimer::now(), 9900) << "a coin restarts the wait at 9.9 s";
    const int32_t afterCoin = run.seq.deadline;
    run.frame(cUi::KEY_START);
    // START shortens the wait by 800 ms. The deadline is an absolute time, so the frame that
    // passes doesn't alter the comparison.
    EXPECT_EQ(run.seq.deadline, afterCoin - 800);
    EXPECT_EQ(run.seq.coinsNeeded, 1);
    run.credit.enough = true;
    run.runOut();
    EXPECT_EQ(run.seq.result, 1);
    EXPECT_EQ(run.credit._nCreditMode, cCredit::CREDIT_MODE_NONE);
    // The sequence only reports the purchase through its result; it adds no car to the garage
    // itself.
    EXPECT_EQ(run.garage().carCount, 2);
}

TEST(Garage, CoinWaitRunningOutChangesNothingAndDropsTheOffer)
{
    GarageRun run(1, 0);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    run.frame(cUi::KEY_DOWN);
    run.frame(cUi::KEY_GAS);
    // 1000 frames are 17 s, enough for the wait of about 10 s to run out with no coin inserted.
    run.until(seqGarage::kOPEN, 1000);
    EXPECT_EQ(run.seq.nextState, seqGarage::kOPEN);
    run.until(seqGarage::kMENU);
    EXPECT_EQ(run.seq.deadline - cTimer::now(), 5000) << "the list comes back with 5 s";
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    EXPECT_EQ(run.seq.list->getSize(), 1) << "no new-car entry for the rest of the visit";
    EXPECT_EQ(run.garage().carCount, 1);
    run.runOut();
    EXPECT_EQ(run.seq.result, 0);
}

TEST(Garage, FreePlayAndAnEmptyGarageBuyWithoutPayment)
{
    for (int cars : {0, 2}) {
        GarageRun run(cars, 0);
        run.credit.freePlay = cars == 2;
        run.until(seqGarage::kCAR_SELECT);
        run.frame();
        // An empty garage has only the new-car entry, so the cursor is already on it.
        if (cars > 0)
            run.frame(cUi::KEY_UP);
        run.frame(cUi::KEY_START);
        EXPECT_EQ(run.seq.nextState, seqGarage::kCLOSE) << cars;
        run.runOut();
        EXPECT_EQ(run.seq.result, 1) << cars;
        EXPECT_EQ(run.credit._nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

TEST(Garage, ScrapAndBuyRemovesTheCarOnlyWithThePurchase)
{
    // Three cars leave no room, so the last entry offers to scrap a car and buy another.
    GarageRun run(3, 2);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    EXPECT_FALSE(run.seq.room);
    EXPECT_EQ(std::string(run.seq.list->getItem(3)->label).substr(3, 4), "\x94\x70\x8a\xfc");
    run.frame(cUi::KEY_DOWN); // from car 2 to the entry
    run.frame(cUi::KEY_START);
    EXPECT_EQ(run.seq.nextState, seqGarage::kSCRAP_LIST);
    run.until(seqGarage::kSCRAP_SELECT);
    run.frame();
    EXPECT_EQ(run.seq.list->getSize(), 3) << "only the cars";
    run.frame(cUi::KEY_DOWN); // car 2 -> car 0 (wrapping)
    run.frame(cUi::KEY_DOWN); // car 1
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kQUERY);
    run.frame();
    EXPECT_EQ(run.seq.yesNo->getCursor(), 1) << "starts on no";
    run.frame(cUi::KEY_RIGHT_SELECT);
    EXPECT_EQ(run.seq.yesNo->getCursor(), 1) << "no wrap";
    run.frame(cUi::KEY_LEFT_SELECT);
    run.frame(cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(run.seq.yesNo->getCursor(), 0);
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kSCRAP_COIN_WAIT);
    // The choice is only remembered here; the car leaves the garage once the credit is enough.
    EXPECT_EQ(run.seq.carToScrap, 1);
    EXPECT_EQ(run.garage().carCount, 3) << "nothing scrapped before the payment";
    run.credit.enough = true;
    run.runOut();
    EXPECT_EQ(run.seq.result, 1);
    EXPECT_EQ(run.garage().carCount, 2);
    // Scrapping empties slot 1 in place and lowers the count, while car 0x102 stays in slot 2.
    // List rows and slots therefore differ afterwards.
    EXPECT_TRUE(run.garage().cars[1].isEmpty());
    EXPECT_EQ(run.garage().cars[2].carId, 0x102);
}

TEST(Garage, NoToTheScrapQuestionReturnsToTheCarsWithoutTheOffer)
{
    GarageRun run(3, 0);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    run.frame(cUi::KEY_UP);
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kSCRAP_SELECT);
    run.frame();
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kQUERY);
    run.frame();
    run.frame(cUi::KEY_START); // no
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    // Three rows are the cars alone; with the offer there would be four.
    EXPECT_EQ(run.seq.list->getSize(), 3);
    EXPECT_EQ(run.seq.scrapMode, 0);
    run.frame(cUi::KEY_START);
    run.runOut();
    EXPECT_EQ(run.seq.result, 0);
    EXPECT_EQ(run.garage().carCount, 3);
}

TEST(Garage, AfterAScrapTheSelectedSlotIsTheChosenCarsSlot)
{
    GarageRun run(3, 2);
    ASSERT_TRUE(run.garage().dispose(1));
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    // Slot 2 is row 1 of the list.
    EXPECT_EQ(run.seq.list->getCursor(), 1);
    EXPECT_EQ(run.seq.cursorCar()->carId, 0x102);
    run.frame(cUi::KEY_START);
    run.runOut();
    // The garage stores the slot, 2, and not the list row, 1.
    EXPECT_EQ(run.garage().currentCar, 2);
}

// Every lamp change of the garage's choices starts the blink pattern afresh: the car list, the
// list of cars to scrap and the scrap question each light their lamps from the first phase of
// the pattern, not halfway through the one begun before them.
TEST(Garage, EachLampChangeRestartsTheBlinkPattern)
{
    const uint32_t savedFrameTime = _sSystem::ulUserExecuteStartTime;
    GarageRun run(3, 0);
    // The lamp pattern runs on this global frame time, so the test sets it to a known value and
    // puts the saved one back at the end for other tests.
    _sSystem::ulUserExecuteStartTime = 50000;
    cUi::restartLightPattern();
    // Each step comes half a phase into the pattern begun before it.
    const auto later = [] { _sSystem::ulUserExecuteStartTime += cUi::kPATTERN_MASK0_BITS; };
    // A restarted pattern is dark now and lit one kPATTERN_MASK0_BITS later. One still running
    // from before later() would already be lit, so the dark check is what proves the restart.
    const auto restarted = [](uint32_t mask, const char* what) {
        const uint32_t now = _sSystem::getFrameTime();
        EXPECT_EQ(cUi::lightPatternMask[0], mask) << what;
        EXPECT_EQ(cUi::getPatternLamps(now), 0u) << what << ": dark for the pattern's first phase";
        EXPECT_EQ(cUi::getPatternLamps(now + cUi::kPATTERN_MASK0_BITS), mask) << what;
    };
    // kOPEN is due but hasn't run, so the time can be moved on before the frame that lights the
    // lamps.
    run.until(seqGarage::kOPEN);
    later();
    run.frame();
    restarted(0x83, "the car list");
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    run.frame(cUi::KEY_UP); // car 0 -> the new-car entry (wrapping)
    run.frame(cUi::KEY_START);
    ASSERT_EQ(run.seq.nextState, seqGarage::kSCRAP_LIST);
    later();
    run.frame();
    restarted(0x83, "the cars to scrap");
    run.until(seqGarage::kSCRAP_SELECT);
    run.frame();
    run.frame(cUi::KEY_START);
    ASSERT_EQ(run.seq.nextState, seqGarage::kQUERY_OPEN);
    later();
    run.frame();
    restarted(0xC080, "the scrap question");
    _sSystem::ulUserExecuteStartTime = savedFrameTime;
}
