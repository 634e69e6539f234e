// The car selection screens on the game's generated layouts: the car list and its frames, the
// maker choice with its logos, the sample cars, the car name panel and the rival face panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/VlkMomBase.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/CarOrder.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloCarName.h"
#include "ui/screens/cVeloCarSelect.h"
#include "ui/screens/cVeloCarSelectRival.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packet;
using screentest::packetText;

// Every test gets a new database, so a model disabled in one test is offered again in the next.
// The database is installed before a test body makes its screens and is removed after they are
// gone.
class CarScreens : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    GameLayoutScope scope;
    selecttest::CarDatabase cars;
};

// The place a screen's layout was last switched to. Comparing all three numbers also catches a
// switch that picks the right list on the wrong branch or leaf.
struct ListSwitch
{
    uint32_t branch, leaf, list;
};

void expectSwitch(const cVeloObject& o, ListSwitch s, const char* what)
{
    EXPECT_EQ(o.currentBranchId(), s.branch) << what;
    EXPECT_EQ(o.currentLeafId(), s.leaf) << what;
    EXPECT_EQ(o.currentMomlistId(), s.list) << what;
}

// Reads the six patterns of one frame, codes 1 to 6 in order. A plain frame has 0 in code 1 and
// its car in codes 3 and 5. The cursor's frame has 0 in code 2 and its car in codes 4 and 6. The
// side that is off holds 2 and 28, and an unused frame holds these on both sides.
std::vector<long> framePatterns(const cVeloCarSelect& list, unsigned long frame)
{
    std::vector<long> p;
    for (long code = 1; code <= 6; ++code)
        p.push_back(list.getPatternList(code, long(frame)));
    return p;
}

TEST(CarOrder, TheTableHoldsEachMakersModelsInOrder)
{
    // The counts must agree with those CarDatabase builds. They add up to 26, the number of flat
    // indexes.
    const int models[8] = {5, 6, 4, 4, 2, 3, 1, 1};
    int flat = 0;
    for (int maker = 0; maker < 8; ++maker) {
        for (int model = 0; model < models[maker]; ++model, ++flat) {
            // An id has the maker in its high byte and the model in its low byte. Maker 1 begins
            // after five models, so 0x0100 is flat 5, and convCarId must lead back from the id to
            // that index.
            EXPECT_EQ(car_order::ausCarID[flat], uint16_t(maker << 8 | model)) << flat;
            EXPECT_EQ(cVeloManager::convCarId(car_order::ausCarID[flat]), flat);
        }
    }
    // The loop reads only as far as the counts go, so this check catches a table that is longer or
    // shorter than they say.
    EXPECT_EQ(flat, car_order::kCARS);
}

TEST_F(CarScreens, TheCarListSkipsADisabledModelAndKeepsTheFlatIndexes)
{
    // Id 0x0101 is flat 6. It has to be disabled before start(), which builds the list. Maker 1
    // owns flat 5 to 10, and the cars after the gap keep their numbers instead of moving up.
    cars.disable(0x0101);
    selecttest::HeldLayout layout("CAR020_type_menu_m");
    cVeloCarSelect list;
    ASSERT_EQ(list.initialize(layout.inst(), 0, 1.0f), 1);
    list.start(1);
    EXPECT_EQ(list.cars, (std::vector<int32_t>{5, 7, 8, 9, 10}));
    expectSwitch(list, {1, 0, 0}, "start");
    EXPECT_EQ(list.getCurrentCar(), 5);
    list.decCursor();
    EXPECT_EQ(list.cursor, 4u) << "from the first car to the last";
    list.incCursor();
    EXPECT_EQ(list.cursor, 0u) << "from the last car to the first";
    // The cursor counts places in the list, not flat indexes: place 3 of 5, 7, 8, 9, 10 is car 9.
    list.setCursor(3);
    EXPECT_EQ(list.getCurrentCar(), 9);
    list.setCursor(40);
    EXPECT_EQ(list.cursor, 4u) << "past the end: the last car";
    list.destroy();
}

TEST_F(CarScreens, CursorsOfAShortAndOfAnEmptyList)
{
    selecttest::HeldLayout layout("CAR020_type_menu_m");
    cVeloCarSelect list;
    ASSERT_EQ(list.initialize(layout.inst(), 0, 1.0f), 1);
    list.start(6); // one model
    list.setCursor(3);
    EXPECT_EQ(list.cursor, 0u) << "a list of one car";
    list.incCursor();
    EXPECT_EQ(list.cursor, 0u);
    // This is maker 7's only model, so the next start() on the same list object leaves it with no
    // cars.
    cars.disable(0x0700);
    list.start(7);
    EXPECT_TRUE(list.cars.empty());
    list.incCursor();
    list.decCursor();
    EXPECT_EQ(list.cursor, 0u) << "an empty list does not move";
    EXPECT_EQ(list.getCurrentCar(), -1);
    // The cursor is 0 here, yet frame 0 must look as unused as the other five.
    for (unsigned long f = 0; f < 6; ++f)
        EXPECT_EQ(framePatterns(list, f), (std::vector<long>{2, 2, 28, 28, 28, 28}))
            << "an empty list highlights no frame: " << f;
    list.destroy();
}

