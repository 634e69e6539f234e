/*
 * Loads a recorded car clip and poses a car state from it. initialize reads the file and passes
 * the bytes to loadFromMemory, which checks and unpacks them into _frames. Both update overloads
 * then write the matrices, apply the lamp bits and finish with updateSub, which derives spin,
 * speed and smoke by comparing the new body matrix with _previousBody. That makes the results
 * depend on the order of calls: each pose is measured against the one before it, so one clip
 * should serve one car at a time.
 */
#include "media/attract/cAdvClip.h"

#include <bit>
#include <cmath>
#include <string>

#include "app/base/cFileUtil.h"
#include "app/cArith.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

// The largest clip allowed plus 1 MiB, leaving room for trailing bytes, which the loader ignores.
constexpr size_t kMAX_FILE_BYTES = cAdvClip::kHEADER_BYTES
    + size_t(cAdvClip::kMAX_FRAMES) * cAdvClip::kFRAME_BYTES + (size_t(1) << 20);

// Reads 12 floats, 48 bytes, row by row; loading each as a little-endian word makes the result
// independent of the host's byte order and alignment.
_sMatrix34 loadMatrix(const uint8_t* at)
{
    _sMatrix34 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = std::bit_cast<float>(nuvo::loadLE<uint32_t>(at + (r * 4 + c) * 4));
    return m;
}

_sVector3d column(const _sMatrix34& m, int c)
{
    return {m.m[0][c], m.m[1][c], m.m[2][c]};
}

_sVector3d normalised(const _sVector3d& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero or NaN length returns the vector unchanged, which avoids dividing by zero.
    return length > 0.0f ? _sVector3d{v.x / length, v.y / length, v.z / length} : v;
}

float dot(const _sVector3d& a, const _sVector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void setPose(const _sMatrix34& body, const _sMatrix34* wheels, cCarState* state)
{
    state->bodyMatrix = body;
    state->position = body.getTranslation();
    for (int w = 0; w < cCarState::kTIRES; ++w)
        state->tireMatrix[w] = wheels[w];
}

} // namespace

bool cAdvClip::initialize(const char* fileName)
{
    // Clearing first means that any failure below leaves an empty clip, not the previous one.
    terminate();
    if (fileName == nullptr)
        return false;
    std::string bytes;
    const cFileUtil::ReadResult result = cFileUtil::readFile(fileName, kMAX_FILE_BYTES, &bytes);
    if (result != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cAdvClip] \"%s\": %s; no clip\n", fileName,
                               cFileUtil::describe(result));
        return false;
    }
    if (!loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        nuvo::Platform::printf("[cAdvClip] \"%s\": not a car clip; no clip\n", fileName);
        return false;
    }
    return true;
}

bool cAdvClip::loadFromMemory(const uint8_t* data, uint64_t size)
{
    terminate();
    if (data == nullptr || size < kHEADER_BYTES)
        return false;
    const int32_t count = nuvo::loadLE<int32_t>(data);
    // The count is checked before it sizes anything: n >= 1 frames that the data really holds.
    if (count < 1 || count > kMAX_FRAMES
        || size < kHEADER_BYTES + uint64_t(count) * kFRAME_BYTES)
        return false;
    // Two frames need 76 + 2 * 244 = 564 bytes. The size test is done in 64 bits, so a large count
    // cannot wrap round and pass.
    _frames.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* at = data + kHEADER_BYTES + size_t(i) * kFRAME_BYTES;
        Frame& f = _frames[size_t(i)];
        f.body = loadMatrix(at);
        // The body fills bytes 0 to 47, the wheels start at 48, 96, 144 and 192, and the flags
        // word follows at 240.
        for (int w = 0; w < 4; ++w)
            f.wheel[w] = loadMatrix(at + 48 * (w + 1));
        f.flags = nuvo::loadLE<uint32_t>(at + 240);
    }
    _startPathPoint = nuvo::loadLE<int32_t>(data + 8);
    return true;
}

_sMatrix34 cAdvClip::checkedBody(const _sMatrix34& body)
{
    // Only the first column is tested; an all-zero matrix has length 0 there and gets the fallback
    // pose.
    const _sVector3d x = column(body, 0);
    // Written as a negated >= so that a NaN axis counts as degenerate too.
    if (!(std::sqrt(dot(x, x)) >= kDEGENERATE_AXIS)) {
        _sMatrix34 fallback = _sMatrix34::unit;
        fallback.m[0][3] = kFALLBACK_X;
        fallback.m[1][3] = kFALLBACK_Y;
        fallback.m[2][3] = kFALLBACK_Z;
        return fallback;
    }
    return body;
}

