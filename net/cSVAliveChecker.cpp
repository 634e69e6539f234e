/*
 * Finds out over UDP whether a server answers and keeps the verdict in nAliveResult. start
 * resolves the target and sends the first probe; check then moves the result on until finish
 * records it and closes the socket. From then on check repeats the stored result until the next
 * start.
 */
#include "net/cSVAliveChecker.h"

#include "net/cNetClock.h"
#include "net/cTCPSocket.h"
#include "net/cUDPSocket.h"

cSVAliveChecker::cSVAliveChecker()
    : pSocket(new cUDPSocket), pTcpSocket(new cTCPSocket(kSOCK_BLOCKING))
{}

cSVAliveChecker::~cSVAliveChecker()
{
    delete pSocket;
    delete pTcpSocket;
}

long cSVAliveChecker::start(const char* host, unsigned short port, unsigned long timeoutMs)
{
    const uint32_t now = netMilliseconds();
    nStartTime = nLastProbe = now;
    nDeadline = now + uint32_t(timeoutMs);
    nAliveResult = RESULT_PENDING;
    pSocket->close();
    target.clear();
    // The tests run left to right, so the socket is opened only for a resolved target; a nonzero
    // return from open means failure.
    if (host == nullptr || host[0] == 0
        || target.determine(host, (unsigned short)(port + 1u), now, uint32_t(timeoutMs))
               != cHostEntry::kOK
        || pSocket->open()) {
        finish(RESULT_TIMEOUT);
        return -1;
    }
    return pSocket->sendTo(target, probe, kPROBE_BYTES);
}

int32_t cSVAliveChecker::check()
{
    if (nAliveResult != RESULT_PENDING)
        return nAliveResult;
    const uint32_t now = netMilliseconds();
    // The unsigned difference holds across a wrap of the clock: from 0xFFFFFF00 to 0x100 it is
    // 512, above 500, so a probe goes out.
    if (now - nLastProbe > kREPROBE_MS) {
        nLastProbe = now;
        pSocket->sendTo(target, probe, kPROBE_BYTES);
    }
    cHostEntry from;
    // One byte more than a reply, so a longer datagram is told from a whole one.
    uint8_t buffer[kPROBE_BYTES + 1];
    // Read before the deadline test, so a reply found on the last step still counts.
    const long got = pSocket->receiveFrom(&from, buffer, sizeof(buffer));
    if (got == kPROBE_BYTES && from.address() == target.address()) {
        for (long i = 0; i < kPROBE_BYTES; ++i)
            reply[i] = buffer[i];
        finish(RESULT_ALIVE);
        return nAliveResult;
    }
    // Signed difference: the deadline may lie across a wrap of the clock.
    if (int32_t(now - nDeadline) > 0)
        finish(RESULT_TIMEOUT);
    return nAliveResult;
}

void cSVAliveChecker::finish(int32_t result)
{
    nAliveResult = result;
    pSocket->close();
}
