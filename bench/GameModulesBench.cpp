// A HUD-like frame of the game's own layout modules against the same quads and texts written by
// hand, timed back to back in the same iterations, queued into a headless scene manager (nothing
// drawn): 8 seven-digit counters with shadows (2025), 4 lists of 8 cells (2029), 4 layered
// images of 6 layers (2044) and 6 outline-font texts (2046), exec and draw; the reference sets up
// the same number of engine primitives with the same vertex counts, writes their corners through
// the same matrices, and puts the same 6 texts through _sOlfFont with the same attributes (aim:
// within 1.3x). Counters: ours_us, reference_us and ratio, medians of the per-iteration times;
// quads and glyphs, what one frame queues.
#include "bench/BenchStats.h"
#include "bench/ModuleRig.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "tests/text/OlfTestFonts.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenParticles.h"
#include "tools/layoutgen/LayoutGenDrops.h"
#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A vertex of the engine's primitives: position, packed colour, texture coordinates.
struct Vertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The rig with further layouts beside its own, each on its own leaf, and the modules made on
// them; the game's registry and an outline-font manager with the shapes font in slot 0.
class HudRig : public benchmodules::ModuleRig
{
public:
    struct Leaf
    {
        std::unique_ptr<layoutgen::AlignedImage> layout;
        std::unique_ptr<VlkDataInst> data;
        _vlkTrunkStatus trunk;
        _vlkBranchStatus branch;
        _vlkLeafStatus leaf;
        ~Leaf()
        {
            if (data && data->GetResourcePtr(0))
                data->DetachResource(0, 1);
        }
    };

    HudRig() { cVeloGlobalSpace::Initialize(); }
    ~HudRig()
    {
        mods.clear();
        leaves.clear();
        _sOlfFontManager::destroy();
        cVeloGlobalSpace::Finalize();
    }

    bool startHud()
    {
        layoutgen::PrimitiveDrawParams none;
        if (!start(layoutgen::paramMom(2045, layoutgen::primitiveDrawBlock(none)), 8,
                   layoutgen::cellTextureResources(), false))
            return false;
        fontImage = olftest::build(olftest::shapesSpec());
        _sOlfFontManager* olf = _sOlfFontManager::create(&scene, 2);
        return olf
            && olf->setupSlotFromMemory(0, 1024, fontImage.data(), fontImage.size(), nullptr, 0,
                                        nullptr, 0, nullptr, 0, 0);
    }

    // count modules of the class on a new leaf of kind over the layout of mom.
    template <class T>
    bool add(const layoutgen::MomDesc& mom, uint32_t kind, uint32_t count)
    {
        auto l = std::make_unique<Leaf>();
        l->layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::moduleVld(mom, kind));
        l->data = std::make_unique<VlkDataInst>(l->layout->chunk(), l->layout->size, false);
        if (l->data->AttachResource(resources->chunk(), resources->size, 0) != 1
            || !l->data->SetCurrentTrunkData(0) || !l->data->SetCurrentBranchData(0)
            || !l->data->SetCurrentLeafData(0) || !l->data->SetCurrentMomData(uint32_t(-1), 0))
            return false;
        l->trunk.dataInst = l->data.get();
        l->branch.trunkStatus = &l->trunk;
        l->branch.dataInst = l->data.get();
        l->leaf.trunkStatus = &l->trunk;
        l->leaf.branchStatus = &l->branch;
        l->leaf.dataInst = l->data.get();
        if (kind == 8) {
            l->leaf.kind = 8;
            l->leaf.texture = static_cast<OvTexture*>(static_cast<OvContainer*>(
                l->data->GetResourcePtr(layoutgen::kMODULE_SLOT_TEXTURE)));
        } else {
            l->leaf.kind = VlkDataInst::kKIND_OSFT;
            l->leaf.resource = l->data->GetResourcePtr(layoutgen::kMODULE_SLOT_TABLE);
        }
        for (uint32_t i = 0; i < count; ++i) {
            _vlkMomBase* m = T::SetUp(&l->trunk, &l->branch, &l->leaf);
            if (!m)
                return false;
            mods.emplace_back(m);
        }
        leaves.push_back(std::move(l));
        return true;
    }

    // The frame's queues emptied, the outline-font slots rewound.
    void hudNewFrame()
    {
        newFrame();
        if (_sOlfFontManager* olf = _sOlfFontManager::create(&scene, 2))
            olf->clear();
    }

    void hudFrame()
    {
        for (auto& m : mods)
            exec(m.get(), kFrame);
        for (auto& m : mods) {
            draw(m.get(), kFrame);
            m->_localTime += kFrame;
        }
    }

    std::vector<uint8_t> fontImage;
    std::vector<std::unique_ptr<Leaf>> leaves;
    std::vector<std::unique_ptr<_vlkMomBase>> mods;
};

// What one queued primitive was: its vertex count, texture and sort group.
struct Shape
{
    uint32_t vertices;
    _sSerial::_sTexture* texture;
    uint16_t group;
};

