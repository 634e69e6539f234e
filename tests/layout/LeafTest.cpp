// The leaf over records of the writer's layouts, headless: life times from the engine's generator,
// the module chain and its failures, the steps the modules get, the exec step's world matrix
// (rotation, detaching, module-list matrix), colours and rectangles reset every exec, the post
// step's clocks and the end of life, the clip tests against a camera, the draw step's attribute
// word and the textured-quad batch, module-list switches, restart, the control word and the own
// resources of each kind, with bad choices and slots skipped.

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenResource.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Named rather than anonymous: unity batches put other tests' helpers beside these.
namespace leaftest {

using layoutgen::MomHook;

// A loaded layout in word-aligned memory, its data instance, a registry with the test modules and
// the status records a branch would hand its leaves.
struct Play
{
    // The trunk record is given the addresses of this object's own data instance and registry, and
    // the branch record the address of the trunk. A Play therefore has to stay where it was built:
    // moving it would leave those pointers aimed at the old object.
    explicit Play(const layoutgen::VldDesc& desc)
    {
        const layoutgen::Bytes bytes = layoutgen::writeVld(desc);
        // The byte count is rounded up to whole words, so 10 bytes take 3 words. The zero fill
        // gives the bytes after the end a defined value.
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // The size handed on is the real byte count, not the padded one, so the loader never takes
        // the padding for content.
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), bytes.size(),
                                             false);
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(layoutgen::registerTestModules(&server));
        trunk.dataInst = data.get();
        trunk.momServer = &server;
        // With both steps at 1 a leaf's clock counts frames. Tests that must tell the frame step
        // from the base step give them different values after construction.
        trunk.frameStep = 1.0f;
        trunk.baseStep = 1.0f;
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        select();
    }

    // Leaf control `leaf` of branch 0, as the branch selects it before each step.
    bool select(uint32_t leaf = 0)
    {
        // The order matters: selecting a branch drops the leaf control selected before, so the
        // leaf comes second. The leaf is not tried when the branch fails.
        return data->SetCurrentBranchData(0) && data->SetCurrentLeafData(leaf);
    }
    // Points into the loaded layout, so tests change a leaf's settings by writing through it.
    // Values that are read at construction, such as the life range, must be written before make().
    // The pointer is null while no leaf control is selected.
    _vldLeafControl* control() const { return data->_pCurrentLeaf; }

    // The leaf takes the control that is current in the data instance at the moment of
    // construction, which is why the selection comes first. It keeps pointers to trunk and branch,
    // so it must be destroyed before this Play; the tests get that by declaring the leaf after it.
    std::unique_ptr<_vlkLeaf> make(const _vlkLeafSetup& setup = {})
    {
        select(setup.leafControlIndex);
        return std::make_unique<_vlkLeaf>(&trunk, &branch, setup);
    }

    // One frame of the three steps.
    void frame(_vlkLeaf& leaf, const ZrMatrix* parent = nullptr)
    {
        // The data instance has a single current leaf control that several leaves share, so it is
        // set again for this leaf before the steps run.
        select(leaf.status.leafControlIndex);
        leaf.ServerExec(parent);
        // The clocks advance between exec and draw. In the second frame a module's exec therefore
        // sees the local time of one finished post step.
        leaf.ServerPostExec();
        leaf.ServerDraw();
    }

    // Declared before data, and so destroyed after it, because the data instance was built over
    // this memory.
    std::vector<uint32_t> words;
    std::unique_ptr<VlkDataInst> data;
    VlkMomServer server;
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
};

// The defaults describe a plain list: with matrix mode 0, switching to the list makes no
// module-list matrix.
layoutgen::MomListDesc listOf(int32_t id, std::vector<layoutgen::MomDesc> moms,
                              uint32_t matrixMode = 0, uint32_t keepRotation = 0)
{
    layoutgen::MomListDesc list;
    list.listId = id;
    list.matrixMode = matrixMode;
    list.keepRotation = keepRotation;
    list.moms = std::move(moms);
    return list;
}

layoutgen::LeafDesc leafOf(uint32_t kind, std::vector<layoutgen::MomListDesc> lists)
{
    layoutgen::LeafDesc leaf;
    leaf.kind = kind;
    leaf.momLists = std::move(lists);
    return leaf;
}

// Puts the leaves into one branch of one trunk, so branch 0, the one Play::select() uses, holds
// the whole set and a leaf's index is its place in the vector.
layoutgen::VldDesc layoutOf(std::vector<layoutgen::LeafDesc> leaves)
{
    layoutgen::BranchDesc branch;
    branch.leaves = std::move(leaves);
    layoutgen::TrunkDesc trunk;
    trunk.branches.push_back(branch);
    layoutgen::VldDesc desc;
    desc.trunks.push_back(trunk);
    return desc;
}

// The single list gets id 1. Tests that switch lists by id or select a module record rely on that
// number.
layoutgen::VldDesc oneLeaf(uint32_t kind, std::vector<layoutgen::MomDesc> moms)
{
    return layoutOf({leafOf(kind, {listOf(1, std::move(moms))})});
}

// Builds a module that logs its hook calls, which is how the tests see what a leaf did. Without
// draws the module lacks the draw bit and its Draw hook is not called.
layoutgen::MomDesc recording(int32_t controlId, bool draws = false, uint32_t flags = 0)
{
    return layoutgen::recordingMomDesc(controlId, draws, 0.0f, -1.0f, flags);
}

ZrMatrix translation(float x, float y, float z)
{
    // The matrix has to be initialised before the translation is applied to it. The x, y and z
    // positions are then found in m[0][3], m[1][3] and m[2][3].
    ZrMatrix m;
    ZrMatrixInit(&m);
    ZrMatrixTranslateXYZ(&m, x, y, z);
    return m;
}

// A negative controlId matches modules of any id. The returned pointers aim into the shared call
// log, so they have to be used before the log is cleared. The order is the order of the calls,
// which the tests of chain order depend on.
std::vector<const layoutgen::MomCall*> callsOf(MomHook hook, int32_t controlId = -1)
{
    std::vector<const layoutgen::MomCall*> calls;
    for (const layoutgen::MomCall& c : layoutgen::recordedCalls())
        if (c.hook == hook && (controlId < 0 || c.controlId == controlId))
            calls.push_back(&c);
    return calls;
}

// Walks the chain by its links from the first module, so the result shows both the members and
// their order. A failed leaf has no chain and gives an empty vector.
std::vector<int32_t> chainIds(const _vlkLeaf& leaf)
{
    std::vector<int32_t> ids;
    for (const _vlkMomBase* m = leaf.status.momChain; m != nullptr; m = m->_pNext)
        ids.push_back(m->_pMomData->controlId);
    return ids;
}

// The random generator, the call log and the matrix stack are global. They are put into a known
// state before a test, so that its result does not depend on the tests that ran earlier.
class Leaf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _sRandom::initRandMT(5489);
        layoutgen::recordedCalls().clear();
        _sMatrixStack::initialize();
    }
    void TearDown() override { layoutgen::recordedCalls().clear(); }
};

// A default environment over a scene manager whose camera looks from (0, 0, 10) at the origin.
class LeafEnv : public Leaf
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the container list, then the manager with its camera,
        // since the environment made last is built over them. A failed ASSERT in here keeps the
        // test body from running.
        Leaf::SetUp();
        OvContainer::Init(16);
        ASSERT_TRUE(manager.initialize(7));
        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.vTarget = {0.0f, 0.0f, 0.0f};
        camera.vUp = {0.0f, 1.0f, 0.0f};
        // The eye, target and up vectors are inputs only; this call derives the view from them and
        // has to follow a change to them.
        camera.setLookAt();
        manager.attachCamera(&camera);
        OvEnv::createOvEnv(&manager, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
        ASSERT_NE(g_pEnv->GetCurrentCamera(), nullptr);
    }
    void TearDown() override
    {
        // The environment was made over the manager, so it is ended before the manager. The
        // members themselves live on until this function has returned.
        OvContainer::Terminate();
        OvEnv::TerminateOvEnv();
        manager.terminate();
        // Tests here set a current matrix of their own, which must not reach the next test.
        _sMatrixStack::initialize();
        Leaf::TearDown();
    }

    _sSceneManager manager;
    _sCamera camera;
};

