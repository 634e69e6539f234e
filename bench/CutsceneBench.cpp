// Checking a 1 MiB cut file whole (header, entries and the set-up of every track) against a
// memcpy of the same bytes, in the same run: a cut is checked once where it is loaded, so the
// check should cost no more than touching the file once (within 2x of the copy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoResource.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;

// Two characters of 16 nodes over 1000 frames (about 900 KB of transforms with their face
// tracks), a camera and a two-car track: about 1 MiB.
std::vector<uint8_t> bigCut()
{
    DemoBytes d;
    d.u32(0).u32(0).u32(2).u32(0).u32(0);
    while (d.here() < 168)
        d.u32(0);
    d.name("RIVAL_A", 128).u32(0).u32(0).name("PLAYER", 128).u32(0).u32(0);
    const int32_t frames = 1000;
    for (int c = 0; c < 2; ++c) {
        d.patch(168 + size_t(c) * 136 + 128, d.here());
        d.i32(frames).i32(16).u32(cDemoAnimResource::kEYE | cDemoAnimResource::kLIP);
        for (int n = 0; n < 16; ++n)
            d.name("node", 64);
        for (int i = 0; i < frames * 16; ++i)
            d.floats({1, 2, 3, 0, 0, 0, 1});
        for (int i = 0; i < frames; ++i)
            d.i32(i % 4);
        d.floats({0.1f, 0.2f, 0.3f});
        for (int i = 0; i < frames; ++i)
            d.floats({0, 0, 0});
        d.patch(168 + size_t(c) * 136 + 132, d.here());
        d.i32(frames).i32(4).i32(0).i32(1).i32(2).i32(3).i32(50).i32(0);
        for (int h = 0; h < 50; ++h) {
            d.i32(h % 4).i32(h * 20).i32(h * 20 + 19);
            for (int i = 0; i < 20; ++i)
                d.f32(0.5f);
        }
    }
    d.patch(148, d.here());
    d.i32(frames);
    for (int i = 0; i < frames; ++i)
        d.floats({0, 1, 2, 3, 4, 5, 0.7f});
    d.patch(156, d.here());
    d.i32(frames).i32(2).name("PLAYER", 64).u32(0).name("RIVAL", 64).u32(0);
    for (int i = 0; i < frames * 2; ++i)
        d.floats({0, 0, 0, 0, 0, 0, 1}).u32(0);
    d.b.resize(size_t(1) << 20, 0);
    return d.b;
}

const std::vector<uint8_t>& cutBytes()
{
    static const std::vector<uint8_t> bytes = bigCut();
    return bytes;
}

void BM_CutCheck(benchmark::State& state)
{
    cDemoCutPack cut;
    cut.buffer = cutBytes();
    for (auto _ : state) {
        bool ok = cut.check();
        for (uint32_t i = 0; i < cut.characterCount(); ++i) {
            uint32_t anim = 0, shape = 0;
            cut.characterEntry(i, &anim, &shape);
            cDemoAnimResource a;
            cDemoShapeResource s;
            const DemoBlob at = cut.track(anim), st = cut.track(shape);
            ok = a.initialize(at.data, at.size) && s.initialize(st.data, st.size) && ok;
        }
        cDemoCameraResource camera;
        const DemoBlob ct = cut.track(cut.word(cDemoCutPack::kCAMERA_AT));
        ok = camera.initialize(ct.data, ct.size) && ok;
        cDemoCarResource cars;
        const DemoBlob rt = cut.track(cut.word(cDemoCutPack::kCAR_AT));
        ok = cars.initialize(rt.data, rt.size) && ok;
        if (!ok)
            state.SkipWithError("the cut failed its check");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cutBytes().size()));
}

void BM_CutMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> out(cutBytes().size());
    for (auto _ : state) {
        std::memcpy(out.data(), cutBytes().data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cutBytes().size()));
}

BENCHMARK(BM_CutMemcpy);
BENCHMARK(BM_CutCheck);

} // namespace

BENCHMARK_MAIN();
