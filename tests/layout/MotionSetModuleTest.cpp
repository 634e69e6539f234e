// The motion set without GL: a leaf of each kind with the set over records of tools/layoutgen,
// on the fixture's resources (the motions "slide" of 60 frames and "lift" of 30, the model
// "mover"). The frames a set plays are read from the set and, on a model leaf, from the node
// the motion moves; reports from a recording message callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/math/sRandom.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/vlmMotionSet.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"

namespace motionsettest {
namespace {

using layoutgen::MotionSetInfo;
using layoutgen::MotionSetParams;

// One call of the trunk's message callback, with its fields in the order of recordReport's
// parameters, which the brace initialiser there relies on.
struct Report
{
    uint32_t kind;
    float time;
    intptr_t a;
    int32_t b;
};
// Global because the callback is a plain function with no argument leading back to the fixture.
// SetUp clears it for each test, and a test that counts reports per case has to clear it again
// itself.
std::vector<Report> g_reports;
void recordReport(uint32_t kind, float time, intptr_t a, int32_t b)
{
    g_reports.push_back({kind, time, a, b});
}

// x of "slide" (0 to 6 over 60 frames, flat tangents) at a frame.
float slideX(float frame)
{
    // Flat tangents at both ends make the curve 3t² - 2t³. At frame 30, t is 0.5, the factor is
    // 0.75 - 0.25 = 0.5 and x is 3; frames 0 and 60 give 0 and 6.
    const float t = frame / 60.0f;
    return 6.0f * (3.0f * t * t - 2.0f * t * t * t);
}

// ControlCallback takes a 32-bit integer, so a frame or a speed is handed over as the bits of the
// float. The memcpy reads them without breaking the aliasing rules.
int32_t floatBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Builds a whole layout (one trunk, one branch, one leaf, one module) for every start() and drives
// the module by hand through step(). Several sets can be started in one test; they share the model
// instance, the status objects and the report list.
class MotionSet : public moduletest::ModuleRig
{
protected:
    void SetUp() override
    {
        ModuleRig::SetUp();
        // One resource image serves every layout a test starts, so it has to outlive all the data
        // instances it gets attached to.
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::motionSetResources()));
        g_reports.clear();
        trunk.messageCallBack = &recordReport;
    }
    void TearDown() override
    {
        // The modules go first: they read the layouts and the model instance that the following
        // lines give up.
        modules.clear();
        if (model)
            model->Destroy();
        model = nullptr;
        leaf.object = nullptr;
        trunk.messageCallBack = nullptr;
        // The environment may be missing here, and a screen left installed must not be carried
        // past the end of the test.
        if (g_pEnv)
            g_pEnv->SetScreen(nullptr);
        // Moves the last layout in with the earlier ones, so that the loop below is the only place
        // that detaches and frees.
        keepCurrent();
        for (Kept& k : kept) {
            // Detached while both the resource image and the layout are still alive; the data
            // instance then goes before the layout image it was built on.
            k.data->DetachResource(0, 1);
            k.data.reset();
        }
        kept.clear();
        ModuleRig::TearDown();
    }

    // Layouts of earlier sets stay loaded until the end: their modules and the model instance
    // read them.
    struct Kept
    {
        std::unique_ptr<layoutgen::AlignedImage> layout;
        // Declared after the layout so that it is also destroyed before it when an entry goes as a
        // whole.
        std::unique_ptr<VlkDataInst> data;
    };
    std::vector<Kept> kept;
    void keepCurrent()
    {
        // Before the first start() there is nothing to keep. Afterwards both pointers are left
        // empty, ready for the next layout.
        if (data)
            kept.push_back({std::move(layout), std::move(data)});
    }