void cAdvClip::applyFlags(uint32_t flags, cCarState* state) const
{
    // The bit is cleared as well as set, so a lamp goes out when the recording says so. Other
    // state flags are untouched.
    if (flags & kFLAG_HEADLIGHT)
        state->flags |= cCarState::kFLAG_HEADLAMP;
    else
        state->flags &= ~cCarState::kFLAG_HEADLAMP;
    state->brake = (flags & kFLAG_BRAKE) ? 1.0f : 0.0f;
}

void cAdvClip::update(long frame, cCarState* state)
{
    if (_frames.empty() || state == nullptr)
        return;
    const long last = long(_frames.size()) - 1;
    // Out-of-range frames are held at the ends: -3 poses frame 0.
    const Frame& f = _frames[size_t(frame < 0 ? 0 : frame > last ? last : frame)];
    setPose(checkedBody(f.body), f.wheel, state);
    applyFlags(f.flags, state);
    updateSub(state);
}

void cAdvClip::update(float frame, cCarState* state)
{
    if (_frames.empty() || state == nullptr)
        return;
    const float last = float(_frames.size() - 1);
    // Held within the clip first, so that the truncation below stays in range (a NaN too).
    if (!(frame >= 0.0f))
        frame = 0.0f;
    if (frame > last)
        frame = last;
    const long i = long(frame);
    // Frame 4.25 gives i = 4 and t = 0.25, a quarter of the way to frame 5. Whole frames and the
    // last one have nothing to blend, and the other overload poses them and runs updateSub itself,
    // hence the return.
    float t = frame - float(i);
    if (t <= 0.0f || i + 1 >= long(_frames.size())) {
        update(i, state);
        return;
    }
    if (t > 1.0f)
        t = 1.0f;
    const Frame& a = _frames[size_t(i)];
    const Frame& b = _frames[size_t(i + 1)];
    _sMatrix34 body, wheels[4];
    // Both bodies are checked before blending, so a degenerate matrix never enters the mix.
    cArith::lerp(checkedBody(a.body), checkedBody(b.body), t, body);
    for (int w = 0; w < 4; ++w)
        cArith::lerp(a.wheel[w], b.wheel[w], t, wheels[w]);
    setPose(body, wheels, state);
    // Lamp bits cannot be blended, so they hold the earlier frame's values until the next frame is
    // reached.
    applyFlags(a.flags, state);
    updateSub(state);
}

void cAdvClip::updateSub(cCarState* state)
{
    if (state == nullptr)
        return;
    const _sMatrix34& body = state->bodyMatrix;
    const _sVector3d p = body.getTranslation();
    const _sVector3d q = _previousBody.getTranslation();
    const _sVector3d move{p.x - q.x, p.y - q.y, p.z - q.z};
    // Motion along the body's third column, its forward axis, so reversing gives a negative value.
    // A move of 0.5 gives speed 54 and adds about 1.61 to each wheel's spin. Posing the same place
    // twice gives speed 0.
    const float m = dot(normalised(column(body, 2)), move);
    // A jump or a NaN fails this test, and spin, travel, speed and smoke all keep their previous
    // values.
    if (m > -kMAX_MOTION && m < kMAX_MOTION) {
        for (int w = 0; w < cCarState::kTIRES; ++w) {
            state->tireSpin[w] += m / kWHEEL_RADIUS;
            state->tireTravel[w] = m;
        }
        state->speed = m * kSPEED_FACTOR;
        // Sideways motion beyond a free margin makes smoke. A slide of 0.2 gives (0.2 - 0.12) * 2
        // = 0.16 at the rear and 0.128 at the front; a slide of 0.3 is capped at 0.22 and 0.176.
        float s = (std::fabs(dot(normalised(column(body, 0)), move)) - kSLIP_FREE) * kSLIP_GAIN;
        float u = 0.0f;
        if (s < 0.0f) {
            s = 0.0f;
        } else if (s > kSLIP_MAX) {
            s = kSLIP_MAX;
            u = kFRONT_SMOKE_MAX;
        } else {
            u = kFRONT_SMOKE_GAIN * s;
        }
        const float density[cCarState::kTIRES] = {u, u, s, s};
        for (int w = 0; w < cCarState::kTIRES; ++w) {
            state->skidSmoke[w] = density[w];
            state->skidDust[w] = density[w];
        }
    }
    // Stored after a jump too, so the next pose is measured from the new place and normal motion
    // resumes.
    _previousBody = body;
}

void cAdvClip::terminate()
{
    _frames.clear();
    // clear alone keeps the capacity, so this asks for the memory back.
    _frames.shrink_to_fit();
    _startPathPoint = 0;
    // The first pose after this is measured from the origin.
    _previousBody = _sMatrix34::unit;
}
