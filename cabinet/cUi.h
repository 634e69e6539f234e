#pragma once
// The game's input device: the cabinet's controls as key words and three analogue values,
// refreshed once per frame by execute() (the pre-update), and the button lamps written by
// postExecute() (the end of the frame). The instance is tInterfaceSupport<cUi>::pInstance; on the
// cabinet it is a cUiJVS.
//
// Key bits, the same in every word:
//   0 START                     9 LEFT button              16 TEST (system switch, push switch 0)
//   1 VIEW CHANGE               10 RIGHT button            17 SERVICE (P1 SERVICE, push switch 1)
//   3 exit (keyboard Escape)    11 UP button or shift lever in its down position
//   4 gas beyond 100 of 255     12 DOWN button or shift lever in its up position
//   5 brake beyond 100 of 255   13 shift lever down
//   6 left, held                14 shift lever up
//   7 left selection, stepped with repeat (LEFT button or wheel turned left)
//   8 right selection, as 7     15 set by no device
//
// The analogue values and the key words are plain members: the replay editor and the ghost
// rewind overwrite them (values and bits 13/14) after the poll and before the cars tick.
#include <cstdint>

#include "app/base/tInterfaceSupport.h"

class cUi : public tInterfaceSupport<cUi>
{
public:
    enum KEY : uint32_t {
        KEY_START = 1u << 0,
        KEY_VIEW_CHANGE = 1u << 1,
        KEY_EXIT = 1u << 3,
        KEY_GAS = 1u << 4,
        KEY_BRAKE = 1u << 5,
        KEY_LEFT_HELD = 1u << 6,
        KEY_LEFT_SELECT = 1u << 7,
        KEY_RIGHT_SELECT = 1u << 8,
        KEY_LEFT_BUTTON = 1u << 9,
        KEY_RIGHT_BUTTON = 1u << 10,
        KEY_UP = 1u << 11,
        KEY_DOWN = 1u << 12,
        KEY_SHIFT_DOWN = 1u << 13,
        KEY_SHIFT_UP = 1u << 14,
        KEY_NO_DEVICE = 1u << 15,
        KEY_TEST = 1u << 16,
        KEY_SERVICE = 1u << 17,
    };
    // Bit of the system switch byte.
    enum : uint8_t { SYSTEM_TEST = 1u << 0 };

    // Lamp bits of the masks; the same bit numbers reach the I/O board's output bytes (bits 0-7
    // in byte 0, bits 14/15 as bits 6/7 of byte 1).
    enum LAMP : uint32_t {
        LAMP_DOWN = 1u << 0,
        LAMP_UP = 1u << 1,
        LAMP_VIEW_CHANGE = 1u << 6,
        LAMP_START = 1u << 7,
        LAMP_RIGHT = 1u << 14,
        LAMP_LEFT = 1u << 15,
        LAMP_ALL = 0xC0C3,
    };
    // Phases of the pattern time (milliseconds since the restart): mask 0 lit while bit 9 is set,
    // mask 1 while bit 9 or 10 is (three of every four 512 ms phases).
    enum : uint32_t { kPATTERN_MASK0_BITS = 0x200, kPATTERN_MASK1_BITS = 0x600 };
    // A calibrated pedal beyond this sets its key bit.
    enum : uint8_t { kPEDAL_KEY_THRESHOLD = 100 };

    // ---- Data after each execute ----
    uint32_t _ulTrigger = 0;     // went down this frame (bits 7/8 also on their repeat pulses)
    uint32_t _ulRelease = 0;     // went up this frame
    uint32_t _ulStatus = 0;      // held
    uint32_t _ulStatusOff = ~0u; // the complement of the held word
    uint8_t _ucAccel = 0;        // 0-255, calibrated
    uint8_t _ucBrake = 0;        // 0-255, calibrated
    int8_t _cSteer = 0;          // -128 (left) .. 127 (right), calibrated
    uint8_t _ucSystem = 0;       // SYSTEM_TEST while the TEST switch is held

    // The lamps that blink with the pattern; both 0: the pattern lamps are off.
    static uint32_t lightPatternMask[2];
    // The pattern starts again from the current frame time (_sSystem::getFrameTime()).
    static void restartLightPattern();
    // The lamps the pattern lights at a frame time.
    static uint32_t getPatternLamps(uint32_t frameTime);
    // The board's two output bytes for a lamp word.
    static void lampsToOutput(uint32_t lamps, uint8_t out[2]);

    // ---- Named reads ----
    bool checkTrg(uint32_t mask) const { return (_ulTrigger & mask) != 0; }
    bool checkRel(uint32_t mask) const { return (_ulRelease & mask) != 0; }
    bool checkSts(uint32_t mask) const { return (_ulStatus & mask) != 0; }
    // The gear lever's pulses the physics car reads: trigger bits 13 and 14.
    bool isShiftDownTrg() const { return checkTrg(KEY_SHIFT_DOWN); }
    bool isShiftUpTrg() const { return checkTrg(KEY_SHIFT_UP); }
    bool isTestSwitchOn() const { return (_ucSystem & SYSTEM_TEST) != 0; }

    uint8_t getAccel() const { return _ucAccel; }
    uint8_t getBrake() const { return _ucBrake; }
    int8_t getSteer() const { return _cSteer; }

    // Writers for the replay editor and the ghost rewind: values and the gear-lever bits, after
    // the poll and before the cars tick.
    void setAnalog(uint8_t accel, uint8_t brake, int8_t steer);
    void setShiftTrg(bool down, bool up);

protected:
    static uint32_t _ulPatternStart; // frame time of the last restart
};
