// The blur belt (120) and the node belt (121) without GL, on a branch in coordinate mode 1 over
// a three-bone model (bone i at (0, i, 0)) whose trunk matrix the test moves: node positions,
// edge shifts, fade rates and the whole-unit fade, history slots by elapsed time, the node
// belt's head fractions, catch-up and restart, preroll, u coordinates and wrapped colours, and
// the blocks that set the failed bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "layout/VldRecords.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmTail.h"
#include "layout/momentum/vlmBlurBelt.h"
#include "layout/momentum/vlmNodeBelt.h"
#include "layout/momentum/vlmSparklingTail.h"
#include "tools/layoutgen/LayoutGenParticles.h"
#include "tests/anim/AnimSceneSupport.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace beltmoduletest {
namespace {

using layoutgen::BeltNode;
using layoutgen::BlurBeltParams;
using layoutgen::NodeBeltParams;

class BeltModules : public moduletest::ModuleRig
{
protected:
    void SetUp() override
    {
        ModuleRig::SetUp();
        ASSERT_NE(scene.db, nullptr);
        model = std::make_unique<OvModel>(scene.db, false);
        object = std::make_unique<OvObject3D>(model.get(), nullptr);
        std::memset(&record, 0, sizeof record);
        record.coordinateMode = 1;
    }
    void TearDown() override
    {
        object.reset();
        model.reset();
        ModuleRig::TearDown();
    }
    // The branch status on the model, in coordinate mode 1.
    void placeBranch()
    {
        branch.coordObject = object.get();
        branch.branchData = &record;
    }
    _vlmBlurBelt* blur(const BlurBeltParams& p)
    {
        load(layoutgen::paramMom(120, layoutgen::blurBeltBlock(p)));
        placeBranch();
        return make<_vlmBlurBelt>();
    }
    _vlmNodeBelt* nodeBelt(const NodeBeltParams& p)
    {
        load(layoutgen::paramMom(121, layoutgen::nodeBeltBlock(p)));
        placeBranch();
        return make<_vlmNodeBelt>();
    }
    // A frame with the trunk's coordinate matrix moved to (x, 0, 0).
    void at(_vlkMomBase* m, float x, float step = 1.0f)
    {
        trunk.coordMatrix = identity;
        trunk.coordMatrix.m[0][3] = x;
        newFrame();
        frame(m, step);
    }

    animscene::Scene scene{{"root", "arm", "hand"}};
    std::unique_ptr<OvModel> model;
    std::unique_ptr<OvObject3D> object;
    _vldBranchControl record;
};

TEST_F(BeltModules, NodePositionsFollowTheBaseMatrix)
{
    ZrMatrix base = identity;
    base.m[0][3] = 5.0f;
    for (int32_t node = 0; node < 3; ++node) {
        TzVector p{};
        ASSERT_TRUE(GetNodeWorldPos(object.get(), &base, node, &p));
        EXPECT_NEAR(p.x, 5.0f, 1e-5f);
        EXPECT_NEAR(p.y, float(node), 1e-5f);
    }
    const TzVector offset{1, 0, 2, 0};
    TzVector p{};
    ASSERT_TRUE(GetNodeWorldOffPos(object.get(), &base, 2, &offset, &p));
    EXPECT_NEAR(p.x, 6.0f, 1e-5f);
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);
    EXPECT_FALSE(GetNodeWorldPos(object.get(), &base, 3, &p)) << "no such node";
    EXPECT_FALSE(GetNodeWorldPos(object.get(), &base, -1, &p));
    EXPECT_FALSE(GetNodeWorldPos(nullptr, &base, 0, &p));
}

