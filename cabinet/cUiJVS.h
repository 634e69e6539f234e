#pragma once
// The cabinet's input device on the JVS I/O board (node 0). execute() polls the development
// inputs (_sInterface, the development feeder of the simulated board), then the bus
// (executeReq + executeAck), and decodes node 0's switches and analogue channels into the words
// of cUi. postExecute() writes the pattern lamps to the board's output bytes when they change.
//
// Board wiring: P1 START, VIEW CHANGE (PUSH 1), UP, DOWN, LEFT, RIGHT, SERVICE; P2 UP closes
// with the gear lever up, P2 DOWN with it down (DOWN wins when both are closed). The wheel turned
// beyond 64 (calibrated) either way counts as left or right.
//
// Calibration (statics, shared by every instance, overwritten by the test pages): the raw pedal
// range [min, max] maps linearly onto 0-255, readings outside clamped, 127 for an empty range.
// The range comes from the operator record narrowed by 8 at each end, saturating at 0 and 255,
// both at construction and when a test page sets it (setPedalRange), so the mapping is the same
// before and after a reboot. Without a record: 32 and 208 as they stand. The steering offset is
// added to the raw byte (saturating) before it becomes signed.
//
// Errors: a board that does not fulfil the game's needs raises error 12 once, from execute,
// through the error setter, outside test mode and unless suppressed. getBoardError() gives the
// application's check of the same facts (11: no board, 12: a deficient board).
#include <cstdint>

#include "cabinet/cUi.h"

class cUiJVS : public cUi
{
public:
    // Wheel threshold of the left/right selections and the repeat of bits 7/8 (the same timing
    // as the input ports' repeat).
    enum : int32_t { kWHEEL_SELECT = 64 };
    enum : uint32_t { kREPEAT_DELAY_MS = 400, kREPEAT_INTERVAL_MS = 120 };
    // The narrowing of a stored pedal range, and the range without a record.
    enum : uint8_t { kPEDAL_NARROWING = 8, kPEDAL_DEFAULT_MIN = 32, kPEDAL_DEFAULT_MAX = 208 };
    enum : int32_t { ERROR_NONE = 0, ERROR_NO_IO_BOARD = 11, ERROR_IO_BOARD_INPUT = 12 };

    static uint8_t nAccAdjMin;
    static uint8_t nAccAdjMax;
    static uint8_t nBrkAdjMin;
    static uint8_t nBrkAdjMax;
    static int8_t nSteerAdj;

    // Who receives error 12, and when it is not raised. The application installs its error
    // setter ("set only while none is set") before the first frame.
    struct ErrorPolicy
    {
        void (*setError)(int32_t code) = nullptr;
        bool testMode = false;
        bool suppressed = false; // the operator's I/O-board error suppression
    };
    static void setErrorPolicy(const ErrorPolicy& policy);
    static const ErrorPolicy& getErrorPolicy();

    // Sets the calibration from the operator record (g_pBackup_eeprom), or the defaults without
    // one.
    cUiJVS();
    ~cUiJVS() override = default;

    void execute() override;
    void postExecute() override;

    // Decodes a node record into the words; execute calls it after the poll. `timeMs` is the
    // frame time (repeat timing), `pushSwitches` the baseboard's push switches, `keyboard` the
    // development port-1 word (Escape gives the exit bit).
    void decode(const uint8_t* switches, const uint16_t* analog, uint32_t pushSwitches,
                uint32_t keyboard, uint32_t timeMs);

    // ---- Calibration ----
    // The pedal ranges from stored bytes, narrowed by 8 at each end (saturating).
    static void setPedalRange(uint8_t accMin, uint8_t accMax, uint8_t brkMin, uint8_t brkMax);
    static uint8_t narrowMin(uint8_t stored);
    static uint8_t narrowMax(uint8_t stored);
    // A raw pedal byte through [min, max] onto 0-255; 127 when max <= min.
    static uint8_t scalePedal(uint8_t raw, uint8_t min, uint8_t max);
    // A raw steering byte plus the offset, saturating, as -128..127.
    static int8_t scaleSteer(uint8_t raw, int8_t offset);

    // 11 without a board, 12 for node 0 falling short of the game's needs, else 0; 0 in test
    // mode and while suppressed.
    static int32_t getBoardError(bool testMode, bool suppressed);

    // Test hook: the error-12 latch back to "not raised".
    static void resetErrorLatch();

private:
    void stepSelect(uint32_t bit, bool held, uint32_t timeMs, uint32_t& repeatAt);

    uint32_t _ulDeviceStatus = 0;  // the held word as decoded (callers may overwrite _ulStatus)
    uint32_t _ulLeftRepeatAt = 0;  // frame time of the next left pulse
    uint32_t _ulRightRepeatAt = 0; // frame time of the next right pulse
    uint8_t _aucLastOutput[2] = {0, 0};
    bool _bOutputSent = false; // the last output bytes reached the bus queue

    static ErrorPolicy _errorPolicy;
    static bool _bErrorRaised;
};
