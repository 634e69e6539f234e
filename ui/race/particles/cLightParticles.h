#pragma once
// The light trails of the cars' lamps at night: one light shaft per lamp slot, fed by light
// seeds, fading in the simulation step and written together into one screen-space strip.
#include <vector>

#include "ui/race/particles/cLightShaft.h"
#include "ui/race/particles/iParticles.h"

class cLightParticles : public iParticles
{
public:
    static constexpr uint32_t kDYNAMIC_POINTS = 16;
    static constexpr uint32_t kSTATIC_POINTS = 32;
    static constexpr float kU_END = 0.06262231f;
    static constexpr float kV_MAX = 16.0f / 255.0f;

    struct sSeed
    {
        uint32_t shaftIndex;
        _sSerial::_sVector3d position;
        uint32_t colour;
        float width, depthBlend, minSegmentSquared;
    };

    ~cLightParticles() override { destroy(); }
    void initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* camera) override;
    void destroy() override;
    void update(const cPlanes* planes, uint32_t planeSetCount) override;
    void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
               const _sViewport& viewport, bool reset) override;

    bool store(uint32_t shaftIndex, const _sSerial::_sVector3d& position, uint32_t colour,
               float width, float depthBlend, float minSegmentSquared);
    // Cuts the flagged shafts, then appends every seed to its shaft.
    void stream(const _sViewport& viewport, const _sSerial::_sMatrix44& viewProjection,
                const _sSerial::_sMatrix44& projection, float aspect);
    void cutLightShaft(uint32_t i);
    void cutAll();
    uint32_t getPointNumber(uint32_t i) const;
    uint32_t getMaxPointNumber(uint32_t i) const;
    uint32_t getShaftNumber() const { return uint32_t(shafts.size()); }
    const cLightShaft& getShaft(uint32_t i) const { return shafts[i]; }
    cLightShaft& getShaft(uint32_t i) { return shafts[i]; }
    bool isCutFlagged(uint32_t i) const
    {
        return !cutFlags.empty() && cutFlags[i % cutFlags.size()] != 0;
    }
    void drawRib() const;
    const sSeed& getSeed(uint32_t i) const { return seeds[i]; }

private:
    std::vector<cLightShaft> shafts;
    std::vector<uint8_t> cutFlags;
    std::vector<sSeed> seeds;
};
