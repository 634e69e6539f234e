#pragma once
// The in-shop monitor of a shop with a box host: finds the box by broadcast, pairs with the
// other seat of its group through the box's relay, keeps box and pair alive, runs the in-shop
// match server on the primary seat while either cabinet is matching, and carries the live-cast
// handshake. One job on the job queue receives and sends; the game thread's sends share its
// socket under the monitor's mutex.
//
// Records are taken only whole (1024 bytes). Once the box is known its records and the pair
// searches it relays count only from its address; once paired, the pair's records only from
// the pair's address.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/cJobDesc.h"
#include "net/cHostEntry.h"
#include "net/cStoreMonitor.h"

class cStoreMatchServer;
class cUDPSocket;

class cStoreServerMonitor : public cStoreMonitor
{
public:
    static constexpr uint16_t kPORT = sHostStatus::kPORT;
    static constexpr int32_t kCYCLE_MS = 500;
    static constexpr int32_t kMATCH_CYCLE_MS = 10;
    static constexpr int64_t kSILENCE_S = 20;
    static constexpr int64_t kBOX_SEARCH_S = 30;
    static constexpr uint32_t kLATE_LOOP_MS = 2000; // a watch loop this late is logged
    static constexpr uint32_t kALIVE_TO_LINK = 10;

    cJobDesc watchJob;
    cUDPSocket* pSocket = nullptr;
    uint16_t usPort = kPORT;
    std::atomic<int32_t> nCycle{kCYCLE_MS};
    int64_t nBoxTimeOffset = 0;
    int64_t nPairTimeOffset = 0;
    uint32_t nAliveCount = 0;
    sHostStatus ownHost;
    sHostStatus pairHost;
    sHostStatus boxHost;
    std::atomic<bool> bPrimarySeat{false};
    int64_t nBoxSearchStart = 0;
    cStoreMatchServer* pMatchServer = nullptr;
    std::atomic<bool> bMatchServerRunning{false};
    uint32_t nMatchModeFlags = 0;
    // Where the socket binds and what the own record says, host order; 0: any, and the eth0
    // address. Set before initialize (tests run several monitors on one host).
    uint32_t nBindAddress = 0;
    // The match server's port; tests move it.
    uint16_t usMatchPort = 12222;
    // The broadcast destination, host order; 0 when the shop network is not set.
    uint32_t nBroadcast = 0;

    cStoreServerMonitor();
    ~cStoreServerMonitor() override;

    // Nothing when the in-shop monitor is not enabled in the settings; else the own record,
    // state 1, the socket bound to usPort and the job queued. 1 when started.
    int initialize() override;
    // Stops the job and waits for it (at most 11 polls 500 ms apart).
    void terminate() override;
    // Terminates, shuts down and deletes the match server, deletes the socket.
    void destroy() override;
    void forceStandAloneMode() override;
    bool isPrimarySeat() override;
    void setEnableStoreMatchMode(bool on) override;
    const sHostStatus* getOwnHost() override { return &ownHost; }
    const sHostStatus* getPairHost() override { return &pairHost; }
    const sHostStatus* getBoxHost() override { return &boxHost; }
    uint32_t getOwnAddress() override;
    uint32_t getPairAddress() override;
    void requestLiveCasting(const cNetLiveRaceInfo& info) override;
    void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) override;

    // Opens the socket and prepares the records without queueing the job; initialize's first
    // half, for tests that step pass() themselves. 1 when ready.
    int prepare();
    // One pass of the job's loop without its sleep: drains records, runs the match server,
    // searches, checks and sends.
    virtual void pass();
    // One received datagram.
    virtual void processPacket(const cHostEntry& sender, const void* data, long length);

    // The monitor's seconds: the network clock's, so that tests can step them.
    static int64_t seconds();
    // The time of day the records carry: the wall clock at the first call, moved on by the
    // network clock, so that a stepped clock moves both.
    static uint32_t timeOfDay();
    // "a.b.c.d/n": the broadcast address of a network without host bits, the address itself
    // otherwise; 0 for anything else. *broadcast tells which.
    static uint32_t broadcastOf(const char* network, bool* broadcast);

protected:
    static int32_t monitorThread(cJobDesc* job);
    int startJob();
    // Every datagram waiting on the socket to processPacket, the socket taken under the mutex
    // for each read and the packet handled outside it. False without a socket.
    bool receivePackets();
    void send(const sHostStatus& record, uint32_t address, uint16_t port);
    void sendOwn(uint32_t type, uint32_t value, uint32_t address);
    void onAlive(const cHostEntry& sender, const sHostStatus& record);
    void checkHostAlive();
    void onMatchMode(uint32_t value);
    void onLiveCastRequest(const cHostEntry& sender, const sHostStatus& record);
    void onLiveCastCtrl(uint32_t code);
    void startMatchServer(int32_t starter);
    void stopMatchServer();
    void deleteMatchServer();
    void resetBox();
    void resetPair();
    bool fromBox(const cHostEntry& sender) const;
    bool fromPair(const cHostEntry& sender) const;
    bool linked() const { return nLinkState.load() == LINK_LINKED; }
    bool standalone() const { return ownHost.cGroup == 'Z'; }

    // Guards the socket's sends, the records and the match server between the job and the
    // game thread.
    std::recursive_mutex _mutex;
    int32_t _nPassCount = 0;
    bool _bJobStarted = false;
    bool _bNoNetworkLogged = false;
};