    _vlmMotionSet* start(const MotionSetParams& p, uint32_t kind = 0, int objects = 1,
                         uint32_t flags = 0, float end = -1.0f)
    {
        return start(layoutgen::motionSetBlock(p), kind, objects, flags, end);
    }
    // The set over the block on a leaf of that kind whose list 1 holds slide and lift (list 2,
    // the morphs, slide) and list 0 `objects` entries; a model leaf gets an instance of "mover".
    _vlmMotionSet* start(const layoutgen::ParamBlock& block, uint32_t kind = 0, int objects = 1,
                         uint32_t flags = 0, float end = -1.0f)
    {
        // Has to come before layout and data are assigned below: the assignment would free images
        // that modules of earlier starts still read.
        keepCurrent();
        layoutgen::LeafDesc leafDesc;
        leafDesc.kind = kind;
        // With objects at 0 the list stays empty, which the screen, light and camera tests use to
        // make the set work without a listed object.
        for (int i = 0; i < objects; ++i)
            leafDesc.lists[0].push_back(int32_t(layoutgen::kMOTION_SET_SLOT_MODEL));
        leafDesc.lists[1] = {int32_t(layoutgen::kMODULE_SLOT_MOTION),
                             int32_t(layoutgen::kMOTION_SET_SLOT_LIFT)};
        leafDesc.lists[2] = {int32_t(layoutgen::kMODULE_SLOT_MOTION)};
        layoutgen::MomListDesc list;
        list.listId = 1;
        // The window opens at local time 0. The default end of -1 does not close it: the
        // sequential test below runs 95 steps under it.
        list.moms = {layoutgen::paramMom(500, block, 0.0f, end, flags)};
        leafDesc.momLists = {list};
        layoutgen::BranchDesc branchDesc;
        branchDesc.leaves = {leafDesc};
        layoutgen::TrunkDesc trunkDesc;
        trunkDesc.branches = {branchDesc};
        layoutgen::VldDesc desc;
        desc.trunks = {trunkDesc};
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        // These checks are EXPECT and not ASSERT because a fatal assertion can only return from a
        // void function, and this one returns the module.
        EXPECT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        EXPECT_TRUE(data->SetCurrentTrunkData(0));
        EXPECT_TRUE(data->SetCurrentBranchData(0));
        EXPECT_TRUE(data->SetCurrentLeafData(0));
        EXPECT_TRUE(data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = kind;
        // The instance is made once per test, from the first model layout, and reused by later
        // starts. Its motion and frame therefore carry over from one set to the next, and the
        // layout it came from has to stay loaded.
        if (kind == 0 && !model) {
            auto* m = static_cast<OvModel*>(
                static_cast<OvContainer*>(data->GetResourcePtr(layoutgen::kMOTION_SET_SLOT_MODEL)));
            EXPECT_NE(m, nullptr);
            model = new OvObject3D(m, nullptr);
            leaf.object = model;
        }
        // Null when the set-up refuses the record, which the short record test depends on.
        return make<_vlmMotionSet>();
    }

    // One frame of a step: the calling window, then the local time.
    void step(_vlkMomBase* m, float dt = 1.0f, ZrMatrix* matrix = nullptr)
    {
        // The module gets a pointer to a copy, so whatever it does to the matrix reaches neither
        // the rig's identity nor the caller's matrix.
        ZrMatrix local = matrix ? *matrix : identity;
        m->_serverExec(&local, dt);
        // Time advances after the call, so the first step runs at local time 0 and the sixtieth at
        // 59, the time the first end report carries.
        m->_localTime += dt;
    }
    // The frames the set applies in n steps of 1 (each frame as applied, before advancing).
    std::vector<float> applied(_vlmMotionSet* m, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            step(m);
            // Without a model instance the module's own frame is the only one there is to read.
            out.push_back(model ? model->GetFrameMotion() : m->_frame);
        }
        return out;
    }
    float nodeX() const
    {
        ZrMatrix node;
        // A failed call leaves the matrix unwritten, so the return value is checked before the
        // element is used. Column 3 of a row holds that axis's translation.
        EXPECT_EQ(model->GetNodeMatrix(&node, 0), 1);
        return node.m[0][3];
    }
    float nodeY() const
    {
        ZrMatrix node;
        EXPECT_EQ(model->GetNodeMatrix(&node, 0), 1);
        return node.m[1][3];
    }

