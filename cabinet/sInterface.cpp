#include "cabinet/sInterface.h"

#include <cstring>

#include "cabinet/InterfaceJoystick.h"
#include "cabinet/InterfaceKeyMap.h"
#include "cabinet/InterfacePointer.h"
#include "engine/system/sSystem.h"

namespace {

struct InterfacePortState
{
    uint32_t held = 0;
    uint32_t previous = 0;
    uint32_t repeat = 0;   // pulses of the last poll
    uint32_t due[32] = {}; // when each held bit pulses next
};

struct InterfaceMouseState
{
    bool valid = false; // a position was read by an earlier poll
    int32_t x = 0;
    int32_t y = 0;
    int32_t vecX = 0;
    int32_t vecY = 0;
    int32_t wheel = 0;
};

struct InterfaceState
{
    InterfacePortState ports[_sInterface::kPORTS];
    InterfaceMouseState mouse;
    _sInterface::PointerQuery query = nullptr;
    InterfaceJoystick joystick;
    // The key table as the last two polls saw it: a key went down in this frame when it is held
    // in the first and not in the second.
    unsigned char keys[65536] = {};
    unsigned char previousKeys[65536] = {};
};

InterfaceState& interfaceState()
{
    static InterfaceState s;
    return s;
}

bool validPort(_sInterface::PORT_NUMBER port)
{
    return port >= 0 && port < _sInterface::kPORTS;
}

// Frame times wrap at 32 bits; a due time is reached when the signed distance is not negative.
bool dueReached(uint32_t now, uint32_t due)
{
    return int32_t(now - due) >= 0;
}

void updatePort(InterfacePortState& port, uint32_t word, uint32_t now)
{
    port.previous = port.held;
    port.held = word;
    port.repeat = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const uint32_t mask = 1u << bit;
        if (!(word & mask))
            continue;
        if (!(port.previous & mask)) {
            port.repeat |= mask;
            port.due[bit] = now + _sInterface::kREPEAT_DELAY_MS;
        } else if (dueReached(now, port.due[bit])) {
            port.repeat |= mask;
            port.due[bit] += _sInterface::kREPEAT_INTERVAL_MS;
            // After a stall, one pulse and the interval from now: no burst of missed pulses.
            if (dueReached(now, port.due[bit]))
                port.due[bit] = now + _sInterface::kREPEAT_INTERVAL_MS;
        }
    }
}

uint32_t keyboardWord()
{
    uint32_t word = 0;
    for (size_t i = 0; i < g_nInterfacePort1Keys; ++i)
        if (interfaceKeyHeld(_sSystem::g_ucX11KeyTrgList, g_aInterfacePort1Keys[i].keysym))
            word |= g_aInterfacePort1Keys[i].bit;
    return word;
}

uint32_t mouseWord(InterfaceMouseState& mouse, _sInterface::PointerQuery query)
{
    const unsigned char* buttons = _sSystem::g_ucX11ButtonTrgList;
    uint32_t word = 0;
    if (buttons[0])
        word |= _sInterface::kMOUSE_BUTTON_1;
    if (buttons[1])
        word |= _sInterface::kMOUSE_BUTTON_2;
    if (buttons[2])
        word |= _sInterface::kMOUSE_BUTTON_3;
    // The wheel's buttons are held for as long as the wheel turns.
    mouse.wheel = (buttons[3] ? 1 : 0) - (buttons[4] ? 1 : 0);
    int32_t x = 0;
    int32_t y = 0;
    if (query ? query(&x, &y) : interfaceQueryWindowPointer(&x, &y)) {
        mouse.vecX = mouse.valid ? x - mouse.x : 0;
        mouse.vecY = mouse.valid ? y - mouse.y : 0;
        mouse.x = x;
        mouse.y = y;
        mouse.valid = true;
    } else {
        mouse.vecX = 0;
        mouse.vecY = 0;
    }
    return word;
}

uint32_t joystickPort0(uint32_t buttons)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < _sInterface::kJoystickPort0Count; ++i)
        if (buttons & (1u << i))
            word |= _sInterface::kJoystickPort0[i];
    return word;
}

} // namespace

// Joystick buttons in the port-1 layout: Return, Escape, Space, Shift, Left, Right, Up, Down,
// Insert, End, Control, Alt. With Shift they give the card-file keys of port 0.
const uint32_t _sInterface::kJoystickPort0[] = {
    0x20, 0x10, 0x40, 0x100, 0x4, 0x8, 0x1, 0x2, 0x1000, 0x20000, 0x80, 0x800,
};
const uint32_t _sInterface::kJoystickPort0Count = sizeof kJoystickPort0 / sizeof kJoystickPort0[0];

