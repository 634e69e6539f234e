/*
 * Turns the I/O board's node record, the push switches and the keyboard into the key words and
 * calibrated analogue values, and sends the lamp bytes back. Each frame execute polls the inputs,
 * exchanges data with the board and passes one set of raw values to decode, which scales them and
 * finds the edges against the previous frame's held word. The calibration, the error policy and
 * the error latch are static, so they outlast an instance. postExecute then writes the lamps, but
 * only when they change.
 */
#include "cabinet/cUiJVS.h"

#include "cabinet/JvsDevPanel.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"

namespace {

// Node record switch bytes: the system byte, then four per player.
constexpr size_t kSYSTEM_BYTE = 0;
constexpr size_t kP1_BYTE = 1;
constexpr size_t kP2_BYTE = 1 + kAM_JVS_SWITCH_BYTES;

enum : uint8_t {
    SW_SYSTEM_TEST = 0x80,
    SW_START = 0x80,
    SW_SERVICE = 0x40,
    SW_UP = 0x20,
    SW_DOWN = 0x10,
    SW_LEFT = 0x08,
    SW_RIGHT = 0x04,
    SW_PUSH1 = 0x02,
};
enum : uint32_t { PUSH_TEST = 1u << 0, PUSH_SERVICE = 1u << 1 };
// Development port 1: Escape.
constexpr uint32_t kKEYBOARD_ESCAPE = 0x10;

enum : size_t { ANALOG_STEER = 0, ANALOG_GAS = 1, ANALOG_BRAKE = 2 };

// Wrap-safe "time has reached the mark".
bool reached(uint32_t now, uint32_t mark)
{
    // The signed difference survives the clock's wrap: with now 0xFFFFFFF0 and mark 0x10 it is
    // -32, so not reached, where a plain comparison would say yes. Holds while the two are less
    // than 2^31 ms apart.
    return int32_t(now - mark) >= 0;
}

} // namespace

uint8_t cUiJVS::nAccAdjMin = cUiJVS::kPEDAL_DEFAULT_MIN;
uint8_t cUiJVS::nAccAdjMax = cUiJVS::kPEDAL_DEFAULT_MAX;
uint8_t cUiJVS::nBrkAdjMin = cUiJVS::kPEDAL_DEFAULT_MIN;
uint8_t cUiJVS::nBrkAdjMax = cUiJVS::kPEDAL_DEFAULT_MAX;
int8_t cUiJVS::nSteerAdj = 0;
cUiJVS::ErrorPolicy cUiJVS::_errorPolicy;
bool cUiJVS::_bErrorRaised = false;

cUiJVS::cUiJVS()
{
    // The operator record has to be loaded before construction, or the defaults apply. Stored
    // pedal limits are narrowed by setPedalRange; the defaults are taken as they stand.
    const trv::cBackup_eeprom* record = g_pBackup_eeprom;
    if (record) {
        setPedalRange(record->getAdjAccMinValue(), record->getAdjAccMaxValue(),
                      record->getAdjBrkMinValue(), record->getAdjBrkMaxValue());
        nSteerAdj = int8_t(record->getAdjSteerValue());
    } else {
        nAccAdjMin = kPEDAL_DEFAULT_MIN;
        nAccAdjMax = kPEDAL_DEFAULT_MAX;
        nBrkAdjMin = kPEDAL_DEFAULT_MIN;
        nBrkAdjMax = kPEDAL_DEFAULT_MAX;
        nSteerAdj = 0;
    }
}

// Leaves the latch alone: an error already raised is not raised again under the new policy until
// resetErrorLatch.
void cUiJVS::setErrorPolicy(const ErrorPolicy& policy)
{
    _errorPolicy = policy;
}

const cUiJVS::ErrorPolicy& cUiJVS::getErrorPolicy()
{
    return _errorPolicy;
}

void cUiJVS::resetErrorLatch()
{
    _bErrorRaised = false;
}

uint8_t cUiJVS::narrowMin(uint8_t stored)
{
    // Stops at 255, since a wrapped sum would turn a high minimum into a very low one.
    return stored > 255 - kPEDAL_NARROWING ? uint8_t(255) : uint8_t(stored + kPEDAL_NARROWING);
}

uint8_t cUiJVS::narrowMax(uint8_t stored)
{
    return stored < kPEDAL_NARROWING ? uint8_t(0) : uint8_t(stored - kPEDAL_NARROWING);
}

