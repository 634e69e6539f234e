/*
 * Reaches an emitter's parameters by two routes: the live emitter, found by its unique code, and
 * the shared records of the layout data, gathered by collect and wrapped by recordOf. Without a
 * data instance the second route gives an empty view or an empty set, not an error.
 */
#include "ui/race/cVeloGush.h"

#include <algorithm>

#include "layout/VlkDataInst.h"
#include "layout/VldRecords.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/vlmCustomParticle.h"

cVeloGush::cVeloGush(const char* stem) : cVeloEffect(stem) {}

cVeloGush::~cVeloGush() = default;

_vlmCustomParticle* cVeloGush::getParticle(long code) const
{
    // The lookup asks for this kind's id, which is what makes the downcast valid.
    return static_cast<_vlmCustomParticle*>(getMomOfKind(code, _vlmCustomParticle::GetId()));
}

void cVeloGush::setParticleScale(const VlkMomParamView& record, float s)
{
    record.setF32(kWORD_SCALE, std::max(s, 0.0f));
}

void cVeloGush::setParticleAlpha(const VlkMomParamView& record, float a)
{
    // Also takes a not-a-number alpha to 0.
    record.setF32(kWORD_ALPHA, a > 0.0f ? std::min(a, 1.0f) : 0.0f);
}

void cVeloGush::setParticleMixture(long code, float m)
{
    if (_vlmCustomParticle* p = getParticle(code))
        p->param().setF32(kWORD_MIXTURE, m);
}

VlkDataInst* cVeloGush::dataInst() const
{
    return _pData != nullptr ? _pData->getDataInst() : nullptr;
}

VlkMomParamView cVeloGush::recordOf(VlkDataInst* inst, const _vldMom* mom)
{
    if (inst == nullptr || mom == nullptr || mom->paramNum == 0)
        return VlkMomParamView();
    return VlkMomParamView(inst->NativeRecord<uint32_t>(mom->param, mom->paramNum), mom->paramNum,
                           inst->nativeChunk());
}

void cVeloGush::collect(long code, std::set<_vldMom*>& out) const
{
    // Cleared before the data is looked up, so a missing instance leaves an empty set, not a stale
    // one.
    out.clear();
    if (VlkDataInst* inst = dataInst())
        cVeloUtility::enumVldMom(inst, code, out);
}
