#pragma once
// The base of the car effects that steer the game's particle emitters (2001) of a layout by
// their unique codes: the emitters read their shared parameter records afresh every step, so
// writing the emission switch, interval, mixture and multipliers into the records is how the
// program drives them. cVeloSmoke and cVeloSpark collect the records of their codes once.
//
//     cVeloSmoke smoke;                    // "./data/VELOTRA/EFX/eff_smoke_onroad_m"
//     smoke.initialize();
//     smoke.on(3); smoke.setScale(1.0f, cVeloSmoke::SMOKE_MODE_BOTH);
//     ... frames (the layout manager updates and draws it) ...
//     smoke.destroy();
//
// Main thread only.
#include <cstdint>
#include <set>

#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloEffect.h"

class _vlmCustomParticle;
struct _vldMom;

class cVeloGush : public cVeloEffect
{
public:
    // Words of the emitter's record (2001) that the car effects write.
    enum : uint32_t {
        kWORD_MIXTURE = 10,      // follow weight
        kWORD_CENTRE = 12,       // shape centre x, y, z
        kWORD_INTERVAL = 27,     // emission interval, frames
        kWORD_LINE_DENSITY = 117,
        kWORD_EMIT = 120,        // emission allowed
        kWORD_SCALE = 121,       // scale multiplier
        kWORD_ALPHA = 122,       // alpha multiplier
    };
    // Words of the twin's record (2041).
    enum : uint32_t {
        kSYSTEM_WORD_CENTRE = 5,
        kSYSTEM_WORD_EMIT = 77,
    };

    explicit cVeloGush(const char* stem);
    ~cVeloGush() override;

    using cVeloEffect::initialize;
    void tick(float) override {}
    virtual void on(int) {}
    virtual void off(int) {}

    // The emitter of that unique code in the running trunk, or null.
    _vlmCustomParticle* getParticle(long code) const;
    // Scale multiplier max(s, 0); alpha multiplier clamped to 0 to 1.
    static void setParticleScale(const VlkMomParamView& record, float s);
    static void setParticleAlpha(const VlkMomParamView& record, float a);
    // The follow weight of the emitter of that code, when the effect has one.
    void setParticleMixture(long code, float m);

    // The writable record of a module of a layout's data instance (empty without one).
    static VlkMomParamView recordOf(VlkDataInst* inst, const _vldMom* mom);
    VlkMomParamView recordOf(const _vldMom* mom) const { return recordOf(dataInst(), mom); }
    VlkDataInst* dataInst() const;
    // Every record of that unique code in the layout data (every trunk, branch and leaf).
    void collect(long code, std::set<_vldMom*>& out) const;
};
