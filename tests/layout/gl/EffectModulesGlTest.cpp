// The pooled particle, line and tail modules drawn for real: each fixture layout plays frame by
// frame through the layout system on the game's scene manager, its textured-quad leaf carried by
// the moving test module at (1, 0, 0) a frame, seen orthographically at ten pixels a world unit
// with the origin at the window's centre. Pixels read back at chosen frames show each module's
// quads, ribbon and strip where and in the colour its rules put them; after detaching, no GL
// object of the resources stays.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/momentum/vlmBillboardTail.h"
#include "layout/momentum/vlmBlurBelt.h"
#include "layout/momentum/vlmNodeBelt.h"
#include "layout/momentum/vlmLineEx.h"
#include "layout/momentum/vlmParticleBillboardEx.h"
#include "layout/momentum/vlmParticleBillboardPV.h"
#include "layout/momentum/vlmSparklingTail.h"
#include "tests/anim/AnimSceneSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenParticles.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace effectmodulesgltest {

using gltest::colourNear;

class EffectModulesGl : public layoutgltest::ModuleView
{
protected:
    void SetUp() override
    {
        ModuleView::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(layoutgen::registerTestModules(system->getMomentumServer()));
    }

    // The module on a textured-quad leaf (the texture in its first resource list) after the
    // moving module, over the cell texture or the two-surface texture of the other modules.
    void play(const layoutgen::MomDesc& mom, bool cells = true, OvObject3D* coordinate = nullptr)
    {
        resources = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVlr(
            cells ? layoutgen::cellTextureResources() : layoutgen::moduleResources()));
        layoutgen::LeafDesc leaf;
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        leaf.nearMin = 1.0f;
        leaf.lists[0] = {int32_t(layoutgen::kMODULE_SLOT_TEXTURE)};
        layoutgen::MomListDesc list;
        list.listId = 1;
        list.moms = {layoutgen::movingMomDesc(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f), mom};
        leaf.momLists = {list};
        layoutgen::BranchDesc branch;
        branch.flags = 0x01;
        branch.branchId = 1;
        branch.leaves = {leaf};
        layoutgen::TrunkDesc trunkDesc;
        trunkDesc.branches = {branch};
        layoutgen::VldDesc desc;
        desc.trunks = {trunkDesc};
        layout = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writePlayingVld(desc, layoutgen::LeafMaking{}));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        if (coordinate) {
            // The branch on the trunk's coordinate model (mode 1), not moved onto a node.
            ASSERT_TRUE(data->SetCurrentTrunkData(0) && data->SetCurrentBranchData(0));
            data->_pCurrentBranch->coordinateMode = 1;
            data->_pCurrentBranch->nodeIndex = -1;
        }
        trunk = std::make_unique<VlkTrunk>(1.0f);
        ASSERT_EQ(trunk->Start(data.get(), 0, coordinate, nullptr, nullptr), 1);
        played = 0;
    }

    void frame() override
    {
        if (movingTrunk) {
            // The trunk's coordinate matrix at (played, 0, 0): one unit a frame.
            ZrMatrixInit(&trunk->GetStatus()->coordMatrix);
            trunk->GetStatus()->coordMatrix.m[0][3] = float(played);
        }
        ModuleView::frame();
    }

    // The module after the moving one on the leaf.
    template <class T>
    T* module() const
    {
        const _vlkBranch* b = trunk->GetBranchAt(0);
        const _vlkLeaf* leaf = b && b->status.leafTable ? b->status.leafTable[0] : nullptr;
        const _vlkMomBase* first = leaf ? leaf->status.momChain : nullptr;
        return first ? static_cast<T*>(first->_pNext) : nullptr;
    }

    // The cell texture may be a single one.
    void expectReleased() { ModuleView::expectReleased({}, 1); }

    bool movingTrunk = false;
};

// The three-bone model (bone i at (0, i, 0)) the belts' branch stands on.
class BeltModulesGl : public EffectModulesGl
{
protected:
    void SetUp() override
    {
        EffectModulesGl::SetUp();
        ASSERT_NE(scene.db, nullptr);
        model = std::make_unique<OvModel>(scene.db, false);
        object = std::make_unique<OvObject3D>(model.get(), nullptr);
        movingTrunk = true;
    }
    void TearDown() override
    {
        trunk.reset();
        object.reset();
        model.reset();
        EffectModulesGl::TearDown();
    }
    animscene::Scene scene{{"root", "arm", "hand"}};
    std::unique_ptr<OvModel> model;
    std::unique_ptr<OvObject3D> object;
};

// One particle of 2 x 2 on one cell, born in the first frame, never moving by itself.
layoutgen::PooledParticleParams oneParticle(int32_t cell)
{
    layoutgen::PooledParticleParams p;
    p.particleNum = 4;
    p.emitInterval = 1000;
    p.widthMin = p.widthMax = p.heightMin = p.heightMax = 2;
    p.patternOn = 1;
    p.patternDivision = 4;
    p.patternStart = p.patternEnd = cell;
    p.patternFrameTime = 1000;
    p.deleteLimit = 1000;
    return p;
}