// The writer's basic resources attached to the layout, over two scene managers with their
// environments (camera groups 1 and 2), scene databases read only.
class LeafResources : public Leaf
{
protected:
    // Two different ids, so that a test can tell from the current environment's index which of the
    // two managers a leaf has switched to.
    static constexpr uint32_t kMainId = 7;
    static constexpr uint32_t kOtherId = 9;
    // Slots of the basic resources.
    enum : int32_t { kMODEL, kTEXTURE, kMOTION, kFONT, kCAMERA_1, kCAMERA_2 };

    void SetUp() override
    {
        Leaf::SetUp();
        // The window size, the read-only switch and the thread pool pointer changed below are
        // process-wide. The old sizes and the old pool are kept in members so that TearDown can
        // put them back.
        windowX = _sSystem::ulWindowSizeX;
        windowY = _sSystem::ulWindowSizeY;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        OvContainer::Init(64);
        ASSERT_TRUE(main.initialize(kMainId));
        ASSERT_TRUE(other.initialize(kOtherId));
        camera.vEye = {0, 0, 10};
        camera.vTarget = {0, 0, 0};
        camera.setLookAt();
        main.attachCamera(&camera);
        OvEnv::createOvEnv(&main, true, 1);
        OvEnv::createOvEnv(&other, false, 2);
        VlkDataInst::_bDeserializeOnly = true;
        pool = _sSystem::pThreadPool;
        _sSystem::pThreadPool = nullptr;
        // The resource bytes go into a word-aligned buffer of the fixture. It outlives the Play
        // objects, which are locals of the test body and get a pointer into it from attach().
        const layoutgen::Bytes bytes = layoutgen::writeVlr(layoutgen::basicVlr());
        vlrSize = bytes.size();
        vlr.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(vlr.data(), bytes.data(), bytes.size());
    }

    void TearDown() override
    {
        // The pool and the switch are restored first, then the scene databases and containers go,
        // then the environments, and the managers the environments were built over come last.
        _sSystem::pThreadPool = pool;
        VlkDataInst::_bDeserializeOnly = false;
        // The map is a pointer that can be null, so it is tested before it is emptied.
        if (OvEnv::g_pSceneDatabaseMap)
            OvEnv::g_pSceneDatabaseMap->clear();
        OvContainer::DeleteAll();
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        main.terminate();
        other.terminate();
        _sSystem::ulWindowSizeX = windowX;
        _sSystem::ulWindowSizeY = windowY;
        Leaf::TearDown();
    }

    void attach(Play& p)
    {
        // A fatal failure in this helper leaves only the helper, not the calling test. The six
        // resources expected below match the six slots of the enum, whose values are used as slot
        // numbers.
        ASSERT_EQ(p.data->AttachResource(reinterpret_cast<ZrChunk*>(vlr.data()), vlrSize, 0), 1u);
        ASSERT_EQ(p.data->GetResourceNum(), 6u);
        // Puts the selection back on leaf control 0, which the test goes on to use through
        // control().
        p.select();
    }

    // Declared before the managers, so it is constructed before them and destroyed after them.
    scenedbtest::SceneTableScope sceneTable;
    _sSceneManager main;
    _sSceneManager other;
    _sCamera camera;
    std::vector<uint32_t> vlr;
    size_t vlrSize = 0;
    uint32_t windowX = 0, windowY = 0;
    dravik::ThreadPool* pool = nullptr;
};

// ---- Life time -------------------------------------------------------------------------------

TEST_F(Leaf, LifeTimeIsDrawnFromTheControlRange)
{
    // The two draws the leaf takes from the seeded generator.
    _sRandom::initRandMT(5489);
    // The expected life times are worked out from these values. The first draw decides the sign
    // and the second the size: for 2 to 4 the span is 4 - 2 + 1 = 3, and a second draw of 0.5
    // gives 2 + floor(1.5) = 3.
    const float u1 = _sRandom::getRandMT_F32();
    const float u2 = _sRandom::getRandMT_F32();
    const float third = _sRandom::getRandMT_F32();
    // The sign is plus only when span times the first draw is above zero. A first draw of exactly
    // 0 would turn the expectations below around.
    ASSERT_GT(u1, 0.0f);
    struct Row
    {
        const char* name;
        float lo, hi;
        float expected;
        // Checked through the value that follows construction: it is the first of the sequence
        // when nothing was drawn and the third when two were. A leaf that draws needlessly would
        // shift the random numbers of everything after it.
        int draws; // taken from the generator
    };
    const Row rows[] = {
        {"negative minimum: endless", -1.0f, 5.0f, -1.0f, 0},
        {"negative maximum: exactly the minimum", 2.0f, -1.0f, 2.0f, 0},
        {"2 to 4", 2.0f, 4.0f, 2.0f + std::floor(3.0f * u2), 2},
        {"equal ends", 3.0f, 3.0f, 3.0f + std::floor(1.0f * u2), 2},
        {"maximum below minimum: span <= 0 subtracts", 10.0f, 5.0f,
         10.0f - std::floor(std::fabs(-4.0f * u2)), 2},
        {"zero", 0.0f, -1.0f, 0.0f, 0},
    };
    for (const Row& r : rows) {
        Play p(oneLeaf(7, {}));
        // The range must be in the control before make(), because the life time is settled during
        // construction. For 10 and 5 the span is 5 - 10 + 1 = -4, so a second draw of 0.5 gives 10
        // - floor(2) = 8.
        p.control()->lifeMin = r.lo;
        p.control()->lifeMax = r.hi;
        // Seeded again right before the leaf is made, so that its draws begin with u1.
        _sRandom::initRandMT(5489);
        auto leaf = p.make();
        EXPECT_FALSE(leaf->IsFailed()) << r.name;
        EXPECT_FLOAT_EQ(leaf->status.lifeTime, r.expected) << r.name;
        const float next = _sRandom::getRandMT_F32();
        EXPECT_EQ(next, r.draws == 0 ? u1 : third) << r.name << ": draws taken";
    }
    // With both ends counted in, the result for 2 to 4 may be 2, 3 or 4 but nothing outside.
    const float lo = 2.0f + std::floor(3.0f * u2);
    EXPECT_TRUE(lo >= 2.0f && lo <= 4.0f);
}

TEST_F(Leaf, APositiveLifeTimeFinishesTheLeafAndZeroNever)
{
    struct Row
    {
        const char* name;
        float life, step;
        // The leaf ends in the first frame whose clock reaches the life time. For 2.5 by 1 the
        // clock reads 1, 2, 3 and ends at 3; for 3 by 1.5 it reads 1.5, 3.0, and being equal is
        // enough.
        int finishedAfter; // frames; 0: never within 10
    };
    const Row rows[] = {
        {"3 by 1", 3.0f, 1.0f, 3},   {"2.5 by 1", 2.5f, 1.0f, 3},
        {"3 by 1.5", 3.0f, 1.5f, 2}, {"life 0 never ends", 0.0f, 1.0f, 0},
        {"endless", -1.0f, 1.0f, 0},
    };
    for (const Row& r : rows) {
        Play p(oneLeaf(7, {recording(1)}));
        p.control()->lifeMin = r.life;
        // A negative maximum makes the life time exactly the minimum, which keeps the random
        // generator out of this test.
        p.control()->lifeMax = -1.0f;
        p.trunk.frameStep = r.step;
        auto leaf = p.make();
        int finished = 0;
        for (int f = 1; f <= 10 && finished == 0; ++f) {
            p.frame(*leaf);
            if (leaf->IsFinished())
                finished = f;
        }
        EXPECT_EQ(finished, r.finishedAfter) << r.name;
        if (finished != 0) {
            // A finished leaf takes no more steps.
            const size_t calls = layoutgen::recordedCalls().size();
            const float time = leaf->status.time;
            p.frame(*leaf);
            EXPECT_EQ(layoutgen::recordedCalls().size(), calls) << r.name;
            EXPECT_EQ(leaf->status.time, time) << r.name;
        }
    }
}

