// The car viewer's control panel on the generated full set's cars and on records made here: the
// colour radio (labels from the flag word, a car without colours), the stroke sliders' ranges
// and starts (a negative stroke too), the light and brake buttons' toggles and labels, "Reset",
// the readings in radians.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "devtools/cCarViewerControler.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "player/database/cCarDB.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/gui/GuiTestSupport.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace car_viewer_controler_test {

// The full set's car tables read from memory as the text-file source reads its folder.
class FullSetCarDB : public cCarDB_CSV
{
public:
    // The order matters: the tables are stored and the folder is named before prepare(), whose
    // reads end in readDatabase() below. That call reaches this class's override because the base
    // part is complete and this constructor's body is already running.
    FullSetCarDB()
    {
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        for (gamedbgen::Table& t : gamedbgen::carTables(model, true))
            tables_.push_back(std::move(t));
        // The folder name has to match the "mem/" prefix that readDatabase() puts in front of each
        // table's file name.
        setTableFolder("mem");
        prepare();
    }
    // Finds the table whose file name, with the folder in front, equals the path asked for, and
    // returns what joinTableText() returns for it. The command and context are used only to form
    // that path.
    int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                     int capacity) override
    {
        const std::string path = tablePath(command, context);
        for (const gamedbgen::Table& t : tables_)
            if ("mem/" + t.file == path)
                return joinTableText(t.bytes.data(), t.bytes.size(), buffer, capacity);
        // No table has this path.
        return -1;
    }

private:
    // Holds the bytes for as long as the database lives, since a read can come at any time after
    // construction.
    std::vector<gamedbgen::Table> tables_;
};

// Each test gets a panel of its own, left uninitialised until the test picks a car.
class CarViewerControlerTest : public guitest::GuiTest
{
protected:
    void TearDown() override
    {
        // The panel goes before the base class takes the GUI down; as a member it would otherwise
        // live on past that. A test may have destroyed it already, so a repeated destroy() has to
        // be harmless.
        panel.destroy();
        guitest::GuiTest::TearDown();
    }
    // A press and a release in the middle of a visible control, the panel updated after each.
    void click(cGUIControl* control)
    {
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        float x = 0, y = 0, w = 0, h = 0;
        control->getScreenPosition(x, y);
        control->getSize(w, h);
        // The parent offset plus the control's own position plus half its size: offset 100, x 20
        // and width 60 give 150.
        const int32_t cx = int32_t(float(ox) + x + w / 2), cy = int32_t(float(oy) + y + h / 2);
        input.at(cx, cy, true);
        // The panel has to see the pressed state before it is released; without this update it
        // would only meet the button up.
        panel.update();
        input.at(cx, cy, false);
        panel.update();
    }

    cCarViewerControler panel;
};

TEST_F(CarViewerControlerTest, ColourItemsCarryTheFlagBitsAndTheirIndex)
{
    FullSetCarDB db;
    ASSERT_GE(db.makers.size(), 2u);
    // The high byte is the maker and the low byte the car, so this is car 3 of maker 1, hence the
    // check for two makers.
    const cCarData* car = db.getCar(0x0103);
    ASSERT_NE(car, nullptr);
    // Colour 2 is selected further down, so three are needed.
    ASSERT_GE(car->colors.size(), 3u);
    panel.initialize(car);
    ASSERT_EQ(panel.colorRadio->getItemNumber(), car->colors.size());
    for (size_t i = 0; i < car->colors.size(); ++i) {
        const cCarColor& c = car->colors[i];
        // Unsigned, to suit both the shifts and the %u conversions below.
        const unsigned f = unsigned(c.flags);
        char expect[256];
        // The name, bits 1, 2 and 3 of the flag word one by one, then the whole word: flags 14 end
        // in "/1/1/1/14".
        std::snprintf(expect, sizeof expect, "%s/%u/%u/%u/%u", c.name.c_str(), (f >> 1) & 1,
                      (f >> 2) & 1, (f >> 3) & 1, f);
        EXPECT_STREQ(panel.colorRadio->getItem(i)->text, expect) << i;
        EXPECT_EQ(panel.colorRadio->getItem(i)->value, int32_t(i));
    }
    EXPECT_TRUE(panel.colorRadio->getItem(0)->selected) << "the first colour is chosen";
    EXPECT_EQ(panel.getMaterialColorID(), 0u);
    // The value of an item is its index, so selecting item 2 reads back as colour 2.
    panel.colorRadio->setSelectedItem(2);
    EXPECT_EQ(panel.getMaterialColorID(), 2u);
}

