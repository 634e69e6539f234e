/*
 * Reads the I/O board's switches and analogue channels into a small snapshot and formats it as one
 * multi-line text. Drawing asks GetCaption for that text, which takes a new snapshot first and
 * formats again only when it differs from the one behind the present text. The page around the
 * item passes its items a filtered input word, and switches the test system's input-test mode on
 * at entry and off at exit.
 */
#include "testmenu/TclMenuInputTest.h"

#include "cabinet/cUi.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "testmenu/TclDraw.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclSystem.h"

#include <cstdio>
#include <cstring>

namespace {

// JVS first switch byte of a player, and the system byte.
constexpr uint8_t kJVS_SYSTEM_TEST = 0x80;
constexpr uint8_t kJVS_SERVICE = 0x40;
constexpr uint32_t kPUSH_SWITCH_TEST = 1u << 0;
constexpr uint32_t kPUSH_SWITCH_SERVICE = 1u << 1;

// The switch lines in the order shown, with the snapshot entry each reads.
struct SwitchLine
{
    const char* label;
    int32_t key;
};
// The display order differs from nKeyConfig's (RIGHT comes before LEFT here), so each line names
// its snapshot entry instead of relying on its index.
constexpr SwitchLine kSWITCH_LINES[] = {
    {"UP    BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_UP},
    {"DOWN  BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_DOWN},
    {"RIGHT BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_RIGHT},
    {"LEFT  BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_LEFT},
    {"START BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_START},
    {"VIEW CHANGE BUTTON", TCL_ITEM_INPUT_TEST_TRV::KEY_VIEW_CHANGE},
};

const char* onOff(bool on)
{
    return on ? "ON " : "OFF";
}

// The used length after snprintf wrote n characters at `used` of a buffer of `size` (the lines
// are far shorter than the buffer; a cut still leaves it terminated).
size_t advance(size_t used, int n, size_t size)
{
    if (n <= 0)
        return used;
    // snprintf returns the length it wanted, not the length it wrote, so the sum can pass the end.
    // With size 1024, used 1000 and n 40 the result is 1023, not 1040, and the next size - used
    // stays at least 1 instead of wrapping round.
    const size_t end = used + static_cast<size_t>(n);
    return end < size ? end : size - 1;
}

} // namespace

const TCL_ITEM_INPUT_TEST_TRV::KeyConfig TCL_ITEM_INPUT_TEST_TRV::nKeyConfig[kKEYS] = {
    {1, 0x20}, // gear up: second player's UP
    {1, 0x10}, // gear down: second player's DOWN
    {0, 0x20}, // UP
    {0, 0x10}, // DOWN
    {0, 0x08}, // LEFT
    {0, 0x04}, // RIGHT
    {0, 0x80}, // START
    {0, 0x02}, // VIEW CHANGE (PUSH 1)
};

TCL_ITEM_INPUT_TEST_TRV::TCL_ITEM_INPUT_TEST_TRV() : TCL_ITEM("") {}

TCL_ITEM_INPUT_TEST_TRV::~TCL_ITEM_INPUT_TEST_TRV() = default;

void TCL_ITEM_INPUT_TEST_TRV::TakeSnapshot()
{
    const _sInterfaceJvsManager::NodeInfo& node =
        _sInterfaceJvsManager::getNodeInfo(_sInterfaceJvsManager::NODE_1ST);
    for (int32_t i = 0; i < kKEYS; ++i) {
        const KeyConfig& key = nKeyConfig[i];
        // Byte 0 is the system byte, so the first player's switches start at 1 and the second
        // player's kAM_JVS_SWITCH_BYTES later. Gear up {1, 0x20} therefore tests bit 0x20 of byte
        // 1 + kAM_JVS_SWITCH_BYTES.
        const uint8_t bits = node.aucSwitch[1 + key.player * kAM_JVS_SWITCH_BYTES];
        m_aucKeyOn[i] = (bits & key.mask) != 0 ? 1 : 0;
    }
    for (int32_t channel = 0; channel < 3; ++channel)
        m_aucAnalog[channel] = static_cast<uint8_t>(node.ausAnalog[channel] >> 8);

    const cUi* ui = tInterfaceSupport<cUi>::pInstance;
    const uint32_t held = ui ? ui->_ulStatus : 0;
    const uint32_t pushSwitches = _sInterfaceJvsManager::_nPushswData;
    // TEST and SERVICE each count as on when any of three sources reports them: the board's switch
    // data, the push-switch word or cUi's status. The TEST bit is in the system byte, the SERVICE
    // bit in the first player's byte.
    m_aucSysKeyOn[0] = ((node.aucSwitch[0] & kJVS_SYSTEM_TEST) != 0
                        || (pushSwitches & kPUSH_SWITCH_TEST) != 0 || (held & cUi::KEY_TEST) != 0)
                           ? 1
                           : 0;
    m_aucSysKeyOn[1] =
        ((node.aucSwitch[1] & kJVS_SERVICE) != 0 || (pushSwitches & kPUSH_SWITCH_SERVICE) != 0
         || (held & cUi::KEY_SERVICE) != 0)
            ? 1
            : 0;
}

const char* TCL_ITEM_INPUT_TEST_TRV::GetCaption()
{
    TakeSnapshot();
    uint8_t snapshot[sizeof m_aucTextSnapshot];
    std::memcpy(snapshot, m_aucAnalog, 3);
    std::memcpy(snapshot + 3, m_aucKeyOn, kKEYS);
    std::memcpy(snapshot + 3 + kKEYS, m_aucSysKeyOn, 2);
    // The flag matters for the first call: with nothing pressed and the analogue bytes at zero the
    // snapshot equals the zeroed m_aucTextSnapshot, and the comparison alone would return the
    // still empty text.
    if (m_bTextComposed && std::memcmp(snapshot, m_aucTextSnapshot, sizeof snapshot) == 0)
        return m_acText;
    std::memcpy(m_aucTextSnapshot, snapshot, sizeof snapshot);
    m_bTextComposed = true;
    const size_t size = sizeof m_acText;
    size_t used = 0;
    m_acText[0] = '\0';
    static const char* const kANALOG[3] = {"STEERING", "GAS", "BRAKE"};
    for (int32_t channel = 0; channel < 3; ++channel)
        used = advance(used,
                       std::snprintf(m_acText + used, size - used, "%-25s %02XH\n",
                                     kANALOG[channel], static_cast<unsigned>(m_aucAnalog[channel])),
                       size);
    // Down wins when both shifter switches are closed.
    const char* gear = m_aucKeyOn[KEY_GEAR_DOWN] ? "DOWN"
                       : m_aucKeyOn[KEY_GEAR_UP] ? "UP  "
                                                 : " N ";
    used = advance(
        used, std::snprintf(m_acText + used, size - used, "%-25s %3s\n", "GEAR POSITION", gear),
        size);
    for (const SwitchLine& line : kSWITCH_LINES)
        used = advance(used,
                       std::snprintf(m_acText + used, size - used, "%-25s %3s\n", line.label,
                                     onOff(m_aucKeyOn[line.key] != 0)),
                       size);
    used = advance(
        used, std::snprintf(m_acText + used, size - used, "%-25s %3s\n", "TEST", onOff(IsTestOn())),
        size);
    used = advance(
        used,
        std::snprintf(m_acText + used, size - used, "%-25s %3s\n", "SERVICE", onOff(IsServiceOn())),
        size);
    return m_acText;
}

TCL_LOCATOR TCL_ITEM_INPUT_TEST_TRV::OnRender(const TCL_LOCATOR& loc)
{
    if (!GetVisible())
        return loc;
    // The lines of the text composed for the previous draw.
    int32_t lines = 0;
    // Counting must come before GetCaption, which may rewrite m_acText. A composed text has 12
    // lines: three analogue, the gear, six buttons, TEST and SERVICE.
    for (const char* c = m_acText; *c != '\0'; ++c)
        lines += *c == '\n' ? 1 : 0;
    m_nLineCount = lines;
    DrawPlain(loc, GetCaption());
    TCL_LOCATOR next(loc);
    return next.Move(0, lines);
}

TCL_MENU_INPUT_TEST_TRV::TCL_MENU_INPUT_TEST_TRV()
    : m_title("INPUT TEST"),
      m_guide("PRESS TEST AND SERVICE BUTTON\n             TO\n            EXIT", 1)
{
    AddItem(&m_title);
    AddItem(&m_state);
    AddItem(&m_guide);
    SetCursor(-1);
}

TCL_MENU_INPUT_TEST_TRV::~TCL_MENU_INPUT_TEST_TRV() = default;

uint32_t TCL_MENU_INPUT_TEST_TRV::FilterWord(uint32_t word)
{
    const bool service = (word & (TCL_KEY_SERVICE | TCL_PUSH_SERVICE)) != 0;
    const bool test = (word & (TCL_KEY_TEST | TCL_PUSH_TEST)) != 0;
    // TCL_KEY_TEST with TCL_KEY_SERVICE yields TCL_PUSH_TEST as well, though neither push bit came
    // in, so the buttons can go down in either order. With one of them missing, just the TEST push
    // bit is cleared and the rest of the word passes through.
    return service && test ? word | TCL_PUSH_TEST : word & ~uint32_t(TCL_PUSH_TEST);
}

void TCL_MENU_INPUT_TEST_TRV::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(FilterWord(word));
}

void TCL_MENU_INPUT_TEST_TRV::OnEnter()
{
    TclSystem::setInputTest(true);
    TCL_MENU::OnEnter();
}

void TCL_MENU_INPUT_TEST_TRV::OnExit()
{
    TclSystem::setInputTest(false);
    TCL_MENU::OnExit();
}
