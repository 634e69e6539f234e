#pragma once
// Dead leaves and grass thrown up by the wheels: tumbling lit quads in the world that fall,
// bounce on the emitting car's collision planes and come to rest on the road. Drawn in the frame
// scene manager's synchronisation callback (or queued there when a frame's step was late).
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/iParticles.h"

class cWaysideParticles : public iParticles
{
public:
    struct sSeed
    {
        _sSerial::_sMatrix34 placement;
        _sSerial::_sVector3d velocity;
        float halfWidth, halfLength;
        uint32_t carIndex;
        _sSerial::_sVector3d acceleration, accelerationDirection;
        _sSerial::_sMatrix34 spin;
        float uvMin[2], uvMax[2];
        float lift, restitution, drag, bounceShrink;
        uint32_t litColour, shadedColour;
    };
    struct sParticle
    {
        bool alive;
        _sSerial::_sMatrix34 orientation;
        _sSerial::_sVector3d position, velocity;
        float halfWidth, halfLength;
        uint32_t carIndex;
        _sSerial::_sVector3d acceleration, accelerationDirection;
        _sSerial::_sMatrix34 spin;
        float uvMin[2], uvMax[2];
        float lift, restitution, drag, bounceShrink;
        uint32_t litColour, shadedColour;
    };

    ~cWaysideParticles() override { destroy(); }
    void initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* camera) override;
    void destroy() override;
    void update(const cPlanes* planes, uint32_t planeSetCount) override;
    void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
               const _sViewport& viewport, bool reset) override;

    bool store(uint32_t carIndex, const _sSerial::_sMatrix34& placement,
               const _sSerial::_sVector3d& velocity, const _sSerial::_sVector3d& acceleration,
               const _sSerial::_sMatrix34& spin, float restitution, float drag, float bounceShrink,
               const float uvMin[2], const float uvMax[2], float halfWidth, float halfLength,
               float lift, uint32_t litColour, uint32_t shadedColour);
    void stream();
    static void initializeParticle(sParticle& particle, const sSeed& seed);
    // Lit by how much the corner's normal faces the viewer.
    static uint32_t getColor(const _sSerial::_sVector3d& normal,
                             const _sSerial::_sVector3d& direction, uint32_t litColour,
                             uint32_t shadedColour);

    const sParticle& getParticle(uint32_t i) const { return particles[i]; }
    sParticle& getParticle(uint32_t i) { return particles[i]; }
    const sSeed& getSeed(uint32_t i) const { return seeds[i]; }

private:
    std::vector<sParticle> particles;
    std::vector<sSeed> seeds;
    _sCamera camera;
};
