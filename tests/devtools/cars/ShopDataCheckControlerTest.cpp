// The shop data check panel on an in-memory car with tunings, shop offers and colours: the pages
// built per car, the one-frame parts report, the lasting tuning report, the shop modes' tabs and
// the sliders' getters.
#include <gtest/gtest.h>

#include <string>

#include "devtools/editors/cCarPartsShopDataCheckControler.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using Panel = cCarPartsShopDataCheckControler;

// Gives each test a panel on car 0x0000 with known records. The database is declared before the
// panel and so is destroyed after it.
class ShopDataCheck : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        // The GUI base is set up before the panel makes its controls, and TearDown goes the other
        // way round.
        guitest::GuiTest::SetUp();
        cCarData& car = db.db.makers[0].cars[0];
        cCarTuning a, b;
        a.level = 1, a.step = 2, a.value = 7;
        a.texts[0] = "t0", a.texts[1] = "t1", a.texts[2] = "t2", a.texts[3] = "t3";
        a.shopModel = "model";
        b.level = 2, b.step = 0, b.partId = 0x2101;
        // Categories 0 and 3 get tunings and the rest of the car's list is left alone, so the
        // tests meet both filled and empty pages.
        car.tunings[0] = {a, b};
        car.tunings[3] = {a};
        auto offer = [](int32_t id, int32_t tab) {
            cCarPartsShop o;
            o.partId = id;
            o.shopTab = tab;
            return o;
        };
        // The second number is the page. Two offers share page 6, 0xFE20 is a set, 0x7777 is no
        // known part, and page 15 lies outside the built pages 2 to 12, so its offer has nowhere
        // to appear.
        car.shopOffers = {offer(0x1001, 6), offer(0xFE20, 2), offer(0x1002, 6),
                          offer(0x2101, 10), offer(0x7777, 12), offer(0x1001, 15)};
        car.parts[0].value = 42;
        cCarColor red, blue;
        red.name = "RED";
        blue.name = "BLUE";
        car.colors = {red, blue};
        // Comes last because the pages are built from the car's records as they stand at this
        // call.
        panel.initialize(0x0000);
    }
    void TearDown() override
    {
        panel.destroy();
        guitest::GuiTest::TearDown();
    }

    carsfixture::ScopedCarDB db;
    Panel panel;
};

TEST_F(ShopDataCheck, PagesAreBuiltFromTheCarsRecords)
{
    ASSERT_EQ(panel.carRadio->getItemNumber(), 7u) << "every car of every maker";
    EXPECT_STREQ(panel.carRadio->getItem(1)->text, "MNY");
    // A car id has the maker in the high byte and the car's index in the low one, so item 4 is the
    // first car of the second maker, after four cars of the first.
    EXPECT_EQ(panel.carRadio->getItem(4)->value, 0x0100);
    EXPECT_EQ(panel.getCarID(), 0x0000);

    ASSERT_EQ(panel.tuningRadios[0]->getItemNumber(), 2u);
    // The text runs level:step, the four texts, the shop model, the value, the part id in decimal
    // and the item's own value in hex. Level 1 and step 2 give 12; the unset part id shows as
    // 65535, and 8449 is 0x2101.
    EXPECT_STREQ(panel.tuningRadios[0]->getItem(0)->text, "1:2/t0/t1/t2/t3/model/7/65535/12");
    EXPECT_STREQ(panel.tuningRadios[0]->getItem(1)->text, "2:0//////0/8449/20");
    // The item value packs category, level and step: category 3, level 1, step 2 give 0x312. The
    // same tuning under category 0 is 0x12.
    EXPECT_EQ(panel.tuningRadios[3]->getItem(0)->value, 0x312) << "category in the high byte";
    EXPECT_EQ(panel.tuningRadios[1]->getItemNumber(), 0u) << "an empty category gets its page";
    EXPECT_TRUE(panel.tuningPages[0]->isVisible());
    EXPECT_FALSE(panel.tuningPages[1]->isVisible());

    for (int c = 0; c < Panel::kPARTS_SLOTS; ++c)
        EXPECT_EQ(panel.partsPages[c] != nullptr, c >= 2 && c <= 12) << c;
    EXPECT_STREQ(panel.partsPages[6]->getName(), "front");
    ASSERT_EQ(panel.partsRadios[6]->getItemNumber(), 2u);
    // Maker, name, value and the decimal id: 4097 is 0x1001, and 42 is the value set in SetUp.
    // Where a maker or name cannot be found, a question mark takes its place, as in the two rows
    // below.
    EXPECT_STREQ(panel.partsRadios[6]->getItem(0)->text, "GENUINE/Bumper A/42/(4097)");
    EXPECT_STREQ(panel.partsRadios[2]->getItem(0)->text, "?/AERO/0/(65056)") << "a set offered";
    EXPECT_STREQ(panel.partsRadios[12]->getItem(0)->text, "?/?/0/(30583)") << "an unknown part";
    EXPECT_EQ(panel.partsRadios[3]->getItemNumber(), 0u);
    EXPECT_TRUE(panel.partsPages[2]->isVisible());
    EXPECT_FALSE(panel.partsPages[6]->isVisible());

    ASSERT_EQ(panel.bodyColorRadio->getItemNumber(), 2u);
    EXPECT_EQ(panel.bodyColorRadio->getSelectedItem()->value, 0);
    // 0xFFFF for parts and 0xFF for tunings mean that nothing was chosen.
    EXPECT_EQ(panel.getChangedPartsID(), 0xFFFF);
    EXPECT_EQ(panel.getChangedTuningID(), 0xFF);
}

