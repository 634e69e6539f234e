#include "tools/netfakes/FakeFetcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace netfakes {

namespace {

void putBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

FakeFetcher::~FakeFetcher()
{
    stop();
}

bool FakeFetcher::start(uint16_t port)
{
    stop();
    _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (_fd < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY); // broadcasts arrive at the subnet's address
    socklen_t length = sizeof address;
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(_fd);
        _fd = -1;
        return false;
    }
    _port = ntohs(address.sin_port);
    _stop.store(false);
    _thread = std::thread(&FakeFetcher::run, this);
    return true;
}

void FakeFetcher::stop()
{
    _stop.store(true);
    if (_thread.joinable())
        _thread.join();
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _port = 0;
}

void FakeFetcher::setReport(const std::vector<uint8_t>& report)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _report = report;
}

void FakeFetcher::run()
{
    while (!_stop.load()) {
        pollfd entry = {_fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        uint8_t buffer[512];
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        const ssize_t count =
            ::recvfrom(_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (count != 1 || buffer[0] != 1)
            continue;
        _lastSender.store(ntohl(from.sin_addr.s_addr));
        _lastSenderPort.store(ntohs(from.sin_port));
        _polls.fetch_add(1);
        if (_silent.load())
            continue;
        std::vector<uint8_t> report;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            report = _report;
        }
        ::sendto(_fd, report.data(), report.size(), MSG_NOSIGNAL,
                 reinterpret_cast<sockaddr*>(&from), length);
    }
}

std::vector<uint8_t> FakeFetcher::makeReport(uint8_t kind, uint32_t total, uint32_t received,
                                             uint32_t deadline, uint8_t state)
{
    std::vector<uint8_t> out(44, 0);
    out[0] = kind;
    putBigEndian(out, 1, 0x01020304u);
    putBigEndian(out, 5, 0x05060708u);
    putBigEndian(out, 9, total);
    putBigEndian(out, 13, 0xFFFFFFFFu); // not read by the cabinet
    putBigEndian(out, 17, received);
    for (int i = 0; i < 4; ++i)
        putBigEndian(out, 21 + size_t(4 * i), 0x11111111u * uint32_t(i + 1));
    putBigEndian(out, 37, deadline);
    out[41] = 0x5A;
    out[42] = state;
    return out;
}

int runFetcherMode(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: fetcher PORT TOTAL RECEIVED DEADLINE STATE\n");
        return 2;
    }
    FakeFetcher fetcher;
    if (!fetcher.start(uint16_t(std::atoi(argv[1])))) {
        std::fprintf(stderr, "fetcher: cannot bind\n");
        return 1;
    }
    fetcher.setReport(FakeFetcher::makeReport(1, uint32_t(std::strtoul(argv[2], nullptr, 10)),
                                              uint32_t(std::strtoul(argv[3], nullptr, 10)),
                                              uint32_t(std::strtoul(argv[4], nullptr, 10)),
                                              uint8_t(std::atoi(argv[5]))));
    std::printf("listening %u\n", fetcher.port());
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace netfakes
