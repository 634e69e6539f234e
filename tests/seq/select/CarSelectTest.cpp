/*
 * Checks the car_select rule functions on small tables, then plays seqCarSelect frame by frame
 * through its maker, car, colour, gearbox and number steps. CarSelectRun owns the car list, the
 * cabinet input and the session, publishes two of them through global instance pointers and
 * advances a simulated clock by 17 ms a frame. The number step also reads its region from a
 * cQuarnetWrapper, which a test installs before it builds the run. Results are read from the
 * sequence's own fields and from the player's garage.
 */
#include <gtest/gtest.h>

#include "app/base/cTimer.h"
#include "carmodel/spec/cCarSpec.h"
#include "net/cQuarnetWrapper.h"
#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "seq/select/CarSelectRules.h"
#include "seq/select/seqCarSelect.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace {

class TestCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

// Builds a car without setting an id. The ids expected below follow from list positions: maker
// index in the high byte, car index in the low one, so car 1 of maker 0 is 0x001 and car 0 of
// maker 2 is 0x200.
cCarData makeCar(const char* name, bool hidden, uint32_t flags, int colours)
{
    cCarData car;
    car.name = name;
    car.prefix = name;
    car.carFlags = hidden ? cCarData::kFLAG_DISABLED : 0;
    car.defaultSpec = std::make_unique<cCarSpec>();
    car.defaultSpec->init();
    car.defaultSpec->carFlag = flags;
    for (int i = 0; i < colours; ++i) {
        cCarColor colour;
        colour.name = "colour";
        car.colors.push_back(colour);
    }
    return car;
}

sCarMaker makeMaker(std::initializer_list<bool> hidden)
{
    sCarMaker maker;
    maker.name = "maker";
    for (bool h : hidden)
        maker.cars.push_back(makeCar("car", h, 0x200, 3));
    return maker;
}

} // namespace

TEST(CarSelectRules, SelectableCarsOfAMaker)
{
    struct Case
    {
        std::initializer_list<bool> hidden;
        long car;
        long first, next, previous;
    };
    // Next and previous skip hidden cars and wrap around: with only car 1 of four hidden, car 0
    // leads on to 2 and back to 3. A search that would come round to the same car gives kNONE
    // instead.
    const Case cases[] = {
        {{false}, 0, 0, car_select::kNONE, car_select::kNONE},
        {{true}, 0, car_select::kNONE, car_select::kNONE, car_select::kNONE},
        // Only the last car shown: it is the first selectable one.
        {{true, true, false}, 2, 2, car_select::kNONE, car_select::kNONE},
        {{false, true, false, false}, 0, 0, 2, 3},
        {{false, true, false, false}, 3, 0, 0, 2},
        {{true, false, true}, 1, 1, car_select::kNONE, car_select::kNONE},
    };
    for (const Case& k : cases) {
        const sCarMaker maker = makeMaker(k.hidden);
        EXPECT_EQ(car_select::getFirstCarIndex(maker), k.first);
        EXPECT_EQ(car_select::getNextCarIndex(maker, k.car), k.next);
        EXPECT_EQ(car_select::getPreviousCarIndex(maker, k.car), k.previous);
    }
}

TEST(CarSelectRules, CreationPreloadPrioritiesFavourMakersNextToTheFirst)
{
    // The values equal max(i, n - 1 - i) - (n + 1) / 2 in integer arithmetic: for i = 1 of 8 that
    // is 6 - 4 = 2. An odd count therefore has a middle maker at -1.
    const long expected8[8] = {3, 2, 1, 0, 0, 1, 2, 3};
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(car_select::creationPriority(i, 8), expected8[i]) << i;
    const long expected5[5] = {1, 0, -1, 0, 1};
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(car_select::creationPriority(i, 5), expected5[i]) << i;
}

