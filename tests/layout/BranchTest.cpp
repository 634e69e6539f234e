// The branch over the writer's layouts, driven directly (no trunk): start and end times, the
// make decision on the branch clock and on a parent leaf's clock, batch sizes by band, batch
// positions, leaf life and deletion (failed leaves included), module-list switches and control
// calls, restart, the per-control choices, and damaged or extreme layout values. The draw step's
// textured-quad batch and the bands that need a camera run on environments of scene managers
// without a GL context.

#include "layout/VlkBranch.h"

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace branchtest {
namespace {

using layoutgen::BranchDesc;
using layoutgen::LeafDesc;
using layoutgen::MomDesc;
using layoutgen::MomListDesc;

// Branch flag that turns the list of leaf controls into levels: the leaves of control 1 become
// children of the leaves of control 0, and so on downwards. Without it each control fills its own
// list in leafTable.
constexpr uint32_t kHIERARCHICAL = 0x100;

// A plain leaf (kind 7): no resources, one recording module unless told otherwise.
LeafDesc plainLeaf(float nearMin = 1.0f, float life = -1.0f, int32_t leafId = 0)
{
    // The defaults give one leaf that never ends, since a negative life time sets no limit. Its
    // module answers to control id 1, the id that the control-call test addresses.
    LeafDesc l;
    l.kind = 7;
    l.leafId = leafId;
    l.nearMin = nearMin;
    l.lifeMin = life;
    MomListDesc list;
    MomDesc mom;
    mom.typeId = layoutgen::kRECORDING_MOM_ID;
    mom.controlId = 1;
    list.moms.push_back(mom);
    l.momLists.push_back(list);
    return l;
}

// A negative end time means the branch never ends by itself, while an end of 0 ends it in its
// first frame. Tests that don't pass an end can therefore count leaves over any number of frames.
BranchDesc branchOf(std::vector<LeafDesc> leaves, uint32_t flags = 0x01, float start = 0.0f,
                    float end = -1.0f)
{
    BranchDesc b;
    b.flags = flags;
    b.start = start;
    b.end = end;
    b.leaves = std::move(leaves);
    return b;
}

// One trunk of the given branches loaded with its data instance and the test modules; the
// branches are made on request and driven one step at a time.
struct Play
{
    // The table gets one entry more than there are branches, and that last entry stays null. The
    // loop over the branches below stops before it, and the coordinate test uses it as a branch
    // index that leads nowhere.
    explicit Play(std::vector<BranchDesc> branches) : table(branches.size() + 1, nullptr)
    {
        layoutgen::VldDesc desc;
        layoutgen::TrunkDesc trunkDesc;
        trunkDesc.branches = std::move(branches);
        desc.trunks.push_back(std::move(trunkDesc));
        const layoutgen::Bytes bytes = layoutgen::writeVld(desc);
        // The byte size is rounded up to whole 32-bit words, so 5 bytes take (5 + 3) / 4 = 2
        // words, with the rest left at zero. Storing words instead of bytes also gives the chunk
        // pointer below a 4-byte alignment.
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), bytes.size(),
                                             false);
        layoutgen::registerTestModules(&server);
        trunk.dataInst = data.get();
        trunk.momServer = &server;
        // The call record is shared by all plays, so it is emptied here. Otherwise the calls of an
        // earlier case would be counted in this one.
        layoutgen::recordedCalls().clear();
        // The fixed seed starts each play on the same random sequence, so the tests that count
        // random draws give the same result on each run.
        _sRandom::initRandMT(5489);
        // Distances off: the near band, no camera asked.
        for (uint32_t b = 0; b + 1 < table.size(); ++b)
            for (uint32_t l = 0; leaf(b, l) != nullptr; ++l)
                leaf(b, l)->nearDistance = -1.0f;
    }
    ~Play()
    {
        // The loop variable is a reference to the table entry, which the subtraction below needs
        // to recover the branch's index. Each entry is set to null after its delete, so that
        // branches deleted later, which were given the same table, find null there and no dangling
        // pointer.
        for (_vlkBranch*& b : table) {
            if (b != nullptr)
                select(uint32_t(&b - table.data()));
            delete b;
            b = nullptr;
        }
    }

    // Returns null for a branch the data does not have. Tests write through the returned pointer
    // to set values that the branch reads afterwards, including ones that a layout writer would
    // not produce. As a side effect the record stays selected in the data instance.
    _vldBranchControl* record(uint32_t b)
    {
        return data->SetCurrentTrunkData(0) && data->SetCurrentBranchData(b) ? data->_pCurrentBranch
                                                                             : nullptr;
    }
    // Selects trunk, branch and leaf in that order and returns null when one of them does not
    // exist. The null is what ends the constructor's loop.
    _vldLeafControl* leaf(uint32_t b, uint32_t l)
    {
        return record(b) != nullptr && data->SetCurrentLeafData(l) ? data->_pCurrentLeaf : nullptr;
    }
    // The data instance holds one current trunk and branch for all the branches of a play. Each
    // helper that makes, steps or deletes a branch therefore selects first; otherwise branch 0
    // could run while the record of branch 2 is current.
    void select(uint32_t b)
    {
        data->SetCurrentTrunkData(0);
        data->SetCurrentBranchData(b);
    }
    // Call it once per index, because it overwrites the table entry that the destructor deletes.
    // Changes to the records that should hold from the start are made before this call. The
    // returned reference stays valid until the play ends.
    _vlkBranch& make(uint32_t b = 0, const ZrMatrix* base = nullptr)
    {
        select(b);
        table[b] = new _vlkBranch(&trunk, table.data(), base);
        return *table[b];
    }
    // The step reaches the branch through the trunk status, so it is stored before the call, and
    // it stays there for the draw and post steps that follow. The branch must have been made,
    // since the table entry is used without a check.
    void exec(float step, uint32_t b = 0)
    {
        trunk.frameStep = step;
        select(b);
        table[b]->ServerExec();
    }
    void post(uint32_t b = 0)
    {
        select(b);
        table[b]->ServerPostExec();
    }
    void draw(uint32_t b = 0)
    {
        select(b);
        table[b]->ServerDraw();
    }
    // The order matters: exec makes and runs leaves, draw uses them, and post deletes the finished
    // and failed ones. A count taken after a whole frame therefore sees the survivors only, while
    // a count between exec and post still sees the rest.
    void frame(float step = 1.0f, uint32_t b = 0)
    {
        exec(step, b);
        draw(b);
        post(b);
    }

    // The data instance is built on a pointer into this storage. Members are destroyed in reverse
    // order of declaration, so declaring words before data keeps the bytes in place until the data
    // instance is gone.
    std::vector<uint32_t> words;
    std::unique_ptr<VlkDataInst> data;
    VlkMomServer server;
    _vlkTrunkStatus trunk;
    std::vector<_vlkBranch*> table;
};

// Counts one sibling list and ignores children. A null list counts as 0, so it can be used on a
// leafTable entry that has no leaves yet.
uint32_t countList(const _vlkLeaf* leaf)
{
    uint32_t n = 0;
    for (; leaf != nullptr; leaf = leaf->status.next)
        ++n;
    return n;
}

// Walks siblings in the loop and children by recursion. One parent with two children gives 1 + 2 =
// 3, and a null list gives 0.
uint32_t countTree(const _vlkLeaf* leaf)
{
    uint32_t n = 0;
    for (; leaf != nullptr; leaf = leaf->status.next)
        n += 1 + countTree(leaf->status.child);
    return n;
}

// Takes the deepest of all siblings, not the sum: a leaf without children has depth 1, a parent
// with any number of childless children has depth 2, and a null list has depth 0.
uint32_t treeDepth(const _vlkLeaf* leaf)
{
    uint32_t deepest = 0;
    for (; leaf != nullptr; leaf = leaf->status.next) {
        const uint32_t d = 1 + treeDepth(leaf->status.child);
        deepest = d > deepest ? d : deepest;
    }
    return deepest;
}

