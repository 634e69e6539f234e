#pragma once
// Tyre smoke from a layout with two emitter groups (unique codes 1 and 2): each step the
// program's switches, densities, scales and mixture go into every record of its group, the
// second group following at two thirds of the mixture. Main thread only.
#include <cstdint>
#include <set>

#include "ui/race/cVeloGush.h"

class cVeloSmoke : public cVeloGush
{
public:
    enum SMOKE_MODE : int32_t {
        SMOKE_MODE_1 = 1,
        SMOKE_MODE_2 = 2,
        SMOKE_MODE_BOTH = 3,
    };
    static constexpr const char* kSTEM = "./data/VELOTRA/EFX/eff_smoke_onroad_m";
    static constexpr float kSECOND_MIXTURE = 0.66f;
    static constexpr long kDEFAULT_INTERVAL = 5;
    // The sort group offset of what the emitters draw.
    static constexpr long kSORT_GROUP_OFFSET = 40;

    cVeloSmoke();
    ~cVeloSmoke() override;

    using cVeloGush::initialize;
    void initialize();
    void destroy() override;
    void tick(float step) override;

    void on(int mode) override;
    void off(int mode) override;
    void setDensity(float d, SMOKE_MODE mode);
    void setScale(float s, SMOKE_MODE mode);
    void setMixture(float m) { mixture = m; }
    void setInterpolate(bool on) { interpolate = on; }
    void setInterval(long frames) { interval = frames; }
    void setEnableLineDensity(bool on, float density, long maxCount);
    const uint32_t* getSmokePerf() const { return &smokePerf; }

    float mixture = 0.0f;
    float density1 = 0.0f, density2 = 0.0f;
    float scale1 = 0.0f, scale2 = 0.0f;
    bool group1On = false, group2On = false;
    uint32_t smokePerf = 0;
    bool interpolate = false;
    long interval = 0;
    std::set<_vldMom*> group1, group2;

private:
    void writeGroup(const std::set<_vldMom*>& group, bool emit, float mix, float scale,
                    float density);
};
