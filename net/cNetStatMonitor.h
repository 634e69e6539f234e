#pragma once
// The network status singleton: the few answers about the cabinet's network the game needs. So
// far it holds the Ethernet link flag, which the UDP client reads before every send; the link
// and server checks complete it in place.
#include <atomic>

#include "app/base/tSingletonSupport.h"

class cNetStatMonitor : public tSingletonSupport<cNetStatMonitor>
{
public:
    // Up until a link check finds it down. Read by senders on any thread.
    std::atomic<bool> bLinkUp{true};

    cNetStatMonitor() = default;
    cNetStatMonitor(const cNetStatMonitor&) = delete;
    cNetStatMonitor& operator=(const cNetStatMonitor&) = delete;
    virtual ~cNetStatMonitor() = default;

    bool isLinkUp() const { return bLinkUp.load(std::memory_order_relaxed); }
    void setLinkUp(bool up) { bLinkUp.store(up, std::memory_order_relaxed); }
};
