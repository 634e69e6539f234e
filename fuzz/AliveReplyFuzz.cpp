// Fuzz target: datagrams at the game-server alive check, as a server and others on the loopback
// net send them, between the checker's steps on a stepped network clock. Loopback sockets of this
// process play the server's alive port (127.0.0.1), another port of the server's address, and a
// stranger (127.0.0.2). Input: byte 0 the time limit in 100 ms steps (0: the address look-up
// may meet it, a time-out at once); then datagrams of [flags][length][that many bytes]: flags
// bits 0-1 the sender (0 the alive port, 1 the server's other port, 2 and 3 the stranger), bits
// 2-7 the clock's advance before the step, in 40 ms steps. Each datagram is sent to the port the
// probes come from, waited for on the checker's side, then the checker takes one step. Checked:
// the checker is alive exactly when a datagram of 32 bytes from the server's address was read,
// with those bytes as its reply; timed out exactly when the clock passed the limit first; a
// result once reached never changes and closes the socket; every probe is 32 bytes of the probe
// buffer, the first at the start and the next only after more than 500 ms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "net/cNetClock.h"
#include "net/cSVAliveChecker.h"
#include "net/cUDPSocket.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kSERVER = 0x7F000001u;   // 127.0.0.1
constexpr uint32_t kSTRANGER = 0x7F000002u; // 127.0.0.2

uint32_t g_now = 0;
uint32_t steppedClock()
{
    return g_now;
}

// A datagram socket bound to address at a free port; -1 when none could be made.
int bound(uint32_t address, uint16_t* port)
{
    *port = 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    socklen_t length = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return fd;
}

struct Peers
{
    int alive = -1, other = -1, stranger = -1;
    uint16_t alivePort = 0, otherPort = 0, strangerPort = 0;

    Peers()
    {
        alive = bound(kSERVER, &alivePort);
        other = bound(kSERVER, &otherPort);
        stranger = bound(kSTRANGER, &strangerPort);
    }
    bool ok() const { return alive >= 0 && other >= 0 && stranger >= 0 && alivePort > 1; }
};

// Waits (at most 2 s, for a loaded machine) until descriptor holds at least one datagram; loopback
// delivery is quick but not immediate.
bool waitDatagram(int descriptor)
{
    pollfd entry = {descriptor, POLLIN, 0};
    return ::poll(&entry, 1, 2000) > 0;
}

// The probes waiting at the alive port; each must be the checker's 32-byte probe. The port they
// came from goes to *from.
int takeProbes(const Peers& peers, const cSVAliveChecker& checker, sockaddr_in* from)
{
    int count = 0;
    uint8_t buffer[64];
    for (;;) {
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t got = ::recvfrom(peers.alive, buffer, sizeof buffer, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 0)
            return count;
        check(got == cSVAliveChecker::kPROBE_BYTES);
        check(std::memcmp(buffer, checker.probe, sizeof checker.probe) == 0);
        check(ntohl(sender.sin_addr.s_addr) == kSERVER);
        *from = sender;
        ++count;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Peers peers;
    check(peers.ok());
    if (size < 1)
        return 0;
    setNetClock(&steppedClock);
    g_now = 0xFFFFF000u + data[0]; // a start near the clock's wrap, which the limit may cross
    const uint32_t limit = uint32_t(data[0]) * 100;
    cSVAliveChecker checker;
    const long sent = checker.start("127.0.0.1", uint16_t(peers.alivePort - 1), limit);
    if (sent == -1) {
        // Only a limit of 0 leaves no time for the address look-up (the stepped clock stands
        // still while it runs); when the look-up's thread is quicker, the probe goes out.
        check(limit == 0);
        check(checker.check() == cSVAliveChecker::RESULT_TIMEOUT);
        check(!checker.pSocket->isOpen());
        setNetClock(nullptr);
        return 0;
    }
    check(sent == cSVAliveChecker::kPROBE_BYTES);
    const uint32_t started = g_now;
    check(waitDatagram(peers.alive));
    sockaddr_in probeFrom{};
    check(takeProbes(peers, checker, &probeFrom) == 1);
    uint32_t lastProbe = started;

    int32_t expected = cSVAliveChecker::RESULT_PENDING;
    uint8_t reply[cSVAliveChecker::kPROBE_BYTES] = {};
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* bytes = data + at + 2;
        at += 2 + length;
        const int sender = (flags & 3) == 0 ? peers.alive : (flags & 3) == 1 ? peers.other
                                                                              : peers.stranger;
        const bool fromServer = (flags & 3) < 2;
        g_now += uint32_t(flags >> 2) * 40;

        const bool open = checker.pSocket->isOpen();
        check(open == (expected == cSVAliveChecker::RESULT_PENDING));
        bool delivered = false;
        if (open) {
            check(::sendto(sender, bytes, length, 0, reinterpret_cast<sockaddr*>(&probeFrom),
                           sizeof probeFrom)
                  == ssize_t(length));
            check(waitDatagram(checker.pSocket->getDescriptor()));
            delivered = true;
        }
        const int32_t result = checker.check();
        if (expected == cSVAliveChecker::RESULT_PENDING) {
            // A probe again once more than 500 ms passed since the last.
            const bool probes = g_now - lastProbe > cSVAliveChecker::kREPROBE_MS;
            if (probes) {
                lastProbe = g_now;
                check(waitDatagram(peers.alive));
            }
            check(takeProbes(peers, checker, &probeFrom) == (probes ? 1 : 0));
            if (delivered && fromServer && length == size_t(cSVAliveChecker::kPROBE_BYTES)) {
                expected = cSVAliveChecker::RESULT_ALIVE;
                std::memcpy(reply, bytes, sizeof reply);
            } else if (int32_t(g_now - (started + limit)) > 0) {
                expected = cSVAliveChecker::RESULT_TIMEOUT;
            }
        }
        check(result == expected);
        check(checker.nAliveResult == expected);
        if (expected != cSVAliveChecker::RESULT_PENDING)
            check(!checker.pSocket->isOpen());
        check(std::memcmp(checker.reply, reply, sizeof reply) == 0);
    }
    // Nothing the checker sent is left for the next input, nor anything sent to it.
    sockaddr_in ignored{};
    takeProbes(peers, checker, &ignored);
    setNetClock(nullptr);
    return 0;
}
