/*
 * Builds the page's list and, on each tick, turns the current steering, gas and brake values into
 * the captions of the three links before the base class ticks the items. Without a cUi instance
 * the captions show 00H.
 */
#include "testmenu/TclMenuInputAssignments.h"

#include "cabinet/cUi.h"
#include "testmenu/TclPageTexts.h"

#include <cstdio>

namespace {

using tclpage::kGUIDE;

void setValueCaption(TCL_LINK_ITEM& link, const char* label, uint8_t value)
{
    char line[TCL_ITEM::kCAPTION_SIZE];
    // Padding the label to 20 characters keeps the value column in line; a brake value of 10 gives
    // BRAKE PEDAL, nine spaces of padding, a space and 0AH.
    std::snprintf(line, sizeof line, "%-20s %02XH", label, static_cast<unsigned>(value));
    link.SetCaption(line);
}

} // namespace

TCL_MENU_INPUT_ASSIGNMENTS_TRV::TCL_MENU_INPUT_ASSIGNMENTS_TRV()
    : m_title("INPUT ASSIGNMENTS"), m_steer("STEERING", &m_steeringPage), m_blank1(" "),
      m_accel("GAS PEDAL", &m_accelPage), m_blank2(" "), m_brake("BRAKE PEDAL", &m_brakePage),
      m_blank3(" "), m_exit("EXIT", nullptr), m_guide(kGUIDE, 0)
{
    AddItem(&m_title);
    // AddItem's result is kept as the link's position.
    m_nItemIndexSteer = AddItem(&m_steer);
    AddItem(&m_blank1);
    m_nItemIndexAccel = AddItem(&m_accel);
    AddItem(&m_blank2);
    m_nItemIndexBrake = AddItem(&m_brake);
    AddItem(&m_blank3);
    AddItem(&m_exit);
    AddItem(&m_guide);
    SetCursor(-1);
}

TCL_MENU_INPUT_ASSIGNMENTS_TRV::~TCL_MENU_INPUT_ASSIGNMENTS_TRV() = default;

void TCL_MENU_INPUT_ASSIGNMENTS_TRV::OnTick(uint32_t word)
{
    const cUi* ui = tInterfaceSupport<cUi>::pInstance;
    // The signed steering value shows as its unsigned byte (-1 as FFH).
    setValueCaption(m_steer, "STEERING", ui ? static_cast<uint8_t>(ui->getSteer()) : 0);
    setValueCaption(m_accel, "GAS PEDAL", ui ? ui->getAccel() : 0);
    setValueCaption(m_brake, "BRAKE PEDAL", ui ? ui->getBrake() : 0);
    TCL_MENU::OnTick(word);
}
