// The DEBUG ASSIGNMENTS page on the real EEPROM record: the defaults shown, one write when a
// value changed and none when nothing did, a stored value past its list, and the addresses in
// the record's host-order words.
#include "cabinet/cBackup_eeprom.h"
#include "testmenu/TclMenuDebugAssignments.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace page_debug_assignments_test {

using namespace page_test;
using Page = TCL_MENU_DEBUG_ASSIGNMENTS_TRV;

class PageDebugAssignments : public ::testing::Test
{
protected:
    Cabinet cabinet;

    void SetUp() override
    {
        ASSERT_TRUE(cabinet.start());
        ASSERT_NE(g_pBackup_eeprom, nullptr);
    }
    // The toggle's caption without its cursor mark.
    static std::string line(Page& page, int index) { return captionOf(page, index).substr(2); }
};

TEST_F(PageDebugAssignments, ShowsTheRecordAndWritesOnlyAChange)
{
    Page page;
    Runner run;
    run.open(page);
    EXPECT_EQ(captionOf(page, 0), "DEBUG ASSIGNMENTS");
    EXPECT_EQ(line(page, 1), "P2P MATCHING MODE            ENABLE");
    EXPECT_EQ(line(page, 2), "UDP PORT BINDING MODE        AUTO");
    EXPECT_EQ(line(page, 7), "SERVER MODE                  EXTRA(MAVO)");
    EXPECT_EQ(page.GetCursor(), 11) << "the page opens on EXIT";

    // Leaving unchanged writes nothing.
    const uint32_t before = Cabinet::eepromWrites();
    const Bytes file = cabinet.eepromFile();
    run.decide();
    run.frames(2);
    EXPECT_EQ(run.menus(), 0);
    EXPECT_EQ(Cabinet::eepromWrites(), before);
    EXPECT_EQ(cabinet.eepromFile(), file);

    // One toggle changed: one write, of that byte's word only.
    run.open(page);
    ASSERT_TRUE(moveTo(run, page, 3));
    run.decide();
    EXPECT_EQ(line(page, 3), "KICK BACK FULL MODE          DISABLE");
    ASSERT_TRUE(moveTo(run, page, 11));
    run.decide();
    run.frames(2);
    EXPECT_EQ(Cabinet::eepromWrites(), before + 1);
    EXPECT_EQ(g_pBackup_eeprom->getWord(72), 0u);
    EXPECT_EQ(g_pBackup_eeprom->getWord(64), 1u);
    EXPECT_EQ(g_pBackup_eeprom->getWord(96), 0xFFFFFF00u) << "the mask as stored";
}

TEST_F(PageDebugAssignments, AValuePastItsListShowsTheLastTextAndStepsToZero)
{
    g_pBackup_eeprom->setWord(88, 5);
    g_pBackup_eeprom->setWord(92, 0xC0A80001u);
    Page page;
    Runner run;
    run.open(page);
    EXPECT_EQ(line(page, 7), "SERVER MODE                  INTRA(MAVO)");
    EXPECT_NE(captionOf(page, 8).find("STORE SERVER IP ADDRESS"), std::string::npos);
    auto* address = static_cast<TCL_IPADR_ITEM*>(page.GetItem(8));
    address->GetCaption();
    EXPECT_NE(std::string(address->GetAddressLine()).find("192.168.  0.  1"), std::string::npos)
        << address->GetAddressLine();
    ASSERT_TRUE(moveTo(run, page, 7));
    run.decide();
    EXPECT_EQ(line(page, 7), "SERVER MODE                  EXTRA(IDC)");
    EXPECT_EQ(page.GetCopy()[88 - 64], 0);
    ASSERT_TRUE(moveTo(run, page, 11));
    run.decide();
    run.frames(2);
    EXPECT_EQ(g_pBackup_eeprom->getWord(88), 0u);
    EXPECT_EQ(g_pBackup_eeprom->getWord(92), 0xC0A80001u) << "the address kept as it was";
}

} // namespace page_debug_assignments_test
