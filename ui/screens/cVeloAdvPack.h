#pragma once
// The attract loop's screen pack (pack type 1): the maker logo, loaded with the pack and kept
// hidden until the logo sequence starts it, with the cabinet's two board ids on it. The layout
// manager draws the logo like every running effect. Main thread only.
#include "ui/layout/cVeloPack.h"

class cVeloEffect;

class cVeloAdvPack : public cVeloPack
{
public:
    static constexpr const char* kLOGO_STEM = "A020_mavologo_m";
    enum : long { kBOARD_ID_CODE = 1, kMAIN_BOARD_SLOT = 0, kMEDIA_BOARD_SLOT = 1 };

    cVeloEffect* logo = nullptr; // exists while the pack is initialised

    cVeloAdvPack() = default;
    ~cVeloAdvPack() override;

    // Loads and registers the logo on trunk 0, hidden; ends the loading screen.
    void initialize() override;
    void destroy() override;

    // Shows the logo from its first frame: module list 0 in the Japan region, 1 elsewhere.
    void startMavoLogo();
    void stopMavoLogo();
    void setMainBoardID(const char* text);
    void setMediaBoardID(const char* text);
};