// ---- Construction and the module chain -------------------------------------------------------

TEST_F(Leaf, ConstructionTakesTheSetupAndTheControl)
{
    Play p(oneLeaf(7, {recording(1)}));
    _vlkLeafSetup setup;
    // 0x10005 cut to 16 bits leaves 5, the count expected below.
    setup.makeNum = 0x10005; // only the low 16 bits are kept
    setup.makeIndex = 3;
    auto leaf = p.make(setup);
    const _vlkLeafStatus& s = leaf->status;
    EXPECT_EQ(s.makeCount, 5);
    EXPECT_EQ(s.makeIndex, 3);
    EXPECT_EQ(s.leafControlIndex, 0u);
    EXPECT_EQ(s.leafControl, p.control());
    EXPECT_EQ(s.kind, 7u);
    EXPECT_EQ(s.resource, &p.control()->list[0]);
    // A new leaf starts with this bit set, so its first frame runs without the clip tests; there
    // is no earlier world position of its own to test yet.
    EXPECT_EQ(s.controlFlags, _vlkLeafStatus::kCONTROL_SKIP_CLIP);
    // The chain of the first list is already built at this point, but the id stays -1 until a
    // switch to a list succeeds.
    EXPECT_EQ(s.momlistId, -1);
    EXPECT_EQ(s.reserved, -1);
    EXPECT_EQ(s.color.a, 1.0f);
    EXPECT_EQ(s.subColor.r, 0.0f);
    EXPECT_EQ(s.uvRect[2], 1.0f);
    EXPECT_EQ(s.trunkStatus, &p.trunk);
    EXPECT_EQ(s.branchStatus, &p.branch);
    EXPECT_EQ(s.dataInst, p.data.get());
    EXPECT_EQ(s.mlsMatrix, nullptr);
    EXPECT_EQ(leaf->_state, 0u);
}

TEST_F(Leaf, TheChainFollowsTheListOrFailsWhole)
{
    const uint32_t shortMoving = layoutgen::kMOVING_MOM_ID;
    struct Row
    {
        const char* name;
        std::vector<layoutgen::MomDesc> moms;
        bool failed;
        std::vector<int32_t> chain;
        // Counts only modules that were built before the failing one. With the short block second
        // of three, module 1 is deleted and module 3 was never made, so the count is 1.
        int destroyed; // recording modules deleted by the failure
    };
    layoutgen::MomDesc unknown = recording(9);
    // An id the test registry does not know, so no module can be made for this entry.
    unknown.typeId = 2999;
    layoutgen::MomDesc refusing = recording(9);
    refusing.typeId = layoutgen::kREFUSING_MOM_ID;
    layoutgen::MomDesc tooShort = recording(9);
    tooShort.typeId = shortMoving; // a recording block is shorter than the moving module needs
    const Row rows[] = {
        {"three in list order", {recording(1), recording(2), recording(3)}, false, {1, 2, 3}, 0},
        {"empty list", {}, false, {}, 0},
        {"unknown id after two", {recording(1), recording(2), unknown}, true, {}, 2},
        {"refusing set-up first", {refusing, recording(2)}, true, {}, 0},
        {"short block in the middle", {recording(1), tooShort, recording(3)}, true, {}, 1},
    };
    for (const Row& r : rows) {
        // The previous row's leaf logged the deletion of its chain when it went out of scope.
        // Without the clearing, those entries would be counted for this row.
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(7, r.moms));
        auto leaf = p.make();
        EXPECT_EQ(leaf->IsFailed(), r.failed) << r.name;
        EXPECT_EQ(chainIds(*leaf), r.chain) << r.name;
        EXPECT_EQ(int(callsOf(MomHook::Destroyed).size()), r.destroyed) << r.name;
        if (r.failed) {
            // A failed leaf takes no steps and never finishes by time.
            p.control()->lifeMin = 1.0f;
            for (int f = 0; f < 3; ++f)
                p.frame(*leaf);
            EXPECT_EQ(leaf->status.time, 0.0f) << r.name;
            EXPECT_FALSE(leaf->IsFinished()) << r.name;
            // List 1 does exist in this layout, so the 0 comes from the failed state: a failed
            // leaf cannot be brought back by switching lists.
            EXPECT_EQ(leaf->_setCurrentMomlistId(1), 0) << r.name;
        }
    }
}

TEST_F(Leaf, WithoutRegistryOrControlTheLeafFails)
{
    {
        Play p(oneLeaf(7, {recording(1)}));
        // Taken away before the leaf is made, since the registry is needed to build the chain.
        p.trunk.momServer = nullptr;
        auto leaf = p.make();
        EXPECT_TRUE(leaf->IsFailed());
        EXPECT_EQ(leaf->status.momChain, nullptr);
    }
    {
        Play p(oneLeaf(7, {recording(1)}));
        // Selecting the branch again drops the leaf control that Play's constructor had selected.
        ASSERT_TRUE(p.data->SetCurrentBranchData(0)); // no leaf control selected
        // Built directly, because make() would select a control first.
        _vlkLeaf leaf(&p.trunk, &p.branch, _vlkLeafSetup{});
        EXPECT_TRUE(leaf.IsFailed());
        EXPECT_EQ(leaf.status.leafControl, nullptr);
        // None of these calls may reach through the null control. The getter answers 0, the setter
        // writes nowhere and the list switch reports 0.
        leaf.ServerExec(nullptr);
        leaf.ServerPostExec();
        leaf.ServerDraw();
        leaf.initializeState(0.0f);
        EXPECT_EQ(leaf.getControlFlag(), 0u);
        leaf.setControlFlag(5);
        EXPECT_EQ(leaf._setCurrentMomlistId(1), 0);
    }
    {
        // No trunk at all.
        _vlkBranchStatus branch;
        _vlkLeaf leaf(nullptr, &branch, _vlkLeafSetup{});
        EXPECT_TRUE(leaf.IsFailed());
    }
}

TEST_F(Leaf, DeletionDeletesTheChainFirstToLast)
{
    Play p(oneLeaf(7, {recording(1), recording(2)}));
    auto leaf = p.make();
    // Drops the entries made during construction, so that the two found below come from the
    // destructor alone.
    layoutgen::recordedCalls().clear();
    leaf.reset();
    const auto destroyed = callsOf(MomHook::Destroyed);
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0]->controlId, 1);
    EXPECT_EQ(destroyed[1]->controlId, 2);
}

// ---- Steps -----------------------------------------------------------------------------------

