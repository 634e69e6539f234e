#pragma once
// The control adjustment pages below INPUT ASSIGNMENTS.
//
// Pedals (gas, brake): the lowest and highest raw reading seen while the operator steps on the
// pedal fully and releases it; RESET starts both again from the present reading. Leaving with a
// changed range writes the record's two bytes and hands the range to the input device.
//
// Steering: a centre offset -40..40 added to the raw reading, with a marker that stands over the
// centre mark when the adjusted reading is 128. Leaving with a changed offset writes byte 41 and
// hands it to the input device.
//
// Each page loads from the operator record on entry and writes only what the operator changed
// from the values shown then.
#include <cstdint>

#include "testmenu/TclGeneralItems.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

// What tells the two pedal pages apart.
struct sPedalTraits
{
    const char* title;
    const char* label; // of the reading line, "GAS = 1DH"
    const char* instruction;
    int32_t channel;    // analogue channel of node 0
    uint32_t minOffset; // record byte of the minimum (the maximum follows it)
    bool blankBeforeReset;
    // An empty stored range (maximum not above minimum): the gas page takes the reading for
    // both, the brake page only for the maximum.
    bool resetBothOnEmpty;
};

class TclPedalAdjustmentMenu : public TCL_MENU
{
public:
    static constexpr int32_t kMARKER_STEP = 6; // one text column per 6 raw steps

    explicit TclPedalAdjustmentMenu(const sPedalTraits& traits);
    ~TclPedalAdjustmentMenu() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    int32_t GetMinimum() const { return m_nMin; }
    int32_t GetMaximum() const { return m_nMax; }
    // The raw reading of this page's channel.
    uint8_t ReadRaw() const;

protected:
    const sPedalTraits& m_traits;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;
    uint8_t m_nClickReset = 0;

private:
    TCL_TITLE_ITEM m_title;
    TCL_ITEM m_range;
    TCL_ITEM m_value;
    TCL_ITEM m_blank1;
    TCL_ITEM m_maxLabel;
    TCL_ITEM m_maxMark;
    TCL_ITEM m_reading;
    TCL_ITEM m_minMark;
    TCL_ITEM m_minLabel;
    TCL_ITEM m_blankReset;
    TCL_INTEGER_ITEM m_reset;
    TCL_ITEM m_blank2;
    TCL_LINK_ITEM m_exit;
    TCL_ITEM m_blank3;
    TCL_ITEM m_instruction;
    TCL_GUIDE_ITEM m_guide;
};

class TCL_MENU_ADJUSTMENT_ACCEL_TRV : public TclPedalAdjustmentMenu
{
public:
    static const sPedalTraits kTRAITS;
    TCL_MENU_ADJUSTMENT_ACCEL_TRV() : TclPedalAdjustmentMenu(kTRAITS) {}
};

class TCL_MENU_ADJUSTMENT_BRAKE_TRV : public TclPedalAdjustmentMenu
{
public:
    static const sPedalTraits kTRAITS;
    TCL_MENU_ADJUSTMENT_BRAKE_TRV() : TclPedalAdjustmentMenu(kTRAITS) {}
};

class TCL_MENU_ADJUSTMENT_STEERING_TRV : public TCL_MENU
{
public:
    static constexpr int32_t kOFFSET_LIMIT = 40;
    static constexpr int32_t kCENTER = 128;
    static constexpr int32_t kMARKER_BASE = 25; // the "o" stands in column c + 26

    TCL_MENU_ADJUSTMENT_STEERING_TRV();
    ~TCL_MENU_ADJUSTMENT_STEERING_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    int32_t GetOffset() const { return m_nAdjValue; }
    // The marker's width field for a raw reading and an offset (5..45).
    static int32_t MarkerWidth(int32_t raw, int32_t offset);

private:
    int8_t m_nAdjValue = 0;
    int8_t m_nLoadedValue = 0;
    bool m_bLoaded = false;

    TCL_TITLE_ITEM m_title;
    TCL_ITEM m_range;
    TCL_ITEM m_value;
    TCL_ITEM m_blank1;
    TCL_ITEM m_marker;
    TCL_ITEM m_centerMark;
    TCL_ITEM m_centerLabel;
    TCL_GENERAL_INTEGER_ITEM m_right;
    TCL_GENERAL_INTEGER_ITEM m_left;
    TCL_ITEM m_blank2;
    TCL_LINK_ITEM m_exit;
    TCL_GUIDE_ITEM m_guide;
};