void cUiJVS::setPedalRange(uint8_t accMin, uint8_t accMax, uint8_t brkMin, uint8_t brkMax)
{
    nAccAdjMin = narrowMin(accMin);
    nAccAdjMax = narrowMax(accMax);
    nBrkAdjMin = narrowMin(brkMin);
    nBrkAdjMax = narrowMax(brkMax);
}

uint8_t cUiJVS::scalePedal(uint8_t raw, uint8_t min, uint8_t max)
{
    // An empty or reversed range, possible after narrowing, reads as half pressed and never
    // reaches the division.
    if (max <= min)
        return 127;
    if (raw <= min)
        return 0;
    if (raw >= max)
        return 255;
    // With min 50 and max 200, raw 100 gives 50 * 255 / 150 = 85.
    return uint8_t((uint32_t(raw - min) * 255u) / uint32_t(max - min));
}

int8_t cUiJVS::scaleSteer(uint8_t raw, int8_t offset)
{
    // Clamped before centring: raw 250 with offset 10 makes 260, held at 255 and returned as 127.
    // Unclamped, 132 would wrap to -124, nearly full left.
    int32_t adjusted = int32_t(raw) + offset;
    if (adjusted < 0)
        adjusted = 0;
    if (adjusted > 255)
        adjusted = 255;
    return int8_t(adjusted - 128);
}

int32_t cUiJVS::getBoardError(bool testMode, bool suppressed)
{
    if (testMode || suppressed)
        return ERROR_NONE;
    // Checked before the node record is consulted, so an absent board is told apart from one that
    // lacks inputs.
    if (_sInterfaceJvsManager::_nDetectNodes <= 0)
        return ERROR_NO_IO_BOARD;
    if (!_sInterfaceJvsManager::getNodeInfo(_sInterfaceJvsManager::NODE_1ST).bFulfilled)
        return ERROR_IO_BOARD_INPUT;
    return ERROR_NONE;
}

void cUiJVS::execute()
{
    const uint32_t now = _sSystem::getFrameTime();
    _sInterface::execute(now);
    JvsDevPanel::execute();
    _sInterfaceJvsManager::executeReq();
    _sInterfaceJvsManager::executeAck();

    const uint32_t keyboard = _sInterface::getPortWord(_sInterface::PORT_KEYBOARD_MOUSE);
    if (_sInterfaceJvsManager::_nDetectNodes <= 0) {
        // No board: controls at rest, not an empty record's channels (steering 0 would read as
        // the wheel held full left and scroll every menu).
        static const uint8_t kNoSwitch[1 + kAM_JVS_MAX_PLAYERS * kAM_JVS_SWITCH_BYTES] = {};
        // Channel 0 is the steering: its high byte 0x80 is 128, which centres to 0 before the
        // offset. The remaining channels are zero, below any pedal minimum or equal to it.
        static const uint16_t kAtRest[kAM_JVS_MAX_ANALOG] = {0x8000};
        decode(kNoSwitch, kAtRest, _sInterfaceJvsManager::_nPushswData, keyboard, now);
    } else {
        const _sInterfaceJvsManager::NodeInfo& node =
            _sInterfaceJvsManager::getNodeInfo(_sInterfaceJvsManager::NODE_1ST);
        decode(node.aucSwitch, node.ausAnalog, _sInterfaceJvsManager::_nPushswData, keyboard, now);
    }

    // Only a deficient board raises 12 here; a missing one is the application's error 11.
    if (!_bErrorRaised && _errorPolicy.setError
        && getBoardError(_errorPolicy.testMode, _errorPolicy.suppressed) == ERROR_IO_BOARD_INPUT) {
        // Set before the call, so a lasting fault is reported once and not every frame.
        _bErrorRaised = true;
        _errorPolicy.setError(ERROR_IO_BOARD_INPUT);
    }
}

// Needs _ulDeviceStatus to hold the previous frame's keys: a clear bit means a new press, which
// pulses at once and starts the longer wait. A held key pulses again whenever its mark is reached.
void cUiJVS::stepSelect(uint32_t bit, bool held, uint32_t timeMs, uint32_t& repeatAt)
{
    if (!held)
        return;
    if (!(_ulDeviceStatus & bit)) {
        _ulTrigger |= bit;
        repeatAt = timeMs + kREPEAT_DELAY_MS;
        return;
    }
    if (reached(timeMs, repeatAt)) {
        _ulTrigger |= bit;
        // From now, not from the missed mark: a stalled frame gives one pulse, never a burst.
        repeatAt = timeMs + kREPEAT_INTERVAL_MS;
    }
}

