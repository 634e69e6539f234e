#include "testmenu/TclMenuCloseSetting.h"

#include "cabinet/cBackup_eeprom.h"
#include "testmenu/TclPageTexts.h"

#include <cstring>

namespace {

using tclpage::kGUIDE;

constexpr uint32_t kFIRST_BYTE = trv::cBackup_eeprom::OFS_CLOSE_TYPE;
constexpr uint8_t kTYPE_MAX = 2;
constexpr uint8_t kHOUR_MAX = 30;
constexpr uint8_t kMINUTE_MAX = 59;

uint8_t atMost(uint8_t value, uint8_t limit)
{
    return value > limit ? limit : value;
}

} // namespace

TCL_MENU_CLOSE_SETTING_TRV::TCL_MENU_CLOSE_SETTING_TRV()
{
    m_guide.SetCaption(kGUIDE);
    for (int i = 0; i < kTIMES; ++i) {
        TCL_CLOSE_TIME_SETTING_ITEM* item = TimeItem(i);
        if (!item)
            continue;
        item->SetMinTime(kMIN_HOUR, 0);
        item->SetMaxTime(kMAX_HOUR, kMAX_MINUTE);
        item->SetInterval(15);
    }
    SetCursor(-1);
}

TCL_MENU_CLOSE_SETTING_TRV::~TCL_MENU_CLOSE_SETTING_TRV() = default;

const TCL_CLOSE_TIME& TCL_MENU_CLOSE_SETTING_TRV::GetCloseTime(int32_t index) const
{
    return m_closeTime[index < 0 ? 0 : index >= kTIMES ? kTIMES - 1 : index];
}

void TCL_MENU_CLOSE_SETTING_TRV::Collect(uint8_t (&bytes)[kRECORD_BYTES]) const
{
    // Hours and minutes go to their bytes as their low eight bits; the items keep them within
    // 19:00-30:45 (or the loaded values, which fit a byte).
    bytes[0] = m_ucScheduleType;
    for (int i = 0; i < kTIMES; ++i) {
        bytes[1 + 2 * i] = static_cast<uint8_t>(m_closeTime[i].m_nHour & 0xFF);
        bytes[2 + 2 * i] = static_cast<uint8_t>(m_closeTime[i].m_nMinute & 0xFF);
    }
}

void TCL_MENU_CLOSE_SETTING_TRV::OnTick(uint32_t word)
{
    TCL_GENERAL_CLOSE_SETTING_MENU::OnTick(word);
}

void TCL_MENU_CLOSE_SETTING_TRV::OnEnter()
{
    std::memset(close_setting_trv, 0, sizeof close_setting_trv);
    m_bLoaded = g_pBackup_eeprom != nullptr;
    if (m_bLoaded) {
        for (uint32_t i = 0; i < kRECORD_BYTES; ++i)
            close_setting_trv[i] = g_pBackup_eeprom->getByte(kFIRST_BYTE + i);
        m_ucScheduleType = atMost(close_setting_trv[0], kTYPE_MAX);
        for (int i = 0; i < kTIMES; ++i)
            m_closeTime[i].SetTime(atMost(close_setting_trv[1 + 2 * i], kHOUR_MAX),
                                   atMost(close_setting_trv[2 + 2 * i], kMINUTE_MAX));
        Collect(m_aucShown);
    }
    TCL_GENERAL_CLOSE_SETTING_MENU::OnEnter();
}

void TCL_MENU_CLOSE_SETTING_TRV::OnExit()
{
    TCL_GENERAL_CLOSE_SETTING_MENU::OnExit();
    if (!g_pBackup_eeprom || !m_bLoaded)
        return;
    uint8_t now[kRECORD_BYTES];
    Collect(now);
    if (std::memcmp(now, m_aucShown, sizeof now) == 0)
        return;
    for (uint32_t i = 0; i < kRECORD_BYTES; ++i)
        g_pBackup_eeprom->setByte(kFIRST_BYTE + i, now[i]);
    g_pBackup_eeprom->update();
}