TEST_F(ShopDataCheck, ReportsLastOneFrameForPartsAndUntilArrangeForTunings)
{
    struct Frame
    {
        const char* name;
        void (*act)(Panel&);
        uint16_t parts, tuning;
        int32_t tab;
        bool tuningShown, partsShown, colourShown;
    };
    // All frames act on one panel, so each starts from the selections and the mode the earlier
    // ones left. Choosing 0xFE20 a second time is therefore no change and gives no report, and the
    // page number stays 6 through the tuning and colour modes.
    const Frame frames[] = {
        {"nothing chosen", [](Panel&) {}, 0xFFFF, 0xFF, 2, false, true, false},
        {"a set chosen on the muffler page",
         [](Panel& p) { p.partsRadios[2]->setSelectedItem(0xFE20); }, 0xFE20, 0xFF, 2, false,
         true, false},
        {"the next frame reports nothing", [](Panel&) {}, 0xFFFF, 0xFF, 2, false, true, false},
        {"the same again reports nothing",
         [](Panel& p) { p.partsRadios[2]->setSelectedItem(0xFE20); }, 0xFFFF, 0xFF, 2, false,
         true, false},
        {"a page whose selection differs reports at the switch",
         [](Panel& p) {
             // Chosen while page 2 is still shown; bringing "front" forward in the same frame
             // makes 0x1002 differ from the last choice, 0xFE20, and so reports it.
             p.partsRadios[6]->setSelectedItem(0x1002);
             p.partsTab->setEnableVisibleTab("front");
         },
         0x1002, 0xFF, 6, false, true, false},
        {"tuning mode: an item chosen",
         [](Panel& p) {
             p.shopModeRadio->setSelectedItem(Panel::kMODE_TUNING);
             p.tuningRadios[0]->setSelectedItem(0x20);
         },
         0xFFFF, 0x20, 6, true, false, false},
        {"the tuning report lasts", [](Panel&) {}, 0xFFFF, 0x20, 6, true, false, false},
        {"another tuning page",
         [](Panel& p) {
             p.tuningRadios[3]->setSelectedItem(0x312);
             p.tuningTab->setEnableVisibleTab("airintake");
         },
         0xFFFF, 0x312, 6, true, false, false},
        {"body colour mode",
         [](Panel& p) {
             p.shopModeRadio->setSelectedItem(Panel::kMODE_BODYCOLOR);
             p.bodyColorRadio->setSelectedItem(1);
         },
         0xFFFF, 0x312, 6, false, false, true},
        {"NO DISP hides the three tabs",
         [](Panel& p) { p.shopModeRadio->setSelectedItem(Panel::kMODE_NO_DISP); }, 0xFFFF, 0x312,
         6, false, false, false},
    };
    for (const Frame& f : frames) {
        f.act(panel);
        // Reports come from update, which runs exactly once per row; a second call would already
        // clear a parts report.
        panel.update();
        EXPECT_EQ(panel.getChangedPartsID(), f.parts) << f.name;
        EXPECT_EQ(panel.getChangedTuningID(), f.tuning) << f.name;
        EXPECT_EQ(panel.getSelectedTabNumber(), f.tab) << f.name;
        EXPECT_EQ(panel.tuningTab->isVisible(), f.tuningShown) << f.name;
        EXPECT_EQ(panel.partsTab->isVisible(), f.partsShown) << f.name;
        EXPECT_EQ(panel.bodyColorTab->isVisible(), f.colourShown) << f.name;
        EXPECT_TRUE(panel.carSelectTab->isVisible()) << f.name;
    }
    EXPECT_EQ(panel.tuningCategory, 3);
    EXPECT_EQ(panel.bodyColor, 1);

    // Another car: its pages, no reports, colour 0 selected; the sliders keep their values.
    panel.sliders[Panel::kTRS_X]->setValue(2.5f);
    panel.carRadio->setSelectedItem(0x0100);
    panel.update();
    EXPECT_EQ(panel.getCarID(), 0x0100);
    EXPECT_EQ(panel.carId, 0x0100);
    // Builds the pages for the new car and takes back the tuning report, which had lasted through
    // every frame since it was made. The sliders are not reset: getTrsY answers the slider at
    // kTRS_X, still 2.5.
    panel.arrange(db.db.getCar(0x0100));
    EXPECT_EQ(panel.getChangedTuningID(), 0xFF);
    EXPECT_EQ(panel.getChangedPartsID(), 0xFFFF);
    EXPECT_EQ(panel.bodyColorRadio->getItemNumber(), 0u);
    EXPECT_EQ(panel.partsRadios[6]->getItemNumber(), 0u);
    EXPECT_FLOAT_EQ(panel.getTrsY(), 2.5f);
}

