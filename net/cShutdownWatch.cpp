#include "net/cShutdownWatch.h"

#include <sys/socket.h>
#include <unistd.h>

#include "net/cNetClock.h"

namespace {

const useconds_t kCONNECT_POLL_US = 5000;
// The connect wait ends after this many polls even when the clock does not move (a test clock).
const int kCONNECT_POLLS = cShutdownWatch::kCONNECT_LIMIT_MS * 1000 / kCONNECT_POLL_US;

void littleEndian(uint32_t value, char* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

cShutdownWatch::cShutdownWatch() : _socket(kSOCK_NONBLOCKING) {}

bool cShutdownWatch::open(uint16_t port)
{
    close();
    if (_socket.open())
        return false;
    _socket._hostEntry.set(cHostEntry::kLOOPBACK, port);
    int result = _socket.connect();
    const uint32_t start = netMilliseconds();
    for (int polls = 0; result == cTCPSocket::kIN_PROGRESS; ++polls) {
        result = _socket.checkConnect();
        if (result != cTCPSocket::kIN_PROGRESS)
            break;
        if (polls >= kCONNECT_POLLS || netElapsed(start) >= kCONNECT_LIMIT_MS)
            break;
        usleep(kCONNECT_POLL_US);
    }
    if (result != cTCPSocket::kCONNECTED) {
        close();
        return false;
    }
    return true;
}

void cShutdownWatch::close()
{
    _socket.close();
    _windowCount = 0;
    _accepted = false;
}

bool cShutdownWatch::execute(bool allowed)
{
    if (!_socket.isOpen() || _accepted || !_socket.receivePolling())
        return false;
    char buffer[kREAD_LIMIT + 1]; // receive keeps a byte for its terminator
    const long count = _socket.receive(buffer, sizeof buffer);
    if (count < 0) {
        close(); // the agent closed the watch, or it failed: for good
        return false;
    }
    for (long i = 0; i < count; ++i) {
        _window = _window >> 8 | uint32_t(uint8_t(buffer[i])) << 24;
        if (_windowCount < 4)
            ++_windowCount;
        if (_windowCount < 4 || _window != kREQUEST)
            continue;
        // A request's bytes never count towards the next one.
        _windowCount = 0;
        char answer[4];
        littleEndian(allowed ? kACCEPT : kREFUSE, answer);
        _socket.send(answer, sizeof answer);
        if (allowed) {
            ::shutdown(_socket.getDescriptor(), SHUT_RDWR);
            _accepted = true;
            return true;
        }
    }
    return false;
}
