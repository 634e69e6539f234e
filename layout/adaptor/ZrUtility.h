#pragma once
// Small helpers the layout modules share: a table-driven random source (the same index always
// gives the same value; two automatic counters for callers without an index of their own),
// clamping and wrapping of floats, colour clipping, a sine of 16-bit angles, the conversion of a
// direction into 16-bit angles, frame-buffer texture coordinates and a debug picture of a key
// spline. No state besides the two counters. Main thread only.
#include <cmath>
#include <cstdint>
#include <limits>

#include "layout/adaptor/ZrVector.h"

class OvObject3D;
class OvTexture;
class ZrInterpolationKBSpline;
struct OvColorReal;
namespace _sSerial {
struct _sColor8;
struct _sMatrix44;
} // namespace _sSerial
typedef _sSerial::_sMatrix44 ZrMatrix;

// A permutation of 0 to 255.
extern const uint8_t effrndtable[256];
// The counters of the automatic random functions, 0 at program start, wrapping from 255 to 0.
extern uint8_t _gVlkEasyRndIntegerCounter;
extern uint8_t _gVlkEasyRndFloatCounter;

// Entry (index & 0xFF): 0 to 255.
long _vlkGetEasyRndInteger(unsigned long index);
// Entry (index & 0xFF) / 256: 0 to 255/256.
float _vlkGetEasyRndFloat(unsigned long index);
// Advance the counter, then its entry: the first call of the program gives entry 1.
long _vlkGetEasyRndIntegerAuto();
float _vlkGetEasyRndFloatAuto();

// Float-to-integer conversion of a value read from layout data: a value beyond the target's
// range would be undefined, so not a number gives 0 and out-of-range values the nearest end;
// within the range it truncates toward zero.
template <typename Int>
Int _vlkTruncChecked(float value)
{
    constexpr float lo = float(std::numeric_limits<Int>::min());
    constexpr float hi = float(std::numeric_limits<Int>::max()); // rounds up to a power of two
    if (std::isnan(value))
        return 0;
    if (value <= lo)
        return std::numeric_limits<Int>::min();
    if (value >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}
inline int32_t _vlkTruncS32(float value)
{
    return _vlkTruncChecked<int32_t>(value);
}

// Degrees of layout data in 1/65536 turn (65536 / 360 in single precision), truncated toward
// zero with the range check above.
constexpr float kVLK_DEGREE_TO_ANGLE = 182.04445f;
inline int32_t _vlkDegreeToAngle(float degrees)
{
    return _vlkTruncS32(degrees * kVLK_DEGREE_TO_ANGLE);
}

// Sums of whole numbers from layout data (pixel positions): they wrap as 32-bit values.
inline int32_t _vlkWrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

// A value truncated toward zero and saturated to 0..255, not a number 0.
inline uint32_t _vlkSaturateByte(float value)
{
    // Clamped before the truncation, without branches (drawers convert every channel of every
    // quad): not a number and all below 1 give 0, all from 255 on 255, as the range-checked
    // truncation then the saturation would.
    const float c = value > 0.0f ? (value < 255.0f ? value : 255.0f) : 0.0f;
    return uint32_t(int32_t(c));
}
// Packed colours, 0xAARRGGBB. A channel of 0..1 becomes trunc(channel * 255) saturated to
// 0..255 (not a number 0); integer channels of layout data keep their low 8 bits.
inline uint32_t _vlkUnitToByte(float channel)
{
    return _vlkSaturateByte(channel * 255.0f);
}
inline uint32_t _vlkPackColorUnit(float r, float g, float b, float a)
{
    return _vlkUnitToByte(a) << 24 | _vlkUnitToByte(r) << 16 | _vlkUnitToByte(g) << 8
           | _vlkUnitToByte(b);
}
inline uint32_t _vlkPackColorBytes(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return (uint32_t(a) & 0xFFu) << 24 | (uint32_t(r) & 0xFFu) << 16 | (uint32_t(g) & 0xFFu) << 8
           | (uint32_t(b) & 0xFFu);
}

enum VLK_CLAMP : int32_t {
    VLK_CLAMP_CLAMP = 1, // to the nearer bound
    VLK_CLAMP_WRAP = 2,  // around into the range from the opposite end
};

// Any other mode gives value. Wrapping a range of zero width gives low (there is nothing to wrap
// around in); NaN bounds or values come back as they are.
float _vlkClampF32(float value, float low, float high, VLK_CLAMP mode);
// Channels into -1..1, or 0..1. Null is ignored.
void _vlkColorRealClip(OvColorReal* colour);
void _vlkColorRealClipUnderZero(OvColorReal* colour);

// sin(angle) * amplitude + offset, the angle (time * 65536 / period + phase) as a 16-bit angle.
// Period 0 gives the offset.
float _vlkSinValue(unsigned long period, long phase, float amplitude, float offset,
                   unsigned long time);
// The 16-bit angles that turn the forward (+z) axis towards (x, y, z): y about the up axis, x
// the elevation (negative upwards), z 0. A direction with a NaN component gives all zeros.
void _vlkVectorToRotation(ZrRotation* out, float x, float y, float z);

// Texture coordinates covering width by height pixels of a frame-buffer copy in texture 0 of
// the adaptor texture's database, scaled by the current screen's 2D aspect. Without a texture,
// a database, a texture 0 or a size of it, both become 0. Null outputs are skipped.
void _vlkGetFrameBufferUVParam(OvTexture* texture, float* u, float* v, float width, float height);
// The zero vector; none of the arguments are used.
TzVector _vlkGetNodeWorldPos(OvObject3D* object, long node, TzVector* position);

// Longest strip the debug picture draws: a frame's vertex budget.
constexpr unsigned long kVLK_DEBUG_SPLINE_MAX_POINTS = 10240;
// Draws count samples of the spline from time 0 to length as a 3D line strip (under matrix when
// given). Nothing for fewer than two points, more than kVLK_DEBUG_SPLINE_MAX_POINTS (with a
// diagnosis), an empty spline or no current environment. The colour is not used.
void _vlkDebugDrawKBSpline(ZrInterpolationKBSpline* spline, float length, const ZrMatrix* matrix,
                           unsigned long count, _sSerial::_sColor8 colour);
