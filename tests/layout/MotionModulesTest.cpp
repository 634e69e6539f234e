// The value-motion modules without GL: each kind's table run over the translate, rotate and scale
// families (frame sequences, the random sources and their keys, the goal loop with its holds,
// zero-duration cycles, huge clocks and control jumps, keep flags, restarts), read from the leaf
// matrix the module leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "layout/VlkMomServer.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/momentum/vlmCamera.h"
#include "layout/momentum/vlmDetachCoordinate.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/momentum/vlmMaterialColor.h"
#include "layout/momentum/vlmNotice.h"
#include "layout/momentum/vlmPlace.h"
#include "layout/momentum/vlmRotate.h"
#include "layout/momentum/vlmScale.h"
#include "layout/momentum/vlmSendParam.h"
#include "layout/momentum/vlmTexture.h"
#include "layout/momentum/vlmTranslate.h"
#include "layout/momentum/vlmUv.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenMotion.h"

namespace motionmodulestest {
namespace {

using layoutgen::MotionFamily;
using layoutgen::MotionGoalItem;
using layoutgen::MotionKind;
using layoutgen::MotionParams;

// For the tests whose rule has to hold in all three families; the expected values are then chosen
// by family inside the loop.
constexpr MotionFamily kFAMILIES[] = {MotionFamily::kTRANSLATE, MotionFamily::kROTATE,
                                      MotionFamily::kSCALE};
// Labels for failure traces. Whatever is neither translate nor rotate reads as scale, so a further
// family would need its own case here.
const char* name(MotionFamily f)
{
    return f == MotionFamily::kTRANSLATE ? "translate"
           : f == MotionFamily::kROTATE  ? "rotate"
                                         : "scale";
}

class MotionModule : public moduletest::ModuleRig
{
protected:
    // The member of that family and kind over the record, made through the library table.
    VlmMotionBase* start(MotionFamily f, MotionKind k, const MotionParams& p, uint32_t flags = 0,
                         float end = -1.0f)
    {
        // The layout has to be loaded before the set-up call, because keep() points the trunk,
        // branch and leaf at the new record. The module made goes into modules, which owns it. The
        // result is null when the table has no such id or when set-up refuses the record.
        const uint32_t id = layoutgen::motionId(f, k);
        keep(layoutgen::paramMom(id, layoutgen::motionBlock(f, k, p), 0.0f, end, flags));
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t i = 0; i < count; ++i) {
            if (rows[i].id != id)
                continue;
            _vlkMomBase* m = rows[i].setUp(&trunk, &branch, &leaf);
            if (m)
                modules.emplace_back(m);
            // An unchecked cast: the id must belong to a class derived from VlmMotionBase. A null
            // module stays null, so callers can assert on the result.
            return static_cast<VlmMotionBase*>(m);
        }
        return nullptr;
    }

    void TearDown() override
    {
        // Modules go before the layouts they were set up over. With the opposite order their
        // destructors would run while the records and data instances behind them were already
        // freed.
        modules.clear();
        kept.clear();
        ModuleRig::TearDown();
    }

    // Loads the module's layout (no resources: the motions read none) and keeps it, so that
    // modules of several layouts play side by side.
    void keep(const layoutgen::MomDesc& mom)
    {
        // Built as a local and moved into kept at the end. The image and the data instance sit
        // behind unique_ptrs, so their addresses stay the same when the vector grows, and the raw
        // pointers stored in the statuses below remain valid.
        Kept k;
        k.image = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVld(moduletest::moduleLayout(mom, _vlkLeafStatus::kKIND_PLAIN)));
        k.data = std::make_unique<VlkDataInst>(k.image->chunk(), k.image->size, false);
        // ASSERT_TRUE can only be used in a function returning void, which this one is and start()
        // is not. The selection goes from the outside in: trunk, branch, leaf, then the module
        // record.
        ASSERT_TRUE(k.data->SetCurrentTrunkData(0));
        ASSERT_TRUE(k.data->SetCurrentBranchData(0));
        ASSERT_TRUE(k.data->SetCurrentLeafData(0));
        ASSERT_TRUE(k.data->SetCurrentMomData(uint32_t(-1), 0));
        // From here on the three statuses name the newest layout. Modules made earlier go on
        // running with these shared statuses, while their own layouts stay alive in kept.
        trunk.dataInst = k.data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = k.data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = k.data.get();
        // Resets the kind on each call, so a test that needs a quad leaf has to set kKIND_QUAD
        // after keep() and before it makes or runs the module.
        leaf.kind = _vlkLeafStatus::kKIND_PLAIN;
        kept.push_back(std::move(k));
    }
    struct Kept
    {
        // Members are destroyed in reverse order of declaration, so the data instance goes before
        // the image whose chunk it was built on. Swapping these two lines would reverse that.
        std::unique_ptr<layoutgen::AlignedImage> image;
        std::unique_ptr<VlkDataInst> data;
    };
    std::vector<Kept> kept;

    // A colour member over its record.
    VlmColorBase* colour(uint32_t id, const layoutgen::ColorParams& p)
    {
        // Same path as start(): load the record, find the row by id, set up, own. The cast at the
        // end requires an id of the colour members, such as 200 to 206 used below.
        keep(layoutgen::paramMom(id, layoutgen::colorBlock(id, p)));
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t i = 0; i < count; ++i) {
            if (rows[i].id != id)
                continue;
            _vlkMomBase* m = rows[i].setUp(&trunk, &branch, &leaf);
            if (m)
                modules.emplace_back(m);
            return static_cast<VlmColorBase*>(m);
        }
        return nullptr;
    }
    // One frame as the leaf runs it: both colours reset, then the module.
    OvColorReal paint(_vlkMomBase* m, float dt, bool subColour = false)
    {
        // Colour modules blend into what they find, so both colours start from white and the
        // result is one frame's contribution. Clearing the flags ties a colour-changed mark to
        // this very frame.
        leaf.color = {1, 1, 1, 1};
        leaf.subColor = {1, 1, 1, 1};
        leaf.flags = 0;
        step(m, dt);
        return subColour ? leaf.subColor : leaf.color;
    }

    // One frame from the identity (or the given matrix): the matrix the module leaves.
    ZrMatrix step(_vlkMomBase* m, float dt, const ZrMatrix* from = nullptr)
    {
        ZrMatrix local = from ? *from : identity;
        // The module runs before its clock moves, so the first call sees local time 0 and call n
        // sees (n - 1) x dt. The frame numbers in the tests below rest on this. branch.time is not
        // advanced here; tests that use the branch clock set it themselves.
        m->_serverExec(&local, dt);
        m->_localTime += dt;
        return local;
    }
    // The translation is in the fourth column of the matrix, indexed row first.
    static TzVector where(const ZrMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3], 0}; }
};

// ---- angles, weights ----

