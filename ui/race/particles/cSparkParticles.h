/*
 * Keeps a fixed pool of sparks next to a queue of seeds with the same capacity. In a frame, seeds
 * go in through store, stream turns them into particles, update advances the live ones and chain
 * writes their vertices. The camera copy ties the last two together: chain replaces it and update
 * culls with it.
 */
#pragma once
// Sparks: bright additive streaks in screen space from the previous screen point to the current
// one, bouncing off the emitting car's collision planes. Drawn in the transparent callback.
#include <vector>

#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/iParticles.h"

class cSparkParticles : public iParticles
{
public:
    // Everything a spark needs at birth and for its later decay and bounces. store fills it by
    // position in a braced list, so the order of these fields must match the list there.
    struct sSeed
    {
        uint32_t carIndex;
        _sSerial::_sVector3d position, velocity, acceleration;
        float size, restitution, bounceSizeFactor, bounceAlphaFactor, sizeDecay, alphaDecay;
        uint32_t headColour, tailColour;
    };
    struct sParticle
    {
        // Marks the slot as in use; update and chain skip the slot when it is false.
        bool alive;
        sSeed seed;
        _sSerial::_sVector3d position, velocity;
        float alpha, size;
        // Screen position of the streak's tail, not a world position.
        float previousX, previousY, previousZ;
        // previousAlpha is saved by update before the decay, previousSize by chain after the quad.
        float previousAlpha, previousSize;
    };

    // A virtual call from a destructor runs this class's own destroy, which goes on to the base
    // one.
    ~cSparkParticles() override { destroy(); }
    void initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* camera) override;
    void destroy() override;
    void update(const cPlanes* planes, uint32_t planeSetCount) override;
    void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
               const _sViewport& viewport, bool reset) override;

    bool store(uint32_t carIndex, const _sSerial::_sVector3d& position,
               const _sSerial::_sVector3d& velocity, const _sSerial::_sVector3d& acceleration,
               float size, float restitution, float bounceSizeFactor, float bounceAlphaFactor,
               float sizeDecay, float alphaDecay, uint32_t headColour, uint32_t tailColour);
    void stream(const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                const _sSerial::_sMatrix44& viewProjection, const _sSerial::_sMatrix44& projection,
                float tanHalfFov);
    static void initializeParticle(sParticle& particle, const sSeed& seed,
                                   const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                                   const _sSerial::_sMatrix44& viewProjection,
                                   const _sSerial::_sMatrix44& projection, float tanHalfFov);

    const sParticle& getParticle(uint32_t i) const { return particles[i]; }
    sParticle& getParticle(uint32_t i) { return particles[i]; }
    const sSeed& getSeed(uint32_t i) const { return seeds[i]; }
    const _sCamera& getCamera() const { return camera; }

private:
    std::vector<sParticle> particles;
    std::vector<sSeed> seeds;
    _sCamera camera;
};