TEST_F(CarScreens, EndDisablesTheFramesPastTheListAndHighlightsTheCursor)
{
    selecttest::HeldLayout layout("CAR020_type_menu_m");
    cVeloCarSelect list;
    ASSERT_EQ(list.initialize(layout.inst(), 0, 1.0f), 1);
    list.start(2); // flat 11-14
    // No tick is run between setCursor() and end(), so the patterns below are up to date by the
    // time end() returns. Place 2 is flat 13, and the four cars leave frames 4 and 5 unused.
    list.setCursor(2);
    list.end();
    expectSwitch(list, {1, 0, 3}, "end");
    EXPECT_EQ(framePatterns(list, 0), (std::vector<long>{0, 2, 11, 28, 11, 28}));
    EXPECT_EQ(framePatterns(list, 1), (std::vector<long>{0, 2, 12, 28, 12, 28}));
    EXPECT_EQ(framePatterns(list, 2), (std::vector<long>{2, 0, 28, 13, 28, 13}));
    EXPECT_EQ(framePatterns(list, 3), (std::vector<long>{0, 2, 14, 28, 14, 28}));
    EXPECT_EQ(framePatterns(list, 4), (std::vector<long>{2, 2, 28, 28, 28, 28}));
    EXPECT_EQ(framePatterns(list, 5), (std::vector<long>{2, 2, 28, 28, 28, 28}));
    // A cursor past the list (left by a shorter list) returns to 0 on the next tick.
    list.cursor = 9;
    // The field was written directly because setCursor() would have clamped the 9 to the last car.
    // The tick goes back to the first car instead, and frame 0 takes the highlight with car 11.
    list.tick(0.0f);
    EXPECT_EQ(list.cursor, 0u);
    EXPECT_EQ(framePatterns(list, 0), (std::vector<long>{2, 0, 28, 11, 28, 11}));
    list.destroy();
}

TEST_F(CarScreens, TheMakerChoiceShowsTheEnabledMakersLogos)
{
    selecttest::HeldLayout layout("CAR010_make_menu_m");
    cVeloMakerSelect maker;
    ASSERT_EQ(maker.initialize(layout.inst(), 0, 1.0f), 1);
    // Makers fill the entries in the order they are enabled, so 0, 2 and 5 take entries 0, 1 and
    // 2.
    for (long m : {0L, 2L, 5L})
        maker.setEnableMaker(m);
    maker.start();
    expectSwitch(maker, {1, 0, 0}, "start");
    // Entries past the third are hidden by the value 1 and also carry logo pattern 8, which is no
    // maker's number.
    for (long i = 0; i < 8; ++i) {
        const uint32_t* hidden = maker.getMomTableValue(cVeloMakerSelect::kCODE_HIDE, 12, i);
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(*hidden, i < 3 ? 0u : 1u) << i;
        EXPECT_EQ(maker.getPatternList(cVeloMakerSelect::kCODE_LOGOS, i),
                  i == 0 ? 0 : i == 1 ? 2 : i == 2 ? 5 : 8)
            << i;
    }
    maker.decCursor();
    EXPECT_EQ(maker.getMaker(), 5) << "from the first maker to the last";
    expectSwitch(maker, {1, 0, 1}, "a move");
    expectSwitch(*maker.logo, {1, 0, 0}, "the logo on a move");
    _vlkMomBase* cursorModule = maker.getMom(cVeloMakerSelect::kCODE_CURSOR);
    ASSERT_NE(cursorModule, nullptr);
    // The module gets the place in the list, 2, and not the maker found there, 5.
    EXPECT_EQ(cursorModule->param().u32(1), 2u) << "the cursor in word 1";
    maker.incCursor();
    EXPECT_EQ(maker.getMaker(), 0) << "from the last maker to the first";
    // The move above ended on entry 0, so this one goes to entry 1, maker 2, which end() then
    // passes to the single logo.
    maker.incCursor();
    maker.end();
    EXPECT_EQ(maker.getMaker(), 2);
    expectSwitch(maker, {1, 0, 3}, "end");
    expectSwitch(*maker.logo, {1, 0, 3}, "the logo at the end");
    EXPECT_EQ(maker.logo->getPatternList(cVeloMakerSelect::kCODE_LOGO, 0), 2);
    // The call has to reach the layout by itself, as neither start() nor tick() follows it before
    // the checks.
    maker.setDisableMakerAll();
    EXPECT_EQ(maker.getPatternList(cVeloMakerSelect::kCODE_LOGOS, 0), 8);
    EXPECT_EQ(*maker.getMomTableValue(cVeloMakerSelect::kCODE_HIDE, 12, 0), 1u);
    maker.destroy();
}

