/*
 * Loads a recorded camera path into memory and poses a camera from it. initialize reads the file
 * and hands its bytes to loadFromMemory, which checks the sizes before it copies the frames;
 * update then blends the two frames around the requested time. Both loaders empty the clip first,
 * so a failed load never leaves the earlier one in place.
 */
#include "media/clip/cAdvCameraClip.h"

#include <bit>
#include <cmath>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "race/camera/cCamera.h"

using _sSerial::_sVector3d;

namespace {

// 8 + 216000 x 40 bytes plus 1 MiB, 9688584 in all: the longest clip still fits with some room for
// trailing bytes.
constexpr size_t kMAX_FILE_BYTES =
    cAdvCameraClip::kHEADER_BYTES + size_t(cAdvCameraClip::kMAX_FRAMES) * cAdvCameraClip::kFRAME_BYTES
    + (size_t(1) << 20);

float loadFloat(const uint8_t* at)
{
    return std::bit_cast<float>(nuvo::loadLE<uint32_t>(at));
}

_sVector3d loadVector(const uint8_t* at)
{
    return {loadFloat(at), loadFloat(at + 4), loadFloat(at + 8)};
}

bool finite(const _sVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

bool cAdvCameraClip::initialize(const char* fileName)
{
    terminate();
    if (fileName == nullptr)
        return false;
    std::string bytes;
    const cFileUtil::ReadResult result = cFileUtil::readFile(fileName, kMAX_FILE_BYTES, &bytes);
    if (result != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cAdvCameraClip] \"%s\": %s; no clip\n", fileName,
                               cFileUtil::describe(result));
        return false;
    }
    if (!loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        nuvo::Platform::printf("[cAdvCameraClip] \"%s\": not a camera clip; no clip\n", fileName);
        return false;
    }
    return true;
}

bool cAdvCameraClip::loadFromMemory(const uint8_t* data, uint64_t size)
{
    terminate();
    if (data == nullptr || size < kHEADER_BYTES)
        return false;
    const int32_t count = nuvo::loadLE<int32_t>(data);
    if (count <= 0 || count > kMAX_FRAMES)
        return false;
    // The size test above keeps the subtraction from wrapping, and the 64-bit product cannot
    // overflow. Two frames need 80 bytes after the header, so 88 in total.
    if (uint64_t(count) * kFRAME_BYTES > size - kHEADER_BYTES)
        return false;
    _frames.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* at = data + kHEADER_BYTES + size_t(i) * kFRAME_BYTES;
        Frame& f = _frames[size_t(i)];
        f.position = loadVector(at);
        f.target = loadVector(at + 12);
        f.up = loadVector(at + 24);
        f.fovY = loadFloat(at + 36);
    }
    return true;
}

void cAdvCameraClip::terminate()
{
    _frames.clear();
    // clear alone keeps the capacity; this asks the vector to give the memory back as well.
    _frames.shrink_to_fit();
}

void cAdvCameraClip::update(float frameNumber, cCamera* camera) const
{
    if (camera == nullptr || _frames.empty())
        return;
    const int32_t last = int32_t(_frames.size()) - 1;
    // Held within the clip before it is sampled: a frame past either end is that end.
    float at = std::isfinite(frameNumber) ? frameNumber : 0.0f;
    at = std::fmin(std::fmax(at, 0.0f), float(last));
    const int32_t i = int32_t(at);
    const int32_t j = i < last ? i + 1 : last;
    // Frame 2.25 blends frames 2 and 3 with t = 0.25. On the last frame i and j are equal and t is
    // 0. A frame number that is not finite, even plus infinity, plays frame 0.
    const float t = std::fmin(std::fmax(at - float(i), 0.0f), 1.0f);
    const Frame& a = _frames[size_t(i)];
    const Frame& b = _frames[size_t(j)];
    const _sVector3d position = _sVector3d::lerp(a.position, b.position, t);
    const _sVector3d target = _sVector3d::lerp(a.target, b.target, t);
    _sVector3d up = _sVector3d::lerp(a.up, b.up, t);
    const float fov = a.fovY + (b.fovY - a.fovY) * t;
    // Tested before anything is written, so bad values in the file leave the camera as it was.
    if (!finite(position) || !finite(target) || !finite(up) || !std::isfinite(fov))
        return;
    // Opposite up vectors, such as (0, 1, 0) and (0, -1, 0), cancel to zero halfway between their
    // frames.
    if (up == _sVector3d::zero)
        up = _sVector3d::unitPY;
    if (!cCamera::lookAt(camera->view, position, target, up))
        return;
    // Written only once lookAt has succeeded, so a refused view leaves the old position, interest
    // and field of view.
    camera->position = position;
    camera->interest = target;
    camera->fov = fov;
    camera->projectionChanged = true;
}
