#pragma once
// The GAME ASSIGNMENTS page: eight operator settings (record bytes 32-39), each a toggle over
// its list of values, edited in a copy and written back on exit when the operator changed one.
// The win limits are coupled to CONTINUE: switching it resets both to one win, and they can be
// changed only while it is on.
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

class TCL_MENU_GAME_ASSIGNMENTS_TRV : public TCL_MENU
{
public:
    static constexpr int32_t kSETTINGS = 8;
    static constexpr uint32_t kFIRST_BYTE = 32;
    enum : int32_t {
        SETTING_ADVERTISE_SOUND = 0,
        SETTING_DIFFICULTY,
        SETTING_DEFAULT_VIEW,
        SETTING_SEAT,
        SETTING_CARD_RW,
        SETTING_CONTINUE,
        SETTING_WIN_LIMIT_STORE,
        SETTING_WIN_LIMIT_ONLINE,
    };

    // Asks the card interface once whether the unit works, which fixes CARD R/W USE's list.
    TCL_MENU_GAME_ASSIGNMENTS_TRV();
    ~TCL_MENU_GAME_ASSIGNMENTS_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // The number of values of a setting's list (CARD R/W USE: 2 either way).
    static int32_t ValueCount(int32_t setting);

    const uint8_t* GetCopy() const { return game_assign_trv; }
    TCL_TOGGLE_ITEM& GetToggle(int32_t setting) { return *m_apToggle[setting]; }
    bool IsCardUnitListInService() const { return m_bCardInService; }

    // The CONTINUE value as last seen by the page.
    uint8_t g_bIsUseContinue = 1;
    // Positions of the two win-limit items (0: not known).
    int32_t m_nItemIndexWinLimitStore = 0;
    int32_t m_nItemIndexWinLimitOnline = 0;

private:
    void SetWinLimitsDisabled(bool disabled);

    uint8_t game_assign_trv[kSETTINGS] = {};
    uint8_t m_aucLoaded[kSETTINGS] = {}; // the copy as shown on entry
    bool m_bLoaded = false;
    bool m_bCardInService = false;

    TCL_TITLE_ITEM m_title;
    TCL_TOGGLE_ITEM m_advertise;
    TCL_TOGGLE_ITEM m_difficulty;
    TCL_TOGGLE_ITEM m_view;
    TCL_TOGGLE_ITEM m_seat;
    TCL_TOGGLE_ITEM m_card;
    TCL_TOGGLE_ITEM m_continue;
    TCL_TOGGLE_ITEM m_limitStore;
    TCL_TOGGLE_ITEM m_limitOnline;
    TCL_ITEM m_blank;
    TCL_LINK_ITEM m_exit;
    TCL_GUIDE_ITEM m_guide;
    TCL_TOGGLE_ITEM* m_apToggle[kSETTINGS];
};