TEST_F(Leaf, ModulesStepByFrameStepRateOrBaseStep)
{
    struct Row
    {
        const char* name;
        uint32_t momFlags;
        bool localRate;
        // A fixed-step module takes the base step 0.5 as it is. Otherwise the frame step is used,
        // times the local rate while its flag is set: 2 * 0.25 = 0.5. The last row shows that the
        // rate leaves a fixed step alone, since 0.5 * 0.25 would give 0.125.
        float expectedMom;  // step of the hooks and the module's local time per frame
        // The module's fixed-step flag has no influence here: the leaf's clock goes by the frame
        // step and the local rate alone, 2 without the rate and 0.5 with it.
        float expectedLeaf; // the leaf's clock per frame
    };
    // frame step 2, base step 0.5, local rate 0.25
    const Row rows[] = {
        {"frame step", 0, false, 2.0f, 2.0f},
        {"fixed step", VLD_MOM_FIXED_STEP, false, 0.5f, 2.0f},
        {"local rate", 0, true, 0.5f, 0.5f},
        {"fixed step beats local rate", VLD_MOM_FIXED_STEP, true, 0.5f, 0.5f},
    };
    for (const Row& r : rows) {
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(7, {recording(1, true, r.momFlags)}));
        p.trunk.frameStep = 2.0f;
        p.trunk.baseStep = 0.5f;
        auto leaf = p.make();
        leaf->status.localTimeRate = 0.25f; // used only while its flag is set
        if (r.localRate)
            leaf->status.flags |= _vlkLeafStatus::kFLAG_LOCAL_RATE;
        // Two frames are needed, because a module's first exec comes before any post step and
        // would show a local time of 0 whatever the step is.
        p.frame(*leaf);
        p.frame(*leaf);
        const auto execs = callsOf(MomHook::Exec);
        const auto draws = callsOf(MomHook::Draw);
        ASSERT_EQ(execs.size(), 2u) << r.name;
        ASSERT_EQ(draws.size(), 2u) << r.name;
        EXPECT_EQ(execs[1]->step, r.expectedMom) << r.name;
        EXPECT_EQ(draws[1]->step, r.expectedMom) << r.name;
        EXPECT_EQ(execs[1]->localTime, r.expectedMom) << r.name << ": one post step done";
        EXPECT_EQ(leaf->status.momChain->_localTime, 2.0f * r.expectedMom) << r.name;
        EXPECT_EQ(leaf->status.time, 2.0f * r.expectedLeaf) << r.name;
        EXPECT_EQ(leaf->_getTimeRate(), r.expectedLeaf) << r.name;
        // The public form reads the data instance's current module record.
        ASSERT_TRUE(p.data->SetCurrentMomData(1, 0));
        EXPECT_EQ(leaf->_getTimeRateForMomCall(), r.expectedMom) << r.name;
    }
}

TEST_F(Leaf, PostStepClearsExternParametersAndCountsTheMakeTimerFromTheControlStart)
{
    Play p(oneLeaf(7, {recording(1)}));
    // The make timer stands still until the leaf's clock passes this start and then gives the time
    // since: at clock 2 it is 0, at 3 it is 1, at 4 it is 2.
    p.control()->start = 2.0f;
    auto leaf = p.make();
    struct Frame
    {
        float time, makeTimer;
    };
    const Frame frames[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}};
    for (const Frame& f : frames) {
        // Counted before the frame, so that the check below proves one clearing per frame and not
        // just a total.
        const size_t before = callsOf(MomHook::ClearExternControlParam).size();
        p.frame(*leaf);
        EXPECT_EQ(callsOf(MomHook::ClearExternControlParam).size(), before + 1);
        EXPECT_EQ(leaf->status.time, f.time);
        EXPECT_EQ(leaf->status.makeTimer, f.makeTimer) << "at " << f.time;
    }
}

// ---- Exec: the world matrix and the reset fields ---------------------------------------------

TEST_F(Leaf, ExecTakesTheParentAndResetsItsRotationUnlessKept)
{
    ZrMatrix parent = translation(1.0f, 2.0f, 3.0f);
    // The angle only has to leave element [0][1] different from zero, so that a rotation that was
    // kept can be told from one that was reset.
    ZrMatrixRotateZ(&parent, 16384);
    struct Row
    {
        const char* name;
        uint32_t keepRotation;
        const ZrMatrix* parent;
        float m01; // element [0][1] of what the module receives
        float tx;
    };
    const Row rows[] = {
        {"rotation reset", 0, &parent, 0.0f, 1.0f},
        {"rotation kept", 1, &parent, parent.m[0][1], 1.0f},
        {"null parent is the identity", 1, nullptr, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(7, {recording(1)}));
        // The null-parent row also asks for the rotation to be kept, so its zero comes from the
        // identity and not from a reset.
        p.control()->keepRotation = r.keepRotation;
        auto leaf = p.make();
        p.frame(*leaf, r.parent);
        const auto execs = callsOf(MomHook::Exec);
        ASSERT_EQ(execs.size(), 1u) << r.name;
        EXPECT_NEAR(execs[0]->matrix.m[0][1], r.m01, 1e-6f) << r.name;
        // The position survives the rotation reset; only the rotation part of the parent is
        // replaced.
        EXPECT_EQ(execs[0]->matrix.m[0][3], r.tx) << r.name;
        EXPECT_EQ(leaf->matrix.m[0][3], r.tx) << r.name;
    }
    // Guards the table: with a zero here, the row that keeps the rotation would pass even if the
    // rotation had been reset.
    EXPECT_NE(parent.m[0][1], 0.0f);
}

TEST_F(Leaf, ChainOrderShowsInTheMatricesLaterModulesGet)
{
    // Two modules move by 1 along x, so from a parent at 10 the third module gets 10 + 1 + 1 = 12.
    // If the second frame went on from the first frame's result, it would get 14.
    const float move[3] = {1.0f, 0.0f, 0.0f};
    Play p(oneLeaf(7, {layoutgen::recordingMomDesc(1, false, 0.0f, -1.0f, 0, move),
                       layoutgen::recordingMomDesc(2, false, 0.0f, -1.0f, 0, move), recording(3)}));
    auto leaf = p.make();
    const ZrMatrix parent = translation(10.0f, 0.0f, 0.0f);
    p.frame(*leaf, &parent);
    p.frame(*leaf, &parent);
    // Every frame starts again from the parent; each mover shifts what the next one sees.
    const auto last = callsOf(MomHook::Exec, 3);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0]->matrix.m[0][3], 12.0f);
    EXPECT_EQ(last[1]->matrix.m[0][3], 12.0f);
    EXPECT_EQ(leaf->matrix.m[0][3], 12.0f);
}

TEST_F(Leaf, ADetachedLeafKeepsTheParentOfTheFrameItWasDetachedIn)
{
    Play p(oneLeaf(7, {recording(1)}));
    auto leaf = p.make();
    const ZrMatrix first = translation(1.0f, 0.0f, 0.0f);
    const ZrMatrix second = translation(5.0f, 0.0f, 0.0f);
    // Detached during the first frame's exec, as DetachCoordinate does from a module.
    leaf->status.flags |= _vlkLeafStatus::kFLAG_DETACHED;
    p.frame(*leaf, &first);
    // The copy of the parent exists once the first frame is over. The exec of that frame still
    // found none and worked from the identity.
    ASSERT_NE(leaf->status.detachedMatrix, nullptr);
    EXPECT_EQ(leaf->status.detachedMatrix->m[0][3], 1.0f);
    p.frame(*leaf, &second);
    const auto execs = callsOf(MomHook::Exec);
    ASSERT_EQ(execs.size(), 2u);
    EXPECT_EQ(execs[0]->matrix.m[0][3], 0.0f) << "no copy was taken yet: identity";
    EXPECT_EQ(execs[1]->matrix.m[0][3], 1.0f);
    // The copy is taken once: the second parent at 5 reaches neither the module nor the copy.
    EXPECT_EQ(leaf->status.detachedMatrix->m[0][3], 1.0f);
}

TEST_F(Leaf, ExecResetsColoursFlagsAndRectangles)
{
    struct Row
    {
        uint32_t kind;
        bool rectReset;
    };
    const Row rows[] = {{7, true}, {8, true}, {1, false}, {6, false}};
    for (const Row& r : rows) {
        Play p(oneLeaf(r.kind, {recording(1)}));
        p.trunk.color = {0.5f, 0.25f, 0.125f, 0.75f};
        auto leaf = p.make();
        _vlkLeafStatus& s = leaf->status;
        // Values that differ from what exec writes, so that a field it leaves out would show up.
        // The rectangle is expected back at 0 only for kinds 7 and 8; kinds 1 and 6 keep their
        // 0.5.
        s.color = {9.0f, 9.0f, 9.0f, 9.0f};
        s.uvRect[0] = 0.5f;
        s.flags |= _vlkLeafStatus::kFLAG_COLOR_CHANGED | _vlkLeafStatus::kFLAG_LEAF_ATTRIBUTE
                   | _vlkLeafStatus::kFLAG_LOCAL_RATE;
        s.motionFrame = 77;
        p.select();
        // Exec runs alone here, so that the fields are read exactly as it leaves them. The colour
        // comes from the trunk, while the second colour becomes all ones, unlike the zeros of
        // construction.
        leaf->ServerExec(nullptr);
        EXPECT_EQ(s.color.r, 0.5f) << r.kind;
        EXPECT_EQ(s.color.a, 0.75f) << r.kind;
        EXPECT_EQ(s.subColor.r, 1.0f) << r.kind;
        EXPECT_EQ(s.subColor.a, 1.0f) << r.kind;
        EXPECT_EQ(s.motionFrame, 0u) << r.kind;
        // The two flags that modules raise anew in a frame are cleared, but the local rate has to
        // last from frame to frame.
        EXPECT_EQ(s.flags, _vlkLeafStatus::kFLAG_LOCAL_RATE) << r.kind;
        EXPECT_EQ(s.uvRect[0], r.rectReset ? 0.0f : 0.5f) << r.kind;
    }
}