void BM_HudFrameAgainstHandWrittenQuads(benchmark::State& state)
{
    HudRig rig;
    if (!rig.startHud()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    layoutgen::CounterParams counter;
    counter.value = 1234567;
    counter.positions = 7;
    counter.shadowMode = 1;
    counter.shadowX = 1;
    counter.shadowY = -1;
    counter.cellWidth = counter.cellHeight = 1; // cells of the 4 x 4 texture
    layoutgen::ListDrawParams list;
    list.elements = 8;
    list.cellWidth = list.cellHeight = 1;
    list.spacingX = 2;
    layoutgen::LayerDrawParams layers;
    layers.patterns = 3;
    layers.layers = 6;
    layers.chained = 1;
    layers.offsetX = 10;
    layers.patternSize = 8;
    // Slot 0, text 1 of the table ("ABCDE"), glyphs of 24, centred, shadowed.
    const layoutgen::ParamBlock text =
        layoutgen::ints({0, 0, 1, 0, 24, 24, 0, 4, 0, 0, 0, 0, 1, 2, 2}).f(0).f(0).f(0).f(0.5f);
    if (!rig.add<_vlmCounterDraw>(layoutgen::paramMom(2025, layoutgen::counterBlock(counter)), 8,
                                  8)
        || !rig.add<_vlmListDraw>(layoutgen::paramMom(2029, layoutgen::listDrawBlock(list)), 8, 4)
        || !rig.add<_vlmLayerDraw>(layoutgen::paramMom(2044, layoutgen::layerDrawBlock(layers)),
                                   8, 4)
        || !rig.add<_vlmOlfDraw>(layoutgen::paramMom(2046, text), 4, 6)) {
        state.SkipWithError("a module was not made");
        return;
    }
    rig.hudNewFrame();
    rig.hudFrame();
    // What the modules queued: the reference queues the same.
    std::vector<Shape> shapes;
    uint32_t quads = 0;
    for (uint32_t n = 0; n < rig.scene.getPacketNumber(); ++n) {
        const scenePacket* p = rig.scene.getPacketList()[n];
        if (!p->pVertexData || !p->pAttribute)
            continue;
        shapes.push_back({p->ulVertexCount, p->pAttribute->pTexture, p->pAttribute->usSortGroup});
        quads += (p->ulVertexCount + 2) / 6;
    }
    uint32_t glyphs = 0;
    if (_sOlfFontManager* olf = _sOlfFontManager::create(&rig.scene, 2))
        for (const _sOlfFontManager::DrawItem& item : olf->pSlots[0].drawItems)
            glyphs += item.ulQuadNum;
    if (shapes.size() < 8 * 7 + 4 + 4 * 6) {
        static std::string why;
        why = "fewer primitives than the HUD has: " + std::to_string(shapes.size());
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<std::unique_ptr<_sPrimitive>> prims;
    for (size_t i = 0; i < shapes.size(); ++i)
        prims.push_back(std::make_unique<_sPrimitive>());
    std::vector<std::unique_ptr<_sOlfFont>> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(std::make_unique<_sOlfFont>(0));
    _sSerial::_sMatrix34 matrix = _sSerial::_sMatrix34::unit;
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.hudNewFrame(); }, [&] { rig.hudFrame(); },
        [&] {
            for (size_t i = 0; i < shapes.size(); ++i) {
                _sPrimitive& p = *prims[i];
                const Shape& s = shapes[i];
                if (!p.setup(4, 41, s.vertices))
                    continue;
                auto* v = static_cast<Vertex*>(p.pVertexList);
                for (uint32_t k = 0; k < s.vertices; ++k) {
                    const float x = float(k >> 1) * 8.0f + float(i), y = float(k & 1) * 8.0f;
                    const _sSerial::_sVector3d q = matrix.transformPoint({x, y, 0.0f});
                    v[k] = {q.x, q.y, q.z, 0xFFFFFFFFu, float(k >> 1), float(k & 1)};
                }
                p.attribute.pTexture = s.texture;
                p.attribute.isAlphaBlend = true;
                p.attribute.usSortGroup = s.group;
                rig.scene.addPrimitive(&p);
                p.terminate();
            }
            for (auto& f : texts) {
                f->setAttribute(0, 24, 24, 0, 0, -1, 2, _sSerial::_sColor8::black);
                _sOlfFont::_nEncodingID = 0;
                f->cacheByString("ABCDE", 5);
                long w = 0, h = 0, top = 0, left = 0;
                f->getBoundingInfoByString("ABCDE", w, h, top, left);
                f->fX = -float(w) / 2;
                f->fY = -float(h) / 2;
                f->putByString("ABCDE");
            }
        });
    benchstats::reportPaired(state, t);
    state.counters["primitives"] = double(shapes.size());
    state.counters["quads"] = double(quads);
    state.counters["glyphs"] = double(glyphs);
}
BENCHMARK(BM_HudFrameAgainstHandWrittenQuads)->Unit(benchmark::kMicrosecond);

