#include "tools/netfakes/FakeHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netfakes {

namespace {

// A request head beyond this is no request of the cabinet's; the connection is dropped.
constexpr size_t kMAX_REQUEST_BYTES = 8192;
constexpr int kREAD_LIMIT_MS = 2000;

void sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

std::string okReply(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

FakeHttpServer::~FakeHttpServer()
{
    stop();
}

bool FakeHttpServer::start(uint16_t port)
{
    stop();
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(_fd, 16) != 0
        || getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(_fd);
        _fd = -1;
        return false;
    }
    _port = ntohs(address.sin_port);
    _stop.store(false);
    _thread = std::thread(&FakeHttpServer::run, this);
    return true;
}

void FakeHttpServer::stop()
{
    _stop.store(true);
    if (_thread.joinable())
        _thread.join();
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _port = 0;
}

void FakeHttpServer::setPage(const std::string& target, const std::string& body)
{
    setRawReply(target, okReply(body));
}

void FakeHttpServer::setRawReply(const std::string& target, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _replies[target] = reply;
}

std::vector<std::string> FakeHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void FakeHttpServer::run()
{
    while (!_stop.load()) {
        pollfd entry = {_fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void FakeHttpServer::serve(int fd)
{
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd entry = {fd, POLLIN, 0};
        if (head.size() > kMAX_REQUEST_BYTES || ::poll(&entry, 1, kREAD_LIMIT_MS) <= 0)
            return;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, size_t(n));
    }
    // "GET <target> HTTP/1.x"
    const size_t start = head.find(' ');
    const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos)
        return;
    const std::string target = head.substr(start + 1, end - start - 1);
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(target);
        const auto found = _replies.find(target);
        if (found != _replies.end())
            reply = found->second;
    }
    int failing = _failNext.load();
    while (failing > 0 && !_failNext.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0)
        reply = "HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
    else if (reply.empty())
        reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    sendAll(fd, reply);
}

} // namespace netfakes
