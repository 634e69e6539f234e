// The car selector panel on the in-memory cars, worked with the scripted pointer: the lists, the
// parts pages with their titles and wrap, the check boxes editing the parts list by the rules,
// the covers of opened lists, and the model-file test of parts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "carmodel/spec/cCarSpec.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/editors/cSimpleCarSelector.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

using List = std::vector<uint16_t>;

// Title prefix of the pages that list parts sets; kSINGLES is that of the single parts. The tests
// append the page count, as in " (1/3)", and compare bytes.
const std::string kSETS = "\xca\xdf\xb0\xc2\xbe\xaf\xc4";
const std::string kSINGLES = "\x92\x50\x91\xcc\xca\xdf\xb0\xc2";

// Drives a real selector through the scripted input and reads its members directly. A test calls
// load for a car and a parts list, clicks by pixel, then compares title, visibleBoxes and
// selection. The box helpers work on the page shown at the time, so a test turns to the right page
// first.
class CarSelector : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        // The database is edited before initialize and the first update, so the lists are filled
        // from these values. Forty letters are longer than the 32 a maker name keeps, and only car
        // 0 of maker 0 is given colours here.
        db.db.makers[0].name = std::string(40, 'M');
        cCarColor red, blue;
        red.name = "RED";
        blue.name = "BLUE";
        db.db.makers[0].cars[0].colors = {red, blue};
        sel.initialize(true);
        sel.update();
    }
    void TearDown() override
    {
        // The selector gives up its controls before the base fixture is torn down, the reverse of
        // SetUp.
        sel.destroy();
        guitest::GuiTest::TearDown();
    }

    // Puts a car and its parts list into the panel as a spec. The list is taken by value so that
    // the end mark 0xFF00 can be added to it; list and mark together must fit in spec.parts, since
    // the copy has no bound of its own.
    void load(uint16_t car, List parts)
    {
        spec.init();
        spec.carId = car;
        parts.push_back(0xFF00);
        std::copy(parts.begin(), parts.end(), spec.parts);
        sel.initializePartsList(&spec);
    }
    // A press and a release at a pixel, one update each.
    void click(int32_t x, int32_t y)
    {
        // Press and release need an update each, because the panel compares one update with the
        // next: a button reports its event on the release, while a closed list opens on the press.
        input.at(x, y, true);
        sel.update();
        input.at(x, y, false);
        sel.update();
    }
    // The pixels fit cells 8 wide and 16 high: cell (17, 8) starts at (136, 128), so (140, 134)
    // lies inside the 16 x 18 button.
    void clickPrevious() { click(140, 134); } // "<" at cell (17, 8), 16 x 18
    void clickNext() { click(164, 134); }     // ">" at cell (20, 8)
    // The index is the place on the shown page, not a part id. Box 2 is at row 12, which starts at
    // y = 192, and the click goes to y = 197, within its 12 pixels.
    void clickBox(int i) { click(12, 165 + 16 * i); } // box i at cell (1, 10 + i), 12 x 12
    std::string title() const { return sel.pageTitle->getName(); }
    List selection() const { return sel.builder->selection; }
    // Finds a part or set by the id kept as the box's user data. The result is -1 when the id is
    // not on the shown page, so callers that index visibleBoxes with it must ask for an id that is
    // there.
    int boxOf(uint16_t id) const
    {
        for (size_t i = 0; i < sel.visibleBoxes.size(); ++i)
            if (sel.visibleBoxes[i]->getUserData() == id)
                return int(i);
        return -1;
    }

    // Declared before sel, so the cars are destroyed after the selector that reads them.
    carsfixture::ScopedCarDB db;
    cSimpleCarSelector sel;
    cCarSpec spec{};
};

