#pragma once
// The network step of a cabinet linked to its pair without a server box: eth0 gets the fixed
// address of its seat ([Network] PAIR_SEAT_ADDR_0 to _2) and the in-shop link monitor starts.
// The boot chain of this program does not run it. Seat numbers above 2 have no fixed address:
// they take the catch-all error, as a failed address does.
#include <cstdint>

#include "app/cSequence.h"
#include "player/sErrorMsg.h"

class cVeloErrorDialog;

class seqInitPairLink : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        InitAddress = 1,
        InitPairLink = 2,
        WaitPairLink = 3,
        PairLinkNG = 4,
        Exit = 5,
    };
    static constexpr int32_t kADDRESS_MS = 20000;
    static constexpr int32_t kLINK_MS = 30000;
    static constexpr int32_t kNOTICE_MS = 5000;
    static constexpr int32_t kSEATS = 3;
    static constexpr uint32_t kMASK_24 = 0xFFFFFF00u;

    cVeloErrorDialog* errorDialog = nullptr;
    int32_t errorCode = 0;
    uint8_t continueAfterError = 0;
    int32_t deadline = 0;

    ~seqInitPairLink() override;

    // The seat's fixed address from the settings, host order; false when the seat has none or
    // its setting is not an address.
    static bool seatAddress(int32_t seat, uint32_t* address);

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

private:
    void tickInitAddress();
    void tickInitPairLink();
    void tickWaitPairLink();
    void tickPairLinkNG();
    bool past(int32_t mark) const;

    sErrorMsg errorMessage;
    int32_t errorKind = 0;
};