// The running and ended bits are in _state, the word of the base class. The branch keeps another
// word, status.state, with bits of its own such as MAKE_REPEAT; the two must not be mixed up.
bool isRunning(const _vlkBranch& b)
{
    return (b._state & _vlkBase::kSTATE_RUNNING) != 0;
}
bool isEnded(const _vlkBranch& b)
{
    return (b._state & _vlkBase::kSTATE_ENDED) != 0;
}

// Timing
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, StartAndEndTimes)
{
    struct Case
    {
        float start, end, step;
        int firstRunningExec; // 1-based
        // Worked for start 2 and end 3 with a step of 1: execs 1 and 2 wait, exec 3 is the first
        // that runs, and the branch's clock reaches 1, 2 and 3 in frames 3, 4 and 5, so the post
        // step of frame 5 ends it.
        int endedAfterPost;   // 1-based, 0 never within 20 frames
    } cases[] = {
        {0.0f, -1.0f, 1.0f, 1, 0}, {3.0f, -1.0f, 1.0f, 4, 0}, {0.0f, 5.0f, 1.0f, 1, 5},
        {2.0f, 3.0f, 1.0f, 3, 5}, // the clock starts with the running exec
        {0.0f, 0.0f, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end);
        // The branch has no leaves, so its end can depend on nothing but the two times.
        Play play({branchOf({}, 0x01, c.start, c.end)});
        _vlkBranch& b = play.make();
        int firstRunning = 0;
        int ended = 0;
        for (int f = 1; f <= 20 && ended == 0; ++f) {
            // The running bit is read between exec and post, because the post step may already end
            // the branch in the same frame, as it does for end 0.
            play.exec(c.step);
            if (firstRunning == 0 && isRunning(b))
                firstRunning = f;
            play.draw();
            play.post();
            if (isEnded(b))
                ended = f;
        }
        EXPECT_EQ(firstRunning, c.firstRunningExec);
        EXPECT_EQ(ended, c.endedAfterPost);
        if (ended != 0) {
            // After the end leafTable itself is null, so a test must not index it any more. The
            // further exec and post must cope with that and leave the branch ended.
            EXPECT_EQ(b.status.leafTable, nullptr) << "an ended branch frees its tables";
            play.exec(1.0f);
            play.post();
            EXPECT_TRUE(isEnded(b));
        }
    }
}

TEST(BranchTest, RefreshStepAndSleepMoveNoClock)
{
    Play play({branchOf({plainLeaf()})});
    _vlkBranch& b = play.make();
    play.frame(1.0f);
    ASSERT_EQ(b.status.time, 1.0f);
    // A step of 0 still goes through exec, draw and post. The leaf count stays at 1, which also
    // shows that no new batch was decided while the make timer stood still.
    play.frame(0.0f);
    EXPECT_EQ(b.status.time, 1.0f) << "a refresh run moves no clock";
    EXPECT_EQ(b.status.makeTimer[0], 1.0f);
    EXPECT_EQ(countList(b.status.leafTable[0]), 1u) << "but the leaves still run";

    b._state |= _vlkBase::kSTATE_SLEEPING;
    // The number of recorded module calls is taken before the sleeping frame. If it is the same
    // afterwards, none of the three steps reached a leaf's modules.
    const size_t calls = layoutgen::recordedCalls().size();
    play.frame(1.0f);
    EXPECT_EQ(b.status.time, 1.0f) << "sleeping suspends every step";
    EXPECT_EQ(layoutgen::recordedCalls().size(), calls);
    b._state &= ~uint32_t(_vlkBase::kSTATE_SLEEPING);
    play.frame(1.0f);
    EXPECT_EQ(b.status.time, 2.0f);
}

