#include "ui/race/cVeloSplashLarge.h"

#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/race/cVeloGush.h"

cVeloSplashLarge::cVeloSplashLarge() = default;

cVeloSplashLarge::~cVeloSplashLarge() = default;

VlkDataInst* cVeloSplashLarge::getDataInst() const
{
    return storage != nullptr ? storage->getVlkDataInst(kSTEM) : nullptr;
}

void cVeloSplashLarge::initialize(unsigned long count)
{
    destroy();
    cResourceList list;
    list.initialize();
    list.appendFile(kSTEM, cResourceList::kTYPE_VELOTRA);
    storage = new cResourceStorage;
    storage->initialize(&list);
    list.destroy();
    storage->load(true);

    VlkDataInst* inst = getDataInst();
    for (unsigned long i = 0; i < count; ++i) {
        auto* e = new cRawVeloEffect();
        e->initialize(inst, 0, 1.0f);
        e->setSceneManager(kSCENE_MANAGER);
        emitters.push_back(e);
    }
    if (inst == nullptr)
        return;
    cVeloUtility::enumVldMom(inst, 1, columns);
    cVeloUtility::enumVldMom(inst, 3, droplets);
    for (const _vldMom* mom : columns) {
        const VlkMomParamView r = cVeloGush::recordOf(inst, mom);
        r.setF32(cVeloGush::kWORD_ALPHA, r.f32(cVeloGush::kWORD_ALPHA) * kCOLUMN_ALPHA);
    }
}

void cVeloSplashLarge::setWorldMatrix(unsigned long i, const _sSerial::_sMatrix34& m)
{
    if (i < emitters.size())
        emitters[i]->setMatrix(m);
}

void cVeloSplashLarge::writeAll(const std::set<_vldMom*>& group, uint32_t word,
                                uint32_t value) const
{
    VlkDataInst* inst = getDataInst();
    for (const _vldMom* mom : group)
        cVeloGush::recordOf(inst, mom).setU32(word, value);
}

void cVeloSplashLarge::setEnableEmitColumn(bool on)
{
    writeAll(columns, cVeloGush::kWORD_EMIT, on ? 1u : 0u);
}

void cVeloSplashLarge::setEnableEmitDroplet(bool on)
{
    writeAll(droplets, cVeloGush::kWORD_EMIT, on ? 1u : 0u);
}

void cVeloSplashLarge::setColumnScale(float s)
{
    VlkDataInst* inst = getDataInst();
    for (const _vldMom* mom : columns)
        cVeloGush::recordOf(inst, mom).setF32(cVeloGush::kWORD_SCALE, s);
}

void cVeloSplashLarge::setDropletScale(float s)
{
    VlkDataInst* inst = getDataInst();
    for (const _vldMom* mom : droplets)
        cVeloGush::recordOf(inst, mom).setF32(cVeloGush::kWORD_SCALE, s);
}

void cVeloSplashLarge::destroy()
{
    columns.clear();
    droplets.clear();
    for (cRawVeloEffect* e : emitters) {
        e->destroy();
        delete e;
    }
    emitters.clear();
    if (storage != nullptr) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
}
