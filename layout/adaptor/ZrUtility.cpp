/*
 * Serves random numbers from a fixed table, clamps floats and colours, turns directions and times
 * into angles of 1/65536 turn, and derives texture coordinates and a debug line strip from adaptor
 * objects. Two of the random calls take the caller's index and two advance a byte counter, which
 * carries over from one call to the next. The texture and drawing helpers check each object on
 * their way and give zeros or draw nothing when one is absent.
 */
#include "layout/adaptor/ZrUtility.h"

#include <cmath>
#include <new>

#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sColor8.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/adaptor/ZrMatrix.h"

// clang-format off
const uint8_t effrndtable[256] = {
    6,   128, 80,  27,  174, 56,  0,   132, 28,  150, 163, 182, 148, 23,  60,  73,
    196, 53,  92,  160, 50,  91,  112, 185, 78,  238, 147, 33,  219, 223, 124, 133,
    10,  129, 119, 225, 218, 213, 215, 76,  2,   61,  105, 211, 9,   101, 239, 127,
    26,  116, 206, 170, 104, 79,  88,  86,  240, 237, 74,  151, 115, 4,   207, 44,
    146, 178, 126, 210, 35,  34,  172, 90,  183, 253, 252, 13,  103, 161, 110, 212,
    43,  192, 15,  248, 5,   135, 106, 169, 95,  46,  66,  49,  195, 177, 131, 190,
    140, 221, 227, 217, 68,  226, 173, 159, 154, 14,  77,  52,  38,  82,  245, 11,
    137, 62,  220, 166, 214, 45,  130, 156, 71,  93,  242, 58,  158, 254, 141, 100,
    83,  21,  222, 108, 55,  181, 153, 16,  228, 18,  96,  201, 187, 189, 134, 144,
    186, 57,  203, 29,  114, 123, 193, 37,  244, 122, 251, 109, 236, 30,  229, 8,
    117, 199, 145, 136, 209, 99,  247, 235, 22,  164, 20,  224, 138, 87,  249, 198,
    69,  118, 149, 155, 102, 188, 39,  75,  31,  143, 12,  165, 51,  42,  67,  184,
    7,   63,  113, 208, 204, 191, 233, 17,  205, 94,  3,   24,  142, 250, 36,  89,
    125, 41,  81,  255, 231, 241, 70,  64,  176, 84,  157, 167, 25,  139, 234, 65,
    59,  200, 1,   168, 120, 216, 48,  72,  243, 98,  54,  197, 111, 47,  179, 121,
    246, 162, 202, 175, 152, 40,  180, 19,  230, 107, 85,  171, 194, 97,  232, 32,
};
// clang-format on

uint8_t _gVlkEasyRndIntegerCounter = 0;
uint8_t _gVlkEasyRndFloatCounter = 0;

namespace {

// The factor is a power of two, so table values scale without rounding, and the largest result is
// 255/256, below 1.
constexpr float kRND_SCALE = 0.00390625f;       // 1 / 256
constexpr float kANGLE_TO_RADIAN = 9.58738e-5f; // 2 pi / 65536
constexpr float kRADIAN_TO_ANGLE = 10430.378f;  // 65536 / (2 pi)

// atan2 of finite or infinite arguments lies within +-pi, so the product is within +-32768.
int32_t radianToAngle(float radian)
{
    return std::isnan(radian) ? 0 : static_cast<int32_t>(radian * kRADIAN_TO_ANGLE);
}

float clampChannel(float value, float low)
{
    if (value > 1.0f)
        return 1.0f;
    if (value < low)
        return low;
    return value;
}

} // namespace

// ---- Random source ----

long _vlkGetEasyRndInteger(unsigned long index)
{
    return effrndtable[index & 0xFF];
}

float _vlkGetEasyRndFloat(unsigned long index)
{
    return float(effrndtable[index & 0xFF]) * kRND_SCALE;
}

long _vlkGetEasyRndIntegerAuto()
{
    // The byte wraps from 255 to 0, so the subscript stays inside the table; entry 0 is first read
    // on the 256th call.
    ++_gVlkEasyRndIntegerCounter;
    return effrndtable[_gVlkEasyRndIntegerCounter];
}

float _vlkGetEasyRndFloatAuto()
{
    ++_gVlkEasyRndFloatCounter;
    return float(effrndtable[_gVlkEasyRndFloatCounter]) * kRND_SCALE;
}

// ---- Clamping ----

float _vlkClampF32(float value, float low, float high, VLK_CLAMP mode)
{
    if (mode == VLK_CLAMP_CLAMP) {
        if (value < low)
            return low;
        if (value > high)
            return high;
        return value;
    }
    if (mode != VLK_CLAMP_WRAP || !(value < low || value > high))
        return value;
    const long double width = static_cast<long double>(high) - low;
    if (width == 0.0L)
        return low;
    const long double offset = static_cast<long double>(value) - low;
    // r is the remainder with the sign of offset, counted back from high for values below the
    // range and up from low for values above it. In 0 to 10, 23 leaves 3 and gives 3, while -3
    // leaves -3 and gives 7.
    const long double r = offset - std::trunc(offset / width) * width;
    return value < low ? static_cast<float>(high + r) : static_cast<float>(low + r);
}