TEST_F(BeltModules, TheBlurBeltSpansTheEdgesAlongTheirPaths)
{
    BlurBeltParams p;
    p.a.node = 0;
    p.b.node = 2;
    p.segmentNum = 4;
    p.historyLength = 8;
    _vlmBlurBelt* m = blur(p);
    ASSERT_NE(m, nullptr);
    for (int f = 0; f < 5; ++f)
        at(m, float(f));
    ASSERT_FALSE(m->IsFailed());
    // Edge A at y 0, edge B at y 2; the head at the trunk's newest place.
    EXPECT_NEAR(m->vertices[0].y, 0.0f, 1e-4f);
    EXPECT_NEAR(m->vertices[1].y, 2.0f, 1e-4f);
    EXPECT_NEAR(m->vertices[0].x, 4.0f, 1e-3f);
    EXPECT_LT(m->vertices[8].x, m->vertices[0].x) << "the belt trails behind";
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_EQ(packet(0)->ulVertexCount, 10u);
    // History slots by elapsed time: 0, 2, 3, 4, ... at a step of 1.
    EXPECT_EQ(m->keyTimes[0], 0.0f);
    EXPECT_EQ(m->keyTimes[1], 2.0f);
    EXPECT_EQ(m->keyTimes[2], 3.0f);

    // Without a coordinate model the belt neither moves nor records.
    BlurBeltParams q = p;
    _vlmBlurBelt* loose = blur(q);
    branch.coordObject = nullptr;
    at(loose, 0.0f);
    at(loose, 1.0f);
    EXPECT_EQ(loose->filled[0], 0u);
    EXPECT_EQ(packetCount(), 0u);
}

TEST_F(BeltModules, EdgeShiftsAlongTheBeltsWidth)
{
    for (int32_t mode : {1, 2}) {
        BlurBeltParams p;
        p.a.node = 0;
        p.b.node = 2;
        p.segmentNum = mode == 1 ? 3 : 4;
        _vlmBlurBelt* m = blur(p);
        at(m, 0.0f);
        const int32_t n = m->pointNum;
        for (int32_t j = 0; j < n; ++j) {
            TzVector q{0, 0, 0, 0};
            const TzVector w{0, 1, 0, 0};
            m->_RevisionVertex(mode, &q, w, j, 1.0f);
            const float want = mode == 1 ? float(j) / 4.0f
                                         : std::vector<float>{0, 0.4f, 0.8f, 0.4f, 0}[size_t(j)];
            EXPECT_NEAR(q.y, want, 1e-6f) << "mode " << mode << " point " << j;
        }
    }
}

TEST_F(BeltModules, TheBlurBeltFadesInWholeTimeUnits)
{
    BlurBeltParams p;
    p.a.node = 0;
    p.b.node = 1;
    p.a.alpha = 1.0f;
    p.b.alpha = 0.5f;
    p.fadeTime = 10;
    p.emitEndTime = 2;
    _vlmBlurBelt* m = blur(p);
    at(m, 0.0f);
    EXPECT_EQ(m->fadeRate, 26) << "25, raised once because 250 < 255";
    at(m, 0.0f); // trail time 2
    at(m, 0.0f); // 3: one unit
    EXPECT_EQ(m->vertices[0].colour.color >> 24, 255u - 26u);
    EXPECT_EQ(m->vertices[1].colour.color >> 24, 127u - 26u);
    at(m, 0.0f, 2.7f); // 5.7: three units
    EXPECT_EQ(m->vertices[0].colour.color >> 24, 255u - 3u * 26u);
}

