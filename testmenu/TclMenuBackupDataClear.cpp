/*
 * Offers a confirm line that wipes the credits and backup records, and tells the operator how far
 * it has got. The confirm item does the clearing in onClear; on each tick the page polls that
 * item's cleared state and countdown to change the cancel and guide captions. Entering the page
 * again restores the starting texts.
 */
#include "testmenu/TclMenuBackupDataClear.h"

#include "cabinet/amCredit.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "testmenu/TclPageTexts.h"

#include <initializer_list>

namespace {

using tclpage::kGUIDE;

constexpr const char* kCLEAR = "YES (CLEAR)";
constexpr const char* kCANCEL = "NO  (CANCEL)";
constexpr const char* kWAIT = "PLEASE WAIT A MOMENT";
constexpr const char* kCOMPLETED = "COMPLETED";
constexpr const char* kEXIT_GUIDE = "PRESS TEST BUTTON TO EXIT";

} // namespace

TCL_BACKUP_CLEAR_ITEM_TRV::TCL_BACKUP_CLEAR_ITEM_TRV(const char* caption)
    : TCL_GENERAL_BACKUP_CLEAR_ITEM(caption)
{}

TCL_BACKUP_CLEAR_ITEM_TRV::~TCL_BACKUP_CLEAR_ITEM_TRV() = default;

// The credits are cleared first and do not depend on cSystem; without it or its backup the records
// are skipped, yet the base step still runs.
void TCL_BACKUP_CLEAR_ITEM_TRV::onClear()
{
    amCreditClear();
    cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    if (cBackup* backup = system ? system->getBackup() : nullptr) {
        backup->setDefaultData();
        // A failed write is not shown; the next update tries that record again.
        backup->update();
    }
    TCL_GENERAL_BACKUP_CLEAR_ITEM::onClear();
}

TCL_MENU_BACKUP_DATA_CLEAR_TRV::TCL_MENU_BACKUP_DATA_CLEAR_TRV()
    : m_title("BACKUP DATA CLEAR"), m_clear(kCLEAR), m_cancel(kCANCEL, nullptr), m_guide(kGUIDE, 0)
{
    AddItem(&m_title);
    g_nItemIndexBackupClear = AddItem(&m_clear);
    g_nItemIndexCancel = AddItem(&m_cancel);
    g_nItemIndexGuide = AddItem(&m_guide);
    // A failed AddItem gives -1, which becomes 0 for absent. 0 is free for that because the title
    // takes position 0.
    for (int32_t* index : {&g_nItemIndexBackupClear, &g_nItemIndexCancel, &g_nItemIndexGuide})
        if (*index < 0)
            *index = 0;
    SetCursor(-1);
}

TCL_MENU_BACKUP_DATA_CLEAR_TRV::~TCL_MENU_BACKUP_DATA_CLEAR_TRV() = default;

void TCL_MENU_BACKUP_DATA_CLEAR_TRV::OnEnter()
{
    g_isNotCleared = true;
    if (g_nItemIndexBackupClear != 0)
        m_clear.Reset(kCLEAR);
    m_cancel.SetCaption(kCANCEL);
    m_guide.SetCaption(kGUIDE);
    SetCursor(-1);
    TCL_MENU::OnEnter();
}

void TCL_MENU_BACKUP_DATA_CLEAR_TRV::OnTick(uint32_t word)
{
    // g_isNotCleared falls once the countdown is at 0, so the final captions are set once per
    // visit; until then the wait text is kept up.
    if (g_isNotCleared && g_nItemIndexBackupClear != 0 && m_clear.IsCleared()) {
        if (m_clear.GetCountdown() > 0) {
            m_guide.SetCaption(kWAIT);
        } else {
            g_isNotCleared = false;
            m_cancel.SetCaption(kCOMPLETED);
            m_guide.SetCaption(kEXIT_GUIDE);
        }
    }
    TCL_MENU::OnTick(word);
}

void TCL_MENU_BACKUP_DATA_CLEAR_TRV::OnExit()
{
    TCL_MENU::OnExit();
}
