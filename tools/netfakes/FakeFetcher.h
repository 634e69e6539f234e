#pragma once
// A stand-in for the shop's download fetcher: a UDP port that answers each one-byte poll with
// its current transfer report (or with nothing while silent). Plain POSIX sockets on a thread of
// its own, nothing of the cabinet's network code.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace netfakes {

class FakeFetcher
{
public:
    FakeFetcher() = default;
    ~FakeFetcher();
    FakeFetcher(const FakeFetcher&) = delete;
    FakeFetcher& operator=(const FakeFetcher&) = delete;

    // Binds every local address at `port` (0: any free one) and starts answering.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return _port; }

    // The datagram each poll is answered with.
    void setReport(const std::vector<uint8_t>& report);
    // While silent, polls are counted and not answered.
    void setSilent(bool silent) { _silent.store(silent); }
    // Polls received, and the sender of the last (IPv4, host byte order).
    int polls() const { return _polls.load(); }
    uint32_t lastSender() const { return _lastSender.load(); }
    uint16_t lastSenderPort() const { return _lastSenderPort.load(); }

    // A transfer report of 44 bytes, big-endian: kind, total size, amount received, deadline
    // (seconds since 1970) and transfer state; the other fields count up from 0x01020304.
    static std::vector<uint8_t> makeReport(uint8_t kind, uint32_t total, uint32_t received,
                                           uint32_t deadline, uint8_t state);

private:
    void run();

    int _fd = -1;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _silent{false};
    std::atomic<int> _polls{0};
    std::atomic<uint32_t> _lastSender{0};
    std::atomic<uint16_t> _lastSenderPort{0};
    std::mutex _mutex;
    std::vector<uint8_t> _report = {0};
};

// The program mode "fetcher PORT TOTAL RECEIVED DEADLINE STATE": answers polls until killed.
int runFetcherMode(int argc, char** argv);

} // namespace netfakes
