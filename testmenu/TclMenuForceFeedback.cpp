#include "testmenu/TclMenuForceFeedback.h"

#include "app/base/cTimer.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cFeedbackSCI.h"
#include "cabinet/cUi.h"
#include "testmenu/TclPageTexts.h"

#include <cstdio>
#include <cstdlib>

namespace {

using tclpage::kGUIDE;
using tclpage::kOFF_ON;

cFeedback* feedback()
{
    return tInterfaceSupport<cFeedback>::pInstance;
}

void servoOff()
{
    if (cFeedback* fb = feedback())
        fb->servoOff();
}

void servoOn()
{
    if (cFeedback* fb = feedback())
        fb->servoOn();
}

void addTorque(int32_t direction, int32_t amount)
{
    if (cFeedback* fb = feedback())
        fb->addTorque(direction > 0 ? cFeedback::TQ_LEFT : cFeedback::TQ_RIGHT, amount);
}

} // namespace

TCL_MENU_FORCE_FEEDBACK_TRV::TCL_MENU_FORCE_FEEDBACK_TRV()
    : m_title("FORCE FEEDBACK"), m_checking("CHECKING..."), m_range("(MIN 0 : MAX 10 : DEFAULT 4)"),
      m_value("FORCE    =  0"), m_blank1(" "),
      m_up("UP", &m_nForceFeedbackValue, kSTRENGTH_MIN, kSTRENGTH_MAX, 1),
      m_down("DOWN", &m_nForceFeedbackValue, kSTRENGTH_MIN, kSTRENGTH_MAX, -1), m_blank2(" "),
      m_testLine("FORCE TEST (FORCE =  4)"), m_blank3(" "),
      m_center("CENTER   ", &m_nFFBTestCenter, kOFF_ON),
      m_right("RIGHT    ", &m_nFFBTestRight, kOFF_ON),
      m_left("LEFT     ", &m_nFFBTestLeft, kOFF_ON), m_blank4(" "), m_exit("EXIT", nullptr),
      m_guide(kGUIDE, 0)
{
    TCL_ITEM* const disabled[] = {&m_range,    &m_value,  &m_blank1, &m_up,   &m_down,
                                  &m_testLine, &m_center, &m_right,  &m_left, &m_exit};
    for (TCL_ITEM* item : disabled)
        item->SetDisabled(1);
    m_guide.SetVisible(0);
    TCL_ITEM* const order[] = {&m_title, &m_checking, &m_range,    &m_value,  &m_blank1, &m_up,
                               &m_down,  &m_blank2,   &m_testLine, &m_blank3, &m_center, &m_right,
                               &m_left,  &m_blank4,   &m_exit,     &m_guide};
    for (TCL_ITEM* item : order) {
        const int index = AddItem(item);
        if (index >= 0)
            m_abDisabledAtStart[index] = item->GetDisabled();
    }
    SetCursor(-1);
}

TCL_MENU_FORCE_FEEDBACK_TRV::~TCL_MENU_FORCE_FEEDBACK_TRV() = default;

int32_t TCL_MENU_FORCE_FEEDBACK_TRV::TestStrength(int32_t strength)
{
    return 2 * std::abs(strength) + kTEST_BASE;
}

void TCL_MENU_FORCE_FEEDBACK_TRV::CenterTorque(int32_t steer, int32_t testStrength,
                                               int32_t& direction, int32_t& torque)
{
    // Grows with the distance from the centre up to the test strength, against the side the
    // wheel is turned to.
    const int32_t pull = std::abs(steer) >> 2;
    torque = pull < testStrength ? pull : testStrength;
    direction = steer > 0 ? 1 : -1;
}

void TCL_MENU_FORCE_FEEDBACK_TRV::RestoreDisabled()
{
    // From the CHECKING line on, every item goes back to how it was built, so the next visit
    // starts with the controls disabled (and the plain lines as they were).
    for (int32_t i = 1; i < GetItemCount(); ++i)
        if (TCL_ITEM* item = GetItem(i))
            item->SetDisabled(m_abDisabledAtStart[i]);
    m_guide.SetVisible(0);
    m_guide.SetExitOnDecide(0);
}

