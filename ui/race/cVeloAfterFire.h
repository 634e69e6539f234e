#pragma once
// The flame at a muffler: a layout played once from branch 1 each time the car's flag asks for
// it, placed at the muffler turned half a turn about its up axis at a tenth of the layout's size,
// and hidden in the draw after its last frame. A further emit while it plays only keeps it
// shown; an emit after it finished starts it again at the same locator. Main thread only.
#include "engine/scene/math/sMatrix34.h"
#include "ui/layout/cVeloEffect.h"

class cVeloAfterFire : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "./data/VELOTRA/EFX/eff_car_afterfire_m";
    static constexpr float kLIFE = 180.0f;
    static constexpr float kSCALE = 0.1f;
    // Where a run stops short of the trunk's end, so that the layout holds its last frame.
    static constexpr float kEND_MARGIN = 0.001f;

    cVeloAfterFire();
    ~cVeloAfterFire() override;

    using cVeloEffect::initialize;
    virtual void initialize();
    void onUpdate(float step) override;
    void onDraw() override;

    void setMufflerMatrix(const _sSerial::_sMatrix34& m) { mufflerMatrix = m; }
    void setLocalMatrix(const _sSerial::_sMatrix34& m) { localMatrix = m; }
    void emit();
    // Whether the run reached its end (or the effect never started).
    bool isRunFinished() const;

    // The effect's matrix for a muffler and a locator: muffler x locator, the linear part turned
    // half a turn about y and scaled by a tenth, the translation kept.
    static _sSerial::_sMatrix34 flameMatrix(const _sSerial::_sMatrix34& muffler,
                                            const _sSerial::_sMatrix34& local);

    _sSerial::_sMatrix34 mufflerMatrix;
    _sSerial::_sMatrix34 localMatrix;
    bool finishedThisFrame = false;
};