void _vlkColorRealClip(OvColorReal* colour)
{
    if (!colour)
        return;
    colour->r = clampChannel(colour->r, -1.0f);
    colour->g = clampChannel(colour->g, -1.0f);
    colour->b = clampChannel(colour->b, -1.0f);
    colour->a = clampChannel(colour->a, -1.0f);
}

void _vlkColorRealClipUnderZero(OvColorReal* colour)
{
    if (!colour)
        return;
    colour->r = clampChannel(colour->r, 0.0f);
    colour->g = clampChannel(colour->g, 0.0f);
    colour->b = clampChannel(colour->b, 0.0f);
    colour->a = clampChannel(colour->a, 0.0f);
}

// ---- Angles ----

float _vlkSinValue(unsigned long period, long phase, float amplitude, float offset,
                   unsigned long time)
{
    // Narrowing comes before the zero test, so a wider period whose low 32 bits are zero cannot
    // reach the division.
    const uint32_t divisor = static_cast<uint32_t>(period);
    if (divisor == 0)
        return offset;
    const uint32_t scaled = static_cast<uint32_t>(time) << 16;
    // With period 60, time 15 and phase 0 this is 983040 / 60 = 16384, a quarter turn, and the
    // result is about amplitude + offset.
    const int32_t a = static_cast<int32_t>(scaled / divisor + static_cast<uint32_t>(phase));
    // Truncated remainder modulo 65536: the low 16 bits of |a| with the sign of a.
    const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    // For a = -70000 the magnitude 70000 leaves 4464, and the angle is -4464. Negating as unsigned
    // also covers the lowest 32-bit value.
    const int32_t low = static_cast<int32_t>(magnitude & 0xFFFF);
    const int32_t angle = a < 0 ? -low : low;
    return std::sin(float(angle) * kANGLE_TO_RADIAN) * amplitude + offset;
}

void _vlkVectorToRotation(ZrRotation* out, float x, float y, float z)
{
    if (!out)
        return;
    out->z = 0;
    // One NaN component clears both angles; left to radianToAngle, a NaN in y alone would clear
    // only the elevation and keep a heading.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        out->x = 0;
        out->y = 0;
        return;
    }
    out->y = radianToAngle(std::atan2(x, z));
    // The square root is never negative, so the elevation stays within a quarter turn either way.
    // Straight up, (0, 1, 0), gives about -16384 here and 0 for y.
    out->x = -radianToAngle(std::atan2(y, std::sqrt(x * x + z * z)));
}

// ---- Other ----

void _vlkGetFrameBufferUVParam(OvTexture* texture, float* u, float* v, float width, float height)
{
    float w = 0.0f;
    float h = 0.0f;
    _sSerial::_sSceneDatabase* database = texture ? texture->GetSceneDatabase() : nullptr;
    const _sSerial::_sTexture* surface =
        database && database->getTextureNumber() > 0 ? database->getTexture(0) : nullptr;
    if (surface) {
        w = float(surface->width);
        h = float(surface->height);
    }
    float ax = 0.0f;
    float ay = 0.0f;
    // The aspect is asked for only when both sizes are positive; otherwise it stays 0, so one zero
    // size clears both coordinates.
    if (w > 0.0f && h > 0.0f)
        OvScreen::GetAspect2D(&ax, &ay);
    if (u)
        *u = w > 0.0f ? width / w * ax : 0.0f;
    if (v)
        *v = h > 0.0f ? height / h * ay : 0.0f;
}

TzVector _vlkGetNodeWorldPos(OvObject3D*, long, TzVector*)
{
    return TzVector{0.0f, 0.0f, 0.0f, 0.0f};
}

void _vlkDebugDrawKBSpline(ZrInterpolationKBSpline* spline, float length, const ZrMatrix* matrix,
                           unsigned long count, _sSerial::_sColor8)
{
    if (count < 2 || !spline || spline->GetState() != ZrInterpolationKBSpline::kSTATE_CREATED
        || !g_pEnv)
        return;
    if (count > kVLK_DEBUG_SPLINE_MAX_POINTS) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] _vlkDebugDrawKBSpline : %lu points are more than "
                                  "the %lu a frame can take; nothing drawn.\n",
                                  count, kVLK_DEBUG_SPLINE_MAX_POINTS);
        return;
    }
    TzVector* points = new (std::nothrow) TzVector[count];
    if (!points)
        return;
    // Dividing by count - 1 puts samples on both ends: length 10 with 5 points steps by 2.5,
    // through 0, 2.5, 5, 7.5 and 10.
    const float step = length / float(count - 1);
    float time = 0.0f;
    points[0] = TzVector{0.0f, 0.0f, 0.0f, 0.0f};
    spline->GetPosition(points[0], time);
    for (unsigned long i = 1; i < count; ++i) {
        time += step;
        points[i] = TzVector{0.0f, 0.0f, 0.0f, 0.0f};
        spline->GetPosition(points[i], time);
    }
    const int32_t n = static_cast<int32_t>(count);
    if (matrix) {
        // Only a successful push is followed by the new matrix and the pop, so the current matrix
        // is not replaced without a saved copy.
        if (g_pEnv->PushMatrix()) {
            g_pEnv->SetCurrentMatrix(matrix);
            OvLine3DDrawStrip(points, n, 0);
            g_pEnv->PopMatrix();
        }
    } else {
        OvLine3DDrawStrip(points, n, 0);
    }
    delete[] points;
}
