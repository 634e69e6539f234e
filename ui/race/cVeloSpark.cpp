#include "ui/race/cVeloSpark.h"

cVeloSpark::~cVeloSpark() = default;

void cVeloSpark::initialize()
{
    cVeloEffect::initialize(0);
    collect(3, group3);
    collect(4, group4);
    setEnableEmit(false);
}

void cVeloSpark::destroy()
{
    group3.clear();
    group4.clear();
    cVeloEffect::destroy();
}

void cVeloSpark::setEnableEmit(bool on)
{
    for (const _vldMom* mom : group3)
        recordOf(mom).setU32(kWORD_EMIT, on ? 1u : 0u);
    for (const _vldMom* mom : group4)
        recordOf(mom).setU32(kSYSTEM_WORD_EMIT, on ? 1u : 0u);
}

void cVeloSpark::setEmitPosition(const _sSerial::_sVector3d& p)
{
    for (const _vldMom* mom : group3) {
        const VlkMomParamView r = recordOf(mom);
        r.setF32(kWORD_CENTRE, p.x);
        r.setF32(kWORD_CENTRE + 1, p.y);
        r.setF32(kWORD_CENTRE + 2, p.z);
    }
    for (const _vldMom* mom : group4) {
        const VlkMomParamView r = recordOf(mom);
        r.setF32(kSYSTEM_WORD_CENTRE, p.x);
        r.setF32(kSYSTEM_WORD_CENTRE + 1, p.y);
        r.setF32(kSYSTEM_WORD_CENTRE + 2, p.z);
    }
}
