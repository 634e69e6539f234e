#include "ui/race/cVeloSmoke.h"

#include <algorithm>

#include "ui/modules/vlmCustomParticle.h"

cVeloSmoke::cVeloSmoke() : cVeloGush(kSTEM) {}

cVeloSmoke::~cVeloSmoke() = default;

void cVeloSmoke::initialize()
{
    cVeloEffect::initialize(0);
    group1On = false;
    group2On = false;
    interval = kDEFAULT_INTERVAL;
    collect(1, group1);
    collect(2, group2);
}

void cVeloSmoke::destroy()
{
    group1.clear();
    group2.clear();
    cVeloEffect::destroy();
}

void cVeloSmoke::on(int mode)
{
    if (mode == SMOKE_MODE_1 || mode == SMOKE_MODE_BOTH)
        group1On = true;
    if (mode == SMOKE_MODE_2 || mode == SMOKE_MODE_BOTH)
        group2On = true;
}

void cVeloSmoke::off(int mode)
{
    if (mode == SMOKE_MODE_1 || mode == SMOKE_MODE_BOTH)
        group1On = false;
    if (mode == SMOKE_MODE_2 || mode == SMOKE_MODE_BOTH)
        group2On = false;
}

void cVeloSmoke::setDensity(float d, SMOKE_MODE mode)
{
    const float v = d > 0.0f ? std::min(d, 1.0f) : 0.0f;
    if (mode == SMOKE_MODE_1 || mode == SMOKE_MODE_BOTH)
        density1 = v;
    if (mode == SMOKE_MODE_2 || mode == SMOKE_MODE_BOTH)
        density2 = v;
}

void cVeloSmoke::setScale(float s, SMOKE_MODE mode)
{
    if (mode == SMOKE_MODE_1 || mode == SMOKE_MODE_BOTH)
        scale1 = s;
    if (mode == SMOKE_MODE_2 || mode == SMOKE_MODE_BOTH)
        scale2 = s;
}

void cVeloSmoke::setEnableLineDensity(bool on, float density, long maxCount)
{
    if (_vlmCustomParticle* p = getParticle(2))
        p->setEnableLineDensity(on, density, maxCount);
}

void cVeloSmoke::writeGroup(const std::set<_vldMom*>& group, bool emit, float mix, float scale,
                            float density)
{
    for (const _vldMom* mom : group) {
        const VlkMomParamView r = recordOf(mom);
        r.setU32(kWORD_EMIT, emit ? 1u : 0u);
        r.setF32(kWORD_MIXTURE, mix);
        r.setU32(kWORD_LINE_DENSITY, interpolate ? 1u : 0u);
        r.setF32(kWORD_INTERVAL, float(interval));
        r.setF32(kWORD_SCALE, scale);
        r.setF32(kWORD_ALPHA, density);
    }
}

void cVeloSmoke::tick(float)
{
    const bool emit1 = group1On && scale1 > 0.0f;
    const bool emit2 = group2On && scale2 > 0.0f;
    writeGroup(group1, emit1, mixture, scale1, density1);
    writeGroup(group2, emit2, kSECOND_MIXTURE * mixture, scale2, density2);
    if (_vlmCustomParticle* p = getParticle(2))
        p->setPrimitiveSortGroupOffset(kSORT_GROUP_OFFSET);
    if (_vlmCustomParticle* p = getParticle(1)) {
        p->setModelSortGroupOffset(kSORT_GROUP_OFFSET);
        smokePerf = uint32_t(std::max(p->liveCount(), 0));
    }
}
