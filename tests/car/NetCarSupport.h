#pragma once
// What the versus-car tests share: a game session with the in-shop match interface (or, put in
// its place, the online one with a key and the two ids as a matching leaves them), and a UDP
// client on loopback (receive socket bound to port 0 of an address, the peer host its own
// receive port unless told otherwise), read by hand with pollOnce or by its watch job on a job
// queue of one worker.
#include "app/cJobThread.h"
#include "car/pktVehicleTolva.h"
#include "net/Torv_UDP_Match.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace net_car_support {

// The session singleton for the test's lifetime, seat and opponent as given.
class Session
{
public:
    explicit Session(int32_t seat = 0, bool opponent = true,
                     cGameSession::SESSION_MODE mode = cGameSession::SESSION_MODE_STORE_VERSUS)
    {
        session.setSeat(seat);
        session.setMode(mode);
        if (opponent)
            session.setOpponent(new car_harness::TestCharacter(car_harness::kOTHER_CAR));
        session.setMatchInterface(&match);
        cGameSession::_pInstance = &session;
    }
    ~Session()
    {
        session.setMatchInterface(nullptr);
        session.setRace(nullptr);
        cGameSession::_pInstance = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    cGameSession session;
    cMatchInterfaceStoreNet match;
};

// The online match interface of a matched battle, in the session while it lives: its UDP side with
// the two ids and, when keyed, the match's key. Declare it before the Client: the interface's
// destruction deletes the UDP client that is current then.
class OnlineMatch
{
public:
    static constexpr unsigned char kKEY[16] = {0x3A, 0x91, 0x0C, 0x55, 0xE2, 0x17, 0x6B, 0xD4,
                                               0x08, 0x7F, 0xA3, 0x40, 0x19, 0xC6, 0x2E, 0x8D};

    OnlineMatch(Session& s, uint32_t own, uint32_t peer, bool keyed = true) : session(s)
    {
        match.pUdp = new Torv_UDP_Match;
        match.pUdp->nOwnId = own;
        match.pUdp->nPeerId = peer;
        if (keyed)
            match.pUdp->setKey(kKEY);
        session.session.setMatchInterface(&match);
    }
    ~OnlineMatch() { session.session.setMatchInterface(&session.match); }
    OnlineMatch(const OnlineMatch&) = delete;
    OnlineMatch& operator=(const OnlineMatch&) = delete;

    Session& session;
    cMatchInterfaceQuarnet match;
};

// The UDP client singleton on loopback.
class Client
{
public:
    // withJob: the watch job runs on a queue of its own; otherwise the test polls.
    explicit Client(bool withJob, uint32_t bindAddress = cHostEntry::kLOOPBACK)
    {
        if (withJob) {
            queue = std::make_unique<cJobThread>();
            queue->initialize(1);
            cJobThread::_pInstance = queue.get();
        }
        client = new cUDPClient;
        cUDPClient::_pInstance = client;
        client->initialize();
        client->nBindAddress = bindAddress;
        cHostEntry any;
        any.set(bindAddress, 0);
        created = client->create(any, any);
        cHostEntry self;
        self.set(cHostEntry::kLOOPBACK, client->receivePort());
        client->setPeerHost(self);
    }
    ~Client()
    {
        client->destroy();
        delete client;
        cUDPClient::_pInstance = nullptr;
        if (queue) {
            cJobThread::_pInstance = nullptr;
            queue.reset();
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    uint16_t port() const { return client->receivePort(); }
    // Reads every waiting datagram; how many.
    int drain()
    {
        int n = 0;
        while (client->pollOnce())
            ++n;
        return n;
    }

    std::unique_ptr<cJobThread> queue;
    cUDPClient* client = nullptr;
    int created = 0;
};

// A socket that sends datagrams to a port of 127.0.0.1, from an address of its own.
class Sender
{
public:
    explicit Sender(uint32_t from = cHostEntry::kLOOPBACK)
    {
        socket.open();
        socket.bindTo(0, from);
    }
    long send(uint16_t port, const void* bytes, long length)
    {
        cHostEntry to;
        to.set(cHostEntry::kLOOPBACK, port);
        return socket.sendTo(to, bytes, length);
    }
    cUDPSocket socket;
};

// Waits up to limitMs for a condition, polling every millisecond.
inline bool waitFor(const std::function<bool()>& done, int limitMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A versus packet's fields for a car at x, y, z with the given race time and sender.
inline pktVehicleTolva frameAt(int32_t raceTime, float x, float y, float z, uint32_t sender = 1)
{
    pktVehicleTolva p;
    p.sender = sender;
    p.raceTime = raceTime;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    return p;
}

inline std::vector<uint8_t> bytesOf(const pktVehicleTolva& p)
{
    std::vector<uint8_t> out(pktVehicleTolva::kSIZE);
    writeVehicleTolva(p, out.data());
    return out;
}

} // namespace net_car_support
