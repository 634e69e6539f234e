#include "ui/race/cVeloRivalPack.h"

#include "engine/scene/math/sMatrix34.h"
#include "ui/layout/cVeloEffect.h"

namespace {

void release(cVeloEffect*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

cVeloEffect* startHidden(const char* path)
{
    auto* effect = new cVeloEffect(path);
    effect->initialize(0);
    effect->visible = 0;
    effect->active = 0;
    return effect;
}

} // namespace

cVeloRivalPack::~cVeloRivalPack()
{
    destroy();
}

void cVeloRivalPack::initialize()
{
    // Set up again without a tear-down, the first effects would be lost.
    destroy();
    cVeloPack::initialize();
    initialised = 1;
    aura = startHidden(kAURA);
    rain = startHidden(kRAIN);
    ready = 1;
}

void cVeloRivalPack::destroy()
{
    if (!initialised)
        return;
    release(aura);
    release(flashEffect);
    release(rain);
    ready = 0;
    cVeloPack::destroy();
    initialised = 0;
}

void cVeloRivalPack::startAura(const _sSerial::_sMatrix34* matrix)
{
    if (!aura)
        return;
    aura->Restart();
    aura->visible = 1;
    aura->active = 1;
    if (matrix)
        aura->setMatrix(*matrix);
}

void cVeloRivalPack::setAuraMatrix(const _sSerial::_sMatrix34* matrix)
{
    if (aura && matrix)
        aura->setMatrix(*matrix);
}

void cVeloRivalPack::stopAura()
{
    if (!aura)
        return;
    aura->visible = 0;
    aura->active = 0;
}

void cVeloRivalPack::flash(const _sSerial::_sMatrix34* matrix)
{
    release(flashEffect);
    flashEffect = new cVeloEffect(kFLASH);
    flashEffect->initialize(0);
    flashEffect->visible = 1;
    flashEffect->active = 1;
    if (matrix)
        flashEffect->setMatrix(*matrix);
}

void cVeloRivalPack::switchRain(bool on)
{
    if (!rain)
        return;
    rain->visible = on ? 1 : 0;
    rain->active = on ? 1 : 0;
}

void cVeloRivalPack::setRainMatrix(const _sSerial::_sMatrix34& matrix)
{
    if (rain)
        rain->setMatrix(matrix);
}
