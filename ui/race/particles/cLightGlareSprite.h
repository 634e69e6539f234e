#pragma once
// A small pool of camera-facing additive sprites (the glare of head lamps) and the glare
// opacity curve that the particle manager's lamp trails share: nothing until the camera looks
// into the lamp from more than 135 degrees off its beam, full when it looks straight into it.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "ui/race/particles/cPCTStrip.h"

class cLightGlareSprite
{
public:
    struct sSprite
    {
        bool enabled = false;
        _sSerial::_sVector3d position{0.0f, 0.0f, 0.0f};
        float halfSize = 1.0f;
        float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
        uint32_t colour = 0xFFFFFFFFu;
    };

    void initialize(_sSerial::_sTexture* texture, uint32_t count);
    sSprite& getSprite(uint32_t i) { return sprites[i % sprites.size()]; }
    void clear();
    uint32_t getMaxSpriteNumber() const { return maxSpriteNumber; }
    void draw(uint32_t sceneManagerId);
    void destroy();
    const cPCTStrip& getStrip() const { return strip; }

    // The opacity from the lamp's forward direction and the direction from the camera.
    static float getAlpha(const _sSerial::_sVector3d& a, const _sSerial::_sVector3d& b);

private:
    std::vector<sSprite> sprites;
    uint32_t maxSpriteNumber = 0;
    cPCTStrip strip;
};

// A general particle pool with its own simple motion: falling, bouncing quads in the world.
class cParticles
{
public:
    struct Particle
    {
        bool alive;
        _sSerial::_sVector3d position, velocity;
        _sSerial::_sMatrix34 spin;
        float floorHeight;
        _sSerial::_sMatrix34 orientation;
        float uMin, vMin, uMax, vMax;
        float halfSize, cornerLift, gravity, restitution, drag;
        uint32_t colour;
    };

    void initialize(_sSerial::_sTexture* texture, uint32_t count);
    Particle* append();
    bool append(const Particle& particle);
    int32_t getFreeIndex() const;
    uint32_t getParticleNumber() const { return particleNumber; }
    uint32_t getMaxParticleNumber() const { return maxParticleNumber; }
    const Particle& getParticle(uint32_t i) const { return particles[i]; }
    void clear();
    void update();
    void draw(uint32_t sceneManagerId);
    void destroy();
    const cPCTStrip& getStrip() const { return strip; }

private:
    std::vector<Particle> particles;
    uint32_t maxParticleNumber = 0;
    uint32_t particleNumber = 0;
    cPCTStrip strip;
};