    OvObject3D* model = nullptr;
};

MotionSetParams twoMotions()
{
    MotionSetParams p;
    // Switches the reports on; the two user values come back unchanged as the last two arguments
    // of the callback, 11 and 22.
    p.report = 1;
    p.user[0] = 11;
    p.user[1] = 22;
    MotionSetInfo slide, lift;
    // The resource is an index into list 1 of the leaf: 0, the default, is slide and 1 is lift.
    lift.resource = 1;
    p.motions = {slide, lift};
    return p;
}

// Also pins down when an end is handled: in the step that applies the last frame, not in the one
// after it.
TEST_F(MotionSet, ASequentialListPlaysEachMotionThenFinishesHoldingTheLastFrame)
{
    _vlmMotionSet* m = start(twoMotions());
    ASSERT_NE(m, nullptr);
    // Slide's frames 0 to 59, one a step, moving bone 0 along x.
    for (int f = 0; f < 60; ++f) {
        step(m);
        // Fatal, so that a frame out of step stops the test at once and does not repeat the
        // failure for the rest of the motion.
        ASSERT_FLOAT_EQ(model->GetFrameMotion(), float(f)) << "step " << f;
        if (f == 0 || f == 30 || f == 59) {
            EXPECT_NEAR(nodeX(), slideX(float(f)), 1e-3f) << "frame " << f;
        }
    }
    ASSERT_EQ(g_reports.size(), 1u) << "slide's end";
    EXPECT_EQ(g_reports[0].kind, 3u);
    EXPECT_EQ(g_reports[0].a, 11);
    EXPECT_EQ(g_reports[0].b, 22);
    EXPECT_FLOAT_EQ(g_reports[0].time, 59.0f) << "the module's local time";
    // The index already names lift although slide's frame 59 is what the model shows; lift's frame
    // 0 follows in the next step.
    EXPECT_EQ(m->_index, 1u);
    // Lift's frames 0 to 29: bone 0 back at x 0, rising.
    for (int f = 0; f < 30; ++f) {
        step(m);
        ASSERT_FLOAT_EQ(model->GetFrameMotion(), float(f)) << "lift step " << f;
    }
    EXPECT_NEAR(nodeX(), 0.0f, 1e-4f);
    EXPECT_GT(nodeY(), 3.9f);
    EXPECT_TRUE(m->finished());
    EXPECT_EQ(g_reports.size(), 2u) << "lift's end";
    // Steps beyond the end must neither restart the list nor move the frame.
    for (int i = 0; i < 5; ++i)
        step(m);
    EXPECT_FLOAT_EQ(model->GetFrameMotion(), 29.0f) << "held where lift stopped";
}

// One repeat means two passes. The ends 3 and 2 are exclusive, so a pass is 0, 1, 2, 0, 1, ten
// steps make both passes and the eleventh holds frame 1. Each pass reports two ends, four in all.
TEST_F(MotionSet, RepeatsPlayTheListAgainAndARestartTakesTheNextEntry)
{
    MotionSetParams p = twoMotions();
    p.repeats = 1;
    p.motions[0].end = 3; // frames 0 to 2
    p.motions[1].end = 2; // 0, 1
    _vlmMotionSet* m = start(p);
    const std::vector<float> frames = applied(m, 11);
    EXPECT_EQ(frames, (std::vector<float>{0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 1}));
    EXPECT_TRUE(m->finished());
    EXPECT_EQ(g_reports.size(), 4u) << "every motion's end";

    MotionSetParams q = twoMotions();
    _vlmMotionSet* n = start(q);
    step(n);
    EXPECT_EQ(n->_index, 0u);
    // The restart resets the frame at once; the index is checked only after the next step, which
    // then plays the second entry.
    n->initializeState(0.0f);
    EXPECT_EQ(n->_frame, 0.0f);
    step(n);
    EXPECT_EQ(n->_index, 1u) << "a restart advances a sequential list";
}

