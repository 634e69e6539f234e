#pragma once
// The in-shop monitor as the game sees it: the link to the box host and the partner cabinet,
// whose state words the game reads directly. The server-box and pair-link variants derive from
// it. The words are written by the monitor's job and read by the game thread, so they are
// atomics; the live-cast race description is copied under the monitor's mutex.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/base/tSingletonSupport.h"
#include "net/sHostStatus.h"

class cHostEntry;

// What the monitors ask of the application above: null entries answer "past the start-up
// scene" and "not in attract".
struct sStoreMonitorHooks
{
    bool (*isStartupScene)() = nullptr;
    bool (*isAttract)() = nullptr;
};
extern sStoreMonitorHooks g_storeMonitorHooks;

class cJobDesc;
// Waits for a network job to leave the queue and its worker: the socket and records it reads
// may be freed only then. After kSTOP_WAIT_MS the platform's fatal diagnosis.
void waitNetJobEnd(cJobDesc* job);

class cStoreMonitor : public tSingletonSupport<cStoreMonitor>
{
public:
    enum STATE : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_SEARCHING = 1,
        STATE_RUNNING = 2,
        STATE_FAILED = 3,
    };
    enum LINK_STATE : int32_t {
        LINK_STANDALONE = 0,
        LINK_LOOKING = 1,
        LINK_COUNTING = 2,
        LINK_LINKED = 3,
    };
    enum RESULT : int32_t {
        RESULT_NONE = 0,
        RESULT_NO_BOX = 1,
        RESULT_REFUSED = 2,
        RESULT_PAIR_TIMEOUT = 3,
        RESULT_FOREIGN_MAGIC = 5,
    };
    enum LIVECAST_ROLE : int32_t {
        LIVECAST_NONE = 0,
        LIVECAST_CASTER = 1,
        LIVECAST_VIEWER = 2,
    };

    std::atomic<int32_t> nState{STATE_NOT_STARTED};
    std::atomic<int32_t> nLinkState{LINK_STANDALONE};
    std::atomic<int32_t> nResult{RESULT_NONE};
    std::atomic<int32_t> nLiveCastRole{LIVECAST_NONE};
    std::atomic<bool> bLiveInfoReceived{false};
    std::atomic<bool> bLiveCasting{false};
    // The player accepts in-shop challenges: the live picture's replay overlay shows the notice.
    std::atomic<bool> bAcceptChallenge{false};
    std::atomic<bool> bRunning{false};

    cStoreMonitor() { _liveRaceInfo.clear(); }
    cStoreMonitor(const cStoreMonitor&) = delete;
    cStoreMonitor& operator=(const cStoreMonitor&) = delete;
    virtual ~cStoreMonitor() = default;

    virtual int initialize() = 0;
    virtual void terminate() = 0;
    virtual void destroy() = 0;
    virtual void setAcceptPairingMode() {}
    virtual void forceStandAloneMode() {}
    virtual bool isPrimarySeat() { return false; }
    virtual void setEnableStoreMatchMode(bool enable) { (void)enable; }
    virtual const sHostStatus* getOwnHost() = 0;
    virtual const sHostStatus* getPairHost() = 0;
    virtual const sHostStatus* getBoxHost() { return nullptr; }
    // The addresses of the own and the pair record (host order), read safely while the
    // monitor's job may write the records.
    virtual uint32_t getOwnAddress()
    {
        const sHostStatus* own = getOwnHost();
        return own != nullptr ? own->nAddress : 0;
    }
    virtual uint32_t getPairAddress()
    {
        const sHostStatus* pair = getPairHost();
        return pair != nullptr ? pair->nAddress : 0;
    }
    virtual void debugPrint(long x, long y)
    {
        (void)x;
        (void)y;
    }
    virtual void requestLiveCasting(const cNetLiveRaceInfo& info) { (void)info; }
    virtual void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) { (void)code; }

    // The race being cast or watched.
    cNetLiveRaceInfo getLiveRaceInfo() const
    {
        std::lock_guard<std::mutex> lock(_liveMutex);
        return _liveRaceInfo;
    }
    void setLiveRaceInfo(const cNetLiveRaceInfo& info)
    {
        std::lock_guard<std::mutex> lock(_liveMutex);
        _liveRaceInfo = info;
    }

private:
    mutable std::mutex _liveMutex;
    cNetLiveRaceInfo _liveRaceInfo;
};