TEST(MotionAngles, DegreesBecomeTruncatedSixteenBitAngles)
{
    // A whole turn is 65536 units, about 182.04 to the degree. 30 degrees make 5461.33 and give
    // 5461; 0.004 degrees make 0.73 and give 0. 180 degrees give 32768, so the result is not
    // folded into a signed 16-bit range.
    const struct
    {
        float degrees;
        int32_t angle;
    } cases[] = {{90, 16384}, {180, 32768}, {-90, -16384}, {30, 5461},
                 {1, 182},    {0.5f, 91},   {0.004f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(vlm::angle(c.degrees), c.angle) << c.degrees;
}

TEST(MotionAngles, APeriodOfZeroOrNotFiniteHoldsTheSwingAtItsPhase)
{
    // The rate is degrees per unit of time, 360 / period: 120 gives 3. With the rate 0 a clock of
    // 1e30 adds nothing, so a phase of 90 gives a sine of 1.
    EXPECT_EQ(vlm::sinRate(0.0f), 0.0f);
    EXPECT_EQ(vlm::sinRate(std::nanf("")), 0.0f);
    EXPECT_EQ(vlm::sinRate(INFINITY), 0.0f);
    EXPECT_FLOAT_EQ(vlm::sinRate(120.0f), 3.0f);
    EXPECT_FLOAT_EQ(vlm::sinSwing(1e30f, 0.0f, 90.0f), 1.0f);
}

TEST(MotionAngles, TheSineEaseStartsFastAndTheCosineEaseSlowly)
{
    // A tenth of the way: sine above linear, one minus cosine below it.
    EXPECT_GT(vlm::goalWeight(1, 0, 10, 9, 1), 0.1f);
    // With 9 of 10 units left the segment has gone 9 degrees of a quarter turn: the sine is about
    // 0.156 and one minus the cosine about 0.012, on either side of the linear 0.1.
    EXPECT_LT(vlm::goalWeight(1, 1, 10, 9, 1), 0.1f);
    // Half way with power 2: the second argument 1 gives 0.5 x 0.5 = 0.25, and 0 gives the
    // mirrored curve, 1 - 0.25 = 0.75. An unknown curve number, 7 here, weighs 0.
    EXPECT_FLOAT_EQ(vlm::goalWeight(2, 1, 10, 5, 2), 0.25f);
    EXPECT_FLOAT_EQ(vlm::goalWeight(2, 0, 10, 5, 2), 0.75f);
    EXPECT_EQ(vlm::goalWeight(7, 0, 10, 5, 2), 0.0f);
}

// ---- the first eight kinds ----

TEST_F(MotionModule, NormalAppliesOneFramesValueAfreshInEachFrame)
{
    MotionParams p;
    p.vector[0] = 1.0f;
    VlmMotionBase* t = start(MotionFamily::kTRANSLATE, MotionKind::kNORMAL, p);
    ASSERT_NE(t, nullptr);
    // Each step starts again from the identity, so a module that accumulated its value would show
    // 1, 2, 3 here.
    for (int f = 0; f < 3; ++f)
        EXPECT_FLOAT_EQ(step(t, 1.0f).m[0][3], 1.0f) << "an offset, not a growing amount";

    MotionParams r;
    r.vector[2] = 90.0f;
    VlmMotionBase* rot = start(MotionFamily::kROTATE, MotionKind::kNORMAL, r);
    ASSERT_NE(rot, nullptr);
    for (int f = 0; f < 2; ++f) {
        const ZrMatrix m = step(rot, 1.0f);
        EXPECT_NEAR(m.m[0][0], 0.0f, 1e-5f) << "a fixed quarter turn";
        // The absolute value leaves the direction of the turn open; the size of the element is
        // what is pinned.
        EXPECT_NEAR(std::fabs(m.m[1][0]), 1.0f, 1e-5f);
    }
    // The turn is scaled by dt, so a frame of dt 0 gives the identity rotation.
    EXPECT_FLOAT_EQ(step(rot, 0.0f).m[0][0], 1.0f) << "a paused trunk is not turned";

    MotionParams s;
    s.vector[0] = s.vector[1] = s.vector[2] = 1.0f;
    VlmMotionBase* sc = start(MotionFamily::kSCALE, MotionKind::kNORMAL, s);
    ASSERT_NE(sc, nullptr);
    // The factor is the value times dt: 1, then 0.5, then 0. A paused frame therefore flattens the
    // element to nothing, unlike the rotation above, which falls back to no turn.
    EXPECT_FLOAT_EQ(step(sc, 1.0f).m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(step(sc, 0.5f).m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(step(sc, 0.0f).m[2][2], 0.0f);
}

TEST_F(MotionModule, TranslateAddRecomputesRotateAddIntegratesTruncatedAnglesScaleAddGrowsFromOne)
{
    MotionParams p;
    p.vector[0] = 2.0f;
    VlmMotionBase* t = start(MotionFamily::kTRANSLATE, MotionKind::kADD, p);
    ASSERT_NE(t, nullptr);
    // The offset is speed x local time, worked out anew, so frame f gives 2f and the first frame
    // gives 0.
    for (int f = 0; f < 5; ++f)
        EXPECT_FLOAT_EQ(step(t, 1.0f).m[0][3], 2.0f * float(f)) << f;

    MotionParams r;
    r.vector[1] = 1.0f;
    VlmMotionBase* rot = start(MotionFamily::kROTATE, MotionKind::kADD, r);
    ASSERT_NE(rot, nullptr);
    // The first of the 361 steps is at local time 0 and adds nothing, which leaves 360 additions.
    // One degree truncates to 182 units, so the sum is 65520, 16 short of a full turn of 65536.
    for (int f = 0; f < 361; ++f)
        step(rot, 1.0f);
    EXPECT_EQ(rot->_rotation.y, 65520) << "360 additions of 182, not a whole turn";
    // 0.004 degrees is 0.73 of a unit and truncates to 0 before it is added, so no number of
    // frames makes it move.
    r.vector[1] = 0.004f;
    VlmMotionBase* slow = start(MotionFamily::kROTATE, MotionKind::kADD, r);
    for (int f = 0; f < 100; ++f)
        step(slow, 1.0f);
    EXPECT_EQ(slow->_rotation.y, 0) << "a speed below one unit a frame never turns";

    MotionParams s;
    s.vector[0] = s.vector[1] = s.vector[2] = 0.5f;
    VlmMotionBase* sc = start(MotionFamily::kSCALE, MotionKind::kADD, s);
    // The factor is 1 + 0.5 t: 1 at time 0, 1.5 in the unchecked step and 2 at time 2.
    EXPECT_FLOAT_EQ(step(sc, 1.0f).m[0][0], 1.0f);
    step(sc, 1.0f);
    EXPECT_FLOAT_EQ(step(sc, 1.0f).m[0][0], 2.0f) << "1 + 0.5 t at t = 2";
}

TEST_F(MotionModule, AccelFollowsHalfATSquaredInEveryFamily)
{
    MotionParams p;
    // Half of 2 t squared is t squared, which is the translation; the scale adds it to 1. At frame
    // 3 these are 9 and 10.
    p.vector[0] = 2.0f;
    p.counter = 0;
    VlmMotionBase* t = start(MotionFamily::kTRANSLATE, MotionKind::kACCEL, p);
    VlmMotionBase* s = start(MotionFamily::kSCALE, MotionKind::kACCEL, p);
    MotionParams r = p;
    // An acceleration of 4 turns by 2 t squared degrees, and 182.04445 converts degrees to angle
    // units. The tolerance grows by one unit a frame because truncation can lose up to one unit in
    // each.
    r.vector[0] = 4.0f;
    VlmMotionBase* rot = start(MotionFamily::kROTATE, MotionKind::kACCEL, r);
    for (int f = 0; f < 8; ++f) {
        const float tt = float(f);
        EXPECT_FLOAT_EQ(step(t, 1.0f).m[0][3], tt * tt) << f;
        EXPECT_FLOAT_EQ(step(s, 1.0f).m[0][0], 1.0f + tt * tt) << f;
        step(rot, 1.0f);
        // Each frame's truncated step lands a frame later: 2 t^2 degrees within a unit a frame.
        EXPECT_NEAR(float(rot->_rotation.x), 2.0f * tt * tt * 182.04445f, float(f) + 1.0f) << f;
    }
}

TEST_F(MotionModule, SinSwingsBetweenItsEndsFromItsPhase)
{
    MotionParams r;
    // With a period of 360 one frame is one degree of the swing. The middle of 0 and 90 degrees is
    // 45, or 8192 units; the crest at frame 90 is 16384 and the trough at frame 270 is 0.
    r.period[0] = 360;
    r.endA[0][0] = 0;
    r.endB[0][0] = 90;
    VlmMotionBase* rot = start(MotionFamily::kROTATE, MotionKind::kSIN, r);
    ASSERT_NE(rot, nullptr);
    for (int f = 0; f <= 270; ++f) {
        step(rot, 1.0f);
        if (f == 0) {
            EXPECT_EQ(rot->_rotation.x, 8192);
        }
        if (f == 90) {
            EXPECT_EQ(rot->_rotation.x, 16384);
        }
        if (f == 270) {
            EXPECT_EQ(rot->_rotation.x, 0);
        }
    }

    MotionParams t;
    t.period[0] = 60;
    // The first index is the axis, here y; the second tells the two ends of a random range apart,
    // and the plain kind is set through entry 0. The greater end is endA this time, and the crest
    // is still at 10.
    t.endA[1][0] = 10;
    t.endB[1][0] = -10;
    t.phase[0] = 90;
    VlmMotionBase* tr = start(MotionFamily::kTRANSLATE, MotionKind::kSIN, t);
    EXPECT_FLOAT_EQ(step(tr, 1.0f).m[1][3], 10.0f) << "a phase of 90 starts at the top";
    // One step is done, and these 29 take the clock through 1 to 29. The next step runs at 30,
    // half the period of 60, where the swing is at its other end.
    for (int f = 1; f < 30; ++f)
        step(tr, 1.0f);
    EXPECT_NEAR(step(tr, 1.0f).m[1][3], -10.0f, 1e-4f);

    MotionParams s;
    s.period[0] = 120;
    s.endA[0][0] = 1;
    s.endB[0][0] = 2;
    // y and z get equal ends of 1, so they hold still and x alone swings between 1 and 2, starting
    // at 1.5.
    s.endA[1][0] = s.endB[1][0] = s.endA[2][0] = s.endB[2][0] = 1;
    VlmMotionBase* sc = start(MotionFamily::kSCALE, MotionKind::kSIN, s);
    EXPECT_FLOAT_EQ(step(sc, 1.0f).m[0][0], 1.5f);
    EXPECT_GT(step(sc, 1.0f).m[0][0], 1.5f) << "rising";
}

// A random member over one-value ranges moves exactly as its plain twin.
TEST_F(MotionModule, OneValueRandomRangesEqualThePlainKindInEveryFamily)
{
    // Each random kind is paired with the plain kind it must match once its ranges leave no
    // freedom.
    const struct
    {
        MotionKind random, plain;
    } pairs[] = {{MotionKind::kRANDOM_NORMAL, MotionKind::kNORMAL},
                 {MotionKind::kRANDOM_ADD, MotionKind::kADD},
                 {MotionKind::kRANDOM_ACCEL, MotionKind::kACCEL},
                 {MotionKind::kRANDOM_SIN, MotionKind::kSIN}};
    for (MotionFamily f : kFAMILIES) {
        for (const auto& pr : pairs) {
            SCOPED_TRACE(std::string(name(f)) + " kind " + std::to_string(int(pr.random)));
            MotionParams p;
            const float v[3] = {3.0f, -1.5f, 0.75f};
            for (int i = 0; i < 3; ++i) {
                // One parameter set serves both members: the single values and both ends of each
                // range come from the same v, so the draw can give nothing but v.
                p.vector[i] = p.minimum[i] = p.maximum[i] = v[i];
                p.endA[i][0] = p.endA[i][1] = v[i];
                p.endB[i][0] = p.endB[i][1] = -2.0f * v[i];
            }
            p.period[0] = p.period[1] = 40;
            p.phase[0] = p.phase[1] = 30;
            p.counter = 1; // the branch clock
            p.source = 2;
            VlmMotionBase* a = start(f, pr.random, p);
            VlmMotionBase* b = start(f, pr.plain, p);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            for (int n = 0; n < 30; ++n) {
                // The branch clock is chosen, and step() advances only the module's local time, so
                // the clock both members read is set here before either of them runs.
                branch.time = float(n);
                // The allowed difference grows with the value, as accelerated offsets become large
                // over 30 frames and a fixed tolerance would fail on float rounding alone.
                const ZrMatrix ma = step(a, 1.0f), mb = step(b, 1.0f);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_NEAR(ma.m[r][c], mb.m[r][c], 2e-4f * (1.0f + std::fabs(mb.m[r][c])))
                            << "frame " << n << " [" << r << "][" << c << "]";
                if (f == MotionFamily::kROTATE) {
                    // Angles are integers and are compared exactly, which is stricter than the
                    // matrix check: a difference of one unit would vanish in its tolerance.
                    ASSERT_EQ(a->_rotation.x, b->_rotation.x) << "frame " << n;
                    ASSERT_EQ(a->_rotation.z, b->_rotation.z) << "frame " << n;
                }
            }
        }
    }
}

TEST_F(MotionModule, RandomSourcesKeysAndRedraws)
{
    MotionParams p;
    p.maximum[0] = p.maximum[1] = p.maximum[2] = 100.0f;
    // Source 0: the batch index is part of the key, so two leaves of a batch differ.
    p.source = 0;
    // The index is set before start(), so it holds for set-up and for the first step, whichever of
    // them makes the draw.
    leaf.makeIndex = 0;
    VlmMotionBase* a = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_NORMAL, p);
    const float first0 = step(a, 1.0f).m[0][3];
    leaf.makeIndex = 1;
    VlmMotionBase* b = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_NORMAL, p);
    // The two modules share the record's contents and the range of 0 to 100; the batch index is
    // the one thing that differs.
    EXPECT_NE(first0, step(b, 1.0f).m[0][3]);
    // The table value of key 0 + 2 for z, 0 + 1 for y, 0 for x (leaf 0).
    leaf.makeIndex = 0;
    VlmMotionBase* c = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_NORMAL, p);
    const ZrMatrix mc = step(c, 1.0f);
    EXPECT_FLOAT_EQ(mc.m[0][3], 100.0f * _vlkGetEasyRndFloat(0));
    EXPECT_FLOAT_EQ(mc.m[2][3], 100.0f * _vlkGetEasyRndFloat(2));

    // A source outside 0 to 3 draws 0, not the minimum: such a scale flattens, such a
    // RandomAdd keeps 1.
    p.source = 7;
    // The minimum is raised to 5 so that a result of 0 cannot be taken for the lower end of the
    // range.
    p.minimum[0] = p.minimum[1] = p.minimum[2] = 5.0f;
    VlmMotionBase* z = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_NORMAL, p);
    EXPECT_EQ(step(z, 1.0f).m[0][3], 0.0f);
    VlmMotionBase* flat = start(MotionFamily::kSCALE, MotionKind::kRANDOM_NORMAL, p);
    EXPECT_EQ(step(flat, 1.0f).m[0][0], 0.0f);
    // The first step is at time 0, where the factor would be 1 with any rate. The second, at time
    // 1, shows that the drawn rate is 0: 1 + 0 x 1 = 1.
    VlmMotionBase* one = start(MotionFamily::kSCALE, MotionKind::kRANDOM_ADD, p);
    step(one, 1.0f);
    EXPECT_EQ(step(one, 1.0f).m[1][1], 1.0f);

    // Source 3 draws again in every frame but the window's first and frames of dt 0.
    p.source = 3;
    p.minimum[0] = 0.0f;
    VlmMotionBase* r = start(MotionFamily::kROTATE, MotionKind::kRANDOM_NORMAL, p);
    // The cast gives access to the drawn value itself. Comparing matrices would show the truncated
    // angle and not the draw.
    auto* rn = static_cast<_vlmRotateRandomNormal*>(r);
    step(r, 1.0f);
    const float first = rn->_drawn[0];
    // A paused frame must keep the draw, or an element would jitter while its trunk stands still.
    // The next step moves again and has to draw a new value.
    step(r, 0.0f);
    EXPECT_EQ(rn->_drawn[0], first) << "dt 0 keeps the draw";
    step(r, 1.0f);
    EXPECT_NE(rn->_drawn[0], first);

    // Uniform scale: one factor from the x range, whatever y and z hold.
    p.source = 2;
    p.uniform = 1;
    p.minimum[0] = 0.5f;
    p.maximum[0] = 2.0f;
    // y and z are given a one-value range of 9, so reading them would give exactly 9. Equal
    // factors between 0.5 and 2 prove that the x draw is used for all three axes.
    p.minimum[1] = p.maximum[1] = 9.0f;
    VlmMotionBase* u = start(MotionFamily::kSCALE, MotionKind::kRANDOM_NORMAL, p);
    const ZrMatrix mu = step(u, 1.0f);
    EXPECT_EQ(mu.m[0][0], mu.m[1][1]);
    EXPECT_EQ(mu.m[0][0], mu.m[2][2]);
    EXPECT_GE(mu.m[0][0], 0.5f);
    EXPECT_LE(mu.m[0][0], 2.0f);
}

TEST_F(MotionModule, AfterTheWindowTheValueStaysOnlyWithKeepRunningAndKeepAffection)
{
    const struct
    {
        // The four rows cover the combinations of the two flags. After the window the value is
        // kept when both are set; one alone gives the same result as none.
        uint32_t flags;
        bool stays;
    } cases[] = {{0, false},
                 {VLD_MOM_AFTER_CALLS, false},
                 {VLD_MOM_KEEP_AFFECTION, false},
                 {VLD_MOM_AFTER_CALLS | VLD_MOM_KEEP_AFFECTION, true}};
    for (const auto& c : cases) {
        MotionParams p;
        p.vector[0] = 3.0f;
        VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kADD, p, c.flags, 4.0f);
        float last = 0.0f;
        // Local times 0 to 4 all lie in the window, its end included, so the last value is 3 x 4 =
        // 12. The next step runs at time 5, past the end, and yields the held 12 or no offset.
        for (int f = 0; f <= 4; ++f)
            last = step(m, 1.0f).m[0][3];
        EXPECT_FLOAT_EQ(last, 12.0f);
        EXPECT_FLOAT_EQ(step(m, 1.0f).m[0][3], c.stays ? 12.0f : 0.0f) << "flags " << c.flags;
    }
}

TEST_F(MotionModule, DrawSideTypesNeverMoveTheElement)
{
    for (uint32_t type : {5u, 6u}) {
        MotionParams p;
        p.vector[0] = 3.0f;
        // Types 5 and 6 set the draw bit at set-up, and the server step then leaves the matrix as
        // it came in, although the vector would move it by 3.
        p.transType = type;
        VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kNORMAL, p);
        EXPECT_TRUE(m->_stateBits & _vlkMomBase::kDRAW);
        EXPECT_EQ(step(m, 1.0f).m[0][3], 0.0f);
        VlmMotionBase* r = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_ADD, p);
        EXPECT_EQ(step(r, 1.0f).m[0][3], 0.0f);
    }
}

// ---- the goal kinds ----

MotionGoalItem item(float x, float y, float z, float duration, int32_t cont = 1)
{
    // Fills the single value and a range of that one value alike, so the same item can be given to
    // Goal and to RandomGoal. cont 0 makes the motion hold at this item; 1 lets it go on to the
    // next, and from the last back to the first.
    MotionGoalItem it;
    it.value[0] = x;
    it.value[1] = y;
    it.value[2] = z;
    it.duration[0] = it.duration[1] = duration;
    it.range[0][0] = it.range[0][1] = x;
    it.range[1][0] = it.range[1][1] = y;
    it.range[2][0] = it.range[2][1] = z;
    it.cont = cont;
    return it;
}