// 512 falling drops (2031, exec and draw, queued) against a plain loop doing the same per
// streak (range test and placing again from the same generators, the move, the tilted frame,
// the turn toward the camera, six vertices into an array) (aim: within 1.5x).
void BM_DropsAgainstAPlainLoop(benchmark::State& state)
{
    layoutgen::DropParams p;
    p.count = 512;
    p.box[0] = p.box[1] = p.box[2] = 20;
    p.width[0] = 0.05f;
    p.width[1] = 0.1f;
    p.length[0] = 0.5f;
    p.length[1] = 1.0f;
    p.speed[0] = -0.5f;
    p.speed[1] = -0.2f;
    p.tiltX = 20;
    p.factor[1] = 2;
    p.tiltRange[1] = 40;
    benchmodules::ModuleRig rig;
    if (!rig.start(layoutgen::paramMom(2031, layoutgen::dropParticleBlock(p)), 8,
                   layoutgen::moduleResources(), false)
        || !g_pEnv->GetCurrentCamera()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    std::unique_ptr<_vlkMomBase> mom(_vlmDropParticle::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    auto* drops = static_cast<_vlmDropParticle*>(mom.get());
    rig.frame(drops, kFrame);
    if (drops->isDisabled() || drops->poolSize() != p.count) {
        state.SkipWithError("the drops did not start");
        return;
    }
    struct Streak
    {
        float x, y, z, speed, width, length;
    };
    std::vector<Streak> streaks;
    for (const auto* d = drops->liveHead(); d; d = d->next)
        streaks.push_back({d->position[0], d->position[1], d->position[2], d->speed, d->width,
                           d->length});
    std::vector<Vertex> out(streaks.size() * 6);
    TzVector eye{0, 0, 0, 0};
    g_pEnv->GetCurrentCamera()->GetPosition(&eye);
    const float factor = drops->calcParticleScale().first;
    const float a = p.tiltX * 0.017453292f;
    // The tilted frame's rotation (about x) and the range of the record.
    const float ca = std::cos(a), sa = std::sin(a);
    const float range = std::fabs(p.box[1] * 0.5f + p.centre[1]);
    const uint32_t colour = _sSerial::_sColor8(255, 255, 255, 255).color;
    auto between = [](float lo, float hi) {
        const float r = _vlkGetEasyRndFloatAuto();
        return lo + (hi - lo) * r;
    };
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); }, [&] { rig.frame(drops, kFrame); },
        [&] {
            Vertex* v = out.data();
            for (Streak& q : streaks) {
                if (std::fabs(q.y) > std::fabs(range + q.speed)) {
                    q.speed = between(p.speed[0], p.speed[1]);
                    const float m1 = _sRandom::getRandMT_F32();
                    const float m2 = _sRandom::getRandMT_F32();
                    const float m3 = _sRandom::getRandMT_F32();
                    q.z = -p.box[2] / 2 + p.box[2] * m1;
                    q.y = -p.box[1] / 2 + p.box[1] * m2 - q.speed;
                    q.x = -p.box[0] / 2 + p.box[0] * m3;
                    q.width = between(p.width[0], p.width[1]);
                    q.length = between(p.length[0], p.length[1]);
                }
                q.y += kFrame * q.speed;
                // The streak's place in the frame turned about x, then the turn about its y.
                const float tx = q.x, ty = ca * q.y - sa * q.z, tz = sa * q.y + ca * q.z;
                const float dx = eye.x - tx, dy = eye.y - ty, dz = eye.z - tz;
                const float lx = dx, lz = -sa * dy + ca * dz;
                const int32_t angle = _vlkTruncS32(std::atan2(lx, lz) * 10430.378f);
                const float b = float(angle) * (6.2831853f / 65536.0f);
                const float cb = std::cos(b), sb = std::sin(b);
                // Columns: x' = (cb, 0, -sb) of the frame, y = (0, ca, sa).
                const float xx = cb, xy = sa * sb, xz = -ca * sb;
                const float hw = factor * q.width * 0.5f, h = q.length;
                const float cx[4] = {-hw, -hw, hw, hw}, cy[4] = {h, 0, h, 0};
                static const int kOrder[6] = {0, 1, 2, 1, 2, 3};
                for (int k = 0; k < 6; ++k) {
                    const int c = kOrder[k];
                    v[k] = {tx + xx * cx[c], ty + xy * cx[c] + ca * cy[c],
                            tz + xz * cx[c] + sa * cy[c], colour, cx[c] > 0 ? 1.0f : 0.0f,
                            cy[c] > 0 ? 0.0f : 1.0f};
                }
                v += 6;
            }
            benchmark::DoNotOptimize(out.data());
        });
    benchstats::reportPaired(state, t);
    state.counters["streaks"] = double(streaks.size());
}
BENCHMARK(BM_DropsAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchmodules::runBenchmarks(argc, argv);
}
