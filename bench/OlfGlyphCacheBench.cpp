// The cost of a newly rendered glyph through the outline glyph cache (lookup miss, rasterisation,
// shelf placement, texel writing, record) against the rasterizer alone rendering the same glyphs
// at the same size and flags, in the same iterations: each iteration empties the cache (untimed)
// and then asks it for every glyph of a converted free font once, and renders the same glyphs
// with a rasterizer of its own. The counter "ratio" is the cache's median time over the
// rasterizer's: what the cache adds on top of rendering. "upload_ms" is the update that follows
// (the pages uploaded whole), and "hit_us_per_glyph" the same requests answered from the records.
// GL comes from Mesa's software renderer under xvfb-run.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "tests/text/OlfTestFonts.h"
#include "text/OlfFont.h"
#include "text/OlfRasterizer.h"
#include "text/sOlfFontCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using benchstats::Clock;

// Printable ASCII, Latin-1 and Latin Extended-A: about 320 glyphs of ordinary text.
std::vector<uint32_t> benchCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x21; c < 0x7F; ++c)
        codes.push_back(c);
    for (uint32_t c = 0xA1; c < 0x180; ++c)
        codes.push_back(c);
    return codes;
}

struct Fixture
{
    bool ok = false;
    std::vector<uint8_t> image;
    sarith::olf::Font font;
    std::unique_ptr<_sOlfFontCache> cache;
    std::vector<uint16_t> codes; // those the font has

    Fixture()
    {
        if (!enginegraphics::start())
            return;
        olfgen::FontSpec spec;
        if (!olftest::convertedSpec(benchCodes(), &spec))
            return;
        image = olftest::build(spec);
        if (image.empty() || !font.loadFromMemory(image.data(), unsigned(image.size()), false)
            || !font.open())
            return;
        for (uint32_t code : benchCodes())
            if (font.getGlyphIndexByUNICODE(uint16_t(code)) != sarith::olf::Font::NO_GLYPH)
                codes.push_back(uint16_t(code));
        cache = std::make_unique<_sOlfFontCache>();
        ok = !codes.empty() && cache->create()
             && cache->setFont(&font, nullptr, nullptr, nullptr, 32, 32, 1);
    }

    // Before the process ends, while the GL context is still there; the cache goes before the
    // font its rasterizers are bound to.
    void terminate()
    {
        cache.reset();
        font.destroy();
        ok = false;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Points of the request; anti-aliased (flags 1), as the manager sets the caches up.
void BM_OlfGlyphCacheNewGlyph(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no GL or no converted font");
        return;
    }
    const uint32_t points = uint32_t(state.range(0));
    const _sSerial::_sColor8 none{0u};
    sarith::olf::Rasterizer alone;
    // The cache's rasterizer flags for an anti-aliased request: stem hints, grey, 16 levels.
    if (!alone.setup(&f.font, points, 0, 11, -1)) {
        state.SkipWithError("the rasterizer cannot be set up");
        return;
    }
    std::vector<double> cacheTimes, rasterTimes, uploadTimes, hitTimes;
    size_t failures = 0;
    for (auto _ : state) {
        f.cache->clear();
        const Clock::time_point t0 = Clock::now();
        for (uint16_t code : f.codes)
            failures += f.cache->getGlyph(code, points, 0, 1, 0, 0, none, true) == nullptr;
        const Clock::time_point t1 = Clock::now();
        for (uint16_t code : f.codes)
            failures += !alone.rasterizeByCode(code, false, sarith::olf::Rasterizer::ITALIC_NONE);
        const Clock::time_point t2 = Clock::now();
        f.cache->update();
        glFinish();
        const Clock::time_point t3 = Clock::now();
        for (uint16_t code : f.codes)
            benchmark::DoNotOptimize(f.cache->getGlyph(code, points, 0, 1, 0, 0, none, true));
        const Clock::time_point t4 = Clock::now();
        cacheTimes.push_back(benchstats::secondsBetween(t0, t1));
        rasterTimes.push_back(benchstats::secondsBetween(t1, t2));
        uploadTimes.push_back(benchstats::secondsBetween(t2, t3));
        hitTimes.push_back(benchstats::secondsBetween(t3, t4));
    }
    if (failures != 0) {
        state.SkipWithError("a glyph was refused");
        return;
    }
    const double glyphs = double(f.codes.size());
    const double cacheSeconds = benchstats::median(cacheTimes);
    const double rasterSeconds = benchstats::median(rasterTimes);
    state.counters["glyphs"] = glyphs;
    state.counters["pages"] = double(f.cache->vecPage.size());
    state.counters["cache_us_per_glyph"] = cacheSeconds / glyphs * 1e6;
    state.counters["raster_us_per_glyph"] = rasterSeconds / glyphs * 1e6;
    state.counters["ratio"] = cacheSeconds / rasterSeconds;
    state.counters["upload_ms"] = benchstats::median(uploadTimes) * 1e3;
    state.counters["hit_us_per_glyph"] = benchstats::median(hitTimes) / glyphs * 1e6;
}
BENCHMARK(BM_OlfGlyphCacheNewGlyph)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    fixture().terminate();
    benchmark::Shutdown();
    return 0;
}