TEST_F(BeltModules, BlurBeltBlocksThatCannotRunSetTheFailedBit)
{
    const struct
    {
        const char* what;
        void (*change)(BlurBeltParams&);
    } cases[] = {
        {"no segment", [](BlurBeltParams& q) { q.segmentNum = 0; }},
        {"too many segments", [](BlurBeltParams& q) { q.segmentNum = 5000; }},
        {"no history", [](BlurBeltParams& q) { q.historyLength = 0; }},
        {"fade time 0", [](BlurBeltParams& q) { q.fadeTime = 0; }},
        {"tiny fade time", [](BlurBeltParams& q) { q.fadeTime = -1e-30f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlurBeltParams p;
        c.change(p);
        _vlmBlurBelt* m = blur(p);
        at(m, 0.0f);
        EXPECT_TRUE(m->IsFailed());
    }
    // An edge node the model does not have records nothing.
    BlurBeltParams p;
    p.a.node = 7;
    _vlmBlurBelt* m = blur(p);
    at(m, 0.0f);
    at(m, 1.0f);
    EXPECT_FALSE(m->IsFailed());
    EXPECT_EQ(m->filled[0], 0u);
    EXPECT_EQ(packetCount(), 0u);
    // A tiny positive fade time takes no loop of ~10^30 steps.
    p.a.node = 0;
    p.fadeTime = 1e-30f;
    _vlmBlurBelt* quick = blur(p);
    at(quick, 0.0f);
    EXPECT_EQ(quick->fadeRate, INT32_MAX);
}

TEST_F(BeltModules, SparklesFollowANodeOfTheModelAndTheBlurBeltKeepsItsUvWithoutATexture)
{
    // 105 on node 2 (y 2) with an offset in the node's axes, the trunk moved to x 3.
    layoutgen::SparklingParams s;
    s.particles.particleNum = 8;
    s.particles.deleteLimit = 100;
    s.nodeIndex = 2;
    s.nodeOffset[2] = 1.0f;
    load(layoutgen::paramMom(105, layoutgen::sparklingBlock(s)));
    placeBranch();
    _vlmSparklingTail* sparks = make<_vlmSparklingTail>();
    ASSERT_NE(sparks, nullptr);
    at(sparks, 3.0f);
    ASSERT_FALSE(sparks->IsFailed());
    ASSERT_NE(sparks->pool.active(), nullptr);
    EXPECT_NEAR(sparks->pool.active()->position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(sparks->pool.active()->position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(sparks->pool.active()->position.z, 1.0f, 1e-5f);

    // 120 in uv mode 2 on a leaf without a texture: drawn untextured, its reset's coordinates.
    BlurBeltParams p;
    p.a.node = 0;
    p.b.node = 2;
    p.uvMode = 2;
    _vlmBlurBelt* m = blur(p);
    leaf.texture = nullptr;
    for (int f = 0; f < 4; ++f)
        at(m, float(f));
    ASSERT_FALSE(m->IsFailed());
    for (int32_t j = 0; j < m->pointNum; ++j) {
        EXPECT_EQ(m->vertices[2 * j].u, 0.0f);
        EXPECT_EQ(m->vertices[2 * j].v, 0.0f);
        EXPECT_EQ(m->vertices[2 * j + 1].v, 1.0f);
    }
    EXPECT_NEAR(m->vertices[1].y, 2.0f, 1e-4f) << "the belt itself is built";
}

NodeBeltParams threeNodes()
{
    NodeBeltParams p;
    p.frameNum = 5;
    p.segmentFrames = 4;
    BeltNode n;
    for (int32_t i = 0; i < 3; ++i) {
        n.node = i;
        n.width = 2.0f * float(i + 1);
        p.nodes.push_back(n);
    }
    return p;
}

TEST_F(BeltModules, TheNodeBeltsHeadRunsItsSegmentsAndCatchesUp)
{
    _vlmNodeBelt* m = nodeBelt(threeNodes());
    ASSERT_NE(m, nullptr);
    std::vector<std::pair<int32_t, float>> heads;
    for (int f = 0; f < 14; ++f) {
        at(m, 0.0f);
        heads.push_back({m->frames[0].segment, m->frames[0].fraction});
    }
    ASSERT_FALSE(m->IsFailed());
    const std::vector<std::pair<int32_t, float>> want = {
        {0, 0.25f}, {0, 0.5f}, {0, 0.75f}, {1, 0.0f}, {1, 0.25f}, {1, 0.5f}, {1, 0.75f},
        {1, 1.0f},  {1, 1.0f}, {1, 1.0f},  {1, 1.0f}, {0, 0.0f},  {0, 0.25f}, {0, 0.5f},
    };
    EXPECT_EQ(heads, want);

    // dt 0 changes nothing.
    const auto before = m->frames[0].fraction;
    at(m, 0.0f, 0.0f);
    EXPECT_EQ(m->frames[0].fraction, before);

    // Half steps: eight frames a segment.
    _vlmNodeBelt* half = nodeBelt(threeNodes());
    for (int f = 0; f < 8; ++f)
        at(half, 0.0f, 0.5f);
    EXPECT_EQ(half->frames[0].segment, 1);
    EXPECT_EQ(half->frames[0].fraction, 0.0f);

    // Preroll 10 with dt 1: eleven head steps behind the first drawn belt.
    NodeBeltParams rolled = threeNodes();
    rolled.prerollFrames = 10;
    _vlmNodeBelt* pre = nodeBelt(rolled);
    at(pre, 0.0f);
    EXPECT_EQ(pre->frames[0].segment, 1);
    EXPECT_EQ(pre->frames[0].fraction, 1.0f) << "the eleventh step is the fourth of the catch-up";
    rolled.prerollFrames = INT32_MAX; // capped
    at(nodeBelt(rolled), 0.0f);
}

TEST_F(BeltModules, TheNodeBeltLiesBetweenTheNodesWithItsWidthsAndHeadColour)
{
    NodeBeltParams p = threeNodes();
    p.frameNum = 4;
    p.nodes[0].colour[0] = 0.0f;
    p.nodes[1].colour[0] = 1.5f; // 382: its low byte 126
    p.nodes[1].alpha = 0.0f;
    _vlmNodeBelt* m = nodeBelt(p);
    at(m, 3.0f);
    at(m, 3.0f);
    // The head at fraction 0.5 of segment 0: y 0.5, half width 1.5, spread along x (camera +z).
    const OvTextureVertex* v = m->vertices.get();
    EXPECT_NEAR(v[0].y, 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[0].x - v[1].x), 3.0f, 1e-5f);
    EXPECT_NEAR((v[0].x + v[1].x) / 2, 3.0f, 1e-5f);
    const float us[4] = {0, 0.25f, 0.5f, 1.0f};
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(v[2 * k].u, us[k]) << k;
    const uint32_t red = uint32_t(int32_t((1.5f - 0.0f) * (0.5f * 255.0f) + 0.0f)) & 0xFF;
    const uint32_t alpha = uint32_t(int32_t((0.0f - 1.0f) * (0.5f * 255.0f) + 255.0f)) & 0xFF;
    EXPECT_EQ(v[0].colour.color >> 16 & 0xFF, red);
    EXPECT_EQ(v[0].colour.color >> 24, alpha);
    EXPECT_EQ(v[7].colour.color, v[0].colour.color) << "every vertex the head's colour";
    ASSERT_EQ(packetCount(), 1u);

    // A channel above 1 wraps at the head's own node: 1.5 gives 382, low byte 126.
    EXPECT_EQ(uint32_t(_vlkTruncS32(1.5f * 255.0f)) & 0xFF, 126u);

    // Coordinate mode 0: the belt lies at the origin.
    record.coordinateMode = 0;
    at(m, 3.0f);
    EXPECT_NEAR((v[0].x + v[1].x) / 2, 0.0f, 1e-5f);
    EXPECT_NEAR((v[0].y + v[1].y) / 2, 0.0f, 1e-5f);
}

TEST_F(BeltModules, NodeBeltBlocksThatCannotRunSetTheFailedBit)
{
    const struct
    {
        const char* what;
        void (*change)(NodeBeltParams&);
    } cases[] = {
        {"no frame", [](NodeBeltParams& q) { q.frameNum = 0; }},
        {"too many frames", [](NodeBeltParams& q) { q.frameNum = 4096; }},
        {"one node", [](NodeBeltParams& q) { q.nodes.resize(1); }},
        {"no segment frames", [](NodeBeltParams& q) { q.segmentFrames = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeBeltParams p = threeNodes();
        c.change(p);
        _vlmNodeBelt* m = nodeBelt(p);
        at(m, 0.0f);
        EXPECT_TRUE(m->IsFailed());
        EXPECT_EQ(packetCount(), 0u);
    }
    // Nodes the model does not have lie at the origin; nothing reads past the tree.
    NodeBeltParams p = threeNodes();
    p.nodes[1].node = 99;
    p.nodes[2].node = -4;
    _vlmNodeBelt* m = nodeBelt(p);
    for (int f = 0; f < 12; ++f)
        at(m, 1.0f);
    EXPECT_FALSE(m->IsFailed());
}

} // namespace
} // namespace beltmoduletest