TEST_F(CarViewerControlerTest, FlagWordsAndACarWithoutColours)
{
    // Flag words chosen so that each of bits 1 to 3 is seen alone and the whole word differs.
    cCarData car = carsfixture::car("PAINTED", "PNT");
    // 2, 4 and 8 set one shown bit each and 14 sets all three. 17 sets bits 0 and 4, which have no
    // column, so it shows up in the whole word only.
    for (int32_t flags : {0, 2, 4, 8, 14, 17}) {
        cCarColor c;
        c.name = "C" + std::to_string(flags);
        c.flags = flags;
        car.colors.push_back(c);
    }
    panel.initialize(&car);
    const char* const labels[] = {"C0/0/0/0/0",  "C2/1/0/0/2",   "C4/0/1/0/4",
                                  "C8/0/0/1/8",  "C14/1/1/1/14", "C17/0/0/0/17"};
    ASSERT_EQ(panel.colorRadio->getItemNumber(), 6u);
    for (unsigned long i = 0; i < 6; ++i)
        EXPECT_STREQ(panel.colorRadio->getItem(i)->text, labels[i]);

    cCarData bare = carsfixture::car("BARE", "BAR");
    // The same panel is initialised again, so the six items of the previous car have to go.
    panel.initialize(&bare);
    EXPECT_EQ(panel.colorRadio->getItemNumber(), 0u) << "no colours: no radio item";
    EXPECT_EQ(panel.getMaterialColorID(), 0u) << "and colour 0";
    // An update with nothing to select must leave the colour at 0.
    panel.update();
    EXPECT_EQ(panel.getMaterialColorID(), 0u);
    // A null car is accepted: the radio is empty and the strokes read 0.
    panel.initialize(nullptr);
    EXPECT_EQ(panel.colorRadio->getItemNumber(), 0u);
    EXPECT_EQ(panel.getSusStroke_FrontMax(), 0.0f);
}

TEST_F(CarViewerControlerTest, StrokeSlidersRunFromTwiceTheStrokeAndStartOnIt)
{
    // A max slider runs from twice the stroke on the left to 0 on the right, a min slider the
    // other way round. For 0.12 and 0.08 that is 0.24 to 0 and 0 to 0.16, so the left end can be
    // the larger number.
    const struct
    {
        float strokes[4]; // front max, front min, rear max, rear min
    } cases[] = {
        {{0.12f, 0.08f, 0.14f, 0.1f}},
        {{-0.12f, 0.08f, -0.2f, 0.05f}}, // negative max strokes
        {{0.0f, -0.06f, 0.3f, -0.01f}},  // negative min strokes
        {{NAN, INFINITY, 0.2f, 0.1f}},   // not numbers: 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strokes[0]);
        cCarData car = carsfixture::car("STROKE", "STK");
        // The four strokes are consecutive parameters, in the order given in the case table.
        for (int i = 0; i < 4; ++i)
            car.parameters[cCarViewerControler::kSTROKE_PARAMETER + i] = c.strokes[i];
        panel.initialize(&car);
        float s[4];
        // The expected value: NaN and infinity count as 0, finite strokes are kept with their
        // sign.
        for (int i = 0; i < 4; ++i)
            s[i] = std::isfinite(c.strokes[i]) ? c.strokes[i] : 0.0f;
        const cSliderGUI* sliders[4] = {panel.strokeFrontMax, panel.strokeFrontMin,
                                        panel.strokeRearMax, panel.strokeRearMin};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Even indices are the max sliders, odd ones the min sliders.
            const bool max = i % 2 == 0;
            EXPECT_FLOAT_EQ(sliders[i]->getMinimum(), max ? 2 * s[i] : 0.0f) << "left end";
            EXPECT_FLOAT_EQ(sliders[i]->getMaximum(), max ? 0.0f : 2 * s[i]) << "right end";
            EXPECT_FLOAT_EQ(sliders[i]->getValue(), s[i]);
            // A zero stroke gives a range from 0 to 0, which has no middle to test.
            if (s[i] != 0.0f) {
                EXPECT_FLOAT_EQ(sliders[i]->getFraction(), 0.5f) << "in the middle";
            }
            // The panel also keeps the car's own strokes apart from the sliders, which the user
            // can move.
            EXPECT_FLOAT_EQ(panel.carStrokes[i], s[i]);
        }
        EXPECT_FLOAT_EQ(panel.getSusStroke_FrontMax(), s[0]);
        EXPECT_FLOAT_EQ(panel.getSusStroke_FrontMin(), s[1]);
        EXPECT_FLOAT_EQ(panel.getSusStroke_RearMax(), s[2]);
        EXPECT_FLOAT_EQ(panel.getSusStroke_RearMin(), s[3]);
    }
}

