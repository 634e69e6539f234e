#pragma once
// The watch report to the shop's download fetcher over UDP: search the fetcher with one-byte
// broadcasts on the shop network, then poll it with one byte and keep the transfer reports it
// sends back; a report of an update that will not arrive before its deadline marks the fetched
// update expired.
//
// Kept to the shop network: it broadcasts only within the cabinet's [Network] STORE_NETWORK
// ("a.b.c.0/24"), stays silent while that is unset, takes a fetcher only from inside it, and
// drops reports shorter than a whole one. One step at most every 30 s of frame time.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "net/cHostEntry.h"

class cUDPSocket;

// The fetcher's transfer report: 44 bytes, 32-bit values big-endian.
struct sQuarnetTransReport
{
    enum : size_t { kSIZE = 44 };
    uint8_t kind = 0;
    uint32_t values[2] = {};
    uint32_t totalSize = 0;
    uint32_t received = 0;
    uint32_t more[4] = {};
    uint32_t deadline = 0; // seconds since 1970
    uint8_t byte41 = 0;
    uint8_t transferState = 0;

    // False (record unchanged) for fewer than kSIZE bytes; longer datagrams keep their first 44.
    bool parse(const uint8_t* bytes, size_t length);
    // Still transferring (state 4 or 5) with bytes missing.
    bool isIncomplete() const;
};

class cWatchReport
{
public:
    enum State : int32_t {
        STATE_OFF = 0, // no shop network, or set-up failed: silent
        STATE_SEARCHING = 1,
        STATE_TALKING = 2,
    };
    enum : uint32_t {
        kSTEP_INTERVAL_MS = 30000,
        kMAX_ERRORS = 5, // more start the search over
        kRECEIVE_SIZE = 256,
    };
    // The current time for the deadline check: the service's server time when it delivers one
    // (true), else the cabinet's clock is used.
    typedef bool (*ServerClock)(const void* context, time_t* now);

    State state = STATE_OFF;
    uint32_t errorCount = 0;
    uint32_t lastStep = 0;
    bool stepped = false; // a step ran since set-up (the first runs at once)
    bool expired = false; // the fetched update missed its deadline
    bool haveReport = false;
    sQuarnetTransReport lastReport;
    cHostEntry broadcast; // the shop network's broadcast address, fetcher port
    cHostEntry fetcher;   // the fetcher once learnt; the broadcast address before

    cWatchReport();
    ~cWatchReport();
    cWatchReport(const cWatchReport&) = delete;
    cWatchReport& operator=(const cWatchReport&) = delete;

    // Set-up on the shop network "a.b.c.0/24" (or "a.b.c.d/24") and the fetcher's port; false
    // (silent, STATE_OFF) when the network is empty, malformed, or the socket fails.
    bool initialize(const char* storeNetwork, uint16_t fetcherPort);
    void terminate();
    // One step when 30 s of frame time passed since the last (or the clock went backwards).
    void execute(uint32_t frameTime, ServerClock serverClock = nullptr,
                 const void* clockContext = nullptr);

    // A datagram from the fetcher: a transfer report is stored and checked; short ones are
    // dropped. Exposed for the parser's fuzz target.
    void handleReport(const uint8_t* bytes, size_t length, ServerClock serverClock = nullptr,
                      const void* clockContext = nullptr);
    // True when the address lies in the shop network.
    bool inStoreNetwork(const cHostEntry& from) const;

    cUDPSocket* socket() const { return _socket; }

private:
    void step(ServerClock serverClock, const void* clockContext);
    bool openSocket();
    void restart();

    cUDPSocket* _socket = nullptr;
    uint32_t _network = 0; // host byte order, host bits clear
    uint16_t _port = 0;
    bool _polled = false; // a poll went to the fetcher and no report came back yet
};

// Parses "a.b.c.0/24" (the host part may be any value; only /24 is a shop network) into the
// network address in host byte order with the host bits cleared. False when malformed.
bool parseStoreNetwork(const char* text, uint32_t* network);
