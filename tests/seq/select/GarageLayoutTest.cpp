// The garage on the generated "S190_garage_m", "S190_garage_car_name_m" and "S000_Dcard_m": the
// menu's rows, the details panel and the banner follow the list and its cursor, the coin panel
// counts the coins still needed, the scrap question and its outcomes are the message dialog's
// records, and the time display shows the seconds left; no setter misses its module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/base/cTimer.h"
#include "layout/VlkMomBase.h"
#include "cabinet/cCredit.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cGarage.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "seq/select/seqGarage.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/ShownTexts.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/rscDialogMessages.h"

namespace garage_layout {

using screentest::packet;
using screentest::packetText;

class Credit : public cCredit
{
public:
    bool enough = false;
    int32_t coins = 0;
    bool isEnough() override { return _nCreditMode == CREDIT_MODE_CAR && enough; }
    bool isFreePlay() override { return false; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? 3 - coins : 3; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

struct LayoutRun
{
    screentest::NoSetterMiss noMiss;
    screentest::GameLayoutScope scope;
    screentest::Language language;
    selecttest::CarDatabase cars;
    cUi ui;
    cGameSession session;
    Credit credit;
    seqGarage seq;
    uint32_t clock = uint32_t(cTimer::_nFrameTime);

    LayoutRun(int count, bool japanese) : language(japanese)
    {
        cVeloManager::get()->createMessageDialog();
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cCarData& red = cars.car(0x0101);
        red.colors.resize(1);
        red.colors[0].name = "RED";
        red.colors[0].flags = 4; // two-tone
        cGarage& g = garage();
        g.init();
        for (int i = 0; i < count; ++i) {
            g.cars[i].init();
            g.cars[i].carId = uint16_t(0x100 + i);
        }
        g.cars[1].setLevel(cCarSpec::ENGINE, 3);
        g.cars[1].tuning |= 0x8000; // manual
        g.carCount = uint16_t(count);
        g.currentCar = 1;
        cGameSession::_pInstance = &session;
        seq.credit = &credit;
        seq.carDB = &cars;
    }
    ~LayoutRun()
    {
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
        seq.stubDraw(nullptr);
        screentest::GameLayoutScope::frame(0);
        ui._ulTrigger = 0;
    }
    void until(int32_t s, int limit = 3000)
    {
        for (int i = 0; i < limit && seq.nextState != s && seq.life != cSequence::LIFE_DEAD; ++i)
            frame();
    }
    static cVeloMessageDialog* dialog() { return cVeloManager::get()->messageDialog; }
    const cVeloEffect* menu() const { return seq.screens.menu; }
    const cVeloEffect* details() const { return seq.screens.details; }
};

// The value the coin panel's counter (module 1) shows.
int32_t counterOf(const cVeloEffect* coins)
{
    const _vlkMomBase* counter = coins->getMomOfKind(1, cVeloEffect::kID_COUNTER_DRAW);
    return counter ? counter->param().s32(18) : -1;
}

long patternOf(const cVeloEffect* e, long code, long entry)
{
    const sSoftCtrlPacket* p = packet(e, code, entry);
    return p ? long(p->value) : -1;
}


// Two cars, the cursor on the second (red, two-tone, manual, engine step 3): its row is the
// highlighted one, its details and its plate on the banner; on the new-car entry the banner
// shows no car and the entry's row is highlighted with the offer text of the string pool.
TEST(GarageLayout, TheMenuDetailsAndBannerFollowTheCursor)
{
    LayoutRun run(2, false);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    ASSERT_NE(run.menu(), nullptr) << "made on the generated layouts";
    EXPECT_EQ(run.seq.list->getCursor(), 1);
    EXPECT_EQ(patternOf(run.menu(), 1, 1), 5) << "row 1 highlighted: its normal frame hidden";
    EXPECT_EQ(patternOf(run.menu(), 2, 1), 0);
    EXPECT_EQ(patternOf(run.menu(), 1, 0), 0);
    EXPECT_EQ(packetText(run.menu(), 12, 1), "\x81\x9cRED");
    EXPECT_EQ(packetText(run.menu(), 11, 1), " ");
    EXPECT_EQ(patternOf(run.menu(), 14, 1), 5) << "manual";
    EXPECT_EQ(patternOf(run.menu(), 13, 0), 4) << "automatic";
    EXPECT_EQ(patternOf(run.menu(), 6, 1), 1) << "the second tone shows";
    EXPECT_EQ(patternOf(run.menu(), 21, 1), cVeloManager::convCarId(0x101));
    EXPECT_EQ(patternOf(run.menu(), 22, 2), 0) << "the offer on the new-car row";
    const std::vector<shown_texts::Shown> offer = shown_texts::shownOf(run.menu()->getMom(22));
    ASSERT_GT(offer.size(), 2u);
    EXPECT_STREQ(offer[2].text, "Purchase New Car");
    EXPECT_EQ(packetText(run.details(), 2, 0), "STEP-3");
    EXPECT_EQ(packetText(run.details(), 2, 1), "NORM");
    EXPECT_EQ(patternOf(run.seq.screens.banner, 1, 0), cVeloManager::convCarId(0x101));
    ASSERT_NE(run.seq.guide.panel, nullptr);
    EXPECT_EQ(packetText(run.seq.guide.panel, 2, 0), "Select");
    EXPECT_EQ(packetText(run.seq.guide.panel, 2, 1), "OK");
    const std::vector<shown_texts::Shown> lines = shown_texts::shownOf(run.seq.guide.panel->getMom(3));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].text, "Choose the car to drive from your garage.") << "pool text 8";
    EXPECT_STREQ(lines[1].text, "When time runs out, the item at the cursor is chosen.")
        << "pool text 30";
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.seq.list->getCursor(), 2);
    EXPECT_EQ(patternOf(run.seq.screens.banner, 1, 0), 26) << "no car on the new-car entry";
    EXPECT_EQ(patternOf(run.menu(), 2, 2), 1);
    EXPECT_EQ(patternOf(run.menu(), 23, 2), 0);
    EXPECT_EQ(patternOf(run.menu(), 22, 2), 3);
    EXPECT_EQ(packetText(run.details(), 2, 0), " ");
    EXPECT_EQ(patternOf(run.menu(), 16, 0), -1) << "a cursor bar takes no packet";
    const cVeloTimeLeft* shown = run.seq.timeLeft.display;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->visible);
    EXPECT_EQ(shown->shownSeconds, 30);
    EXPECT_EQ(shown->warningSeconds, 6);
}