TEST_F(CarViewerControlerTest, PagesRangesAndReadingsInRadians)
{
    FullSetCarDB db;
    panel.initialize(db.getCar(0x0000));
    ASSERT_NE(panel.tab, nullptr);
    const char* const pages[] = {"SusPension", "Muffler", "Light", "BodyColor", "misc"};
    ASSERT_EQ(panel.tab->getChildNumber(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(panel.tab->getChild(i)->getName(), pages[i]);
        // Only the first page shows at the start; a test that clicks on another page has to bring
        // it up first.
        EXPECT_EQ(panel.tab->getChild(i)->isVisible(), i == 0) << pages[i];
    }
    EXPECT_TRUE(panel.isEnableRotateTire());
    EXPECT_FALSE(panel.isEnableMufLocCheck());
    EXPECT_FALSE(panel.isEnableMufLocEdit());
    EXPECT_TRUE(panel.isEnableStickerFront());
    EXPECT_TRUE(panel.isEnableStickerSide());
    EXPECT_TRUE(panel.isEnableStickerRear());
    // Range ends of the other sliders.
    const struct
    {
        const cSliderGUI* slider;
        float left, right;
    } ranges[] = {{panel.carRotX, -45, 45},        {panel.carRotZ, -45, 45},
                  {panel.cornerStroke[0], -1, 1},  {panel.cornerStroke[3], -1, 1},
                  {panel.muffler[0], -0.7f, 0.7f}, {panel.muffler[5], -60, 60},
                  {panel.muffler[8], -0.7f, 0.7f}, {panel.muffler[9], -60, 60},
                  {panel.brakeRotor, 0, 1},        {panel.steering, -0.5f, 0.5f}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.slider->getName());
        EXPECT_FLOAT_EQ(r.slider->getMinimum(), r.left);
        EXPECT_FLOAT_EQ(r.slider->getMaximum(), r.right);
        // Every slider listed starts at 0, which is the middle of its range except for the brake
        // rotor, where it is the left end.
        EXPECT_EQ(r.slider->getValue(), 0.0f);
    }
    EXPECT_STREQ(panel.cornerStroke[2]->getName(), "Sus Stroke RL Check");
    EXPECT_STREQ(panel.muffler[10]->getName(), "muffler locator rotation y");
    panel.carRotX->setValue(30.0f);
    panel.carRotZ->setValue(-45.0f);
    // The sliders hold degrees and the getters return radians: 30 becomes about 0.5236.
    EXPECT_FLOAT_EQ(panel.getCarRotX(), 30.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(panel.getCarRotZ(), -45.0f * 0.017453292f);
    // Values 1 to 12 make each slider recognisable in the readings: 1 to 3 are the muffler's
    // translation, 4 to 6 its rotation, 7 to 9 the locator's translation and 10 to 12 its
    // rotation. Only the rotations are converted to radians.
    for (int i = 0; i < 12; ++i)
        panel.muffler[i]->setValue(float(i + 1));
    float t[3], r[3], lt[3], lr[3];
    panel.getMufflerTRSOffset(t);
    panel.getMufflerROTOffset(r);
    panel.getMufflerLocTRSOffset(lt);
    panel.getMufflerLocROTOffset(lr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t[i], float(1 + i));
        EXPECT_FLOAT_EQ(r[i], float(4 + i) * 0.017453292f);
        EXPECT_FLOAT_EQ(lt[i], float(7 + i));
        EXPECT_FLOAT_EQ(lr[i], float(10 + i) * 0.017453292f);
    }
    panel.cornerStroke[1]->setValue(0.25f);
    EXPECT_FLOAT_EQ(panel.getSusStrokeValue(1), 0.25f);
    // Indices 0 to 3 are the corners; a larger one reads 0 instead of going past the array.
    EXPECT_EQ(panel.getSusStrokeValue(4), 0.0f) << "past the fourth corner";
}

