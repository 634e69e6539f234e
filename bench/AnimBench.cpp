// One frame of animation playback: 200 node properties with Hermite curves on every transform
// slot (translation, rotation quaternion, scale; 8 keys each) bound by name to a 200-bone tree of
// a scenegen scene, plus one animated camera, evaluated by Animation::update (cameras, node
// local matrices, the frame step). Reference in the same run: the same curves evaluated by a
// plain loop (evalHermite straight on their key arrays, the quaternion normalised, setTransform
// into an array), the least work the frame needs. Counters: "us_per_frame" (median per-frame
// time), "frame_share" (that time over a 60 Hz frame of 16.67 ms; the aim is below 0.02) and
// "ratio" (playback over the plain loop).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "anim/Animation.h"
#include "anim/AnimCurve.h"
#include "anim/CameraProperty.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneObject.h"
#include "bench/BenchStats.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tests/anim/AnimTestSupport.h"
#include "tools/scenegen/SceneGen.h"

using _sSerial::_sMatrix34;

namespace {

constexpr uint32_t kNodes = 200;
constexpr int kKeys = 8;
constexpr float kFrames = 120.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFramesPerSample = 64;
// Samples a run takes. The time reported is one frame's, so left to its own count Google
// Benchmark would take thousands of samples to add up its minimum time, each costing 128 frames
// of both sides; this many give a steady median in about a second.
constexpr int kSamples = 300;

// A curve of kKeys keys over the animation with tangents, around base.
pelo::AnimCurveFloat* wavyCurve(float base, float amplitude, int seed)
{
    pelo::AnimCurveFloat* curve = animtest::create<pelo::AnimCurveFloat>();
    curve->_keyVec.setArraySize(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        const float frame = kFrames * float(k) / float(kKeys - 1);
        const float value = base + amplitude * float(((k + seed) % 5) - 2) * 0.5f;
        curve->_keyVec[k] = {frame, value, 0.1f * float(seed % 3), -0.1f * float(seed % 4)};
    }
    return curve;
}

struct AnimScene
{
    AnimScene()
    {
        morvane::System::initializeSystem(0, nullptr);
        scenegen::SceneSpec spec;
        spec.bones = kNodes;
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO));
        if (!db || db->skeleton.getSize() == 0)
            return;
        _sSerial::_sSkeleton* s = db->skeleton[0];
        for (int i = 0; i < s->bone.getSize(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "joint%d", i);
            s->bone[i]->name.set(name);
        }

        animtest::DatabaseSpec dbSpec;
        dbSpec.frameNumber = int32_t(kFrames);
        animation = animtest::buildDatabase(dbSpec);
        animation->_sceneNodePropertyVector.setArraySize(int(kNodes));
        for (uint32_t i = 0; i < kNodes; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "joint%u", i);
            auto* p = animtest::create<pelo::SceneNodeProperty>();
            p->_name.set(name);
            p->_bHasAnim = true;
            const float bases[pelo::SceneNodeProperty::kTRANSFORM_SLOTS] = {0, 1, 0, 0, 0,
                                                                            0, 1, 1, 1, 1};
            for (unsigned slot = 0; slot < pelo::SceneNodeProperty::kTRANSFORM_SLOTS; ++slot)
                animtest::putCurve(p, slot, wavyCurve(bases[slot], 0.3f, int(i + slot)));
            animation->_sceneNodePropertyVector.setItem(int(i), p);
            p->unlink();
        }
        animation->_cameraPropertyVector.setArraySize(1);
        pelo::CameraProperty* c = animtest::cameraProperty(true, kFrames);
        for (unsigned slot = 0; slot < pelo::CameraProperty::kCAMERA_SLOTS; ++slot)
            animtest::putCurve(c, slot, wavyCurve(slot == 2 ? 10.0f : 0.5f, 0.2f, int(slot)));
        animation->_cameraPropertyVector.setItem(0, c);
        c->unlink();

        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
        manager.attachCamera(&camera);
        object =
            new pelo::SceneObject(&manager, db, false, pelo::SceneObject::kALL_SKELETONS, 1, 1, 1);
        player = new pelo::Animation(object, animation, 0, true, false);
        player->start(pelo::Animation::kPLAY_MODE_LOOP, 0.0f);
    }
    ~AnimScene()
    {
        delete player;
        delete object;
        if (animation)
            animation->unlink();
        if (db)
            db->unlink();
    }
    scenegen::Bytes bytes;
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = nullptr;
    pelo::AnimDatabase* animation = nullptr;
    _sCamera camera;
    _sSceneManager manager;
    pelo::SceneObject* object = nullptr;
    pelo::Animation* player = nullptr;
};

void BM_AnimationUpdateVsPlainCurveLoop(benchmark::State& state)
{
    static AnimScene scene;
    if (!scene.player || scene.player->_animatorNumber != kNodes
        || scene.player->_cameraAnimatorNumber != 1) {
        state.SkipWithError("the animation did not bind 200 nodes and a camera");
        return;
    }
    // The key arrays of every node's ten curves, for the plain loop.
    struct Keys
    {
        const pelo::HermiteKey* keys;
        int count;
    };
    std::vector<Keys> keys;
    for (uint32_t i = 0; i < kNodes; ++i) {
        const pelo::SceneNodeProperty* p = scene.animation->_sceneNodePropertyVector[int(i)];
        for (unsigned slot = 0; slot < pelo::SceneNodeProperty::kTRANSFORM_SLOTS; ++slot) {
            const auto* curve = static_cast<const pelo::AnimCurveFloat*>(p->getCurve(slot));
            keys.push_back({&curve->_keyVec[0], curve->_keyVec.getSize()});
        }
    }
    std::vector<_sMatrix34> out(kNodes);
    float plainFrame = 0.0f;
    std::vector<double> playTimes;
    std::vector<double> loopTimes;
    for (auto _ : state) {
        auto t0 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f)
            scene.player->update();
        auto t1 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f) {
            for (uint32_t i = 0; i < kNodes; ++i) {
                float v[pelo::SceneNodeProperty::kTRANSFORM_SLOTS];
                for (unsigned slot = 0; slot < pelo::SceneNodeProperty::kTRANSFORM_SLOTS; ++slot) {
                    const Keys& k = keys[i * pelo::SceneNodeProperty::kTRANSFORM_SLOTS + slot];
                    v[slot] = pelo::evalHermite(k.keys, k.count, plainFrame, false);
                }
                const float n =
                    1.0f / std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
                out[i].setTransform({v[0], v[1], v[2]}, {v[3] * n, v[4] * n, v[5] * n, v[6] * n},
                                    {v[7], v[8], v[9]});
            }
            plainFrame = plainFrame + 1.0f > kFrames ? 0.0f : plainFrame + 1.0f;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        auto t2 = benchstats::Clock::now();
        playTimes.push_back(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
        loopTimes.push_back(benchstats::secondsBetween(t1, t2) / kFramesPerSample);
        benchmark::DoNotOptimize(scene.camera.mView);
        state.SetIterationTime(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
    }
    const double play = benchstats::median(playTimes);
    const double loop = benchstats::median(loopTimes);
    state.counters["us_per_frame"] = play * 1e6;
    state.counters["us_per_plain_loop"] = loop * 1e6;
    state.counters["frame_share"] = play / kFrameSeconds;
    state.counters["ratio"] = loop > 0 ? play / loop : 0;
}

} // namespace

BENCHMARK(BM_AnimationUpdateVsPlainCurveLoop)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kSamples);

BENCHMARK_MAIN();