// ---- Module lists ----------------------------------------------------------------------------

TEST_F(Leaf, SwitchingModuleListsRebuildsTheChain)
{
    // The leaf starts with the first list. The other three stand for a plain switch, a switch that
    // makes a matrix, and one whose second module has an id the registry does not know.
    Play p(layoutOf(
        {leafOf(7, {listOf(1, {recording(1), recording(2)}), listOf(5, {recording(50)}),
                    listOf(6, {recording(60)}, 1, 0),
                    listOf(7, {recording(70), layoutgen::MomDesc{0, 2999, 71, 0, -1, {}, {}, {}}})})}));
    auto leaf = p.make();
    ASSERT_EQ(chainIds(*leaf), (std::vector<int32_t>{1, 2}));

    EXPECT_EQ(leaf->_setCurrentMomlistId(99), 0) << "unknown id";
    // 65541 would be list 5 once cut to the 16-bit field: refused instead.
    EXPECT_EQ(leaf->_setCurrentMomlistId(65541), 0) << "wider than the field";
    EXPECT_EQ(chainIds(*leaf), (std::vector<int32_t>{1, 2})) << "nothing changed";
    EXPECT_EQ(leaf->status.momlistId, -1);

    layoutgen::recordedCalls().clear();
    EXPECT_EQ(leaf->_setCurrentMomlistId(5), 1);
    EXPECT_EQ(leaf->status.momlistId, 5);
    EXPECT_EQ(chainIds(*leaf), (std::vector<int32_t>{50}));
    // The old chain is deleted in its list order when the new one takes over, so module 1 comes
    // before module 2.
    ASSERT_EQ(callsOf(MomHook::Destroyed).size(), 2u);
    EXPECT_EQ(callsOf(MomHook::Destroyed)[0]->controlId, 1);
    EXPECT_EQ(leaf->status.mlsMatrix, nullptr) << "matrix mode 0 makes none";
    p.frame(*leaf);
    EXPECT_EQ(callsOf(MomHook::Exec).size(), 1u);
    EXPECT_EQ(callsOf(MomHook::Exec)[0]->controlId, 50);

    // A list with a matrix mode: its matrix is the world matrix without rotation, and every exec
    // puts the world matrix's position on top of it.
    ZrMatrix parent = translation(3.0f, 0.0f, 0.0f);
    ZrMatrixRotateZ(&parent, 16384);
    // With the rotation kept, the leaf's world matrix is really rotated before the switch. Only
    // then does the zero in the module-list matrix prove a reset.
    p.control()->keepRotation = 1;
    p.frame(*leaf, &parent);
    EXPECT_EQ(leaf->_setCurrentMomlistId(6), 1);
    ASSERT_NE(leaf->status.mlsMatrix, nullptr);
    // Taken from the world matrix of the last exec, so a switch before the first exec would not
    // find the parent's position in it.
    EXPECT_EQ(leaf->status.mlsMatrix->m[0][3], 3.0f);
    EXPECT_EQ(leaf->status.mlsMatrix->m[0][1], 0.0f) << "rotation reset";
    layoutgen::recordedCalls().clear();
    const ZrMatrix moved = translation(1.0f, 0.0f, 0.0f);
    p.frame(*leaf, &moved);
    const auto execs = callsOf(MomHook::Exec, 60);
    ASSERT_EQ(execs.size(), 1u);
    // The matrix holds x = 3 from the switch, and the new parent adds 1, which gives 4.
    EXPECT_EQ(execs[0]->matrix.m[0][3], 4.0f) << "module-list matrix, then the position";

    // A list whose build fails: the leaf fails and keeps no chain.
    EXPECT_EQ(leaf->_setCurrentMomlistId(7), 1);
    // The switch above returned 1 although the build failed: the result tells that the list was
    // found, not that its modules were made. A caller has to ask IsFailed() as well.
    EXPECT_TRUE(leaf->IsFailed());
    EXPECT_EQ(leaf->status.momChain, nullptr);
}

TEST_F(Leaf, ListParametersAndControlIdsReachTheModules)
{
    Play p(oneLeaf(7, {recording(1), recording(2), recording(1)}));
    auto leaf = p.make();
    // Goes to the whole chain whatever the control ids are, hence three calls.
    // _setMomentumControlId, further down, reaches only the modules whose id matches.
    leaf->_setMomentumListParam(6);
    const auto swaps = callsOf(MomHook::SwapCallback);
    ASSERT_EQ(swaps.size(), 3u);
    EXPECT_EQ(swaps[2]->a, 6);
    leaf->_setMomentumControlId(1, 10, 20);
    const auto controls = callsOf(MomHook::ControlCallback);
    ASSERT_EQ(controls.size(), 2u) << "the two modules of control id 1";
    EXPECT_EQ(controls[0]->a, 10);
    EXPECT_EQ(controls[1]->b, 20);
    leaf->_setMomentumControlId(3, 0, 0);
    // No module has control id 3, so nothing is called and the count stays at the two from before.
    EXPECT_EQ(callsOf(MomHook::ControlCallback).size(), 2u);
}

// ---- Restart ---------------------------------------------------------------------------------

TEST_F(Leaf, RestartResetsTheLeafAndEveryModule)
{
    Play p(oneLeaf(7, {recording(1, true), recording(2, true)}));
    // The span is 6 - 2 + 1 = 5, so a second draw of 0.5 gives a life time of 2 + floor(2.5) = 4.
    p.control()->lifeMin = 2.0f;
    p.control()->lifeMax = 6.0f;
    auto leaf = p.make();
    _vlkLeafStatus& s = leaf->status;
    // One frame gets the clocks moving and uses up the modules' first draw. The fields are then
    // filled with values a restart has to replace.
    p.frame(*leaf);
    s.flags = 0xFF;
    s.color = {0.0f, 0.0f, 0.0f, 0.0f};
    s.subColor = {1.0f, 1.0f, 1.0f, 1.0f};
    s.localTimeRate = 3.0f;
    // Two bits that the restart treats differently: the mark for made children survives, while the
    // off-screen result is dropped. The skip-clip bit of a new leaf is set again.
    s.controlFlags = _vlkLeafStatus::kCONTROL_CHILD_MADE | _vlkLeafStatus::kCONTROL_OUT_SCREEN;
    s.makeTimer = 4.0f;
    // The matrix exists only once it has been asked for. Without this call the write below would
    // go through a null pointer.
    ASSERT_NE(leaf->_getMlsMatrixPtr(), nullptr);
    *s.mlsMatrix = translation(1.0f, 1.0f, 1.0f);
    _sRandom::initRandMT(5489);
    const float u1 = _sRandom::getRandMT_F32();
    const float u2 = _sRandom::getRandMT_F32();
    // Seeded a second time, because looking at u1 and u2 used them up and the restart has to draw
    // the same two values.
    _sRandom::initRandMT(5489);
    layoutgen::recordedCalls().clear();
    leaf->initializeState(1.5f);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.color.a, 1.0f);
    EXPECT_EQ(s.subColor.a, 0.0f);
    EXPECT_EQ(s.localTimeRate, 1.0f);
    EXPECT_EQ(s.controlFlags,
              _vlkLeafStatus::kCONTROL_CHILD_MADE | _vlkLeafStatus::kCONTROL_SKIP_CLIP);
    EXPECT_EQ(s.time, 0.0f);
    EXPECT_EQ(s.makeTimer, 0.0f);
    // The restart puts the matrix back to its start value but does not free it, so the pointer is
    // still good here.
    EXPECT_EQ(s.mlsMatrix->m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(s.lifeTime, 2.0f + (5.0f * u1 > 0.0f ? 1.0f : -1.0f) * std::floor(5.0f * u2));
    const auto restarts = callsOf(MomHook::InitializeState);
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[0]->controlId, 1);
    EXPECT_EQ(restarts[1]->value, 1.5f);
    // The modules keep their draw bit and draw again.
    p.frame(*leaf);
    // The log was cleared after the frame before the restart. Two entries therefore mean that both
    // modules were told about a first draw again.
    EXPECT_EQ(callsOf(MomHook::DrawCalling1st).size(), 2u);
}

