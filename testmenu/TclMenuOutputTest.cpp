#include "testmenu/TclMenuOutputTest.h"

#include "cabinet/sInterfaceJvsManager.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclPageTexts.h"

#include <initializer_list>

namespace {

using tclpage::kGUIDE;

constexpr const char* kLAMP_FORMAT = "%-20s   %3s";
constexpr int kALL_OFF_ROUNDS = 5;

// Bit numbers in the output bytes (byte x 8 + bit), as the board wires its lamps.
constexpr uint8_t kBIT_START = 7;
constexpr uint8_t kBIT_VIEW_CHANGE = 6;
constexpr uint8_t kBIT_UP = 1;
constexpr uint8_t kBIT_DOWN = 0;
constexpr uint8_t kBIT_RIGHT = 14;
constexpr uint8_t kBIT_LEFT = 15;

bool boardDetected()
{
    return _sInterfaceJvsManager::_nDetectNodes > 0;
}

} // namespace

void setAllOutputOff()
{
    if (!boardDetected())
        return;
    static const uint8_t zeros[TCL_MENU_OUTPUT_TEST_TRV::kSENT_BYTES] = {0, 0};
    for (int round = 0; round < kALL_OFF_ROUNDS; ++round) {
        // An output queued on an earlier tick is still on its way: send it first, so that each
        // round really carries the zeros.
        if (_sInterfaceJvsManager::setGeneralOutput(TCL_MENU_OUTPUT_TEST_TRV::kBOARD_ADDRESS,
                                                    TCL_MENU_OUTPUT_TEST_TRV::kSENT_BYTES, zeros)
            != 0) {
            _sInterfaceJvsManager::executeReq();
            _sInterfaceJvsManager::executeAck();
            _sInterfaceJvsManager::setGeneralOutput(TCL_MENU_OUTPUT_TEST_TRV::kBOARD_ADDRESS,
                                                    TCL_MENU_OUTPUT_TEST_TRV::kSENT_BYTES, zeros);
        }
        _sInterfaceJvsManager::executeReq();
        _sInterfaceJvsManager::executeAck();
    }
}

TCL_MENU_OUTPUT_TEST_TRV::TCL_MENU_OUTPUT_TEST_TRV()
    : m_title("OUTPUT TEST"), m_start("START BUTTON", kBIT_START, kLAMP_FORMAT),
      m_viewChange("VIEW CHANGE BUTTON", kBIT_VIEW_CHANGE, kLAMP_FORMAT),
      m_up("UP BUTTON", kBIT_UP, kLAMP_FORMAT), m_down("DOWN BUTTON", kBIT_DOWN, kLAMP_FORMAT),
      m_right("RIGHT BUTTON", kBIT_RIGHT, kLAMP_FORMAT),
      m_left("LEFT BUTTON", kBIT_LEFT, kLAMP_FORMAT), m_blank(" "), m_exit("EXIT", nullptr),
      m_guide(kGUIDE, 0)
{
    AddItem(&m_title);
    for (TCL_GENERAL_OUTPUT_ITEM* lamp :
         {&m_start, &m_viewChange, &m_up, &m_down, &m_right, &m_left}) {
        lamp->SetGeneralOutPointer(m_aucOutput, kOUTPUT_BYTES);
        AddItem(lamp);
    }
    AddItem(&m_blank);
    AddItem(&m_exit);
    AddItem(&m_guide);
    SetCursor(-1);
}

TCL_MENU_OUTPUT_TEST_TRV::~TCL_MENU_OUTPUT_TEST_TRV() = default;

void TCL_MENU_OUTPUT_TEST_TRV::OnTick(uint32_t word)
{
    // Not on the closing tick: its OnExit switches everything off, and a last copy of the
    // lamps queued here would go out after that.
    if (m_isOnEnter && boardDetected() && (word & TCL_EVENT_EXIT) == 0)
        _sInterfaceJvsManager::setGeneralOutput(kBOARD_ADDRESS, kSENT_BYTES, m_aucOutput);
    TCL_MENU::OnTick(word);
}

void TCL_MENU_OUTPUT_TEST_TRV::OnEnter()
{
    for (uint8_t& byte : m_aucOutput)
        byte = 0;
    setAllOutputOff();
    TCL_MENU::OnEnter();
    m_isOnEnter = true;
}

void TCL_MENU_OUTPUT_TEST_TRV::OnExit()
{
    setAllOutputOff();
    TCL_MENU::OnExit();
    m_isOnEnter = false;
}
