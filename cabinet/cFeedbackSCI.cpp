/*
 * Runs the force feedback board over a serial port: commands go out through send, and replies come
 * back through readReplies, sinkReply and takeReply, which latches the first fault in _nRecv.
 * configure has to come before construction, because the constructor reads the port settings once.
 * The caller then repeats initPolling until it returns 1, after which execute keeps draining
 * replies and requesting the status. addTorque and addVibration send nothing while a fault is
 * latched.
 */
#include "cabinet/cFeedbackSCI.h"

#include <chrono>
#include <cstring>

using arcade::SerialFrame;
using arcade::SerialOpcode;

namespace {

// The port for instances constructed from now on.
char g_device[256] = "";
bool g_enable = true;
bool g_quickStart = false;

// Limits the value while it is still an int; a direct cast to uint8_t would turn 300 into 44.
uint8_t clampArg(int value)
{
    if (value < 0)
        return 0;
    if (value > arcade::kSERIAL_ARG_MAX)
        return arcade::kSERIAL_ARG_MAX;
    return uint8_t(value);
}

} // namespace

// clang-format off
const cFeedbackSCI::ScriptStep cFeedbackSCI::kStartupScript[] = {
    //  ms     command                    arg1 arg2
    {     0, arcade::SERIAL_SERVO_OFF,  0, 0},  // a known state whatever ran before
    {   100, arcade::SERIAL_STATUS,     0, 0},
    {  1000, arcade::SERIAL_CENTERING,  0, 0},  // find the centre with the motor off
    {  6000, arcade::SERIAL_SERVO_ON,   0, 0},
    {  6100, arcade::SERIAL_STATUS,     0, 0},
    { 12000, arcade::SERIAL_CENTERING,  0, 0},  // and again under power
    { 18000, arcade::SERIAL_SERVO_OFF,  0, 0},
    { 21000, arcade::SERIAL_STATUS,     0, 0},  // the reply decides at 22 s
};
// These times run on the same clock as the start-up script, so the first row is due as soon as the
// 22 s decision fails. Rows in both tables must stay in ascending time, because sending stops at
// the first row not yet due.
const cFeedbackSCI::ScriptStep cFeedbackSCI::kRecoveryScript[] = {
    { 22000, arcade::SERIAL_SERVO_OFF,  0, 0},
    { 25000, arcade::SERIAL_CENTERING,  0, 0},
    { 32000, arcade::SERIAL_SERVO_ON,   0, 0},
    { 38000, arcade::SERIAL_SERVO_OFF,  0, 0},
    { 40000, arcade::SERIAL_STATUS,     0, 0},
};
// clang-format on
const size_t cFeedbackSCI::kStartupScriptSize = sizeof(kStartupScript) / sizeof(kStartupScript[0]);
const size_t cFeedbackSCI::kRecoveryScriptSize =
    sizeof(kRecoveryScript) / sizeof(kRecoveryScript[0]);

void cFeedbackSCI::configure(const char* device, bool enable, bool quickStart)
{
    // Cleared first, so a null name or one over 255 characters leaves no port instead of the
    // previous one or a cut name.
    g_device[0] = '\0';
    if (device && std::strlen(device) < sizeof(g_device))
        std::strcpy(g_device, device);
    g_enable = enable;
    g_quickStart = quickStart;
}

cFeedbackSCI::cFeedbackSCI() : _bQuickStart(g_quickStart)
{
    if (g_enable && g_device[0] != '\0')
        _port.open(g_device, kBAUD);
    if (!_port.isOpen()) {
        _nRecv = RECV_NO_PORT;
        _bStartupDone = true;
        return;
    }
    // A status reply left over from before would count as an answer to this instance's requests
    // and could latch an old fault.
    _port.discardInput();
}

cFeedbackSCI::~cFeedbackSCI()
{
    if (_port.isOpen())
        send(arcade::SERIAL_SERVO_OFF, 0, 0);
    // A newer instance may already be installed, and its pointer must survive this destructor.
    if (pInstance == this)
        pInstance = nullptr;
}

uint32_t cFeedbackSCI::scaled(uint32_t timeMs) const
{
    return _bQuickStart ? timeMs / kQUICK_START_DIVISOR : timeMs;
}

int cFeedbackSCI::initPolling(long elapsedMs)
{
    if (_bStartupDone)
        return 1;
    // A negative time counts as 0; cast directly, -1 would become 4294967295 and make every row
    // due at once.
    const uint32_t elapsed = elapsedMs < 0 ? 0u : uint32_t(elapsedMs);
    readReplies(0);

    // A late call sends all overdue rows back to back: a first call at 6100 ms sends five.
    while (_nextStep < kStartupScriptSize && scaled(kStartupScript[_nextStep].timeMs) <= elapsed) {
        const ScriptStep& step = kStartupScript[_nextStep++];
        send(step.opcode, step.arg1, step.arg2);
    }
    if (!_bFaultPath) {
        if (elapsed < scaled(kSTARTUP_END_MS))
            return 0;
        // The last status request may still be on its way; wait for it once, briefly.
        if (_ulStatusReplies < _ulStatusAsked)
            readReplies(kDECISION_WAIT_MS);
        // Every request needs its reply. The script asks three times, so with all three sent, two
        // replies lead to the recovery part even if neither reported a fault.
        if (_nRecv == 0 && _ulStatusReplies >= _ulStatusAsked) {
            _bStartupDone = true;
            return 1;
        }
        // Later calls skip the decision, so its wait happens once and a late reply can't end the
        // start-up early.
        _bFaultPath = true;
    }
    while (_nextRecovery < kRecoveryScriptSize
           && scaled(kRecoveryScript[_nextRecovery].timeMs) <= elapsed) {
        const ScriptStep& step = kRecoveryScript[_nextRecovery++];
        send(step.opcode, step.arg1, step.arg2);
    }
    if (elapsed < scaled(kSTARTUP_FAULT_END_MS))
        return 0;
    // Done whatever the board does; one that never answered counts as failed.
    if (_ulStatusReplies < _ulStatusAsked)
        readReplies(kDECISION_WAIT_MS);
    // A single reply at any point of the start-up is enough to keep RECV_NO_ANSWER from being set.
    if (_ulStatusReplies == 0 && _nRecv == 0)
        _nRecv = RECV_NO_ANSWER;
    _bStartupDone = true;
    return 1;
}