// The leaf's x in frame n: the moving module's counter.
float leafX(int frame)
{
    return float(frame - 1);
}

TEST_F(EffectModulesGl, ExtendedParticlesStayWhereTheyWereBornAndDieTransparentOnce)
{
    // World space: born at the leaf's place of frame 1 (x 0), left there as the leaf moves on.
    layoutgen::PooledParticleParams p = oneParticle(6);
    p.worldPosition = 1;
    p.deleteLimit = 4.5f; // dies in the fifth draw
    play(layoutgen::paramMom(101, layoutgen::particleExBlock(p)));
    playTo(4);
    ASSERT_NE(module<_vlmParticleBillboardEx>(), nullptr);
    ASSERT_FALSE(module<_vlmParticleBillboardEx>()->IsFailed());
    EXPECT_TRUE(colourNear(at(0.0f, 0.0f), layoutgen::kCellTexels[6], 24)) << "its cell's colour";
    // Off the texel's centre the sampler blends in the neighbouring cells: drawn, not exact.
    EXPECT_FALSE(colourNear(at(0.8f, -0.8f), kBlack, 24));
    EXPECT_TRUE(colourNear(at(1.5f, 0.0f), kBlack)) << "one unit wide each side";
    EXPECT_TRUE(colourNear(at(leafX(4), 0.0f), kBlack)) << "not carried by the leaf";
    playTo(5);
    EXPECT_TRUE(colourNear(at(0.0f, 0.0f), kBlack)) << "the dying draw is transparent";
    playTo(6);
    EXPECT_EQ(module<_vlmParticleBillboardEx>()->pool.activeCount(), 0u);
    expectReleased();
}

TEST_F(EffectModulesGl, ParticleVerticesRideOnTheLeafAndClimb)
{
    // Leaf space: the particle moves with the leaf and climbs (0, 1, 0) a frame.
    layoutgen::PooledParticleParams p = oneParticle(9);
    p.velocityRange[2] = p.velocityRange[3] = 1;
    play(layoutgen::paramMom(103, layoutgen::particlePVBlock(p)));
    playTo(4);
    ASSERT_FALSE(module<_vlmParticleBillboardPV>()->IsFailed());
    const float x = leafX(4), y = 4.0f; // four draws of a step of 1
    EXPECT_TRUE(colourNear(at(x, y), layoutgen::kCellTexels[9], 24));
    EXPECT_FALSE(colourNear(at(x + 0.8f, y + 0.8f), kBlack, 24));
    EXPECT_TRUE(colourNear(at(x, y - 1.5f), kBlack));
    EXPECT_TRUE(colourNear(at(x + 1.5f, y), kBlack));
    expectReleased();
}

TEST_F(EffectModulesGl, SparklesLieAlongTheLeafsPath)
{
    layoutgen::SparklingParams s;
    s.particles = oneParticle(0);
    s.particles.particleNum = 32;
    s.particles.widthMin = s.particles.widthMax = s.particles.heightMin = s.particles.heightMax =
        0.6f;
    s.emitNumMin = s.emitNumMax = 1;
    play(layoutgen::paramMom(105, layoutgen::sparklingBlock(s)));
    playTo(7);
    ASSERT_FALSE(module<_vlmSparklingTail>()->IsFailed());
    // One a frame at the leaf's place of that frame: x 0 to 6.
    for (int f = 1; f <= 7; ++f)
        EXPECT_TRUE(colourNear(at(leafX(f), 0.0f), layoutgen::kCellTexels[0], 24)) << f;
    EXPECT_TRUE(colourNear(at(2.5f, 0.0f), kBlack)) << "between two sparkles";
    EXPECT_TRUE(colourNear(at(2.0f, 1.0f), kBlack));
    EXPECT_TRUE(colourNear(at(-1.0f, 0.0f), kBlack)) << "before the path";
    expectReleased();
}

TEST_F(EffectModulesGl, ARibbonOfKnownWidthFollowsItsHead)
{
    // A ribbon 2 wide, its head climbing 2 a frame in the leaf's space: after three frames its
    // points lie at y 6, 4, 2 and 0 over the leaf's x.
    layoutgen::LineParams p;
    p.polygonMode = 1;
    p.lineWidth = 2;
    p.emitInterval = 1000;
    p.velocity[2] = p.velocity[3] = 2;
    play(layoutgen::paramMom(102, layoutgen::lineBlock(p)), false);
    playTo(3);
    ASSERT_FALSE(module<_vlmLineEx>()->IsFailed());
    const float x = leafX(3);
    // Across the ribbon the texture's columns run from u 0 to 1 (either side first).
    for (float y : {0.5f, 3.0f, 5.5f}) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(colourNear(at(x - 0.75f, y), kBlack, 24));
        EXPECT_FALSE(colourNear(at(x + 0.75f, y), kBlack, 24));
        EXPECT_TRUE(colourNear(at(x - 1.3f, y), kBlack));
        EXPECT_TRUE(colourNear(at(x + 1.3f, y), kBlack));
    }
    EXPECT_TRUE(colourNear(at(x, 6.5f), kBlack)) << "beyond the head";
    expectReleased();
}

