#pragma once
// The program's one UDP endpoint for real-time traffic between two cabinets: car-state packets
// in a versus race, the live-cast feed, the matching's own packets. It owns two sockets, an
// unbound one every ordinary send leaves from and one bound to the receive port, and a watch job
// on the job queue that reads the receive socket and hands each datagram to the watcher
// registered for its 16-bit tag. Watchers fill their rings on the watch thread; game code takes
// the packets out on its own thread.
//
//     cUDPClient::_pInstance = new cUDPClient;
//     cUDPClient::_pInstance->initialize();
//     cUDPClient::_pInstance->create(peer, peer);      // peer's port is also the receive port
//     cUDPClient::_pInstance->addWatcher(&watcher);     // null: the tag is taken
//     ...
//     cUDPClient::_pInstance->removeWatcher(&watcher);  // before the watcher is deleted
//     cUDPClient::_pInstance->destroy();
//
// Lock order: the watch mutex is the only lock taken here; a ring's own mutex is taken inside
// it (a watcher's notify), never the other way round.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "app/base/tSingletonSupport.h"
#include "app/cJobDesc.h"
#include "net/cHostEntry.h"

class cRingQueueBuffer;
class cUDPSocket;

// The 16 bytes every real-time packet begins with, little-endian on the wire.
struct UDP_HEADER
{
    uint16_t tag;
    uint16_t size;
    uint32_t stamp;    // the sender client's clock minus its time base, written by send
    uint32_t sender;   // ids written by the match interface's encodePacket
    uint32_t receiver;

    static constexpr long kBYTES = 16;
    static constexpr long kTAG = 0;
    static constexpr long kSIZE = 2;
    static constexpr long kSTAMP = 4;
    static constexpr long kSENDER = 8;
    static constexpr long kRECEIVER = 12;
};

// What the watch job hands a watcher: this record, then the datagram's bytes.
struct sUDPReceiveRecord
{
    uint32_t address; // sender IPv4 address, network order
    uint32_t port;    // sender port, network order, zero-extended
    uint32_t size;    // the datagram's own size field (u16 at offset 2)
    uint32_t clock;   // client clock at reception
};
static_assert(sizeof(sUDPReceiveRecord) == 16);

// A watcher that keeps the newest packet of its tag. Derived classes judge each packet in
// onReceive; it runs on the watch thread, under the client's watch mutex.
class cUDPNotifier
{
public:
    uint16_t nTag;
    int32_t nDataSize;
    std::atomic<uint32_t> nLastStamp{0};

    cUDPNotifier(uint16_t tag, int32_t dataSize);
    cUDPNotifier(const cUDPNotifier&) = delete;
    cUDPNotifier& operator=(const cUDPNotifier&) = delete;
    virtual ~cUDPNotifier();

    // Allocates the storage; called by addWatcher under the watch mutex.
    virtual void init();
    // The watch job's call with the receive record and the datagram's byte count (without the
    // record). Returns the packet's time-stamp field (0 for a datagram shorter than its header).
    virtual uint32_t notify(const void* record, long length);
    // True when the packet was consumed (or refused) and is not to be kept.
    virtual bool onReceive(const void* packet);
    // The newest packet into dst (nDataSize bytes); false when none waits.
    virtual bool getData(void* dst);

protected:
    // What onReceive may read of the datagram being offered.
    const sUDPReceiveRecord& currentRecord() const { return _current; }
    long currentLength() const { return _nCurrentLength; }

private:
    std::mutex _mutex; // guards _pData and _bHasData between the two threads
    uint8_t* _pData = nullptr;
    bool _bHasData = false;
    sUDPReceiveRecord _current = {};
    long _nCurrentLength = 0;

    friend class cUDPWatcher;
};

// A watcher that queues its packets in a ring of nQueueDepth slots of nDataSize bytes; a full
// ring overwrites its oldest packet, a packet longer than a slot is not queued.
class cUDPWatcher : public cUDPNotifier
{
public:
    static constexpr int32_t kQUEUE_DEPTH = 64;

