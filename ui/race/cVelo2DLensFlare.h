#pragma once
// The sun's lens flare on "./data/VELOTRA/EFX/LensFlare", only on dry day courses: each draw
// turns the flare from +Z onto the renderer's light-scattering light, scales it by 0.4, puts it
// at the current camera, steps it once more than the layout manager does, and draws it only
// while the sun is more than half visible. Main thread only.
#include "ui/layout/cVeloEffect.h"

namespace _sSerial {
struct _sMatrix34;
struct _sVector3d;
} // namespace _sSerial

class cVelo2DLensFlare : public cVeloEffect
{
public:
    static constexpr const char* kPATH = "./data/VELOTRA/EFX/LensFlare";
    static constexpr float kSCALE = 0.4f;
    static constexpr float kMIN_SUN_VISIBILITY = 0.5f;

    explicit cVelo2DLensFlare(const char* path) : cVeloEffect(path) {}

    using cVeloEffect::initialize;
    virtual void initialize() { cVeloEffect::initialize(0); }
    void onDraw() override;

    // The flare's matrix for a light vector (any length; +Z for a zero one) and a camera place.
    static _sSerial::_sMatrix34 flareMatrix(const _sSerial::_sVector3d& light,
                                            const _sSerial::_sVector3d& camera);
};
