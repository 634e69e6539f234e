#pragma once
// Layout-effect tracks for the tests: objects of a kind with the frames whose record fires (a
// glare) or shows (the lines).
#include <cstdint>
#include <set>
#include <vector>

#include "tools/demogen/DemoBytes.h"

namespace velotratest {

using demogen::DemoBytes;

struct VeloObject
{
    int32_t kind;
    std::set<int32_t> on; // frames whose record fires or shows
};

// A track of `frames` frames; glare records at (1, 2, 3), identity rotation, scale (10, 20, 30).
inline DemoBytes velotraTrack(int32_t frames, const std::vector<VeloObject>& objects)
{
    DemoBytes d;
    d.i32(frames).i32(int32_t(objects.size()));
    const size_t table = d.here();
    for (size_t o = 0; o < objects.size(); ++o)
        d.u32(0);
    for (size_t o = 0; o < objects.size(); ++o) {
        d.patch(table + 4 * o, d.here());
        d.i32(objects[o].kind);
        for (int32_t f = 0; f < frames; ++f) {
            const uint32_t on = objects[o].on.count(f) != 0 ? 1 : 0;
            if (objects[o].kind == 2)
                d.u32(on);
            else if (objects[o].kind <= 1)
                d.floats({1, 2, 3, 0, 0, 0, 1, 10, 20, 30}).u32(on);
        }
    }
    return d;
}

} // namespace velotratest
