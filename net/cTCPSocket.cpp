/*
 * Takes a stream connection from open through connect and checkConnect to send and receive, with
 * readiness probed through pollEvents. The descriptor in _fd ties the steps together, and a
 * negative one makes connect, checkConnect and send fail at once. open reports failure as true,
 * while connect and checkConnect answer with the three result codes.
 */
#include "net/cTCPSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

cTCPSocket::cTCPSocket(SOCK_BLOCK_MODE mode) : cSocket(kTYPE_STREAM, mode) {}

bool cTCPSocket::open()
{
    if (cSocket::open())
        return true;
    if (_blockMode != kSOCK_NONBLOCKING)
        return false;
    // Setting the flag alone is tried first; only if that fails are the current flags read and
    // O_NONBLOCK added to them.
    if (fcntl(_fd, F_SETFL, O_NONBLOCK) == 0)
        return false;
    const int flags = fcntl(_fd, F_GETFL);
    if (flags < 0) {
        std::fprintf(stderr, "fcntl(GET) error:%d\n", errno);
    } else if (fcntl(_fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        std::fprintf(stderr, "fcntl(NONBLOCK) error:%d\n", errno);
    } else {
        return false;
    }
    // A socket left blocking would make a non-blocking owner wait inside connect.
    close();
    return true;
}

int cTCPSocket::connect()
{
    if (_fd < 0)
        return kFAILED;
    // Cleared so that the test below cannot see a value left by an earlier call.
    errno = 0;
    if (::connect(_fd, _hostEntry.sockAddr(), sizeof _hostEntry._addr) == 0)
        return kCONNECTED;
    if (_blockMode == kSOCK_NONBLOCKING && (errno == EINPROGRESS || errno == 0))
        return kIN_PROGRESS;
    return kFAILED;
}

int cTCPSocket::checkConnect() const
{
    if (_fd < 0)
        return kFAILED;
    // Any event, an error included, leads on to the checks below; only zero means still
    // connecting.
    const int events = pollEvents(POLLOUT);
    if (events == 0)
        return kIN_PROGRESS;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return kFAILED;
    // Reading SO_ERROR clears it, so a second look would see none: only a peer address proves
    // the connection.
    sockaddr_in peer;
    socklen_t peerLength = sizeof peer;
    if (getpeername(_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return kFAILED;
    return kCONNECTED;
}

long cTCPSocket::send(const char* data, long length)
{
    if (_fd < 0 || !data || length < 0)
        return -1;
    return long(::send(_fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT));
}

long cTCPSocket::receive(char* buffer, long size)
{
    if (!buffer || size < 2) {
        if (buffer && size == 1)
            buffer[0] = '\0';
        return -1;
    }
    if (!receivePolling())
        return 0;
    // One byte is held back for the terminator: a buffer of 5 takes at most 4 bytes.
    const ssize_t count = ::recv(_fd, buffer, size_t(size - 1), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0; // woken without data after all
    if (count <= 0)
        return -1;
    buffer[count] = '\0';
    return long(count);
}

int cTCPSocket::sendPolling() const
{
    return pollEvents(POLLOUT) != 0 ? 1 : 0;
}

int cTCPSocket::receivePolling() const
{
    return pollEvents(POLLIN | POLLPRI) != 0 ? 1 : 0;
}