TEST(CarSelectRules, DriveSystemSpeedAndRevCue)
{
    struct Drive
    {
        uint32_t flags;
        int32_t previous, drive;
    };
    // Bit 0x100 wins over the other drive bits, so 0x700 and 0x300 both give 3. Flags without a
    // drive bit, such as 0x000 and 0x800, keep the previous value.
    const Drive drives[] = {
        {0x600, 2, 0}, {0x200, 0, 1}, {0x400, 0, 2}, {0x100, 0, 3},
        {0x700, 0, 3}, {0x300, 0, 3}, {0x000, 2, 2}, {0x800, 1, 1},
    };
    for (const Drive& d : drives)
        EXPECT_EQ(car_select::driveSystem(d.flags, d.previous), d.drive) << std::hex << d.flags;
    EXPECT_STREQ(car_select::driveText(3), "MR");
    EXPECT_STREQ(car_select::driveText(0), "4WD");
    EXPECT_STREQ(car_select::speedText(0x800), "6 speed");
    EXPECT_STREQ(car_select::speedText(0x700), "5 speed");

    struct Rev
    {
        long car;
        const char* cue;
    };
    // The cue depends on the whole id, not on the maker alone: 0x005 and 0x105 differ. Ids without
    // an engine sound of their own, up to 0xFFFF, fall back to SE:KETTEI_NORM.
    const Rev revs[] = {
        {0x000, "SE:REV_KR16"},    {0x002, "SE:REV_KR16"},     {0x003, "SE:REV_VANTA"},
        {0x004, "SE:REV_VEXA"},    {0x005, "SE:REV_VANTS"},    {0x006, "SE:KETTEI_NORM"},
        {0x101, "SE:REV_GZR"},     {0x102, "SE:REV_D13"},      {0x105, "SE:REV_D13"},
        {0x106, "SE:KETTEI_NORM"}, {0x700, "SE:REV_D13"},      {0x203, "SE:REV_HF9"},
        {0x301, "SE:REV_RV"},      {0x302, "SE:REV_ROTA4"},    {0x303, "SE:REV_MYRA"},
        {0x401, "SE:REV_PAXS"},    {0x502, "SE:REV_LYNX"},     {0x600, "SE:REV_KOBO"},
        {0x601, "SE:KETTEI_NORM"}, {0xFFFF, "SE:KETTEI_NORM"},
    };
    for (const Rev& r : revs)
        EXPECT_STREQ(car_select::revCue(r.car), r.cue) << std::hex << r.car;
}

namespace {

// One visit to the car selection. Maker 0 hides its car 0 and has an MR car at 2, maker 1 hides
// both its cars, and maker 2 shows its single car, so skipping and wrapping both get exercised.
struct CarSelectRun
{
    TestCarDB db;
    cUi ui;
    cGameSession session;
    seqCarSelect seq;
    uint32_t clock = 500000;

