#pragma once
// The web address of the game's member service and its QR code: "A000_urlAndQr_l" on trunk 0.
// It has no behaviour of its own; its owners create it hidden and show it while the interim
// card's dialogs that send the player to the service are open.
#include "ui/layout/cVeloEffect.h"

class cVeloURLQR : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "A000_urlAndQr_l";
    static constexpr long kTRUNK = 0;

    cVeloURLQR();
    ~cVeloURLQR() override;
};
