#pragma once
// The watchers of the matching's own UDP traffic: ping (round trip and clock offset to the
// match server), trace (answers the peer's requests, queues the replies), hole punching (opens
// the direct path to the opponent), the direct-path test (a burst of 35 probes with halving
// spacing), and the port registration's replies. Each takes only datagrams of exactly its size
// from the peer's or the server's address; onReceive runs on the watch thread under the client's
// watch mutex, the senders on the matching job, and what both touch is atomic.
//
// Trace packet (48 bytes, "TR"): header, u32 send time, u32 echo time (-1 in a request), u32
// turn-around time (-1 in a request), u32 arrival time of a reply, then for direct-path probes
// u16 the probe interval and u16 the probes left in the round; zero to the end.
#include <atomic>
#include <cstdint>

#include "net/cHostEntry.h"
#include "net/cUDPClient.h"

struct sTracePacket
{
    static constexpr long kBYTES = 48;
    static constexpr long kSEND_TIME = 16;
    static constexpr long kECHO_TIME = 20;
    static constexpr long kTURN_TIME = 24;
    static constexpr long kARRIVAL_TIME = 28;
    static constexpr long kINTERVAL = 32;
    static constexpr long kLEFT = 34;
    static constexpr uint32_t kNONE = 0xFFFFFFFFu;

    // A request: send time = now, echo and turn-around -1, stamp -1.
    static void makeRequest(uint8_t out[kBYTES], uint32_t now);
    // The answer to a request in place: echo, turn-around and stamp `now` (hole punching), ids
    // swapped.
    static void answer(uint8_t packet[kBYTES], uint32_t now);
};

// Base of this file's watchers: the size and sender checks, a count of what was refused.
class cUDPMatchWatcher : public cUDPWatcher
{
public:
    std::atomic<uint32_t> nRefused{0};

    cUDPMatchWatcher(uint16_t tag, int32_t size) : cUDPWatcher(tag, size) {}

protected:
    // Exactly nDataSize bytes, the size field too, from the peer's or the server's address.
    bool acceptable() const;
};

class cUDPPingWatcher : public cUDPMatchWatcher
{
public:
    static constexpr long kBYTES = 32;
    std::atomic<int32_t> nMinRtt{100000};
    std::atomic<int32_t> nClockOffset{0};
    cHostEntry target; // set before it is registered
    std::atomic<uint32_t> nCount{0};
    std::atomic<int32_t> nRttSum{0};

    // target: a copy of the client's peer host.
    cUDPPingWatcher();
    // A ping to the target through the client's send (encoded by the current match interface).
    long send();
    // Takes a server's echo: round trip and clock offset. Consumed.
    bool onReceive(const void* packet) override;
};

class cUDPTraceWatcher : public cUDPMatchWatcher
{
public:
    cUDPTraceWatcher() : cUDPMatchWatcher(cUDPClient::kTAG_TRACE, int32_t(sTracePacket::kBYTES)) {}
    // A trace request to the peer host (encoded).
    long send();
    // Decodes; answers a request (consumed), queues a reply with its arrival time.
    bool onReceive(const void* packet) override;
};

class cUDPHolePunchingWatcher : public cUDPMatchWatcher
{
public:
    std::atomic<bool> bPunched{false};
    std::atomic<uint32_t> nSendCount{0};

    cUDPHolePunchingWatcher()
        : cUDPMatchWatcher(cUDPClient::kTAG_TRACE, int32_t(sTracePacket::kBYTES))
    {
    }
    // One probe: the 1st, 17th, 33rd ... to `host` from the receive socket, the others through
    // send to the peer host.
    void holePunching(const cHostEntry* host);
    // Answers a request, notes a reply as the path open. Consumed.
    bool onReceive(const void* packet) override;
};

class cP2PConditionTestWatcher : public cUDPMatchWatcher
{
public:
    uint32_t nMinInterval = 64;
    uint32_t nLastSend = 0;
    int32_t nPerRound = 5;
    uint32_t nInterval = 256;
    int32_t nLeftInRound = 5;
    std::atomic<uint32_t> nSent{0};
    std::atomic<uint32_t> nReceived{0};
    std::atomic<uint32_t> nRttSum{0};
    uint32_t nStartTime;
    std::atomic<bool> bSendDone{false};
    std::atomic<bool> bComplete{false};
    uint32_t nTimeout = 400;

    // The start time is the clock now.
    cP2PConditionTestWatcher();
    // The next probe when its interval has passed; nothing once all were sent.
    void sendTrace();
    // Sending done, and every reply in or 400 ms since the last probe.
    bool isComplete() const;
    // Answers the peer's requests; counts replies to probes sent since the start. Consumed.
    bool onReceive(const void* packet) override;
};

// The match server's answers to the port registrations (24 bytes, "PR"), queued for the
// matching; only from the server's address.
class cUDPRegistrationWatcher : public cUDPMatchWatcher
{
public:
    cUDPRegistrationWatcher()
        : cUDPMatchWatcher(cUDPClient::kTAG_REGISTRATION, int32_t(cUDPClient::kREGISTRATION_BYTES))
    {
    }
    bool onReceive(const void* packet) override;
};
