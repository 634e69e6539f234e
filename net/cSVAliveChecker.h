#pragma once
// The probe that tells whether a game server answers: a 32-byte datagram to the server's port
// + 1, repeated every 500 ms until exactly 32 bytes come back from the server's address or the
// time limit passes. Stepped by its owner once per frame; times are on the network clock.
#include <cstdint>

#include "net/cHostEntry.h"

class cTCPSocket;
class cUDPSocket;

class cSVAliveChecker
{
public:
    enum RESULT : int32_t {
        RESULT_PENDING = 0,
        RESULT_ALIVE = 1,
        RESULT_TIMEOUT = 2,
    };
    static constexpr long kPROBE_BYTES = 32;
    static constexpr uint32_t kREPROBE_MS = 500;

    cUDPSocket* pSocket = nullptr;
    // Made blocking and never used by the probes; closed with the checker.
    cTCPSocket* pTcpSocket = nullptr;
    cHostEntry target;
    uint32_t nStartTime = 0;
    uint32_t nLastProbe = 0;
    uint32_t nDeadline = 0;
    int32_t nAliveResult = RESULT_PENDING;
    uint8_t probe[kPROBE_BYTES] = {};
    uint8_t reply[kPROBE_BYTES] = {};

    cSVAliveChecker();
    ~cSVAliveChecker();
    cSVAliveChecker(const cSVAliveChecker&) = delete;
    cSVAliveChecker& operator=(const cSVAliveChecker&) = delete;

    // Resolves host (a name or a dotted address) at port + 1, opens the socket and sends the
    // first probe. The bytes sent; -1 when the host gives no address or the socket cannot be
    // opened, and the result is then a time-out at once.
    long start(const char* host, unsigned short port, unsigned long timeoutMs);
    // One step while the result is pending: a probe again after 500 ms, one datagram read,
    // the deadline. The result after the step.
    int32_t check();

private:
    void finish(int32_t result);
};
