#pragma once
// Which X11 keys drive the development inputs: the button word of input port 1, and the keys the
// development feeder turns into the simulated cabinet's controls. Keys are X11 key symbols below
// 0x10000, the index of the engine's key table. Letters are listed once, in upper case; both
// cases are tested, since the table holds a letter under the case its press reported.
#include <cstddef>
#include <cstdint>

struct InterfaceKeyBit
{
    uint16_t keysym;
    uint32_t bit;
};

// Port 1: arrows and keypad, Escape, Return, Space, Control, Shift, Tab, BackSpace, Alt, Insert,
// Delete, Page Up/Down, Home, End, Z X C V B Q, F1-F5. Mouse buttons are not keys (see
// _sInterface).
extern const InterfaceKeyBit g_aInterfacePort1Keys[];
extern const size_t g_nInterfacePort1Keys;

// Keys of the development feeder (simulated I/O board).
struct InterfaceDevKeys
{
    uint16_t gas;        // letter
    uint16_t brake;      // letter
    uint16_t steerLeft;  // arrow
    uint16_t steerRight; // arrow
    uint16_t test;
    uint16_t service;
    uint16_t coin1;
    uint16_t coin2;
};
extern const InterfaceDevKeys g_interfaceDevKeys;

// True when a letter key symbol (either case) or any other key is held in the key table.
bool interfaceKeyHeld(const unsigned char* table, uint32_t keysym);
