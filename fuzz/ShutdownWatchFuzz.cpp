// Fuzz target: what the shop's shutdown agent sends on the shutdown watch's loopback connection.
// A listening socket of this process plays the agent. Input: steps of [flags: bit 0 shutting down
// is allowed, bit 1 the agent closes its side after the bytes][length][that many bytes]; the
// bytes are sent and, once they wait on the watch's side, the watch takes frame steps until it
// has read them. Checked: every answer
// is the accept or the refusal word, refusals only while not allowed, an accept only when allowed
// and never followed by another answer, every request the bytes held answered (matched on the
// last four bytes, a request's bytes never counting towards the next) and no more, and a watch
// the agent closed (before the watch accepted) stays closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "net/cShutdownWatch.h"

namespace {

using fuzzsupport::check;

// The agent's listening socket, on a loopback port of its own.
struct Agent
{
    int listener = -1;
    uint16_t port = 0;

    Agent()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(listener, 4) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
};

// The answers waiting on the agent's side, as little-endian words.
std::vector<uint32_t> answers(int agent)
{
    std::vector<uint32_t> words;
    static std::vector<uint8_t> pending;
    pending.clear();
    uint8_t buffer[256];
    for (;;) {
        const ssize_t got = ::recv(agent, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        pending.insert(pending.end(), buffer, buffer + got);
    }
    check(pending.size() % 4 == 0);
    for (size_t i = 0; i + 4 <= pending.size(); i += 4)
        words.push_back(uint32_t(pending[i]) | uint32_t(pending[i + 1]) << 8
                        | uint32_t(pending[i + 2]) << 16 | uint32_t(pending[i + 3]) << 24);
    return words;
}

// Waits (at most 200 ms) until `bytes` wait unread on the descriptor: loopback delivery is quick
// but not immediate, in either direction.
void waitQueued(int descriptor, size_t bytes)
{
    for (int i = 0; i < 200; ++i) {
        int queued = 0;
        if (::ioctl(descriptor, FIONREAD, &queued) != 0 || size_t(queued) >= bytes)
            return;
        usleep(1000);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Agent agent;
    if (agent.port == 0)
        return 0;
    cShutdownWatch watch;
    check(watch.open(agent.port));
    const int peer = ::accept(agent.listener, nullptr, nullptr);
    check(peer >= 0);

    // The requests the bytes sent so far hold, by the watch's own rule.
    uint32_t window = 0;
    int windowCount = 0;
    long requests = 0, answered = 0;
    bool accepted = false, closedByAgent = false;
    size_t at = 0;
    while (at + 2 <= size && !accepted && !closedByAgent) {
        const bool allowed = (data[at] & 1) != 0;
        const bool closing = (data[at] & 2) != 0;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* bytes = data + at + 2;
        at += 2 + length;
        if (length > 0 && ::send(peer, bytes, length, MSG_NOSIGNAL) != ssize_t(length))
            break;
        for (size_t i = 0; i < length; ++i) {
            window = window >> 8 | uint32_t(bytes[i]) << 24;
            if (windowCount < 4)
                ++windowCount;
            if (windowCount == 4 && window == cShutdownWatch::kREQUEST) {
                windowCount = 0;
                ++requests;
            }
        }
        if (closing) {
            ::shutdown(peer, SHUT_WR);
            closedByAgent = true;
        }
        // The bytes reach the watch's side before its frames, so that each step's answers are
        // given under that step's permission.
        waitQueued(watch.getDescriptor(), length);
        // Enough frames to read every byte sent, 64 at a time, and to see the close.
        for (size_t step = 0; step <= length / cShutdownWatch::kREAD_LIMIT + 2; ++step) {
            if (watch.execute(allowed)) {
                check(allowed);
                accepted = true;
                break;
            }
        }
        // The answers, once those the requests ask for have arrived.
        if (requests > answered)
            waitQueued(peer, size_t(requests - answered) * 4);
        for (const uint32_t word : answers(peer)) {
            check(word == (allowed ? cShutdownWatch::kACCEPT : cShutdownWatch::kREFUSE));
            ++answered;
        }
        check(answered <= requests);
        // Every request the step's bytes completed is answered in the step.
        if (!accepted && !closedByAgent)
            check(answered == requests);
        // Unless it accepted first: then it shut down without reading on.
        if (closedByAgent && !accepted)
            check(!watch.isOpen());
    }
    if (accepted) {
        // Nothing after the accept: the watch shut its connection down.
        check(answers(peer).empty());
        check(!watch.execute(true));
    }
    watch.close();
    ::close(peer);
    return 0;
}
