#pragma once
// The development feeder of the simulated I/O board: turns the X11 keyboard and the joystick into
// the cabinet's controls, so the game can be played at a desk. It writes the in-process board's
// panel only while the engine's keyboard or joystick flag is on; otherwise the panel stays as
// scripted (tests). Call once per frame after _sInterface::execute and before
// _sInterfaceJvsManager::executeReq. Main thread only.
//
// Keyboard: Space or Return START, Shift VIEW CHANGE, arrows Up/Down the UP/DOWN buttons, arrows
// Left/Right the LEFT/RIGHT buttons and the wheel (ramped), A gas, S brake, Z gear down, X gear up,
// F9 TEST, F10 SERVICE, F11/F12 a coin in chute 1/2.
// Joystick: axis 0 wheel, axes 1 and 2 gas and brake (from their first event on), buttons as
// kJoystickButtons.
#include <cstdint>

class JvsDevPanel
{
public:
    // The wheel moves this far a frame while an arrow is held, and back this far when let go.
    enum { kSTEER_STEP = 8, kSTEER_RETURN = 16 };

    // One joystick button: the player's switch byte 0 bit it closes, or a coin chute.
    struct Button
    {
        uint8_t player; // 0, 1; 0xFF: the system byte
        uint8_t mask;
        int8_t chute; // >= 0: a coin into that chute instead
    };
    static const Button kJoystickButtons[];
    static const uint32_t kJoystickButtonCount;

    static void execute();
    // Wheel centred, no key remembered.
    static void reset();
};
