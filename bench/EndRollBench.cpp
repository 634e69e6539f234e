// The staff roll's busiest frame (both columns running, rows with their echoes) queued into a
// headless scene manager 4, against the same quads queued through cPrimitive directly, timed back
// to back in the same iterations; the queues emptied untimed between the two. Aim: within 1.5x and
// under 1% of a 60 Hz frame (166 us). Counters: ours_us, reference_us, ratio, quads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/cPrimitive.h"
#include "bench/BenchStats.h"
#include "core/morvane/System.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "seq/story/cEndRollPlayer.h"

namespace {

struct Quad
{
    _sSerial::_sTexture* texture;
    float x, y, w, h, v0, v1;
    uint32_t colour;
    uint32_t blend;
    uint16_t group;
};

// The quads the roll's rows queue in this frame, as their draw computes them.
std::vector<Quad> quadsOf(const cEndRollPlayer& roll)
{
    std::vector<Quad> out;
    for (const cPetitTask* t = roll.tasks.head; t; t = t->next) {
        const auto* r = dynamic_cast<const end_roll::cRollTex*>(t);
        if (!r || !r->row || !r->row->texture)
            continue;
        const cEndRollPlayer::sRow& row = *r->row;
        const uint32_t a = uint32_t(std::clamp(float(r->alpha), 0.0f, 254.0f)) << 24;
        const uint32_t c = (row.colour & 0xFFFFFFu) | a;
        out.push_back({row.texture, r->x, r->y, row.width, row.height, row.topV, row.bottomV, c,
                       _sAttribute::kBLEND_ALPHA, 512});
        out.push_back({row.texture, r->x, r->y + 1.0f, row.width, row.height, row.topV, row.bottomV,
                       c, _sAttribute::kBLEND_ADD, 513});
        if (r->echoAlpha >= 1.0f) {
            const uint32_t e = (row.colour & 0xFFFFFFu)
                               | uint32_t(std::clamp(r->echoAlpha, 0.0f, 254.0f)) << 24;
            out.push_back({row.texture, r->x - r->spread, r->y + r->spread, row.width, row.height,
                           row.topV, row.bottomV, e, _sAttribute::kBLEND_ADD, 514});
            out.push_back({row.texture, r->x + r->spread, r->y - r->spread, row.width, row.height,
                           row.topV, row.bottomV, e, _sAttribute::kBLEND_ADD, 515});
        }
    }
    return out;
}

void queue(const Quad& q, _sSceneManager* screen)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(q.group);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setBlendMode(_sAttribute::BlendModeType(q.blend));
    cPrimitive::setColor(_sSerial::_sColor8(q.colour));
    cPrimitive::setTexture(q.texture);
    cPrimitive::setVertex(q.x, q.y, 0.5f, 0.0f, q.v0);
    cPrimitive::setVertex(q.x + q.w, q.y, 0.5f, 1.0f, q.v0);
    cPrimitive::setVertex(q.x, q.y + q.h, 0.5f, 0.0f, q.v1);
    cPrimitive::setVertex(q.x + q.w, q.y + q.h, 0.5f, 1.0f, q.v1);
    cPrimitive::end(screen);
}

void BM_EndRollBusiestFrame(benchmark::State& state)
{
    _sPrimitive::initializeWorkBuffer(1 << 22, 8192);
    scenePacket::rewind();
    _sSceneManager scene;
    if (!scene.initialize(4) || !scene.createPacketList(8192)) {
        state.SkipWithError("scene manager 4 cannot start");
        return;
    }
    cPrimitive::initialize();
    // Six sheets of 21 bands and the logo, as the roll's database holds them.
    std::vector<_sSerial::_sTexture> textures(cEndRollPlayer::kSLOTS);
    _sSerial::_sTexture* slots[cEndRollPlayer::kSLOTS] = {};
    for (int i = 0; i < cEndRollPlayer::kSLOTS; ++i) {
        textures[size_t(i)].width = 512;
        textures[size_t(i)].height = 512;
        slots[i] = &textures[size_t(i)];
    }
    // The frame with the most quads over the roll, on 16 ms ticks.
    cEndRollPlayer roll;
    roll.initialize(slots);
    long busiest = 0;
    size_t most = 0;
    for (long t = 0; t <= cEndRollPlayer::kLOGO_AFTER; t += 16) {
        roll.tick(t);
        const size_t n = quadsOf(roll).size();
        if (n > most) {
            most = n;
            busiest = t;
        }
    }
    roll.terminate();
    roll.initialize(slots);
    for (long t = 0; t < busiest; t += 16)
        roll.tick(t);
    roll.tick(busiest);
    const std::vector<Quad> quads = quadsOf(roll);

    auto between = [&] {
        scene.beginPacketList();
        _sPrimitive::reset();
        scenePacket::rewind();
    };
    // Both sides must queue every quad, or the timing compares nothing.
    between();
    roll.draw();
    const uint32_t ourPackets = scene.getPacketNumber();
    between();
    for (const Quad& q : quads)
        queue(q, &scene);
    const uint32_t referencePackets = scene.getPacketNumber();
    if (ourPackets != quads.size() || referencePackets != quads.size()) {
        state.SkipWithError("the roll and the reference queue different quads");
        return;
    }
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, between, [&] { roll.draw(); },
        [&] {
            for (const Quad& q : quads)
                queue(q, &scene);
        });
    benchstats::reportPaired(state, t);
    state.counters["quads"] = double(quads.size());
    state.counters["busiest_ms"] = double(busiest);
    roll.tasks.terminate();
    cPrimitive::terminate();
    scene.terminate();
    _sPrimitive::terminateWorkBuffer();
}

} // namespace

BENCHMARK(BM_EndRollBusiestFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    morvane::System::initializeSystem(0, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    morvane::System::terminateSystem();
    return 0;
}
