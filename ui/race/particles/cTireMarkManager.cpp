/*
 * Records a wheel's path as pairs of edge points in a ring and draws the marking stretches as one
 * textured strip. update adds points between head (oldest) and write (next free slot), and draw
 * rebuilds the vertices from them on each call. The marking flag is set from outside and read by
 * update, which uses started to remember whether a stretch is open.
 */
#include "ui/race/particles/cTireMarkManager.h"

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sAttribute.h"
#include "render/cRenderer.h"
#include "ui/race/particles/ParticleMath.h"

using _sSerial::_sVector3d;

void cTireMarkManager::initialize()
{
    destroy();
    marking = false;
    started = false;
    head = write = 0;
    for (sRingPoint& p : ring)
        p = sRingPoint{};
    scene = cFileUtil::createSceneDatabaseFromFile(kTEXTURE_FILE);
    _sSerial::_sTexture* texture = nullptr;
    if (scene != nullptr) {
        for (int32_t t = 0; t < scene->getTextureNumber(); ++t)
            if (scene->getTexture(t) != nullptr)
                cRenderer::cacheTexture(scene->getTexture(t));
        // When the file fails to load or holds no texture, the strip is still created, with a null
        // texture.
        texture = scene->getTextureNumber() > 0 ? scene->getTexture(0) : nullptr;
    }
    strip.intialize(texture, kVERTICES);
    if (_sAttribute* a = strip.getAttribute()) {
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->BlendMode = _sAttribute::kBLEND_ALPHA;
        if (a->pState != nullptr)
            a->pState->depthBiasSlope = 3.0f;
    }
}

void cTireMarkManager::update(const _sSerial::_sVector4d& point, const _sVector3d& up)
{
    const _sVector3d p{point.x, point.y, point.z};
    if (!started) {
        if (marking) {
            started = true;
            // The first marking call stores no point: a direction needs two positions.
            last = p;
        }
        return;
    }
    const _sVector3d step = p - last;
    // last stays put on a short step, so slow movement adds up: at 1 unit per call, the squares 1
    // and 4 are refused and 9 is stored.
    if (!(step.lengthSquared() > kMIN_STEP_SQUARED))
        return;
    const _sVector3d side = step.normalized().cross(up);
    sRingPoint& r = ring[write];
    r.left = p + side * kHALF_WIDTH;
    r.right = p - side * kHALF_WIDTH;
    r.strength = point.w;
    r.marking = marking;
    write = (write + 1) % kPOINTS;
    // head moves on before the ring can look empty (head equal to write), so at most 31 points are
    // held.
    if (write == head)
        head = (head + 1) % kPOINTS;
    // When marking ends, one point with marking false has just been stored. It separates this run
    // from the next, and nothing more is stored until marking returns.
    started = marking;
    last = p;
}

uint32_t cTireMarkManager::buildVertices(sPCTVertex* out) const
{
    uint32_t n = 0;
    uint32_t i = head;
    while (i != write) {
        // A run: consecutive marking points from i.
        if (!ring[i].marking) {
            i = (i + 1) % kPOINTS;
            continue;
        }
        uint32_t length = 0;
        for (uint32_t k = i; k != write && ring[k].marking; k = (k + 1) % kPOINTS)
            ++length;
        // A single point has no area, and its span would be 0 and divide by zero below.
        if (length >= 2) {
            const float span = float(length - 1);
            for (uint32_t j = 0; j < length; ++j) {
                const sRingPoint& r = ring[(i + j) % kPOINTS];
                // Only the top byte is set, so the colour is black: strength 0.5 gives 127, or
                // 0x7F000000. Strength should stay within 0 to 1, as higher bits are shifted out.
                const uint32_t colour = particle_math::truncU32(255.0f * r.strength) << 24;
                const float v = float(j) / span;
                const sPCTVertex left{r.left.x, r.left.y + kLIFT, r.left.z, colour, 0.0f, v};
                const sPCTVertex right{r.right.x, r.right.y + kLIFT, r.right.z, colour, 1.0f, v};
                // Runs share one strip: two joining vertices make degenerate triangles.
                if (j == 0 && n > 0) {
                    // Repeats the last vertex and the new first one: two runs of two points take 4
                    // + 2 + 4 = 10 vertices.
                    out[n] = out[n - 1];
                    out[n + 1] = left;
                    n += 2;
                }
                out[n++] = left;
                out[n++] = right;
            }
        }
        // length is at least 1 here, so the walk moves on even past a run too short to draw.
        i = (i + length) % kPOINTS;
    }
    return n;
}

void cTireMarkManager::draw()
{
    if (strip.getCapacity() == 0)
        return;
    const uint32_t n = buildVertices(strip.getVertexArray());
    if (n == 0)
        return;
    strip.flush(n);
    strip.draw(kSCENE_MANAGER);
}

void cTireMarkManager::destroy()
{
    // The strip goes first because it was set up with a texture that belongs to the scene.
    strip.destroy();
    if (scene != nullptr)
        scene->destroy();
    scene = nullptr;
}
