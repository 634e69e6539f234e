#pragma once
// The screen pack of the story rival scenes (pack type 4): the 3D effects around the cut scenes'
// characters, an aura that follows a character, a flash replayed from its start on each call and
// a large rain effect (nothing switches it on). The effects stand in the layout manager's lists
// and draw themselves; the pack only starts, places and hides them. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloPack.h"

class cVeloEffect;
namespace _sSerial {
struct _sMatrix34;
} // namespace _sSerial

class cVeloRivalPack : public cVeloPack
{
public:
    static constexpr const char* kAURA = "./data/VELOTRA/EFX/Chara_Aura_3D_m";
    static constexpr const char* kFLASH = "./data/VELOTRA/EFX/Chara_flash_m";
    static constexpr const char* kRAIN = "./data/VELOTRA/EFX/eff_corse_rain_Large_m";

    cVeloEffect* aura = nullptr;
    cVeloEffect* flashEffect = nullptr;
    cVeloEffect* rain = nullptr;
    uint8_t ready = 0;

    cVeloRivalPack() = default;
    ~cVeloRivalPack() override;

    void initialize() override;
    void destroy() override;

    // A null matrix leaves the placement as it is.
    void startAura(const _sSerial::_sMatrix34* matrix);
    void setAuraMatrix(const _sSerial::_sMatrix34* matrix);
    void stopAura();
    void flash(const _sSerial::_sMatrix34* matrix);
    void switchRain(bool on);
    void setRainMatrix(const _sSerial::_sMatrix34& matrix);
};
