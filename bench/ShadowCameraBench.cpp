// The light cameras' per-frame fit: shadow cameras 0 and 1 and the character camera, each with
// 64 caster boxes (512 corners) appended and updated as the renderer's end of draw does, against
// a plain loop projecting the same 512 corners through one matrix with the divide, in the same
// run. Aim: the three updates within 4x of the loop, and under 1% of a 60 Hz frame (167 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/math/sMatrix44.h"
#include "render/shadow/cShadowCamera.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

constexpr int kCLIPPERS = 64;

struct Scene
{
    _sCamera view;
    cShadowCamera lights[3];
    std::vector<std::unique_ptr<cShadowClipper>> clippers;
    _sMatrix34 world = _sMatrix34::unit;

    Scene()
    {
        view.vEye = {0, 2, 0};
        view.vTarget = {0, 0, -30};
        view.vDirection = _sVector3d(0, -2, -30).normalized();
        view.setLookAt();
        view.setPerspective(0.8f, 1.77f, 0.5f, 300.0f);
        // Casters ahead of the viewer, in an 8 x 8 grid on the road.
        for (int i = 0; i < kCLIPPERS; ++i) {
            auto clipper = std::make_unique<cShadowClipper>();
            clipper->initialize({float(i % 8) * 4.0f - 14.0f, 1.0f, -10.0f - float(i / 8) * 6.0f},
                                {2.0f, 1.5f, 4.0f}, &world);
            clippers.push_back(std::move(clipper));
        }
        const float distance[3] = {1.0f, 1.0f, 0.0001f};
        for (int k = 0; k < 3; ++k) {
            lights[k].initialize(512, 4096);
            lights[k].setDistanceToNear(distance[k]);
        }
    }
    ~Scene()
    {
        for (auto& c : clippers)
            c->destroy();
    }

    // As the renderer places each light camera at the end of the update.
    void place(cShadowCamera& light, const _sVector3d& direction)
    {
        light.vTarget = {0, 0, -20};
        light.vEye = _sVector3d(light.vTarget) - direction;
        light.vUp = _sVector3d::unitPY;
        light.vDirection = direction;
        light.setLookAt();
        light.setOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 0.5f);
    }
};

void BM_ShadowCameraUpdate(benchmark::State& state)
{
    Scene scene;
    const _sVector3d directions[3] = {_sVector3d(0.3f, -0.8f, -0.5f).normalized(),
                                      _sVector3d(-0.4f, -0.7f, 0.2f).normalized(),
                                      _sVector3d(0.1f, -0.9f, -0.3f).normalized()};
    uint64_t points = 0;
    bool odd = false;
    for (auto _ : state) {
        // The casters move every frame, as cars do: the first camera to update a clipper moves
        // its corners, the others find them moved.
        odd = !odd;
        scene.world.m[0][3] = odd ? 1e-3f : 0.0f;
        for (int k = 0; k < 3; ++k) {
            scene.place(scene.lights[k], directions[k]);
            for (auto& c : scene.clippers)
                scene.lights[k].appendClipper(c.get());
            scene.lights[k].update(&scene.view, true, 0.0f);
            points += scene.lights[k].getCasterPointNumber();
        }
        benchmark::DoNotOptimize(scene.lights[0].getWorld2ShadowMapMatrix(false));
    }
    state.counters["caster_points_per_camera"] =
        double(points) / double(state.iterations()) / 3.0;
}
BENCHMARK(BM_ShadowCameraUpdate)->Unit(benchmark::kMicrosecond);

void BM_ProjectCornersPlainLoop(benchmark::State& state)
{
    Scene scene;
    std::vector<_sVector4d> corners;
    for (auto& c : scene.clippers) {
        c->update();
        for (uint32_t i = 0; i < c->getPositionNumber(); ++i) {
            const _sVector3d& p = c->getWorldPositions()[i];
            corners.push_back({p.x, p.y, p.z, 1.0f});
        }
    }
    _sMatrix44 m;
    m.setMul(scene.view.mProjection, scene.view.mView);
    std::vector<_sVector3d> out(corners.size());
    for (auto _ : state) {
        for (size_t i = 0; i < corners.size(); ++i) {
            const _sVector4d q = m.transform(corners[i]);
            out[i] = {q.x / q.w, q.y / q.w, q.z / q.w};
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProjectCornersPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