void TCL_MENU_FORCE_FEEDBACK_TRV::OnEnter()
{
    m_bLoaded = g_pBackup_eeprom != nullptr;
    if (m_bLoaded) {
        m_nForceFeedbackValue = static_cast<int8_t>(g_pBackup_eeprom->getForceFeedBackValue());
        m_nLoadedValue = m_nForceFeedbackValue;
    }
    m_nFFBTestCenter = m_nFFBTestRight = m_nFFBTestLeft = 0;
    m_nLastCenter = m_nLastRight = m_nLastLeft = 0;
    m_isInitializedFFB = false;

    // A new board object per visit; whoever uses the force feedback reaches it through the
    // instance pointer, so nothing keeps the old one.
    delete tInterfaceSupport<cFeedback>::pInstance;
    tInterfaceSupport<cFeedback>::pInstance = nullptr;
    cFeedbackSCI* board = new cFeedbackSCI();
    tInterfaceSupport<cFeedback>::pInstance = board;
    board->initialize();

    m_nEntryTime = cTimer::now();
    m_nElapsed = 0;
    m_bVisiting = true;

    m_exit.SetDisabled(1);
    m_guide.SetVisible(0);
    m_guide.SetExitOnDecide(0);
    SetCursor(-1);
    TCL_MENU::OnEnter();
}

void TCL_MENU_FORCE_FEEDBACK_TRV::OnReady()
{
    m_isInitializedFFB = true;
    m_checking.SetCaption("");
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (TCL_ITEM* item = GetItem(i))
            item->SetDisabled(0);
    m_guide.SetVisible(1);
    SetCursor(-1);
}

void TCL_MENU_FORCE_FEEDBACK_TRV::StopTests()
{
    m_nFFBTestCenter = m_nFFBTestRight = m_nFFBTestLeft = 0;
}

void TCL_MENU_FORCE_FEEDBACK_TRV::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
    ++m_ulTicks;
    // Closed (or closing on this very tick): the board is left alone.
    if (!m_bVisiting)
        return;
    m_nElapsed = cTimer::now() - m_nEntryTime;

    if (!m_isInitializedFFB) {
        char checking[TCL_ITEM::kCAPTION_SIZE] = "CHECKING";
        const uint32_t dots = (m_ulTicks / kDOTS_TICKS) % 6;
        for (uint32_t i = 0; i < dots; ++i)
            checking[8 + i] = '.';
        checking[8 + dots] = '\0';
        m_checking.SetCaption(checking);
        cFeedback* fb = feedback();
        if (!fb || fb->initPolling(m_nElapsed) != 0)
            OnReady();
    }

    char line[TCL_ITEM::kCAPTION_SIZE];
    std::snprintf(line, sizeof line, "FORCE = %2d", static_cast<int>(m_nForceFeedbackValue));
    m_value.SetCaption(line);
    std::snprintf(line, sizeof line, "FORCE TEST (FORCE = %2d)",
                  static_cast<int>(m_nForceFeedbackValue));
    m_testLine.SetCaption(line);

    // Any cursor move stops the test.
    const int32_t cursor = MoveCursor(0);
    if (cursor != m_nLastCursor) {
        servoOff();
        m_nLastCursor = cursor;
        StopTests();
    }

    const int32_t strength = TestStrength(m_nForceFeedbackValue);
    // One toggle change per tick, CENTER first.
    if (m_nFFBTestCenter != m_nLastCenter) {
        if (m_nFFBTestCenter)
            servoOn();
        else
            servoOff();
        m_nLastCenter = m_nFFBTestCenter;
        m_nFFBTestRight = m_nLastRight = 0;
        m_nFFBTestLeft = m_nLastLeft = 0;
    } else if (m_nFFBTestRight != m_nLastRight) {
        if (m_nFFBTestRight) {
            servoOn();
            addTorque(-1, strength);
        } else {
            servoOff();
        }
        m_nLastRight = m_nFFBTestRight;
        m_nFFBTestCenter = m_nLastCenter = 0;
        m_nFFBTestLeft = m_nLastLeft = 0;
        return;
    } else if (m_nFFBTestLeft != m_nLastLeft) {
        if (m_nFFBTestLeft) {
            servoOn();
            addTorque(1, strength);
        } else {
            servoOff();
        }
        m_nLastLeft = m_nFFBTestLeft;
        m_nFFBTestCenter = m_nLastCenter = 0;
        m_nFFBTestRight = m_nLastRight = 0;
        return;
    }

    if (m_nFFBTestCenter) {
        const cUi* ui = tInterfaceSupport<cUi>::pInstance;
        int32_t direction = -1;
        int32_t torque = 0;
        CenterTorque(ui ? ui->getSteer() : 0, strength, direction, torque);
        addTorque(direction, torque);
    }
}

void TCL_MENU_FORCE_FEEDBACK_TRV::OnExit()
{
    // Written only when the operator changed the strength shown on entry.
    if (g_pBackup_eeprom && m_bLoaded && m_nForceFeedbackValue != m_nLoadedValue) {
        g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_FORCE_FEEDBACK,
                                  static_cast<uint8_t>(m_nForceFeedbackValue));
        g_pBackup_eeprom->update();
    }
    servoOff();
    m_bVisiting = false;
    m_isInitializedFFB = false;
    RestoreDisabled();
    TCL_MENU::OnExit();
}
