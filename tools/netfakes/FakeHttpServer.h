#pragma once
// A stand-in for the web servers the cabinet GETs from (the car database's pages), on 127.0.0.1.
// It answers each request target (path and query, exactly as sent) with the body set for it, and
// anything else with 404. Plain POSIX sockets on a thread of its own, nothing of the cabinet's
// network code, so that a fault made alike on both sides cannot pass.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netfakes {

class FakeHttpServer
{
public:
    FakeHttpServer() = default;
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Listens at `port` (0: any free one) and starts serving, one connection after another.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return _port; }

    // The 200 reply to a target ("/a/b.php?x=1").
    void setPage(const std::string& target, const std::string& body);
    // The whole reply, status line and headers included, sent as it stands for a target.
    void setRawReply(const std::string& target, const std::string& reply);
    // The next `count` requests, whatever their target, are answered with 503.
    void failNext(int count) { _failNext.store(count); }

    // The request targets received, in order (failed ones too).
    std::vector<std::string> requests() const;

private:
    void run();
    void serve(int fd);

    int _fd = -1;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<int> _failNext{0};
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _replies; // target -> whole reply
    std::vector<std::string> _requests;
};

} // namespace netfakes
