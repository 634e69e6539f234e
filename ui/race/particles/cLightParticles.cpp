/*
 * Keeps one light shaft per slot and feeds it in stages. store queues seeds and the cut methods
 * just set flags; stream then applies the cuts and passes the seeds to their shafts. update
 * advances the shafts, and chain writes their dynamic and static points into a single strip.
 */
#include "ui/race/particles/cLightParticles.h"

#include <cstddef>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"

using _sSerial::_sVector3d;

void cLightParticles::initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera*)
{
    destroy();
    shafts.resize(count);
    for (cLightShaft& s : shafts)
        s.initialize(kDYNAMIC_POINTS, kSTATIC_POINTS, 0.0f, kU_END);
    // One flag per shaft: stream walks both arrays with the same index, so their sizes must match.
    cutFlags.assign(count, 0);
    seeds.assign(count, sSeed{});
    maxParticleNumber = count;
    // A shaft has up to 16 + 32 ribs, or 96 vertices, plus 4 to link its two runs to what precedes
    // them. The first run needs no link, hence the -2: two shafts need 198. A count of 0 is
    // handled apart because the unsigned subtraction would wrap.
    createStrip(texture, count == 0 ? 0 : 100 * count - 2, 9); // "efGgBlend"
    if (_sAttribute* a = strip.getAttribute()) {
        a->BlendMode = _sAttribute::kBLEND_ADD;
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
        a->scDepthBias = 15;
        a->ulCullMode = _sAttribute::kCULL_NONE;
        a->Color = _sSerial::_sColor8(0xFFFFFFFFu);
    }
}

void cLightParticles::destroy()
{
    for (cLightShaft& s : shafts)
        s.destroy();
    shafts.clear();
    cutFlags.clear();
    seeds.clear();
    iParticles::destroy();
}

// The limit covers all shafts together, so several seeds for one shaft use up room for others.
// Returns false when the queue is full.
bool cLightParticles::store(uint32_t shaftIndex, const _sVector3d& position, uint32_t colour,
                            float width, float depthBlend, float minSegmentSquared)
{
    if (seedNumber >= maxParticleNumber)
        return false;
    seeds[seedNumber++] = sSeed{shaftIndex, position, colour, width, depthBlend, minSegmentSquared};
    return true;
}

// The index wraps around the number of shafts: with 3 shafts, 5 flags shaft 2.
void cLightParticles::cutLightShaft(uint32_t i)
{
    if (!cutFlags.empty())
        cutFlags[i % cutFlags.size()] = 1;
}

void cLightParticles::cutAll()
{
    for (uint8_t& f : cutFlags)
        f = 1;
}

void cLightParticles::stream(const _sViewport& viewport, const _sSerial::_sMatrix44& VP,
                             const _sSerial::_sMatrix44& P, float aspect)
{
    // Without shafts the modulo below would divide by zero.
    if (shafts.empty())
        return;
    for (std::size_t i = 0; i < shafts.size(); ++i)
        if (cutFlags[i] != 0) {
            // Cuts come before the seeds, so that a seed queued along with a cut is appended after
            // it. Clearing the flag makes each request act once.
            shafts[i].cut(aspect);
            cutFlags[i] = 0;
        }
    for (uint32_t i = 0; i < seedNumber; ++i) {
        const sSeed& s = seeds[i];
        shafts[s.shaftIndex % shafts.size()].appendPoint(s.position, s.colour, s.width,
                                                         s.depthBlend, s.minSegmentSquared, VP, P,
                                                         aspect, viewport);
    }
}

// Wraps the index as stream does and counts both point sets, giving 0 when there are no shafts.
uint32_t cLightParticles::getPointNumber(uint32_t i) const
{
    if (shafts.empty())
        return 0;
    const cLightShaft& s = shafts[i % shafts.size()];
    return s.getDynamicPoints().getPointNumber() + s.getStaticPoints().getPointNumber();
}

uint32_t cLightParticles::getMaxPointNumber(uint32_t i) const
{
    if (shafts.empty())
        return 0;
    const cLightShaft& s = shafts[i % shafts.size()];
    return s.getDynamicPoints().getMaxPointNumber() + s.getStaticPoints().getMaxPointNumber();
}

void cLightParticles::update(const cPlanes*, uint32_t)
{
    for (cLightShaft& s : shafts)
        s.update();
}

void cLightParticles::chain(const _sCamera&, const _sVector3d&, const _sViewport&, bool)
{
    sPCTVertex* out = strip.getVertexArray();
    const uint32_t capacity = strip.getCapacity();
    uint32_t n = 0;
    // Each run of ribs; runs are joined by a copy of the last vertex and one at the next run's
    // first rib, whose degenerate triangles draw nothing.
    const auto rib = [&](const _sVector3d& a, const _sVector3d& b, uint32_t colour, float u,
                         bool first) {
        if (first && n != 0 && n + 2 <= capacity) {
            out[n] = out[n - 1];
            out[n + 1] = {a.x, a.y, a.z, 0u, u, 0.0f};
            n += 2;
        }
        // A rib that does not fit is dropped whole, so the strip never ends on half a rib.
        if (n + 2 > capacity)
            return;
        out[n++] = {a.x, a.y, a.z, colour, u, 0.0f};
        out[n++] = {b.x, b.y, b.z, colour, u, kV_MAX};
    };
    // Each shaft gives two runs, and empty ones add nothing. Two shafts with 3 dynamic and 5
    // static ribs each make 32 vertices plus 6 for three links, 38 in all.
    for (const cLightShaft& s : shafts) {
        const cLightShaft::cDynamicPoints& dyn = s.getDynamicPoints();
        for (uint32_t i = 0; i < dyn.getPointNumber(); ++i) {
            const cLightShaft::cDynamicPoints::sPoint& p = dyn.getPoint(i);
            rib(p.sideA, p.sideB, p.colour, p.u, i == 0);
        }
        const cLightShaft::cStaticPoints& st = s.getStaticPoints();
        for (uint32_t i = 0; i < st.getPointNumber(); ++i) {
            const cLightShaft::cStaticPoints::sPoint& p = st.getPoint(i);
            rib(p.sideA, p.sideB, p.colour, p.u, i == 0);
        }
    }
    validVertexNumber = n;
}

void cLightParticles::drawRib() const
{
    for (const cLightShaft& s : shafts)
        s.drawRib();
}
