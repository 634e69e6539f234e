#pragma once
// The game's single point of contact with the network service: starts the service's client,
// pumps it once per frame, keeps what the game takes from it (availability, the shop's
// information, the server time), sends one per-play report per chargeable play, answers the
// shop's shutdown agent and reports to its download fetcher.
//
// The client's thread writes the flags and the shop information while the main thread reads
// them: flags and words are atomics, texts are copied whole and bounded under the mutex.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "app/base/tSingletonSupport.h"
#include "app/cJobDesc.h"
#include "net/cShutdownWatch.h"
#include "net/cWatchReport.h"
#include "platform/netservice/NetServiceClient.h"

enum QUARNET_ID_BILLING_ITEM : int32_t {
    QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE = 0,
    QUARNET_ID_BILLING_NETGAME_CONTINUE = 1,
    QUARNET_ID_BILLING_NORMALGAME_CONTINUE = 2,
    QUARNET_ID_BILLING_BUY_NEW_CAR = 3,
};

// One per-play report item: 32 bytes.
struct sBillingItem
{
    uint16_t sentCount; // reports sent
    uint16_t code;
    uint32_t units;
    char name[24];
};
static_assert(sizeof(sBillingItem) == 32, "a report item is 32 bytes");

class cQuarnetWrapper : public tSingletonSupport<cQuarnetWrapper>, public netservice::Host
{
public:
    enum : int32_t {
        kBILLING_ITEM_COUNT = 4,
        kOFFLINE_PLACE_ID = 0xF000,
        kDEFAULT_REGION = 12,
        kDEFAULT_ERROR = 599,
        kWORK_SIZE = 79996,
        kLARGE_WORK_SIZE = 307200,
        kNICKNAME_LIMIT = 30, // bytes copied by copyStoreNickName, terminator not counted
    };
    enum : int32_t {
        kBILLING_OK = 0,
        kBILLING_BAD_ITEM = 1,
        kBILLING_PENDING = 2,
        kBILLING_UNAVAILABLE = 3,
    };
    // The SLS report of the player-record service, queued on the wrapper's job descriptor once
    // per change to available. Set by the player-record side; null: none.
    typedef void (*SlsReport)(cJobDesc* job, std::mutex* jobMutex);

    // Where the agents are: from [Network] by the application, before initialize.
    struct Options
    {
        char storeNetwork[256] = ""; // "a.b.c.0/24"; empty: no watch report
        uint16_t shutdownAgentPort = 40004;
        uint16_t fetcherPort = 40005;
    };
    Options options;

    // ---- Data ----
    cJobDesc job;
    std::mutex jobMutex;
    void* work = nullptr;
    void* largeWork = nullptr;
    std::atomic<bool> clientRunning{false};
    std::atomic<bool> serviceAvailable{false};
    std::atomic<bool> reportInFlight{false};
    std::atomic<bool> reportPending{false};
    std::atomic<bool> shutdownAllowed{false};
    std::atomic<bool> shutdownRequested{false};
    std::atomic<bool> fetchedUpdateExpired{false};
    uint32_t serverAddress[3]; // host byte order; the loopback address until the client sets them
    std::atomic<int32_t> region{kDEFAULT_REGION};
    std::atomic<int32_t> placeId{kOFFLINE_PLACE_ID};
    std::atomic<uint32_t> serviceValue{0};
    std::atomic<int32_t> lastNetworkError{kDEFAULT_ERROR};
    sBillingItem billingItems[kBILLING_ITEM_COUNT];

    cQuarnetWrapper();
    ~cQuarnetWrapper() override;
    cQuarnetWrapper(const cQuarnetWrapper&) = delete;
    cQuarnetWrapper& operator=(const cQuarnetWrapper&) = delete;

    // ---- Lifecycle ----
    // Buffers, watch report, shutdown watch, the client on its own thread. Once; stops quietly
    // when a buffer cannot be had.
    void initialize();
    // One frame: a watch-report step, a shutdown-watch step, then the client's pump and status.
    void execute();
    // Closes the agents' links, finishes the client, frees the buffers.
    void terminate();
    bool isInitialized() const { return initialized; }

    // ---- Per-play reports ----
    // 0 sent; 1 item above 3; 2 an earlier report pending; 3 client not running or service not
    // available.
    int32_t sendBillingRequest(QUARNET_ID_BILLING_ITEM item, long unused);
    // -697 and -597 become the client's last error; a negative result clears both report flags.
    int32_t checkBillingResult(long status);

    // ---- Shop information ----
    void setOfflineStoreInfo();
    // At most 30 bytes of a Shift-JIS text, double-byte characters kept whole, "#" dropped,
    // terminated: `dst` holds 31 bytes.
    static void copyStoreNickName(char* dst, const char* src);
    // Bounded copies of the texts (always terminated; false when `size` is 0).
    bool getShopName(char* out, size_t size) const;
    bool getShopNickName(char* out, size_t size) const;
    bool getLocation(char* out, size_t size) const;
    bool getBaseUri(char* out, size_t size) const;
    bool getSecondUri(char* out, size_t size) const;
    int32_t getPlaceId() const { return placeId.load(); }
    int32_t getRegion() const { return region.load(); }
    // The service's server time as seconds since 1970; false when the client does not deliver
    // it.
    bool getServerTime(time_t* now) const;

    bool availableWatchShutdown() const { return shutdownWatch.isOpen(); }

    static void setSlsReport(SlsReport report);
    // The watch report's clock: the server time of the wrapper given as `wrapper`.
    static bool watchReportClock(const void* wrapper, time_t* now);

    // ---- netservice::Host (the client's side) ----
    void setRunning(bool running) override;
    void setAvailable(bool available) override;
    void setStoreInfo(const netservice::StoreInfo& info) override;

    cShutdownWatch shutdownWatch;
    cWatchReport watchReport;

private:
    bool copyOut(const char* text, char* out, size_t size) const;

    mutable std::mutex textMutex;
    char shopName[64];
    char shopNickName[64];
    char location[40];
    char baseUri[256];
    char secondUri[256];
    std::atomic<bool> terminateFlag{false};
    bool initialized = false;
    bool wasAvailable = false; // on the main thread: the SLS report goes once per change
};

// The watch report's steps on the wrapper's instance (nothing without one).
void initWatchReport();
void execWatchReport();
// One step on a given wrapper, at the frame clock (cTimer::_nFrameTime).
void execWatchReport(cQuarnetWrapper& wrapper);
