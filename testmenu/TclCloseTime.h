#pragma once
// A shop closing time and its editor. Hours may pass 23 for times after midnight (the business
// day turns at 07:00); the editor steps by 15 minutes and wraps from past the maximum to the
// minimum.
#include <cstdint>

#include "testmenu/TclItem.h"

class TCL_CLOSE_TIME
{
public:
    int32_t m_nHour = 0;
    int32_t m_nMinute = 0;

    TCL_CLOSE_TIME() = default;
    TCL_CLOSE_TIME(int32_t hour, int32_t minute) : m_nHour(hour), m_nMinute(minute) {}
    TCL_CLOSE_TIME(const TCL_CLOSE_TIME&) = default;
    TCL_CLOSE_TIME& operator=(const TCL_CLOSE_TIME&) = default;
    virtual ~TCL_CLOSE_TIME();

    void SetTime(int32_t hour, int32_t minute)
    {
        m_nHour = hour;
        m_nMinute = minute;
    }
    // 0 equal, 1 when `other` is later, -1 when it is earlier.
    int Compare(const TCL_CLOSE_TIME& other) const;
};

class TCL_CLOSE_TIME_SETTING_ITEM : public TCL_CURSOR_ITEM
{
public:
    TCL_CLOSE_TIME_SETTING_ITEM(const char* caption, int defaultHour, int defaultMinute,
                                int minHour, int minMinute, int maxHour, int maxMinute,
                                int interval);
    ~TCL_CLOSE_TIME_SETTING_ITEM() override;

    // "%s %2d:%02d" of the cursor caption and the time; without a target six blanks instead.
    const char* GetCaption() override;
    void OnDecide() override;

    // Binds to `time` and sets it to the default; null changes nothing.
    void SetCloseTimePointer(TCL_CLOSE_TIME* time);
    void SetMinTime(int hour, int minute) { m_minTime.SetTime(hour, minute); }
    void SetMaxTime(int hour, int minute) { m_maxTime.SetTime(hour, minute); }
    void SetInterval(int interval) { m_nInterval = interval; }
    void IncrementValue();
    TCL_CLOSE_TIME* GetCloseTimePointer() const { return m_pTarget; }

protected:
    char m_szCaptionBuffer[kCAPTION_SIZE] = {};
    TCL_CLOSE_TIME* m_pTarget = nullptr;
    TCL_CLOSE_TIME m_defaultTime;
    TCL_CLOSE_TIME m_minTime;
    TCL_CLOSE_TIME m_maxTime;
    int32_t m_nInterval;
};
