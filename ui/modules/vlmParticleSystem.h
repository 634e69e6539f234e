#pragma once
// _vlmParticleSystem (2041): the twin of the configurable particle emitter on its 80-word record
// (ui/modules/vlmParticleEmitter.h): a burst ramp at the start and the end of emission, any
// number of keys per particle, the layout camera; no setters for the program.
#include "ui/modules/vlmParticleEmitter.h"

class _vlmParticleSystem : public cVlmParticleEmitter
{
public:
    static constexpr uint32_t kPARAM_WORDS = kVLM_PARTICLE_SYSTEM_MAP.words;
    static uint32_t GetId() { return 2041; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmParticleSystem(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmParticleEmitter(trunk, branch, leaf, kVLM_PARTICLE_SYSTEM_MAP, true)
    {}

    void _swapCallback(uint32_t) override { replayPackets(); }

    float timeEmitting() const { return _timeEmitting; }
    float timeStopping() const { return _timeStopping; }
};
