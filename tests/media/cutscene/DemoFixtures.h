#pragma once
// Small cut-scene files for the tests and the fuzz seeds: tracks and a cut file holding them; the
// files themselves are written by tools/demogen.
#include "media/cutscene/cDemoResource.h"
#include "tools/demogen/DemoFiles.h"

using demogen::DemoBytes;

namespace demofixtures {

// Frames 0..2 of two nodes; node n of frame f at x = 10 f + n.
inline DemoBytes animTrack(uint32_t trackFlags)
{
    DemoBytes d;
    d.i32(3).i32(2).u32(trackFlags).name("root", 64).name("head", 64);
    for (int f = 0; f < 3; ++f) {
        for (int n = 0; n < 2; ++n) {
            d.floats({float(10 * f + n), 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f});
            if (trackFlags & cDemoAnimResource::kSCALE)
                d.floats({2.0f, 3.0f, 4.0f});
        }
    }
    if (trackFlags & cDemoAnimResource::kLIP) {
        d.floats({0.1f, 0.2f, 0.3f});
        for (int f = 0; f < 3; ++f)
            d.floats({float(f), 0.0f, 0.0f});
    }
    return d;
}

// Keys 0..2; headers (key 1, 10..12) and (key 2, 13..70) and (key 0, 80..81), weights 0.25 steps.
inline DemoBytes shapeTrack()
{
    DemoBytes d;
    d.i32(100).i32(3).i32(0x00010002).i32(0x00030004).i32(0x00050006);
    d.i32(3).i32(0);
    d.i32(1).i32(10).i32(12).floats({0.0f, 0.25f, 0.5f});
    d.i32(2).i32(13).i32(70);
    for (int f = 13; f <= 70; ++f)
        d.f32(0.75f);
    d.i32(0).i32(80).i32(81).floats({0.5f, 1.0f});
    return d;
}

// A cut of one character (anim + shape), a camera, a constant light and a two-car track.
inline DemoBytes cutFile()
{
    DemoBytes d;
    d.u32(0).u32(0).u32(1).u32(0).u32(0);
    while (d.here() < 168)
        d.u32(0);
    d.name("RIVAL_A", 128).u32(0).u32(0);
    const auto place = [&d](size_t at, const DemoBytes& track) {
        d.patch(at, d.here());
        d.b.insert(d.b.end(), track.b.begin(), track.b.end());
    };
    place(168 + 128, animTrack(cDemoAnimResource::kLIP | cDemoAnimResource::kEYE));
    place(168 + 132, shapeTrack());
    DemoBytes camera;
    camera.i32(2).floats({1, 2, 3, 0, 0, 0, 0.5f}).floats({2, 2, 3, 0, 0, 0, 0.5f});
    place(148, camera);
    DemoBytes light;
    light.i32(4).u32(1).floats({0, -1, 0});
    place(152, light);
    DemoBytes cars;
    cars.i32(2).i32(2).name("PLAYER", 64).u32(1).name("RIVAL", 64).u32(0);
    for (int i = 0; i < 4; ++i)
        cars.floats({float(i), 0, 0, 0, 0, 0, 1}).u32(1);
    place(156, cars);
    return d;
}

} // namespace demofixtures
