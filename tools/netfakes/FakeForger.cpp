#include "tools/netfakes/FakeForger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace netfakes {

namespace {

void put(std::vector<uint8_t>& r, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        r[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// A status record as the box host or a cabinet would send it.
std::vector<uint8_t> status(uint32_t type, uint8_t seat, char group, uint32_t value,
                            const char* magic = "TVBQ")
{
    std::vector<uint8_t> r(1024, 0);
    std::memcpy(r.data(), magic, 4);
    put(r, 4, type);
    put(r, 12, uint32_t(std::time(nullptr)));
    put(r, 32, 1);
    r[42] = seat;
    r[43] = uint8_t(group);
    put(r, 44, value);
    return r;
}

std::vector<uint8_t> login(uint32_t seat)
{
    std::vector<uint8_t> p(1488, 0);
    put(p, 0, 0x20000002u);
    put(p, 4, 1032);
    put(p, 16 + 1024, seat);
    put(p, 16 + 1028, 0xFFFFFFFFu);
    return p;
}

} // namespace

int runForgerMode(int argc, char** argv)
{
    in_addr target{};
    if (argc < 2 || inet_pton(AF_INET, argv[1], &target) != 1) {
        std::fprintf(stderr, "netfakes: forger TARGET [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto to = [&](uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr = target;
        return a;
    };
    std::vector<std::vector<uint8_t>> records = {
        status(16, 0xFF, 'Z', 0),     // the box's alive record
        status(7, 0xFF, 'Z', 6001),   // the box's deny
        status(15, 0xFF, 'Z', 0),     // a box announce
        status(9, 2, 'A', 1),         // the partner's match-mode request
        status(4, 2, 'A', 0, "TVBX"), // a relayed pair search of a foreign magic
        status(16, 2, 'A', 0),        // the partner's alive record
    };
    std::vector<uint8_t> shortRecord = status(15, 0xFF, 'Z', 0);
    shortRecord.pop_back();
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const sockaddr_in status = to(13346);
        const sockaddr_in match = to(12222);
        for (const std::vector<uint8_t>& r : records)
            sent += ::sendto(fd, r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&status),
                             sizeof status)
                    > 0;
        sent += ::sendto(fd, shortRecord.data(), shortRecord.size(), 0,
                         reinterpret_cast<const sockaddr*>(&status), sizeof status)
                > 0;
        for (uint32_t seat : {0u, 1u}) {
            const std::vector<uint8_t> p = login(seat);
            sent += ::sendto(fd, p.data(), p.size(), 0, reinterpret_cast<const sockaddr*>(&match),
                             sizeof match)
                    > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("forged %d\n", sent);
    std::fflush(stdout);
    ::close(fd);
    return 0;
}

} // namespace netfakes
