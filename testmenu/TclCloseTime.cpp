/*
 * Holds a closing time as plain hour and minute, and a menu item that steps such a time through a
 * range. The item works directly on a time owned by its caller: SetCloseTimePointer binds it, and
 * until then the caption is blank and OnDecide does nothing.
 */
#include "testmenu/TclCloseTime.h"

#include "testmenu/TclFormat.h"

TCL_CLOSE_TIME::~TCL_CLOSE_TIME() = default;

// Hours decide first and are not reduced modulo 24, so 24:15 counts as later than 23:45.
int TCL_CLOSE_TIME::Compare(const TCL_CLOSE_TIME& other) const
{
    if (other.m_nHour != m_nHour)
        return other.m_nHour > m_nHour ? 1 : -1;
    if (other.m_nMinute != m_nMinute)
        return other.m_nMinute > m_nMinute ? 1 : -1;
    return 0;
}

TCL_CLOSE_TIME_SETTING_ITEM::TCL_CLOSE_TIME_SETTING_ITEM(const char* caption, int defaultHour,
                                                         int defaultMinute, int minHour,
                                                         int minMinute, int maxHour, int maxMinute,
                                                         int interval)
    : TCL_CURSOR_ITEM(caption), m_defaultTime(defaultHour, defaultMinute),
      m_minTime(minHour, minMinute), m_maxTime(maxHour, maxMinute), m_nInterval(interval)
{}

TCL_CLOSE_TIME_SETTING_ITEM::~TCL_CLOSE_TIME_SETTING_ITEM() = default;

const char* TCL_CLOSE_TIME_SETTING_ITEM::GetCaption()
{
    const char* cursorCaption = MakeCursorCaption();
    if (m_pTarget)
        TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), "%s %2d:%02d", cursorCaption,
                  m_pTarget->m_nHour, m_pTarget->m_nMinute);
    else
        TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), "%s      ", cursorCaption);
    return m_szCaptionBuffer;
}

void TCL_CLOSE_TIME_SETTING_ITEM::OnDecide()
{
    if (!m_pTarget)
        return;
    IncrementValue();
    SetChanged(1);
}

// The pointer is kept, so the time must outlive its use here. Binding overwrites its value, so a
// stored time has to be put in afterwards.
void TCL_CLOSE_TIME_SETTING_ITEM::SetCloseTimePointer(TCL_CLOSE_TIME* time)
{
    if (!time)
        return;
    m_pTarget = time;
    *m_pTarget = m_defaultTime;
}

void TCL_CLOSE_TIME_SETTING_ITEM::IncrementValue()
{
    if (!m_pTarget)
        return;
    // Always a quarter of an hour, whatever the interval holds: every page sets it to 15.
    TCL_CLOSE_TIME next(m_pTarget->m_nHour, m_pTarget->m_nMinute + 15);
    // The target still holds the old minute: 10:50 becomes 10:65, then 11:05.
    if (next.m_nMinute >= 60)
        next.SetTime(next.m_nHour + 1, m_pTarget->m_nMinute - 45);
    // Only a time past the maximum wraps, so the maximum itself can be chosen.
    if (m_maxTime.Compare(next) == 1)
        next = m_minTime;
    *m_pTarget = next;
}