TEST_F(MotionModule, TranslateGoalWalksItsLocalPointsForEverOrHoldsAtTheLast)
{
    for (int32_t lastContinue : {1, 0}) {
        MotionParams p;
        p.items = {item(10, 0, 0, 60), item(10, 20, 0, 60, lastContinue)};
        VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kGOAL, p);
        ASSERT_NE(m, nullptr);
        // Indexed by local time, 0 to 240, hence 241 entries.
        TzVector at[241];
        for (int f = 0; f <= 240; ++f)
            at[f] = where(step(m, 1.0f));
        // The walk starts from no offset. It reaches (10, 0) at 60 and (10, 20) at 120; with a
        // continuing last item the third segment leads back to (10, 0) by 180, passing y = 10 at
        // 150.
        EXPECT_FLOAT_EQ(at[0].x, 0.0f);
        EXPECT_NEAR(at[30].x, 5.0f, 1e-4f);
        EXPECT_NEAR(at[60].x, 10.0f, 1e-4f);
        EXPECT_NEAR(at[90].y, 10.0f, 1e-4f);
        EXPECT_NEAR(at[120].y, 20.0f, 1e-4f);
        if (lastContinue) {
            EXPECT_NEAR(at[150].y, 10.0f, 1e-3f) << "back towards point 0";
            EXPECT_NEAR(at[180].y, 0.0f, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(at[180].y, 20.0f) << "holds at point 1";
            EXPECT_FLOAT_EQ(at[240].x, 10.0f);
        }
    }
}

TEST_F(MotionModule, RotateAndScaleGoalFrameSequences)
{
    MotionParams r;
    r.items = {item(0, 90, 0, 10, 0)};
    VlmMotionBase* rot = start(MotionFamily::kROTATE, MotionKind::kGOAL, r);
    for (int n = 1; n <= 12; ++n) {
        step(rot, 1.0f);
        // Frame n runs at local time n - 1, so the angle is 9 degrees for each frame after the
        // first. Frame 11 reaches 90 degrees, 16384 units, and frame 12 shows that it is held.
        const int32_t expected = n <= 10 ? vlm::angle(9.0f * float(n - 1)) : 16384;
        EXPECT_EQ(rot->_rotation.y, expected) << "frame " << n;
    }
    // Entered five units late, it starts half way.
    VlmMotionBase* late = start(MotionFamily::kROTATE, MotionKind::kGOAL, r);
    // Moves the module's clock before its first step, as if it were entered late. Five of ten
    // units are then gone: 45 degrees, or 8192 units.
    late->_localTime = 5.0f;
    step(late, 1.0f);
    EXPECT_EQ(late->_rotation.y, 8192);

    MotionParams s;
    s.items = {item(2, 2, 2, 10, 0)};
    VlmMotionBase* sc = start(MotionFamily::kSCALE, MotionKind::kGOAL, s);
    for (int n = 1; n <= 12; ++n) {
        // The scale starts from 1, not 0, so a goal of 2 over ten units adds 0.1 a frame.
        const float expected = n <= 10 ? 1.0f + 0.1f * float(n - 1) : 2.0f;
        EXPECT_NEAR(step(sc, 1.0f).m[0][0], expected, 1e-5f) << "frame " << n;
    }

    // AddGoal: the scale starts at 0 and its rate at 1, easing to 0 over ten frames.
    MotionParams a;
    a.items = {item(0, 0, 0, 10, 0)};
    VlmMotionBase* ag = start(MotionFamily::kSCALE, MotionKind::kADD_GOAL, a);
    // The rate falls by 0.1 a frame and is added to the scale: 1, then 1 + 0.9 = 1.9, then 1.9 +
    // 0.8 = 2.7. The last addition is 0.1 and gives 5.5; after that the rate is 0 and the scale
    // stays.
    const float expected[] = {1.0f, 1.9f, 2.7f, 3.4f, 4.0f, 4.5f,
                              4.9f, 5.2f, 5.4f, 5.5f, 5.5f, 5.5f};
    for (int n = 0; n < 12; ++n)
        EXPECT_NEAR(step(ag, 1.0f).m[0][0], expected[n], 1e-5f) << "frame " << n + 1;
}

TEST_F(MotionModule, AZeroDurationCycleDisablesGoalsAndEachFamilyAppliesWhatItsGoalKeeps)
{
    MotionParams p;
    // A cycle of three durations of 0 takes up no time, so going round it would not end. The
    // module has to notice this and disable itself.
    p.items = {item(30, 0, 0, 0), item(60, 0, 0, 0), item(90, 0, 0, 0)};
    for (MotionFamily f : kFAMILIES) {
        SCOPED_TRACE(name(f));
        VlmMotionBase* g = start(f, MotionKind::kGOAL, p);
        const ZrMatrix m = step(g, 1.0f);
        EXPECT_TRUE(g->disabled());
        if (f == MotionFamily::kROTATE) {
            // The search passes items 1 and 2 and comes back to item 0 before it gives up, which
            // is why 30 degrees are loaded and not 60 or 90. The rotation is still applied in this
            // frame, unlike the offset and the scale.
            EXPECT_EQ(g->_rotation.x, vlm::angle(30)) << "item 0's rotation, loaded last";
            EXPECT_NEAR(m.m[1][1], std::cos(float(vlm::angle(30)) * vlm::kANGLE_TO_RADIAN), 1e-5f);
        } else {
            EXPECT_EQ(m.m[0][3], 0.0f) << "no offset";
            EXPECT_EQ(m.m[0][0], 1.0f) << "no scale";
        }
        // RandomGoal differs from Goal here: it applies nothing in any of the three families,
        // rotation included.
        VlmMotionBase* rg = start(f, MotionKind::kRANDOM_GOAL, p);
        const ZrMatrix mr = step(rg, 1.0f);
        EXPECT_TRUE(rg->disabled());
        EXPECT_EQ(mr.m[0][0], 1.0f);
        EXPECT_EQ(mr.m[0][3], 0.0f);
        EXPECT_EQ(mr.m[1][1], 1.0f);
    }
}

TEST_F(MotionModule, AHugeClockTakesItsPlaceInTheCycleInBoundedTime)
{
    MotionParams p;
    p.counter = 1; // the branch clock
    // The two durations make a cycle of 30. At clock 35 one cycle is gone and 5 of the 10 units
    // towards item 0 have passed, so x lies half way from 30 to 10.
    p.items = {item(10, 0, 0, 10), item(30, 0, 0, 20)};
    for (MotionFamily f : kFAMILIES) {
        SCOPED_TRACE(name(f));
        // One cycle of 30 and 5 in: the segment to item 0 starts from item 1's goal.
        branch.time = 35.0f;
        VlmMotionBase* near = start(f, MotionKind::kGOAL, p);
        const ZrMatrix a = step(near, 1.0f);
        if (f == MotionFamily::kTRANSLATE) {
            EXPECT_FLOAT_EQ(a.m[0][3], 20.0f) << "half way from item 1's goal to item 0's";
        }
        // 33332 whole cycles later: the same place.
        branch.time = 30.0f * 33333.0f + 5.0f; // 999995, exact in a float
        VlmMotionBase* far = start(f, MotionKind::kGOAL, p);
        const ZrMatrix b = step(far, 1.0f);
        // The matrices are compared whole, so the rotation and scale families are checked as well,
        // without their expected values being written out.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
        // Beyond any count of rounds, and NaN: it ends.
        for (float t : {3e38f, std::nanf(""), -1e30f}) {
            branch.time = t;
            VlmMotionBase* m = start(f, MotionKind::kGOAL, p);
            // There is no expected value: the test passes by returning. Near 3e38 a subtraction of
            // 30 does not change a float, so a loop taking off one duration at a time would not
            // come to an end.
            step(m, 1.0f);
            step(m, 1.0f);
        }
        // Negative durations count as 0.
        MotionParams n = p;
        // Counted as 0, the negative duration leaves a cycle of 10. Were it added as it stands,
        // the cycle would be 10 - 20 = -10 and the clock would not be used up.
        n.items[1].duration[0] = -20.0f;
        branch.time = 1e30f;
        VlmMotionBase* neg = start(f, MotionKind::kGOAL, n);
        step(neg, 1.0f);
    }
}

TEST_F(MotionModule, ControlCallsJumpToItemsInsideTheList)
{
    MotionParams p;
    p.items = {item(10, 0, 0, 10), item(20, 0, 0, 10), item(30, 0, 0, 10)};
    p.items[0].next = 2;
    for (MotionFamily f : kFAMILIES) {
        SCOPED_TRACE(name(f));
        auto* g = static_cast<VlmGoalBase*>(start(f, MotionKind::kGOAL, p));
        // Five steps stay inside the first segment of 10, so the index is still 0 and the current
        // value lies between two items when the calls come.
        for (int n = 0; n < 5; ++n)
            step(g, 1.0f);
        const float before = g->_cur[0];
        // The list has three items, so 5 and -1 are both outside. They must be ignored before they
        // are used as an index.
        g->ControlCallback(1, 5);
        g->ControlCallback(1, -1);
        g->ControlCallback(3, 0);
        EXPECT_EQ(g->_index, 0u) << "targets outside the list and other kinds do nothing";
        // Kind 0 ignores its second argument and takes next from the current item, which is 2 for
        // item 0; kind 1 takes the target from the argument.
        g->ControlCallback(0, 0);
        EXPECT_EQ(g->_index, 2u) << "kind 0 takes the item's next";
        // The new segment starts at the value reached so far. Starting from item 0's goal instead
        // would make the element jump at the call.
        EXPECT_EQ(g->_start[0], before) << "from where it was";
        g->ControlCallback(1, 1);
        EXPECT_EQ(g->_index, 1u);
        // A jump gives the new item its full duration of 10, whatever was left of the old one.
        EXPECT_FLOAT_EQ(g->_remaining, 10.0f);
    }
    // Through the trunk's control call: the record's code addresses the module.
    auto* g = static_cast<VlmGoalBase*>(start(MotionFamily::kROTATE, MotionKind::kGOAL, p));
    step(g, 1.0f);
    // The arguments are the code, the kind and the target: code 0 addresses this record, kind 1
    // jumps to item 2.
    g->_setMomentumControlId(0, 1, 2);
    EXPECT_EQ(g->_index, 2u);
}

TEST_F(MotionModule, LocalThenAbsoluteItemsKeepTheElementWhereItWas)
{
    ZrMatrix moved = identity;
    moved.m[0][3] = 100.0f;
    MotionParams p;
    p.items = {item(10, 0, 0, 0), item(0, 0, 0, 10, 0)};
    // Position 0 is taken in the incoming matrix's axes and position 1 is absolute. The first item
    // has no duration, so both items are reached in the first step.
    p.items[0].position = 0;
    p.items[1].position = 1;
    VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kGOAL, p);
    EXPECT_FLOAT_EQ(step(m, 1.0f, &moved).m[0][3], 110.0f) << "the local jump, in the leaf's axes";
    // The absolute segment starts at the converted point (110) and ends at 0.
    EXPECT_NEAR(step(m, 1.0f, &moved).m[0][3], 99.0f, 1e-4f);

    // Position kind 2 follows the matrix; kind -1 without a model and kind 7 hold the result.
    MotionParams r;
    r.items = {item(5, 0, 0, 0, 0)};
    r.items[0].position = 2;
    VlmMotionBase* rel = start(MotionFamily::kTRANSLATE, MotionKind::kGOAL, r);
    EXPECT_FLOAT_EQ(step(rel, 1.0f, &moved).m[0][3], 105.0f);
    // The incoming matrix changes between two frames of the same module, and the result follows it
    // from 105 to 205. A converted point stored once would stay at 105.
    moved.m[0][3] = 200.0f;
    EXPECT_FLOAT_EQ(step(rel, 1.0f, &moved).m[0][3], 205.0f);
    for (int32_t kind : {-1, 7}) {
        r.items = {item(5, 0, 0, 10, 0)};
        r.items[0].position = kind;
        VlmMotionBase* h = start(MotionFamily::kTRANSLATE, MotionKind::kGOAL, r);
        // The result is 0 and not 200: the incoming translation is replaced by the held value and
        // not passed through.
        EXPECT_FLOAT_EQ(step(h, 1.0f, &moved).m[0][3], 0.0f) << kind;
    }
}

TEST_F(MotionModule, AddGoalCountsFramesAndStopsWhenItsOnlyItemRunsOut)
{
    MotionParams p;
    p.items = {item(2, 0, 0, 4)};
    VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kADD_GOAL, p);
    // dt 0.5: four calls make the segment whatever the step.
    for (int n = 0; n < 4; ++n)
        step(m, 0.5f);
    // Four steps of 0.5 make only 2 units of time, but four calls. The module is still on, and the
    // fifth call ends the item of duration 4, so it is calls that are counted.
    EXPECT_FALSE(m->disabled());
    step(m, 0.5f);
    EXPECT_TRUE(m->disabled());
    EXPECT_EQ(step(m, 0.5f).m[0][3], 0.0f) << "a disabled AddGoal applies nothing";

    // Rotate AddGoal: once the item holds, the angle keeps growing at the goal speed.
    p.items = {item(1, 0, 0, 2, 0)};
    VlmMotionBase* r = start(MotionFamily::kROTATE, MotionKind::kADD_GOAL, p);
    // The speed grows to its goal of 1 degree a frame over two frames and is then held. From there
    // each step adds the truncated 182 units, while the item itself no longer advances.
    for (int n = 0; n < 3; ++n)
        step(r, 1.0f);
    const int32_t held = r->_rotation.x;
    step(r, 1.0f);
    EXPECT_EQ(r->_rotation.x - held, 182);
}

TEST_F(MotionModule, ARandomGoalOfMaximumDurationZeroJumpsToItsDrawnPoint)
{
    MotionParams p;
    p.source = 2;
    // The item's single value is 0, and the range set below is 4 to 8. A result in that range
    // shows that the draw is used and that the jump happens in the first frame.
    p.items = {item(0, 0, 0, 0, 0)};
    p.items[0].range[0][0] = 4.0f;
    p.items[0].range[0][1] = 8.0f;
    p.items[0].position = 1;
    VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kRANDOM_GOAL, p);
    const float x = step(m, 1.0f).m[0][3];
    EXPECT_GE(x, 4.0f);
    EXPECT_LE(x, 8.0f);
}