// ---- The control word ------------------------------------------------------------------------

TEST_F(Leaf, TheControlWordIsReadAs16BitsAndWrittenWhole)
{
    Play p(oneLeaf(7, {}));
    auto leaf = p.make();
    struct Row
    {
        uint32_t before;
        uint16_t write;
        uint16_t read;
    };
    // Reading cuts the word to its low half, so 0xABCD0010 gives 0x0010. Writing replaces all 32
    // bits: after 0x1234 the word is 0x00001234 and the old upper half is gone.
    const Row rows[] = {{0xABCD0010u, 0x1234, 0x0010}, {0xFFFFFFFFu, 0x0001, 0xFFFF}};
    for (const Row& r : rows) {
        p.control()->flags = r.before;
        EXPECT_EQ(leaf->getControlFlag(), r.read);
        leaf->setControlFlag(r.write);
        EXPECT_EQ(p.control()->flags, uint32_t(r.write));
    }
}

// ---- Own resources by kind (no resource chunk attached) --------------------------------------

TEST_F(Leaf, MissingOrOutOfRangeResourcesAreSkipped)
{
    struct Row
    {
        const char* name;
        uint32_t kind;
        std::vector<int32_t> resources;
        int8_t textureIndex;
    };
    const Row rows[] = {
        {"font without resources keeps kind 4", 4, {}, 0},
        {"font whose slot is missing keeps kind 4", 4, {0}, 0},
        {"quad choice beyond the list", 8, {0, 1}, 5},
        {"quad negative choice", 8, {0}, -1},
        {"quad slot -1", 8, {-1}, 0},
        {"camera without a slot", 5, {3}, 0},
    };
    for (const Row& r : rows) {
        layoutgen::LeafDesc leafDesc = leafOf(r.kind, {listOf(1, {recording(1)})});
        // Entry 0 of the leaf's slot lists holds its resource slots. The choices in the setup are
        // positions in such a list, not slot numbers.
        leafDesc.lists[0] = r.resources;
        Play p(layoutOf({leafDesc}));
        // A mark that is expected to stay: a camera leaf writes here only when it finds a camera
        // in its slot.
        p.trunk.cameraId = 9;
        _vlkLeafSetup setup;
        setup.textureIndex = r.textureIndex;
        auto leaf = p.make(setup);
        EXPECT_FALSE(leaf->IsFailed()) << r.name;
        // A font leaf changes its kind only when it gets a font, so an unchanged kind shows that
        // nothing was taken.
        EXPECT_EQ(leaf->status.kind, r.kind) << r.name;
        EXPECT_EQ(leaf->status.resource, &p.control()->list[0]) << r.name;
        EXPECT_EQ(leaf->status.texture, nullptr) << r.name;
        EXPECT_EQ(leaf->status.object, nullptr) << r.name;
        EXPECT_EQ(p.trunk.cameraId, 9) << r.name;
        p.frame(*leaf);
        // A resource that cannot be found is no failure; the leaf goes on stepping without it.
        EXPECT_EQ(leaf->status.time, 1.0f) << r.name;
    }
}

// ---- With an environment: clip tests, attribute, batch, own drawing --------------------------

TEST_F(LeafEnv, DistanceTestsSkipExecAndDrawFromTheSecondFrame)
{
    // The leaf sits at the origin, 10 from the camera: squared distance 100.
    struct Row
    {
        const char* name;
        uint32_t flags;
        float nearClip, farClip;
        bool out;
        // The limits are compared with the squared distance, so 100 lies inside 50 to 200. A leaf
        // beyond the far limit loses its exec, one nearer than the near limit its draw. The first
        // frame is exempt from the tests, which leaves 1 of 3.
        int execs, draws; // over three frames
    };
    const Row rows[] = {
        {"inside the band", 0x30, 50.0f, 200.0f, false, 3, 3},
        {"beyond far skips exec only", 0x10, 0.0f, 50.0f, true, 1, 3},
        {"nearer than near skips draw only", 0x20, 150.0f, 0.0f, true, 3, 1},
        {"test off", 0x00, 150.0f, 50.0f, false, 3, 3},
        {"far 0 and near 0 switch nothing", 0x30, 0.0f, 0.0f, false, 3, 3},
    };
    for (const Row& r : rows) {
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(7, {recording(1, true)}));
        p.control()->flags = r.flags;
        p.control()->nearClip = r.nearClip;
        p.control()->farClip = r.farClip;
        auto leaf = p.make();
        // Three frames, so that a count of 1 can be told both from a leaf that was never clipped
        // and from one that was clipped at once.
        for (int f = 0; f < 3; ++f)
            p.frame(*leaf);
        EXPECT_EQ(bool(leaf->status.controlFlags & _vlkLeafStatus::kCONTROL_OUT_DISTANCE), r.out)
            << r.name;
        EXPECT_EQ(int(callsOf(MomHook::Exec).size()), r.execs) << r.name;
        EXPECT_EQ(int(callsOf(MomHook::Draw).size()), r.draws) << r.name;
        EXPECT_EQ(leaf->status.time, 3.0f) << r.name << ": the clock runs on";
        // Steps that end early on a clip result must still leave the attribute stack and the
        // matrix stack level, or the next leaf would draw with this one's state.
        EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0) << r.name;
        EXPECT_EQ(_sMatrixStack::mtx_stack_count, 0) << r.name;
    }
}

