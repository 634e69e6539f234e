#pragma once
// Helpers of the socket, wrapper and HTTP tests: a loopback listener made with plain POSIX calls
// (the peer side is never our own socket code), a wait for a condition with a limit, and a
// stepped network clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace socktest {

inline constexpr uint32_t kLOOPBACK = 0x7F000001u;

// A socket of `type` bound to 127.0.0.1 at a free port, whose number goes to *port (0 when the
// bind failed); -1 when no socket could be made.
inline int bindLoopback(int type, uint16_t* port)
{
    *port = 0;
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLOOPBACK);
    socklen_t length = sizeof address;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        *port = ntohs(address.sin_port);
    return fd;
}

// A TCP listener on 127.0.0.1 at a free port.
class Listener
{
public:
    Listener()
    {
        fd = bindLoopback(SOCK_STREAM, &port);
        if (fd >= 0 && ::listen(fd, 8) != 0)
            port = 0;
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The next connection within `ms`, or -1.
    int accept(int ms = 2000)
    {
        pollfd entry = {fd, POLLIN, 0};
        if (::poll(&entry, 1, ms) <= 0)
            return -1;
        return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

    int fd = -1;
    uint16_t port = 0;
};

// A port on 127.0.0.1 where nothing listens: bound, then closed.
inline uint16_t closedPort()
{
    uint16_t port = 0;
    const int fd = bindLoopback(SOCK_STREAM, &port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Polls `done` every millisecond for up to `ms`; its last answer.
inline bool waitFor(const std::function<bool()>& done, int ms = 2000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A network clock that moves `step` milliseconds at every reading.
struct SteppedClock
{
    static inline std::atomic<uint32_t> now{0};
    static inline std::atomic<uint32_t> step{0};
    static uint32_t read() { return now.fetch_add(step.load()) + step.load(); }
};

} // namespace socktest
