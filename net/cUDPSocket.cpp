/*
 * Wraps the datagram calls so that none of them waits, although the socket itself is in blocking
 * mode. Receiving polls first and reads at most one datagram, and each call checks for a closed
 * socket before using it.
 */
#include "net/cUDPSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstring>

cUDPSocket::cUDPSocket() : cSocket(kTYPE_DATAGRAM, kSOCK_BLOCKING) {}

int cUDPSocket::polling() const
{
    return (pollEvents(POLLIN) & POLLIN) ? 1 : 0;
}

long cUDPSocket::receiveFrom(cHostEntry* from, void* buffer, long size)
{
    if (_fd < 0)
        return -1;
    if (!buffer || size < 0)
        return -1;
    // A result of 0 can mean nothing was waiting or that an empty datagram was read; only the
    // latter fills in the sender.
    if (!polling())
        return 0;
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    socklen_t length = sizeof sender;
    // A datagram can vanish between poll and read, so the flag keeps the read from blocking. Bytes
    // beyond size are lost.
    const ssize_t count = ::recvfrom(_fd, buffer, size_t(size), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
    if (count >= 0 && from) {
        from->clear();
        std::memcpy(&from->_addr, &sender, sizeof sender);
    }
    return long(count);
}

long cUDPSocket::sendTo(const cHostEntry& to, const void* data, long length)
{
    if (_fd < 0 || !data || length < 0)
        return -1;
    // A full send buffer gives -1 instead of a wait.
    return long(::sendto(_fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT, to.sockAddr(),
                         sizeof to._addr));
}

bool cUDPSocket::enableBroadcast()
{
    if (_fd < 0)
        return false;
    const int on = 1;
    return setsockopt(_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool cUDPSocket::bindTo(uint16_t port, uint32_t address)
{
    if (_fd < 0)
        return false;
    cHostEntry local;
    local.set(address, port);
    return ::bind(_fd, local.sockAddr(), sizeof local._addr) == 0;
}

uint16_t cUDPSocket::localPort() const
{
    if (_fd < 0)
        return 0;
    sockaddr_in bound;
    socklen_t length = sizeof bound;
    if (getsockname(_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return 0;
    // An unbound socket reports port 0, which passes through unchanged.
    return ntohs(bound.sin_port);
}