    cRingQueueBuffer* pQueue = nullptr;
    int32_t nQueueDepth = kQUEUE_DEPTH;
    std::atomic<uint32_t> nLastReceiveTime{0};
    // Packets put into the ring since construction (counted once they are in it).
    std::atomic<uint32_t> nQueuedCount{0};

    cUDPWatcher(uint16_t tag, int32_t dataSize);
    ~cUDPWatcher() override;

    void init() override;
    uint32_t notify(const void* record, long length) override;
    // Pops the oldest packet; false when the ring is empty or was never made.
    bool getData(void* dst) override;
    // Copies the oldest packet without taking it.
    bool peekData(void* dst);
};

class cUDPClient : public tSingletonSupport<cUDPClient>
{
public:
    // The largest datagram the watch job reads (an Ethernet frame's UDP payload).
    static constexpr long kMAX_DATAGRAM = 1472;
    static constexpr int32_t kPOLL_INTERVAL_MS = 5;
    // The matching's own packets.
    static constexpr uint16_t kTAG_KEEP_ALIVE = 0x4B41;  // "AK", 16 bytes
    static constexpr uint16_t kTAG_PING = 0x5047;        // "PG", 32 bytes
    static constexpr uint16_t kTAG_REGISTRATION = 0x5052; // "PR", 24 bytes
    static constexpr uint16_t kTAG_TRACE = 0x5452;       // "TR", 48 bytes
    static constexpr long kFIRST_PACKET_BYTES = 32;
    static constexpr long kREGISTRATION_BYTES = 24;
    static constexpr long kREGISTRATION_KIND = 16; // u16 1 send socket, 2 receive socket
    static constexpr long kREGISTRATION_BITS = 18; // u16 in a reply: bit 0 send, bit 1 receive
    static constexpr long kREGISTRATION_TIME = 20; // u32 the clock when sent

    std::atomic<bool> bRunning{false};
    std::atomic<uint32_t> nLastRecvStamp{0};
    int32_t nPollInterval = kPOLL_INTERVAL_MS;
    cJobDesc watchJob;
    std::atomic<int32_t> nTimeBase{0};
    cHostEntry serverHost;
    cUDPSocket* pSendSocket = nullptr;
    cUDPSocket* pRecvSocket = nullptr;
    // The address the receive socket binds to, host order; 0 any. Set before create.
    uint32_t nBindAddress = 0;
    // The receive port create binds instead of its rule's (0: any free port), -1 for the rule.
    // Set before create; a client of a fixed-port peer protocol sets it.
    int32_t nReceivePortOverride = -1;
    // The matching's statistics, shared with the matching job.
    std::atomic<bool> bRegSendReplied{false}; // the send socket's registration was answered
    std::atomic<bool> bRegRecvReplied{false}; // the receive socket's registration was answered
    std::atomic<uint32_t> nRegReplyCount{0};
    std::atomic<uint32_t> nRegReplyTimeSum{0}; // their round trips, milliseconds
    std::atomic<bool> bSentSinceCheck{false};  // set by every send
    std::atomic<uint32_t> nLastSendTime{0};    // clock at the last send or keep-alive
    std::atomic<uint32_t> nKeepAliveCount{0};

    cUDPClient();
    cUDPClient(const cUDPClient&) = delete;
    cUDPClient& operator=(const cUDPClient&) = delete;
    // destroy, then the map is freed (never the watchers).
    ~cUDPClient();

    // Marks the client running, clears sockets, watchers and statistics; poll interval 5 ms.
    int initialize();
    // The receive ports without the fixed-port flag: 10000 + 16 x the seat (+ an offset).
    static constexpr uint16_t kSEAT_PORT_BASE = 10000;
    static constexpr uint16_t kSEAT_PORT_STEP = 16;

