#pragma once
// The in-shop monitor of two cabinets linked directly, without a box host: every record goes to
// one destination, set before initialize (nothing in the game sets it), and only records from
// that destination's address count. Seat 1 runs the match server. Pairing: a search once a
// second until the other seat accepts; a seat conflict refuses, 15 unanswered searches give up.
// Live cast and match mode work as in the server variant, whose machinery it reuses.
#include <cstdint>

#include "net/cHostEntry.h"
#include "net/cStoreServerMonitor.h"

class cStorePairLinkMonitor : public cStoreServerMonitor
{
public:
    static constexpr int32_t kPAIRING_TRIES = 15;
    static constexpr uint32_t kPAIRING_MS = 1000;
    static constexpr int64_t kPAIR_SILENCE_S = 10;

    cHostEntry destination;
    uint32_t nLastPairingSend = 0;
    int32_t nPairingTries = 0;

    cStorePairLinkMonitor();

    // Seat 0: state 2, stand-alone. Otherwise the own record, the socket bound to the settings'
    // monitor port, the match server on seat 1, the job; state 1, link 1. 1 when started.
    int initialize() override;
    void setAcceptPairingMode() override;
    void forceStandAloneMode() override;
    bool isPrimarySeat() override;
    const sHostStatus* getBoxHost() override { return nullptr; }

    // The settings' part of initialize, without the job (tests step pass() themselves).
    int preparePairLink();
    void pass() override;
    void processPacket(const cHostEntry& sender, const void* data, long length) override;

private:
    void sendType(uint32_t type, uint32_t value);
};
