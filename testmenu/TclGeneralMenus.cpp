#include "testmenu/TclGeneralMenus.h"

#include "testmenu/TclTest.h"

const char* const tclTemplateTable_ScheduleType[] = {"OFF       ", "EVERY DAY", "WEEK     ",
                                                     nullptr};

namespace {

// Every day (a caption of seven blanks), then Sunday to Saturday.
const char* const kTIME_CAPTIONS[TCL_GENERAL_CLOSE_SETTING_MENU::kTIMES] = {
    "       ", "SUN    ", "MON    ", "TUE    ", "WED    ", "THU    ", "FRI    ", "SAT    "};

} // namespace

// Default 23:45, from 19:00 to 31:45, in quarters of an hour.
#define TCL_CLOSE_TIME_ITEM(index) m_time##index(kTIME_CAPTIONS[index], 23, 45, 19, 0, 31, 45, 15)

TCL_GENERAL_CLOSE_SETTING_MENU::TCL_GENERAL_CLOSE_SETTING_MENU()
    : m_title("CLOSE SETTING"),
      m_scheduleType("SCHEDULE TYPE        ", &m_ucScheduleType, tclTemplateTable_ScheduleType),
      m_blank1(" "), m_header("          CLOSE"), TCL_CLOSE_TIME_ITEM(0), TCL_CLOSE_TIME_ITEM(1),
      TCL_CLOSE_TIME_ITEM(2), TCL_CLOSE_TIME_ITEM(3), TCL_CLOSE_TIME_ITEM(4),
      TCL_CLOSE_TIME_ITEM(5), TCL_CLOSE_TIME_ITEM(6), TCL_CLOSE_TIME_ITEM(7), m_blank2(" "),
      m_exit("EXIT", nullptr), m_guide("SELECT WITH SERVICE AND PRESS TEST BUTTON", 0)
{
    for (int i = 0; i < kTIMES; ++i)
        TimeItem(i)->SetCloseTimePointer(&m_closeTime[i]);
    m_header.SetVisible(0);
    for (int i = 0; i < kTIMES; ++i)
        TimeItem(i)->SetVisible(0);

    AddItem(&m_title);
    m_nScheduleTypeIndex = AddItem(&m_scheduleType);
    AddItem(&m_blank1);
    AddItem(&m_header);
    for (int i = 0; i < kTIMES; ++i)
        AddItem(TimeItem(i));
    AddItem(&m_blank2);
    AddItem(&m_exit);
    AddItem(&m_guide);
    SetCursor(-1);
}

#undef TCL_CLOSE_TIME_ITEM

TCL_GENERAL_CLOSE_SETTING_MENU::~TCL_GENERAL_CLOSE_SETTING_MENU() = default;

TCL_CLOSE_TIME_SETTING_ITEM* TCL_GENERAL_CLOSE_SETTING_MENU::TimeItem(int index)
{
    TCL_CLOSE_TIME_SETTING_ITEM* const items[kTIMES] = {&m_time0, &m_time1, &m_time2, &m_time3,
                                                        &m_time4, &m_time5, &m_time6, &m_time7};
    return index >= 0 && index < kTIMES ? items[index] : nullptr;
}

void TCL_GENERAL_CLOSE_SETTING_MENU::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
    const bool everyDay = m_ucScheduleType == SCHEDULE_EVERY_DAY;
    const bool week = m_ucScheduleType == SCHEDULE_WEEK;
    m_header.SetVisible(everyDay || week);
    m_time0.SetVisible(everyDay);
    for (int i = 1; i < kTIMES; ++i)
        TimeItem(i)->SetVisible(week);
}

void TCL_GENERAL_CLOSE_SETTING_MENU::OnEnter()
{
    for (int i = 0; i < kTIMES; ++i)
        TimeItem(i)->SetChanged(0);
}

void TCL_GENERAL_CLOSE_SETTING_MENU::OnExit() {}

TCL_GENERAL_CONTINUOUS_MENU::TCL_GENERAL_CONTINUOUS_MENU() = default;

TCL_GENERAL_CONTINUOUS_MENU::~TCL_GENERAL_CONTINUOUS_MENU() = default;

int TCL_GENERAL_CONTINUOUS_MENU::AddPageMenu(TCL_MENU* page)
{
    if (m_nPageCount >= kMAX_PAGES)
        return 0;
    m_pPages[m_nPageCount++] = page;
    return 1;
}

void TCL_GENERAL_CONTINUOUS_MENU::OnEnter()
{
    m_nNextPage = 1;
    if (!m_pParentTest)
        return;
    // An empty chain closes at once instead of staying on top without any line.
    if (m_nPageCount == 0 || m_pParentTest->AddMenu(m_pPages[0]) < 0)
        m_pParentTest->DeleteMenu();
}

void TCL_GENERAL_CONTINUOUS_MENU::OnCoExit()
{
    if (!m_pParentTest)
        return;
    if (m_nNextPage < m_nPageCount && m_pParentTest->AddMenu(m_pPages[m_nNextPage++]) >= 0)
        return;
    m_pParentTest->DeleteMenu();
}

TCL_GENERAL_CONTINUOUS_MENU_SUB::TCL_GENERAL_CONTINUOUS_MENU_SUB(TCL_GENERAL_CONTINUOUS_MENU* owner)
    : m_pOwner(owner)
{}

TCL_GENERAL_CONTINUOUS_MENU_SUB::~TCL_GENERAL_CONTINUOUS_MENU_SUB() = default;
