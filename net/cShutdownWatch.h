#pragma once
// The shutdown watch: a loopback TCP connection to the shop's shutdown agent. The agent asks with
// the 4-byte request 0xFF000001 (little-endian); the cabinet answers 0xFE010001 and closes both
// directions when shutting down is allowed now (the attract loop runs), else 0xFF01FF01 and keeps
// the connection for a later request. A connection that fails at start or that the agent closes
// is not reopened. The request is matched on the last four bytes received, so that it may
// arrive in pieces and stray bytes in front of it are passed over rather than putting every
// later request out of step.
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
        kREAD_LIMIT = 64, // bytes read in one step
    };

    cShutdownWatch();

    // Connects to the loopback address at `port`, waiting at most 100 ms; false (closed) when
    // the agent is not there.
    bool open(uint16_t port);
    void close();
    bool isOpen() const { return _socket.isOpen(); }
    // One frame's step: reads what the agent sent and answers every request in it; true when it
    // asked to shut down and `allowed` let it (the connection is then shut down and the rest
    // is not read, by this step or a later one).
    bool execute(bool allowed);
    int32_t getDescriptor() const { return _socket.getDescriptor(); }

private:
    cTCPSocket _socket;
    // The last four bytes received, the latest in the high byte (the request's little-endian
    // order), and how many of them arrived since the last request.
    uint32_t _window = 0;
    int32_t _windowCount = 0;
    // Set by an accepted request: bytes still buffered after the shutdown are not read, so no
    // request behind it is answered or accepted a second time.
    bool _accepted = false;
};
