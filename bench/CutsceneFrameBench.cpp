// A frame of a cut's two people (tools/scenegen's cast) played from their node and face tracks,
// against the same node matrices, face blends, hands and eyes set and the same tree updates done
// directly, in the same run:
// the play alone (aim: within 1.5x, and under 2% of a 60 Hz frame), and with the renderer's
// frame of the two drawn. The people are played on their own and as the whole frame of a
// generated cut file of the two (tools/demogen) with its camera and light, through the cut.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/EngineGraphics.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sPrimitive.h"
#include "media/cutscene/cDemoCharacter.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoPack.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tools/demogen/DemoBytes.h"
#include "tools/demogen/DemoFiles.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

using demogen::DemoBytes;

constexpr int32_t kFRAMES = 300;
const char* const kNODES[] = {"root", "spine", "head", "kao", "Shadow", "eye_ctrl"};
// Must equal the number of names in kNODES: it is written into the track header, sizes each
// frame's block of matrices and bounds the loops over the names.
constexpr int32_t kNODE_COUNT = 6;

// Layout: frame count, node count and flags, the names in 64 bytes each, seven floats per node per
// frame, then one hand and one eye number per frame for the two flags set. x shifts the root
// alone, which stands the two people apart.
DemoBytes nodeTrack(float x)
{
    DemoBytes d;
    d.i32(kFRAMES).i32(kNODE_COUNT).u32(cDemoAnimResource::kRIGHT_HAND | cDemoAnimResource::kEYE);
    for (const char* n : kNODES)
        d.name(n, 64);
    for (int f = 0; f < kFRAMES; ++f) {
        for (int n = 0; n < kNODE_COUNT; ++n) {
            // Half the turn about the y axis, since the last four floats are a quaternion (0, sin,
            // 0, cos). Frame 100 of node 2 gives 0.005 * 102 = 0.51, a turn of 1.02 radians.
            const float half = 0.005f * float(f + n);
            d.floats({n == 0 ? x : 0.0f, n == 2 ? 1.2f : 0.0f, 0.0f, 0.0f, std::sin(half), 0.0f,
                      std::cos(half)});
        }
    }
    for (int f = 0; f < kFRAMES; ++f)
        d.i32(f / 100);
    for (int f = 0; f < kFRAMES; ++f)
        d.i32((f / 50) % 2 == 0 ? 0 : 2);
    return d;
}