// Checks the three lists against the database, then a change of maker, a selection that does not
// exist, and the one-update life of the load button's event.
TEST_F(CarSelector, ListsHoldMakersCarsAndColours)
{
    ASSERT_EQ(sel.makerList->getItemNumber(), 2u);
    EXPECT_EQ(std::string(sel.makerList->getItem(0)->text), std::string(32, 'M'))
        << "maker names cut to 32 characters";
    ASSERT_EQ(sel.carList->getItemNumber(), 4u);
    EXPECT_STREQ(sel.carList->getItem(0)->text, "NESTED [NST]");
    EXPECT_STREQ(sel.carList->getItem(3)->text, "DEEP [DEP]");
    ASSERT_EQ(sel.colorList->getItemNumber(), 2u);
    EXPECT_STREQ(sel.colorList->getItem(1)->text, "BLUE");
    EXPECT_EQ(sel.getMakerID(), 0);
    EXPECT_EQ(sel.getCarIndex(), 0);
    EXPECT_EQ(sel.getBodyColorIndex(), 0);

    // The choice is made on the list itself; the car and colour lists are checked only after the
    // update that follows.
    sel.makerList->setSelectedItemByIndex(1);
    sel.update();
    EXPECT_EQ(sel.getMakerID(), 1);
    ASSERT_EQ(sel.carList->getItemNumber(), 3u);
    EXPECT_STREQ(sel.carList->getItem(2)->text, "ONE-C [OC]");
    EXPECT_EQ(sel.colorList->getItemNumber(), 0u) << "a car without colours";
    EXPECT_EQ(sel.getBodyColorIndex(), 0) << "no colour item: colour 0";
    // Index 5 is past the two makers, which leaves nothing selected, and the id is -1 at once,
    // without an update.
    sel.makerList->setSelectedItemByIndex(5);
    EXPECT_EQ(sel.getMakerID(), -1) << "no maker item";

    // "LOAD CAR" at (1, 1), 72 x 18: its event lasts the update of the release.
    input.at(20, 24, true);
    sel.update();
    EXPECT_FALSE(sel.isOnLoadCar());
    input.at(20, 24, false);
    sel.update();
    EXPECT_TRUE(sel.isOnLoadCar());
    sel.update();
    EXPECT_FALSE(sel.isOnLoadCar());
}

// Sets and single parts never share a page: 40 sets at 17 a page give 17 + 17 + 6, and the ten
// parts start a page of their own, so the walk has four pages.
TEST_F(CarSelector, FortySetsAndTenPartsAtSeventeenAPageWrap)
{
    load(0x0001, {});
    EXPECT_EQ(sel.getPartsSetPageNumber(), 3u);
    EXPECT_EQ(sel.getUnitPartsPageNumber(), 1u);
    struct Page
    {
        unsigned long page;
        std::string title;
        size_t boxes;
        uint16_t first;
    };
    // The first id of a set page is 0xFE00 plus the boxes before it: 17 gives 0xFE11 and 34 gives
    // 0xFE22. The last row is the first page again, reached by the wrap of ">".
    const Page walk[] = {{0, kSETS + " (1/3)", 17, 0xFE00}, {1, kSETS + " (2/3)", 17, 0xFE11},
                         {2, kSETS + " (3/3)", 6, 0xFE22},  {3, kSINGLES + " (1/1)", 10, 0x6000},
                         {0, kSETS + " (1/3)", 17, 0xFE00}};
    for (const Page& p : walk) {
        SCOPED_TRACE(p.title);
        EXPECT_EQ(sel.page, p.page);
        EXPECT_EQ(title(), p.title);
        ASSERT_EQ(sel.visibleBoxes.size(), p.boxes);
        EXPECT_EQ(sel.visibleBoxes[0]->getUserData(), p.first);
        // Also clicked after the last row, so the loop leaves page 1 shown and not page 0.
        clickNext();
    }
    // Back from page 1 to page 0, then "<" on page 0 wraps to the last page.
    clickPrevious();
    EXPECT_EQ(sel.page, 0u);
    clickPrevious();
    EXPECT_EQ(sel.page, 3u);
    EXPECT_EQ(title(), kSINGLES + " (1/1)");
    // A box is named by the id in hex, the parts maker and the part's name.
    EXPECT_STREQ(sel.visibleBoxes[2]->getName(), "6200 GENUINE/Part");

    // The default set's box is checked and cannot be changed.
    clickNext();
    // The step from page 3 wraps to page 0, whose first box is the set 0xFE00. The pointer is
    // fetched again after the click below, since visibleBoxes may hold other boxes by then.
    cCheckBoxGUI* def = sel.visibleBoxes[0];
    EXPECT_TRUE(def->isChecked());
    EXPECT_FALSE(def->isEnableCheck());
    clickBox(0);
    EXPECT_TRUE(sel.visibleBoxes[0]->isChecked());
    // The default set shows as checked without being in the selection, and the click must not add
    // it.
    EXPECT_TRUE(selection().empty());

    // Five a page from the next page change on.
    sel.setVisiblePartsItemNumber(5);
    // Goes from page 0 to page 1, shown as 2 of 8, since 40 sets at five a page fill eight pages.
    clickNext();
    EXPECT_EQ(sel.visibleBoxes.size(), 5u);
    EXPECT_EQ(title(), kSETS + " (2/8)");
    sel.setVisiblePartsItemNumber(0);
    // Zero is raised to one, so the page count is never divided by zero.
    EXPECT_EQ(sel.itemsPerPage, 1u);
}