TEST_F(LeafEnv, DrawWritesTheAttributeWordAndRestoresIt)
{
    struct Row
    {
        const char* name;
        uint32_t colorEnable;
        uint16_t leafFlags;
        OvColorReal color; // set by a module (here: after exec)
        uint32_t controlFlags;
        uint32_t blendMode;
        uint32_t kind;
        uint32_t before; // the attribute's flags when the leaf draws
        // Starting from 0x41, bit 0 is cleared while bit 6 stays, and the control's 0x30000 is
        // added: 0x30040. A colour in use adds 0x10000001, and an alpha below 1 adds 0x8, so 0.999
        // gives 0x10000009. Control bit 0x100 adds 0x4, but not for a font leaf.
        uint32_t expected;
        OvColorReal expectedColor;
        uint8_t expectedBlend;
    };
    const OvColorReal white = {1, 1, 1, 1};
    const Row rows[] = {
        {"colour off: control bits and bit 6", 0, 0, white, 0, 0, 7, 0x41, 0x40 | 0x30000, white,
         0},
        {"colour on, alpha 1", 1, 0, white, 0, 0, 7, 0, 0x10000001 | 0x30000, white, 0},
        {"colour changed, alpha 0.999",
         0,
         _vlkLeafStatus::kFLAG_COLOR_CHANGED,
         {0.5f, 0.5f, 0.5f, 0.999f},
         0,
         0,
         7,
         0,
         0x10000009 | 0x30000,
         {0.5f, 0.5f, 0.5f, 0.999f},
         0},
        {"colour clamped",
         1,
         0,
         {-1.0f, 2.0f, 0.5f, -0.5f},
         0,
         0,
         7,
         0,
         0x10000009 | 0x30000,
         {0.0f, 1.0f, 0.5f, 0.0f},
         0},
        {"leaf bit 23", 0, _vlkLeafStatus::kFLAG_LEAF_ATTRIBUTE, white, 0, 0, 7, 0,
         0x800000 | 0x30000, white, 0},
        {"blend from the control", 0, 0, white, 0x100, 5, 7, 0, 0x4 | 0x30000, white, 5},
        {"blend 0 keeps the mode", 0, 0, white, 0x100, 0, 7, 0, 0x4 | 0x30000, white, 0},
        {"no blend for a font leaf", 0, 0, white, 0x100, 5, 4, 0, 0x30000, white, 0},
    };
    for (const Row& r : rows) {
        Play p(oneLeaf(r.kind, {}));
        p.control()->flags = r.controlFlags;
        p.control()->blendMode = r.blendMode;
        p.control()->attributeFlags = 0x30000;
        // The colour is used when the trunk switches it on or when the leaf is marked as colour
        // changed, so the third row gets it with the trunk's switch off.
        p.trunk.colorEnable = r.colorEnable;
        auto leaf = p.make();
        p.select();
        leaf->ServerExec(nullptr);
        // Set after exec, because exec would overwrite the colour with the trunk's and clear these
        // flags.
        leaf->status.color = r.color;
        leaf->status.flags |= r.leafFlags;
        OvAttribute* top = g_pEnv->GetAttribute();
        top->flags = r.before;
        top->blendMode = 0;
        // Watch the pushed level: the leaf's changes must not outlive its draw.
        g_pEnv->GetWorkingAttribute()->flags = r.before;
        // Level 1 is the entry the draw pushes. Its content is still in place after the pop, which
        // lets the test read what the leaf drew with.
        OvAttribute* inner = g_pEnv->GetAttributeStackEntry(1);
        ASSERT_NE(inner, nullptr);
        leaf->ServerDraw();
        EXPECT_EQ(g_pEnv->GetAttributeDepth(), 0) << r.name;
        EXPECT_EQ(inner->flags, r.expected) << r.name;
        EXPECT_EQ(inner->blendMode, r.expectedBlend) << r.name;
        // The colour is compared only in rows that use it.
        if (r.expected & OvAttribute::kFLAG_FILTER_COLOR) {
            EXPECT_EQ(inner->color.r, r.expectedColor.r) << r.name;
            EXPECT_EQ(inner->color.g, r.expectedColor.g) << r.name;
            EXPECT_EQ(inner->color.a, r.expectedColor.a) << r.name;
            // Clamping also changes the leaf's own status: an alpha of -0.5 is 0 there after the
            // draw.
            EXPECT_EQ(leaf->status.color.a, r.expectedColor.a) << r.name << ": stored back";
        }
    }
}

TEST_F(LeafEnv, DrawMatrixIsTheWorldMatrixOrItsProductWithTheCurrent)
{
    struct Row
    {
        const char* name;
        uint32_t multiply;
        // The parent puts the leaf at x = 2 and the current matrix stands at 100, so replacing
        // gives 2 and multiplying 2 + 100 = 102.
        float expectedX;
    };
    const Row rows[] = {{"replaced", 0, 2.0f}, {"multiplied", 1, 102.0f}};
    for (const Row& r : rows) {
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(7, {recording(1, true)}));
        p.trunk.multiplyMatrix = r.multiply;
        auto leaf = p.make();
        const ZrMatrix parent = translation(2.0f, 0.0f, 0.0f);
        _sMatrixStack::setCurrent(translation(100.0f, 0.0f, 0.0f));
        p.frame(*leaf, &parent);
        const auto draws = callsOf(MomHook::Draw);
        ASSERT_EQ(draws.size(), 1u) << r.name;
        EXPECT_EQ(draws[0]->matrix.m[0][3], r.expectedX) << r.name;
        // The draw matrix lives on a pushed level, and the matrix from before the draw is current
        // again afterwards.
        EXPECT_EQ(_sMatrixStack::getCurrent().m[0][3], 100.0f) << r.name << ": popped";
    }
}

TEST_F(LeafEnv, DrawBitHangingAndNoOwnDrawing)
{
    struct Row
    {
        const char* name;
        bool draws;
        uint32_t controlFlags;
        // Control bit 0x200 stops the modules' drawing and the leaf's own, while bit 0x2 stops
        // only the leaf's own. The two counts are kept apart to show this.
        int drawHooks;
        uint32_t primitives; // quads the leaf entered into the batch
    };
    const Row rows[] = {
        {"drawing module", true, 0, 1, 1},
        {"module without the draw bit", false, 0, 0, 1},
        {"hanging leaf draws nothing", true, 0x200, 0, 0},
        {"no own drawing, modules still draw", true, 0x2, 1, 0},
    };
    for (const Row& r : rows) {
        layoutgen::recordedCalls().clear();
        Play p(oneLeaf(8, {recording(1, r.draws)}));
        p.control()->flags = r.controlFlags;
        _vlkPrimitiveControl list[4] = {};
        p.branch.primitiveList = list;
        p.branch.primitiveCapacity = 4;
        auto leaf = p.make();
        p.select();
        leaf->ServerExec(nullptr);
        EXPECT_EQ(p.branch.primitiveCount, 1u) << r.name << ": counted by exec";
        // Exec counts the quads that want a place, and draw uses the same counter as the index of
        // the next free entry. It has to go back to 0 between the two passes.
        p.branch.primitiveCount = 0;
        leaf->ServerDraw();
        EXPECT_EQ(int(callsOf(MomHook::Draw).size()), r.drawHooks) << r.name;
        EXPECT_EQ(p.branch.primitiveCount, r.primitives) << r.name;
        if (r.primitives != 0) {
            EXPECT_EQ(list[0].leaf, leaf.get()) << r.name;
        }
    }
}

TEST_F(LeafEnv, QuadBatchEntriesCarryTheCameraDistanceAndStopAtTheCapacity)
{
    Play p(oneLeaf(8, {}));
    // One entry fewer than there are leaves, so that the last one meets the limit.
    _vlkPrimitiveControl list[2] = {};
    p.branch.primitiveList = list;
    p.branch.primitiveCapacity = 2;
    auto a = p.make();
    auto b = p.make();
    auto c = p.make();
    const ZrMatrix at3 = translation(0.0f, 3.0f, 0.0f);
    _vlkLeaf* leaves[3] = {a.get(), b.get(), c.get()};
    for (_vlkLeaf* l : leaves) {
        p.select();
        l->ServerExec(&at3);
    }
    // Exec does not look at the capacity, so the count may exceed the length of the list. Only the
    // draw step stops at the limit.
    EXPECT_EQ(p.branch.primitiveCount, 3u);
    p.branch.primitiveCount = 0;
    for (_vlkLeaf* l : leaves)
        l->ServerDraw();
    EXPECT_EQ(p.branch.primitiveCount, 2u) << "the third is dropped";
    EXPECT_EQ(list[0].leaf, a.get());
    EXPECT_EQ(list[1].leaf, b.get());
    // The key is the squared distance to the camera: from (0, 0, 10) to (0, 3, 0) it is 3 * 3 + 10
    // * 10 = 109.
    EXPECT_FLOAT_EQ(list[0].key, 9.0f + 100.0f);
    EXPECT_EQ(c->matrix.m[1][3], 3.0f);
    // No list: nothing is entered and nothing is written.
    p.branch.primitiveList = nullptr;
    // The capacity is still 2 here, so it is the null list that keeps the leaf from writing.
    p.branch.primitiveCount = 0;
    a->ServerDraw();
    EXPECT_EQ(p.branch.primitiveCount, 0u);
}

