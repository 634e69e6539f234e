#pragma once
// The common part of the race's particle kinds (smoke, sparks, dead leaves, rain, light trails):
// the pool counters, the kind's strip and shader state, the per-frame re-upload of the vertices
// the kind's chain wrote and their drawing, the screen projection and the two-colour blend.
//
// Threads: update and chain run on the particle job, stores, streams and drawing on the main
// thread; the particle executor keeps the two apart (cParticleExecutor.h).
#include <cstdint>

#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "ui/race/particles/cPCTStrip.h"

class _sCamera;
class cPlanes;
struct _sViewport;

class iParticles
{
public:
    iParticles() = default;
    iParticles(const iParticles&) = delete;
    iParticles& operator=(const iParticles&) = delete;
    virtual ~iParticles() = default;

    virtual void initialize(uint32_t count, _sSerial::_sTexture* texture,
                            const _sCamera* camera) = 0;
    virtual void destroy();
    // One simulation step; `planes` holds one set per car.
    virtual void update(const cPlanes* planes, uint32_t planeSetCount) = 0;
    // Writes the live particles' vertices; `reset` after a camera cut.
    virtual void chain(const _sCamera& camera, const _sSerial::_sVector3d& lightDirection,
                       const _sViewport& viewport, bool reset) = 0;
    virtual void drawOnCallback();
    virtual void draw(uint32_t sceneManagerId);
    virtual void clearSeeds() { seedNumber = 0; }
    virtual void reflush();

    uint32_t getParticleNumber() const { return particleNumber; }
    uint32_t getMaxParticleNumber() const { return maxParticleNumber; }
    uint32_t getSeedNumber() const { return seedNumber; }
    uint32_t getValidVertexNumber() const { return validVertexNumber; }
    cPCTStrip& getStrip() { return strip; }
    const cPCTStrip& getStrip() const { return strip; }

    // Viewport pixels (y downward) and the projected depth, pushed toward the far end by
    // depthBlend (0 leaves it).
    static void getScreenPosition(const _sSerial::_sVector3d& point, float depthBlend,
                                  const _sSerial::_sMatrix44& viewProjection,
                                  const _sSerial::_sMatrix44& projection, float width, float height,
                                  _sSerial::_sVector3d& out);
    // Channel by channel (t x a + (255 - t) x b) >> 8 with t modulo 256, alpha 0xFF: t = 255
    // gives a x 255 / 256, not a.
    static uint32_t blendColor(uint32_t a, uint32_t b, uint32_t t);
    // Each colour byte x 255 / 256, alpha 0xFF (the blend's own rounding with t = 255).
    static uint32_t dimColor(uint32_t c) { return blendColor(c, 0, 255); }

protected:
    // The kind's shader state and strip: the strip of the given capacity with the preset's clone
    // as state (the strip owns both).
    void createStrip(_sSerial::_sTexture* texture, uint32_t capacity, uint32_t shader);

    _sSerial::_sState* state = nullptr;
    cPCTStrip strip;
    uint32_t maxParticleNumber = 0;
    uint32_t particleNumber = 0;
    uint32_t seedNumber = 0;
    uint32_t streamCursor = 0;
    uint32_t validVertexNumber = 0;
};

// The stream of every pooled kind: seeds into free slots from the slot after the last one filled
// on, wrapping once; seeds that find no slot are lost. `fill(slot, seed)` initialises a slot.
template <class Particle, class Seed, class Fill>
void streamSeeds(Particle* pool, uint32_t maxParticles, const Seed* seeds, uint32_t& seedNumber,
                 uint32_t& particleNumber, uint32_t& streamCursor, Fill fill)
{
    if (seedNumber == 0 || maxParticles == 0)
        return;
    uint32_t next = 0;
    const uint32_t start = streamCursor;
    for (uint32_t k = 1; k <= maxParticles && next < seedNumber; ++k) {
        const uint32_t slot = (start + k) % maxParticles;
        if (pool[slot].alive)
            continue;
        fill(pool[slot], seeds[next++]);
        pool[slot].alive = true;
        ++particleNumber;
        streamCursor = slot;
    }
}
