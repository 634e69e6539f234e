/*
 * Declares a fixed-size drop pool with a separate queue of seeds, so that births wait for stream,
 * which has the view needed to project them. Each drop carries its last drawn screen point and
 * width from one chain call to the next, which is what gives the streak its length.
 */
#pragma once
// Rain drops: faint streaks in screen space that fall until they leave the view (no lifetime).
// Drawn in the transparent callback.
#include <vector>

#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/iParticles.h"

class cRainParticles : public iParticles
{
public:
    // The top byte is the alpha: 0x33 is 51 of 255, or 20 percent.
    static constexpr uint32_t kCOLOUR = 0x33FFFFFF;

    struct sSeed
    {
        _sSerial::_sVector3d position, velocity;
        float size;
    };
    struct sParticle
    {
        bool alive;
        sSeed seed;
        _sSerial::_sVector3d position, velocity;
        // Screen-space tail of the next streak, set at birth and rewritten by chain after each
        // quad.
        float previousX, previousY, previousZ;
        float previousSize;
    };

    ~cRainParticles() override { destroy(); }
    void initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* camera) override;
    void destroy() override;
    void update(const cPlanes* planes, uint32_t planeSetCount) override;
    void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
               const _sViewport& viewport, bool reset) override;

    bool store(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& velocity,
               float size);
    void stream(const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                const _sSerial::_sMatrix44& viewProjection, const _sSerial::_sMatrix44& projection,
                float tanHalfFov);
    static void initializeParticle(sParticle& particle, const sSeed& seed,
                                   const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                                   const _sSerial::_sMatrix44& viewProjection,
                                   const _sSerial::_sMatrix44& projection, float tanHalfFov);

    // Unchecked: i must be below the count given to initialize.
    const sParticle& getParticle(uint32_t i) const { return particles[i]; }
    const sSeed& getSeed(uint32_t i) const { return seeds[i]; }

private:
    std::vector<sParticle> particles;
    std::vector<sSeed> seeds;
    // A copy, since update receives no camera; chain refreshes it even when the pool is empty.
    _sCamera camera;
};
