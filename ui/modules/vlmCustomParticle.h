#pragma once
// _vlmCustomParticle (2001): the game's configurable particle emitter (the machinery is in
// ui/modules/vlmParticleEmitter.h). The program switches its line density on, limits it and
// offsets the sort groups of what it draws; the race's car effects also write the shared record.
#include "ui/modules/vlmParticleEmitter.h"

class _vlmCustomParticle : public cVlmParticleEmitter
{
public:
    static constexpr uint32_t kPARAM_WORDS = kVLM_CUSTOM_PARTICLE_MAP.words;
    static uint32_t GetId() { return 2001; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmCustomParticle(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmParticleEmitter(trunk, branch, leaf, kVLM_CUSTOM_PARTICLE_MAP, false)
    {}

    void _swapCallback(uint32_t) override { replayPackets(); }

    // Writes on (0 or 1) and the density into the shared record, so every module made from the
    // same module data follows; maxCount (0: none) limits the extra particles of one burst.
    void setEnableLineDensity(bool on, float density, long maxCount);
    void setPrimitiveSortGroupOffset(long offset) { _primSortOffset = int32_t(offset); }
    void setModelSortGroupOffset(long offset) { _modelSortOffset = int32_t(offset); }

    int32_t lineDensityLimit() const { return _lineLimit; }
    int32_t primitiveSortGroupOffset() const { return _primSortOffset; }
    int32_t modelSortGroupOffset() const { return _modelSortOffset; }
};