// The make decision
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, LevelZeroBatchesFollowStartIntervalLimitAndRepeatBit)
{
    // The leaves never end, so the list length equals the number of batches made so far. The
    // decision in frame n sees a clock of n - 1: with start 2 the first batch comes in frame 3,
    // and with interval 2 batches come in frames 1, 3, 5 and 7.
    struct Case
    {
        const char* name;
        float start, interval, limit;
        bool stopCreation;
        std::vector<uint32_t> leavesAfterFrame; // list length after each of 8 frames
    } cases[] = {
        {"start 2, interval 0: one batch", 2.0f, 0.0f, -1.0f, false, {0, 0, 1, 1, 1, 1, 1, 1}},
        {"interval 2", 0.0f, 2.0f, -1.0f, false, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"negative interval: every frame", 0.0f, -1.0f, -1.0f, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"limit 3", 0.0f, 1.0f, 3.0f, false, {1, 2, 3, 3, 3, 3, 3, 3}},
        {"stopped creation: first batch only", 0.0f, 1.0f, -1.0f, true, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeafDesc l = plainLeaf();
        l.start = c.start;
        Play play({branchOf({l})});
        play.leaf(0, 0)->interval = c.interval;
        play.leaf(0, 0)->limit = c.limit;
        _vlkBranch& b = play.make();
        // Clearing the repeat bit before the first frame still lets the first batch through; it
        // stops the batches after it. So the case ends with one leaf although its interval is 1.
        if (c.stopCreation)
            b.status.state &= ~uint32_t(_vlkBranchStatus::kSTATE_MAKE_REPEAT);
        std::vector<uint32_t> counts;
        for (size_t f = 0; f < c.leavesAfterFrame.size(); ++f) {
            play.frame(1.0f);
            counts.push_back(countList(b.status.leafTable[0]));
        }
        EXPECT_EQ(counts, c.leavesAfterFrame);
        // The clock stands at 7 when the eighth frame makes its decision, so a start time up to 7
        // has produced its first batch by then.
        EXPECT_EQ(b.status.madeFirst[0], c.start <= 7.0f ? 1u : 0u);
    }
}

TEST(BranchTest, RepeatGateAndBatchMessage)
{
    std::vector<int32_t> seen;
    // The callback below captures nothing, so it reaches the test's vector through this static
    // pointer. The pointer is usable only while the test runs, because the vector is a local.
    static std::vector<int32_t>* s_seen;
    s_seen = &seen;
    struct Case
    {
        float probability;
        // The negative interval asks for a batch in each frame. A gate of 1 or more lets all six
        // through; at 0 or below only the first batch remains, because the gate applies to repeats
        // and not to the first batch.
        uint32_t batchesIn6Frames;
    } cases[] = {{1.0f, 6}, {100.0f, 6}, {0.0f, 1}, {-5.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gate " << c.probability);
        seen.clear();
        LeafDesc l = plainLeaf();
        l.flags = 0x01; // message on each batch
        Play play({branchOf({l})});
        play.leaf(0, 0)->interval = -1.0f;
        play.leaf(0, 0)->message[0] = 31;
        play.leaf(0, 0)->message[1] = 32;
        play.trunk.messageCallBack = [](uint32_t kind, float, intptr_t a, int32_t b) {
            // Other messages may come through the same callback, so the kind and both message
            // values are compared before one is counted.
            if (kind == 2 && a == 31 && b == 32)
                s_seen->push_back(int32_t(a));
        };
        // The gate compares the probability with [0, 1] unscaled (the count draw scales by 100);
        // the message comes with the decision, before the count is drawn.
        play.leaf(0, 0)->probability = c.probability;
        play.make();
        for (int f = 0; f < 6; ++f)
            play.frame(1.0f);
        EXPECT_EQ(seen.size(), c.batchesIn6Frames) << "one message per batch decided";
    }
}

TEST(BranchTest, HostEndingTheBranchFromTheBatchMessageIsSafe)
{
    // The host's callback ends the branch while it makes leaves: on level 0, and on a child
    // level in the middle of walking the parents.
    static _vlkBranch* s_branch;
    for (uint32_t endingLevel : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "ended on level " << endingLevel);
        // Three parents, so that when the first parent's child batch ends the branch there are
        // still two parents left to visit. The walk must not go on over leaves that the end has
        // deleted.
        LeafDesc parent = plainLeaf(3.0f);
        LeafDesc child = plainLeaf(2.0f);
        (endingLevel == 0 ? parent : child).flags = 0x01;
        Play play({branchOf({parent, child}, 0x01 | kHIERARCHICAL)});
        // Any message ends the branch here, and just one of the two controls has the message flag
        // set. The static pointer is filled in on the next line, before the first frame can send a
        // message.
        play.trunk.messageCallBack = [](uint32_t, float, intptr_t, int32_t) { s_branch->_end(); };
        s_branch = &play.make();
        play.frame(1.0f);
        EXPECT_TRUE(isEnded(*s_branch));
        EXPECT_FALSE(s_branch->_isLeafsRunning());
        // One more frame after the end: the steps are called on a branch whose leaves are gone and
        // must return without touching them.
        play.frame(1.0f);
    }
}

TEST(BranchTest, ChildBatchesFollowTheParentsClock)
{
    // Level 1 hangs under each leaf of level 0 and starts at the parent's time 2.
    struct Case
    {
        const char* name;
        float interval;
        // Under a parent an interval means something else than on level 0. There 0 gives a single
        // batch and a negative value one per frame; here 0 repeats every frame and a negative
        // value gives a single batch. A control moved to another level needs its interval changed
        // too.
        std::vector<uint32_t> childrenAfterFrame; // children of the single parent
    } cases[] = {
        {"interval 0: every frame after the first", 0.0f, {0, 0, 1, 2, 3, 4}},
        {"negative interval: first batch only", -1.0f, {0, 0, 1, 1, 1, 1}},
        // The parent's timer runs from its own start (0), so it holds 3 at the first child batch.
        {"interval 2", 2.0f, {0, 0, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeafDesc child = plainLeaf();
        child.start = 2.0f;
        Play play({branchOf({plainLeaf(), child}, 0x01 | kHIERARCHICAL)});
        // Only the child control's interval is changed. The parent keeps the one from plainLeaf,
        // which makes a single batch, so all children counted below hang under the same leaf.
        play.leaf(0, 1)->interval = c.interval;
        _vlkBranch& b = play.make();
        std::vector<uint32_t> counts;
        for (size_t f = 0; f < c.childrenAfterFrame.size(); ++f) {
            play.frame(1.0f);
            ASSERT_EQ(countList(b.status.leafTable[0]), 1u);
            counts.push_back(countList(b.status.leafTable[0]->status.child));
        }
        EXPECT_EQ(counts, c.childrenAfterFrame);
        EXPECT_EQ(b.status.leafTable[1], nullptr) << "a hierarchical branch uses the first list";
        const _vlkLeaf* first = b.status.leafTable[0]->status.child;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->status.parent, b.status.leafTable[0]);
        EXPECT_EQ(first->status.leafControlIndex, 1u);
    }
}

TEST(BranchTest, FlatBranchMakesEachControlIntoItsOwnList)
{
    LeafDesc late = plainLeaf(2.0f);
    // Start 1 delays the second control by one frame, which shows that the controls of a flat
    // branch are timed separately: 3 leaves and none after frame 1, then 2 leaves in the second
    // list after frame 2.
    late.start = 1.0f;
    Play play({branchOf({plainLeaf(3.0f), late})});
    _vlkBranch& b = play.make();
    play.frame(1.0f);
    EXPECT_EQ(countList(b.status.leafTable[0]), 3u);
    EXPECT_EQ(countList(b.status.leafTable[1]), 0u);
    play.frame(1.0f);
    EXPECT_EQ(countList(b.status.leafTable[1]), 2u);
    for (const _vlkLeaf* l = b.status.leafTable[1]; l != nullptr; l = l->status.next) {
        EXPECT_EQ(l->status.parent, nullptr);
        EXPECT_EQ(l->status.child, nullptr);
        EXPECT_EQ(l->status.leafControlIndex, 1u);
    }
}

// Batch sizes and positions
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, NearBandCountsAndBatchPositions)
{
    struct Case
    {
        // A negative maximum switches the random range off, so the minimum alone decides. The
        // fraction is cut, 2.5 giving 2, and a negative result counts as no leaves.
        float minimum, maximum;
        std::set<int32_t> allowed;
        bool allSeen; // every allowed value appears in 300 draws
    } cases[] = {
        {3.0f, -1.0f, {3}, true},
        {2.0f, 4.0f, {2, 3, 4, 1}, false}, // 1 only when the sign draw is exactly 0
        {0.0f, -1.0f, {0}, true},
        {-3.0f, -1.0f, {0}, true},
        {-5.0f, -2.0f, {0}, true}, // drawn negative: no leaves
        {2.5f, -1.0f, {2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.minimum << " max " << c.maximum);
        Play play({branchOf({plainLeaf()})});
        _vldLeafControl* control = play.leaf(0, 0);
        control->nearMin = c.minimum;
        control->nearMax = c.maximum;
        _vlkBranch& b = play.make();
        std::set<int32_t> seen;
        for (int i = 0; i < 300; ++i) {
            // The count is drawn directly, without making leaves, so 300 draws cost no memory and
            // the branch stays empty.
            const int32_t n = b._getLeafMakeNum(control);
            EXPECT_TRUE(c.allowed.count(n) == 1) << n;
            seen.insert(n);
        }
        if (c.allSeen) {
            EXPECT_EQ(seen, c.allowed);
        }
    }

    // 2 to 4 leaves per batch: every value appears and each batch numbers its leaves.
    Play play({branchOf({plainLeaf(2.0f)})});
    play.leaf(0, 0)->nearMax = 4.0f;
    play.leaf(0, 0)->interval = -1.0f;
    _vlkBranch& b = play.make();
    std::set<int> sizes;
    for (int f = 0; f < 40; ++f) {
        // New leaves are added at the end of the list. Skipping as many leaves as there were
        // before the exec therefore leads to the first leaf of the new batch, and what follows it
        // is the whole batch.
        const uint32_t before = countList(b.status.leafTable[0]);
        play.exec(1.0f);
        const _vlkLeaf* l = b.status.leafTable[0];
        for (uint32_t i = 0; i < before; ++i)
            l = l->status.next;
        const uint32_t made = countList(l);
        sizes.insert(int(made));
        for (uint32_t i = 0; l != nullptr; l = l->status.next, ++i) {
            // The positions run from 0 to the batch size less one, starting again with each batch:
            // three leaves get 0, 1 and 2, all with a count of 3.
            EXPECT_EQ(l->status.makeIndex, int16_t(i));
            EXPECT_EQ(l->status.makeCount, int16_t(made));
        }
        play.draw();
        play.post();
    }
    EXPECT_EQ(sizes, (std::set<int>{2, 3, 4}));
}

TEST(BranchTest, ProbabilityOfTheCountDraw)
{
    struct Case
    {
        float probability;
        // Each draw gives 0 or 1 leaf, so the sum counts the hits. At 50 about 100 of 200 are
        // expected, and the limits of 70 and 130 leave more than four standard deviations (about 7
        // each) on both sides. At 0 a single hit is tolerated, and 1000 behaves like 100.
        int minMade, maxMade; // of 200 draws with exactly 1 leaf each
    } cases[] = {{100.0f, 200, 200}, {0.0f, 0, 1}, {50.0f, 70, 130}, {1000.0f, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "probability " << c.probability);
        Play play({branchOf({plainLeaf()})});
        _vldLeafControl* control = play.leaf(0, 0);
        control->probability = c.probability;
        _vlkBranch& b = play.make();
        int made = 0;
        for (int i = 0; i < 200; ++i)
            made += b._getLeafMakeNum(control);
        EXPECT_GE(made, c.minMade);
        EXPECT_LE(made, c.maxMade);
    }
}

TEST(BranchTest, CountsFromDataFloatsAreBounded)
{
    // Converting a float that is NaN or too large for the integer type is undefined in C++, so the
    // count must be limited while it is still a float. Too large a value becomes the cap; NaN and
    // negative infinity become 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float minimum, maximum;
        int32_t expected;
    } cases[] = {
        {1e30f, -1.0f, _vlkBranch::kMAX_MAKE_NUM},
        {inf, -1.0f, _vlkBranch::kMAX_MAKE_NUM},
        {nan, -1.0f, 0},
        {-inf, -1.0f, 0},
        {1.0f, 1e30f, -1}, // any value within 0 .. the cap
        {nan, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.minimum << " max " << c.maximum);
        Play play({branchOf({plainLeaf()})});
        _vldLeafControl* control = play.leaf(0, 0);
        control->nearMin = c.minimum;
        control->nearMax = c.maximum;
        _vlkBranch& b = play.make();
        for (int i = 0; i < 20; ++i) {
            const int32_t n = b._getLeafMakeNum(control);
            // An expected value of -1 is not a count but marks the random case, where just the
            // range from 0 to the cap is checked.
            if (c.expected >= 0) {
                EXPECT_EQ(n, c.expected);
            } else {
                EXPECT_GE(n, 0);
                EXPECT_LE(n, _vlkBranch::kMAX_MAKE_NUM);
            }
        }
    }
}

// Life, deletion and failed leaves
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, LeavesGoAfterTheirLifeTime)
{
    struct Case
    {
        // The frame in which a leaf is made already counts towards its life: with life 3 it is
        // there after frames 1 and 2 and gone after frame 3, and with life 1 it goes in the post
        // step of its first frame.
        float life;
        std::vector<uint32_t> leavesAfterFrame;
    } cases[] = {
        {3.0f, {1, 1, 0, 0}},
        {1.0f, {0, 0, 0, 0}},
        {-1.0f, {1, 1, 1, 1}},
        {0.0f, {1, 1, 1, 1}}, // a life time of 0 never ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "life " << c.life);
        Play play({branchOf({plainLeaf(1.0f, c.life)})});
        _vlkBranch& b = play.make();
        std::vector<uint32_t> counts;
        for (size_t f = 0; f < c.leavesAfterFrame.size(); ++f) {
            play.frame(1.0f);
            counts.push_back(countList(b.status.leafTable[0]));
        }
        EXPECT_EQ(counts, c.leavesAfterFrame);
    }
}

