#pragma once
// The in-shop match server and its client. The server runs inside the in-shop monitor of the
// primary seat; both cabinets, the primary included, log in to it with their player record,
// enter with their car, exchange each other's data, agree on course and boost and receive one
// start time on the server's clock, to which each client aligns its own by pings. Every packet
// is a 1488-byte pktSMServer; a datagram of any other length is ignored.
//
// Seats are told apart by the sender's address and port, so two clients of one host (tests, a
// cabinet logging in to its own server) keep their seats.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/cHostEntry.h"

struct cPlayerData;
class cUDPSocket;

enum SMS_COMMAND : uint32_t {
    SMS_PING = 1,
    // Client to server.
    SMS_ALIVE_QUERY = 0x20000001,
    SMS_LOGIN = 0x20000002,
    SMS_ENTRY = 0x20000003,
    SMS_OFFER_OK = 0x20000004,
    SMS_MATCH_OK = 0x20000005,
    SMS_COURSE_SELECT_READY = 0x20000006,
    SMS_COURSE_NUMBER = 0x20000007,
    SMS_RACE_START_READY = 0x20000008,
    SMS_LEAVE = 0x20000009,
    // Server to client, numbered in the order of the match from LOGIN_OK on.
    SMS_ALIVE_REPLY = 0x10000000,
    SMS_ABORT = 0x10000001,
    SMS_LOGIN_OK = 0x10000002,
    SMS_ENTRY_OK = 0x10000003,
    SMS_OPPONENT_LOGIN = 0x10000004,
    SMS_OPPONENT_ENTRY = 0x10000005,
    SMS_COURSE_SELECT = 0x10000006,
    SMS_COURSE_DECIDED = 0x10000007,
    SMS_START_TIME = 0x10000008,
    // receiveCommand's answer for a server command older than one already seen.
    SMS_STALE = 0x7FFFFFFE,
};

struct pktSMServer
{
    static constexpr long kBYTES = 1488;
    static constexpr long kPAYLOAD = 1472;

    uint32_t nCommand;
    uint32_t nSize;
    uint32_t nServerTime;
    uint32_t nStamp;
    uint8_t payload[kPAYLOAD];

    void clear(uint32_t command);
};
static_assert(sizeof(pktSMServer) == pktSMServer::kBYTES, "wire record");

// The login block: the first 1024 bytes of the player record with its references zeroed, the
// seat word and the player-index word.
struct sSMLoginBlock
{
    static constexpr long kRECORD_BYTES = 1024;
    uint8_t record[kRECORD_BYTES];
    uint32_t seat;       // 0 primary seat, 1 the other; -1 in the server's copy to the opponent
    int32_t playerIndex; // -1 from the client; the receiver's index from the server
};
static_assert(sizeof(sSMLoginBlock) == 1032, "wire record");

struct sSMEntryBlock
{
    static constexpr int kRECORDS = 48;
    static constexpr uint16_t kCOUNT_MAX = 99;
    struct sRecord
    {
        uint16_t carId;
        uint8_t flags;
        uint8_t zero;
        uint32_t time;
    };
    uint8_t car[96]; // cCarSpec
    sRecord records[kRECORDS];
    uint32_t values[5];
    uint32_t option; // bit 0 decides the player order
    uint16_t count;  // 0..99
    uint16_t value;
};
static_assert(sizeof(sSMEntryBlock) == 508, "wire record");

class cStoreMatchClient
{
public:
    static constexpr uint16_t kPORT = 12222;
    static constexpr int32_t kNO_LATENCY = 9999999;
    static constexpr int32_t kPING_PERIOD = 100;
    static constexpr int32_t kGOOD_LATENCY = 2;

    cHostEntry server;
    cUDPSocket* pSocket = nullptr;
    std::atomic<bool> bAborted{false};
    std::atomic<bool> bLoggedIn{false};
    std::atomic<bool> bEntered{false};
    std::atomic<bool> bOpponentLogin{false};
    std::atomic<bool> bOpponentEntry{false};
    std::atomic<bool> bCourseSelectReady{false};
    std::atomic<bool> bCourseDecided{false};
    std::atomic<bool> bStartTime{false};
    std::atomic<bool> bLeaving{false};
    std::atomic<bool> bBoost{false};
    int32_t nHighestCommand = 0;
    std::atomic<int32_t> nPlayerIndex{-1};
    std::atomic<int32_t> nTimeBase{0};
    std::atomic<int32_t> nMinLatency{kNO_LATENCY};
    int32_t nPingCountdown = 0;
    int32_t nPings = 0; // replies taken since init, for the log
    std::atomic<uint32_t> nCourseCode{0};
    std::atomic<int32_t> nStartTime{0};
    sSMLoginBlock opponentLogin = {};
    sSMEntryBlock opponentEntry = {};
    // The seat word of the login: 0 on the primary seat. Set by the owner before login.
    uint32_t nSeatWord = 1;