TEST_F(ShopDataCheck, SlidersStartAtTheirValuesAndAnswerOneOn)
{
    const struct
    {
        Panel::Slider slider;
        const char* name;
        float minimum, maximum, start;
    } rows[] = {{Panel::kROT_X, "rotX", 0, 360, 0}, {Panel::kROT_Y, "rotY", 0, 360, 0},
                {Panel::kROT_Z, "rotZ", 0, 360, 0}, {Panel::kSCALE, "sclale", 1, 2, 1},
                {Panel::kTRS_X, "trsX", -5, 5, 0},  {Panel::kTRS_Y, "trsY", -5, 5, 0}};
    // The bounds and start values are small whole numbers, which a float holds exactly, so plain
    // equality is enough.
    for (const auto& r : rows) {
        cSliderGUI* s = panel.sliders[r.slider];
        EXPECT_STREQ(s->getName(), r.name);
        EXPECT_EQ(s->getMinimum(), r.minimum) << r.name;
        EXPECT_EQ(s->getMaximum(), r.maximum) << r.name;
        EXPECT_EQ(s->getValue(), r.start) << r.name;
    }
    // Three different values show which slider each getter reads: getRotY answers kROT_Y, getTrsX
    // answers kSCALE and getTrsZ answers kTRS_Y.
    panel.sliders[Panel::kROT_Y]->setValue(90);
    panel.sliders[Panel::kSCALE]->setValue(1.5f);
    panel.sliders[Panel::kTRS_Y]->setValue(-3);
    EXPECT_EQ(panel.getRotY(), 90);
    EXPECT_EQ(panel.getTrsX(), 1.5f) << "the scale";
    EXPECT_EQ(panel.getTrsZ(), -3) << "the y offset";
    panel.setEnableVisible(false);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
