#include "tools/netfakes/FakeShutdownAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace netfakes {

namespace {

bool waitReadable(int fd, int ms)
{
    pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

} // namespace

FakeShutdownAgent::~FakeShutdownAgent()
{
    closeAll();
}

bool FakeShutdownAgent::listen(uint16_t port)
{
    closeAll();
    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listen < 0)
        return false;
    const int on = 1;
    setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(_listen, 4) != 0
        || getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeAll();
        return false;
    }
    _port = ntohs(address.sin_port);
    return true;
}

bool FakeShutdownAgent::accept(int ms)
{
    if (_listen < 0 || !waitReadable(_listen, ms))
        return false;
    _conn = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return _conn >= 0;
}

bool FakeShutdownAgent::sendBytes(const void* data, int length)
{
    return _conn >= 0 && ::send(_conn, data, size_t(length), MSG_NOSIGNAL) == length;
}

bool FakeShutdownAgent::sendRequest()
{
    const unsigned char request[4] = {0x01, 0x00, 0x00, 0xFF};
    return sendBytes(request, 4);
}

bool FakeShutdownAgent::readAnswer(uint32_t* answer, int ms)
{
    unsigned char bytes[4];
    int have = 0;
    while (have < 4) {
        if (_conn < 0 || !waitReadable(_conn, ms))
            return false;
        const ssize_t count = ::recv(_conn, bytes + have, size_t(4 - have), 0);
        if (count <= 0)
            return false;
        have += int(count);
    }
    *answer = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
              | uint32_t(bytes[3]) << 24;
    return true;
}

bool FakeShutdownAgent::peerClosed(int ms)
{
    if (_conn < 0 || !waitReadable(_conn, ms))
        return false;
    char byte = 0;
    return ::recv(_conn, &byte, 1, MSG_DONTWAIT) == 0;
}

void FakeShutdownAgent::closeConnection()
{
    if (_conn >= 0)
        ::close(_conn);
    _conn = -1;
}

void FakeShutdownAgent::closeAll()
{
    closeConnection();
    if (_listen >= 0)
        ::close(_listen);
    _listen = -1;
    _port = 0;
}

int runShutdownAgentMode(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: shutdown-agent PORT [WAIT_MS]\n");
        return 2;
    }
    const int wait = argc > 2 ? std::atoi(argv[2]) : 60000;
    FakeShutdownAgent agent;
    if (!agent.listen(uint16_t(std::atoi(argv[1])))) {
        std::fprintf(stderr, "shutdown-agent: cannot listen\n");
        return 1;
    }
    std::printf("listening %u\n", agent.port());
    std::fflush(stdout);
    uint32_t answer = 0;
    if (!agent.accept(wait) || !agent.sendRequest() || !agent.readAnswer(&answer, wait)) {
        std::fprintf(stderr, "shutdown-agent: no answer\n");
        return 1;
    }
    std::printf("answer %08x\n", answer);
    return 0;
}

} // namespace netfakes
