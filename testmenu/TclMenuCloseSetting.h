#pragma once
// The CLOSE SETTING page: the shop's closing schedule (record bytes 46-62: the type, then eight
// times, every day and Sunday to Saturday, hour then minute). The general closing-time page
// supplies the items and their visibility; this page bounds the times to 19:00-30:45 and loads
// and stores the record. A stored value the page cannot show is brought into its range on
// entry (type past 2 as 2, hours past 30 as 30, minutes past 59 as 59), and writes nothing by
// itself; any change the operator makes writes all seventeen bytes once.
#include <cstdint>

#include "testmenu/TclGeneralMenus.h"

class TCL_MENU_CLOSE_SETTING_TRV : public TCL_GENERAL_CLOSE_SETTING_MENU
{
public:
    static constexpr uint32_t kRECORD_BYTES = 17;
    static constexpr int32_t kMIN_HOUR = 19;
    static constexpr int32_t kMAX_HOUR = 30;
    static constexpr int32_t kMAX_MINUTE = 45;

    TCL_MENU_CLOSE_SETTING_TRV();
    ~TCL_MENU_CLOSE_SETTING_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    uint8_t GetScheduleType() const { return m_ucScheduleType; }
    const TCL_CLOSE_TIME& GetCloseTime(int32_t index) const;

private:
    // The seventeen bytes the page holds now, in record order.
    void Collect(uint8_t (&bytes)[kRECORD_BYTES]) const;

    uint8_t close_setting_trv[kRECORD_BYTES] = {}; // the record's bytes as read on entry
    uint8_t m_aucShown[kRECORD_BYTES] = {};        // what the page showed on entry
    bool m_bLoaded = false;
};
