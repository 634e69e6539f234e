/*
 * Turns the development keyboard and joystick into the switches, analog channels and coins of the
 * simulated I/O board. Each execute() builds a new panel, fills it from the keyboard, lets the
 * joystick add its buttons and replace the axes it has reported, then hands it over whole. Coins
 * bypass the panel and go to the board once per press. What must last between calls, the wheel
 * position and the earlier coin state, is in g_devPanel, so the wheel's speed depends on how often
 * execute() runs.
 */
#include "cabinet/JvsDevPanel.h"

#include <algorithm>

#include "cabinet/InterfaceJoystick.h"
#include "cabinet/InterfaceKeyMap.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"

namespace {

// Bits of a player's first switch byte and of the system byte.
constexpr uint8_t kSTART = 0x80;
constexpr uint8_t kSERVICE = 0x40;
constexpr uint8_t kUP = 0x20;
constexpr uint8_t kDOWN = 0x10;
constexpr uint8_t kLEFT = 0x08;
constexpr uint8_t kRIGHT = 0x04;
constexpr uint8_t kPUSH1 = 0x02;
constexpr uint8_t kTEST = 0x80;
// Not a bit but a marker in the button table's player column: the mask goes to the system byte.
constexpr uint8_t kSYSTEM = 0xFF;

// Port-1 bits the keyboard already decodes.
constexpr uint32_t kPORT_UP = 0x1, kPORT_DOWN = 0x2, kPORT_LEFT = 0x4, kPORT_RIGHT = 0x8;
constexpr uint32_t kPORT_RETURN = 0x20, kPORT_SPACE = 0x40, kPORT_SHIFT = 0x100;
constexpr uint32_t kPORT_Z = 0x40000, kPORT_X = 0x80000;

struct DevPanelState
{
    // Kept within 0 to 0xFF, with 0x80 as the centre.
    int32_t steer = 0x80; // raw wheel byte from the keyboard
    bool coinHeld[2] = {};
    // Holds the whole button word of the previous call, not just the coin buttons.
    uint32_t joystickCoins = 0; // buttons that were held
};

DevPanelState g_devPanel;

bool keyHeld(uint16_t keysym)
{
    return _sInterface::checkKeyboardSts(keysym);
}

// Shifts the signed range to unsigned: -32767 gives 1, 0 gives 0x8000 and 32767 gives 0xFFFF. The
// sum is made in 32 bits so that it cannot overflow.
uint16_t axisValue(int16_t value)
{
    return uint16_t(int32_t(value) + 32768);
}

// One coin per press, however long the key is held; was must be updated on every call, or the next
// press would be missed.
void insertOnPress(amJvsSimBoard& board, bool held, bool& was, int chute)
{
    if (held && !was)
        board.insertCoins(size_t(chute), 1);
    was = held;
}

} // namespace

// The position in the table is the joystick button number, so rows must not be reordered. A chute
// of 0 or more makes the row a coin button, whose player and mask are not used.
const JvsDevPanel::Button JvsDevPanel::kJoystickButtons[] = {
    {0, kSTART, -1},      // 0
    {0, kPUSH1, -1},      // 1 VIEW CHANGE
    {1, kUP, -1},         // 2 gear up
    {1, kDOWN, -1},       // 3 gear down
    {0, kUP, -1},         // 4
    {0, kDOWN, -1},       // 5
    {0, kLEFT, -1},       // 6
    {0, kRIGHT, -1},      // 7
    {kSYSTEM, kTEST, -1}, // 8
    {0, kSERVICE, -1},    // 9
    {0, 0, 0},            // 10 coin chute 1
    {0, 0, 1},            // 11 coin chute 2
};
const uint32_t JvsDevPanel::kJoystickButtonCount =
    sizeof kJoystickButtons / sizeof kJoystickButtons[0];