void cUiJVS::decode(const uint8_t* switches, const uint16_t* analog, uint32_t pushSwitches,
                    uint32_t keyboard, uint32_t timeMs)
{
    const uint8_t system = switches[kSYSTEM_BYTE];
    const uint8_t p1 = switches[kP1_BYTE];
    const uint8_t p2 = switches[kP2_BYTE];

    // Only the high byte of each 16-bit channel is used, matching the 0-255 scale of the
    // calibration.
    _ucAccel = scalePedal(uint8_t(analog[ANALOG_GAS] >> 8), nAccAdjMin, nAccAdjMax);
    _ucBrake = scalePedal(uint8_t(analog[ANALOG_BRAKE] >> 8), nBrkAdjMin, nBrkAdjMax);
    _cSteer = scaleSteer(uint8_t(analog[ANALOG_STEER] >> 8), nSteerAdj);

    const bool gearDown = (p2 & SW_DOWN) != 0;
    const bool gearUp = !gearDown && (p2 & SW_UP) != 0; // DOWN wins when both are closed
    // The wheel counts as a direction once it passes the threshold, but the button bits below come
    // from the switches alone.
    const bool left = (p1 & SW_LEFT) || _cSteer < -kWHEEL_SELECT;
    const bool right = (p1 & SW_RIGHT) || _cSteer > kWHEEL_SELECT;
    const bool test = (system & SW_SYSTEM_TEST) || (pushSwitches & PUSH_TEST);

    uint32_t held = 0;
    held |= (p1 & SW_START) ? KEY_START : 0u;
    held |= (p1 & SW_PUSH1) ? KEY_VIEW_CHANGE : 0u;
    held |= (keyboard & kKEYBOARD_ESCAPE) ? KEY_EXIT : 0u;
    held |= _ucAccel > kPEDAL_KEY_THRESHOLD ? KEY_GAS : 0u;
    held |= _ucBrake > kPEDAL_KEY_THRESHOLD ? KEY_BRAKE : 0u;
    held |= left ? (KEY_LEFT_HELD | KEY_LEFT_SELECT) : 0u;
    held |= right ? KEY_RIGHT_SELECT : 0u;
    held |= (p1 & SW_LEFT) ? KEY_LEFT_BUTTON : 0u;
    held |= (p1 & SW_RIGHT) ? KEY_RIGHT_BUTTON : 0u;
    held |= ((p1 & SW_UP) || gearDown) ? KEY_UP : 0u;
    held |= ((p1 & SW_DOWN) || gearUp) ? KEY_DOWN : 0u;
    held |= gearDown ? KEY_SHIFT_DOWN : 0u;
    held |= gearUp ? KEY_SHIFT_UP : 0u;
    held |= test ? KEY_TEST : 0u;
    held |= ((p1 & SW_SERVICE) || (pushSwitches & PUSH_SERVICE)) ? KEY_SERVICE : 0u;

    const uint32_t repeating = KEY_LEFT_SELECT | KEY_RIGHT_SELECT;
    // The two selection bits are left out here because stepSelect adds their first pulse and their
    // repeats; their release is an ordinary edge.
    _ulTrigger = held & ~_ulDeviceStatus & ~repeating;
    _ulRelease = _ulDeviceStatus & ~held;
    stepSelect(KEY_LEFT_SELECT, left, timeMs, _ulLeftRepeatAt);
    stepSelect(KEY_RIGHT_SELECT, right, timeMs, _ulRightRepeatAt);

    // Stored last, after the edges and stepSelect have used the old value. Edges are taken from
    // this copy, so overwriting the public _ulStatus between polls cannot create false ones.
    _ulDeviceStatus = held;
    _ulStatus = held;
    _ulStatusOff = ~held;
    _ucSystem = test ? SYSTEM_TEST : 0;
}

void cUiJVS::postExecute()
{
    uint8_t bytes[2];
    lampsToOutput(getPatternLamps(_sSystem::getFrameTime()), bytes);
    // Only on change, so that the output test's own bytes stay lit; -1 (an output still pending,
    // or no board) is tried again next frame.
    if (_bOutputSent && bytes[0] == _aucLastOutput[0] && bytes[1] == _aucLastOutput[1])
        return;
    // Saved even if the send fails; _bOutputSent alone decides whether matching bytes may be
    // skipped.
    _aucLastOutput[0] = bytes[0];
    _aucLastOutput[1] = bytes[1];
    _bOutputSent = _sInterfaceJvsManager::setGeneralOutput(1, 2, bytes) == 0;
}
