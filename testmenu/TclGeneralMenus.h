#pragma once
// Ready-made pages: the closing-time page (its loading and saving are the derived page's) and
// a chain of pages shown one after another.
#include <cstdint>

#include "testmenu/TclCloseTime.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

extern const char* const tclTemplateTable_ScheduleType[];

class TCL_GENERAL_CLOSE_SETTING_MENU : public TCL_MENU
{
public:
    enum : uint8_t { SCHEDULE_OFF = 0, SCHEDULE_EVERY_DAY = 1, SCHEDULE_WEEK = 2 };
    static constexpr int kTIMES = 8; // every day, then Sunday to Saturday

    TCL_GENERAL_CLOSE_SETTING_MENU();
    ~TCL_GENERAL_CLOSE_SETTING_MENU() override;

    // The base tick, then the visibility of the header and times by the schedule type.
    void OnTick(uint32_t word) override;
    // Clears the changed flags of the eight time items.
    void OnEnter() override;
    void OnExit() override;

protected:
    // Members are the items, in list order after the data.
    uint8_t m_ucScheduleType = SCHEDULE_OFF;
    TCL_CLOSE_TIME m_closeTime[kTIMES];
    TCL_TITLE_ITEM m_title;
    TCL_TOGGLE_ITEM m_scheduleType;
    int32_t m_nScheduleTypeIndex = 1;
    TCL_ITEM m_blank1;
    TCL_ITEM m_header;
    TCL_CLOSE_TIME_SETTING_ITEM m_time0;
    TCL_CLOSE_TIME_SETTING_ITEM m_time1;
    TCL_CLOSE_TIME_SETTING_ITEM m_time2;
    TCL_CLOSE_TIME_SETTING_ITEM m_time3;
    TCL_CLOSE_TIME_SETTING_ITEM m_time4;
    TCL_CLOSE_TIME_SETTING_ITEM m_time5;
    TCL_CLOSE_TIME_SETTING_ITEM m_time6;
    TCL_CLOSE_TIME_SETTING_ITEM m_time7;
    TCL_ITEM m_blank2;
    TCL_LINK_ITEM m_exit;
    TCL_GUIDE_ITEM m_guide;

    TCL_CLOSE_TIME_SETTING_ITEM* TimeItem(int index);
};

class TCL_GENERAL_CONTINUOUS_MENU : public TCL_MENU
{
public:
    static constexpr int32_t kMAX_PAGES = 32;

    TCL_GENERAL_CONTINUOUS_MENU();
    ~TCL_GENERAL_CONTINUOUS_MENU() override;

    // Appends a page (not owned): 1, or 0 when 32 are held.
    int AddPageMenu(TCL_MENU* page);
    // Pushes page 0.
    void OnEnter() override;
    // Pushes the next page, or after the last closes the chain itself.
    void OnCoExit() override;

    int32_t GetPageCount() const { return m_nPageCount; }
    int32_t GetNextPage() const { return m_nNextPage; }

protected:
    TCL_MENU* m_pPages[kMAX_PAGES] = {};
    int32_t m_nPageCount = 0;
    int32_t m_nNextPage = 0;
};

class TCL_GENERAL_CONTINUOUS_MENU_SUB : public TCL_MENU
{
public:
    explicit TCL_GENERAL_CONTINUOUS_MENU_SUB(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_GENERAL_CONTINUOUS_MENU_SUB() override;

    TCL_GENERAL_CONTINUOUS_MENU* GetOwner() const { return m_pOwner; }
    int32_t GetPageNumber() const { return m_nPageNumber; }
    void SetPageNumber(int32_t number) { m_nPageNumber = number; }

protected:
    TCL_GENERAL_CONTINUOUS_MENU* m_pOwner;
    int32_t m_nPageNumber = 0;
};
