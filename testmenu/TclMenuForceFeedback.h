#pragma once
// The FORCE FEEDBACK page: the strength of the wheel's force feedback (record byte 40, 0-10)
// and three tests at that strength: a centring force that follows the wheel, a torque to the
// right and one to the left. Each visit makes a new force-feedback object (which opens the
// board's port) and waits for the board's start-up, showing "CHECKING" with growing dots and
// keeping every control, EXIT included, disabled until it is done.
//
// The start-up is timed on the game clock from the moment of entry, so the page never depends
// on a free timer of the pool.
#include <cstdint>

#include "testmenu/TclGeneralItems.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

class TCL_MENU_FORCE_FEEDBACK_TRV : public TCL_MENU
{
public:
    static constexpr int32_t kSTRENGTH_MIN = 0;
    static constexpr int32_t kSTRENGTH_MAX = 10;
    static constexpr int32_t kDOTS_TICKS = 30; // one more dot every 30 ticks, up to 5
    static constexpr int32_t kTEST_BASE = 16;  // test torque 2 x strength + 16

    TCL_MENU_FORCE_FEEDBACK_TRV();
    ~TCL_MENU_FORCE_FEEDBACK_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // The test torque of a strength, and the centring torque for a wheel position.
    static int32_t TestStrength(int32_t strength);
    static void CenterTorque(int32_t steer, int32_t testStrength, int32_t& direction,
                             int32_t& torque);

    int32_t GetStrength() const { return m_nForceFeedbackValue; }
    bool IsInitialized() const { return m_isInitializedFFB; }
    uint8_t GetTestCenter() const { return m_nFFBTestCenter; }
    uint8_t GetTestRight() const { return m_nFFBTestRight; }
    uint8_t GetTestLeft() const { return m_nFFBTestLeft; }

private:
    void RestoreDisabled();
    void StopTests();
    void OnReady();

    int8_t m_nForceFeedbackValue = 0;
    int8_t m_nLoadedValue = 0;    // the strength shown on entry
    bool m_bLoaded = false;       // the record was there on entry
    uint8_t m_nFFBTestCenter = 0; // toggles: 0 off, 1 on
    uint8_t m_nFFBTestRight = 0;
    uint8_t m_nFFBTestLeft = 0;
    uint8_t m_nLastCenter = 0; // the value acted on last
    uint8_t m_nLastRight = 0;
    uint8_t m_nLastLeft = 0;
    bool m_isInitializedFFB = false;
    bool m_bVisiting = false;
    int32_t m_nEntryTime = 0; // game clock at entry
    int32_t m_nElapsed = 0;
    uint32_t m_ulTicks = 0; // never reset: the dots run on across visits
    int32_t m_nLastCursor = 0;

    TCL_TITLE_ITEM m_title;
    TCL_ITEM m_checking;
    TCL_ITEM m_range;
    TCL_ITEM m_value;
    TCL_ITEM m_blank1;
    TCL_GENERAL_INTEGER_ITEM m_up;
    TCL_GENERAL_INTEGER_ITEM m_down;
    TCL_ITEM m_blank2;
    TCL_ITEM m_testLine;
    TCL_ITEM m_blank3;
    TCL_TOGGLE_ITEM m_center;
    TCL_TOGGLE_ITEM m_right;
    TCL_TOGGLE_ITEM m_left;
    TCL_ITEM m_blank4;
    TCL_LINK_ITEM_CUSTOM m_exit;
    TCL_GUIDE_ITEM m_guide;

    // The disabled flag of each item at construction, restored on exit.
    int32_t m_abDisabledAtStart[TCL_MENU::kMAX_ITEMS] = {};
};
