#pragma once
// The water thrown up by a car's four wheels: one layout effect per wheel on one loaded layout
// (its own resource storage), all drawing into scene manager 6. The emitters of the columns
// (unique code 1) and of the droplets (unique code 3) share their records, so the switches and
// scales act on every wheel together. Main thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/math/sMatrix34.h"

class VlkDataInst;
class cRawVeloEffect;
class cResourceStorage;
struct _vldMom;

class cVeloSplashLarge
{
public:
    static constexpr const char* kSTEM = "./data/VELOTRA/EFX/eff_water_splash_large_m";
    static constexpr long kSCENE_MANAGER = 6;
    // The columns are drawn this much more opaque than authored.
    static constexpr float kCOLUMN_ALPHA = 1.75f;

    cVeloSplashLarge();
    ~cVeloSplashLarge();
    cVeloSplashLarge(const cVeloSplashLarge&) = delete;
    cVeloSplashLarge& operator=(const cVeloSplashLarge&) = delete;

    void initialize(unsigned long count);
    void setWorldMatrix(unsigned long i, const _sSerial::_sMatrix34& m);
    void setEnableEmitColumn(bool on);
    void setEnableEmitDroplet(bool on);
    void setColumnScale(float s);
    void setDropletScale(float s);
    void destroy();

    unsigned long getEmitterNumber() const { return emitters.size(); }
    cRawVeloEffect* getEmitter(unsigned long i) const
    {
        return i < emitters.size() ? emitters[i] : nullptr;
    }
    VlkDataInst* getDataInst() const;

    std::set<_vldMom*> columns, droplets;
    std::vector<cRawVeloEffect*> emitters;
    cResourceStorage* storage = nullptr;

private:
    void writeAll(const std::set<_vldMom*>& group, uint32_t word, uint32_t value) const;
};
