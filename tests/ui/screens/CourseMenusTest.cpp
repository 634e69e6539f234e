// The course selection menus on the generated "TOU000_menu_m", the route direction picture and
// the course condition panel: rows, frames, labels and greyed rows, the route labels, the
// weather and time results, the momlist tables and the unchanged pairs that switch nothing.
#include <gtest/gtest.h>

#include "render/objects/cResourceStorage.h"
#include "tests/ui/screens/CourseScreensTestSupport.h"
#include "ui/screens/cVeloCourseMenu.h"

namespace {

using coursetest::HeldLayout;
using coursetest::layerAlpha;
using coursetest::layerPattern;
using coursetest::listPattern;
using screentest::GameLayoutScope;

// Module codes in the menu layout, shared by the three kinds of menu. Normal and selected rows use
// separate modules, so a row is drawn by filling one of the pair and blanking the other.
constexpr long kFRAMES = 1, kFRAME_SELECTED = 2, kLABELS = 3, kLABEL_SELECTED = 4, kMARK = 5;
// This is a pattern number, not a module code: the value a frame or label takes when its row is
// drawn by the other module of the pair.
constexpr long kBLANK = 7;

// All menus of a test start from this one layout. The layer and list readers look at the layout's
// own records, so values are best read right after the call that wrote them.
class CourseMenusTest : public ::testing::Test
{
protected:
    GameLayoutScope scope;
    HeldLayout menu{"TOU000_menu_m"};
};

TEST_F(CourseMenusTest, CourseMenuDrawsSelectedNormalAndGreyedRows)
{
    cVeloCourseMenu m;
    ASSERT_EQ(m.initialize(menu.inst(), 0, 1.0f), 1);
    m.start(); // the first modules are made by the switch; every row greyed
    EXPECT_FLOAT_EQ(layerAlpha(m, kLABELS, 0), 0.2f);
    // An entry of 0 or more marks a row that can be chosen, and -1 an empty row. Writing the
    // entries draws nothing by itself; the following setCursor redraws all six rows.
    const int32_t entries[6] = {0, 1, -1, 3, -1, -1};
    for (int i = 0; i < 6; ++i)
        m.entry[i] = entries[i];
    m.setCursor(1);

    // The expected patterns of one row in the four modules, plus the alpha of its normal label.
    // For row 1, under the cursor, the normal pair is blank and the selected pair shows frame 0
    // and label 1.
    struct Row
    {
        long frame, selectedFrame, label, selectedLabel;
        float alpha;
    };
    // Row 1 under the cursor; 0 and 3 normal; 2, 4, 5 greyed with their own row number.
    const Row rows[6] = {
        {0, kBLANK, 0, kBLANK, 1.0f}, {kBLANK, 0, kBLANK, 1, 1.0f}, {0, kBLANK, 2, kBLANK, 0.2f},
        {0, kBLANK, 3, kBLANK, 1.0f}, {0, kBLANK, 4, kBLANK, 0.2f}, {0, kBLANK, 5, kBLANK, 0.2f},
    };
    for (long i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listPattern(m, kFRAMES, i), rows[i].frame);
        EXPECT_EQ(listPattern(m, kFRAME_SELECTED, i), rows[i].selectedFrame);
        EXPECT_EQ(layerPattern(m, kLABELS, i), rows[i].label);
        EXPECT_EQ(layerPattern(m, kLABEL_SELECTED, i), rows[i].selectedLabel);
        // start had left the labels at 0.2, so the 1.0 expected for rows 0, 1 and 3 shows that a
        // redraw also restores the alpha, even for row 1, whose normal label is blank.
        EXPECT_FLOAT_EQ(layerAlpha(m, kLABELS, i), rows[i].alpha);
    }
    ASSERT_NE(m.getMom(kMARK), nullptr);
    EXPECT_EQ(m.getMom(kMARK)->param().s32(1), 1) << "the cursor mark reads word 1";

    m.setCursor(2); // an empty row: no selected frame anywhere
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(listPattern(m, kFRAME_SELECTED, i), kBLANK) << i;
        EXPECT_EQ(layerPattern(m, kLABEL_SELECTED, i), kBLANK) << i;
    }
    // Under the cursor an empty row keeps its normal label, its own number 2, and the mark still
    // moves there.
    EXPECT_EQ(layerPattern(m, kLABELS, 2), 2);
    EXPECT_EQ(m.getMom(kMARK)->param().s32(1), 2);

    m.end();
    EXPECT_EQ(m.currentMomlistId(), 3u);
    EXPECT_EQ(m.cursor, 2) << "end keeps the rows drawn as they were";
    EXPECT_EQ(coursetest::pushed(m, kLABELS, 3), 3) << "redrawn after the switch";
    // Unlike end, start puts the cursor back to row 0.
    m.start();
    EXPECT_EQ(m.currentMomlistId(), 0u);
    EXPECT_EQ(m.cursor, 0);
    m.destroy();
}