// Forty sets and ten parts: 3 + 1 pages at 17 a page, 1 + 1 at 256. A page past the last, from a
// step back after the pages shrank under the shown one or asked for outright, shows the last.
TEST_F(CarSelector, APagePastTheLastShowsTheLast)
{
    load(0x0001, {});
    struct Row
    {
        const char* name;
        unsigned long perPage;
        unsigned long from; // the page shown before
        bool back;          // "<" clicked, else the page asked for is `ask`
        unsigned long ask;
        unsigned long page;
        std::string title;
        size_t boxes;
    };
    // With 256 a page there are two pages, 0 and 1. A step back from page 3 gives 2, still past
    // the end, and is brought down to 1; from page 2 it gives 1 directly; from page 1 it gives 0
    // as usual. The largest number checks that the limit holds without an overflow.
    const Row rows[] = {
        {"a step back from the fourth of two pages", 256, 3, true, 0, 1, kSINGLES + " (1/1)", 10},
        {"a step back from the third of two pages", 256, 2, true, 0, 1, kSINGLES + " (1/1)", 10},
        {"a step back within the pages", 256, 1, true, 0, 0, kSETS + " (1/1)", 40},
        {"page 4 of 4", 17, 0, false, 4, 3, kSINGLES + " (1/1)", 10},
        {"the largest page number", 17, 0, false, ~0ul, 3, kSINGLES + " (1/1)", 10},
        {"page 2 of 2", 256, 0, false, 2, 1, kSINGLES + " (1/1)", 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The row before may have left 256 a page. Seventeen makes pages 2 and 3 exist again, so
        // that `from` can be reached before the pages shrink.
        sel.setVisiblePartsItemNumber(17);
        sel.setVisiblePartsPage(r.from);
        ASSERT_EQ(sel.page, r.from);
        // Changing the number leaves sel.page as it was until the next page change, which is how a
        // page past the last comes to be the shown one.
        sel.setVisiblePartsItemNumber(r.perPage);
        if (r.back)
            clickPrevious();
        else
            sel.setVisiblePartsPage(r.ask);
        EXPECT_EQ(sel.page, r.page);
        EXPECT_EQ(title(), r.title);
        EXPECT_EQ(sel.visibleBoxes.size(), r.boxes);
    }
    // Without pages, page 0.
    load(0x0002, {});
    // Car 0x0002 has neither sets nor parts, so there is no last page to fall back to and the
    // number becomes 0.
    sel.setVisiblePartsPage(5);
    EXPECT_EQ(sel.page, 0u);
    EXPECT_EQ(title(), kSINGLES + " (1/0)");
}

// Follows one selection through a chain of clicks. Lists are compared with their order: a newly
// chosen id goes to the end, and a default brought back goes after it.
TEST_F(CarSelector, CheckBoxesEditTheListByTheRules)
{
    load(0x0000, {0x1001, 0x1201, 0xFE10});
    EXPECT_EQ(selection(), (List{0x1001, 0x1201, 0xFE10}));
    clickNext(); // the single parts
    ASSERT_EQ(title(), kSINGLES + " (1/1)");
    EXPECT_TRUE(sel.visibleBoxes[boxOf(0x1001)]->isChecked());
    // 0x2101 is part of the chosen set 0xFE10, but a box stands for an id in the list itself, so
    // it stays unchecked.
    EXPECT_FALSE(sel.visibleBoxes[boxOf(0x2101)]->isChecked()) << "inside a set, not chosen";

    struct Step
    {
        const char* name;
        uint16_t id;
        List expected;
    };
    // Each row starts from the list the row before left. Choosing 0x4001 drops 0xFE10, which
    // contains it, and 0x2101 returns as the default of a category now empty. Choosing 0x1002
    // drops 0x1001, as both are of category 0x10, while 0x1201 of category 0x12 stays. 0x5001 has
    // no default, so taking it off adds nothing.
    const Step steps[] = {
        {"a part two sets deep takes the set out; its others come back", 0x4001,
         {0x1001, 0x1201, 0x4001, 0x2101}},
        {"unchecking a default part brings it back at once", 0x4001,
         {0x1001, 0x1201, 0x2101, 0x4001}},
        {"a competitor of one category", 0x1002, {0x1201, 0x2101, 0x4001, 0x1002}},
        {"unchecking it refills the default", 0x1002, {0x1201, 0x2101, 0x4001, 0x1001}},
        {"a category the defaults lack", 0x5001, {0x1201, 0x2101, 0x4001, 0x1001, 0x5001}},
        {"and off again, left empty", 0x5001, {0x1201, 0x2101, 0x4001, 0x1001}},
    };
    for (const Step& s : steps) {
        clickBox(boxOf(s.id));
        EXPECT_EQ(selection(), s.expected) << s.name;
        // Not only the clicked box is checked: a click can change other parts as well, and their
        // boxes must follow the builder.
        for (cCheckBoxGUI* box : sel.visibleBoxes)
            EXPECT_EQ(box->isChecked(), sel.builder->isAvailableParts(uint16_t(box->getUserData())))
                << s.name << ": box " << box->getName();
    }

    // A set checked on the set page removes every competitor of its members.
    clickPrevious();
    // The steps left 0x1201, 0x2101, 0x4001 and 0x1001. The set takes out the first two and is
    // itself added at the end as one id, not as its members.
    clickBox(boxOf(0xFE20));
    EXPECT_EQ(selection(), (List{0x4001, 0x1001, 0xFE20}));
    EXPECT_TRUE(sel.visibleBoxes[boxOf(0xFE20)]->isChecked());
    // The array is newly allocated and belongs to the caller, who frees it with delete[]. Three
    // ids are chosen, so the end mark is at index 3.
    unsigned short* list = sel.getSelectedPartsList();
    EXPECT_EQ(list[3], 0xFF00);
    delete[] list;
}

// With a page count of zero neither arrow may move or wrap: both leave page 0, and the title
// counts from 1 even though the total is 0.
TEST_F(CarSelector, ACarWithoutPartsShowsOneEmptyPage)
{
    load(0x0002, {});
    EXPECT_EQ(title(), kSINGLES + " (1/0)");
    EXPECT_TRUE(sel.visibleBoxes.empty());
    clickNext();
    EXPECT_EQ(sel.page, 0u);
    clickPrevious();
    EXPECT_EQ(sel.page, 0u);
    // An empty selection still gives an array, holding just the end mark.
    unsigned short* list = sel.getSelectedPartsList();
    EXPECT_EQ(list[0], 0xFF00);
    delete[] list;
}

// A control is hidden if the opened list overlaps it, and comes back when the list closes.
TEST_F(CarSelector, AnOpenedListHidesTheControlsItCovers)
{
    load(0x0000, {});
    // "MAKER_NAME" at cell (21, 1), 320 x 20.
    input.at(200, 24, true);
    sel.update();
    ASSERT_TRUE(sel.makerList->isOpenList());
    EXPECT_FALSE(sel.carList->isVisible());
    EXPECT_FALSE(sel.colorList->isVisible());
    // Cell 21 starts at x = 168. The ">" button runs from 160 to 176 and so reaches under the
    // list, while "<" ends at 152.
    EXPECT_FALSE(sel.nextPage->isVisible());
    EXPECT_TRUE(sel.previousPage->isVisible()) << "\"<\" is not covered";
    EXPECT_FALSE(sel.pageTitle->isVisible());
    EXPECT_FALSE(sel.partsPage->isVisible());
    input.at(200, 24, false);
    sel.update();
    input.at(900, 700, true); // a press outside closes it
    sel.update();
    EXPECT_FALSE(sel.makerList->isOpenList());
    EXPECT_TRUE(sel.carList->isVisible());
    EXPECT_TRUE(sel.nextPage->isVisible());
    EXPECT_TRUE(sel.partsPage->isVisible());
    // Lets go of the button, so the test does not end in the middle of a press.
    input.at(900, 700, false);
    sel.update();
}

// After grabBaseUI the tree of controls is the caller's: the selector's destroy must leave it
// whole, and the caller has to call destroy on it and then delete it.
TEST_F(CarSelector, GrabbedControlsStayWithTheCaller)
{
    cGUIControl* root = sel.grabBaseUI();
    ASSERT_NE(root, nullptr);
    // TearDown calls destroy once more, so it has to work on a selector that no longer holds any
    // controls.
    sel.destroy();
    EXPECT_EQ(sel.root, nullptr);
    EXPECT_STREQ(root->getName(), "CAR FACTORY");
    EXPECT_NE(root->getControl("PARTS_BASE"), nullptr);
    root->destroy();
    delete root;
}

// Builds a small data folder and asks the selector about lists of parts. The selector is never
// initialized here, as the test for files needs no controls.
TEST(CarSelectorFiles, PartsAreAvailableWhenTheirModelFilesExist)
{
    carsfixture::ScopedCarDB db;
    char templ[] = "/tmp/car_selector_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    const std::string folder = dir + "/data/CAR/NST/";
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    // The hood and bumper models have their four corner files, while wing_a has no RR file. One
    // byte in each is enough, because only the presence of a file counts.
    for (const char* f : {"mirror_a.efo", "hood_a_FL.efo", "hood_a_FR.efo", "hood_a_RL.efo",
                          "hood_a_RR.efo", "grill_a.efo", "bumper_a_FL.efo",
                          "bumper_a_FR.efo", "bumper_a_RL.efo", "bumper_a_RR.efo",
                          "wing_a_FL.efo", "wing_a_FR.efo", "wing_a_RL.efo"})
        std::ofstream(folder + f) << "x";
    // The model files are looked up relative to the working directory, so the test moves into its
    // folder and must be able to come back for the tests after it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    cSimpleCarSelector sel;
    // Sets are followed into their members. The rows 0xFE30 and 0xFE31 contain themselves,
    // directly or through each other, so the search has to stop at a set it has already entered
    // and still judge the real parts by their files.
    const struct
    {
        const char* name;
        List list;
        bool expected;
    } rows[] = {
        {"one model", {0x4001}, true},
        {"four corners", {0x1001}, true},
        {"a corner missing", {0x1201}, false},
        {"no files at all", {0x4101}, false},
        {"a removed variant is skipped", {0x10FF}, true},
        {"0xFDxx is skipped", {0xFD01}, true},
        {"an id the car lacks", {0x7701}, false},
        {"a nested set of present parts", {0xFE10}, true},
        {"a set naming itself, its part missing", {0xFE30}, false},
        {"sets naming each other, their part present", {0xFE31}, true},
        {"an unknown set is no parts", {0xFE40}, true},
        {"the end mark ends the list", {}, true},
        {"a missing part after present ones", {0x4001, 0x1001, 0x1201}, false},
    };
    for (const auto& r : rows) {
        List list = r.list;
        // For the empty row this makes a list of the mark alone, which counts as available since
        // nothing in it is missing.
        list.push_back(0xFF00);
        EXPECT_EQ(sel.isAvailableParts(0x0000, list.data()), r.expected) << r.name;
    }
    EXPECT_TRUE(sel.isAvailableParts(0x0000, uint16_t(0x4001)));
    // The high byte of a car id is the maker and the low byte the car, so 0x0900 asks for maker 9,
    // which the database does not have.
    EXPECT_FALSE(sel.isAvailableParts(0x0900, uint16_t(0x4001))) << "no such car";
    // Back to the old directory before the folder is removed, so the process is not left in one
    // that is gone.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

} // namespace