TEST(BranchTest, FailedLeavesAreDeletedSoARepeatingControlDoesNotGrow)
{
    LeafDesc l = plainLeaf(2.0f);
    // Two ways to fail: a module that exists but refuses, and a module id that the server does not
    // know. Both have to leave the leaf marked as failed.
    l.momLists[0].moms[0].typeId = layoutgen::kREFUSING_MOM_ID;
    LeafDesc unknown = plainLeaf(1.0f);
    unknown.momLists[0].moms[0].typeId = 4321; // no such module
    Play play({branchOf({l, unknown})});
    play.leaf(0, 0)->interval = -1.0f;
    play.leaf(0, 1)->interval = -1.0f;
    _vlkBranch& b = play.make();
    for (int f = 0; f < 10; ++f) {
        play.exec(1.0f);
        // Failed leaves stay in the list until the post step, so code that walks the list between
        // exec and post has to expect them. Without their removal the two lists would hold 20 and
        // 10 leaves by the tenth frame, since these leaves have no life limit.
        EXPECT_EQ(countList(b.status.leafTable[0]), 2u) << "this frame's batch, failed";
        EXPECT_EQ(countList(b.status.leafTable[1]), 1u);
        for (const _vlkLeaf* leaf = b.status.leafTable[0]; leaf != nullptr;
             leaf = leaf->status.next)
            EXPECT_NE(leaf->_state & _vlkBase::kSTATE_FAILED, 0u);
        play.draw();
        play.post();
        EXPECT_EQ(countList(b.status.leafTable[0]), 0u);
        EXPECT_EQ(countList(b.status.leafTable[1]), 0u);
    }
}

TEST(BranchTest, ParentsStayWhileTheyHaveChildren)
{
    // Parent life 2, its one child (made at once) endless: the parent outlives its time until
    // the branch ends; a child that ends lets its finished parent go in the same post step.
    struct Case
    {
        float childLife;
        // Worked for child life 3: the parent's time is up after frame 2, but its child holds it.
        // The child ends in frame 3 and both go in that post step, so nothing is left after frame
        // 4. With an endless child both are still there.
        uint32_t treeAfter4;
    } cases[] = {{-1.0f, 2}, {3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "child life " << c.childLife);
        Play play({branchOf({plainLeaf(1.0f, 2.0f), plainLeaf(1.0f, c.childLife)},
                            0x01 | kHIERARCHICAL)});
        play.leaf(0, 1)->interval = -1.0f; // one child batch only
        _vlkBranch& b = play.make();
        for (int f = 0; f < 4; ++f)
            play.frame(1.0f);
        EXPECT_EQ(countTree(b.status.leafTable[0]), c.treeAfter4);
        if (c.treeAfter4 != 0) {
            // The finished state alone does not remove a leaf; having no children is the second
            // condition. Code that sees a finished leaf in the list must not take it for deleted.
            EXPECT_TRUE(b.status.leafTable[0]->IsFinished());
        }
    }
}

TEST(BranchTest, EndDeletesAllLeavesAndKeepsTheTopMatrixForChains)
{
    BranchDesc desc = branchOf({plainLeaf(), plainLeaf()}, 0x01 | kHIERARCHICAL);
    desc.chains.push_back({});
    Play play({desc});
    _vlkBranch& b = play.make();
    play.frame(1.0f);
    play.frame(1.0f);
    ASSERT_GE(countTree(b.status.leafTable[0]), 2u);
    // The top leaf's matrix is written directly just before the end, so the values found later in
    // baseMatrix can only have come from this leaf. The end must copy the matrix before it deletes
    // the leaves.
    ZrMatrixTranslateXYZ(&b.status.leafTable[0]->matrix, 4.0f, 5.0f, 6.0f);
    const size_t before = layoutgen::recordedHooks().size();
    b._endForBranchChain();
    EXPECT_TRUE(isEnded(b));
    EXPECT_EQ(b.status.leafTable, nullptr);
    // The sum takes in both places where a 4x4 matrix may keep its translation, the last column
    // and the last row. The unused one holds zeros, so 4 + 5 + 6 = 15 comes out for either element
    // order.
    EXPECT_EQ(b.baseMatrix.m[0][3] + b.baseMatrix.m[1][3] + b.baseMatrix.m[2][3]
                  + b.baseMatrix.m[3][0] + b.baseMatrix.m[3][1] + b.baseMatrix.m[3][2],
              15.0f)
        << "the top leaf's world matrix, wherever the translation is kept";
    const std::vector<layoutgen::MomHook> hooks = layoutgen::recordedHooks();
    size_t destroyed = 0;
    // The hook list already contains the calls of the two frames, so counting starts at the size
    // noted before the end.
    for (size_t i = before; i < hooks.size(); ++i)
        destroyed += hooks[i] == layoutgen::MomHook::Destroyed ? 1 : 0;
    EXPECT_GE(destroyed, 2u) << "every leaf's modules went with the branch";
    EXPECT_FALSE(b._isLeafsRunning());
    EXPECT_EQ(b._getTopMatrixPtr(), nullptr);
}