TEST_F(CourseMenusTest, RouteMenuLabelsByCourse)
{
    cVeloRouteMenu m;
    ASSERT_EQ(m.initialize(menu.inst(), 1, 1.0f), 1);
    m.start();
    EXPECT_EQ(m.currentMomlistId(), 0u);
    // row0 and row1 are the labels of the two rows, and result is the label of the row under the
    // cursor. Course 5 has labels 5 and 6, so cursor 1 gives 6 and cursor 0 gives 5.
    struct Case
    {
        const char* name;
        int32_t course;
        long cursor;
        long row0, row1; // labels drawn, -1 none
        int32_t result;
    };
    const Case cases[] = {
        {"lake course, row 0", 0, 0, 1, 0, 1},   {"lake course, row 1", 0, 1, 1, 0, 0},
        {"course 1", 1, 0, 2, 3, 2},             {"course 3", 3, 1, 2, 3, 3},
        {"course 4, row 1", 4, 1, 2, 4, 4},      {"course 5, row 1", 5, 1, 5, 6, 6},
        {"course 5, row 0", 5, 0, 5, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The course is a plain field, so it must be set before setCursor, which draws the labels
        // and updates routeLabel from it.
        m.course = c.course;
        m.setCursor(c.cursor);
        EXPECT_EQ(m.routeLabel, c.result);
        const long selectedRow = c.cursor, otherRow = 1 - c.cursor;
        const long labels[2] = {c.row0, c.row1};
        EXPECT_EQ(listPattern(m, kFRAME_SELECTED, selectedRow), 0);
        EXPECT_EQ(listPattern(m, kFRAMES, selectedRow), kBLANK);
        EXPECT_EQ(listPattern(m, kFRAMES, otherRow), 0);
        EXPECT_EQ(layerPattern(m, kLABEL_SELECTED, selectedRow), labels[selectedRow]);
        EXPECT_EQ(layerPattern(m, kLABELS, otherRow), labels[otherRow]);
        EXPECT_EQ(layerPattern(m, kLABEL_SELECTED, otherRow), kBLANK);
    }
    // A course outside the table draws frames but no labels and keeps the route label.
    m.course = 5;
    // Leaves routeLabel at 6, a known value that the unlisted course 9 must not change.
    m.setCursor(1);
    m.course = 9;
    m.setCursor(0);
    EXPECT_EQ(m.routeLabel, 6);
    EXPECT_EQ(listPattern(m, kFRAME_SELECTED, 0), 0);
    EXPECT_EQ(layerPattern(m, kLABEL_SELECTED, 0), kBLANK);
    EXPECT_EQ(layerPattern(m, kLABELS, 1), kBLANK);
    m.destroy();
}

TEST_F(CourseMenusTest, WeatherAndTimeMenusGiveTheirResults)
{
    cVeloWeatherTimeMenu weather, time;
    // Both menus are one class on one layout. The third and fourth slots, 2 and 3, are what sets
    // them apart, and kind follows from that argument.
    ASSERT_EQ(weather.initialize(menu.inst(), 2, 1.0f), 1);
    ASSERT_EQ(time.initialize(menu.inst(), 3, 1.0f), 1);
    EXPECT_EQ(weather.kind, cVeloWeatherTimeMenu::KIND_WEATHER);
    EXPECT_EQ(time.kind, cVeloWeatherTimeMenu::KIND_TIME);
    weather.start();
    time.start();
    struct Case
    {
        cVeloWeatherTimeMenu* menu;
        long cursor;
        int32_t result;
        long selectedLabel, otherLabel;
    };
    // Results run on from one menu to the next: weather gives 7 + cursor and time 9 + cursor. The
    // labels do the same, so time row 1 gives result 10 with label 3 selected and label 2 on the
    // other row.
    const Case cases[] = {
        {&weather, 0, 7, 0, 1}, {&weather, 1, 8, 1, 0}, {&time, 0, 9, 2, 3}, {&time, 1, 10, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        c.menu->setCursor(c.cursor);
        EXPECT_EQ(c.menu->result, c.result);
        EXPECT_EQ(layerPattern(*c.menu, kLABEL_SELECTED, c.cursor), c.selectedLabel);
        EXPECT_EQ(layerPattern(*c.menu, kLABELS, 1 - c.cursor), c.otherLabel);
        EXPECT_EQ(c.menu->getMom(kMARK)->param().s32(1), int32_t(c.cursor));
    }
    weather.end();
    EXPECT_EQ(weather.currentMomlistId(), 3u);
    EXPECT_EQ(weather.result, 8) << "end keeps the cursor";
    weather.start();
    EXPECT_EQ(weather.cursor, 0);
    EXPECT_EQ(weather.result, 7);
    weather.destroy();
    time.destroy();
}

TEST_F(CourseMenusTest, RouteDirectionFollowsItsTable)
{
    HeldLayout pictures("TOU020_route_direction_m");
    cVeloRouteDirection d;
    ASSERT_EQ(d.initialize(pictures.inst(), 0, 1.0f), 1);
    // -1 stands for no value, so the first real pair differs from what is stored and switches.
    EXPECT_EQ(d.course, -1);
    EXPECT_EQ(d.direction, -1);
    // The index is course x 2 + direction and the entry is the module list to show. Only the last
    // two are swapped: course 5 gives list 11 for direction 0 and list 10 for direction 1.
    const int32_t expected[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(cVeloRouteDirection::RouteTable[i], expected[i]);

    d.update(5, 0);
    EXPECT_EQ(d.currentBranchId(), 1u);
    EXPECT_EQ(d.currentMomlistId(), 11u);
    d.update(5, 1);
    EXPECT_EQ(d.currentMomlistId(), 10u);
    // 8 mod 6 = 2 and 3 mod 2 = 1, so the index is 2 x 2 + 1 = 5, and entry 5 is list 5.
    d.update(8, 3); // course mod 6, direction mod 2
    EXPECT_EQ(d.currentMomlistId(), 5u);

    // A switch removes the trunk's pushed values: a pushed marker that survives shows that
    // nothing switched.
    d.setPatternList(99, 0, 1, true);
    d.update(8, 3);
    EXPECT_NE(screentest::packet(&d, 99), nullptr) << "an unchanged pair switches nothing";
    d.update(2, -1);
    EXPECT_EQ(d.course, 2);
    EXPECT_EQ(d.direction, -1);
    EXPECT_NE(screentest::packet(&d, 99), nullptr) << "no direction: stored, nothing switched";
    d.update(-1, 1);
    EXPECT_NE(screentest::packet(&d, 99), nullptr) << "no course: nothing switched";
    // List 5 was already showing, so its number cannot prove a switch. The vanished marker does:
    // the incomplete pairs stored in between make this pair count as changed.
    d.update(2, 1);
    EXPECT_EQ(screentest::packet(&d, 99), nullptr);
    EXPECT_EQ(d.currentMomlistId(), 5u);
    d.destroy();
}

TEST_F(CourseMenusTest, RouteDirectionNamesAndLoadsSixPictures)
{
    cResourceList list;
    // The names are gathered through the class without an instance, so they can be listed before
    // any picture is initialized.
    cVeloRouteDirection::enumResourceList(&list);
    ASSERT_EQ(list.getResourceNumber(), 6u);
    for (unsigned long i = 0; i < 6; ++i) {
        EXPECT_STREQ(list.getResourceName(i), cVeloRouteDirection::s_aszResourseTable[i]);
        EXPECT_EQ(list.getResourceType(i), cResourceList::kTYPE_SCENE_DATA_BASE);
    }
    // Pins the path letter by letter. The loop above compares the list with the table itself and
    // would still pass if the table changed.
    EXPECT_STREQ(cVeloRouteDirection::s_aszResourseTable[0],
                 "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_borun_lake_m.efo");
    cVeloRouteDirection::enumResourceList(&list);
    EXPECT_EQ(list.getResourceNumber(), 6u) << "each name once";
    list.destroy();
}

TEST_F(CourseMenusTest, CourseConditionSwitchesBranchTwoAfterItsList)
{
    HeldLayout panel("TOU000_course_condition_m");
    cVeloCourseCondition c;
    ASSERT_EQ(c.initialize(panel.inst(), 0, 1.0f), 1);
    c.start();
    EXPECT_EQ(c.currentBranchId(), 2u);
    EXPECT_EQ(c.currentMomlistId(), 0u);
    // A weather without a time is enough to update the panel, and the missing time is stored as
    // -1.
    c.update(0, -1);
    EXPECT_EQ(c.weather, 0);
    EXPECT_EQ(c.time, -1);
    EXPECT_EQ(c.currentBranchId(), 2u) << "branch 2 last";
    c.setPatternList(99, 0, 1, true);
    c.update(0, -1);
    EXPECT_NE(screentest::packet(&c, 99), nullptr) << "unchanged: nothing switched";
    c.update(-1, 1);
    EXPECT_NE(screentest::packet(&c, 99), nullptr) << "no weather: nothing switched";
    // Branch 2 and list 0 are current both before and after this call, so only the lost marker
    // shows that a switch took place.
    c.update(1, 2);
    EXPECT_EQ(screentest::packet(&c, 99), nullptr) << "branch 2 still switches";
    EXPECT_EQ(c.currentBranchId(), 2u);
    EXPECT_EQ(c.currentMomlistId(), 0u);
    c.end();
    EXPECT_EQ(c.currentMomlistId(), 1u);
    c.destroy();
}

} // namespace
