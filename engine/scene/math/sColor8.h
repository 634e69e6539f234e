#pragma once

#include <cstdint>

#include "engine/scene/math/sVector4d.h"

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

// A 32-bit colour 0xAARRGGBB. The channels are taken out by shifts, so the code does not
// depend on the byte order of the machine; in memory on this one the bytes run B, G, R, A.
struct _sColor8
{
    uint32_t color;

    static const _sColor8 zero, one, half;
    static const _sColor8 black, red, green, blue, yellow, skyblue, purple, white, magenta, cyan;

    // The float nearest to 1/255 (bits 0x3B808081): 0xFF converts to 1.0 exactly.
    static constexpr float fByteToFloat = 0.00392156886f;

    _sColor8() = default;
    constexpr explicit _sColor8(uint32_t argb) : color(argb) {}
    constexpr _sColor8(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : color(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b))
    {}

    uint8_t getR() const { return uint8_t(color >> 16); }
    uint8_t getG() const { return uint8_t(color >> 8); }
    uint8_t getB() const { return uint8_t(color); }
    uint8_t getA() const { return uint8_t(color >> 24); }
    void setR(uint8_t v) { color = (color & 0xFF00FFFFu) | uint32_t(v) << 16; }
    void setG(uint8_t v) { color = (color & 0xFFFF00FFu) | uint32_t(v) << 8; }
    void setB(uint8_t v) { color = (color & 0xFFFFFF00u) | uint32_t(v); }
    void setA(uint8_t v) { color = (color & 0x00FFFFFFu) | uint32_t(v) << 24; }

    bool operator==(const _sColor8& b) const { return color == b.color; }

    // The float colour (red, green, blue, alpha) in which material colours reach the renderer.
    _sVector4d toVector4d() const
    {
        return {float(getR()) * fByteToFloat, float(getG()) * fByteToFloat,
                float(getB()) * fByteToFloat, float(getA()) * fByteToFloat};
    }
};

inline constexpr _sColor8 _sColor8::zero{0x00000000u};
inline constexpr _sColor8 _sColor8::one{0xFFFFFFFFu};
inline constexpr _sColor8 _sColor8::half{0x80808080u}; // alpha included
inline constexpr _sColor8 _sColor8::black{0xFF000000u};
inline constexpr _sColor8 _sColor8::red{0xFFFF0000u};
inline constexpr _sColor8 _sColor8::green{0xFF00FF00u};
inline constexpr _sColor8 _sColor8::blue{0xFF0000FFu};
inline constexpr _sColor8 _sColor8::yellow{0xFFFFFF00u};
inline constexpr _sColor8 _sColor8::skyblue{0xFF00FFFFu};
inline constexpr _sColor8 _sColor8::purple{0xFFFF00FFu};
inline constexpr _sColor8 _sColor8::white{0xFFFFFFFFu};
inline constexpr _sColor8 _sColor8::magenta{0xFFFF00FFu};
inline constexpr _sColor8 _sColor8::cyan{0xFF00FFFFu};

static_assert(sizeof(_sColor8) == 4);

// Stream forms: red, green, blue, alpha as four bytes, each through the operator's byte
// operation. Each returns the operator given.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sColor8& v);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sColor8& v);

} // namespace _sSerial
