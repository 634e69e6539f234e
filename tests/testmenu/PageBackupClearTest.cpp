// The BACKUP DATA CLEAR page on the real services: a visit tick by tick (cursor on CANCEL, the
// clear on TEST over YES, the 180-tick countdown that holds the cursor and ignores TEST, the
// completed lines, TEST to leave), what a restart finds afterwards (default rankings,
// bookkeeping and credit counters 0, the EEPROM untouched), and a second visit re-armed.
#include "cabinet/amCredit.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cRanker.h"
#include "testmenu/TclMenuBackupDataClear.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace page_backup_clear_test {

using namespace page_test;

constexpr int kCLEAR = 1;
constexpr int kCANCEL = 2;
constexpr int kGUIDE = 3;

class PageBackupClear : public ::testing::Test
{
protected:
    Cabinet cabinet;

    void SetUp() override { ASSERT_TRUE(cabinet.start()); }

    // Credits, a play count and a ranking entry of our own, saved.
    void fillBackup()
    {
        ASSERT_GE(amCreditAddCoin(0, 3, true), 0);
        cBookKeeping* book = cabinet.system().getBookKeeping();
        ASSERT_NE(book, nullptr);
        book->incChooseCourseTA(1, 0, 0, 0);
        book->incCardIssued();
        cRanker* top = cabinet.system().getBackup()->getTenBestRecord(0, 1, 0);
        ASSERT_NE(top, nullptr);
        top->set("OPERATOR", 0x0102, 3, 0, 77, 1700000000u, 1000, 2000, 3000, 6000);
        ASSERT_TRUE(cabinet.system().getBackup()->update());
    }

    static uint32_t creditCounter(int index)
    {
        amCreditState state{};
        EXPECT_GE(amCreditGetState(&state), 0);
        return state.counters[index];
    }
};

TEST_F(PageBackupClear, TestOnCancelLeavesWithNothingCleared)
{
    fillBackup();
    TCL_MENU_BACKUP_DATA_CLEAR_TRV page;
    Runner run;
    run.open(page);
    EXPECT_EQ(page.GetCursor(), kCANCEL) << "the page opens on NO (CANCEL)";
    run.decide();
    run.frame(0);
    EXPECT_EQ(run.menus(), 0) << "TEST on CANCEL closes the page";
    EXPECT_FALSE(page.GetClearItem().IsCleared());
    EXPECT_EQ(creditCounter(0), 3u) << "nothing was cleared";
    EXPECT_STREQ(cabinet.system().getBackup()->getTenBestRecord(0, 1, 0)->name, "OPERATOR");
}

TEST_F(PageBackupClear, AVisitClearsWaitsCompletesAndLeavesAndARestartFindsTheDefaults)
{
    fillBackup();
    const Bytes eepromBefore = cabinet.eepromFile();
    ASSERT_FALSE(eepromBefore.empty());
    const uint32_t eepromWrites = Cabinet::eepromWrites();

    TCL_MENU_BACKUP_DATA_CLEAR_TRV page;
    Runner run;
    run.open(page);
    EXPECT_EQ(page.g_nItemIndexBackupClear, kCLEAR);
    EXPECT_EQ(page.g_nItemIndexCancel, kCANCEL);
    EXPECT_EQ(page.g_nItemIndexGuide, kGUIDE);
    run.next();
    ASSERT_EQ(page.GetCursor(), kCLEAR) << "SERVICE moves from CANCEL to YES (wrapping)";

    // TEST on YES: cleared and saved in that tick, the line blinking.
    run.frame(TCL_KEY_TEST);
    EXPECT_TRUE(page.GetClearItem().IsCleared());
    EXPECT_NE(captionOf(page, kCLEAR).find("\tCLEARED\t"), std::string::npos);
    EXPECT_EQ(creditCounter(0), 0u) << "credits and their counters are cleared at once";
    run.frame(0);
    EXPECT_STREQ(page.GetGuideItem().GetCaption(), "PLEASE WAIT A MOMENT");

    // During the countdown TEST does nothing and SERVICE keeps the cursor on the item.
    const uint64_t writesAfterClear = cabinet.system().getBackup()->getWriteCount();
    for (int i = 0; i < 60; ++i) {
        run.press(i % 2 ? TCL_KEY_TEST : TCL_KEY_SERVICE);
        ASSERT_EQ(run.menus(), 1) << "tick " << i;
        ASSERT_EQ(page.GetCursor(), kCLEAR) << "tick " << i;
    }
    EXPECT_EQ(cabinet.system().getBackup()->getWriteCount(), writesAfterClear) << "no second clear";
    EXPECT_STREQ(page.GetCancelItem().GetCaption(), "  NO  (CANCEL)");

    // The countdown (180 ticks from the clear) ends: steady caption, then the completed lines.
    while (page.GetClearItem().GetCountdown() > 0)
        run.frame(0);
    EXPECT_EQ(captionOf(page, kCLEAR), "->CLEARED");
    run.frame(0);
    EXPECT_STREQ(page.GetCancelItem().GetCaption(), "  COMPLETED");
    EXPECT_STREQ(page.GetGuideItem().GetCaption(), "PRESS TEST BUTTON TO EXIT");
    EXPECT_FALSE(page.g_isNotCleared);

    run.decide();
    run.frame(0);
    EXPECT_EQ(run.menus(), 0) << "TEST on the cleared line leaves";

    // After a restart: default rankings, counters 0, the EEPROM as it was.
    ASSERT_TRUE(cabinet.restart());
    cRanker defaults;
    defaults.setDefaultData();
    const cRanker* top = cabinet.system().getBackup()->getTenBestRecord(0, 1, 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(std::memcmp(top, &defaults, sizeof defaults), 0) << "ranking back to its default";
    cBookKeeping* book = cabinet.system().getBookKeeping();
    uint16_t counts[4] = {9, 9, 9, 9};
    ASSERT_TRUE(book->getChooseCourseTA(1, 0, counts[0], counts[1], counts[2], counts[3]));
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(book->getCardIssued(), 0u);
    for (int i = 0; i < AM_CREDIT_COUNTERS; ++i)
        EXPECT_EQ(creditCounter(i), 0u) << "credit counter " << i;
    EXPECT_EQ(cabinet.eepromFile(), eepromBefore) << "the operator settings are not touched";
    EXPECT_EQ(Cabinet::eepromWrites(), eepromWrites);
}

TEST_F(PageBackupClear, ASecondVisitIsArmedAgain)
{
    TCL_MENU_BACKUP_DATA_CLEAR_TRV page;
    Runner run;
    run.open(page);
    run.next();
    run.decide();
    while (page.GetClearItem().GetCountdown() > 0)
        run.frame(0);
    run.frame(0);
    run.decide();
    run.frame(0);
    ASSERT_EQ(run.menus(), 0);

    run.open(page);
    run.frame(0);
    EXPECT_TRUE(page.g_isNotCleared);
    EXPECT_FALSE(page.GetClearItem().IsCleared());
    EXPECT_EQ(page.GetCursor(), kCANCEL);
    EXPECT_EQ(captionOf(page, kCLEAR), "  YES (CLEAR)");
    EXPECT_EQ(captionOf(page, kCANCEL), "->NO  (CANCEL)");
    EXPECT_STREQ(page.GetGuideItem().GetCaption(),
                 "SELECT WITH SERVICE BUTTON\n          AND\n     PRESS TEST BUTTON");
}

} // namespace page_backup_clear_test
