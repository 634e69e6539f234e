#include "testmenu/TclMenuCustomMain.h"

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenuInputTest.h"
#include "testmenu/TclMenuOutputTest.h"
#include "testmenu/TclMenuForceFeedback.h"
#include "testmenu/TclMenuInputAssignments.h"
#include "testmenu/TclMenuGameAssignments.h"
#include "testmenu/TclMenuCloseSetting.h"
#include "testmenu/TclMenuBackupDataClear.h"
#include "testmenu/TclMenuBookKeeping.h"
#include "testmenu/TclMenuCardRestoration.h"
#include "testmenu/TclMenuCardTest.h"
#include "testmenu/TclMenuNetworkTest.h"

// The pages in link order; those without a maker are not in the program yet.
const TclPageEntry TCL_MENU_CustomMAIN::kGamePages[kPAGES] = {
    {"INPUT TEST", &TclMakePage<TCL_MENU_INPUT_TEST_TRV>},
    {"OUTPUT TEST", &TclMakePage<TCL_MENU_OUTPUT_TEST_TRV>},
    {"FORCE FEEDBACK", &TclMakePage<TCL_MENU_FORCE_FEEDBACK_TRV>},
    {"INPUT ASSIGNMENTS", &TclMakePage<TCL_MENU_INPUT_ASSIGNMENTS_TRV>},
    {"GAME ASSIGNMENTS", &TclMakePage<TCL_MENU_GAME_ASSIGNMENTS_TRV>},
    {"IC CARD R/W & PRINTER TEST", &TclMakePage<TCL_MENU_CARD_TEST_TRV>},
    {"IC CARD RESTORATION", &TclMakePage<TCL_MENU_CARD_RESTORATION_TRV>},
    {"NETWORK TEST", &TclMakePage<TCL_MENU_NETWORK_TEST_TRV>},
    {"CLOSE SETTING", &TclMakePage<TCL_MENU_CLOSE_SETTING_TRV>},
    {"BOOKKEEPING", &TclMakePage<TCL_MENU_BOOKKEEPING_TRV>},
    {"BACKUP DATA CLEAR", &TclMakePage<TCL_MENU_BACKUP_DATA_CLEAR_TRV>},
};

TCL_MENU_CustomMAIN::TCL_MENU_CustomMAIN(const TclPageEntry* pages)
{
    const TclPageEntry* table = pages ? pages : kGamePages;
    // Allocation failure ends the program (operator new), as nothing can run without the root.
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    m_ppPages = new TCL_MENU*[kPAGE_SLOTS]();

    int32_t items = 0;
    m_ppItems[items] = new TCL_TITLE_ITEM("GAME TEST MODE");
    AddItem(m_ppItems[items++]);
    for (int32_t i = 0; i < kPAGES; ++i) {
        TCL_MENU* page = table[i].make ? table[i].make() : nullptr;
        m_ppPages[i] = page;
        auto* link = new TCL_LINK_ITEM(table[i].caption, page);
        // A page not in the program yet: grey, and the cursor passes over it.
        link->SetDisabled(page == nullptr);
        m_ppItems[items] = link;
        AddItem(m_ppItems[items++]);
    }
    m_ppItems[items] = new TCL_ITEM(" ");
    AddItem(m_ppItems[items++]);
    m_ppItems[items] = new TCL_LINK_ITEM("EXIT", nullptr);
    AddItem(m_ppItems[items++]);
    m_ppItems[items] =
        new TCL_GUIDE_ITEM("SELECT WITH SERVICE BUTTON\n          AND\n     PRESS TEST BUTTON", 0);
    AddItem(m_ppItems[items++]);
    SetCursor(-1);
}

TCL_MENU_CustomMAIN::~TCL_MENU_CustomMAIN()
{
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
    for (int32_t i = kPAGE_SLOTS - 1; i >= 0; --i)
        delete m_ppPages[i];
    delete[] m_ppPages;
}

TCL_MENU* TCL_MENU_CustomMAIN::GetPage(int32_t index) const
{
    return index >= 0 && index < kPAGE_SLOTS ? m_ppPages[index] : nullptr;
}

TCL_ITEM* TCL_MENU_CustomMAIN::GetRootItem(int32_t index) const
{
    return index >= 0 && index < kITEM_SLOTS ? m_ppItems[index] : nullptr;
}