TEST_F(MotionModule, ModulesDisabledAtConstructionStayDisabledAfterARestart)
{
    // No items and a single key are both too little to make a motion, so these modules are off
    // before their first step.
    MotionParams empty;
    MotionParams oneKey;
    oneKey.keys = {{0, {1, 2, 3}}};
    const struct
    {
        MotionFamily family;
        MotionKind kind;
        const MotionParams* p;
    } cases[] = {{MotionFamily::kTRANSLATE, MotionKind::kGOAL, &empty},
                 {MotionFamily::kTRANSLATE, MotionKind::kSPLINE, &oneKey},
                 {MotionFamily::kROTATE, MotionKind::kADD_GOAL, &empty},
                 {MotionFamily::kSCALE, MotionKind::kRANDOM_GOAL, &empty}};
    for (const auto& c : cases) {
        VlmMotionBase* m = start(c.family, c.kind, *c.p);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->disabled());
        // A restart normally clears the disabled state. For these cases it must not: the module
        // would then run over a list with nothing in it.
        m->initializeState(0.0f);
        EXPECT_TRUE(m->disabled()) << name(c.family) << " " << int(c.kind);
        const ZrMatrix after = step(m, 1.0f);
        EXPECT_EQ(after.m[0][3], 0.0f);
        EXPECT_EQ(after.m[0][0], 1.0f);
    }
    // A Goal disabled by its cycle runs its loop again after a restart.
    MotionParams zero;
    // The contrast to the cases above: the list is valid and merely its cycle has no length, which
    // is found out while running. A restart clears that, and the next step would look again.
    zero.items = {item(1, 0, 0, 0)};
    VlmMotionBase* g = start(MotionFamily::kSCALE, MotionKind::kGOAL, zero);
    step(g, 1.0f);
    EXPECT_TRUE(g->disabled());
    g->initializeState(0.0f);
    EXPECT_FALSE(g->disabled());
}

TEST_F(MotionModule, ASplineFollowsItsKeysAndHoldsTheLast)
{
    MotionParams p;
    // Two keys, at times 0 and 60, lead from 0 to 60. The bounds at frame 30 are wide, as a spline
    // need not be linear between its keys.
    p.keys = {{0, {0, 0, 0}}, {60, {60, 0, 0}}};
    p.coordinate = -1;
    VlmMotionBase* m = start(MotionFamily::kTRANSLATE, MotionKind::kSPLINE, p);
    ASSERT_NE(m, nullptr);
    float x[70];
    for (int f = 0; f < 70; ++f)
        x[f] = step(m, 1.0f).m[0][3];
    EXPECT_FLOAT_EQ(x[0], 0.0f);
    EXPECT_GT(x[30], 10.0f);
    EXPECT_LT(x[30], 50.0f);
    EXPECT_NEAR(x[65], 60.0f, 1e-2f);
    EXPECT_EQ(x[65], x[69]) << "holds the end point";
    // Equal key times make no spline: off for the window.
    p.keys[1].time = 0;
    VlmMotionBase* flat = start(MotionFamily::kTRANSLATE, MotionKind::kSPLINE, p);
    EXPECT_EQ(step(flat, 1.0f).m[0][3], 0.0f);
    EXPECT_TRUE(flat->disabled());
}

TEST_F(MotionModule, AShortRecordIsRefusedAtSetUp)
{
    for (MotionFamily f : kFAMILIES) {
        for (int k = 0; k < 12; ++k) {
            const uint32_t id = layoutgen::motionId(f, MotionKind(k));
            // Not every family has every one of the twelve kinds; motionId answers 0xFFFFFFFF for
            // a pair that does not exist.
            if (id == 0xFFFFFFFFu)
                continue;
            layoutgen::ParamBlock b = layoutgen::motionBlock(f, MotionKind(k), MotionParams{});
            // One word less makes the record shorter than its class needs. The pointer entries go
            // as well, so that none is left referring to the missing word. Set-up has to compare
            // sizes before it reads the fields.
            b.words.pop_back();
            b.pointers.clear();
            keep(layoutgen::paramMom(id, b));
            uint32_t count = 0;
            const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
            for (uint32_t i = 0; i < count; ++i) {
                if (rows[i].id == id) {
                    EXPECT_EQ(rows[i].setUp(&trunk, &branch, &leaf), nullptr) << id;
                }
            }
        }
    }
}

// ---- material colours ----

TEST_F(MotionModule, ColourNormalBlendsIntoItsTargetByItsMode)
{
    // From white, blend 0 replaces, 1 adds without a limit (1 + 0.5 = 1.5) and 2 subtracts (1 -
    // 0.25 = 0.75). Target 1 goes to the sub colour and does not set the colour-changed flag.
    const struct
    {
        uint32_t target, blend;
        OvColorReal expected;
        bool changed;
    } cases[] = {{0, 0, {0.5f, 0.25f, 1.0f, 0.5f}, true},
                 {0, 1, {1.5f, 1.25f, 2.0f, 1.5f}, true},
                 {0, 2, {0.5f, 0.75f, 0.0f, 0.5f}, true},
                 {0, 9, {1, 1, 1, 1}, true}, // no change, still marked
                 {1, 0, {0.5f, 0.25f, 1.0f, 0.5f}, false}};
    for (const auto& c : cases) {
        layoutgen::ColorParams p;
        p.colour[0] = 0.5f;
        p.colour[1] = 0.25f;
        p.colour[2] = 1.0f;
        p.colour[3] = 0.5f;
        p.target = c.target;
        p.blend = c.blend;
        VlmColorBase* m = colour(200, p);
        ASSERT_NE(m, nullptr);
        const OvColorReal got = paint(m, 1.0f, c.target != 0);
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", blend " << c.blend);
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
        // The mark depends on the target and not on a visible change: blend 9 leaves the colour
        // white and still sets it.
        EXPECT_EQ((leaf.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED) != 0, c.changed);
    }
}

TEST_F(MotionModule, ColourSinRunsFromTroughToCrest)
{
    layoutgen::ColorParams p;
    p.period[0] = 120;
    // A phase of -90 puts time 0 at the trough. A quarter of the period of 120 later, at 30, the
    // colour is half way, and at 60 it is at the crest.
    p.phase[0] = -90;
    for (int c = 0; c < 4; ++c) {
        p.crest[c][0] = 1.0f;
        p.trough[c][0] = 0.0f;
    }
    // Equal ends keep alpha at 1 for the whole swing, which the last check reads from the leaf.
    p.crest[3][0] = p.trough[3][0] = 1.0f;
    VlmColorBase* m = colour(201, p);
    float r[61];
    for (int f = 0; f <= 60; ++f)
        r[f] = paint(m, 1.0f).r;
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r[30], 0.5f, 1e-4f);
    EXPECT_NEAR(r[60], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(leaf.color.a, 1.0f);
}

TEST_F(MotionModule, ColourRandomSourcesDrawInRangeAndSourceThreeWaitsForAMovingFrame)
{
    layoutgen::ColorParams p;
    p.source = 3;
    for (int c = 0; c < 4; ++c) {
        p.lowest[c] = 0.25f;
        p.highest[c] = 0.5f;
    }
    VlmColorBase* m = colour(202, p);
    // No draw has been made while dt is 0, so the leaf keeps its white instead of getting an
    // undrawn value.
    EXPECT_FLOAT_EQ(paint(m, 0.0f).r, 1.0f) << "white until a frame moves";
    const OvColorReal drawn = paint(m, 1.0f);
    EXPECT_GE(drawn.r, 0.25f);
    EXPECT_LE(drawn.a, 0.5f);
    EXPECT_NE(paint(m, 1.0f).g, drawn.g) << "drawn again";
    p.source = 7;
    VlmColorBase* zero = colour(202, p);
    const OvColorReal z = paint(zero, 1.0f);
    // The lowest value is 0.25 in each channel, so a sum of 0 shows that an unknown source gives 0
    // and not the lower end.
    EXPECT_EQ(z.r + z.g + z.b + z.a, 0.0f);
    // RandomSin over one-value ranges equals Sin.
    layoutgen::ColorParams s;
    s.source = 2;
    s.period[0] = s.period[1] = 90;
    s.phase[0] = s.phase[1] = 10;
    for (int c = 0; c < 4; ++c) {
        // Each channel gets its own crest, 0.2 to 0.8, so that a channel read from its neighbour's
        // range would show up.
        s.crest[c][0] = s.crest[c][1] = 0.2f * float(c + 1);
        s.trough[c][0] = s.trough[c][1] = 0.1f;
    }
    VlmColorBase* a = colour(203, s);
    VlmColorBase* b = colour(201, s);
    for (int f = 0; f < 40; ++f) {
        const OvColorReal ca = paint(a, 1.0f), cb = paint(b, 1.0f);
        ASSERT_FLOAT_EQ(ca.g, cb.g) << f;
        ASSERT_FLOAT_EQ(ca.a, cb.a) << f;
    }
}

TEST_F(MotionModule, ColourGoalStepsEachChannelAndStopsAZeroCycleAlone)
{
    layoutgen::ColorParams p;
    // r eases linearly to 0 over 10 and holds; g cycles two zero-duration keys; b and a hold 1.
    p.keys[0] = {{{0, 0}, 0, {10, 10}, {1, 1}, 0, 0, -1},
                 {{0.5f, 0.5f}, 0, {0, 0}, {1, 1}, 0, 0, -1}};
    // A cycle without duration in g must stop g alone. The module as a whole stays enabled, and r
    // goes on easing beside it.
    p.keys[1] = {{{0.3f, 0.3f}, 0, {0, 0}}, {{0.6f, 0.6f}, 0, {0, 0}}};
    p.keys[2] = {{{1, 1}, 0, {0, 0}, {1, 1}, 0, 0}};
    p.keys[3] = p.keys[2];
    auto* m = static_cast<_vlmMaterialColorGoal*>(colour(204, p));
    ASSERT_NE(m, nullptr);
    for (int n = 1; n <= 12; ++n) {
        const OvColorReal c = paint(m, 1.0f);
        // r falls from 1 by 0.1 a frame and is 0 from frame 11 on, because its first key does not
        // continue.
        const float r = n <= 10 ? 1.0f - 0.1f * float(n - 1) : 0.0f;
        EXPECT_NEAR(c.r, r, 1e-5f) << "frame " << n;
        EXPECT_FLOAT_EQ(c.g, 0.3f) << "stopped at key 0, loaded last";
        EXPECT_FLOAT_EQ(c.b, 1.0f);
    }
    // hasKey is the per-channel stop mark. A command naming the channel sets it again, as the
    // checks below show.
    EXPECT_FALSE(m->_channels[1].hasKey);
    EXPECT_TRUE(m->_channels[0].hasKey);
    // Command 1, channels r and g, key 1: r jumps to 0.5 at once; g runs again.
    m->ControlCallback(1, (1 << 16) | 0x3);
    // The argument packs the key index from bit 16 upwards and the channel mask in the low bits:
    // 0x10003 is key 1 for channels 0 and 1.
    EXPECT_TRUE(m->_channels[1].hasKey);
    const OvColorReal c = paint(m, 1.0f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    // Out of range and unselected channels do nothing.
    m->ControlCallback(1, (7 << 16) | 0xF);
    // The mask selected all four channels, but none of the lists has a key 7, so the index keeps
    // the 1 of the command before.
    EXPECT_EQ(m->_channels[0].index, 1u);
    // An empty list for any channel disables the module for good.
    layoutgen::ColorParams e = p;
    // One empty list is enough to turn off the whole module, even though the other three channels
    // have keys. The leaf stays white.
    e.keys[3].clear();
    VlmColorBase* off = colour(204, e);
    EXPECT_TRUE(off->disabled());
    off->initializeState(0.0f);
    EXPECT_TRUE(off->disabled());
    EXPECT_FLOAT_EQ(paint(off, 1.0f).r, 1.0f);
}

TEST_F(MotionModule, ColourRandomGoalOfOneValueRangesEqualsGoal)
{
    layoutgen::ColorParams p;
    p.source = 2;
    // The number after the value range is 0, 1, 2 and 0 for the four channels, so three different
    // curves are compared. A cycle lasts 8 + 5 = 13 units, so 40 frames go round three times and
    // cover the wrap as well.
    for (int c = 0; c < 4; ++c)
        p.keys[c] = {{{0.2f * float(c), 0.2f * float(c)}, c % 3, {8, 8}, {2, 2}, 1, 1},
                     {{0.9f, 0.9f}, 1, {5, 5}, {1, 1}, 0, 1}};
    VlmColorBase* a = colour(205, p);
    VlmColorBase* b = colour(204, p);
    for (int f = 0; f < 40; ++f) {
        const OvColorReal ca = paint(a, 1.0f), cb = paint(b, 1.0f);
        ASSERT_NEAR(ca.r, cb.r, 1e-6f) << f;
        ASSERT_NEAR(ca.b, cb.b, 1e-6f) << f;
    }
}

TEST_F(MotionModule, ColourByCameraDistanceInterpolatesItsTable)
{
    layoutgen::ColorParams p;
    // Rows are a distance and a colour: red at 5, blue at 15.
    p.table = {{5, {1, 0, 0, 1}}, {15, {0, 0, 1, 1}}};
    VlmColorBase* m = colour(206, p);
    ASSERT_NE(m, nullptr);
    // The camera stands at (0, 0, 10).
    ZrMatrix at = identity;
    // Distances from the camera: z = 0 is 10 away, half way between the rows; z = 8 is 2 away and
    // z = -20 is 30 away, both off the table, and there the nearest end row holds.
    const struct
    {
        float z;
        OvColorReal c;
    } cases[] = {{0, {0.5f, 0, 0.5f, 1}}, {8, {1, 0, 0, 1}}, {-20, {0, 0, 1, 1}}};
    for (const auto& c : cases) {
        at.m[2][3] = c.z;
        // Reset by hand, because paint() starts from the identity and this test needs a matrix at
        // a given distance.
        leaf.color = {1, 1, 1, 1};
        step(m, 1.0f, &at);
        EXPECT_NEAR(leaf.color.r, c.c.r, 1e-5f) << c.z;
        EXPECT_NEAR(leaf.color.b, c.c.b, 1e-5f) << c.z;
    }
}

// ---- UV ----

TEST_F(MotionModule, UvScrollsWrapSwingAndAddUpOnTheLeafsRectangle)
{
    auto make = [&](uint32_t id, const layoutgen::UvParams& p) {
        keep(layoutgen::paramMom(id, layoutgen::uvBlock(id, p)));
        // Must come after keep(), which sets the kind back to plain, and before set-up.
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t i = 0; i < count; ++i)
            if (rows[i].id == id) {
                _vlkMomBase* m = rows[i].setUp(&trunk, &branch, &leaf);
                modules.emplace_back(m);
                return m;
            }
        return static_cast<_vlkMomBase*>(nullptr);
    };
    auto rect = [&](_vlkMomBase* m, float dt) {
        // The module adds to the rectangle it finds, so each measurement starts from the full 0 to
        // 1. Without this the offsets of earlier frames would add up.
        leaf.uvRect[0] = leaf.uvRect[1] = 0.0f;
        leaf.uvRect[2] = leaf.uvRect[3] = 1.0f;
        step(m, dt);
        return leaf.uvRect[0];
    };
    layoutgen::UvParams n;
    // The offset is the fraction of 0.25 x clock with its sign kept: 5 gives 1.25 and so 0.25, -5
    // gives -0.25. A float as large as 1e30 has no fraction, so the offset is 0.
    n.speed[0] = 0.25f;
    n.counter = 1;
    _vlkMomBase* scroll = make(301, n);
    const struct
    {
        float clock, u;
    } cases[] = {{5.0f, 0.25f}, {-5.0f, -0.25f}, {3.0f, 0.75f}, {1e30f, 0.0f}};
    for (const auto& c : cases) {
        branch.time = c.clock;
        EXPECT_FLOAT_EQ(rect(scroll, 1.0f), c.u) << c.clock;
        // The right edge moves by the same amount as the left one, so the width stays 1.
        EXPECT_FLOAT_EQ(leaf.uvRect[2], 1.0f + c.u);
    }
    branch.time = 0.0f;

    layoutgen::UvParams s;
    // The ends in u are 0 and 1. The swing starts at the middle, 0.5, and is at 1 after 10 of 40
    // units.
    s.period = 40;
    s.endsU[1] = 1.0f;
    _vlkMomBase* swing = make(302, s);
    float u[11];
    for (int f = 0; f <= 10; ++f)
        u[f] = rect(swing, 1.0f);
    EXPECT_FLOAT_EQ(u[0], 0.5f);
    EXPECT_NEAR(u[10], 1.0f, 1e-5f) << "a quarter period later";
}

