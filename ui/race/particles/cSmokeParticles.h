#pragma once
// Tyre smoke, dust and spray clouds: soft, rotating, lit billboards in screen space, written far
// to near. Drawn in the smoke scene manager's callback.
#include <vector>

#include "ui/race/particles/iParticles.h"

class cSmokeParticles : public iParticles
{
public:
    struct sSeed
    {
        _sSerial::_sVector3d position, velocity;
        float rotation, size, alpha, damping, spin, growth, fade;
        float uvMin[2], uvMax[2];
        uint32_t litColour, shadedColour;
    };
    struct sParticle : sSeed
    {
        bool alive;
    };
    struct sPacket
    {
        sParticle* particle;
        float depth;
    };

    ~cSmokeParticles() override { destroy(); }
    void initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* camera) override;
    void destroy() override;
    void update(const cPlanes* planes, uint32_t planeSetCount) override;
    void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
               const _sViewport& viewport, bool reset) override;

    bool store(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& velocity,
               float damping, float size, float rotation, float spin, float growth, float alpha,
               float fade, const float uvMin[2], const float uvMax[2], uint32_t litColour,
               uint32_t shadedColour);
    void stream();
    static void initializeParticle(sParticle& particle, const sSeed& seed);
    // The shading weight of one corner (view-space x, y and z of its normal before the view's
    // rotation is undone): light from above lifts the lit side.
    static float getLuminance(const _sSerial::_sMatrix34& view,
                              const _sSerial::_sVector3d& lightDirection, float cornerX,
                              float cornerY, float z);

    const sParticle& getParticle(uint32_t i) const { return particles[i]; }
    sParticle& getParticle(uint32_t i) { return particles[i]; }
    const sSeed& getSeed(uint32_t i) const { return seeds[i]; }

private:
    std::vector<sParticle> particles;
    std::vector<sSeed> seeds;
    std::vector<sPacket> packets;
};