    cStoreMatchClient();
    ~cStoreMatchClient();
    cStoreMatchClient(const cStoreMatchClient&) = delete;
    cStoreMatchClient& operator=(const cStoreMatchClient&) = delete;

    void init();
    // The socket, and the server at address (host order) and port.
    bool connect(unsigned long address, uint16_t port = kPORT);
    void disconnect();
    bool reconnect();

    bool login(const cPlayerData* player);
    bool entry(const cPlayerData* player, unsigned long option);
    bool sendCommand(SMS_COMMAND command);
    // Stamps and sends a prepared packet.
    bool sendCommand(pktSMServer& packet);
    // Sends course code and boost.
    bool sendCourseNumber(uint32_t course, bool boost);
    void checkLatency();
    // One datagram from the server: its command, 0 when none waited (or it was not a whole
    // packet from the server), SMS_STALE for a command older than one seen.
    uint32_t receiveCommand();
    // The clock correction of a ping reply.
    void calcLatency(const pktSMServer& packet);
    // The opponent's data into a record: login bytes, car into the garage, entry values and
    // the 48 record slots. The record's references are left null.
    void setOpponentInfo(cPlayerData* player) const;

    // The client's clock minus its time base: the server's clock once aligned.
    int32_t localTime() const;

private:
    uint32_t handle(const pktSMServer& packet);
    std::mutex _sendMutex; // the game thread's sends meet the job's
};

class cStoreMatchServer
{
public:
    enum STATE : int32_t {
        STATE_CREATED = 0,
        STATE_STARTED = 1,
        STATE_CLOSED = 5,
        STATE_SHUT_DOWN = 6,
    };
    enum SEAT_STATE : int32_t {
        SEAT_NONE = 0,
        SEAT_LOGGED_IN = 1,
        SEAT_ENTERED = 2,
        SEAT_OFFER_OK = 3,
        SEAT_MATCH_OK = 4,
        SEAT_COURSE_SELECT_READY = 5,
        SEAT_COURSE_DECIDED = 6,
        SEAT_START_READY = 7,
    };
    enum SERVER_STARTER : int32_t { STARTER_PRIMARY = 0, STARTER_OTHER = 1 };
    static constexpr uint32_t kSTART_DELAY_MS = 9000;

    struct sSeat
    {
        cHostEntry host;
        int32_t nSeatState = SEAT_NONE;
        sSMLoginBlock login = {};
        sSMEntryBlock entry = {};
    };

    std::atomic<int32_t> nServerState{STATE_CREATED};
    cUDPSocket* pSocket = nullptr;
    pktSMServer packet = {};
    cHostEntry lastSender;
    sSeat seats[2];
    int32_t nLogins = 0;
    int32_t nPending = 0;
    int32_t nStarter = STARTER_PRIMARY;
    uint16_t nPort = cStoreMatchClient::kPORT;
    // Logins are taken only from these addresses (host order; 0: none): the cabinet's own and
    // its pair's.
    uint32_t allowedLogin[2] = {0, 0};
    // The server clock at the second race-start-ready and the start time sent then.
    std::atomic<uint32_t> nSecondReadyClock{0};
    std::atomic<uint32_t> nSentStartTime{0};

    cStoreMatchServer();
    ~cStoreMatchServer();
    cStoreMatchServer(const cStoreMatchServer&) = delete;
    cStoreMatchServer& operator=(const cStoreMatchServer&) = delete;

    // Opens and binds the socket (any address, nPort); 1, or 0 when the bind failed.
    int start(SERVER_STARTER starter);
    // Every waiting packet.
    void execute();
    int shutdown();
    // The bound port (host order); 0 when not started.
    uint16_t boundPort() const;

    void onRecvPing();
    void onIsServerAlive();
    void onReceiveLogin();
    void onReceiveEntry(int seat);
    void onOfferOK(int seat);
    void onMatchOK(int seat);
    void onCourseSelectReady(int seat);
    void onRecvCourseNumber();
    void onRecvRaceStartReady(int seat);
    void onRecvAbort();

    // One packet already in `packet` from `lastSender`.
    void dispatch();

private:
    int seatOf(const cHostEntry& host) const;
    void reply(uint32_t command, const cHostEntry& to);
    void sendTo(int seat, uint32_t command, const void* payload, uint32_t size);
    void abortSeats();
};
