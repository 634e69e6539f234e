#pragma once
// The network status singleton: the few answers about the cabinet's network the game needs. Is
// the Ethernet link up, is the shop network confirmed, is the network service available (the
// gate isQuarnetAuthorized of every online feature), are the database and match servers alive;
// and the state of the communication icon. Stepped once per frame on the main thread; senders
// and the player-record jobs read single flags, so the flags are atomics.
//
// Also here: readConfigFile, a job that replaces a local settings file by a newer copy fetched
// over HTTP. Nothing starts it; it is part of the network layer's toolkit.
#include <atomic>
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cJobDesc;
class cSVAliveChecker;

class cNetStatMonitor : public tSingletonSupport<cNetStatMonitor>
{
public:
    static constexpr uint32_t kLINK_CHECK_MS = 2000;
    static constexpr unsigned long kSERVER_CHECK_MS = 10000;

    // The communication icon's drawing, set by the 2D screens: state 0-3 and the two warnings.
    typedef void (*CommIconFunc)(int32_t state, bool matchWarning, bool pairWarning);
    // The carrier of an interface; isEthLinkUp unless a test installs another.
    typedef bool (*LinkProbe)(const char* interfaceName);

    std::atomic<bool> bStoreNotConfirmed{true}; // cleared for good when the box is first found
    std::atomic<bool> bStoreOk{false};
    std::atomic<bool> bPairLinkOk{false};
    std::atomic<bool> bDBServerAlive{false};
    std::atomic<bool> bMatchServerAlive{false};
    bool bDBCheckRunning = false;
    bool bMatchCheckRunning = false;
    // The carrier as the last link check found it; down until the first. Read by senders on
    // any thread.
    std::atomic<bool> bLinkUp{false};
    int32_t nDBRetryCounter = 0;
    int32_t nMatchRetryCounter = 0;
    uint32_t nDBCheckTime = 0;
    uint32_t nMatchCheckTime = 0;
    int32_t nCommIconState = 3;
    bool bMatchWarning = true;
    bool bPairWarning = true;
    cSVAliveChecker* pDBChecker = nullptr;
    cSVAliveChecker* pMatchChecker = nullptr;
    // The operator test menu runs: the monitor idles. Set by the application.
    bool bTestMode = false;
    // Server set of the <n> address keys.
    int32_t nServerSet = 0;

    cNetStatMonitor() = default;
    cNetStatMonitor(const cNetStatMonitor&) = delete;
    cNetStatMonitor& operator=(const cNetStatMonitor&) = delete;
    virtual ~cNetStatMonitor();

    bool isLinkUp() const { return bLinkUp.load(std::memory_order_relaxed); }
    void setLinkUp(bool up) { bLinkUp.store(up, std::memory_order_relaxed); }

    // One link check, then the two alive checkers.
    void initialize();
    // Once per frame (nothing in the test menu): link, icon, in-shop status, server checks.
    void execute();
    // Deletes the alive checkers.
    void terminate();

    // Link up, shop network confirmed and the network service available.
    bool isQuarnetAuthorized() const;
    // The shop's record server may be asked: the in-shop status is ok (checkStoreNetwork).
    bool isStoreLinkUsable() const { return bStoreOk.load(); }
    // A positive retry allows one automatic retry after a failed check.
    void requestCheckDBServer(long retry);
    void requestCheckMatchServer(long retry);
    // Copies the in-shop status; whether the shop network is ok.
    bool checkStoreNetwork();
    // At most every 2 s: the carrier of eth0; a drop counts one network error and writes the
    // backup.
    void checkEth0Carrier();
    void checkGameServers();
    void updateCommIcon();

    static void setCommIcon(CommIconFunc icon);
    static void setLinkProbe(LinkProbe probe);

    // The configuration update job: job->userData is the path (with ".ini"); userCode the
    // result: 0 written, 5 refused or failed, unchanged when the fetched file equals the local
    // one.
    static int32_t readConfigFile(cJobDesc* job);

private:
    struct sCheck;
    bool serviceAvailable() const;
    bool startCheck(bool db);
    void stepCheck(bool db);

    bool _bLinkChecked = false;
    uint32_t _nLastLinkCheck = 0;
};
