#pragma once
// A recorded car clip: frame by frame the pose of one car (body and four wheel matrices) and two
// lamp bits, read whole from its file and posed onto a car state at any fractional frame. From
// the motion between two posed frames it also derives wheel spin, speed and tyre smoke.
//
// File, little-endian: int32 frame count n, 4 bytes not read, int32 start path point, 64 bytes
// not read, then n frames of 244 bytes: five 3 x 4 row-major float matrices (body, wheels 0 to
// 3) and a flags word (bit 0 head lights, bit 1 brake). A file that cannot be read, is shorter
// than its frames, counts no frame or more than kMAX_FRAMES leaves the clip empty.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix34.h"

struct cCarState;

class cAdvClip
{
public:
    static constexpr uint32_t kHEADER_BYTES = 76;
    static constexpr uint32_t kFRAME_BYTES = 244;
    // An hour at 60 frames a second, about 53 MB.
    static constexpr int32_t kMAX_FRAMES = 216000;
    static constexpr uint32_t kFLAG_HEADLIGHT = 0x1;
    static constexpr uint32_t kFLAG_BRAKE = 0x2;
    // A body matrix whose first column is shorter than this is no pose; the car is put here.
    static constexpr float kDEGENERATE_AXIS = 0.1f;
    static constexpr float kFALLBACK_X = 175.0f, kFALLBACK_Y = 1130.0f, kFALLBACK_Z = -305.0f;
    // Motion of this much or more per frame is a jump (a cut, the first frame), not driving.
    static constexpr float kMAX_MOTION = 2.0f;
    static constexpr float kWHEEL_RADIUS = 0.31f;
    static constexpr float kSPEED_FACTOR = 108.0f;
    static constexpr float kSLIP_FREE = 0.12f;
    static constexpr float kSLIP_GAIN = 2.0f;
    static constexpr float kSLIP_MAX = 0.22f;
    static constexpr float kFRONT_SMOKE_MAX = 0.176f;
    static constexpr float kFRONT_SMOKE_GAIN = 0.8f;

    struct Frame
    {
        _sSerial::_sMatrix34 body;
        _sSerial::_sMatrix34 wheel[4];
        uint32_t flags;
    };

    cAdvClip() = default;

    // Frees what is held, then loads the named file; false, and an empty clip, when it cannot.
    bool initialize(const char* fileName);
    bool loadFromMemory(const uint8_t* data, uint64_t size);
    // Poses the car state at a frame held within the clip; nothing without a clip.
    void update(float frame, cCarState* state);
    void update(long frame, cCarState* state);
    // Wheel spin, speed and smoke from the body's motion since the last pose.
    void updateSub(cCarState* state);
    void terminate();

    int32_t frameCount() const { return int32_t(_frames.size()); }
    bool isLoaded() const { return !_frames.empty(); }
    // The header's path point nearest the car at frame 0; 0 without a clip.
    int32_t startPathPoint() const { return _startPathPoint; }
    const Frame& frame(int32_t i) const { return _frames[size_t(i)]; }
    const _sSerial::_sMatrix34& previousBody() const { return _previousBody; }

    // The frame's body, or the fallback pose when its rotation is degenerate.
    static _sSerial::_sMatrix34 checkedBody(const _sSerial::_sMatrix34& body);

private:
    void applyFlags(uint32_t flags, cCarState* state) const;

    std::vector<Frame> _frames;
    int32_t _startPathPoint = 0;
    _sSerial::_sMatrix34 _previousBody = _sSerial::_sMatrix34::unit;
};