// Going forwards the end is exclusive and the hold rests one frame before it: 2 to 4 plays 2, 3
// and holds 3. Going backwards the last pass comes to rest on the end itself: 3 to 1 plays 3, 2,
// loops once, then 3, 2, 1.
TEST_F(MotionSet, BackwardsLoopsHoldsAndLoopingFromTheMotionsStart)
{
    const struct
    {
        const char* name;
        // The initialisers start with the resource, the speed, the start, the end and the loops.
        // In the first case a speed of -20 gives 59, 39, 19, and the step to -1 is stopped at 0.
        MotionSetInfo info;
        int steps;
        std::vector<float> frames;
        size_t reports;
    } cases[] = {
        // Negative start and end: from slide's last frame minus 1 down to 0.
        {"backwards whole", {0, -20, -1, -1, 0}, 4, {59, 39, 19, 0}, 0},
        {"forwards range looped twice", {0, 1, 2, 4, 2}, 7, {2, 3, 2, 3, 2, 3, 3}, 2},
        {"loop from the motion's start",
         {0, 1, 2, 4, 1, 0, 0, 0, 0, 0, 1},
         6,
         {2, 3, 0, 1, 2, 3},
         1},
        {"loop hold of 2", {0, 1, 2, 4, 1, 0, 0, 0, 2}, 7, {2, 3, 3, 3, 2, 3, 3}, 1},
        {"end hold of 2", {0, 1, 2, 4, 0, 0, 0, 0, 0, 2}, 5, {2, 3, 3, 3, 3}, 0},
        {"backwards range looped", {0, -1, 3, 1, 1}, 5, {3, 2, 3, 2, 1}, 1},
    };
    // A loop hold of 2 shows the last frame for two more steps before jumping back, so 2, 3
    // becomes 2, 3, 3, 3. Looping from the motion's start makes the second pass begin at 0
    // although the range starts at 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionSetParams p;
        p.report = 1;
        p.repeats = -1;
        p.mode = 2; // holds the end: the reports counted are loop ends only
        p.motions = {c.info};
        // The list is shared by the cases, and each count has to start from zero.
        g_reports.clear();
        _vlmMotionSet* m = start(p);
        EXPECT_EQ(applied(m, c.steps), c.frames);
        EXPECT_EQ(g_reports.size(), c.reports);
    }
}

