#pragma once
// The datagram socket (blocking mode; every wait is a zero-timeout poll first).
#include "net/cSocket.h"

class cUDPSocket : public cSocket
{
public:
    cUDPSocket();

    // 1 when a datagram is waiting, else 0 (also when the socket is closed).
    int polling() const;
    // -1 when closed; when a datagram is waiting, one recvfrom of at most size bytes storing the
    // sender in from, and its result; otherwise 0.
    long receiveFrom(cHostEntry* from, void* buffer, long size);
    // One sendto without a signal and without waiting; bytes sent or -1.
    long sendTo(const cHostEntry& to, const void* data, long length);
    // SO_BROADCAST on; false when the socket is closed or the option is refused.
    bool enableBroadcast();
    // Binds to a port (0: any) of an address in host byte order (0: any); false on failure.
    bool bindTo(uint16_t port, uint32_t address = 0);
    // The bound port in host byte order, 0 when unbound or closed.
    uint16_t localPort() const;
};
