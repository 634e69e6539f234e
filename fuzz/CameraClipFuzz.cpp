// Fuzz target: camera clip files from memory, posed onto a camera at frames inside, between,
// past and before the clip's (NaN included). Checked: a loaded clip never counts more frames than
// the input holds, and a camera it poses has a finite view, eye and interest.
#include "fuzz/FuzzSupport.h"
#include "media/clip/cAdvCameraClip.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "race/camera/cCamera.h"

namespace {

using fuzzsupport::check;

bool finite(const cCamera& camera)
{
    for (const auto& row : camera.view.m)
        for (float f : row)
            if (!std::isfinite(f))
                return false;
    return std::isfinite(camera.position.x) && std::isfinite(camera.position.y)
           && std::isfinite(camera.position.z) && std::isfinite(camera.interest.x)
           && std::isfinite(camera.interest.y) && std::isfinite(camera.interest.z)
           && std::isfinite(camera.fov);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cAdvCameraClip clip;
    if (!clip.loadFromMemory(data, size)) {
        check(clip.frameCount() == 0);
        return 0;
    }
    check(uint64_t(clip.frameCount()) * cAdvCameraClip::kFRAME_BYTES
              + cAdvCameraClip::kHEADER_BYTES
          <= size);
    const float n = float(clip.frameCount());
    for (float frame : {0.0f, 0.5f, n - 1.0f, n - 0.5f, n, n + 7.25f, -1.0f, -1e30f, 1e30f,
                        std::nanf(""), INFINITY}) {
        cCamera camera;
        clip.update(frame, &camera);
        check(finite(camera));
    }
    clip.terminate();
    check(!clip.isLoaded());
    return 0;
}