void cFeedbackSCI::terminate()
{
    if (!_port.isOpen())
        return;
    // Has to precede the close, since send does nothing on a closed port.
    send(arcade::SERIAL_SERVO_OFF, 0, 0);
    _port.close();
}

void cFeedbackSCI::execute()
{
    if (!_port.isOpen())
        return;
    readReplies(0);
    // Calls are counted only after the start-up, which keeps these requests out of the asked and
    // answered totals that initPolling compares.
    if (_bStartupDone && ++_ulFrames % kSTATUS_INTERVAL_FRAMES == 0)
        send(arcade::SERIAL_STATUS, 0, 0);
}

void cFeedbackSCI::servoOn()
{
    send(arcade::SERIAL_SERVO_ON, 0, 0);
}

void cFeedbackSCI::servoOff()
{
    send(arcade::SERIAL_SERVO_OFF, 0, 0);
}

void cFeedbackSCI::centering()
{
    send(arcade::SERIAL_CENTERING, 0, 0);
}

void cFeedbackSCI::setViscosity(int first, int second)
{
    send(arcade::SERIAL_VISCOSITY, first, second);
}

void cFeedbackSCI::SetRequest_(unsigned long value)
{
    // Capped before narrowing: 4294967295 as an int would be -1, which clampArg would turn into 0.
    send(arcade::SERIAL_REQUEST,
         value > arcade::kSERIAL_ARG_MAX ? arcade::kSERIAL_ARG_MAX : int(value), 0);
}

// Checks the latch without reading the port, so a newly reported fault stops torque only after
// execute or GetRecv_ has read it.
void cFeedbackSCI::addTorque(TQ_DIR dir, int amount)
{
    // A faulted or unreachable board gets no torque: the wheel must not be driven blind.
    if (_nRecv != 0)
        return;
    if (dir != TQ_RIGHT && dir != TQ_LEFT)
        return;
    // TQ_RIGHT is -1, which clampArg would raise to 0 anyway; the direction is therefore sent as 1
    // for left and 0 for right.
    send(arcade::SERIAL_TORQUE, dir == TQ_LEFT ? 1 : 0, amount);
}

void cFeedbackSCI::addVibration(int level, int period)
{
    if (_nRecv != 0)
        return;
    send(arcade::SERIAL_VIBRATION, level, period);
}

int32_t cFeedbackSCI::GetRecv_()
{
    readReplies(0);
    return _nRecv;
}

bool cFeedbackSCI::send(SerialOpcode opcode, int arg1, int arg2)
{
    if (!_port.isOpen())
        return false;
    SerialFrame frame;
    frame.opcode = opcode;
    frame.arg1 = clampArg(arg1);
    frame.arg2 = clampArg(arg2);
    uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
    if (!arcade::encodeSerialFrame(frame, bytes))
        return false;
    size_t done = 0;
    if (_port.write(bytes, sizeof(bytes), kWRITE_TIMEOUT_MS, &done)
        != arcade::SerialPort::RESULT_OK)
        return false;
    ++_ulCommandsSent;
    // Counted only after a successful write, so initPolling doesn't wait for an answer to a
    // request that never went out.
    if (opcode == arcade::SERIAL_STATUS)
        ++_ulStatusAsked;
    return true;
}

void cFeedbackSCI::sinkReply(void* context, const SerialFrame& frame)
{
    static_cast<cFeedbackSCI*>(context)->takeReply(frame);
}

void cFeedbackSCI::takeReply(const SerialFrame& frame)
{
    if (frame.opcode != arcade::SERIAL_STATUS)
        return;
    ++_ulStatusReplies;
    // The first fault stays: after 5, a later 9 changes nothing. A real fault byte may replace
    // RECV_NO_ANSWER, but a good status doesn't clear it.
    if (frame.arg1 != 0 && (_nRecv == 0 || _nRecv == RECV_NO_ANSWER))
        _nRecv = frame.arg1;
}

void cFeedbackSCI::readReplies(uint32_t waitMs)
{
    if (!_port.isOpen())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    uint8_t bytes[64];
    for (;;) {
        // The wait is worked out anew each round from one deadline, so several short reads
        // together can't exceed waitMs. Once the replies have caught up with the requests it drops
        // to 0 and the loop just empties the input.
        uint32_t wait = 0;
        if (waitMs > 0 && _ulStatusReplies < _ulStatusAsked) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? uint32_t(left.count()) : 0u;
        }
        size_t done = 0;
        if (_port.read(bytes, sizeof(bytes), wait, &done) != arcade::SerialPort::RESULT_OK)
            return;
        // An empty read ends the loop only if it didn't wait; after a timed one the next round
        // checks the deadline again.
        if (done == 0 && wait == 0)
            return;
        _reader.feed(bytes, done, &cFeedbackSCI::sinkReply, this);
    }
}
