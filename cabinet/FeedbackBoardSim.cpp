/*
 * Plays the board's end of a serial line: one worker thread waits on the pseudo-terminal, passes
 * what it reads to the frame reader, and applies each decoded frame to the record and the board
 * state. Status replies are gathered during that step and written afterwards. The lock guards the
 * record, state, counters and fault settings, which callers read as copies. The descriptors are
 * outside the lock: open() sets them before the worker starts and close() releases them after it
 * has ended, so those two must not overlap with each other or with sendRaw().
 */
#include "cabinet/FeedbackBoardSim.h"

#include "cabinet/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace arcade {

namespace {

constexpr uint32_t kBAUD = 38400;
// A reply that the line cannot take within this time is dropped: the board must never stall.
constexpr int kREPLY_WAIT_MS = 100;

// Resetting to -1 makes a second close harmless and keeps a reused descriptor number from being
// closed by mistake.
void closeDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

} // namespace

FeedbackBoardSim::~FeedbackBoardSim()
{
    close();
}

// The members for the two sides are set only once every step has succeeded, so isOpen() stays
// false after a failure. The status and silent settings survive a reopen.
bool FeedbackBoardSim::open()
{
    close();
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0
        || ptsname_r(master, _slaveName, sizeof(_slaveName)) != 0) {
        ::close(master);
        _slaveName[0] = '\0';
        return false;
    }
    int slave = ::open(_slaveName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The pipe comes last in the chain, so a failure here never leaves pipe ends to close.
    if (slave < 0 || !SerialPort::makeRaw(slave, kBAUD)
        || pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        _slaveName[0] = '\0';
        return false;
    }
    // writeAll() needs a non-blocking master: a full line must give EAGAIN, not hold the worker in
    // write().
    int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    _master = master;
    _slave = slave;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _commands.clear();
        _state = State();
        _reader.reset();
        _lastOpcode = 0;
        _replies = 0;
        _taken = 0;
        _droppedBefore = 0;
    }
    _worker = std::thread(&FeedbackBoardSim::run, this);
    return true;
}

// The worker is stopped and joined before any descriptor is closed; otherwise it could poll a
// number that has since been reused. Calling this when already closed does nothing.
void FeedbackBoardSim::close()
{
    if (_worker.joinable()) {
        char stop = 1;
        ssize_t ignored = ::write(_wake[1], &stop, 1);
        (void)ignored;
        _worker.join();
    }
    closeDescriptor(_wake[0]);
    closeDescriptor(_wake[1]);
    closeDescriptor(_slave);
    closeDescriptor(_master);
    _slaveName[0] = '\0';
}

