#pragma once
// A recorded camera clip: frame by frame a camera's position, target, up vector and vertical
// field of view, read whole from its file and played onto a camera at any fractional frame.
//
// File, little-endian: int32 frame count n, 4 bytes not read, then n frames of ten floats
// (position x y z, target x y z, up x y z, field of view in radians). A file that cannot be read,
// is shorter than its frames or counts more than kMAX_FRAMES leaves the clip empty; bytes after
// the frames are not read.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/math/sVector3d.h"

class cCamera;

class cAdvCameraClip
{
public:
    static constexpr uint32_t kHEADER_BYTES = 8;
    static constexpr uint32_t kFRAME_BYTES = 40;
    // An hour at 60 frames a second, about 8.6 MB.
    static constexpr int32_t kMAX_FRAMES = 216000;

    struct Frame
    {
        _sSerial::_sVector3d position;
        _sSerial::_sVector3d target;
        _sSerial::_sVector3d up;
        float fovY;
    };

    cAdvCameraClip() = default;
    ~cAdvCameraClip() = default;

    // Frees what is held, then loads the named file; false, and an empty clip, when it cannot.
    bool initialize(const char* fileName);
    bool loadFromMemory(const uint8_t* data, uint64_t size);
    // Poses the camera at a fractional frame, held within the clip: position, interest, field of
    // view and the look-at view with the frame's up (zero: the world up), projection marked
    // changed. Nothing without a clip, and nothing when the frame's values make no view.
    void update(float frame, cCamera* camera) const;
    void terminate();

    int32_t frameCount() const { return int32_t(_frames.size()); }
    bool isLoaded() const { return !_frames.empty(); }
    const Frame& frame(int32_t i) const { return _frames[size_t(i)]; }

private:
    std::vector<Frame> _frames;
};