    CarSelectRun(long purpose, bool card) : seq(purpose)
    {
        sCarMaker first = makeMaker({true, false, false});
        first.cars[2].defaultSpec->carFlag = 0x100;
        db.makers.push_back(std::move(first));
        db.makers.push_back(makeMaker({true, true}));
        db.makers.push_back(makeMaker({false}));
        cUi::pInstance = &ui;
        session.initialize();
        session.setCardMode(card ? cGameSession::CARD_MODE_IN_PLAY : cGameSession::CARD_MODE_NONE);
        cGameSession::_pInstance = &session;
        seq.carDB = &db;
        db.link();
        // The first frame runs here, after the list is linked and the globals are set, so tests
        // find the lists built and the creation preloads recorded. Frame counts taken later leave
        // this frame out.
        frame();
    }
    ~CarSelectRun()
    {
        // The globals point at members of this object, so they are cleared before those members
        // are destroyed.
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
    }
    void frame(uint32_t keys = 0)
    {
        // The clock moves before the tick, so the sequence sees the new time in the same frame.
        // The trigger is cleared afterwards, which makes a key a press of exactly one frame.
        clock += 17;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = keys;
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        ui._ulTrigger = 0;
    }
    int runOut(int limit = 20000)
    {
        int frames = 0;
        // The limit stops a sequence that never ends from hanging the test; 20000 frames are 340
        // s, far beyond the 65 s of limits in a guest's visit.
        while (seq.life != cSequence::LIFE_DEAD && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    cGarage& garage() { return session.getPlayer()->data.garage; }
};

} // namespace

TEST(CarSelect, TimeOutsDecideTheItemsUnderTheCursors)
{
    CarSelectRun run(0, false);
    // Maker 1 shows no car: disabled in the list.
    EXPECT_FALSE(run.seq.makerList->getItem(1)->enable);
    EXPECT_EQ(run.seq.makerList->carCount[0], 2);
    // A limit costs its milliseconds divided by 17, rounded up: 15000 / 17 = 882.4 gives 883
    // frames, and 20000 / 17 = 1176.5 gives 1177.
    const int frames = run.runOut();
    // 15 + 20 + 20 + 10 s of limits and no number step for a guest: 883 + 1177 + 1177 + 589
    // frames of 17 ms, and six frames of state changes (pack, four steps, the decided car).
    EXPECT_EQ(frames, 883 + 1177 + 1177 + 589 + 6);
    EXPECT_EQ(run.seq.result, 0);
    // No key was pressed, so this is the first car shown by maker 0; its car 0 is hidden.
    EXPECT_EQ(run.seq.decidedCar, 0x001);
    ASSERT_EQ(run.garage().carCount, 1);
    EXPECT_EQ(run.garage().cars[0].carId, 0x001);
    EXPECT_EQ(run.garage().cars[0].bodyColor, 0);
    EXPECT_FALSE(run.garage().cars[0].isManual());
    EXPECT_EQ(run.garage().currentCar, 0);
    EXPECT_EQ(run.seq.cues.cues.back(), "SE:REV_KR16");
    EXPECT_EQ(run.seq.guide.momlist, 3) << "the guide's decided look";
    EXPECT_EQ(run.seq.guide.title, 3) << "after the gearbox step";
    // A guest's plate carries the rental kana and a serial of 1 to 99999.
    EXPECT_EQ(run.garage().cars[0].plate.kana, cNumberPlateData::findKana("\x82\xed"));
    EXPECT_GE(run.garage().cars[0].plate.serial, 1);
    EXPECT_LE(run.garage().cars[0].plate.serial, 99999);
    EXPECT_FALSE(run.session.isRecordUpdateNeeded());
}

TEST(CarSelect, KeysPickMakerCarGearboxAndTheCardHolderWritesTheCard)
{
    CarSelectRun run(2, true);
    run.frame();              // the pack step
    run.frame(cUi::KEY_DOWN); // maker 1 is skipped: maker 2
    EXPECT_EQ(run.seq.makerList->getCursor(), 2);
    run.frame(cUi::KEY_UP);
    EXPECT_EQ(run.seq.makerList->getCursor(), 0);
    // The move preloads the new maker's first car at 1 and its neighbours' at 0; maker 1 has
    // no car to preload.
    ASSERT_GE(run.seq.preloads.size(), 4u);
    // The last four entries are two for each move: arriving at maker 2, then back at maker 0. The
    // size is asserted first because size() - 4 is unsigned and would wrap on a shorter list.
    const auto& p = run.seq.preloads;
    EXPECT_EQ(p[p.size() - 4], std::make_pair(uint16_t(0x200), 1L));
    EXPECT_EQ(p[p.size() - 3], std::make_pair(uint16_t(0x001), 0L));
    EXPECT_EQ(p[p.size() - 2], std::make_pair(uint16_t(0x001), 1L));
    EXPECT_EQ(p[p.size() - 1], std::make_pair(uint16_t(0x200), 0L));
    run.frame(cUi::KEY_START);
    run.frame();
    // The cursor counts hidden cars too, so it opens on row 1, the first selectable car, and its
    // row equals the car's index in the maker.
    EXPECT_EQ(run.seq.carList->getCursor(), 1);
    run.frame(cUi::KEY_DOWN);
    EXPECT_EQ(run.seq.driveSystem, car_select::DRIVE_MR);
    run.frame(cUi::KEY_START);
    run.frame();
    run.frame(cUi::KEY_START); // colour 0
    run.frame();
    run.frame(cUi::KEY_DOWN); // Manual
    // The gas pedal confirms a choice just as START does.
    run.frame(cUi::KEY_GAS);
    run.runOut();
    EXPECT_EQ(run.seq.result, 2);
    ASSERT_EQ(run.garage().carCount, 1);
    EXPECT_EQ(run.garage().cars[0].carId, 0x002);
    EXPECT_TRUE(run.garage().cars[0].isManual());
    EXPECT_TRUE(run.session.isRecordUpdateNeeded());
    EXPECT_EQ(run.garage().counter, 1);
}

TEST(CarSelect, CreationPreloadsEveryMakersFirstCar)
{
    CarSelectRun run(0, false);
    // Makers 0 and 2 next to maker 0 (cyclically) at priority 0; maker 1 has no car shown.
    ASSERT_EQ(run.seq.preloads.size(), 2u);
    // With three makers the creation priority of makers 0 and 2 is max(i, 2 - i) - 2 = 0.
    EXPECT_EQ(run.seq.preloads[0], std::make_pair(uint16_t(0x001), 0L));
    EXPECT_EQ(run.seq.preloads[1], std::make_pair(uint16_t(0x200), 0L));
}

TEST(CarSelect, TheNumberStepOfACardHolder)
{
    // Both kinds of prefecture are looked up in the plate tables, so the test doesn't depend on
    // particular prefecture numbers.
    long single = -1, several = -1;
    for (long pref = 0; pref < cNumberPlateData::kNUM_PREF; ++pref) {
        const long areas = cNumberPlateData::getPrefInfo(pref).numAreas;
        if (areas == 1 && single < 0)
            single = pref;
        if (areas > 1 && several < 0)
            several = pref;
    }
    ASSERT_GE(single, 0) << "the plate tables hold a one-area prefecture";
    ASSERT_GE(several, 0);
    for (const long region : {single, several}) {
        cQuarnetWrapper service;
        service.region.store(int32_t(region));
        cQuarnetWrapper::_pInstance = &service;
        // The run must come after the service is installed, because the region is already taken
        // over when the constructor returns.
        CarSelectRun run(1, true);
        EXPECT_EQ(run.seq.region, region);
        EXPECT_EQ(run.seq.singleArea, region == single);
        for (int i = 0; i < 6; ++i)
            run.frame(cUi::KEY_START); // maker, car, colour, gearbox
        int frames = 0;
        // 100 frames are 1.7 s, short of even the 10 s gearbox limit, so the number step can only
        // be reached through the keys above and not by a time-out.
        while (run.seq.state != seqCarSelect::STATE_NUMBER && frames++ < 100)
            run.frame();
        ASSERT_EQ(run.seq.state, seqCarSelect::STATE_NUMBER);
        if (region == single) {
            EXPECT_FALSE(run.seq.limit.running) << "no time limit with one area";
            // 1000 ms (59 frames), then the decided look and 500 ms more (30), and the ticks of
            // the decision and of the decided car.
            const int left = run.runOut();
            EXPECT_EQ(left, 59 + 30 + 2);
        } else {
            run.frame(cUi::KEY_DOWN); // before the 500 ms: ignored
            EXPECT_EQ(run.seq.areaList->getCursor(), 0);
            const int left = run.runOut();
            // The 15 s limit decides area 0.
            EXPECT_GT(left, 15000 / 17);
        }
        EXPECT_EQ(run.seq.result, 1);
        const cCarSpec& car = run.garage().cars[0];
        // Both regions end on the first area: one has no other, and in the other the cursor never
        // left row 0.
        EXPECT_EQ(car.plate.area, cNumberPlateData::getPrefInfo(region).firstArea);
        cQuarnetWrapper::_pInstance = nullptr;
    }
}

// The countdown on the generated "Common_basic_m" shows each step's limit from its whole seconds
// down, red for the last 6, and is gone in a one-area number step, which has no limit.
TEST(CarSelect, TheCountdownShowsEachStepsLimit)
{
    long single = -1;
    for (long pref = 0; pref < cNumberPlateData::kNUM_PREF && single < 0; ++pref)
        if (cNumberPlateData::getPrefInfo(pref).numAreas == 1)
            single = pref;
    ASSERT_GE(single, 0);
    cQuarnetWrapper service;
    service.region.store(int32_t(single));
    cQuarnetWrapper::_pInstance = &service;
    {
        screentest::NoSetterMiss noMiss;
        screentest::GameLayoutScope scope;
        // The run is built inside the layout scope because the countdown display is created along
        // with the scene. The enclosing block destroys the run before the service pointer is
        // cleared.
        CarSelectRun run(1, true);
        auto frame = [&](uint32_t keys = 0) {
            run.frame(keys);
            screentest::GameLayoutScope::frame(0);
        };
        const cVeloTimeLeft* shown = run.seq.timeLeft.display;
        ASSERT_NE(shown, nullptr) << "made hidden with the scene";
        EXPECT_FALSE(shown->visible);
        struct Step
        {
            int32_t state;
            int32_t seconds;
        };
        for (const Step& step : {Step{seqCarSelect::STATE_MAKER, 15}, Step{seqCarSelect::STATE_CAR, 20},
                                 Step{seqCarSelect::STATE_COLOR, 20},
                                 Step{seqCarSelect::STATE_MISSION, 10}}) {
            SCOPED_TRACE(step.state);
            for (int i = 0; i < 100 && run.seq.state != step.state; ++i)
                frame();
            ASSERT_EQ(run.seq.state, step.state);
            EXPECT_TRUE(shown->visible);
            EXPECT_EQ(shown->shownSeconds, step.seconds);
            EXPECT_EQ(shown->warningSeconds, 6);
            // 295 is the smallest count of 17 ms frames that passes 5 s, so a step of 20 then
            // reads 15. It also stays within the shortest limit of 10 s, leaving the decision to
            // the START below.
            for (int i = 0; i < 295; ++i) // 5015 ms
                frame();
            EXPECT_EQ(shown->shownSeconds, step.seconds - 5);
            frame(cUi::KEY_START);
        }
        for (int i = 0; i < 100 && run.seq.state != seqCarSelect::STATE_NUMBER; ++i)
            frame();
        ASSERT_EQ(run.seq.state, seqCarSelect::STATE_NUMBER);
        // One frame inside the number step lets the display follow the missing limit before it is
        // checked.
        frame();
        EXPECT_FALSE(shown->visible) << "one area: no limit, no countdown";
        for (int i = 0; i < 2000 && run.seq.life != cSequence::LIFE_DEAD; ++i)
            frame();
        EXPECT_EQ(run.seq.result, 1);
    }
    cQuarnetWrapper::_pInstance = nullptr;
}