TEST(BranchTest, LiveLeavesAreCappedAndCountedOutAgain)
{
    // 100 parents of 100 children would be 10,100 leaves after one frame: a hierarchy multiplies
    // batches level by level.
    struct Case
    {
        const char* name;
        uint32_t flags;
        float childInterval; // every frame: 0 under a parent's clock, negative on the branch's
        int frames;          // enough to pass the cap, which 200 leaves a frame do after 11
    } cases[] = {
        {"hierarchical", 0x01 | kHIERARCHICAL, 0.0f, 2},
        {"flat", 0x01, -1.0f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both controls make 100 leaves per batch. The flat branch has 2000 after ten frames, so
        // the eleventh can add just 48 before the limit of 2048: a batch may be cut short. In the
        // hierarchy the first frame alone would pass the limit.
        LeafDesc child = plainLeaf(100.0f);
        Play play({branchOf({plainLeaf(100.0f), child}, c.flags)});
        play.leaf(0, 0)->interval = -1.0f;
        play.leaf(0, 1)->interval = c.childInterval;
        _vlkBranch& b = play.make();
        for (int f = 0; f < c.frames; ++f)
            play.frame(1.0f);
        const uint32_t made = countTree(b.status.leafTable[0]) + countTree(b.status.leafTable[1]);
        EXPECT_EQ(made, 2048u);
        // The trunk keeps the number of living leaves, and it must agree with the leaves found in
        // the lists. If a delete did not count down, the limit would slowly use itself up and no
        // more leaves could be made.
        EXPECT_EQ(play.trunk.liveLeaves, made);
        b._endForBranchChain();
        EXPECT_EQ(play.trunk.liveLeaves, 0u) << "every deleted leaf is counted out";
    }
}

// Module lists, control calls, restart and choices
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, ModuleListChangeReachesLivingAndLaterLeaves)
{
    LeafDesc l = plainLeaf(1.0f, -1.0f, 77);
    MomListDesc second;
    // The first leaf control has two module lists, and their modules differ in control id, 1 and
    // 2. That lets the recorded calls tell which list a leaf is running.
    second.listId = 5;
    MomDesc mom;
    mom.typeId = layoutgen::kRECORDING_MOM_ID;
    mom.controlId = 2;
    second.moms.push_back(mom);
    l.momLists.push_back(second);
    LeafDesc other = plainLeaf(1.0f, -1.0f, 78);
    Play play({branchOf({l, other})});
    play.leaf(0, 0)->interval = 1.0f;
    _vlkBranch& b = play.make();
    play.frame(1.0f);
    ASSERT_EQ(countList(b.status.leafTable[0]), 1u);

    // The change is addressed by leaf id, not by control index, and is only noted here. The next
    // frame applies it to the living leaves and clears the state bit, so a reader between the two
    // still sees the old list.
    b._setCurrentMomlistId(77, 5);
    EXPECT_NE(b.status.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE, 0u);
    // Emptied between the request and the frame, so that a call with control id 2 found below must
    // come from the frame that applied the change.
    layoutgen::recordedCalls().clear();
    play.frame(1.0f);
    EXPECT_EQ(b.status.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE, 0u);
    ASSERT_EQ(countList(b.status.leafTable[0]), 2u);
    for (const _vlkLeaf* leaf = b.status.leafTable[0]; leaf != nullptr; leaf = leaf->status.next)
        EXPECT_EQ(leaf->status.momlistId, 5) << "the old leaf and the new one";
    EXPECT_EQ(b.status.leafTable[1]->status.momlistId, -1) << "another control id";
    bool sawNewList = false;
    for (const layoutgen::MomCall& c : layoutgen::recordedCalls())
        sawNewList |= c.controlId == 2
                      && (c.hook == layoutgen::MomHook::ExecCalling1st
                          || c.hook == layoutgen::MomHook::ExecCallingNow);
    EXPECT_TRUE(sawNewList) << "the new list's modules run in the frame of the change";
    play.frame(1.0f);
    EXPECT_EQ(countList(b.status.leafTable[0]), 3u);
    // The third leaf is made one frame after the bit was cleared. It still gets list 5, so the bit
    // governs the update of living leaves and the stored pair the choice for new ones.
    EXPECT_EQ(b.status.leafTable[0]->status.next->status.next->status.momlistId, 5)
        << "the pending pair stays for later leaves";
}

TEST(BranchTest, ControlCallsReachEveryLeafChildrenFirst)
{
    // One parent with two children makes three leaves, each with a module of control id 1, so the
    // call must arrive three times.
    Play play({branchOf({plainLeaf(), plainLeaf(2.0f)}, 0x01 | kHIERARCHICAL)});
    _vlkBranch& b = play.make();
    play.frame(1.0f);
    ASSERT_EQ(countTree(b.status.leafTable[0]), 3u);
    layoutgen::recordedCalls().clear();
    b._setMomentumControlId(1, 11, 12);
    // The record keeps the order of the calls, and the leaf status addresses identify the
    // receivers. The parent is expected last, at index 2.
    std::vector<const _vlkLeafStatus*> order;
    for (const layoutgen::MomCall& c : layoutgen::recordedCalls())
        if (c.hook == layoutgen::MomHook::ControlCallback) {
            EXPECT_EQ(c.a, 11);
            EXPECT_EQ(c.b, 12);
            order.push_back(c.leaf);
        }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[2], &b.status.leafTable[0]->status) << "the parent after its children";
    layoutgen::recordedCalls().clear();
    b._setMomentumControlId(9, 1, 1);
    const std::vector<layoutgen::MomHook> hooks = layoutgen::recordedHooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), layoutgen::MomHook::ControlCallback), 0)
        << "another control id calls nobody";
}

TEST(BranchTest, RestartKeepsMakeTablesAndStopsRepeats)
{
    // With start 1 and interval 1 the batches come in frames 2, 3 and 4, which gives the three
    // leaves asserted below.
    Play play({branchOf({plainLeaf()}, 0x01, 1.0f)});
    play.leaf(0, 0)->interval = 1.0f;
    _vlkBranch& b = play.make();
    for (int f = 0; f < 4; ++f)
        play.frame(1.0f);
    const uint32_t leaves = countList(b.status.leafTable[0]);
    ASSERT_EQ(leaves, 3u);
    b._changeCurrertModel(0, 3);
    layoutgen::recordedCalls().clear();
    // The restart sets both clocks and the state word to 0, which also clears the repeat bit. The
    // leaves, the mark that the first batch was made and the chosen model 3 are kept.
    b.initializeState(0.0f);
    EXPECT_EQ(b.status.time, 0.0f);
    EXPECT_EQ(b.status.startTimer, 0.0f);
    EXPECT_EQ(b.status.state, 0u) << "repeats off until the trunk resumes creation";
    EXPECT_EQ(b.status.madeFirst[0], 1u);
    EXPECT_EQ(b.status.modelIndex[0], 3);
    const std::vector<layoutgen::MomHook> hooks = layoutgen::recordedHooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), layoutgen::MomHook::InitializeState), 3)
        << "every leaf restarts";
    // With the running bit cleared the branch has to wait for its start time again. The four
    // frames pass that start, and still no leaf is added: the first batch is marked as made and
    // repeats are off.
    b._state &= ~uint32_t(_vlkBase::kSTATE_RUNNING);
    for (int f = 0; f < 4; ++f)
        play.frame(1.0f);
    EXPECT_EQ(countList(b.status.leafTable[0]), leaves) << "no repeats, no second first batch";
}