TEST_F(MotionModule, UvSetTakesTheStepsSentValuesOnly)
{
    keep(layoutgen::paramMom(303, layoutgen::uvBlock(303, layoutgen::UvParams{})));
    leaf.kind = _vlkLeafStatus::kKIND_QUAD;
    auto* m = static_cast<_vlmUvSet*>(_vlmUvSet::SetUp(&trunk, &branch, &leaf));
    ASSERT_NE(m, nullptr);
    modules.emplace_back(m);
    leaf.uvRect[0] = 0.0f;
    // Two values sent to channel 0 add up to 0.2. Channel 4 is outside the four values and is
    // dropped.
    m->SetExternControlParam(0, 0.1f);
    m->SetExternControlParam(0, 0.1f);
    m->SetExternControlParam(4, 5.0f);
    step(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[0], 0.2f);
    // Without the corners option channel 0 moves the left and the right edge together, from 0 and
    // 1 to 0.2 and 1.2.
    EXPECT_FLOAT_EQ(leaf.uvRect[2], 1.2f);
    // Sent values stay in the receiver until they are cleared, so this belongs between two frames.
    // Left out, the next step would apply the 0.2 again.
    m->ClearExternControlParam();
    leaf.uvRect[0] = 0.0f;
    step(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[0], 0.0f) << "nothing unless sent again";
    // Corners: each value to its own edge.
    layoutgen::UvParams c;
    c.corners = 1;
    keep(layoutgen::paramMom(303, layoutgen::uvBlock(303, c)));
    leaf.kind = _vlkLeafStatus::kKIND_QUAD;
    auto* k = static_cast<_vlmUvSet*>(_vlmUvSet::SetUp(&trunk, &branch, &leaf));
    modules.emplace_back(k);
    // Sends 0.1, 0.2, 0.3 and 0.4 to the edges 0 to 3. Edge 1 goes from 0 to 0.2 and edge 3 from 1
    // to 1.4, so the edges no longer move in pairs.
    for (uint32_t i = 0; i < 4; ++i)
        k->SetExternControlParam(i, 0.1f * float(i + 1));
    leaf.uvRect[0] = leaf.uvRect[1] = 0.0f;
    leaf.uvRect[2] = leaf.uvRect[3] = 1.0f;
    step(k, 1.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[1], 0.2f);
    EXPECT_FLOAT_EQ(leaf.uvRect[3], 1.4f);
}

TEST_F(MotionModule, UvCurveOfTheCameraHeadingWrapsNegativeAngles)
{
    VlmList none;
    EXPECT_EQ(_vlmUvScrollByCameraDirection::CurveValue(none, 30.0f), 0.0f);
    layoutgen::UvParams p;
    // A segment is a start angle, an end angle and an amount per degree. In u, 90 degrees at 1/360
    // each make 0.25.
    p.curveU = {{0, 180, 1.0f / 360.0f}};
    p.curveV = {{0, 10, 0.01f}, {10, 20, 0.02f}};
    keep(layoutgen::paramMom(300, layoutgen::uvBlock(300, p)));
    auto* m = static_cast<_vlmUvScrollByCameraDirection*>(
        _vlmUvScrollByCameraDirection::SetUp(&trunk, &branch, &leaf));
    ASSERT_NE(m, nullptr);
    modules.emplace_back(m);
    EXPECT_FLOAT_EQ(m->CurveValue(m->_curveU, 90.0f), 0.25f);
    // A negative angle counts back from a whole: -90 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(m->CurveValue(m->_curveU, -90.0f), 0.75f);
    // The first segment is passed in full, 10 x 0.01, and the second for 5 degrees, 5 x 0.02,
    // which makes 0.2.
    EXPECT_FLOAT_EQ(m->CurveValue(m->_curveV, 15.0f), 0.1f + 0.1f) << "the segments passed add up";
    EXPECT_EQ(m->CurveValue(m->_curveV, 25.0f), 0.0f) << "outside every segment";
    // The rig's camera looks down -z; a reference direction along view x turns to a heading of
    // 90 degrees about y.
    p.direction[0] = 1.0f;
    p.direction[2] = 0.0f;
    keep(layoutgen::paramMom(300, layoutgen::uvBlock(300, p)));
    leaf.kind = _vlkLeafStatus::kKIND_QUAD;
    auto* h = static_cast<_vlmUvScrollByCameraDirection*>(
        _vlmUvScrollByCameraDirection::SetUp(&trunk, &branch, &leaf));
    modules.emplace_back(h);
    leaf.uvRect[0] = 0.0f;
    step(h, 1.0f);
    // Accepts 0.25 and 0.75, that is a heading of 90 degrees to either side; the sign is left
    // open.
    EXPECT_NEAR(std::fabs(h->_u - 0.5f), 0.25f, 1e-3f) << h->_u;
    EXPECT_FLOAT_EQ(leaf.uvRect[0], h->_u);
    // An empty curve disables it for good.
    p.curveV.clear();
    keep(layoutgen::paramMom(300, layoutgen::uvBlock(300, p)));
    auto* off = _vlmUvScrollByCameraDirection::SetUp(&trunk, &branch, &leaf);
    modules.emplace_back(off);
    // One empty curve is enough, even though the one for u still has its segment. Set-up itself
    // succeeds and returns a disabled module.
    EXPECT_TRUE(static_cast<VlmMotionBase*>(off)->disabled());
}

// ---- senders ----

class SendRig : public MotionModule
{
protected:
    // A sender of that record, its chain continued by `next`.
    VlmSendParam* sender(uint32_t id, const layoutgen::SendParams& p, _vlkMomBase* next)
    {
        keep(layoutgen::paramMom(id, layoutgen::sendBlock(id, p)));
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t i = 0; i < count; ++i) {
            if (rows[i].id != id)
                continue;
            _vlkMomBase* m = rows[i].setUp(&trunk, &branch, &leaf);
            if (!m)
                return nullptr;
            modules.emplace_back(m);
            // The chain is linked from its end: the receiver or the later sender has to exist
            // first and is handed in here. The chain holds plain pointers, while modules owns the
            // objects.
            m->_pNext = next;
            return static_cast<VlmSendParam*>(m);
        }
        return nullptr;
    }
    _vlmUvSet* receiver()
    {
        keep(layoutgen::paramMom(303, layoutgen::uvBlock(303, layoutgen::UvParams{})));
        // A quad leaf is set for the receiver, since keep() has just made it plain. The senders
        // made afterwards set it to plain again.
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        auto* r = static_cast<_vlmUvSet*>(_vlmUvSet::SetUp(&trunk, &branch, &leaf));
        modules.emplace_back(r);
        return r;
    }
    // One frame of the chain from `first` to the receiver; what the receiver got.
    float run(_vlkMomBase* first, _vlmUvSet* r, float dt, uint32_t channel = 0)
    {
        // What was sent in the last frame is dropped first, so the value read below is this
        // frame's sum alone.
        r->ClearExternControlParam();
        // Runs the modules in chain order, senders before the receiver they feed, and stops after
        // the receiver.
        for (_vlkMomBase* m = first; m; m = m->_pNext) {
            ZrMatrix local = identity;
            m->_serverExec(&local, dt);
            if (m == r)
                break;
        }
        const float got = r->_values[channel];
        // The clocks move in a second pass, after all modules of the chain have run, and a sender
        // is advanced exactly as step() would do it: the first run sees local time 0.
        for (_vlkMomBase* m = first; m; m = m->_pNext) {
            m->_localTime += dt;
            if (m == r)
                break;
        }
        return got;
    }
};

TEST_F(SendRig, SendersAddUpInTheReceiverAndFindItPastOtherSenders)
{
    _vlmUvSet* r = receiver();
    layoutgen::SendParams three;
    three.rate[0] = 3;
    VlmSendParam* b = sender(700, three, r);
    layoutgen::SendParams two;
    two.rate[0] = 2;
    // Naming channel 0 twice sends twice. With dt 0.5 this sender gives 1 + 1 to channel 0 and 1
    // to channel 1, and the other adds 1.5 to channel 0: 3.5 in all.
    two.channels = {0, 0, 1};
    VlmSendParam* a = sender(700, two, b);
    EXPECT_FLOAT_EQ(run(a, r, 0.5f), 0.5f * (2 + 2 + 3)) << "channel 0 named twice";
    // The search for a target goes along the chain and must skip modules that only send. Stopping
    // at b would leave the value undelivered.
    EXPECT_EQ(a->_target, r) << "past the other sender";
    EXPECT_FLOAT_EQ(r->_values[1], 1.0f);
    r->ClearExternControlParam();
    EXPECT_EQ(r->_values[0], 0.0f);
    // Nothing after it, or only senders: disabled, nothing sent.
    VlmSendParam* alone = sender(700, two, nullptr);
    // Two senders and no receiver behind them: the search of the first passes the second and ends
    // at null, and that of the second ends at once. Both turn themselves off.
    VlmSendParam* before = sender(700, two, alone);
    ZrMatrix m = identity;
    before->_serverExec(&m, 1.0f);
    alone->_serverExec(&m, 1.0f);
    EXPECT_TRUE(before->disabled());
    EXPECT_TRUE(alone->disabled());
    // No channel: disabled for good.
    layoutgen::SendParams none;
    none.channels.clear();
    VlmSendParam* mute = sender(700, none, r);
    // The missing channel is a defect of the record, so a restart does not bring the sender back.
    mute->initializeState(0.0f);
    EXPECT_TRUE(mute->disabled());
}

TEST_F(SendRig, AddLimitsClampWrapOrPass)
{
    // Rate 2 at clock 7 makes 14 against limits of 0 and 10. Mode 1 clamps to 10, mode 2 wraps to
    // 4 and mode 0 passes 14. At clock -3 the value -6 wraps upwards to 4, not to -6.
    const struct
    {
        uint32_t mode;
        float t, sent;
    } cases[] = {{1, 7, 10}, {2, 7, 4}, {2, -3, 4}, {0, 7, 14}};
    for (const auto& c : cases) {
        _vlmUvSet* r = receiver();
        layoutgen::SendParams p;
        p.rate[0] = 2;
        p.counter = 1;
        p.limitMode = c.mode;
        p.limit[1] = 10;
        VlmSendParam* s = sender(701, p, r);
        branch.time = c.t;
        EXPECT_FLOAT_EQ(run(s, r, 1.0f), c.sent) << "mode " << c.mode << " t " << c.t;
    }
    branch.time = 0.0f;
}