TEST_F(LeafEnv, AFontLeafHandsTheSortGroupToTheFontManager)
{
    _sFontManager fonts;
    g_pEnv->SetFontManager(&fonts);
    g_pEnv->SetSortGroup(42);
    struct Row
    {
        uint32_t kind;
        uint16_t expected;
    };
    const Row rows[] = {{4, 42}, {7, 1}};
    for (const Row& r : rows) {
        // Set back for each row, since the font leaf of the first row changes it to 42.
        fonts.usDefaultSortGroup = 1;
        Play p(oneLeaf(r.kind, {}));
        auto leaf = p.make();
        p.frame(*leaf);
        EXPECT_EQ(fonts.usDefaultSortGroup, r.expected) << r.kind;
    }
    // The environment holds the address of a local object, so it has to let go of it before the
    // test returns.
    g_pEnv->SetFontManager(nullptr);
}

TEST_F(LeafEnv, AModelLeafMakesItsInstanceAndGivesItUp)
{
    Play p(oneLeaf(0, {recording(1)}));
    // Other containers may be listed already, so the checks below count from this number.
    const uint32_t listed = OvContainer::GetListedCount();
    auto leaf = p.make();
    ASSERT_NE(leaf->status.object, nullptr);
    OvObject3D* object = leaf->status.object;
    object->SetUvOffset(0, 0.5f, 0.5f);
    for (uint32_t mode : {0u, 1u, 2u, 7u}) {
        p.control()->drawMode = mode;
        p.frame(*leaf);
        // Started at 1, so a getter that wrote nothing would fail the checks for 0.
        float u = 1.0f, v = 1.0f;
        object->GetUvOffset(0, &u, &v);
        EXPECT_EQ(u, 0.0f) << mode;
        EXPECT_EQ(v, 0.0f) << mode;
    }
    // A second setup keeps the instance.
    leaf->_setupObjectiveResource(0, 0);
    EXPECT_EQ(leaf->status.object, object);
    EXPECT_EQ(leaf->_releaseObjectiveResource(), 1);
    EXPECT_EQ(leaf->status.object, nullptr);
    // The result tells whether there was an instance to give up, so a second call is harmless and
    // answers 0.
    EXPECT_EQ(leaf->_releaseObjectiveResource(), 0);
    // Giving up an instance does not take it off the list at once: the pointer in the leaf is
    // gone, but the object still counts.
    EXPECT_EQ(OvContainer::GetListedCount(), listed + 1);
    leaf->_setupObjectiveResource(0, 0);
    ASSERT_NE(leaf->status.object, nullptr);
    leaf.reset();
    // The instance given up earlier and the one made after it are both still listed, hence 2 above
    // the start.
    EXPECT_EQ(OvContainer::GetListedCount(), listed + 2) << "the destructor gives it up";
}

TEST_F(LeafEnv, OnDemandMatricesStartAsIdentityAndStay)
{
    Play p(oneLeaf(7, {}));
    auto leaf = p.make();
    ZrMatrix* mls = leaf->_getMlsMatrixPtr();
    ZrMatrix* coord = leaf->_getCoordMatrixPtr();
    ASSERT_NE(mls, nullptr);
    ASSERT_NE(coord, nullptr);
    EXPECT_NE(mls, coord);
    EXPECT_EQ(mls->m[0][0], 1.0f);
    EXPECT_EQ(coord->m[0][3], 0.0f);
    coord->m[0][3] = 4.0f;
    // A later request returns the same matrix with its content, so the 4 written above is not set
    // back to the identity.
    EXPECT_EQ(leaf->_getCoordMatrixPtr(), coord);
    EXPECT_EQ(leaf->status.coordMatrixPtr->m[0][3], 4.0f);
}

TEST_F(LeafResources, EachKindTakesItsResourceOnlyFromASlotOfTheRightKind)
{
    struct Row
    {
        const char* name;
        uint32_t kind;
        std::vector<int32_t> resources, textures;
        int8_t modelIndex, textureIndex;
        // A model leaf whose choice leads to no model still gets an instance, only an empty one
        // (-1). The other kinds here make no instance at all (-2).
        int32_t model;   // slot of the instance's model, -1: no model, -2: no instance
        int32_t texture; // slot of the own texture, -1: none
        bool boundFont;
        int cameraId; // the trunk's afterwards (40 before)
    };
    const Row rows[] = {
        {"model and texture", 0, {kMODEL}, {kTEXTURE}, 0, 0, kMODEL, -1, false, 40},
        {"second model choice", 0, {kTEXTURE, kMODEL}, {}, 1, 0, kMODEL, -1, false, 40},
        {"texture where a model belongs", 0, {kTEXTURE}, {}, 0, 0, -1, -1, false, 40},
        {"model choice beyond the list", 0, {kMODEL}, {}, 4, 0, -1, -1, false, 40},
        {"font", 4, {kFONT}, {}, 0, 0, -2, -1, true, 40},
        {"model where a font belongs", 4, {kMODEL}, {}, 0, 0, -2, -1, false, 40},
        {"camera of group 2", 5, {kCAMERA_2}, {}, 0, 0, -2, -1, false, 2},
        {"camera of group 1", 5, {kCAMERA_1, kCAMERA_2}, {}, 0, 0, -2, -1, false, 1},
        {"motion where a camera belongs", 5, {kMOTION}, {}, 0, 0, -2, -1, false, 40},
        {"quad texture", 8, {kMODEL, kTEXTURE}, {}, 0, 1, -2, kTEXTURE, false, 40},
        {"quad choice on a model slot", 8, {kMODEL, kTEXTURE}, {}, 0, 0, -2, -1, false, 40},
    };
    for (const Row& r : rows) {
        layoutgen::LeafDesc leafDesc = leafOf(r.kind, {listOf(1, {recording(1)})});
        leafDesc.lists[0] = r.resources;
        // Textures have a slot list of their own, entry 3, apart from the resources in entry 0.
        // With resources {kTEXTURE, kMODEL}, model choice 1 is the second entry and so leads to
        // slot kMODEL.
        leafDesc.lists[3] = r.textures;
        Play p(layoutOf({leafDesc}));
        // The resources must be there before the leaf is made, because it looks up its slots
        // during construction.
        attach(p);
        p.trunk.cameraId = 40;
        // A camera leaf of group 2 makes the other environment current, so the main one is
        // selected again for every row.
        OvEnv::setCurrent(kMainId);
        _vlkLeafSetup setup;
        setup.modelIndex = r.modelIndex;
        setup.textureIndex = r.textureIndex;
        auto leaf = p.make(setup);
        ASSERT_FALSE(leaf->IsFailed()) << r.name;
        const _vlkLeafStatus& s = leaf->status;
        if (r.model == -2) {
            EXPECT_EQ(s.object, nullptr) << r.name;
        } else {
            ASSERT_NE(s.object, nullptr) << r.name;
            // Compared as base class pointers, the type in which the data instance hands out its
            // resources.
            EXPECT_EQ(static_cast<OvContainer*>(s.object->GetModel()),
                      r.model < 0 ? nullptr : p.data->GetResourcePtr(uint32_t(r.model)))
                << r.name;
        }
        EXPECT_EQ(static_cast<OvContainer*>(s.texture),
                  r.texture < 0 ? nullptr : p.data->GetResourcePtr(uint32_t(r.texture)))
            << r.name;
        if (r.boundFont) {
            EXPECT_EQ(s.kind, _vlkLeaf::kKIND_BOUND_FONT) << r.name;
            // Once it has its font, the leaf's resource pointer no longer aims at the slot list in
            // the control but at the font itself. Code that reads it has to look at the kind
            // first.
            EXPECT_EQ(s.resource, p.data->GetResourcePtr(kFONT)) << r.name;
        } else {
            EXPECT_EQ(s.kind, r.kind) << r.name;
            EXPECT_EQ(s.resource, &p.control()->list[0]) << r.name;
        }
        EXPECT_EQ(int(p.trunk.cameraId), r.cameraId) << r.name;
        EXPECT_EQ(OvEnv::_currentIndex, r.cameraId == 2 ? kOtherId : kMainId) << r.name;
        p.frame(*leaf);
        EXPECT_EQ(s.time, 1.0f) << r.name;
        // The leaf goes while the Play it points into is still alive, and before the two calls
        // that sweep the container list ahead of the next row.
        leaf.reset();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
    }
}

} // namespace leaftest