TEST_F(CarScreens, OneEnabledMakerStaysUnderTheCursorAndStillSelects)
{
    selecttest::HeldLayout layout("CAR010_make_menu_m");
    cVeloMakerSelect maker;
    ASSERT_EQ(maker.initialize(layout.inst(), 0, 1.0f), 1);
    maker.setEnableMaker(3);
    // Maker 3 and these nine calls make ten requests. The count stops at eight, so the last two
    // change nothing.
    for (int i = 0; i < 9; ++i)
        maker.setEnableMaker(4); // more than eight are ignored
    EXPECT_EQ(maker.makerCount, 8);
    // The count is cut back by hand, which leaves maker 3 in entry 0 as the only choice.
    maker.makerCount = 1;
    maker.start();
    maker.incCursor();
    EXPECT_EQ(maker.cursor, 0);
    EXPECT_EQ(maker.getMaker(), 3);
    expectSwitch(maker, {1, 0, 1}, "the move selects all the same");
    maker.destroy();
}

// Reads the nine entries of one code. A missing entry becomes 0xFFFFFFFF, which no case expects,
// so it shows up as a mismatch and not as a null pointer being read.
std::vector<uint32_t> sampleEntries(cVeloMakerCarSample& samples, long code)
{
    std::vector<uint32_t> v;
    for (long e = 0; e < 9; ++e) {
        const uint32_t* value = samples.getMomTableValue(code, 12, e);
        v.push_back(value ? *value : 0xFFFFFFFFu);
    }
    return v;
}

TEST_F(CarScreens, SampleCarsFillRowsCentredAndEmptySlotsHold27)
{
    selecttest::HeldLayout layout("CAR010_make_car_sample_m");
    cVeloMakerCarSample samples;
    ASSERT_EQ(samples.initialize(layout.inst(), 0, 1.0f), 1);
    samples.start();
    expectSwitch(samples, {0, 0, 0}, "start");
    struct Case
    {
        const char* name;
        long maker;
        // The ids stay disabled for the cases that follow, since all of them share one database.
        // Each case uses a different maker, so none disturbs another.
        std::vector<uint16_t> disabled;
        int count;
        std::vector<uint32_t> entries;
    };
    // Each row of three is filled from its end. Maker 1 has flat 5 to 10, so 5, 6, 7 becomes 7, 6,
    // 5 and 8, 9, 10 becomes 10, 9, 8. With model 1 of maker 0 disabled, 0, 2, 3 becomes 3, 2, 0
    // and the 4 left over starts the second row.
    const Case cases[] = {
        {"six models: two full rows reversed, the third empty", 1, {}, 6,
         {7, 6, 5, 10, 9, 8, 27, 27, 27}},
        {"two models in a row are swapped", 4, {}, 2, {20, 19, 27, 27, 27, 27, 27, 27, 27}},
        {"one model stays in place", 6, {}, 1, {24, 27, 27, 27, 27, 27, 27, 27, 27}},
        {"a disabled model leaves no gap", 0, {0x0001}, 4, {3, 2, 0, 4, 27, 27, 27, 27, 27}},
        {"a maker without an offered car", 7, {0x0700}, 0, std::vector<uint32_t>(9, 27)},
    };
    for (const Case& c : cases) {
        for (uint16_t id : c.disabled)
            cars.disable(id);
        samples.setMaker(c.maker);
        // The count is right as soon as the maker is set, while the entries are read after a tick.
        // Both codes must hold the same cars.
        EXPECT_EQ(samples.sampleCount, c.count) << c.name;
        samples.tick(0.0f);
        EXPECT_EQ(sampleEntries(samples, cVeloMakerCarSample::kCODE_FIRST), c.entries) << c.name;
        EXPECT_EQ(sampleEntries(samples, cVeloMakerCarSample::kCODE_SECOND), c.entries) << c.name;
    }
    samples.end();
    expectSwitch(samples, {0, 0, 3}, "end");
    samples.destroy();
}

