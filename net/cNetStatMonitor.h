#pragma once
// The network status singleton: the few answers about the cabinet's network the game needs: the
// Ethernet link flag, which the UDP client reads before every send; whether the network service
// is authorised (set by the network-service wrapper as the service comes and goes), which gates
// every job with the game's database server; and the state of the in-shop link, which gates the
// jobs with the shop's record server. The link and server checks complete it in place.
#include <atomic>

#include "app/base/tSingletonSupport.h"

class cNetStatMonitor : public tSingletonSupport<cNetStatMonitor>
{
public:
    // Up until a link check finds it down. Read by senders on any thread.
    std::atomic<bool> bLinkUp{true};
    std::atomic<bool> bQuarnetAuthorized{false}; // the wrapper's service available
    std::atomic<bool> bOffline{false};           // the network boot step keeps the cabinet offline
    std::atomic<bool> bStoreLinkUp{false};
    std::atomic<bool> bStoreLinkError{false};

    cNetStatMonitor() = default;
    cNetStatMonitor(const cNetStatMonitor&) = delete;
    cNetStatMonitor& operator=(const cNetStatMonitor&) = delete;
    virtual ~cNetStatMonitor() = default;

    bool isLinkUp() const { return bLinkUp.load(std::memory_order_relaxed); }
    void setLinkUp(bool up) { bLinkUp.store(up, std::memory_order_relaxed); }
    // The link up, not kept offline, and the network service available.
    bool isQuarnetAuthorized() const
    {
        return isLinkUp() && !bOffline.load() && bQuarnetAuthorized.load();
    }
    void setOffline(bool offline) { bOffline.store(offline); }
    void setQuarnetAuthorized(bool authorized) { bQuarnetAuthorized.store(authorized); }
    // The in-shop link is up and reports no error.
    bool isStoreLinkUsable() const { return bStoreLinkUp.load() && !bStoreLinkError.load(); }
    void setStoreLink(bool up, bool error)
    {
        bStoreLinkUp.store(up);
        bStoreLinkError.store(error);
    }
};