// Both entries get the same range, so the expected frames hold whichever one is picked: 0, 1, 2,
// one loop, 0, 1, 2, then 2 for as long as the set runs. The end hold of 1 does not release it.
TEST_F(MotionSet, RandomOnceHoldsItsMotionsEndForGoodWithoutAReport)
{
    MotionSetParams p = twoMotions();
    p.mode = 2;
    p.source = 2;
    p.motions[0].end = 3;
    p.motions[0].loops = 1;
    p.motions[0].endHold = 1;
    p.motions[1] = p.motions[0];
    _vlmMotionSet* m = start(p);
    // The generator is seeded, read once for the expected pick and seeded again, so that the set
    // draws the same number. This works because the set was made before the seeding and picks in
    // its first step.
    _sRandom::initRandMT(5489);
    const uint32_t expected = _sRandom::getRandMT_U32() % 2;
    _sRandom::initRandMT(5489);
    const std::vector<float> frames = applied(m, 12);
    EXPECT_EQ(m->_index, expected);
    EXPECT_EQ(frames, (std::vector<float>{0, 1, 2, 0, 1, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(g_reports.size(), 1u) << "the loop end only";
    EXPECT_FALSE(m->finished());
}

// A range of 5 frames ends 5 times in 25 steps, and the count of -1 must not be decremented on the
// way.
TEST_F(MotionSet, EndlessLoopsReportEveryLoopEnd)
{
    MotionSetParams p;
    p.report = 1;
    MotionSetInfo info;
    info.end = 5;
    info.loops = -1;
    p.motions = {info};
    _vlmMotionSet* m = start(p);
    applied(m, 25);
    EXPECT_EQ(g_reports.size(), 5u);
    EXPECT_EQ(m->_loopsLeft, -1);
}

// The pick depends on the clock and the leaf's make index alone, so it can be recomputed here
// without seeding anything.
TEST_F(MotionSet, RandomPicksFollowTheirSources)
{
    for (uint32_t source : {0u, 1u}) {
        SCOPED_TRACE(source);
        MotionSetParams p = twoMotions();
        p.mode = 1;
        p.source = source;
        branch.time = 37.9f;
        leaf.makeIndex = 3;
        _vlmMotionSet* m = start(p);
        m->_localTime = 12.5f;
        step(m);
        // Source 0 takes the module's local time and source 1 the branch's time, both cut to whole
        // numbers: 12.5 gives 12 and 37.9 gives 37. The make index 3 is added before the hash, and
        // the low byte modulo 2 selects the entry.
        const uint32_t n = source == 0 ? 12u : 37u;
        EXPECT_EQ(m->_index, (uint32_t(_vlkGetEasyRndInteger(n + 3)) & 255u) % 2u);
        leaf.makeIndex = 0;
        branch.time = 0.0f;
    }
    MotionSetParams q = twoMotions();
    q.mode = 1;
    q.source = 9; // no source: the index stays
    _vlmMotionSet* k = start(q);
    step(k);
    EXPECT_EQ(k->_index, 0u);
}

// Slide spans 60 frames, so a clock of 250 is four whole spans and 10: more than the 3 loops,
// which parks it on frame 59 with none left. A clock of 130 is two spans and 10, leaving frame 10
// and one loop.
TEST_F(MotionSet, ElapsedLoopsOfTheTimeBaseParkAMotionAtItsRestFrame)
{
    const struct
    {
        const char* name;
        float clock;
        int32_t loops;
        float frame;
        int32_t loopsLeft;
    } cases[] = {
        {"more spans than loops", 250.0f, 3, 59.0f, 0},
        {"fewer spans", 130.0f, 3, 10.0f, 1},
        {"endless loops keep their count", 130.0f, -1, 10.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionSetParams p;
        MotionSetInfo info;
        info.loops = c.loops;
        info.timeBase = 1;
        info.countElapsed = 1;
        p.motions = {info};
        branch.time = c.clock;
        _vlmMotionSet* m = start(p);
        // Called directly and not through step(), so that the checks read the frame and loop count
        // the entry was given.
        m->ExecCalling1st(&identity, 1.0f);
        EXPECT_FLOAT_EQ(m->_frame, c.frame);
        EXPECT_EQ(m->_loopsLeft, c.loopsLeft);
    }
    // A span of 0 (start and end both 5) takes no phase and no elapsed loops.
    MotionSetParams zero;
    // The phase is the remainder of the clock by the span, which has no usable value for a span of
    // 0.
    MotionSetInfo still;
    still.start = still.end = 5;
    still.loops = 2;
    still.timeBase = 1;
    still.countElapsed = 1;
    zero.motions = {still};
    branch.time = 250.0f;
    _vlmMotionSet* z = start(zero);
    z->ExecCalling1st(&identity, 1.0f);
    EXPECT_FLOAT_EQ(z->_frame, 5.0f);
    EXPECT_EQ(z->_loopsLeft, 2);
    branch.time = 0.0f;
}

// The first argument chooses what is set: 0 the list entry, 1 the frame, 2 the speed. Entries are
// plain integers, the other two are float bits.
TEST_F(MotionSet, ControlCallsSetTheFrameSpeedOrEntry)
{
    _vlmMotionSet* m = start(twoMotions());
    m->ControlCallback(0, 1);
    EXPECT_EQ(m->_index, 0u) << "ignored before the first selection";
    step(m);
    m->ControlCallback(1, floatBits(10.0f));
    EXPECT_FLOAT_EQ(m->_frame, 10.0f);
    m->ControlCallback(1, floatBits(std::nanf("")));
    EXPECT_FLOAT_EQ(m->_frame, 10.0f) << "not a frame";
    m->ControlCallback(2, floatBits(-2.0f));
    EXPECT_TRUE(m->backwards());
    EXPECT_FLOAT_EQ(m->_speed, -2.0f);
    m->ControlCallback(2, floatBits(INFINITY));
    EXPECT_FLOAT_EQ(m->_speed, -2.0f) << "not a speed";
    m->ControlCallback(0, 2);
    EXPECT_EQ(m->_index, 0u) << "outside the list";
    m->ControlCallback(0, 1);
    EXPECT_EQ(m->_index, 1u);
    EXPECT_FLOAT_EQ(m->_frame, 0.0f);
    // Selecting an entry brings in its own speed, so the -2 set above does not carry over to lift.
    EXPECT_FALSE(m->backwards());
    step(m);
    // The model is given the new motion in the step after the selection.
    EXPECT_EQ(model->GetMotion(), static_cast<OvMotion*>(static_cast<OvContainer*>(
                                      data->GetResourcePtr(layoutgen::kMOTION_SET_SLOT_LIFT))))
        << "lift plays";
}

// Separates the two ways of being disabled: an empty list is disabled for good, while an entry
// that could not be resolved is tried again after a restart.
TEST_F(MotionSet, NothingToPlayDisablesTheSet)
{
    MotionSetParams empty;
    _vlmMotionSet* e = start(empty);
    ASSERT_NE(e, nullptr);
    step(e);
    EXPECT_TRUE(e->disabled());
    EXPECT_EQ(model->GetMotion(), nullptr) << "the leaf is never touched";
    e->initializeState(0.0f);
    EXPECT_TRUE(e->disabled()) << "an empty list stays disabled after a restart";

    MotionSetParams beyond = twoMotions();
    // List 1 has two entries, 0 and 1, so 2 is the first index beyond it.
    beyond.motions[0].resource = 2;
    _vlmMotionSet* b = start(beyond);
    step(b);
    EXPECT_TRUE(b->disabled());
    b->initializeState(0.0f);
    EXPECT_FALSE(b->disabled()) << "a restart clears it";

    _vlmMotionSet* q = start(twoMotions(), _vlkLeafStatus::kKIND_QUAD);
    step(q);
    EXPECT_TRUE(q->disabled()) << "a textured quad leaf";

    // Only three values are written, too few for the set's record.
    layoutgen::ParamBlock shortRecord;
    shortRecord.u(0).s(0).u(0);
    EXPECT_EQ(start(shortRecord), nullptr) << "a short record is refused at set-up";
}

// Near the top of the float range one addition is enough to overflow: 3e38 + 3e38 is beyond the
// largest float and becomes infinity, which would then spread into the model's frame.
TEST_F(MotionSet, HugeAndNotANumberFramesKeepTheFrameANumber)
{
    const struct
    {
        const char* name;
        MotionSetInfo info;
    } cases[] = {
        {"huge start, speed and loop", {0, 3e38f, 3e38f, 1e30f, -1}},
        {"ends a float range apart", {0, -3e38f, 3e38f, 0, -1, 0, 1, 1}},
        {"not a number",
         {0, std::nanf(""), std::nanf(""), std::nanf(""), 2, 0, 0, 0, std::nanf(""),
          std::nanf("")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionSetParams p;
        p.motions = {c.info};
        branch.time = 3e38f;
        _vlmMotionSet* m = start(p);
        for (int i = 0; i < 6; ++i) {
            step(m);
            ASSERT_TRUE(std::isfinite(m->_frame)) << "step " << i;
            ASSERT_TRUE(std::isfinite(model->GetFrameMotion()));
        }
    }
    branch.time = 0.0f;
}

// With an end of 2 the first motion plays frames 0 and 1, and the link begins in the step that
// shows frame 1. A duration of 4 is then used up by four steps of 1.
TEST_F(MotionSet, ALinkRunsForItsDurationFromTheSecondMotionOn)
{
    MotionSetParams p = twoMotions();
    p.link = 1;
    p.linkDuration = 4.0f;
    p.motions[0].end = 2;
    _vlmMotionSet* m = start(p);
    step(m);
    EXPECT_FALSE(m->linking()) << "the first motion starts without a link";
    step(m);
    EXPECT_TRUE(m->linking());
    int frames = 0;
    // The bound of 10 makes a link that never ends fail the count below instead of hanging the
    // test.
    while (m->linking() && frames < 10) {
        step(m);
        ++frames;
    }
    EXPECT_EQ(frames, 4);

    MotionSetParams instant = twoMotions();
    instant.link = 1;
    instant.linkDuration = 0.0f;
    instant.motions[0].end = 1;
    _vlmMotionSet* n = start(instant);
    step(n);
    // A time step of 0 against a duration of 0 is the 0 / 0 case.
    step(n, 0.0f);
    EXPECT_FALSE(std::isnan(n->_linkTime)) << "a duration of 0 gives no NaN";
}

TEST_F(MotionSet, AScreenLeafInstallsItsOwnScreenUntilItsWindowEnds)
{
    // Camera, screen and light motions have no frames of their own (M = 0): the range is given.
    MotionSetParams p = twoMotions();
    p.motions[0].end = 100;
    // Window 0 to 5, after calls on (flag bit 0).
    _vlmMotionSet* m = start(p, _vlmMotionSet::kLEAF_SCREEN, 0, 1, 5.0f);
    step(m);
    ASSERT_NE(g_pEnv->GetScreen(), nullptr);
    EXPECT_EQ(g_pEnv->GetScreen(), m->_screen);
    EXPECT_TRUE(m->ownsObject());
    // Seven steps in all: the last runs at local time 6, past the window's end at 5.
    for (int i = 0; i < 6; ++i)
        step(m);
    EXPECT_EQ(g_pEnv->GetScreen(), nullptr) << "released after the window";
    EXPECT_TRUE(m->finished());
    EXPECT_FALSE(m->ownsObject());

    // An entry of list 0 names no screen resource: nothing is installed.
    _vlmMotionSet* listed = start(p, _vlmMotionSet::kLEAF_SCREEN, 1);
    step(listed);
    EXPECT_EQ(g_pEnv->GetScreen(), nullptr);

    // A screen already current stays; the destructor clears only its own.
    _vlmMotionSet* own = start(p, _vlmMotionSet::kLEAF_SCREEN, 0);
    step(own);
    ASSERT_NE(g_pEnv->GetScreen(), nullptr);
    _vlmMotionSet* second = start(p, _vlmMotionSet::kLEAF_SCREEN, 0);
    step(second);
    EXPECT_EQ(g_pEnv->GetScreen(), own->_screen);
    // Destroys both sets. The second never installed a screen; the first takes its own out.
    modules.clear();
    EXPECT_EQ(g_pEnv->GetScreen(), nullptr);
}

TEST_F(MotionSet, ItsScreenStaysInTheEnvironmentItWentInto)
{
    _sSceneManager other;
    ASSERT_TRUE(other.initialize(kManagerId + 1));
    // Created without becoming current: g_pEnv still points to the first environment afterwards,
    // and setCurrent is needed to switch.
    OvEnv::createOvEnv(&other, false, 1);
    OvEnv* first = g_pEnv;
    OvEnv* second = OvEnv::get(kManagerId + 1);
    ASSERT_NE(second, nullptr);
    MotionSetParams p = twoMotions();
    p.motions[0].end = 100;
    _vlmMotionSet* m = start(p, _vlmMotionSet::kLEAF_SCREEN, 0);
    step(m);
    ASSERT_EQ(first->GetScreen(), m->_screen);
    OvEnv::setCurrent(kManagerId + 1);
    ASSERT_EQ(g_pEnv, second);
    // The set already has its screen in the first environment, so a step under another one must
    // not install it again.
    step(m);
    EXPECT_EQ(second->GetScreen(), nullptr) << "not installed in a second environment";
    OvEnv::setCurrent(kManagerId);
    modules.clear();
    EXPECT_EQ(first->GetScreen(), nullptr) << "cleared where it was installed";
    // Environments end before the manager the second one was created on.
    OvEnv::TerminateOvEnv();
    other.terminate();
    // The fixture gets a current environment back before its tear-down runs.
    OvEnv::createOvEnv(&manager, true, 0);
}

TEST_F(MotionSet, ALightLeafTakesItsLightIndexAndADefaultLight)
{
    MotionSetParams p = twoMotions();
    p.motions[0].kindValue = 3;
    p.motions[0].end = 2;
    p.motions[1].kindValue = 5;
    _vlmMotionSet* m = start(p, _vlmMotionSet::kLEAF_LIGHT, 0);
    step(m);
    EXPECT_EQ(m->_lightIndex, 3);
    ASSERT_NE(m->_light, nullptr);
    EXPECT_TRUE(m->ownsObject());
    for (int i = 0; i < 3; ++i)
        step(m);
    EXPECT_EQ(m->_index, 1u);
    // The second entry asks for 5, but the index is taken from the first entry that plays and then
    // stays.
    EXPECT_EQ(m->_lightIndex, 3) << "kept once taken";
}

// The values 0 and 1 shift eye and target by the matrix, here 3 in x; with 2 the camera stays
// where it was.
TEST_F(MotionSet, ACameraLeafMovesTheCurrentCameraByTheLeafsMatrix)
{
    OvCamera* current = g_pEnv->GetCurrentCamera();
    ASSERT_NE(current, nullptr);
    for (int32_t kindValue : {0, 1, 2}) {
        SCOPED_TRACE(kindValue);
        TzVector eye = {0, 0, 10, 0}, target = {0, 0, 0, 0};
        // Each case moves the same current camera, so eye and target are put back first.
        current->SetPosition(&eye);
        current->SetTarget(&target);
        MotionSetParams p = twoMotions();
        p.motions[0].kindValue = kindValue;
        _vlmMotionSet* m = start(p, _vlmMotionSet::kLEAF_CAMERA, 0);
        ZrMatrix moved = identity;
        moved.m[0][3] = 3.0f;
        step(m, 1.0f, &moved);
        TzVector e, t;
        current->GetPosition(&e);
        current->GetTarget(&t);
        const float dx = kindValue < 2 ? 3.0f : 0.0f;
        EXPECT_NEAR(e.x, dx, 1e-4f);
        EXPECT_NEAR(e.z, 10.0f, 1e-4f);
        EXPECT_NEAR(t.x, dx, 1e-4f);
    }
}

TEST_F(MotionSet, TheLibraryMakesTheSetAndRefusesAShortRecord)
{
    uint32_t count = 0;
    const VlkMomentumTableRow* rows = VlkGetLibraryMomentumTable(&count);
    bool listed = false;
    // The table has to pair id 500, the one start() writes into its layouts, with this set-up
    // function.
    for (uint32_t i = 0; i < count; ++i)
        listed = listed || (rows[i].id == 500 && rows[i].setUp == &_vlmMotionSet::SetUp);
    EXPECT_TRUE(listed);
    EXPECT_NE(start(twoMotions()), nullptr);
}

} // namespace
} // namespace motionsettest
