#pragma once
// Small builders of car clips for the attract tests and benchmark, and a stepped frame clock.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "engine/scene/math/sMatrix34.h"

namespace attracttest {

struct ClipFrame
{
    _sSerial::_sMatrix34 body = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 wheel[4] = {_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit,
                                     _sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit};
    uint32_t flags = 0;
};

inline void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline void putMatrix(std::vector<uint8_t>& out, size_t at, const _sSerial::_sMatrix34& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            putU32(out, at + size_t(r * 4 + c) * 4, std::bit_cast<uint32_t>(m.m[r][c]));
}

// A car clip file: the given count in the header (the frames' own count by default).
inline std::vector<uint8_t> carClip(const std::vector<ClipFrame>& frames, int32_t startPoint = 0,
                                    int64_t count = -1)
{
    std::vector<uint8_t> out(76 + 244 * frames.size(), 0);
    putU32(out, 0, uint32_t(count < 0 ? int64_t(frames.size()) : count));
    putU32(out, 8, uint32_t(startPoint));
    for (size_t i = 0; i < frames.size(); ++i) {
        const size_t at = 76 + 244 * i;
        putMatrix(out, at, frames[i].body);
        for (int w = 0; w < 4; ++w)
            putMatrix(out, at + 48 * size_t(w + 1), frames[i].wheel[w]);
        putU32(out, at + 240, frames[i].flags);
    }
    return out;
}

inline _sSerial::_sMatrix34 at(float x, float y, float z)
{
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

// Frames driving forward (+z) by step a frame from z0.
inline std::vector<ClipFrame> straight(int n, float step, float z0 = 0.0f)
{
    std::vector<ClipFrame> frames(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        frames[size_t(i)].body = at(0.0f, 0.0f, z0 + step * float(i));
    return frames;
}

// The game clock at ms: no pause, base 0.
inline void clockAt(int32_t ms)
{
    cTimer::_bIsPaused = false;
    cTimer::_nBaseOffset = 0;
    cTimer::advanceFrame(uint32_t(ms));
}

} // namespace attracttest
