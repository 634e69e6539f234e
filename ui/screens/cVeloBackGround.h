#pragma once
// Menu backdrops that stay fixed in front of the 3D camera: each frame, in its draw, a backdrop
// is placed at (0, 0, depth) of the camera's space with the camera's axes, then advanced and
// drawn. Updating in the draw, after the frame's camera has been placed, keeps the backdrop from
// lagging behind a moving camera.
//
// - cVeloBackEffect: "Common_BG_m", trunk 1.
// - cVeloBackGround: "Common_BG_m", trunk 0, with the default, car, garage and shop modes.
// - cRawVeloBack: any trunk of a data instance the caller owns, at an adjustable depth.
//
// Main thread only.
#include "engine/scene/math/sMatrix34.h"
#include "ui/layout/cVeloEffect.h"

// The placement that puts a layout's origin at (0, 0, depth) of the camera whose world-to-view
// matrix is `view`, with the camera's axes: the inverted rotation R^-1 and the translation
// R^-1 (d - t). A rotation whose determinant is not above 2^-23 counts as the identity.
_sSerial::_sMatrix34 cameraFixedPlacement(const _sSerial::_sMatrix34& view, float depth);

class cVeloBackEffect : public cVeloEffect
{
public:
    static constexpr float kDEPTH = -927.05f;

    float step = 0.0f;

    cVeloBackEffect();
    using cVeloEffect::initialize;
    virtual void initialize();
    void onUpdate(float frameStep) override { step = frameStep; }
    void onDraw() override;
    void tick(float) override {}
};

class cVeloBackGround : public cVeloEffect
{
public:
    static constexpr float kDEPTH = -927.05f;

    float step = 0.0f;

    cVeloBackGround();
    using cVeloEffect::initialize;
    virtual void initialize();
    void onUpdate(float frameStep) override { step = frameStep; }
    void onDraw() override;
    void tick(float) override {}

    // Branch 1, leaf 1: momlist 0, 3, 3, 5 (car and garage share theirs).
    void setDefault();
    void setCarMode();
    void setGarageMode();
    void setShopMode();
};

class cRawVeloBack : public cRawVeloEffect
{
public:
    static constexpr float kDEFAULT_DEPTH = -927.05f;

    float step = 0.0f;
    float depth = kDEFAULT_DEPTH;

    cRawVeloBack() = default;
    long initialize(VlkDataInst* instance, unsigned long trunk, float rate) override;
    void setDepth(float value) { depth = value; }
    void onUpdate(float frameStep) override { step = frameStep; }
    void onDraw() override;
};