TEST_F(SendRig, GoalAndAddGoalSequences)
{
    _vlmUvSet* r = receiver();
    layoutgen::SendParams p;
    // From 0 to 10 in four units and back to 0 in four more: steps of 2.5, and after eight frames
    // the cycle starts again.
    p.keys = {{{10, 10}, 0, {4, 4}}, {{0, 0}, 0, {4, 4}}};
    VlmSendParam* g = sender(708, p, r);
    const float goal[] = {0, 2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f};
    for (float v : goal)
        EXPECT_FLOAT_EQ(run(g, r, 1.0f), v);

    layoutgen::SendParams a;
    a.keys = {{{1, 1}, 0, {4, 4}}};
    VlmSendParam* ag = sender(709, a, r);
    // The rate grows by 0.25 a frame and is added up: 0, 0.25, then 0.25 + 0.5 = 0.75, then 0.75 +
    // 0.75 = 1.5.
    const float sums[] = {0, 0.25f, 0.75f, 1.5f};
    for (float v : sums)
        EXPECT_FLOAT_EQ(run(ag, r, 1.0f), v);
    EXPECT_EQ(run(ag, r, 1.0f), 0.0f) << "the key's time is over: disabled, nothing sent";
    EXPECT_TRUE(ag->disabled());

    // One key holding its goal keeps sending it; zero durations cycling disable the module.
    layoutgen::SendParams hold;
    // The key does not continue, so 6 is reached after two units and is still sent in the sixth
    // run.
    hold.keys = {{{6, 6}, 0, {2, 2}, {1, 1}, 0, 0}};
    VlmSendParam* h = sender(708, hold, r);
    for (int n = 0; n < 5; ++n)
        run(h, r, 1.0f);
    EXPECT_FLOAT_EQ(run(h, r, 1.0f), 6.0f);
    layoutgen::SendParams zero;
    // Two keys without duration would be passed round for ever in one frame; the sequence gives up
    // and turns the sender off.
    zero.keys = {{{1, 1}, 0, {0, 0}}, {{2, 2}, 0, {0, 0}}};
    VlmSendParam* z = sender(708, zero, r);
    run(z, r, 1.0f);
    EXPECT_TRUE(z->disabled());
    // Control: key 1 from where it is.
    VlmSendParam* c = sender(708, p, r);
    run(c, r, 1.0f);
    run(c, r, 1.0f);
    // The two runs were at times 0 and 1, so the value stands at 2.5, and the new key starts from
    // there and not from key 0's goal.
    c->ControlCallback(1, 1);
    EXPECT_EQ(c->_sequence.index, 1u);
    EXPECT_FLOAT_EQ(c->_sequence.start, 2.5f);
    // Two keys have the indices 0 and 1, so 2 is refused and the index stays.
    c->ControlCallback(1, 2);
    EXPECT_EQ(c->_sequence.index, 1u) << "outside the list";
}

TEST_F(SendRig, EqualSpaceSplineAndRandomKinds)
{
    _vlmUvSet* r = receiver();
    layoutgen::SendParams e;
    e.rate[0] = 0;
    e.rate[1] = 8;
    // Five leaves share the span of 0 to 8 in four equal gaps of 2, so both ends are used: leaf 0
    // sends 0 and leaf 4 sends 8.
    leaf.makeCount = 5;
    for (int16_t k = 0; k < 5; ++k) {
        leaf.makeIndex = k;
        VlmSendParam* s = sender(712, e, r);
        EXPECT_FLOAT_EQ(run(s, r, 1.0f), 2.0f * float(k));
    }
    leaf.makeCount = 1;
    leaf.makeIndex = 0;
    // A single leaf has no gap to divide by and gets the middle of the span, 4.
    EXPECT_FLOAT_EQ(run(sender(712, e, r), r, 1.0f), 4.0f);

    layoutgen::SendParams sp;
    // The first number is the time from a key to the next: the values 0, 4 and 1 stand at times 0,
    // 2 and 5. The 99 of the last key has no next key to lead to, and the end value is held.
    sp.spline = {{2, 0}, {3, 4}, {99, 1}};
    VlmSendParam* s = sender(710, sp, r);
    float v[8];
    for (float& x : v)
        x = run(s, r, 1.0f);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_NEAR(v[2], 4.0f, 1e-4f) << "the second key at time 2";
    EXPECT_NEAR(v[5], v[7], 1e-6f) << "held from time 5";
    EXPECT_NEAR(v[5], 1.0f, 1e-3f);

    // One-value ranges equal the plain kinds.
    layoutgen::SendParams rp;
    // Both ends of each range are equal, so one record suits the random and the plain sender of
    // each pair. The first id in a pair is the random one.
    rp.rate[0] = rp.rate[1] = 1.5f;
    rp.counter = 1;
    rp.period[0] = rp.period[1] = 30;
    rp.endA[0] = rp.endA[1] = -2;
    rp.endB[0] = rp.endB[1] = 6;
    rp.phase[0] = rp.phase[1] = 45;
    const uint32_t pairs[][2] = {{704, 700}, {705, 701}, {707, 703}};
    for (const auto& pr : pairs) {
        VlmSendParam* a = sender(pr[0], rp, r);
        VlmSendParam* b = sender(pr[1], rp, r);
        for (int n = 0; n < 12; ++n) {
            // run() advances the local clocks alone, and this record reads the branch clock, so
            // that is set for both senders before either runs.
            branch.time = float(n);
            const float va = run(a, r, 1.0f), vb = run(b, r, 1.0f);
            ASSERT_NEAR(va, vb, 1e-4f) << pr[0] << " frame " << n;
        }
    }
    branch.time = 0.0f;
}

// ---- texture animation ----

class TextureRig : public MotionModule
{
protected:
    // The module on a texture leaf whose list 0 names the two-surface texture twice.
    _vlkMomBase* textured(uint32_t id, const layoutgen::ParamBlock& block)
    {
        // Builds its own layout instead of calling keep(), since the texture kinds need the
        // resources attached. List 0 names the slot twice, which makes the indices 0 and 1 both
        // valid while they lead to the same texture.
        layoutgen::VldDesc desc =
            moduletest::moduleLayout(layoutgen::paramMom(id, block), _vlkLeafStatus::kKIND_QUAD);
        desc.trunks[0].branches[0].leaves[0].lists[0] = {int32_t(layoutgen::kMODULE_SLOT_TEXTURE),
                                                         int32_t(layoutgen::kMODULE_SLOT_TEXTURE)};
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        // There is one layout and one data instance at a time. A test that calls this again first
        // clears the modules, detaches the resource and resets data, in that order, so that
        // nothing refers to the layout being replaced.
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        EXPECT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        EXPECT_TRUE(data->SetCurrentTrunkData(0) && data->SetCurrentBranchData(0)
                    && data->SetCurrentLeafData(0) && data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t i = 0; i < count; ++i)
            if (rows[i].id == id) {
                _vlkMomBase* m = rows[i].setUp(&trunk, &branch, &leaf);
                if (m)
                    modules.emplace_back(m);
                return m;
            }
        return nullptr;
    }
    static layoutgen::ParamBlock timeline(const std::vector<std::vector<float>>& frames,
                                          uint32_t loop)
    {
        std::vector<layoutgen::ParamBlock> items;
        for (const auto& f : frames) {
            layoutgen::ParamBlock b;
            // The first number of a frame is its duration and stays a float; the others are
            // written as integers. The inner vectors must therefore not be empty.
            b.f(f[0]);
            for (size_t i = 1; i < f.size(); ++i)
                b.s(int32_t(f[i]));
            items.push_back(b);
        }
        layoutgen::ParamBlock p;
        p.ptr(layoutgen::countedList(items)).u(loop).u(0);
        return p;
    }
};

TEST_F(TextureRig, ATimelineShowsEachFrameForItsDurationAndFinishesOnItsLast)
{
    _vlkMomBase* m = textured(250, timeline({{2, 0, 0}, {3, 1, 1}}, 0));
    ASSERT_NE(m, nullptr);
    auto* t = static_cast<VlmTextureTimeline*>(m);
    // Two units of surface 0, then three of surface 1. The sixth step is at time 5, where the
    // timeline ends: it reports finished and leaves the last surface showing.
    const int32_t surfaces[] = {0, 0, 1, 1, 1, 1};
    for (int n = 0; n < 6; ++n) {
        step(m, 1.0f);
        EXPECT_EQ(leaf.textureSurface, surfaces[n]) << "step " << n + 1;
        EXPECT_EQ(t->finished(), n == 5) << "step " << n + 1;
    }
    EXPECT_EQ(leaf.texture, texture());
}

TEST_F(TextureRig, ZeroDurationsDisableALoopingTimelineAndFinishAnOther)
{
    // Looping over frames without duration would not end within one step, so the module turns
    // itself off.
    auto* looping = static_cast<VlmTextureTimeline*>(textured(255, timeline({{0, 0}, {0, 1}}, 1)));
    step(looping, 1.0f);
    EXPECT_TRUE(looping->disabled());
}

TEST_F(TextureRig, ZeroDurationsWithoutLoopFinish)
{
    auto* once = static_cast<VlmTextureTimeline*>(textured(255, timeline({{0, 0}, {0, 1}}, 0)));
    step(once, 1.0f);
    // Without the loop, passing both empty frames simply reaches the end, which counts as
    // finished.
    EXPECT_TRUE(once->finished());
}

TEST_F(TextureRig, APatternFrameShowsItsCell)
{
    // Cell 5 of a grid with four columns is column 1 of row 1. A cell is a quarter wide, and with
    // the 0 after the column count it is a quarter high too, which gives 0.25 to 0.5 both ways on
    // surface 1.
    auto* m = static_cast<VlmTextureTimeline*>(textured(251, timeline({{10, 0, 1, 4, 0, 5}}, 1)));
    step(m, 1.0f);
    EXPECT_FLOAT_EQ(leaf.uvRect[0], 0.25f);
    EXPECT_FLOAT_EQ(leaf.uvRect[1], 0.25f);
    EXPECT_FLOAT_EQ(leaf.uvRect[2], 0.5f);
    EXPECT_FLOAT_EQ(leaf.uvRect[3], 0.5f);
    EXPECT_EQ(leaf.textureSurface, 1);
}

TEST_F(TextureRig, APatternGridWithoutColumnsFails)
{
    // With 0 columns cell 5 has no row or column, and working them out would divide by zero. The
    // module fails in its first step.
    auto* m = static_cast<VlmTextureTimeline*>(textured(251, timeline({{10, 0, 0, 0, 0, 5}}, 1)));
    step(m, 1.0f);
    EXPECT_TRUE(m->disabled());
}

TEST_F(TextureRig, ASurfaceBeyondTheTextureFails)
{
    // The texture has the surfaces 0 and 1, so 2 is the first index out of range.
    auto* m = static_cast<VlmTextureTimeline*>(textured(250, timeline({{10, 0, 2}}, 1)));
    step(m, 1.0f);
    EXPECT_TRUE(m->disabled());
}

TEST_F(TextureRig, TheEasyPatternWrapsUpwardsThroughTheGridAndEnds)
{
    layoutgen::ParamBlock p;
    // A grid of 4 by 2 has the cells 0 to 7. A run from 6 to 1 counts upwards through 7 and wraps
    // to 0, and it ends after 1 because it does not loop.
    p.f(1.0f).s(4).s(2).s(0).s(0).s(6).s(1).u(0).u(0).u(0);
    auto* m = static_cast<_vlmTexturePatternAnimationEasy*>(textured(254, p));
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->disabled());
    std::vector<int32_t> cells;
    // The limit of 6 stops the loop if the run should fail to end. The step that finishes the run
    // shows no new cell, so it is not recorded.
    for (int n = 0; n < 6 && !m->finished(); ++n) {
        step(m, 1.0f);
        if (!m->finished())
            cells.push_back(m->_cell);
    }
    EXPECT_EQ(cells, (std::vector<int32_t>{6, 7, 0, 1}));
    EXPECT_TRUE(m->finished());
    // Clears the edge by hand, so that a value written by the ended run would be seen.
    leaf.uvRect[0] = 0.0f;
    step(m, 1.0f);
    EXPECT_EQ(leaf.uvRect[0], 0.0f) << "an ended run applies nothing";
}

TEST_F(TextureRig, TheEasyPatternRefusesRunsOutsideTheGridAndOtherDirections)
{
    const struct
    {
        int32_t columns, first, last;
        uint32_t direction;
    } cases[] = {{4, 0, 8, 0}, {0, 0, 0, 0}, {4, 1, 3, 2}, {-4, 0, 1, 0}};
    // The cases are a last cell of 8 in a grid of 0 to 7, no columns, a direction above 1, and a
    // negative column count.
    for (const auto& c : cases) {
        layoutgen::ParamBlock p;
        p.f(1.0f).s(c.columns).s(2).s(0).s(0).s(c.first).s(c.last).u(1).u(c.direction).u(0);
        _vlkMomBase* m = textured(254, p);
        // Set-up returns a module in all of these cases. The refusal shows as the disabled state,
        // which a restart must not clear.
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(static_cast<VlmMotionBase*>(m)->disabled()) << c.columns << " " << c.last;
        m->initializeState(0.0f);
        EXPECT_TRUE(static_cast<VlmMotionBase*>(m)->disabled());
        // The next round replaces the layout and its data, so the module goes first, then the
        // attached resource, then the data instance.
        modules.clear();
        data->DetachResource(0, 1);
        data.reset();
    }
}