// Buying with room: the coin panel opens with the 3 coins of a car, counts a coin in, and
// closes when the credit is enough; the time display shows the coin wait with 10 red seconds.
TEST(GarageLayout, TheCoinPanelCountsTheCoinsStillNeeded)
{
    LayoutRun run(2, true);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    run.frame(cUi::KEY_DOWN);
    const std::vector<shown_texts::Shown> offer = shown_texts::shownOf(run.menu()->getMom(23));
    ASSERT_GT(offer.size(), 2u);
    EXPECT_STREQ(offer[2].text, "新規に購入") << "the offer in the cabinet's language";
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kCOIN_WAIT);
    run.frame();
    const cVeloEffect* coins = run.seq.screens.coins;
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(coins->visible);
    EXPECT_EQ(coins->currentMomlistId(), 0u);
    EXPECT_EQ(counterOf(coins), 3);
    run.credit.coins = 1;
    run.frame();
    EXPECT_EQ(counterOf(coins), 2);
    EXPECT_EQ(run.seq.timeLeft.display->shownSeconds, 9);
    EXPECT_EQ(run.seq.timeLeft.display->warningSeconds, 10);
    run.credit.enough = true;
    run.frame();
    EXPECT_EQ(coins->currentMomlistId(), 1u) << "the closing look";
    EXPECT_EQ(counterOf(coins), 0) << "no coin left to insert";
    run.until(seqGarage::kCLOSE);
    EXPECT_FALSE(coins->visible);
}

// Three cars: the scrap question is the reject record on "no"; yes shows the rejected record;
// a coin wait that runs out shows the discard-reject record, and nothing is scrapped.
TEST(GarageLayout, TheScrapDialogsShowTheirRecords)
{
    LayoutRun run(3, false);
    run.until(seqGarage::kCAR_SELECT);
    run.frame();
    run.frame(cUi::KEY_UP);
    run.frame(cUi::KEY_UP); // the new-car entry
    ASSERT_EQ(run.seq.cursorCar(), nullptr);
    EXPECT_EQ(patternOf(run.menu(), 23, 3), 1) << "the scrap offer";
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kSCRAP_SELECT);
    EXPECT_EQ(run.menu()->currentMomlistId(), 2u);
    run.frame();
    const std::vector<shown_texts::Shown> lines = shown_texts::shownOf(run.seq.guide.panel->getMom(3));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].text, "Choose the car to scrap.") << "pool text 9 on the scrap list";
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kQUERY);
    EXPECT_EQ(run.menu()->currentMomlistId(), 4u);
    cVeloMessageDialog* dialog = LayoutRun::dialog();
    EXPECT_TRUE(run.seq.dialogOpen);
    EXPECT_EQ(dialog->kind, 7) << "a yes/no dialog";
    EXPECT_STREQ(dialog->title, "Reject this vehicle?");
    EXPECT_EQ(dialog->choice, 1) << "on no";
    run.frame();
    run.frame(cUi::KEY_LEFT_SELECT);
    EXPECT_EQ(dialog->choice, 0);
    run.frame(cUi::KEY_START);
    run.until(seqGarage::kSCRAP_WAIT);
    EXPECT_EQ(run.menu()->currentMomlistId(), 5u);
    EXPECT_EQ(run.seq.screens.banner->currentMomlistId(), 3u);
    EXPECT_STREQ(dialog->title, "Rejected it.");
    run.until(seqGarage::kSCRAP_COIN_WAIT);
    EXPECT_FALSE(run.seq.dialogOpen) << "the rejected message closes with the coin wait";
    run.until(seqGarage::kREJECT_SHOWN, 1000);
    ASSERT_EQ(run.seq.nextState, seqGarage::kREJECT_SHOWN);
    run.frame();
    EXPECT_TRUE(run.seq.dialogOpen);
    EXPECT_STREQ(dialog->title,
                 "$x[19]New car data was not registered. Scrapping has been aborted.$x");
    run.until(seqGarage::kCAR_SELECT, 1000);
    EXPECT_EQ(run.seq.nextState, seqGarage::kCAR_SELECT);
    EXPECT_EQ(run.garage().carCount, 3) << "nothing scrapped without the purchase";
}

} // namespace garage_layout