TEST(BranchTest, ChoicesOnlyForExistingControls)
{
    Play play({branchOf({plainLeaf(), plainLeaf()})});
    _vlkBranch& b = play.make();
    const struct
    {
        int32_t index;
        bool taken;
    } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}, {1 << 30, false}};
    // Both choices are reset for each index, so the sums show whether exactly one entry was
    // written. The indices 2, -1 and 1 << 30 must be ignored; a write there would land outside
    // tables that have two entries.
    for (const auto& c : cases) {
        b.status.modelIndex[0] = b.status.modelIndex[1] = 0;
        b.status.textureIndex[0] = b.status.textureIndex[1] = 0;
        b._changeCurrertModel(c.index, 5);
        b._changeCurrertTexture(c.index, 6);
        const int taken = (b.status.modelIndex[0] == 5) + (b.status.modelIndex[1] == 5);
        const int takenTexture = (b.status.textureIndex[0] == 6) + (b.status.textureIndex[1] == 6);
        EXPECT_EQ(taken, c.taken ? 1 : 0) << c.index;
        EXPECT_EQ(takenTexture, c.taken ? 1 : 0) << c.index;
    }
}

TEST(BranchTest, QueriesAboutLeaves)
{
    LeafDesc camera = plainLeaf(1.0f, -1.0f, 40);
    // The camera query goes by the leaf's kind, so it answers true although no camera is bound. A
    // caller cannot conclude from it that a camera exists.
    camera.kind = 5; // no camera resource: a camera leaf that binds nothing
    Play play({branchOf({plainLeaf(1.0f, -1.0f, 30)}), branchOf({camera})});
    _vlkBranch& plain = play.make(0);
    _vlkBranch& withCamera = play.make(1);
    // Before the first frame there are no leaves, and the matrix query returns null, not an
    // identity matrix. Callers have to check the pointer.
    EXPECT_FALSE(plain._isLeafsRunning());
    EXPECT_EQ(plain._getTopMatrixPtr(), nullptr);
    play.frame(1.0f, 0);
    play.frame(1.0f, 1);
    EXPECT_TRUE(plain._isLeafsRunning());
    EXPECT_EQ(plain._getTopMatrixPtr(), &plain.status.leafTable[0]->matrix);
    EXPECT_EQ(plain._getTopObjectPtr(), nullptr) << "a plain leaf has no model";
    // A leaf with id 30 exists, but it has no model, so the search returns null just as it would
    // for an unknown id.
    EXPECT_EQ(plain._searchLeafObject(30), nullptr);
    EXPECT_FALSE(plain._hasCameraLeaf());
    EXPECT_TRUE(withCamera._hasCameraLeaf());
}

// Coordinates and damaged values
// ------------------------------------------------------------------------------------------------

TEST(BranchTest, CoordinateFromTrunkBaseMatrixAndOtherBranch)
{
    Play play({branchOf({plainLeaf()}), branchOf({plainLeaf()}), branchOf({plainLeaf()})});
    ZrMatrixTranslateXYZ(&play.trunk.coordMatrix, 1.0f, 2.0f, 3.0f);
    ZrMatrix base;
    ZrMatrixInit(&base);
    ZrMatrixTranslateXYZ(&base, 7.0f, 8.0f, 9.0f);
    _vlkBranch& fromTrunk = play.make(0);
    _vlkBranch& fromBase = play.make(1, &base);
    play.record(2)->coordinateMode = 2;
    // Branch 2 takes its coordinate from the top leaf of branch 1. The frames below run in index
    // order, so that leaf already exists and has its matrix when branch 2 looks for it.
    play.record(2)->coordinateBranch = 1;
    play.record(2)->keepNodeRotation = 1;
    _vlkBranch& attached = play.make(2);
    for (uint32_t b = 0; b < 3; ++b)
        play.frame(1.0f, b);
    // Translation of a matrix, wherever the element order keeps it.
    auto sum = [](const ZrMatrix& m) {
        return m.m[0][3] + m.m[1][3] + m.m[2][3] + m.m[3][0] + m.m[3][1] + m.m[3][2];
    };
    EXPECT_EQ(sum(fromTrunk.status.coordMatrix), 6.0f);
    // 7 + 8 + 9 = 24: the base matrix takes the place of the trunk's coordinate. Were the two
    // combined, the sum would be 30.
    EXPECT_EQ(sum(fromBase.status.coordMatrix), 24.0f);
    EXPECT_NE(fromBase.status.state & _vlkBranchStatus::kSTATE_BASE_MATRIX, 0u);
    EXPECT_EQ(sum(attached.status.coordMatrix), sum(fromBase.status.leafTable[0]->matrix))
        << "hangs on the other branch's top leaf";

    struct Case
    {
        // The bad values in turn: an index far beyond the table, a negative one, the null entry at
        // the end of the table (three branches, index 3), the branch itself, and a mode that is
        // not in use. The check demands no particular matrix, just finite numbers.
        int32_t mode, index;
    } bad[] = {{2, 99}, {2, -1}, {2, 3}, {2, 2}, {5, 0}};
    for (const Case& c : bad) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.index);
        play.record(2)->coordinateMode = c.mode;
        play.record(2)->coordinateBranch = c.index;
        play.record(2)->nodeIndex = 4;
        play.frame(1.0f, 2);
        EXPECT_TRUE(std::isfinite(sum(attached.status.coordMatrix)));
    }
}

TEST(BranchTest, ChildrenRunUnderTheirParentsMatrix)
{
    // A parent at the trunk's translation (5, 6, 7): its children follow its world matrix, or,
    // when their control hangs them on a node of the parent's model, the parent's coordinate
    // matrix, which a parent without a model leaves at the identity.
    struct Case
    {
        uint32_t childCoordinateMode;
        float childTranslation;
    } cases[] = {{0, 18.0f}, {1, 0.0f}, {7, 18.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "child coordinate mode " << c.childCoordinateMode);
        Play play({branchOf({plainLeaf(), plainLeaf()}, 0x01 | kHIERARCHICAL)});
        // Mode 1 asks for a node of the parent's model. There is none, so the child ends up at a
        // translation of 0, not at its parent's 5 + 6 + 7 = 18. Mode 7 gives the same result as
        // mode 0.
        play.leaf(0, 1)->childCoordinateMode = c.childCoordinateMode;
        play.leaf(0, 1)->childNodeIndex = 3;
        ZrMatrixTranslateXYZ(&play.trunk.coordMatrix, 5.0f, 6.0f, 7.0f);
        _vlkBranch& b = play.make();
        // The matrices are read right after exec, so a child must have its final matrix in the
        // same exec that made it, which requires the parent's matrix to be computed first.
        play.exec(1.0f);
        const _vlkLeaf* parent = b.status.leafTable[0];
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(parent->status.child, nullptr);
        const ZrMatrix& m = parent->status.child->matrix;
        EXPECT_EQ(m.m[0][3] + m.m[1][3] + m.m[2][3] + m.m[3][0] + m.m[3][1] + m.m[3][2],
                  c.childTranslation);
        const ZrMatrix& p = parent->matrix;
        EXPECT_EQ(p.m[0][3] + p.m[1][3] + p.m[2][3] + p.m[3][0] + p.m[3][1] + p.m[3][2], 18.0f);
        play.draw();
        play.post();
    }
}

