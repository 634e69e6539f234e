#pragma once
// The OUTPUT TEST page: one line per button lamp of the cabinet, each flipping one bit of the
// page's output bytes, which go to the I/O board (JVS address 1) every frame while the page is
// open. Entering and leaving switch every output off.
#include <cstdint>

#include "testmenu/TclGeneralItems.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

// Switches every general output of the I/O board off: five times in a row two zero bytes, each
// sent and acknowledged at once. Nothing without a detected board.
void setAllOutputOff();

class TCL_MENU_OUTPUT_TEST_TRV : public TCL_MENU
{
public:
    static constexpr int32_t kLAMPS = 6;
    static constexpr int32_t kOUTPUT_BYTES = 3; // the first two are sent
    static constexpr int32_t kSENT_BYTES = 2;
    static constexpr int32_t kBOARD_ADDRESS = 1;

    TCL_MENU_OUTPUT_TEST_TRV();
    ~TCL_MENU_OUTPUT_TEST_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    const uint8_t* GetOutput() const { return m_aucOutput; }
    bool IsOpen() const { return m_isOnEnter; }

private:
    uint8_t m_aucOutput[kOUTPUT_BYTES] = {};
    bool m_isOnEnter = false;

    TCL_TITLE_ITEM m_title;
    TCL_GENERAL_OUTPUT_ITEM m_start;
    TCL_GENERAL_OUTPUT_ITEM m_viewChange;
    TCL_GENERAL_OUTPUT_ITEM m_up;
    TCL_GENERAL_OUTPUT_ITEM m_down;
    TCL_GENERAL_OUTPUT_ITEM m_right;
    TCL_GENERAL_OUTPUT_ITEM m_left;
    TCL_ITEM m_blank;
    TCL_LINK_ITEM m_exit;
    TCL_GUIDE_ITEM m_guide;
};