void _sInterface::execute(uint32_t timeMs)
{
    InterfaceState& s = interfaceState();
    const bool active = (_sSystem::ulFlags & _sSystem::kFLAG_WINDOW_ACTIVE) != 0;
    uint32_t port1 = 0;
    if (active && _sSystem::g_isUse_Keyboard)
        port1 |= keyboardWord();
    if (active && _sSystem::g_isUse_Mouse) {
        port1 |= mouseWord(s.mouse, s.query);
    } else {
        s.mouse = InterfaceMouseState{};
    }
    uint32_t joystick = 0;
    if (_sSystem::g_isUse_Joystick) {
        s.joystick.poll();
        joystick = s.joystick.buttons();
    }
    updatePort(s.ports[PORT_MERGED], port1 | joystickPort0(joystick), timeMs);
    updatePort(s.ports[PORT_KEYBOARD_MOUSE], port1, timeMs);
    updatePort(s.ports[PORT_JOYSTICK], joystick, timeMs);
    // As checkKeyboardSts reads it: the whole table while the window is active.
    std::memcpy(s.previousKeys, s.keys, sizeof s.keys);
    if (active)
        std::memcpy(s.keys, _sSystem::g_ucX11KeyTrgList, sizeof s.keys);
    else
        std::memset(s.keys, 0, sizeof s.keys);
}

void _sInterface::reset()
{
    InterfaceState& s = interfaceState();
    for (InterfacePortState& port : s.ports)
        port = InterfacePortState{};
    s.mouse = InterfaceMouseState{};
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.previousKeys, 0, sizeof s.previousKeys);
}

bool _sInterface::checkStsOn(PORT_NUMBER port, unsigned long mask)
{
    return validPort(port) && (interfaceState().ports[port].held & mask) != 0;
}

bool _sInterface::checkStsOff(PORT_NUMBER port, unsigned long mask)
{
    return validPort(port) && (interfaceState().ports[port].held & mask) == 0;
}

bool _sInterface::checkTrgOn(PORT_NUMBER port, unsigned long mask)
{
    if (!validPort(port))
        return false;
    const InterfacePortState& p = interfaceState().ports[port];
    return (p.held & ~p.previous & mask) != 0;
}

bool _sInterface::checkRelOn(PORT_NUMBER port, unsigned long mask)
{
    if (!validPort(port))
        return false;
    const InterfacePortState& p = interfaceState().ports[port];
    return (p.previous & ~p.held & mask) != 0;
}

bool _sInterface::checkRepOn(PORT_NUMBER port, unsigned long mask)
{
    return validPort(port) && (interfaceState().ports[port].repeat & mask) != 0;
}

uint32_t _sInterface::getPortWord(PORT_NUMBER port)
{
    return validPort(port) ? interfaceState().ports[port].held : 0;
}

bool _sInterface::checkKeyboardSts(unsigned long keysym)
{
    // The key table has 65536 entries: 0x10000 itself is already outside it.
    if (keysym >= 0x10000 || !(_sSystem::ulFlags & _sSystem::kFLAG_WINDOW_ACTIVE))
        return false;
    return interfaceKeyHeld(_sSystem::g_ucX11KeyTrgList, uint32_t(keysym));
}

bool _sInterface::checkKeyboardTrg(unsigned long keysym)
{
    if (keysym >= 0x10000 || !(_sSystem::ulFlags & _sSystem::kFLAG_WINDOW_ACTIVE))
        return false;
    const InterfaceState& s = interfaceState();
    return interfaceKeyHeld(s.keys, uint32_t(keysym)) && !interfaceKeyHeld(s.previousKeys, uint32_t(keysym));
}

int32_t _sInterface::getMousePosX()
{
    return interfaceState().mouse.x;
}

int32_t _sInterface::getMousePosY()
{
    return interfaceState().mouse.y;
}

int32_t _sInterface::getMouseVecX()
{
    return interfaceState().mouse.vecX;
}

int32_t _sInterface::getMouseVecY()
{
    return interfaceState().mouse.vecY;
}

int32_t _sInterface::getMouseWheelVec()
{
    return interfaceState().mouse.wheel;
}

void _sInterface::setPointerQuery(PointerQuery query)
{
    interfaceState().query = query;
}

bool _sInterface::openJoystick(const char* path)
{
    return interfaceState().joystick.open(path);
}

void _sInterface::closeJoystick()
{
    interfaceState().joystick.close();
}

const InterfaceJoystick& _sInterface::getJoystick()
{
    return interfaceState().joystick;
}