TEST(BranchTest, HierarchyDepthAndHangTargetsAreBounded)
{
    // 100 levels, each leaf making one child at once: the tree stops at the deepest level.
    std::vector<LeafDesc> levels(100, plainLeaf());
    for (LeafDesc& l : levels) {
        l.momLists.clear();
        l.kind = 0;      // model leaves (without models: no resources)
        l.flags = 0x200; // hang on a target model
    }
    Play play({branchOf(levels, 0x01 | kHIERARCHICAL)});
    for (uint32_t i = 0; i < 100; ++i) {
        // Out of range, not below the own level, or the parent's level.
        const uint32_t targets[3] = {0xFFFFFFFFu, i + 5, i - 1};
        play.leaf(0, i)->target = targets[i % 3];
        // First batches only: 0 on level 0, negative for child levels.
        play.leaf(0, i)->interval = i == 0 ? 0.0f : -1.0f;
    }
    _vlkBranch& b = play.make();
    for (int f = 0; f < 3; ++f)
        play.frame(1.0f);
    EXPECT_EQ(treeDepth(b.status.leafTable[0]), _vlkBranch::kMAX_LEVEL);
    // One leaf per level means the leaf count equals the depth. Both stop at kMAX_LEVEL although
    // 100 levels are described, which also bounds the recursion that walks the tree.
    EXPECT_EQ(countTree(b.status.leafTable[0]), _vlkBranch::kMAX_LEVEL);

    Play flat({branchOf({plainLeaf(), plainLeaf()})});
    flat.leaf(0, 1)->flags = 0x200;
    flat.leaf(0, 1)->target = 1000;
    flat.leaf(0, 1)->kind = 0;
    _vlkBranch& f2 = flat.make();
    flat.frame(1.0f);
    EXPECT_EQ(countList(f2.status.leafTable[1]), 1u) << "a target out of range hangs nothing";
}

TEST(BranchTest, BranchWithoutRecordOrLeafTableDoesNothing)
{
    _vlkTrunkStatus trunk;
    // With no data instance in the trunk and no branch table the branch marks itself as failed.
    // From then on its steps, restart, control calls and queries must return early, without using
    // either pointer.
    _vlkBranch orphan(&trunk, nullptr, nullptr);
    EXPECT_NE(orphan._state & _vlkBase::kSTATE_FAILED, 0u);
    orphan.ServerExec();
    orphan.ServerDraw();
    orphan.ServerPostExec();
    orphan.initializeState(1.0f);
    orphan._setMomentumControlId(1, 2, 3);
    EXPECT_FALSE(orphan._isLeafsRunning());
    EXPECT_EQ(orphan._searchLeafObject(0), nullptr);

    // A leaf table outside the chunk holds no leaf controls.
    Play play({branchOf({plainLeaf()})});
    // The offset is damaged after loading but before the branch is made, because the branch counts
    // its controls from the table while it is made. With a count of 0 the later steps have nothing
    // to loop over.
    play.record(0)->leafTable = 0x7FFFFFF0u;
    _vlkBranch& b = play.make();
    EXPECT_EQ(b.status.leafControlNum, 0u);
    play.frame(1.0f);
    EXPECT_FALSE(b._isLeafsRunning());
}

