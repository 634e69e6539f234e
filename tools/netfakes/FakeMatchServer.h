#pragma once
// A stand-in for the match server of online battles, on 127.0.0.1 or a given address, for the network tests. TCP:
// the certification (a 72-byte certificate, the 48-byte record, then AES-128 ECB blocks, as the
// database fake), the login result with a UDP id, the entry, offers that pair two entered
// cabinets with each other's address and ports, the match decision with a fresh 16-byte key,
// then "both ready", the course and the race start. UDP: answers to the port registrations
// (the bits of the word at byte 18), pings echoed with the server's own clock in the stamp.
// Its cryptography is OpenSSL's, never the cabinet's net/ code.
//
// Instead of a second cabinet a phantom opponent can be offered: a UDP socket of the fake that
// answers the trace probes of hole punching and the direct-path test (or stays silent).
//
// One thread serves everything with poll(); the log is for the tests.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/netfakes/FakeDbServer.h"

namespace netfakes {

struct MatchFakeOptions
{
    DbKeySet keys;
    int keyRecord = 2;
    uint16_t tcpPort = 0; // 0: any free port
    uint16_t udpSendPort = 0;
    uint16_t udpRecvPort = 0;
    // Where every socket of the fake listens (host order); the shop's tests give a bridge's.
    uint32_t bindAddress = 0x7F000001u;
    // The server clock: the monotonic milliseconds plus this.
    int32_t clockOffsetMs = 0;
    // The entry's answer (2 accepts).
    uint16_t entryReply = 2;
    // Match decided with new addresses (type 11) instead of type 12.
    bool newAddresses = false;
    // The first offer is withdrawn (15) once its Offer_OK came, and offered again.
    bool withdrawOffer = false;
    // A second offer is sent once the first Offer_OK came (the cabinet waits for the decision).
    bool reoffer = false;
    // The n-th reply of each connection (from 1) and all after it are never sent; 0: off.
    uint32_t stallAfter = 0;
    // The entry is answered with a reply of this type (25 or more: no size); 0: off.
    uint16_t badReplyType = 0;
    // Each reply goes out in two writes split inside its first block.
    bool splitReplies = false;
    // The connection is closed right after the entry was accepted.
    bool closeAfterEntry = false;
    // A phantom opponent instead of a second cabinet; silent: it answers nothing.
    bool phantom = false;
    bool phantomSilent = false;
    // Decision: the index given to the first cabinet (the second gets the other).
    uint8_t firstPlayerIndex = 0;
    uint8_t rivalByte = 0x5A;
    int8_t tuning[4] = {3, -2, 7, -5};
    // The race start: the server clock at the last Game plus this.
    uint32_t startDelayMs = 9000;
    // Prints a line per event on standard output (the program mode).
    bool verbose = false;
};

// One connection as the fake saw it.
struct MatchFakeCabinet
{
    uint32_t udpId = 0;
    bool certified = false;
    bool entered = false;
    uint32_t playerId = 0;
    uint32_t placeId = 0;
    uint8_t region = 0;
    std::string shopName;
    std::string shopNickname;
    std::vector<uint16_t> offerOk; // rtt, loss, registration of each Offer_OK
    uint32_t offersSent = 0;
    uint32_t matchOk = 0;
    uint32_t leaves = 0;
    bool closed = false;
    uint16_t recvPort = 0; // the receive socket's address and port, from its registration
    uint32_t recvAddress = 0x7F000001u;
    uint32_t registrations = 0;
    uint32_t registeredBits = 0; // bit 0 the send socket, bit 1 the receive socket
    uint32_t pings = 0;
};

class FakeMatchServer
{
public:
    explicit FakeMatchServer(MatchFakeOptions options);
    ~FakeMatchServer();
    FakeMatchServer(const FakeMatchServer&) = delete;
    FakeMatchServer& operator=(const FakeMatchServer&) = delete;

    bool start();
    void stop();
    uint16_t tcpPort() const { return tcpBound; }
    uint16_t udpSendPort() const { return sendBound; }
    uint16_t udpRecvPort() const { return recvBound; }
    // The 16-byte key of the last decision.
    std::vector<uint8_t> lastKey() const;
    std::vector<MatchFakeCabinet> cabinets() const;
    // Trace probes the phantom answered.
    uint32_t phantomAnswers() const { return phantomAnswered.load(); }
    // The server clock.
    uint32_t clock() const;

private:
    struct Connection;
    void serve();
    void accept();
    void readTcp(size_t index);
    void handleMessage(size_t index, const uint8_t* message, uint32_t size);
    void sendReply(size_t index, std::vector<uint8_t> plain);
    void offer(size_t to, size_t other);
    void decide();
    void readUdp(int fd);
    void readPhantom();
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t peerOf(size_t index) const;
    bool allEntered() const;

    MatchFakeOptions options;
    mutable std::mutex lock;
    std::vector<Connection*> connections;
    std::vector<MatchFakeCabinet> seen;
    uint8_t key[16] = {};
    int listenFd = -1, sendFd = -1, recvFd = -1, phantomFd = -1;
    uint16_t tcpBound = 0, sendBound = 0, recvBound = 0, phantomPort = 0;
    std::atomic<uint32_t> phantomAnswered{0};
    std::atomic<bool> stopping{false};
    bool decided = false;
    bool withdrawn = false;
    bool reoffered = false;
    std::thread thread;
};

// `netfakes matchserver --keys FILE [options]`: prints "ports TCP SEND RECV" once listening and
// serves until killed.
int runMatchServerMode(int argc, char** argv);

} // namespace netfakes
