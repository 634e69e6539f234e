// The CLOSE SETTING page on the real operator record: the schedule types and the rows they
// show, the 15-minute steps within 19:00-30:45, loading values the page cannot show brought
// into range, and the one write of all seventeen bytes when, and only when, the operator
// changed something.
#include "testmenu/TclMenuCloseSetting.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace page_close_setting_test {

using namespace page_test;
using Record = trv::cBackup_eeprom;

constexpr int kTYPE = 1;       // the schedule-type toggle
// An item index, which counts hidden items too, unlike the positions in visibleRows(). Sunday is 4
// + 1 = 5 and Saturday 4 + 7 = 11.
constexpr int kFIRST_TIME = 4; // the every-day time; Sunday to Saturday follow

// Tests put bytes into the operator record, open the page, which loads them, and go out through
// EXIT, where a changed setting is written. The write counter tells a real store apart from values
// that merely look the same.
class PageCloseSetting : public ::testing::Test
{
protected:
    Cabinet cabinet;
    Runner run;

    void SetUp() override
    {
        ASSERT_TRUE(cabinet.start());
        ASSERT_NE(g_pBackup_eeprom, nullptr);
    }
    // Reads the record itself and not the page's copy, so it shows what leaving has stored.
    static uint8_t stored(uint32_t offset) { return g_pBackup_eeprom->getByte(offset); }

    // The visible rows' captions, in list order.
    static std::vector<std::string> visibleRows(TCL_MENU& page)
    {
        // Hidden items are left out, so a row's position shifts with the schedule type: the row
        // after the times is EXIT whichever type is set.
        std::vector<std::string> rows;
        for (int i = 0; i < page.GetItemCount(); ++i)
            if (page.GetItem(i)->GetVisible())
                rows.push_back(page.GetItem(i)->GetCaption());
        return rows;
    }
    void leave(TCL_MENU& page)
    {
        ASSERT_TRUE(moveTo(run, page, findItem(page, "EXIT")));
        run.decide();
        // The decision takes effect in a frame; after it no menu may be left open.
        run.frame(0);
        ASSERT_EQ(run.menus(), 0);
    }
};

TEST_F(PageCloseSetting, TypesShowNoneOneOrSevenTimes)
{
    TCL_MENU_CLOSE_SETTING_TRV page;
    run.open(page);
    run.frame(0);
    std::vector<std::string> rows = visibleRows(page);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(2), "SCHEDULE TYPE        OFF       ");
    EXPECT_EQ(rows.size(), 6u) << "title, type, blank, blank, EXIT, guide";
    EXPECT_EQ(page.GetCursor(), findItem(page, "EXIT"));

    ASSERT_TRUE(moveTo(run, page, kTYPE));
    run.decide();
    run.frame(0);
    rows = visibleRows(page);
    // The six rows of OFF plus the CLOSE heading and one time.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1].substr(2), "SCHEDULE TYPE        EVERY DAY");
    EXPECT_EQ(rows[3], "          CLOSE");
    EXPECT_EQ(rows[4], "  " + std::string(7, ' ') + " 24:00") << "the every-day time";

    run.decide();
    run.frame(0);
    rows = visibleRows(page);
    // Seven weekday times replace the single one: 8 - 1 + 7 = 14.
    ASSERT_EQ(rows.size(), 14u);
    const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(rows[4 + d], std::string("  ") + days[d] + "     24:00") << days[d];
}

TEST_F(PageCloseSetting, LeavingUnchangedWritesNothingAndOneWeekdayWritesAllOnce)
{
    TCL_MENU_CLOSE_SETTING_TRV page;
    const uint32_t writes = Cabinet::eepromWrites();
    run.open(page);
    run.frames(3);
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), writes);

    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TYPE, 2);
    // This is a write of its own, so the baseline for the page's write is taken again further
    // down.
    ASSERT_TRUE(g_pBackup_eeprom->update());
    run.open(page);
    run.frame(0);
    const int tuesday = kFIRST_TIME + 3;
    ASSERT_TRUE(moveTo(run, page, tuesday));
    run.decide();
    run.frame(0);
    EXPECT_EQ(captionOf(page, tuesday), "->TUE     24:15");
    const uint32_t before = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), before + 1);
    EXPECT_EQ(stored(Record::OFS_CLOSE_TYPE), 2);
    // Each time is an hour byte followed by a minute byte, with the every-day time at i = 0 and
    // Tuesday at i = 3. Only Tuesday's minute, at offset 2 * 3 + 1 = 7, differs from 24:00.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES + 2 * i), 24) << i;
        EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES + 2 * i + 1), i == 3 ? 15 : 0) << i;
    }
}