    // Copies server into the server and peer hosts and second into lastSender, opens both
    // sockets, binds the receive one to the bind address and the receive port (the server's port
    // with the machine's fixed-port flag, or without a machine; else 10000 + 16 x the seat), and
    // queues the watch job. The job queue's answer: 1 queued, 0 when there is no job queue, a socket could
    // not be opened or bound (sockets then closed).
    int create(const cHostEntry& server, const cHostEntry& second);
    // Stops and waits for the watch job, then closes and deletes both sockets.
    void destroy();
    // Stops and waits for the watch job; sockets stay open.
    void terminate();

    // Stamps the packet (offset 4: clock minus nTimeBase) and sends length bytes from the send
    // socket. The bytes sent, -1 on a socket error or a packet shorter than its header, 0 without
    // sending while the network status monitor reports the link down.
    long send(void* packet, long length, const cHostEntry* host);

    // From the receive socket, without the link check or the statistics: the bytes sent or -1.
    long receiverSend(const cHostEntry* host, const void* packet, long length);
    // A keep-alive (16 bytes, "AK") from the send socket; the bytes sent.
    long send_KeepAlive(const cHostEntry* host, uint32_t id);
    // A first packet (32 bytes, "PG", stamp 0) from the receive socket to the peer host.
    bool sendFirstPacket(uint32_t id);
    // A registration (24 bytes, "PR") of kind 1 from the send socket, or of kind 2 from the
    // receive socket, to the server host, with the clock in its last word.
    bool sendRegistrationSend(uint32_t id);
    bool sendRegistrationRecv(uint32_t id);
    // A registration of kind 2 with a zero time word from the receive socket to lastSender.
    bool sendHolePunching_SV(uint32_t id);
    // Replaces the receive socket by one bound to `port` (the watch job paused meanwhile); false
    // when it could not be bound (there is then no receive socket).
    bool rebindReceiveSocket(uint16_t port);

    // The receive port create binds: see create.
    static uint16_t receivePortFor(uint16_t serverPort);

    // Registers w under its tag and runs its init; w, or null (w untouched) when the tag is
    // taken or w is null.
    cUDPNotifier* addWatcher(cUDPNotifier* w);
    // Removes the entry of w's tag, whichever watcher it holds; false for null or an unknown tag.
    // Once it returns, the watch thread no longer calls that watcher.
    bool removeWatcher(cUDPNotifier* w);

    // The peer host: where car packets go, and the address car watchers accept them from.
    void setPeerHost(const cHostEntry& host);
    cHostEntry getPeerHost();
    // For watchers in onReceive (the watch mutex is held there): the peer host without locking.
    const cHostEntry& peerHostLocked() const { return _peerHost; }
    // The receive socket's bound port (host order), 0 when not bound.
    uint16_t receivePort() const;
    // The sender of the last datagram (the second host of create before any).
    cHostEntry getLastSender();
    void setLastSender(const cHostEntry& host);
    // For watchers in onReceive: whether a datagram's sender address is the peer's or the
    // server's.
    bool isKnownSenderLocked(uint32_t addressNetworkOrder) const;

    // The client clock in milliseconds.
    static uint32_t clock();

    // One pass of the watch job: reads one waiting datagram and dispatches it; false when none
    // was waiting.
    bool pollOnce();

private:
    static int32_t watchThread(cJobDesc* job);
    void waitWatchJob();
    void closeSockets();

    long sendRegistration(cUDPSocket* socket, const cHostEntry& host, uint32_t id, uint16_t kind,
                          uint32_t time);

    std::mutex _watchMutex; // guards _watchers, _peerHost, _lastSender and each dispatch
    std::map<uint16_t, cUDPNotifier*> _watchers;
    cHostEntry _peerHost;
    cHostEntry _lastSender;
    bool _bJobStarted = false;
    // The watch thread's receive buffer: the record, then the datagram.
    alignas(8) uint8_t _buffer[sizeof(sUDPReceiveRecord) + kMAX_DATAGRAM] = {};
};
