#pragma once
// The shutdown watch: a loopback TCP connection to the shop's shutdown agent. The agent asks with
// the 4-byte request 0xFF000001 (little-endian); the cabinet answers 0xFE010001 and closes both
// directions when shutting down is allowed now (the attract loop runs), else 0xFF01FF01 and keeps
// the connection for a later request. A connection that fails at start or that the agent closes
// is not reopened.
#include <cstdint>

#include "net/cTCPSocket.h"

class cShutdownWatch
{
public:
    enum : uint32_t {
        kREQUEST = 0xFF000001u,
        kACCEPT = 0xFE010001u,
        kREFUSE = 0xFF01FF01u,
        kCONNECT_LIMIT_MS = 100,
    };

    cShutdownWatch();

    // Connects to the loopback address at `port`, waiting at most 100 ms; false (closed) when
    // the agent is not there.
    bool open(uint16_t port);
    void close();
    bool isOpen() const { return _socket.isOpen(); }
    // One frame's step: reads what the agent sent; true when it asked to shut down and
    // `allowed` let it (the connection is then shut down).
    bool execute(bool allowed);
    int32_t getDescriptor() const { return _socket.getDescriptor(); }

private:
    cTCPSocket _socket;
    // A request arriving in pieces is put together here.
    uint8_t _held[4] = {};
    int32_t _heldCount = 0;
};