TEST_F(PageCloseSetting, StepsWrapFromPast3045To1900AndLateHoursStayAsTheyAre)
{
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TYPE, 1);
    // Starts one step below the upper end, so the first decision reaches 30:45 and the second has
    // to wrap.
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES, 30);
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES + 1, 30);
    TCL_MENU_CLOSE_SETTING_TRV page;
    run.open(page);
    ASSERT_TRUE(moveTo(run, page, kFIRST_TIME));
    run.decide();
    EXPECT_EQ(page.GetCloseTime(0).m_nHour, 30);
    EXPECT_EQ(page.GetCloseTime(0).m_nMinute, 45);
    run.decide();
    EXPECT_EQ(page.GetCloseTime(0).m_nHour, 19) << "past 30:45 back to 19:00";
    EXPECT_EQ(page.GetCloseTime(0).m_nMinute, 0);
    // (1845 - 1140) / 15 = 47 steps, which cross midnight without the hour going back to 0.
    for (int i = 0; i < (30 * 60 + 45 - 19 * 60) / 15; ++i) // 19:00 → 30:45
        run.decide();
    run.frame(0);
    EXPECT_EQ(captionOf(page, kFIRST_TIME), "->" + std::string(7, ' ') + " 30:45");
    leave(page);
    EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES), 30) << "stored as 30, not as 6";
    EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES + 1), 45);
}

TEST_F(PageCloseSetting, SwitchingOffKeepsTheTimesAndWritesTheTypeWithThem)
{
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TYPE, 1);
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES, 22);
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES + 1, 30);
    TCL_MENU_CLOSE_SETTING_TRV page;
    run.open(page);
    ASSERT_TRUE(moveTo(run, page, kTYPE));
    // The types go round 0, 1, 2 and back to 0, so it takes two decisions to get from EVERY DAY to
    // OFF.
    run.decide(); // EVERY DAY → WEEK
    run.decide(); // → OFF
    run.frame(0);
    EXPECT_EQ(visibleRows(page).size(), 6u);
    const uint32_t before = Cabinet::eepromWrites();
    leave(page);
    EXPECT_EQ(Cabinet::eepromWrites(), before + 1);
    EXPECT_EQ(stored(Record::OFS_CLOSE_TYPE), 0);
    // OFF only hides the time rows; their values are written along with the type, so they are
    // still there when the schedule is switched on again.
    EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES), 22);
    EXPECT_EQ(stored(Record::OFS_CLOSE_TIMES + 1), 30);
}

TEST_F(PageCloseSetting, ValuesThePageCannotShowAreBroughtIntoRangeAndAloneWriteNothing)
{
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TYPE, 7);
    // Hour 40 is brought down to 30, and minutes 77 and 255 to 59. The minute is limited on its
    // own, not rounded to a 15-minute step, hence 30:59. Monday's hour, 24, is in range and stays.
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES + 2, 40);  // Sunday's hour
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES + 3, 77);  // Sunday's minute
    g_pBackup_eeprom->setByte(Record::OFS_CLOSE_TIMES + 5, 255); // Monday's minute
    TCL_MENU_CLOSE_SETTING_TRV page;
    run.open(page);
    run.frame(0);
    EXPECT_EQ(page.GetScheduleType(), 2) << "shown as WEEK, as the closing count reads it";
    EXPECT_EQ(captionOf(page, kFIRST_TIME + 1), "  SUN     30:59");
    EXPECT_EQ(captionOf(page, kFIRST_TIME + 2), "  MON     24:59");
    const uint32_t before = Cabinet::eepromWrites();
    leave(page);
    // Bringing values into range does not count as a change by the operator, so the record keeps
    // its 7 even though the page showed type 2.
    EXPECT_EQ(Cabinet::eepromWrites(), before);
    EXPECT_EQ(stored(Record::OFS_CLOSE_TYPE), 7);
}

TEST(PageCloseSettingWithoutRecord, NothingIsLoadedOrStored)
{
    // The false argument starts the cabinet without the operator record, so the page has nothing
    // to load from or write to.
    Cabinet cabinet(false);
    ASSERT_TRUE(cabinet.start());
    ASSERT_EQ(g_pBackup_eeprom, nullptr);
    TCL_MENU_CLOSE_SETTING_TRV page;
    Runner run;
    const uint32_t writes = Cabinet::eepromWrites();
    run.open(page);
    ASSERT_TRUE(moveTo(run, page, kTYPE));
    // Changes the type on purpose: with a record this would cause a write on leaving, so the
    // unchanged counter shows that the missing record prevents it.
    run.decide();
    ASSERT_TRUE(moveTo(run, page, findItem(page, "EXIT")));
    run.decide();
    run.frame(0);
    EXPECT_EQ(run.menus(), 0);
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
    // The record's own default is 24:00, so an hour of 23 shows that nothing was loaded over the
    // item's initial value.
    EXPECT_EQ(page.GetCloseTime(0).m_nHour, 23) << "the items' defaults stay";
}

} // namespace page_close_setting_test
