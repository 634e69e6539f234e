#pragma once
// The BACKUP DATA CLEAR page: after a confirmation, clears the credits, the ranking records,
// the bookkeeping and the store of failed card saves, and writes them to the battery-backed
// memory. The operator settings record (EEPROM) is not touched.
#include <cstdint>

#include "testmenu/TclGeneralItems.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

// The confirm line: clears the game's backup data, then blinks "CLEARED".
class TCL_BACKUP_CLEAR_ITEM_TRV : public TCL_GENERAL_BACKUP_CLEAR_ITEM
{
public:
    explicit TCL_BACKUP_CLEAR_ITEM_TRV(const char* caption);
    ~TCL_BACKUP_CLEAR_ITEM_TRV() override;

    void onClear() override;
};

class TCL_MENU_BACKUP_DATA_CLEAR_TRV : public TCL_MENU
{
public:
    TCL_MENU_BACKUP_DATA_CLEAR_TRV();
    ~TCL_MENU_BACKUP_DATA_CLEAR_TRV() override;

    // The status lines follow the clear item's countdown, then the items tick.
    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // Positions of the clear, cancel and guide items (0: absent).
    int32_t g_nItemIndexBackupClear = 0;
    int32_t g_nItemIndexCancel = 0;
    int32_t g_nItemIndexGuide = 0;
    // No clear has completed during this visit.
    bool g_isNotCleared = true;

    TCL_BACKUP_CLEAR_ITEM_TRV& GetClearItem() { return m_clear; }
    TCL_LINK_ITEM& GetCancelItem() { return m_cancel; }
    TCL_GUIDE_ITEM& GetGuideItem() { return m_guide; }

private:
    TCL_TITLE_ITEM m_title;
    TCL_BACKUP_CLEAR_ITEM_TRV m_clear;
    TCL_LINK_ITEM m_cancel;
    TCL_GUIDE_ITEM m_guide;
};