TEST(BranchTest, SortPutsTheFarthestFirst)
{
    const std::vector<std::vector<float>> cases = {
        {},
        {1.0f},
        {1.0f, 2.0f},
        {5.0f, 1.0f, 4.0f, 4.0f, 9.0f, 0.0f, 3.0f},
        {2.0f, 2.0f, 2.0f},
        {9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f},
    };
    for (const std::vector<float>& keys : cases) {
        std::vector<_vlkPrimitiveControl> list;
        for (float k : keys)
            list.push_back({nullptr, k});
        // Only the keys are compared below, since nothing is promised about the order of entries
        // with equal keys. The lists include the empty one, equal keys and one already in order,
        // the inputs on which a quicksort's bounds go wrong most easily.
        _vlkBranch::_quickSort(list.data(), uint32_t(list.size()));
        std::vector<float> sorted;
        for (const _vlkPrimitiveControl& e : list)
            sorted.push_back(e.key);
        std::vector<float> expected = keys;
        std::sort(expected.begin(), expected.end(), std::greater<float>());
        EXPECT_EQ(sorted, expected);
    }
    const float s[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    ZrMatrix m;
    _vlkBranch::_spriteConvertMatrix(&m, s);
    // The twelve input floats are three groups of four. Their first three values become columns 0,
    // 1 and 3 of this listing: (1, 2, 3), (4, 5, 6) and, as the translation, (7, 8, 9). Column 2
    // is filled with zeros and the corner with 1.
    const float expected[16] = {1, 4, 0, 7, 2, 5, 0, 8, 3, 6, 0, 9, 0, 0, 0, 1};
    ZrMatrix e;
    // The expected values go through ZrMatrixSet too, so both sides have the same element order
    // and can be compared as bytes.
    ZrMatrixSet(&e, expected);
    EXPECT_EQ(std::memcmp(&m, &e, sizeof(ZrMatrix)), 0);
}

// With environments: bands by camera distance and the textured-quad batch
// ------------------------------------------------------------------------------------------------

class BranchEnvTest : public ::testing::Test
{
protected:
    // The environment is created last, on a scene manager that already has its camera and an open
    // packet list. If an assertion fails here, GoogleTest skips the test body but still calls
    // TearDown.
    void SetUp() override
    {
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        OvContainer::Init(64);
        ASSERT_TRUE(m_main.initialize(7));
        ASSERT_TRUE(m_main.createPacketList(2048));
        m_camera.vEye = {0, 0, 10};
        m_camera.vTarget = {0, 0, 0};
        m_camera.setLookAt();
        m_camera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
        m_main.attachCamera(&m_camera);
        m_main.beginPacketList();
        OvEnv::createOvEnv(&m_main, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
    }
    // The environment goes first, while the scene manager it was made on still exists. The lines
    // after the work buffer put back static state that outlives the fixture; left as it was, it
    // would carry over into the next test.
    void TearDown() override
    {
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        m_main.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        OvPrimitive::uCurrentPrimitiveType = 4;
        OvPrimitive::bCurrentTransparent = 1;
        _sMatrixStack::initialize();
    }

    _sSceneManager m_main;
    _sCamera m_camera;
};

TEST_F(BranchEnvTest, BandsByCameraDistance)
{
    // The camera is 10 from the branch's coordinate: d² = 100.
    struct Case
    {
        const char* name;
        // These fields are compared with the squared distance. In the case between the bands, 100
        // lies (100 - 50) / (200 - 50) = 1/3 of the way, so the minimum is 1 + (7 - 1) / 3 = 3.
        float nearDistance, farDistance;
        float nearMin, farMin, farMax, farProbability;
        int32_t expected;
    } cases[] = {
        {"near band", 200.0f, 400.0f, 3.0f, 7.0f, -1.0f, 100.0f, 3},
        {"far band", 10.0f, 50.0f, 3.0f, 7.0f, -1.0f, 100.0f, 7},
        {"far band refuses", 10.0f, 50.0f, 3.0f, 7.0f, -1.0f, 0.0f, 0},
        {"between, a third of the way", 50.0f, 200.0f, 1.0f, 7.0f, -1.0f, 100.0f, 3},
        {"at the far distance: the far values", 50.0f, 100.0f, 1.0f, 7.0f, -1.0f, 100.0f, 7},
        {"far equal to near: the far band", 100.0f, 100.0f, 1.0f, 7.0f, -1.0f, 100.0f, 7},
        {"far below near: the far band", 100.0f, 20.0f, 1.0f, 7.0f, -1.0f, 100.0f, 7},
        {"negative near: the near band", -1.0f, 20.0f, 1.0f, 7.0f, -1.0f, 100.0f, 1},
        {"far band, min 4 max 4", 10.0f, 50.0f, 1.0f, 4.0f, 4.0f, 100.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play play({branchOf({plainLeaf()})});
        _vldLeafControl* control = play.leaf(0, 0);
        // Play has set the near distance to -1, which forces the near band. It is overwritten here
        // so that the camera's distance decides.
        control->nearDistance = c.nearDistance;
        control->farDistance = c.farDistance;
        control->nearMin = c.nearMin;
        control->nearMax = -1.0f;
        control->farMin = c.farMin;
        control->farMax = c.farMax;
        control->farProbability = c.farProbability;
        _vlkBranch& b = play.make();
        for (int i = 0; i < 20; ++i) {
            const int32_t n = b._getLeafMakeNum(control);
            if (c.farMax == 4.0f) {
                EXPECT_TRUE(n == 4 || n == 5) << n; // 5 only at a draw of exactly 1
            } else {
                EXPECT_EQ(n, c.expected);
            }
        }
    }
}

TEST_F(BranchEnvTest, QuadBatchCapacityAndTextureRule)
{
    struct Case
    {
        float quads;
        // The capacity grows in blocks of 32: 5 quads get 32 and 33 quads get 64, while exactly 32
        // still fit in one block.
        uint32_t capacity;
    } cases[] = {{1, 32}, {5, 32}, {32, 32}, {33, 64}, {64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quads << " quads");
        LeafDesc quad = plainLeaf(c.quads);
        quad.kind = 8;
        quad.quad[0] = -1.0f;
        quad.quad[1] = -1.0f;
        quad.quad[2] = 1.0f;
        quad.quad[3] = 1.0f;
        Play play({branchOf({quad})});
        _vlkBranch& b = play.make();
        const uint32_t poolBefore = g_pEnv->GetPoolCount();
        play.exec(1.0f);
        // The same counter is used twice. Exec counts the quads, which tells the draw step how
        // much room it needs, and draw then counts again while appending. The value is the same at
        // both points only if the draw step starts again from 0.
        EXPECT_EQ(b.status.primitiveCount, uint32_t(c.quads)) << "counted by the leaves' exec";
        play.draw();
        EXPECT_EQ(b.status.primitiveCapacity, c.capacity);
        EXPECT_EQ(b.status.primitiveCount, uint32_t(c.quads)) << "appended by their draw";
        // No texture anywhere: the first entry changes the (texture, surface) pair and is
        // skipped, every later one repeats it and is drawn with the state left from before.
        EXPECT_EQ(g_pEnv->GetPoolCount() - poolBefore, uint32_t(c.quads) - 1);
        play.post();
        OvEnv::DrawAllPrimitive(g_pEnv);
    }
}

TEST_F(BranchEnvTest, QuadCornersAndColourOfTheBatch)
{
    // Mirrors the vertices in the packet, 24 bytes each: three position floats, the packed colour
    // and two texture coordinates. The packet's memory is read through a cast, so the order and
    // sizes of the fields must match what the batch writes.
    struct EngineVertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    struct Case
    {
        const char* name;
        OvColorReal colour;
        // Alpha is in the top byte, followed by red, green and blue. Channels are limited to 0 to
        // 1, scaled by 255 and cut: 0.5 gives 127 (0x7F) and 0.25 gives 63 (0x3F), so the first
        // colour packs to 7F FF 7F 3F.
        uint32_t packed;
        uint32_t controlFlags, blendMode;
    } cases[] = {
        {"trunk colour, default blend", {1.0f, 0.5f, 0.25f, 0.5f}, 0x7FFF7F3Fu, 0, 0},
        {"out of range channels clamp", {2.0f, -1.0f, 0.0f, 1.0f}, 0xFFFF0000u, 0x100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The packet list is restarted for each case, since the check below expects exactly one
        // packet.
        m_main.beginPacketList();
        LeafDesc quad = plainLeaf(2.0f);
        quad.kind = 8;
        quad.flags = c.controlFlags;
        quad.blendMode = c.blendMode;
        const float rect[4] = {-1.0f, -2.0f, 3.0f, 4.0f}; // left, bottom, right, top
        std::memcpy(quad.quad, rect, sizeof(rect));
        Play play({branchOf({quad})});
        ZrMatrixTranslateXYZ(&play.trunk.coordMatrix, 10.0f, 20.0f, 0.0f);
        play.trunk.color = c.colour;
        play.make();
        play.exec(1.0f);
        play.draw();
        // The second quad is the one drawn (the first changes the texture pair and is skipped).
        ASSERT_EQ(m_main.getPacketNumber(), 1u);
        const scenePacket* packet = m_main.getPacketList()[0];
        ASSERT_EQ(packet->ulVertexCount, 4u) << "one strip of four corners";
        const EngineVertex* out = static_cast<const EngineVertex*>(packet->pVertexData);
        // The corners are the rectangle moved by the trunk's (10, 20): left -1 + 10 = 9, right 3 +
        // 10 = 13, bottom -2 + 20 = 18 and top 4 + 20 = 24. The texture's v runs from 0 at the top
        // to 1 at the bottom.
        const float expected[4][4] = {
            // x, y, u, v: (left, top), (left, bottom), (right, top), (right, bottom)
            {9.0f, 24.0f, 0.0f, 0.0f},
            {9.0f, 18.0f, 0.0f, 1.0f},
            {13.0f, 24.0f, 1.0f, 0.0f},
            {13.0f, 18.0f, 1.0f, 1.0f},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(out[i].x, expected[i][0]);
            EXPECT_FLOAT_EQ(out[i].y, expected[i][1]);
            EXPECT_EQ(out[i].u, expected[i][2]);
            EXPECT_EQ(out[i].v, expected[i][3]);
            EXPECT_EQ(out[i].colour, c.packed);
        }
        // The environment's matrix is back where it was before the batch.
        const ZrMatrix* current = g_pEnv->GetCurrentMatrix();
        ZrMatrix identity;
        ZrMatrixInit(&identity);
        EXPECT_EQ(std::memcmp(current, &identity, sizeof(ZrMatrix)), 0);
        play.post();
        OvEnv::DrawAllPrimitive(g_pEnv);
        scenePacket::rewind();
    }
}

TEST_F(BranchEnvTest, ClippedBranchDrawsNothingAndRestoresSortGroupAndAttribute)
{
    struct Case
    {
        uint32_t flags;
        uint32_t attributeBefore;
        int32_t sortGroup;
    } cases[] = {
        {0x01 | 0x80, 0x00, 5},  // beyond the far distance, attribute bit set by the branch
        {0x01 | 0x80, 0x40, -3}, // bit 6 was set before
        {0x01 | 0x200, 0x00, 9}, // drawn: bit 6 set while drawing, restored after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        LeafDesc quad = plainLeaf(2.0f);
        quad.kind = 8;
        Play play({branchOf({quad}, c.flags | 0x200)});
        // The far distance is beyond reach in all three cases, but it clips only when the branch
        // has flag 0x80. The third case lacks it and is drawn. Flag 0x200 is added to all of them,
        // so the attribute bit is in play each time.
        play.record(0)->farDistance = 4.0f; // d² = 100 is beyond it
        play.record(0)->sortGroup = c.sortGroup;
        _vlkBranch& b = play.make();
        g_pEnv->GetAttribute()->flags = c.attributeBefore;
        // A value that no case uses as its own sort group. After the draw the group is 0, neither
        // 77 nor the branch's.
        g_pEnv->SetSortGroup(77);
        const uint32_t poolBefore = g_pEnv->GetPoolCount();
        play.exec(1.0f);
        const bool clipped = (c.flags & 0x80) != 0;
        EXPECT_EQ((b.status.state & _vlkBranchStatus::kSTATE_OUT_DISTANCE) != 0, clipped);
        play.draw();
        EXPECT_EQ(g_pEnv->GetSortGroup(), 0u);
        // The mask limits the comparison to the one bit that the branch changes. It has to return
        // to its earlier value, set or clear, on the clipped path as well as on the drawn one.
        EXPECT_EQ(g_pEnv->GetAttribute()->flags & OvAttribute::kFLAG_BRANCH,
                  c.attributeBefore & OvAttribute::kFLAG_BRANCH);
        if (clipped) {
            EXPECT_EQ(g_pEnv->GetPoolCount(), poolBefore) << "nothing drawn";
        } else {
            EXPECT_EQ(g_pEnv->GetPoolCount() - poolBefore, 1u) << "2 quads, the first skipped";
        }
        play.post();
        OvEnv::DrawAllPrimitive(g_pEnv);
    }
}

} // namespace
} // namespace branchtest