TEST_F(TextureRig, TheEasySurfaceRunPassesSeveralSurfacesInALongStep)
{
    // Texture 0 surface 0 to texture 1 surface 1: four surfaces, a quarter unit each.
    layoutgen::ParamBlock p;
    p.f(0.25f).s(0).s(0).s(1).s(1).u(1).u(0);
    auto* m = static_cast<_vlmTextureSurfaceAnimationEasy*>(textured(253, p));
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->disabled());
    step(m, 0.6f); // the local time 0 is taken first, then 0.6 passes two surfaces
    EXPECT_EQ(m->_index, 1);
    EXPECT_EQ(m->_surface, 0);
    // 0.6 passes two surfaces of 0.25 and is 0.1 into the third, texture 1 surface 0, of which
    // 0.15 is left.
    EXPECT_NEAR(m->_remaining, 0.15f, 1e-5f) << "the rest carries over";
    step(m, 0.5f); // texture 1 surface 1, then past the run's end: looped
    // The 0.5 uses up the 0.15 left and the 0.25 of the last surface, and 0.1 goes into the run's
    // first surface. The next step of 0.3 uses the remaining 0.15 and shows surface 1.
    EXPECT_EQ(m->_index, 0);
    EXPECT_EQ(m->_surface, 0);
    EXPECT_EQ(leaf.textureSurface, 0);
    step(m, 0.3f);
    EXPECT_EQ(m->_surface, 1);
    EXPECT_EQ(leaf.textureSurface, 1);
    // A huge step ends in bounded time.
    step(m, 3e38f);
    // A last surface beyond the run's start, or a too short time per surface, is refused.
    layoutgen::ParamBlock bad;
    // The run itself is the valid one from above, so the time per surface of 0.00001 is what gets
    // it refused.
    bad.f(0.00001f).s(0).s(0).s(1).s(1).u(1).u(0);
    modules.clear();
    data->DetachResource(0, 1);
    data.reset();
    auto* off = static_cast<_vlmTextureSurfaceAnimationEasy*>(textured(253, bad));
    EXPECT_TRUE(off->disabled());
}

// ---- placement ----

class PlaceRig : public MotionModule
{
protected:
    _vlkMomBase* place(uint32_t id, const layoutgen::ParamBlock& block, int16_t n, int16_t i)
    {
        keep(layoutgen::paramMom(id, block));
        // The batch size and index are set before set-up and stay for the step that follows, as
        // the modules place a leaf by its share of the batch.
        leaf.makeCount = n;
        leaf.makeIndex = i;
        uint32_t count = 0;
        const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
        for (uint32_t r = 0; r < count; ++r)
            if (rows[r].id == id) {
                _vlkMomBase* m = rows[r].setUp(&trunk, &branch, &leaf);
                if (m)
                    modules.emplace_back(m);
                return m;
            }
        return nullptr;
    }
};

TEST_F(PlaceRig, AFanSpacesItsBatchEvenlyOverItsArcOrCircle)
{
    // Equal ends mean a full circle divided by the count: 65536 / 4 = 16384, so the last leaf does
    // not fall on the first. An arc is divided by the count less one, 16384 / 2 = 8192, so both
    // ends are used; a single leaf takes the start.
    const struct
    {
        int32_t start, end;
        int16_t n;
        std::vector<int32_t> angles;
    } cases[] = {{0, 0, 4, {0, 16384, 32768, 49152}},
                 {0, 16384, 3, {0, 8192, 16384}},
                 {0, 16384, 1, {0}},
                 // A span near the 32-bit range times the index stays exact in 64 bits.
                 {-2000000000, 2000000000, 3, {-2000000000, 0, 2000000000}}};
    for (const auto& c : cases) {
        for (int16_t i = 0; i < c.n; ++i) {
            layoutgen::ParamBlock p;
            // The values are the axis, 2 for z, the two end angles, the radius 5 and a last number
            // of 0.
            p.u(2).s(c.start).s(c.end).f(5.0f).u(0);
            auto* m = static_cast<_vlmPlaceFanShaped*>(place(60, p, c.n, i));
            const ZrMatrix at = step(m, 1.0f);
            EXPECT_EQ(m->_angle, c.angles[size_t(i)]) << c.start << ".." << c.end << " leaf " << i;
            if (c.n == 4 && i == 1) {
                EXPECT_NEAR(at.m[0][3], 0.0f, 1e-4f);
                EXPECT_NEAR(at.m[1][3], 5.0f, 1e-4f) << "a quarter turn, dt x radius out";
            }
        }
    }
    layoutgen::ParamBlock p;
    p.u(2).s(0).s(0).f(5.0f).u(0);
    _vlkMomBase* paused = place(60, p, 4, 1);
    const ZrMatrix still = step(paused, 0.0f);
    // The radius is scaled by dt, so with dt 0 leaf 1 stays at the centre instead of at y = 5.
    EXPECT_EQ(still.m[1][3], 0.0f) << "dt 0 leaves every leaf at the centre";
    layoutgen::ParamBlock q;
    q.u(7).s(0).s(0).f(5.0f).u(1);
    EXPECT_EQ(step(place(60, q, 4, 1), 1.0f).m[0][0], 1.0f) << "an axis above 2 places nothing";
}

TEST_F(PlaceRig, ALineOffsetsItsBatchFromFirstToLastPoint)
{
    // From (-4, 0, 0) to (4, 2, 0) three leaves have two gaps of (4, 1, 0), which gives the points
    // listed below.
    layoutgen::ParamBlock p = layoutgen::floats({-4, 0, 0, 4, 2, 0});
    const float xs[] = {-4, 0, 4}, ys[] = {0, 1, 2};
    for (int16_t i = 0; i < 3; ++i) {
        const ZrMatrix at = step(place(61, p, 3, i), 1.0f);
        EXPECT_FLOAT_EQ(at.m[0][3], xs[i]);
        EXPECT_FLOAT_EQ(at.m[1][3], ys[i]);
    }
    // One leaf leaves no gap to divide by, so the line is not applied, and the leaf is not put on
    // the first point either.
    EXPECT_EQ(step(place(61, p, 1, 0), 1.0f).m[0][3], 0.0f) << "one leaf is not moved";
}

TEST_F(PlaceRig, SelectLocationPicksByIndexOrDrawAndRedrawsOnlyWhenMoving)
{
    auto locations = [](uint32_t selection) {
        std::vector<layoutgen::ParamBlock> items;
        // The locations differ in x alone, 0, 10 and 20, so the offset tells which one was picked.
        for (int k = 0; k < 3; ++k)
            items.push_back(layoutgen::floats({float(10 * k), 0, 0, 0, 0, 0, 1, 1, 1}));
        layoutgen::ParamBlock b;
        b.ptr(layoutgen::countedList(items)).u(selection);
        return b;
    };
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(step(place(62, locations(0), 5, i), 1.0f).m[0][3], float(10 * (i % 3)));
    // Selection 4 draws a new pick in each moving step, where selection 0 above takes the batch
    // index modulo the number of locations.
    auto* m = static_cast<_vlmPlaceSelectLocation*>(place(62, locations(4), 1, 0));
    std::vector<uint32_t> seen;
    for (int f = 0; f < 12; ++f) {
        step(m, 1.0f);
        seen.push_back(m->_index);
    }
    // After sorting, a different first and last entry mean that at least two locations were
    // picked. The order of the draws is not pinned.
    std::sort(seen.begin(), seen.end());
    EXPECT_NE(seen.front(), seen.back()) << "a new pick in moving steps";
    const uint32_t held = m->_index;
    for (int f = 0; f < 5; ++f)
        step(m, 0.0f);
    EXPECT_EQ(m->_index, held) << "held while dt is 0";
    layoutgen::ParamBlock empty;
    empty.ptr(layoutgen::countedList({})).u(0);
    // An empty list turns the module off at set-up: there is no index to pick, and a modulo by the
    // count would divide by zero.
    auto* off = static_cast<VlmMotionBase*>(place(62, empty, 1, 0));
    EXPECT_TRUE(off->disabled());
    EXPECT_EQ(step(off, 1.0f).m[0][3], 0.0f);
}

// ---- detaching ----

TEST_F(MotionModule, DetachCoordinateReleasesTheLeafOnceItsClockReachesItsTime)
{
    keep(layoutgen::paramMom(602, layoutgen::ParamBlock{}.f(30.0f).u(0)));
    auto* m =
        static_cast<_vlmDetachCoordinate*>(_vlmDetachCoordinate::SetUp(&trunk, &branch, &leaf));
    ASSERT_NE(m, nullptr);
    modules.emplace_back(m);
    // These steps run at local times 0 to 29, all before the limit of 30. The step after the loop
    // is the first to reach it.
    for (int f = 0; f < 30; ++f) {
        step(m, 1.0f);
        ASSERT_FALSE(leaf.flags & _vlkLeafStatus::kFLAG_DETACHED) << "frame " << f;
    }
    step(m, 1.0f);
    EXPECT_TRUE(leaf.flags & _vlkLeafStatus::kFLAG_DETACHED) << "at local time 30";
    // Nothing in step() clears the flag, so it is taken off by hand; the next step must then not
    // set it again, although its time is also past 30.
    leaf.flags = 0;
    step(m, 1.0f);
    EXPECT_FALSE(leaf.flags & _vlkLeafStatus::kFLAG_DETACHED) << "only once";
}

// ---- camera ----

class CameraRig : public MotionModule
{
protected:
    template <class T>
    T* cameraModule(const layoutgen::ParamBlock& block)
    {
        // Takes the id and the set-up function from the class itself and not from the library
        // table, so the cast matches the class that was made.
        keep(layoutgen::paramMom(T::GetId(), block));
        auto* m = static_cast<T*>(T::SetUp(&trunk, &branch, &leaf));
        modules.emplace_back(m);
        return m;
    }
    static TzVector eye()
    {
        // Reads the camera anew at each call, because the modules under test move it between two
        // checks.
        TzVector v;
        VlmCurrentCamera()->GetPosition(&v);
        return v;
    }
};

TEST_F(CameraRig, TheCameraFollowsTheElementsPositionAndTarget)
{
    ASSERT_NE(VlmCurrentCamera(), nullptr);
    ZrMatrix at = identity;
    at.m[0][3] = 3.0f;
    at.m[1][3] = 4.0f;
    at.m[2][3] = 5.0f;
    auto* direct = cameraModule<_vlmCameraPosition>(layoutgen::ParamBlock{}.s(0));
    // This step is also the preparation for the next module, which takes the camera's place at its
    // own start, (3, 4, 5).
    step(direct, 1.0f, &at);
    EXPECT_FLOAT_EQ(eye().x, 3.0f);
    EXPECT_FLOAT_EQ(eye().z, 5.0f);
    // Mode 1: the camera's position at the window's start, (3, 4, 5), rides in the element's
    // axes.
    auto* offset = cameraModule<_vlmCameraPosition>(layoutgen::ParamBlock{}.s(1));
    ZrMatrix moved = identity;
    moved.m[0][3] = 10.0f;
    // Carried by a translation of 10 along x, (3, 4, 5) becomes (13, 4, 5).
    step(offset, 1.0f, &moved);
    EXPECT_FLOAT_EQ(eye().x, 13.0f);
    EXPECT_FLOAT_EQ(eye().y, 4.0f);
    // The target carried by a matrix of translation (1, 0, 0) moves one unit a frame.
    auto* target = cameraModule<_vlmCameraTarget>(layoutgen::ParamBlock{}.s(1));
    ZrMatrix one = identity;
    one.m[0][3] = 1.0f;
    TzVector before;
    VlmCurrentCamera()->GetTarget(&before);
    // Two steps are made so that the matrix is seen to act on the last target each time: 1 + 1 =
    // 2. A target taken once at the start would end only 1 unit further.
    step(target, 1.0f, &one);
    step(target, 1.0f, &one);
    TzVector after;
    VlmCurrentCamera()->GetTarget(&after);
    EXPECT_NEAR(after.x - before.x, 2.0f, 1e-4f);
}

TEST_F(CameraRig, RollAndFieldOfViewTakeWhatWasSentInTheFrame)
{
    auto* roll = cameraModule<_vlmCameraRoll>(layoutgen::ParamBlock{}.s(0));
    // 30 and 15 add up to 45 degrees, which is 8192 units. The value sent to channel 1 must not
    // count.
    roll->SetExternControlParam(0, 30.0f);
    roll->SetExternControlParam(0, 15.0f);
    roll->SetExternControlParam(1, 90.0f);
    step(roll, 1.0f);
    EXPECT_EQ(roll->_roll, 8192);
    // Without clearing, the 45 degrees would still be there and the next step could not show what
    // an empty frame gives.
    roll->ClearExternControlParam();
    step(roll, 1.0f);
    EXPECT_EQ(roll->_roll, 0) << "a frame without senders, mode 0";

    _sCamera* engine = VlmCurrentCamera()->GetEngineCamera();
    const float fov = engine->fFovY;
    auto* screen = cameraModule<_vlmScreenPerspective>(layoutgen::ParamBlock{}.u(0));
    step(screen, 1.0f);
    EXPECT_EQ(engine->fFovY, fov) << "nothing received: the projection stays";
    // A field of view must lie strictly between 0 and 180 degrees. The ends, a negative angle and
    // NaN are ignored, and the projection stays as it was.
    for (float bad : {0.0f, 180.0f, -10.0f, std::nanf("")}) {
        screen->SetExternControlParam(0, bad);
        step(screen, 1.0f);
        // Sent values add up, and NaN would spoil each later sum, so each case has to start from a
        // cleared receiver.
        screen->ClearExternControlParam();
        EXPECT_EQ(engine->fFovY, fov) << bad;
    }
    screen->SetExternControlParam(0, 60.0f);
    step(screen, 1.0f);
    // The module takes degrees and the engine camera holds radians: 60 degrees are pi / 3.
    EXPECT_NEAR(engine->fFovY, 1.0471976f, 1e-5f);
}