TEST_F(EffectModulesGl, TheTailStripTrailsTheLeafFromHeadToTailAlpha)
{
    // 2 wide, white, alpha 1 at the head falling by 0.25 a point over four segments; u stays 0,
    // so the strip shows the texture's first column (red) times its alpha.
    layoutgen::BillboardTailParams p;
    p.segmentNum = 4;
    p.historyLength = 8;
    p.headWidth = p.tailWidth = 2;
    p.alphaStep = 0.25f;
    p.uvMode = 3;
    play(layoutgen::paramMom(122, layoutgen::billboardTailBlock(p)), false);
    playTo(6);
    ASSERT_FALSE(module<_vlmBillboardTail>()->IsFailed());
    // The leaf at x 5; the five points sampled back along the history at x 5, 4, 3, 2, 1.
    const uint32_t red = layoutgen::kColumnTexels[0];
    const uint32_t nearHead = at(4.9f, 0.0f);
    const uint32_t nearTail = at(1.4f, 0.0f);
    EXPECT_TRUE(colourNear(nearHead, red, 40)) << std::hex << nearHead;
    EXPECT_GT(nearTail >> 16 & 0xFF, 0u) << "the tail is still drawn";
    EXPECT_LT((nearTail >> 16 & 0xFF) + 60, nearHead >> 16 & 0xFF) << "fainter toward the tail";
    EXPECT_TRUE(colourNear(at(3.0f, 1.5f), kBlack)) << "one unit each side";
    EXPECT_TRUE(colourNear(at(5.6f, 0.0f), kBlack)) << "ahead of the leaf";
    EXPECT_TRUE(colourNear(at(0.5f, 0.0f), kBlack)) << "behind the last point";
    expectReleased();
}

TEST_F(BeltModulesGl, TheBlurBeltSpansTheTwoMovingEdges)
{
    // Edges on nodes 0 and 2 (y 0 and 2), white, u kept at 0: the first column (red) shows.
    layoutgen::BlurBeltParams p;
    p.a.node = 0;
    p.b.node = 2;
    p.segmentNum = 8;
    p.historyLength = 16;
    p.uvMode = 3;
    play(layoutgen::paramMom(120, layoutgen::blurBeltBlock(p)), false, object.get());
    playTo(7);
    ASSERT_FALSE(module<_vlmBlurBelt>()->IsFailed());
    // The trunk at x 6; the belt swept from x 0 to 6 between y 0 and 2.
    const uint32_t red = layoutgen::kColumnTexels[0];
    for (float x : {1.0f, 3.0f, 5.5f})
        EXPECT_TRUE(colourNear(at(x, 1.0f), red, 40)) << x;
    EXPECT_TRUE(colourNear(at(3.0f, 2.5f), kBlack)) << "beyond edge B";
    EXPECT_TRUE(colourNear(at(3.0f, -0.5f), kBlack)) << "beyond edge A";
    EXPECT_TRUE(colourNear(at(7.0f, 1.0f), kBlack)) << "ahead of the edges";
    expectReleased();
}

TEST_F(BeltModulesGl, TheNodeBeltRunsBetweenTheNodes)
{
    // Nodes 0, 1, 2 (y 0, 1, 2), width 2, eight frames a segment, a belt of eight frames: after
    // twelve frames its head lies at y 1.5 and its tail at y 0.625, over the trunk's x.
    layoutgen::NodeBeltParams p;
    p.frameNum = 8;
    p.segmentFrames = 8;
    for (int32_t i = 0; i < 3; ++i) {
        layoutgen::BeltNode n;
        n.node = i;
        n.width = 2;
        p.nodes.push_back(n);
    }
    play(layoutgen::paramMom(121, layoutgen::nodeBeltBlock(p)), false, object.get());
    playTo(12);
    _vlmNodeBelt* m = module<_vlmNodeBelt>();
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->IsFailed());
    EXPECT_EQ(m->frames[0].segment, 1);
    EXPECT_FLOAT_EQ(m->frames[0].fraction, 0.5f);
    const float cx = float(played - 1); // the trunk's x of the last frame
    for (float y : {0.8f, 1.2f})
        EXPECT_FALSE(colourNear(at(cx, y), kBlack, 24)) << y;
    EXPECT_TRUE(colourNear(at(cx, 1.8f), kBlack)) << "ahead of the head";
    EXPECT_TRUE(colourNear(at(cx, 0.3f), kBlack)) << "behind the tail";
    EXPECT_TRUE(colourNear(at(cx + 1.4f, 1.0f), kBlack)) << "one unit each side";
    expectReleased();
}

} // namespace effectmodulesgltest