TEST_F(CarScreens, TheCarNamePanelChangesOnlyForAnotherCar)
{
    selecttest::HeldLayout layout("CAR020_type_car_name_m");
    cVeloCarName name;
    ASSERT_EQ(name.initialize(layout.inst(), 0, 1.0f), 1);
    // The panel is hidden first, so the check after start() shows that start() itself makes it
    // active and visible.
    select_screen::hide(name);
    EXPECT_STREQ(name.driveSystem, "fr");
    name.start(7);
    EXPECT_TRUE(name.active && name.visible);
    expectSwitch(name, {0, 0, 0}, "start");
    EXPECT_EQ(name.getPatternList(cVeloCarName::kCODE_PICTURE, 0), 7);
    EXPECT_EQ(packetText(&name, cVeloCarName::kCODE_DRIVE), "fr");
    // The list number tells the two cases apart: the same car leaves list 0 from start(), another
    // car switches to list 1.
    name.change(7);
    expectSwitch(name, {0, 0, 0}, "the same car switches nothing");
    name.change(9);
    expectSwitch(name, {0, 0, 1}, "another car");
    EXPECT_EQ(name.getPatternList(cVeloCarName::kCODE_PICTURE, 0), 9);
    name.setDriveSystem("4WD");
    name.setDriveSpeed("6 speed");
    EXPECT_EQ(packetText(&name, cVeloCarName::kCODE_DRIVE), "4WD");
    EXPECT_EQ(packetText(&name, cVeloCarName::kCODE_SPEED), "6 speed");
    // The cut falls after the space that follows "system", so the text kept ends in a blank.
    name.setDriveSystem("a drive system far too long");
    EXPECT_STREQ(name.driveSystem, "a drive system ") << "15 bytes kept";
    // The picture is changed behind the panel's back. Only a tick that writes the current car
    // again can bring the 9 back.
    name.setPatternList(cVeloCarName::kCODE_PICTURE, 0, 0, false);
    name.tick(0.0f);
    EXPECT_EQ(name.getPatternList(cVeloCarName::kCODE_PICTURE, 0), 9) << "put again every frame";
    name.decide();
    expectSwitch(name, {0, 0, 2}, "decide");
    name.end();
    expectSwitch(name, {0, 0, 3}, "end");
    name.destroy();
}

TEST_F(CarScreens, TheRivalFacePanelNamesTheDriversOfTheModel)
{
    // One car with what each of the two driver slots should show: its face pattern, the value put
    // on its two uv codes, and its name text.
    struct Case
    {
        const char* name;
        bool japanese;
        long car;
        long face0, face1;
        long uv0, uv1;
        std::string text0;
        std::string text1;
    };
    // A slot without a driver has face 63, uv value 0 and a single blank as its text, as both
    // slots of flat 4 do. A slot with a face has uv value 1.
    const Case cases[] = {
        {"flat 0, English", false, 0, 1, 63, 1, 0, "Character 01's Car Model", " "},
        // The second character's name is " " in every row, formatted all the same.
        {"flat 16 has a second face", false, 16, 18, 25, 1, 1, "Character 18's Car Model",
         " 's Car Model"},
        {"flat 4 has no driver", false, 4, 63, 63, 0, 0, " ", " "},
        {"flat 25, Japanese", true, 25, 10, 63, 1, 0,
         std::string(select_screen::sjis("キャラクター10")) + select_screen::sjis(" 搭乗車種"), " "},
    };
    // Language and panel are made anew for each case, so the panel is built under the case's
    // language and must begin hidden.
    for (const Case& c : cases) {
        screentest::Language language(c.japanese);
        cVeloCarSelectRival rival;
        EXPECT_FALSE(rival.effect->active || rival.effect->visible) << c.name;
        rival.start(c.car);
        EXPECT_TRUE(rival.effect->active && rival.effect->visible) << c.name;
        expectSwitch(*rival.effect, {0, 0, 1}, c.name);
        EXPECT_EQ(rival.effect->getPatternList(cVeloCarSelectRival::kCODE_FACE0, 0), c.face0) << c.name;
        EXPECT_EQ(rival.effect->getPatternList(cVeloCarSelectRival::kCODE_FACE1, 0), c.face1) << c.name;
        // Each slot's value goes to two codes, 16 and 19 for the first and 17 and 20 for the
        // second, and the pair must agree.
        for (long code : {16L, 19L}) {
            const sSoftCtrlPacket* p = packet(rival.effect, code);
            ASSERT_NE(p, nullptr) << c.name;
            EXPECT_EQ(p->value, c.uv0) << c.name << " code " << code;
        }
        for (long code : {17L, 20L}) {
            const sSoftCtrlPacket* p = packet(rival.effect, code);
            ASSERT_NE(p, nullptr) << c.name;
            EXPECT_EQ(p->value, c.uv1) << c.name << " code " << code;
        }
        EXPECT_EQ(packetText(rival.effect, cVeloCarSelectRival::kCODE_NAME0), c.text0) << c.name;
        EXPECT_EQ(packetText(rival.effect, cVeloCarSelectRival::kCODE_NAME1), c.text1) << c.name;
        rival.decide(c.car);
        expectSwitch(*rival.effect, {0, 0, 3}, c.name);
    }
}

} // namespace