DemoBytes faceTrack()
{
    DemoBytes d;
    d.i32(kFRAMES).i32(2).i32(0x00010002).i32(0x00030004).i32(0).i32(1).i32(0);
    // The span names key 1 and frames 0 to 299 inclusive, so exactly kFRAMES weights have to
    // follow. They climb from 0 to 299/300 and don't reach 1.
    d.i32(1).i32(0).i32(kFRAMES - 1);
    for (int f = 0; f < kFRAMES; ++f)
        d.f32(float(f) / float(kFRAMES));
    return d;
}

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs or no cast";
    // Set as the constructor's last step, so each early return there leaves it false.
    bool ready = false;
    rendergl::RendererRig rig;
    cRivalScene scene;
    // The cast as a talk's loading makes it; the people and the cut borrow its models.
    cDemoCharacterPreloader preloader;
    // Members are destroyed in reverse order, so the cut and the people go before the preloader
    // whose models they borrow, and that goes before the scene. Keep this order of declaration.
    cDemoCut cut;
    // The cut keeps its own place; play() and direct() share frame, and each carries on from where
    // the other stopped.
    int32_t cutFrame = 0;
    cCharacterModel* cast[2] = {};
    DemoBytes tracks[2];
    DemoBytes face = faceTrack();
    cDemoCharacter people[2];
    // The direct form: every node's matrix of every frame, set by index, the same face blend,
    // hands and eye given to the model, and the tree updated.
    struct FACE
    {
        uint32_t a, pa, b, pb;
        float weight;
        uint32_t hand, eye;
    };
    // One flat run per person, frame by frame and node by node within a frame: node 2 of frame 10
    // is at 10 * 6 + 2 = 62.
    std::vector<_sSerial::_sMatrix34> matrices[2];
    std::vector<FACE> faces[2];
    // In the order of kNODES, which is also the order of the matrices within a frame.
    std::vector<_sSceneNode*> nodes[2];
    int32_t frame = 0;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        rig.look({0, 1.2f, 5}, {0, 1.2f, 0}, 0.8f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        // Static so that the folder object outlives this constructor and the cast's files aren't
        // tied to its scope.
        static benchstats::BenchFolder folder("cutscene_frame_bench");
        if (folder.path().empty())
            return;
        const scenegen::CastFiles files = scenegen::writeCast(folder.path() + "/");
        if (!files.ok)
            return;
        scene.initialize(files.settings.c_str());
        preloader.initialize(&scene);
        const char* const keys[2] = {"CAST00", "CAST01"};
        for (int i = 0; i < 2; ++i) {
            preloader.create(keys[i]);
            cast[i] = preloader.get(keys[i]);
        }
        if (cast[0] == nullptr || cast[1] == nullptr)
            return;
        for (int i = 0; i < 2; ++i) {
            tracks[i] = nodeTrack(i == 0 ? -0.4f : 0.4f);
            if (!people[i].initialize(&scene, cast[i])
                || !people[i].loadAnimation(tracks[i].b.data(), tracks[i].b.size(), face.b.data(),
                                            face.b.size()))
                return;
            _sTree* tree = cast[i]->getTree();
            for (int n = 0; n < kNODE_COUNT; ++n) {
                // The root is asked for directly, so the first name in kNODES isn't looked up in
                // the tree; the other five are.
                _sNode* node = n == 0 ? tree->getRoot() : tree->getNodeByName(kNODES[n]);
                nodes[i].push_back(static_cast<_sSceneNode*>(node));
            }
            cDemoShapeIterator shapes;
            shapes.initialize(&people[i].shape, 0);
            for (int f = 0; f < kFRAMES; ++f) {
                cDemoShapeResource::KEY previous{0, 0}, current{0, 0};
                people[i].shape.getKey(shapes.previousKey, &previous);
                people[i].shape.getKey(shapes.currentKey(), &current);
                // Hand and eye repeat nodeTrack's formulas and must change with them, or the two
                // sides pose differently. Frame 170 gives hand 170 / 100 = 1 and, as 170 / 50 = 3
                // is odd, eye 2.
                faces[i].push_back({uint32_t(previous.expression), uint32_t(previous.pronunciation),
                                    uint32_t(current.expression), uint32_t(current.pronunciation),
                                    shapes.getWeight(), uint32_t(f / 100),
                                    uint32_t((f / 50) % 2 == 0 ? 0 : 2)});
                // Stepped after the push, so that entry f holds the blend of frame f, starting
                // with frame 0.
                ++shapes;
            }
            cDemoAnimIterator it;
            it.initialize(&people[i].anim, 0);
            // The iterator moves one node per step, so 300 * 6 = 1800 steps cover the track in the
            // order direct() reads it. Building the matrices here keeps their cost out of the
            // timed direct form.
            for (int r = 0; r < kFRAMES * kNODE_COUNT; ++r) {
                _sSerial::_sMatrix34 m;
                it.createMatrix(m);
                matrices[i].push_back(m);
                it.step();
            }
        }
        // The cut file of the same two people, with a camera and the default light.
        demogen::CutSpec spec;
        spec.cameraFrames = kFRAMES;
        for (int i = 0; i < 2; ++i)
            spec.people.push_back({keys[i], tracks[i], face});
        auto pack = std::make_unique<cDemoCutPack>();
        pack->buffer = demogen::cutFileOf(spec).b;
        cut.initialize(&scene, &preloader, 0.0f);
        cut.setCutPack(std::move(pack), false);
        cut.activate();
        // playCut() wraps at kFRAMES, so the cut has to be exactly that long, and both people must
        // be in it for its time to compare with the others.
        if (!cut.isValid() || cut.getFrameCount() != kFRAMES || cut.characters.size() != 2)
            return;
        for (const auto& person : cut.characters)
            if (person->model == nullptr || !person->isLoaded())
                return;
        ready = true;
    }

    void play()
    {
        for (cDemoCharacter& p : people)
            p.update(frame, 0.0f);
        // After frame 299 comes frame 0, so long runs average over the whole track, hand and eye
        // changes included.
        frame = frame + 1 < kFRAMES ? frame + 1 : 0;
    }
    // The cut's frame: camera, light and both people from the cut file.
    void playCut()
    {
        cut.play(cutFrame);
        cutFrame = cutFrame + 1 < kFRAMES ? cutFrame + 1 : 0;
    }
    void direct()
    {
        for (int i = 0; i < 2; ++i) {
            const _sSerial::_sMatrix34* m = &matrices[i][size_t(frame) * kNODE_COUNT];
            for (int n = 0; n < kNODE_COUNT; ++n)
                nodes[i][size_t(n)]->setLocalMatrix(&m[n]);
            const FACE& pose = faces[i][size_t(frame)];
            cast[i]->setExpression(pose.a, pose.pa, pose.b, pose.pb, pose.weight);
            // The hand is set only when it differs, which over one loop of the track is at frames
            // 0, 100 and 200; the expression and eye are set every frame.
            if (cast[i]->getHand(cCharacterModel::kHAND_SIDE_RIGHT) != pose.hand)
                cast[i]->setHand(cCharacterModel::kHAND_SIDE_RIGHT,
                                 cCharacterModel::HAND_SHAPE_ID(pose.hand));
            cast[i]->setEye(pose.eye);
            _sTree* tree = cast[i]->getTree();
            // Comes after the local matrices are set, because world matrices are derived from
            // them.
            tree->updateWorldMatrix();
            tree->update();
        }
        frame = frame + 1 < kFRAMES ? frame + 1 : 0;
    }
    void draw()
    {
        // Neither callback advances the animation: the frame drawn shows the pose left by the
        // play(), playCut() or direct() called before it.
        rig.rendererFrame([this] { scene.update(); },
                          [this] { scene.draw(cRenderer::kSCENE_MANAGER_FRAME); });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_CutPeoplePlayed(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.play();
}
// No ratio is reported here; divide this time by the direct form's. Two percent of a 60 Hz frame
// is 16667 * 0.02, about 333 microseconds.
BENCHMARK(BM_CutPeoplePlayed)->Unit(benchmark::kMicrosecond);

void BM_GeneratedCutFramePlayed(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.playCut();
}
// Includes the camera and light, which the direct form doesn't set, so the ratio to it covers
// slightly more than the people.
BENCHMARK(BM_GeneratedCutFramePlayed)->Unit(benchmark::kMicrosecond);

void BM_SameMatricesAndTreeUpdatesDirectly(benchmark::State& state)
{
    Bench& b = bench();
    // This check must precede direct(), which indexes the matrices, faces and nodes unchecked; a
    // constructor that stopped early can leave them empty.
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.direct();
}
BENCHMARK(BM_SameMatricesAndTreeUpdatesDirectly)->Unit(benchmark::kMicrosecond);

void BM_CutPeoplePlayedAndDrawn(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.play();
        b.draw();
    }
}
BENCHMARK(BM_CutPeoplePlayedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_GeneratedCutFramePlayedAndDrawn(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.playCut();
        b.draw();
    }
}
BENCHMARK(BM_GeneratedCutFramePlayedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_DirectAndDrawn(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.direct();
        b.draw();
    }
}
// All three drawn cases share the same draw(), so their differences come from how the pose was
// set.
BENCHMARK(BM_DirectAndDrawn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
