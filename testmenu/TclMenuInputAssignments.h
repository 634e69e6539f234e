#pragma once
// The INPUT ASSIGNMENTS page: the three analogue controls as the game sees them after
// calibration, each line a link to its adjustment page (which this page owns).
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclMenuAdjustment.h"

class TCL_MENU_INPUT_ASSIGNMENTS_TRV : public TCL_MENU
{
public:
    TCL_MENU_INPUT_ASSIGNMENTS_TRV();
    ~TCL_MENU_INPUT_ASSIGNMENTS_TRV() override;

    // Rewrites the three link captions, then ticks the items.
    void OnTick(uint32_t word) override;

    TCL_MENU_ADJUSTMENT_STEERING_TRV& GetSteeringPage() { return m_steeringPage; }
    TCL_MENU_ADJUSTMENT_ACCEL_TRV& GetAccelPage() { return m_accelPage; }
    TCL_MENU_ADJUSTMENT_BRAKE_TRV& GetBrakePage() { return m_brakePage; }

    // Positions of the three control links in the list.
    int32_t m_nItemIndexSteer = 0;
    int32_t m_nItemIndexAccel = 0;
    int32_t m_nItemIndexBrake = 0;

private:
    // The pages come first: the links point at them.
    TCL_MENU_ADJUSTMENT_STEERING_TRV m_steeringPage;
    TCL_MENU_ADJUSTMENT_ACCEL_TRV m_accelPage;
    TCL_MENU_ADJUSTMENT_BRAKE_TRV m_brakePage;

    TCL_TITLE_ITEM m_title;
    TCL_LINK_ITEM m_steer;
    TCL_ITEM m_blank1;
    TCL_LINK_ITEM m_accel;
    TCL_ITEM m_blank2;
    TCL_LINK_ITEM m_brake;
    TCL_ITEM m_blank3;
    TCL_LINK_ITEM m_exit;
    TCL_GUIDE_ITEM m_guide;
};