void JvsDevPanel::execute()
{
    amJvsSimBoard* board = _sInterfaceJvsManager::getSimBoard();
    const bool keyboard = _sSystem::g_isUse_Keyboard;
    const bool joystick = _sSystem::g_isUse_Joystick;
    if (!board || (!keyboard && !joystick))
        return;
    amJvsSimBoard::Panel panel;
    // Centres the wheel for a joystick that has not reported axis 0 when the keyboard is off.
    panel.analog[0] = 0x8000;

    if (keyboard) {
        const uint32_t port = _sInterface::getPortWord(_sInterface::PORT_KEYBOARD_MOUSE);
        uint8_t& p1 = panel.switches[0][0];
        uint8_t& p2 = panel.switches[1][0];
        if (port & (kPORT_SPACE | kPORT_RETURN))
            p1 |= kSTART;
        if (port & kPORT_SHIFT)
            p1 |= kPUSH1;
        if (port & kPORT_UP)
            p1 |= kUP;
        if (port & kPORT_DOWN)
            p1 |= kDOWN;
        if (port & kPORT_LEFT)
            p1 |= kLEFT;
        if (port & kPORT_RIGHT)
            p1 |= kRIGHT;
        if (port & kPORT_X)
            p2 |= kUP;
        if (port & kPORT_Z)
            p2 |= kDOWN;
        const InterfaceDevKeys& keys = g_interfaceDevKeys;
        if (keyHeld(keys.test))
            panel.system |= kTEST;
        if (keyHeld(keys.service))
            p1 |= kSERVICE;
        if (keyHeld(keys.gas))
            panel.analog[1] = 0xFF00;
        if (keyHeld(keys.brake))
            panel.analog[2] = 0xFF00;
        // The wheel turns while an arrow is held and comes back to the centre when let go.
        const bool left = keyHeld(keys.steerLeft);
        const bool right = keyHeld(keys.steerRight);
        int32_t& steer = g_devPanel.steer;
        // Both arrows together count as none. The return stops at the centre: from 0x83, any
        // return step of 3 or more lands on 0x80 and does not swing past it.
        if (left != right) {
            steer += left ? -kSTEER_STEP : kSTEER_STEP;
        } else if (steer > 0x80) {
            steer = std::max<int32_t>(0x80, steer - kSTEER_RETURN);
        } else {
            steer = std::min<int32_t>(0x80, steer + kSTEER_RETURN);
        }
        // Limited before the shift, since a value outside one byte would wrap in the 16-bit
        // channel. Full right, 0xFF, becomes 0xFF00.
        steer = steer < 0 ? 0 : steer > 0xFF ? 0xFF : steer;
        panel.analog[0] = uint16_t(steer << 8);
        insertOnPress(*board, keyHeld(keys.coin1), g_devPanel.coinHeld[0], 0);
        insertOnPress(*board, keyHeld(keys.coin2), g_devPanel.coinHeld[1], 1);
    }

    if (joystick) {
        const InterfaceJoystick& pad = _sInterface::getJoystick();
        // An axis never reported leaves the keyboard's value in place.
        for (size_t axis = 0; axis < 3; ++axis)
            if (pad.hasAxis(axis))
                panel.analog[axis] = axisValue(pad.axis(axis));
        const uint32_t buttons = pad.buttons();
        for (uint32_t i = 0; i < kJoystickButtonCount; ++i) {
            const uint32_t bit = 1u << i;
            const Button& button = kJoystickButtons[i];
            if (button.chute >= 0) {
                if ((buttons & bit) && !(g_devPanel.joystickCoins & bit))
                    board->insertCoins(size_t(button.chute), 1);
                continue;
            }
            if (!(buttons & bit))
                continue;
            // Must be tested before player is used as an index, as the marker 0xFF lies far
            // outside the switch rows.
            if (button.player == kSYSTEM)
                panel.system |= button.mask;
            else
                panel.switches[button.player][0] |= button.mask;
        }
        // Stored after the loop, because each coin row compares against the previous call's word.
        g_devPanel.joystickCoins = buttons;
    }
    board->setPanel(panel);
}

// Also forgets held coin inputs, so one still down at the next execute() counts as a new press.
void JvsDevPanel::reset()
{
    g_devPanel = DevPanelState{};
}