TEST_F(CameraRig, TurnCameraFacesTheCameraAndMovesTowardIt)
{
    // The camera stands at (0, 0, 10). An element whose -z faces it turns a half turn about y.
    ZrMatrix away = identity;
    // 0x8000 is half of the 65536 units of a turn, so the element's z axis points away from the
    // camera.
    ZrMatrixRotateY(&away, 0x8000);
    auto* face = cameraModule<_vlmTurnCamera>(layoutgen::ParamBlock{}.s(0).f(0.0f).s(0));
    const ZrMatrix turned = step(face, 1.0f, &away);
    EXPECT_NEAR(turned.m[2][2], 1.0f, 1e-4f) << "its z axis now points at the camera";
    EXPECT_EQ(turned.m[2][3], 0.0f) << "distance 0 leaves the translation";
    // Facing from the side, then 5 units toward the camera.
    ZrMatrix side = identity;
    // The element stands at (10, 0, 10) and the camera at (0, 0, 10), so the way to it is along
    // -x. Five units that way lead from x = 10 to 5.
    side.m[0][3] = 10.0f;
    side.m[2][3] = 10.0f;
    auto* near = cameraModule<_vlmTurnCamera>(layoutgen::ParamBlock{}.s(0).f(5.0f).s(0));
    const ZrMatrix m = step(near, 1.0f, &side);
    EXPECT_NEAR(m.m[0][2], -1.0f, 1e-4f) << "z turned toward -x";
    EXPECT_NEAR(m.m[0][3], 5.0f, 1e-4f);
    // Mode 2 about y: the same turn as a 16-bit angle.
    auto* axis = cameraModule<_vlmTurnCamera>(layoutgen::ParamBlock{}.s(2).f(0.0f).s(1));
    const ZrMatrix a = step(axis, 1.0f, &side);
    // The tolerance is wider than for mode 0, as this turn goes through an integer angle and loses
    // what truncation cuts off.
    EXPECT_NEAR(a.m[0][2], -1.0f, 1e-3f);
    // Mode 1: the billboard keeps the camera's up.
    auto* board = cameraModule<_vlmTurnCamera>(layoutgen::ParamBlock{}.s(1).f(0.0f).s(0));
    const ZrMatrix b = step(board, 1.0f, &side);
    EXPECT_NEAR(b.m[1][1], 1.0f, 1e-4f);
    EXPECT_NEAR(b.m[0][2], -1.0f, 1e-4f);
}

// ---- notices ----

struct Notice
{
    uint32_t kind;
    float time;
    intptr_t a;
    int32_t b;
};
// The callback is a plain function pointer, so its records go into a global. Tests clear it before
// they count, since it keeps the notices of earlier ones.
std::vector<Notice> g_notices;
void recordNotice(uint32_t kind, float time, intptr_t a, int32_t b)
{
    g_notices.push_back({kind, time, a, b});
}

TEST_F(MotionModule, NoticesByFrameFollowTheirIntervalsAndRepeats)
{
    // The intervals of 10 and 20 make a round of 30, with notices at 10 and 30. The repeats are
    // rounds after the first; -1 repeats without end, which gives three rounds by frame 95, and -2
    // sends nothing.
    const struct
    {
        int32_t repeats;
        std::vector<int> frames;
    } cases[] = {{0, {10, 30}}, {1, {10, 30, 40, 60}}, {-1, {10, 30, 40, 60, 70, 90}}, {-2, {}}};
    for (const auto& c : cases) {
        std::vector<layoutgen::ParamBlock> items = {
            layoutgen::ParamBlock{}.f(10).f(1.9f).f(-2.5f).u(0),
            layoutgen::ParamBlock{}.f(20).f(3).f(4).u(0)};
        layoutgen::ParamBlock p;
        p.s(c.repeats).ptr(layoutgen::countedList(items));
        keep(layoutgen::paramMom(606, p));
        trunk.messageCallBack = &recordNotice;
        _vlkMomBase* m = _vlmSimpleNoticeByFrame::SetUp(&trunk, &branch, &leaf);
        modules.emplace_back(m);
        g_notices.clear();
        std::vector<int> at;
        for (int f = 0; f <= 95; ++f) {
            // The list's growth over one step tells whether this frame sent a notice, and f is the
            // module's local time during that step.
            const size_t before = g_notices.size();
            step(m, 1.0f);
            if (g_notices.size() != before)
                at.push_back(f);
        }
        EXPECT_EQ(at, c.frames) << "repeats " << c.repeats;
        if (!g_notices.empty()) {
            EXPECT_EQ(g_notices[0].kind, 3u);
            EXPECT_EQ(g_notices[0].a, 1) << "the integer part";
            // -2.5 gives -2 and 1.9 gives 1, so the fraction is cut off towards zero and not
            // rounded down.
            EXPECT_EQ(g_notices[0].b, -2);
            EXPECT_FLOAT_EQ(g_notices[0].time, 10.0f) << "the interval";
        }
    }
    trunk.messageCallBack = nullptr;
}

TEST_F(MotionModule, NoticesByMotionAreSentOnceALoopAndStillOnTheWrap)
{
    OvObject3D model(nullptr, nullptr);
    // The model lives on this stack, while the branch belongs to the fixture. The pointer
    // therefore has to be taken back at the end of the test.
    branch.coordObject = &model;
    std::vector<layoutgen::ParamBlock> items = {layoutgen::floats({59, 7, 0}),
                                                layoutgen::floats({10, 8, 0})};
    layoutgen::ParamBlock p;
    p.ptr(layoutgen::countedList(items));
    keep(layoutgen::paramMom(603, p));
    trunk.messageCallBack = &recordNotice;
    _vlkMomBase* m = _vlmSimpleNoticeByMotion::SetUp(&trunk, &branch, &leaf);
    modules.emplace_back(m);
    g_notices.clear();
    // Frame 10 is never hit exactly: its notice goes out at 20, once passed, and not again at 40
    // or 58. Frame 59 has not been reached yet.
    for (float frame : {0.0f, 20.0f, 40.0f, 58.0f}) {
        model.SetFrameMotion(frame, nullptr);
        step(m, 1.0f);
    }
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].a, 8) << "frame 10's notice";
    // The loop jumps from 58 to 2: 59's notice goes in the wrap frame, once.
    model.SetFrameMotion(2.0f, nullptr);
    step(m, 1.0f);
    ASSERT_EQ(g_notices.size(), 2u);
    EXPECT_EQ(g_notices[1].a, 7);
    model.SetFrameMotion(30.0f, nullptr);
    // The wrap also cleared the marks, so the notice at 10 is due again once frame 30 has passed
    // it.
    step(m, 1.0f);
    EXPECT_EQ(g_notices.size(), 3u) << "frame 10's again in the new loop";
    // Without a callback the notices are still marked as sent.
    trunk.messageCallBack = nullptr;
    model.SetFrameMotion(60.0f, nullptr);
    step(m, 1.0f);
    EXPECT_EQ(g_notices.size(), 3u);
    // Entry 0 is the notice of frame 59, passed at 60. It is marked although nobody received it,
    // so a callback set later in this loop would not get it late.
    EXPECT_TRUE(static_cast<_vlmSimpleNoticeByMotion*>(m)->_sent[0]);
    branch.coordObject = nullptr;
    // Clears the modules while the model still exists, and not in TearDown, which runs after it
    // has gone.
    modules.clear();
}

float g_noticeX = 0.0f;
int g_noticeCount = 0;
void readNoticeMatrix(uint32_t, float, intptr_t a, int32_t)
{
    // The integer argument carries the address of a matrix, which is why the parameter is an
    // intptr_t. The value is read here, during the call, and the address is not stored.
    g_noticeX = reinterpret_cast<const ZrMatrix*>(a)->m[0][3];
    ++g_noticeCount;
}

TEST_F(MotionModule, NodeNoticesPassTheirMatrixAndPutTheAnimationBack)
{
    OvObject3D model(nullptr, nullptr);
    branch.coordObject = &model;
    layoutgen::ParamBlock every;
    // Frame -1 and node 0, then the translation (1, 2, 3), no rotation and a scale of 1. A
    // negative frame is not compared with the motion's frame.
    every.f(-1).s(0).f(1).f(2).f(3).f(0).f(0).f(0).f(1).f(1).f(1);
    layoutgen::ParamBlock p;
    p.ptr(layoutgen::countedList({every}));
    keep(layoutgen::paramMom(604, p));
    trunk.messageCallBack = &readNoticeMatrix;
    _vlkMomBase* m = _vlmSimpleNoticeNMByMotion::SetUp(&trunk, &branch, &leaf);
    modules.emplace_back(m);
    g_noticeCount = 0;
    for (float frame : {5.0f, 6.0f, 7.0f}) {
        model.SetFrameMotion(frame, nullptr);
        step(m, 1.0f);
        // Finding the node's matrix may set the model to another frame, so the current one has to
        // be back afterwards or the element itself would jump.
        EXPECT_EQ(model.GetFrameMotion(), frame) << "set back to the current frame";
    }
    EXPECT_EQ(g_noticeCount, 3) << "a negative frame delivers in every frame";
    EXPECT_FLOAT_EQ(g_noticeX, 1.0f) << "the node matrix moved by the notice's translation";
    trunk.messageCallBack = nullptr;
    branch.coordObject = nullptr;
    modules.clear();
}

TEST_F(PlaceRig, APolygonSpacesItsBatchAlongThePathAndTurnsLeavesToIt)
{
    // A vertex row holds x, y, z, a leaf count and a facing number. The count matters for the
    // counted spacing, and the facing for turning the leaves.
    auto polygon = [](uint32_t closed, uint32_t spacing, uint32_t up,
                      const std::vector<std::vector<float>>& vertices) {
        std::vector<layoutgen::ParamBlock> items;
        for (const auto& v : vertices)
            items.push_back(
                layoutgen::ParamBlock{}.f(v[0]).f(v[1]).f(v[2]).s(int32_t(v[3])).u(uint32_t(v[4])));
        layoutgen::ParamBlock b;
        b.u(closed).u(spacing).u(up).ptr(layoutgen::countedList(items));
        return b;
    };
    // Open, two vertices 10 apart, three leaves: 0.1 (not the vertex), 5, 10.
    const layoutgen::ParamBlock open = polygon(0, 0, 2, {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}});
    // Three leaves have two gaps over a length of 10, so they are 5 apart. Leaf 0 would fall on
    // the vertex and is put 0.1 further along.
    const float xs[] = {0.1f, 5.0f, 10.0f};
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_NEAR(step(place(63, open, 3, i), 1.0f).m[0][3], xs[i], 1e-5f) << i;
    // Closed square: leaf 0 0.1 along the first edge, the others on corners 1 to 3.
    const layoutgen::ParamBlock square =
        polygon(1, 0, 2, {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 0, 10, 0, 0}, {0, 0, 10, 0, 0}});
    // The outline is 40 long and closed, so four leaves divide it by four and not by three: 10
    // apart, with leaf 3 on the last corner and not back on the first.
    const float corners[4][2] = {{0.1f, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int16_t i = 0; i < 4; ++i) {
        const ZrMatrix at = step(place(63, square, 4, i), 1.0f);
        EXPECT_NEAR(at.m[0][3], corners[i][0], 1e-4f) << i;
        EXPECT_NEAR(at.m[2][3], corners[i][1], 1e-4f) << i;
    }
    // Up +y, facing 1: on an edge along +x the y axis points up and z along -x; on an edge along
    // +z the axes stay the parent's.
    const ZrMatrix alongX =
        step(place(63, polygon(0, 0, 2, {{0, 0, 0, 0, 1}, {10, 0, 0, 0, 1}}), 2, 1), 1.0f);
    // The second leaf of two is at the end of the edge, and its axes come from the edge's
    // direction. The two elements checked are the y axis along +y and the z axis along -x.
    EXPECT_NEAR(alongX.m[1][1], 1.0f, 1e-3f);
    EXPECT_NEAR(alongX.m[0][2], -1.0f, 1e-3f);
    const ZrMatrix alongZ =
        step(place(63, polygon(0, 0, 2, {{0, 0, 0, 0, 1}, {0, 0, 10, 0, 1}}), 2, 1), 1.0f);
    EXPECT_NEAR(alongZ.m[0][0], 1.0f, 1e-3f);
    EXPECT_NEAR(alongZ.m[2][2], 1.0f, 1e-3f);
    // Counted spacing beyond the counts, and a batch of one.
    const layoutgen::ParamBlock counted = polygon(0, 1, 2, {{0, 0, 0, 2, 0}, {10, 0, 0, 0, 0}});
    // The counts add up to 2, so the leaves 2 and 3 are beyond them. They do not index past the
    // vertices: leaf 2 gets the path's start and leaf 3 its middle.
    EXPECT_NEAR(step(place(63, counted, 4, 2), 1.0f).m[0][3], 0.1f, 1e-5f) << "index = the sum";
    EXPECT_NEAR(step(place(63, counted, 4, 3), 1.0f).m[0][3], 5.0f, 1e-5f);
    // One leaf leaves no gap to work out, so it is not moved, not even by the 0.1 that the first
    // leaf of a larger batch gets.
    EXPECT_EQ(step(place(63, open, 1, 0), 1.0f).m[0][3], 0.0f);
}

} // namespace
} // namespace motionmodulestest
