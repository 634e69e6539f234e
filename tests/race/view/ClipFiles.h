#pragma once
// Camera clip files as bytes: the frame count, four unread bytes, then ten little-endian floats a
// frame (position, target, up, field of view), for the clip's tests and its fuzz seeds.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"

namespace clipfiles {

struct Frame
{
    float position[3];
    float target[3];
    float up[3];
    float fovY;
};

inline std::string clipFile(const std::vector<Frame>& frames, int32_t count)
{
    std::string out(8 + frames.size() * 40, '\0');
    nuvo::storeLE<int32_t>(&out[0], count);
    size_t at = 8;
    for (const Frame& f : frames) {
        const float values[10] = {f.position[0], f.position[1], f.position[2], f.target[0],
                                  f.target[1],   f.target[2],   f.up[0],       f.up[1],
                                  f.up[2],       f.fovY};
        for (float v : values) {
            nuvo::storeLE<uint32_t>(&out[at], std::bit_cast<uint32_t>(v));
            at += 4;
        }
    }
    return out;
}

inline std::string clipFile(const std::vector<Frame>& frames)
{
    return clipFile(frames, int32_t(frames.size()));
}

// A pan of n frames along x at height 2, looking at the origin, the lens widening.
inline std::vector<Frame> pan(int n)
{
    std::vector<Frame> out;
    for (int i = 0; i < n; ++i) {
        const float x = -10.0f + 2.0f * float(i);
        out.push_back({{x, 2.0f, 10.0f}, {0, 0, 0}, {0, 1, 0}, 0.5f + 0.01f * float(i)});
    }
    return out;
}

} // namespace clipfiles