TEST_F(CarViewerControlerTest, LightAndBrakeButtonsToggleAndRelabel)
{
    FullSetCarDB db;
    panel.initialize(db.getCar(0x0001));
    // The buttons sit on a page that is hidden at first, and a hidden control takes no press.
    panel.tab->setEnableVisibleTab("Light");
    const struct
    {
        cButtonGUI* button;
        // A pointer to member, so the loop can read the flag that belongs to each button.
        bool cCarViewerControler::*flag;
        const char* on;
        const char* off;
    } buttons[] = {{panel.lightButton, &cCarViewerControler::lightOn, "Light ON", "Light OFF"},
                   {panel.brakeButton, &cCarViewerControler::brakeOn, "Brake ON", "Brake OFF"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.off);
        // The label names the present state, not what a press would do.
        EXPECT_STREQ(b.button->getName(), b.off);
        EXPECT_FALSE(panel.*b.flag);
        click(b.button);
        EXPECT_TRUE(panel.*b.flag);
        EXPECT_STREQ(b.button->getName(), b.on);
        click(b.button);
        EXPECT_FALSE(panel.*b.flag) << "two presses: off again";
        EXPECT_STREQ(b.button->getName(), b.off);
    }
    EXPECT_FALSE(panel.lightOn);
    EXPECT_FALSE(panel.brakeOn);
    // Hidden right after a press (F4 in that frame): the press counts once, not every frame.
    click(panel.lightButton);
    panel.setEnableVisible(false);
    for (int i = 0; i < 3; ++i)
        panel.update();
    // One press since both lights were off, so on is right; a press counted again in the three
    // hidden updates would have flipped it.
    EXPECT_TRUE(panel.lightOn);
    EXPECT_STREQ(panel.lightButton->getName(), "Light ON");
    panel.setEnableVisible(true);
    panel.update();
    EXPECT_TRUE(panel.lightOn);
}

TEST_F(CarViewerControlerTest, ResetPutsStrokesAndBodyBackAndLeavesTheRest)
{
    cCarData car = carsfixture::car("RESET", "RST");
    // Four different values, one of them negative, so that a mixed-up pair or a lost sign shows.
    const float strokes[4] = {-0.1f, 0.07f, 0.15f, 0.09f};
    for (int i = 0; i < 4; ++i)
        car.parameters[cCarViewerControler::kSTROKE_PARAMETER + i] = strokes[i];
    panel.initialize(&car);
    // Each stroke is moved off its start but stays within its range; -0.2, for instance, is the
    // left end for a stroke of -0.1.
    panel.strokeFrontMax->setValue(-0.2f);
    panel.strokeFrontMin->setValue(0.0f);
    panel.strokeRearMax->setValue(0.01f);
    panel.strokeRearMin->setValue(0.18f);
    panel.carRotX->setValue(20.0f);
    panel.carRotZ->setValue(-10.0f);
    for (int i = 0; i < 4; ++i)
        panel.cornerStroke[i]->setValue(0.1f * float(i + 1));
    panel.muffler[2]->setValue(0.5f);
    panel.steering->setValue(0.3f);
    panel.brakeRotor->setValue(0.6f);
    click(panel.resetButton);
    EXPECT_FLOAT_EQ(panel.getSusStroke_FrontMax(), strokes[0]);
    EXPECT_FLOAT_EQ(panel.getSusStroke_FrontMin(), strokes[1]);
    EXPECT_FLOAT_EQ(panel.getSusStroke_RearMax(), strokes[2]);
    EXPECT_FLOAT_EQ(panel.getSusStroke_RearMin(), strokes[3]);
    EXPECT_EQ(panel.getCarRotX(), 0.0f);
    EXPECT_EQ(panel.getCarRotZ(), 0.0f);
    // The corner strokes are not part of the reset and keep 0.1 to 0.4.
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(panel.getSusStrokeValue(i), 0.1f * float(i + 1)) << "corner " << i;
    EXPECT_FLOAT_EQ(panel.muffler[2]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(panel.getSteerValue(), 0.3f);
    EXPECT_FLOAT_EQ(panel.getBrakeRotorValue(), 0.6f);
    // Hidden, the panel reads the same but takes no press.
    panel.setEnableVisible(false);
    EXPECT_FALSE(panel.isVisible());
    // Differs from the car's -0.1, so a press that got through would be seen as a jump back to
    // that value.
    panel.strokeFrontMax->setValue(-0.05f);
    click(panel.resetButton);
    EXPECT_FLOAT_EQ(panel.getSusStroke_FrontMax(), -0.05f);
    panel.destroy();
    EXPECT_EQ(panel.root, nullptr);
    EXPECT_EQ(panel.colorRadio, nullptr);
    // With the radio gone the colour reads as 0, and the getter stays callable.
    EXPECT_EQ(panel.getMaterialColorID(), 0u);
    // A second call finds nothing left to destroy; TearDown() makes a third.
    panel.destroy();
}

} // namespace car_viewer_controler_test
