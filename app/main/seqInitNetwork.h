#pragma once
// The network boot step: how much of the network the cabinet may use. It waits for DHCP to give
// an address in the shop network, checks the shop's router against the broadband router, brings
// up the in-shop link, waits for the network service, checks the database and match servers and
// runs the ranking updater. Errors the game can run through are shown for 5 s and the boot goes
// on (offline where it must); errors that need the operator stay on screen and the boot stops.
// The answer is left in the network status monitor (its offline flag) and the in-shop monitor.
//
// Host network settings change only through amOsinfo (inert on this machine). Every wait has a
// deadline on the game clock, and host-name look-ups are bounded by kRESOLVE_LIMIT_MS.
#include <cstdint>

#include "app/cSequence.h"
#include "player/sErrorMsg.h"

class cVeloErrorDialog;

class seqInitNetwork : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        WaitDHCP = 1,
        CheckNetworkInfra = 3,
        NetworkInfraNG = 4,
        InitStoreNetwork = 5,
        StoreNetworkNG = 6,
        WaitQuarnet = 7,
        QuarnetNG = 8,
        CheckDBServer = 9,
        CheckMatchServer = 10,
        UpdateRankTable = 11,
        Exit = 12,
    };
    static constexpr int32_t kDHCP_MS = 30000;
    static constexpr int32_t kROUTER_MS = 30000;
    static constexpr int32_t kSTORE_MS = 180000;
    static constexpr int32_t kSERVICE_MS = 30000;
    static constexpr int32_t kNOTICE_MS = 5000; // a continuing error, the service notice
    static constexpr int32_t kSTORE_LOG_MS = 10000; // the in-shop network wait's progress lines
    static constexpr int32_t kRANKING_MS = 30000;
    static constexpr uint32_t kRESOLVE_LIMIT_MS = 1000; // one look-up of a router's name
    static constexpr int32_t kDHCP_RETRIES = 1;
    static constexpr uint32_t kROUTER_HOST = 254;   // the shop router in the shop network
    static constexpr uint32_t kFALLBACK_HOST = 1;   // eth0's own address when DHCP failed
    static constexpr uint32_t kMASK_24 = 0xFFFFFF00u;

    // The ranking updater, when the program has one (null: the step goes on to Exit).
    static cSequence* (*makeRankingUpdater)();

    // ---- Data ----
    cVeloErrorDialog* errorDialog = nullptr;
    int32_t messageKind = 0;
    int32_t deadline = 0;
    int32_t errorCode = 0;
    int32_t nextAfterStoreError = 0;
    int32_t dhcpRetries = kDHCP_RETRIES;
    int32_t storeSince = 0; // the in-shop network's wait began, for its log
    int32_t storeLogged = 0; // its last progress line
    uint8_t online = 0;
    uint8_t continueAfterError = 0;
    // The states entered, in order (for the log and tests), the first kTRACE of them.
    static constexpr int32_t kTRACE = 24;
    int32_t trace[kTRACE] = {};
    int32_t traceCount = 0;

    seqInitNetwork();
    ~seqInitNetwork() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;
    void makeName() override;

    // A DHCP answer the step accepts: in the shop's /24, a 24-bit mask, gateway and name server
    // the shop router (host 254). `shopNetwork` has its host bits clear.
    static bool isShopAddress(uint32_t shopNetwork, uint32_t address, uint32_t mask,
                              uint32_t gateway, uint32_t dns);
    // The debug lines blink: shown while bit 8 or 9 of the game clock is set.
    static bool isLineShown(int32_t now) { return (uint32_t(now) & 0x300u) != 0; }
    static const char* stateName(int32_t state);

private:
    void enter(int32_t next);
    bool past(int32_t mark) const;
    void tickInitialize();
    void tickWaitDHCP();
    void tickCheckNetworkInfra();
    void tickNetworkInfraNG();
    void tickInitStoreNetwork();
    void tickStoreNetworkNG();
    void tickWaitQuarnet();
    void tickQuarnetNG();
    void tickCheckDBServer();
    void tickCheckMatchServer();
    void tickUpdateRankTable();
    // Fails the DHCP wait: 500, eth0 to the fallback address.
    void failDHCP();
    // Closes the message dialog and shows the error of errorCode; keeps the table's kind.
    void openErrorDialog();
    // Ends a continuing error's screen: the message dialog back to "Initializing ...".
    void closeErrorDialog();
    static uint32_t shopNetwork();

    sErrorMsg errorMessage;
};

// The database server client's address from [Network] USERDB_SERVER_ADDR_<n> and
// USERDB_SERVER_PORT_TCP, looked up within `limitMs`.
void resolveDatabaseServer(uint32_t limitMs);
