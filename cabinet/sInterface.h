#pragma once
// The engine's input ports for development: the X11 window's keyboard and mouse (port 1), the
// joystick (port 2, its raw buttons) and both merged (port 0). All members are static; main thread
// only. execute() polls once per frame; every check reads the state of the last poll.
//
// Port words (bits of the X11 keyboard and mouse, port 1):
//   0x1 Up, 0x2 Down, 0x4 Left, 0x8 Right (arrow or keypad), 0x10 Escape, 0x20 Return, 0x40 Space,
//   0x80 Control, 0x100 Shift, 0x200 Tab, 0x400 BackSpace, 0x800 Alt, 0x1000 Insert, 0x2000
//   Delete, 0x4000 Page Up, 0x8000 Page Down, 0x10000 Home, 0x20000 End, 0x40000 Z, 0x80000 X,
//   0x100000 C, 0x200000 V, 0x400000 B, 0x800000 Q, 0x1000000..0x10000000 F1..F5,
//   0x20000000 mouse button 1 (left), 0x80000000 button 2 (middle), 0x40000000 button 3 (right).
// Port 0 is port 1 with the joystick's buttons added in that layout (kJoystickPort0 below); port
// 2 is the joystick's button word, bit n = button n.
//
// Feeding: keys arrive only while the engine's keyboard flag is set, mouse buttons and the
// pointer only while its mouse flag is set, the joystick only while its joystick flag is set; and
// keyboard and mouse only while the window is active (engine flag 0x20). Without them every word
// is 0, the pointer stays at (0, 0) and every vector is 0.
//
// Auto-repeat: a button pulses when it goes down, again 400 ms later and then every 120 ms while
// it is held.
#include <cstdint>

class InterfaceJoystick;

class _sInterface
{
public:
    enum PORT_NUMBER : int32_t { PORT_MERGED = 0, PORT_KEYBOARD_MOUSE = 1, PORT_JOYSTICK = 2 };
    static constexpr int32_t kPORTS = 3;
    static constexpr uint32_t kREPEAT_DELAY_MS = 400;
    static constexpr uint32_t kREPEAT_INTERVAL_MS = 120;
    static constexpr uint32_t kMOUSE_BUTTON_1 = 0x20000000;
    static constexpr uint32_t kMOUSE_BUTTON_2 = 0x80000000;
    static constexpr uint32_t kMOUSE_BUTTON_3 = 0x40000000;

    // Polls keyboard, mouse and joystick; `timeMs` is the frame time (it may wrap).
    static void execute(uint32_t timeMs);
    // Every word, edge, repeat and mouse value back to 0 (the joystick stays open).
    static void reset();

    static bool checkStsOn(PORT_NUMBER port, unsigned long mask);
    static bool checkStsOff(PORT_NUMBER port, unsigned long mask);
    static bool checkTrgOn(PORT_NUMBER port, unsigned long mask);
    static bool checkRelOn(PORT_NUMBER port, unsigned long mask);
    static bool checkRepOn(PORT_NUMBER port, unsigned long mask);
    // The port's held word (0 for a port out of range).
    static uint32_t getPortWord(PORT_NUMBER port);

    // True while that X11 key is held, for key symbols below 0x10000 (the key table's size); a
    // letter in either case. The Trg form is true only between the poll (execute) that first saw
    // the key held and the next one: the frame in which it went down.
    static bool checkKeyboardSts(unsigned long keysym);
    static bool checkKeyboardTrg(unsigned long keysym);

    static int32_t getMousePosX();
    static int32_t getMousePosY();
    static int32_t getMouseVecX();
    static int32_t getMouseVecY();
    static int32_t getMouseWheelVec();

    // Where the pointer is, in window pixels; false when not known. Null: the engine window's.
    typedef bool (*PointerQuery)(int32_t* x, int32_t* y);
    static void setPointerQuery(PointerQuery query);

    // The joystick device (the Linux joystick interface, or a file or pipe of its events).
    static bool openJoystick(const char* path);
    static void closeJoystick();
    static const InterfaceJoystick& getJoystick();

    // Joystick button n → port-0 bit, for the buttons listed; others reach port 2 only.
    static const uint32_t kJoystickPort0[];
    static const uint32_t kJoystickPort0Count;
};