// Runs until the stop pipe wakes it or the line fails. The wait has no timeout, so without the
// pipe an idle worker could not be joined.
void FeedbackBoardSim::run()
{
    uint8_t buffer[256];
    for (;;) {
        struct pollfd waits[2] = {{_master, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        int ready = poll(waits, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before the data, so a busy line cannot delay close(). The stop byte is never
        // read, so it is still there on the next pass if the short wait below saw it first.
        if (waits[1].revents)
            return;
        if (!(waits[0].revents & POLLIN)) {
            // Our own slave descriptor keeps the line up, so this is the host giving up on it.
            if (waits[0].revents & (POLLERR | POLLNVAL))
                return;
            // A hang-up without data would wake the wait at once: wait on the stop pipe alone.
            if (waits[0].revents & POLLHUP)
                poll(&waits[1], 1, 10);
            continue;
        }
        ssize_t n = ::read(_master, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        // Replies are written after the lock is released, since writeAll() may wait and would hold
        // up every caller of the getters.
        std::vector<uint8_t> replies;
        {
            std::lock_guard<std::mutex> guard(_lock);
            struct Sink
            {
                FeedbackBoardSim* board;
                std::vector<uint8_t>* replies;
            } sink = {this, &replies};
            _reader.feed(
                buffer, static_cast<size_t>(n),
                [](void* context, const SerialFrame& frame) {
                    auto* target = static_cast<Sink*>(context);
                    // The frame is taken first, so a silent board still records status requests.
                    // take() leaves _lastOpcode alone for them: after a torque command and a
                    // status request, the reply names the torque command.
                    target->board->take(frame);
                    if (frame.opcode != SERIAL_STATUS || target->board->_silent)
                        return;
                    SerialFrame reply;
                    reply.opcode = SERIAL_STATUS;
                    reply.arg1 = target->board->_status;
                    reply.arg2 = target->board->_lastOpcode & kSERIAL_ARG_MAX;
                    uint8_t bytes[kSERIAL_FRAME_SIZE];
                    if (encodeSerialFrame(reply, bytes)) {
                        target->replies->insert(target->replies->end(), bytes,
                                                bytes + kSERIAL_FRAME_SIZE);
                        ++target->board->_replies;
                    }
                },
                &sink);
        }
        // Sent after each read, even one that completed no frame; waiters check the count again.
        // It comes before the reply is written, so a waiter may run before the answer is on the
        // line.
        _changed.notify_all();
        if (!replies.empty())
            writeAll(replies.data(), replies.size());
    }
}

// Called with the lock held.
void FeedbackBoardSim::take(const SerialFrame& frame)
{
    // The count goes on when the record is full: after 65,537 commands the first is gone,
    // commands() gives 65,536 and commandCount() 65,537.
    _commands.push_back(frame);
    if (_commands.size() > kRECORD_LIMIT)
        _commands.pop_front();
    ++_taken;
    switch (frame.opcode) {
    case SERIAL_SERVO_OFF:
        _state.servoOn = false;
        // Servo on does not bring the torque back; it stays 0 until the next torque command.
        _state.torque = 0;
        break;
    case SERIAL_SERVO_ON:
        _state.servoOn = true;
        break;
    case SERIAL_CENTERING:
        ++_state.centerings;
        _state.torque = 0;
        break;
    case SERIAL_TORQUE:
        // arg1 is the direction: 0 with amount 40 gives -40, anything else gives +40.
        _state.torque = frame.arg1 ? frame.arg2 : -static_cast<int32_t>(frame.arg2);
        break;
    case SERIAL_VIBRATION:
        _state.vibrationLevel = frame.arg1;
        _state.vibrationPeriod = frame.arg2;
        break;
    case SERIAL_VISCOSITY:
        _state.viscosity[0] = frame.arg1;
        _state.viscosity[1] = frame.arg2;
        break;
    case SERIAL_REQUEST:
        _state.request = frame.arg1;
        break;
    case SERIAL_STATUS:
        ++_state.statusRequests;
        return; // a status request is not a command the reply reports
    // An unknown opcode changes no state but is still recorded and reported as the last command.
    default:
        break;
    }
    _lastOpcode = frame.opcode;
}

// The deadline covers the whole batch, not each write. When it passes, the rest is dropped, even
// in the middle of a frame.
void FeedbackBoardSim::writeAll(const uint8_t* bytes, size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kREPLY_WAIT_MS);
    size_t written = 0;
    while (written < count) {
        ssize_t n = ::write(_master, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Time is cut to whole milliseconds, so under 1 ms counts as none. This also keeps a
        // negative timeout, which would wait forever, out of poll().
        if (left.count() <= 0)
            return;
        struct pollfd wait = {_master, POLLOUT, 0};
        poll(&wait, 1, static_cast<int>(left.count()));
    }
}

void FeedbackBoardSim::setStatus(uint8_t status)
{
    std::lock_guard<std::mutex> guard(_lock);
    _status = status > kSERIAL_ARG_MAX ? uint8_t(kSERIAL_ARG_MAX) : status;
}

void FeedbackBoardSim::setSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(_lock);
    _silent = silent;
}

// Runs on the caller's thread and does not wait: a full line gives false, and the bytes already
// written stay on it.
bool FeedbackBoardSim::sendRaw(const uint8_t* bytes, size_t count)
{
    if (_master < 0 || (!bytes && count > 0))
        return false;
    size_t written = 0;
    while (written < count) {
        ssize_t n = ::write(_master, bytes + written, count - written);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return false;
        if (n > 0)
            written += static_cast<size_t>(n);
    }
    return true;
}

std::vector<SerialFrame> FeedbackBoardSim::commands() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return std::vector<SerialFrame>(_commands.begin(), _commands.end());
}

size_t FeedbackBoardSim::commandCount() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _taken;
}

FeedbackBoardSim::State FeedbackBoardSim::state() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _state;
}

uint64_t FeedbackBoardSim::droppedBytes() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _reader.droppedBytes() - _droppedBefore;
}

uint64_t FeedbackBoardSim::repliesSent() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _replies;
}

// Counts from the last open() or clearRecord(), so commands already taken satisfy it at once.
bool FeedbackBoardSim::waitForCommands(size_t count, uint32_t timeoutMs) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return _taken >= count; });
}

void FeedbackBoardSim::clearRecord()
{
    std::lock_guard<std::mutex> guard(_lock);
    _commands.clear();
    _taken = 0;
    _replies = 0;
    // Only the starting point moves; the reader is not reset, so a frame it is still receiving is
    // not disturbed. If it stood at 12 here and reaches 15, droppedBytes() gives 3.
    _droppedBefore = _reader.droppedBytes();
}

} // namespace arcade
