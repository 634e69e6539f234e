// The module base over records of the writer's layouts: what a module takes at construction, the
// calling windows of exec and draw frame by frame, restart, the counters, control ids, the
// colour blends, the matrix moves, the parameter-block view and the set-up refusal of a module
// whose block is too short, the leaf-status operations, and the test modules themselves.

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using layoutgen::MomHook;

// Gives the bit pattern of a float, since parameter blocks are lists of 32-bit words: 1.5f becomes
// 0x3FC00000. Copying with memcpy keeps every bit and avoids reading a float through an integer
// pointer, which the language does not allow.
uint32_t bitsOf(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A loaded layout in word-aligned memory with its data instance.
struct Loaded
{
    explicit Loaded(const layoutgen::VldDesc& desc)
    {
        const layoutgen::Bytes bytes = layoutgen::writeVld(desc);
        // Rounds the byte count up to whole words, so 10 bytes take (10 + 3) / 4 = 3 words, and
        // the bytes left over stay zero. The vector of words gives the alignment that a byte
        // vector does not promise.
        words.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // The instance is told the real byte count and not the rounded one, so its bounds end
        // where the layout ends. It points into words, which must not be resized from here on.
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), bytes.size(),
                                             false);
        trunk.dataInst = data.get();
        // The status records point at each other inside this object. A Loaded that was moved would
        // leave them pointing at the old one, so keep it where it was made.
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
    }

    // Selects module `index` of the first leaf's list (-1: its first list), as a leaf does.
    bool select(uint32_t index, int32_t listId = -1)
    {
        // The selection starts at the branch and relies on the trunk that is current after
        // loading; the layouts built in this file have just one. Choosing the leaf again drops an
        // earlier module choice. A listId of -1 is passed on as 0xFFFFFFFF.
        return data->SetCurrentBranchData(0) && data->SetCurrentLeafData(0)
               && data->SetCurrentMomData(uint32_t(listId), index);
    }

    // Declared before data, so that the instance is destroyed while the memory it points into
    // still exists.
    std::vector<uint32_t> words;
    std::unique_ptr<VlkDataInst> data;
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
    _vlkLeafStatus leaf;
};

// Describes one module record. With the defaults it is a recording module with control id 0 and no
// parameter block, so a test spells out only what it is about.
layoutgen::MomDesc mom(uint32_t flags, float start, float end, int32_t controlId = 0,
                       uint32_t typeId = layoutgen::kRECORDING_MOM_ID,
                       std::vector<uint32_t> param = {})
{
    layoutgen::MomDesc m;
    m.flags = flags;
    m.typeId = typeId;
    m.controlId = controlId;
    m.start = start;
    m.end = end;
    m.param = std::move(param);
    return m;
}

// One trunk, one branch, one leaf control (make start leafStart) with the module lists given.
layoutgen::VldDesc layoutOf(std::vector<layoutgen::MomListDesc> lists, float leafStart = 0.0f)
{
    // The leaf's start time matters only to the leaf and module counters, which is why it defaults
    // to 0.
    layoutgen::LeafDesc leaf;
    leaf.kind = 7;
    leaf.start = leafStart;
    leaf.momLists = std::move(lists);
    layoutgen::BranchDesc branch;
    branch.leaves.push_back(leaf);
    layoutgen::TrunkDesc trunk;
    trunk.branches.push_back(branch);
    layoutgen::VldDesc desc;
    desc.trunks.push_back(trunk);
    return desc;
}

// Puts the modules into a single list, so a module's position in the argument is the index that
// select takes.
layoutgen::VldDesc layoutOf(std::vector<layoutgen::MomDesc> moms, float leafStart = 0.0f)
{
    layoutgen::MomListDesc list;
    list.listId = 3;
    list.moms = std::move(moms);
    // Naming the vector type picks the overload that takes lists; this one would otherwise be a
    // candidate for its own call.
    return layoutOf(std::vector<layoutgen::MomListDesc>{list}, leafStart);
}

// Makes the recording module for record index. The module keeps pointers to the records and
// statuses of l, so l has to outlive it; the tests get this by declaring l first.
std::unique_ptr<_vlkMomBase> makeRecording(Loaded& l, uint32_t index)
{
    // SetUp reads whichever record is current, so the selection comes first. EXPECT is used
    // because an ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(l.select(index));
    return std::unique_ptr<_vlkMomBase>(
        layoutgen::RecordingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
}

// The hooks of the calling windows only (not creation, destruction or clearing).
std::vector<MomHook> windowHooks()
{
    std::vector<MomHook> hooks;
    // The range test relies on the enum order: the exec and draw window hooks lie together from
    // ExecCalling1st to Draw. A hook added between those two would be counted as a window hook as
    // well.
    for (MomHook h : layoutgen::recordedHooks()) {
        if (h >= MomHook::ExecCalling1st && h <= MomHook::Draw)
            hooks.push_back(h);
    }
    return hooks;
}

// Joins the hook names with spaces, so a failed comparison prints readable sequences instead of
// enum numbers. An empty list gives an empty string, which is how a case that expects no calls is
// compared.
std::string names(const std::vector<MomHook>& hooks)
{
    std::string s;
    for (MomHook h : hooks)
        s += std::string(s.empty() ? "" : " ") + layoutgen::momHookName(h);
    return s;
}

// Compares bit by bit, which is stricter than comparing floats: 0.0 and -0.0 count as different.
// That suits matrices which must have been copied or left untouched, not ones that were computed.
bool sameMatrix(const ZrMatrix& a, const ZrMatrix& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The call log is shared by all recording modules, so it is emptied on both sides of a test. The
// modules local to a test are destroyed before TearDown, and their Destroyed entries are cleared
// with the rest.
class MomBase : public ::testing::Test
{
protected:
    void SetUp() override { layoutgen::recordedCalls().clear(); }
    void TearDown() override { layoutgen::recordedCalls().clear(); }
};

TEST_F(MomBase, TakesItsRecordsFromTheDataInstanceAndStartsClear)
{
    // The block {1, 2, 3} serves two checks: bit 0 of its first word turns drawing on, and its
    // last word shows that the view reaches the end.
    Loaded l(layoutOf({mom(0x5, 1.0f, 4.0f, 77, layoutgen::kRECORDING_MOM_ID, {1, 2, 3})}));
    ASSERT_TRUE(l.select(0));
    auto m = makeRecording(l, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_pDataInst, l.data.get());
    // This comparison holds only while the selection is unchanged, because _pCurrentMom moves with
    // the next select while the module keeps its own pointer.
    EXPECT_EQ(m->_pMomData, l.data->_pCurrentMom);
    EXPECT_EQ(m->_pLeafControl, l.data->_pCurrentLeaf);
    EXPECT_EQ(m->_pTrunkStatus, &l.trunk);
    EXPECT_EQ(m->_pBranchStatus, &l.branch);
    EXPECT_EQ(m->_pLeafStatus, &l.leaf);
    EXPECT_EQ(m->_pNext, nullptr);
    EXPECT_EQ(m->_localTime, 0.0f);
    EXPECT_EQ(m->_stateBits, uint32_t(_vlkMomBase::kDRAW))
        << "word 0 bit 0 asks the recording module to draw";
    // The top two bits of _state start clear; the restart test sets them by hand and expects them
    // cleared again.
    EXPECT_EQ(m->_state & 0xC0000000u, 0u);
    ASSERT_EQ(m->param().size(), 3u);
    EXPECT_EQ(m->param().u32(2), 3u);
    // The raw pointer and the view name the same address, and the next check shows it to be the
    // block inside the loaded layout, not a copy.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(m->_pParam), m->param().data());
    EXPECT_EQ(m->param().data(), l.data->NativeRecord<uint32_t>(l.data->_pCurrentMom->param, 3));
}

// One frame of a calling-window case: exec always, draw when asked; the post step's time.
struct Frame
{
    // False runs the exec alone, as on a frame that is not drawn.
    bool draw;
};

// One module record, the frames it lives through and the window hooks expected from it, in order.
struct WindowCase
{
    const char* name;
    uint32_t flags;
    float start, end;
    std::vector<Frame> frames; // step 1 each
    std::vector<MomHook> expected;
};

// Local time starts at 0 and grows by 1 after each frame, so frame n runs at time n. The hooks
// expected for a case follow from comparing that time with its start and end.
TEST_F(MomBase, CallingWindowsFrameByFrame)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Frame E{false}, ED{true};
    using H = MomHook;
    // Flag 0 has no calls after the window and flag 1 has them; an end of -1 means no end. For the
    // window [0, 0], frame 0 at time 0 is inside and gives 1st, Now and Exec. Frame 1 at time 1 is
    // outside and gives Finished, and frame 2 gives nothing. With flag 1 the frames past the end
    // add After and Exec. For [2, 2.5], frames 0 and 1 are silent, frame 2 opens the window and
    // frame 3 finishes it.
    const WindowCase cases[] = {
        {"endless window entered first and never left",
         0,
         0.0f,
         -1.0f,
         {E, E, E},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingNow, H::Exec,
          H::ExecCallingNow, H::Exec}},
        {"window [0, 0] finishes on the second exec",
         0,
         0.0f,
         0.0f,
         {E, E, E},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingFinished}},
        {"before its window without after calls nothing", 0, 2.0f, 5.0f, {E, E}, {}},
        {"before its window with after calls only Exec",
         1,
         2.0f,
         -1.0f,
         {E, E},
         {H::Exec, H::Exec}},
        {"after its window with after calls: Finished once, then After and Exec",
         1,
         0.0f,
         1.0f,
         {E, E, E, E},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingNow, H::Exec,
          H::ExecCallingFinished, H::ExecCallingAfter, H::Exec, H::ExecCallingAfter, H::Exec}},
        {"window entered late at its start",
         0,
         2.0f,
         2.5f,
         {E, E, E, E},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingFinished}},
        {"not-a-number end counts as outside", 0, 0.0f, kNaN, {E, E}, {}},
        {"not-a-number end with after calls", 1, 0.0f, kNaN, {E}, {H::Exec}},
        {"negative start counts from the first frame",
         0,
         -3.0f,
         0.5f,
         {E, E},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingFinished}},
        {"draw follows the exec of the same frame",
         0,
         0.0f,
         -1.0f,
         {ED, ED},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::DrawCalling1st, H::DrawCallingNow,
          H::Draw, H::ExecCallingNow, H::Exec, H::DrawCallingNow, H::Draw}},
        {"first draw on the next drawn frame",
         0,
         0.0f,
         -1.0f,
         {E, ED},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingNow, H::Exec,
          H::DrawCalling1st, H::DrawCallingNow, H::Draw}},
        {"drawn only outside the window: never DrawCalling1st",
         0,
         0.0f,
         0.0f,
         {E, ED, ED},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingFinished}},
        {"drawn only outside with after calls: Draw only",
         1,
         0.0f,
         0.0f,
         {E, ED},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::ExecCallingFinished,
          H::ExecCallingAfter, H::Exec, H::Draw}},
        {"draw side finishes and runs after calls",
         1,
         0.0f,
         0.0f,
         {ED, ED, ED},
         {H::ExecCalling1st, H::ExecCallingNow, H::Exec, H::DrawCalling1st, H::DrawCallingNow,
          H::Draw, H::ExecCallingFinished, H::ExecCallingAfter, H::Exec, H::DrawCallingFinished,
          H::DrawCallingAfter, H::Draw, H::ExecCallingAfter, H::Exec, H::DrawCallingAfter,
          H::Draw}},
    };
    // All cases go into one layout in table order, so case i is module i in the loop below. The
    // block {1} turns drawing on for each of them; without it the draw cases would record nothing.
    std::vector<layoutgen::MomDesc> moms;
    for (const WindowCase& c : cases)
        moms.push_back(mom(c.flags, c.start, c.end, 0, layoutgen::kRECORDING_MOM_ID, {1}));
    Loaded l(layoutOf(moms));

    for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const WindowCase& c = cases[i];
        auto m = makeRecording(l, i);
        ASSERT_NE(m, nullptr) << c.name;
        // Drops the entry for making this module and what the module of the previous case left
        // behind when it was destroyed.
        layoutgen::recordedCalls().clear();
        ZrMatrix matrix;
        ZrMatrixInit(&matrix);
        for (const Frame& f : c.frames) {
            m->_serverExec(&matrix, 1.0f);
            if (f.draw)
                m->_serverDraw(&matrix, 1.0f);
            // Time moves only after both calls, so the draw is judged at the same time as the exec
            // before it.
            m->_localTime += 1.0f; // the leaf's post step
        }
        // Every case runs to its end even if an earlier one differs, and the case name tells which
        // sequence is wrong.
        EXPECT_EQ(names(windowHooks()), names(c.expected)) << c.name;
    }
}

TEST_F(MomBase, HooksReceiveTheMatrixAndStepTheyWereCalledWith)
{
    Loaded l(layoutOf({mom(0, 0.0f, -1.0f, 5, layoutgen::kRECORDING_MOM_ID, {1})}));
    auto m = makeRecording(l, 0);
    ASSERT_NE(m, nullptr);
    ZrMatrix matrix;
    ZrMatrixInit(&matrix);
    // A matrix other than the identity is used, so a hook that was handed a fresh matrix would be
    // noticed.
    ZrMatrixTranslateXYZ(&matrix, 4.0f, 5.0f, 6.0f);
    // Clearing after the set-up keeps the creation entry out of the count of six.
    layoutgen::recordedCalls().clear();
    // The two calls get different steps, 0.25 and 0.5, so a step kept from the exec and reused in
    // the draw would show.
    m->_serverExec(&matrix, 0.25f);
    m->_serverDraw(&matrix, 0.5f);
    // The first exec of an open window calls 1st, Now and Exec, and the first draw calls its own
    // three, which makes six.
    ASSERT_EQ(layoutgen::recordedCalls().size(), 6u);
    for (const layoutgen::MomCall& c : layoutgen::recordedCalls()) {
        EXPECT_TRUE(sameMatrix(c.matrix, matrix)) << layoutgen::momHookName(c.hook);
        EXPECT_EQ(c.module, m.get());
        EXPECT_EQ(c.controlId, 5);
        // Relies on the draw hooks coming after the exec hooks in the enum; only window hooks can
        // be in the log at this point.
        const bool drawSide = c.hook >= MomHook::DrawCalling1st;
        EXPECT_EQ(c.step, drawSide ? 0.5f : 0.25f) << layoutgen::momHookName(c.hook);
    }
}

TEST_F(MomBase, InCallingTimeFollowsTheWindowAndSetsTheInsideBit)
{
    struct Row
    {
        const char* name;
        float start, end, time;
        uint32_t inside;
    };
    // Both ends of the window belong to it: with [1, 2] the times 1.0 and 2.0 are inside, 0.999
    // and 2.001 outside. An end of -1 never closes the window, and a start of -5 already covers
    // time 0.
    const Row rows[] = {
        {"at the start", 1.0f, 2.0f, 1.0f, 1},  {"at the end", 1.0f, 2.0f, 2.0f, 1},
        {"just before", 1.0f, 2.0f, 0.999f, 0}, {"just after", 1.0f, 2.0f, 2.001f, 0},
        {"endless", 1.0f, -1.0f, 1e9f, 1},      {"negative start", -5.0f, 3.0f, 0.0f, 1},
    };
    std::vector<layoutgen::MomDesc> moms;
    for (const Row& r : rows)
        moms.push_back(mom(0, r.start, r.end));
    Loaded l(layoutOf(moms));
    for (uint32_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        auto m = makeRecording(l, i);
        ASSERT_NE(m, nullptr);
        m->_localTime = rows[i].time;
        // The bit starts out as the opposite of what is expected. A call that only returned the
        // right answer, or only ever set the bit, would fail the second check.
        m->_stateBits = rows[i].inside ? 0u : uint32_t(_vlkMomBase::kIN_WINDOW);
        EXPECT_EQ(m->_isInCallingTime(), rows[i].inside) << rows[i].name;
        EXPECT_EQ((m->_stateBits & _vlkMomBase::kIN_WINDOW) != 0, rows[i].inside != 0)
            << rows[i].name;
    }
}

TEST_F(MomBase, RestartReopensTheWindowAndKeepsTheSendMarkAndDrawBit)
{
    // The first module has the window [0, 0], so that two frames carry it from opening to
    // finishing. The second has a fixed step, which changes the time a restart gives it.
    Loaded l(layoutOf({mom(0, 0.0f, 0.0f, 0, layoutgen::kRECORDING_MOM_ID, {1}),
                       mom(VLD_MOM_FIXED_STEP, 0.0f, -1.0f)}));
    l.trunk.baseStep = 0.5f;
    auto ordinary = makeRecording(l, 0);
    auto fixed = makeRecording(l, 1);
    ASSERT_NE(ordinary, nullptr);
    ASSERT_NE(fixed, nullptr);

    ZrMatrix matrix;
    ZrMatrixInit(&matrix);
    // Frame 0 at time 0 opens the window for exec and draw, and frame 1 at time 1 finishes both,
    // which sets all four window bits that the restart has to clear.
    for (int frame = 0; frame < 2; ++frame) {
        ordinary->_serverExec(&matrix, 1.0f);
        ordinary->_serverDraw(&matrix, 1.0f);
        ordinary->_localTime += 1.0f;
    }
    ordinary->SetSendParam();
    // The top two bits are set by hand, because otherwise their being clear after the restart
    // would prove nothing.
    ordinary->_state |= 0xC0000000u;
    const uint32_t windowBits = _vlkMomBase::kEXEC_FIRST | _vlkMomBase::kDRAW_FIRST
                                | _vlkMomBase::kEXEC_FINISHED | _vlkMomBase::kDRAW_FINISHED;
    // Makes sure that there is something to clear; without it the test would still pass if the
    // frames above had never set the bits.
    ASSERT_EQ(ordinary->_stateBits & windowBits, windowBits);

    // A restart clears the window bits and the top bits of _state, but keeps the send mark and the
    // draw bit. The draw bit is derived from the block at construction, so losing it here would
    // stop the module from drawing for good.
    ordinary->initializeState(7.0f);
    fixed->initializeState(7.0f);
    EXPECT_EQ(ordinary->_stateBits, uint32_t(_vlkMomBase::kSEND_PARAM | _vlkMomBase::kDRAW));
    EXPECT_EQ(ordinary->_state & 0xC0000000u, 0u);
    // The seek then runs one step of 7 for ordinary modules and one base step for fixed ones.
    EXPECT_EQ(ordinary->_localTime, 0.0f);
    // The time is set back by the step that follows: 7 - 0.5 = 6.5 here, and 7 - 7 = 0 for the
    // ordinary module above.
    EXPECT_EQ(fixed->_localTime, 6.5f);
    // This module has no block and was never asked to draw, so it has no draw bit to keep.
    EXPECT_EQ(fixed->_stateBits, 0u);

    layoutgen::recordedCalls().clear();
    ordinary->_localTime = 0.0f;
    // Time 0 is inside [0, 0] again, so both sides begin with their 1st hooks, as they did on a
    // newly made module.
    ordinary->_serverExec(&matrix, 1.0f);
    ordinary->_serverDraw(&matrix, 1.0f);
    EXPECT_EQ(names(windowHooks()),
              names({MomHook::ExecCalling1st, MomHook::ExecCallingNow, MomHook::Exec,
                     MomHook::DrawCalling1st, MomHook::DrawCallingNow, MomHook::Draw}));
}

TEST_F(MomBase, CountersAgainstWindowStartBranchClockAndLeafStart)
{
    // The windows start at 2 and -1.5 and the leaf at 1.25. Values that differ this much show
    // which of them a counter subtracts.
    Loaded l(layoutOf({mom(0, 2.0f, -1.0f), mom(0, -1.5f, -1.0f)}, 1.25f));
    auto a = makeRecording(l, 0);
    auto b = makeRecording(l, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->_localTime = 5.0f;
    b->_localTime = 5.0f;
    // The table below calls the counters while it is being built, so the branch clock and the
    // local times have to be set before it.
    l.branch.time = 10.0f;

    struct Row
    {
        const char* name;
        const _vlkMomBase* module;
        _vlkMomBase::GT_COUNTER kind;
        float direct;
        float expected;
    };
    // My counter is 5 - 2 = 3, and a negative start counts as 0, which leaves 5. The leaf counter
    // is 10 - 1.25 = 8.75. The module counter also takes off the window start: 8.75 - 2 = 6.75.
    // There a negative start is not raised to 0, so 8.75 + 1.5 = 10.25.
    const Row rows[] = {
        {"my counter", a.get(), _vlkMomBase::GT_COUNTER_MY, a->GetMyCounter(), 3.0f},
        {"my counter, negative start as 0", b.get(), _vlkMomBase::GT_COUNTER_MY, b->GetMyCounter(),
         5.0f},
        {"branch counter", a.get(), _vlkMomBase::GT_COUNTER_BRANCH, a->GetBranchCounter(), 10.0f},
        {"leaf counter", a.get(), _vlkMomBase::GT_COUNTER_LEAF, a->GetLeafGTCounter(), 8.75f},
        {"module counter", a.get(), _vlkMomBase::GT_COUNTER_MOM, a->GetMomGTCounter(), 6.75f},
        {"module counter, negative start", b.get(), _vlkMomBase::GT_COUNTER_MOM,
         b->GetMomGTCounter(), 10.25f},
    };
    // Each counter is checked twice, by its own method and through GetGTCounter with its kind, so
    // a swapped entry among the kinds is found.
    for (const Row& r : rows) {
        EXPECT_EQ(r.direct, r.expected) << r.name;
        EXPECT_EQ(r.module->GetGTCounter(r.kind), r.expected) << r.name;
    }
    // Kinds come from parameter blocks: one outside 0 to 3 reads 0 rather than past the table.
    EXPECT_EQ(a->GetGTCounter(static_cast<_vlkMomBase::GT_COUNTER>(4)), 0.0f);
    // The negative kind needs its own check, because a test against the upper bound alone would
    // let -1 through if the kind is compared as a signed number.
    EXPECT_EQ(a->GetGTCounter(static_cast<_vlkMomBase::GT_COUNTER>(-1)), 0.0f);
}

TEST_F(MomBase, ControlIdsReachOnlyTheMatchingModule)
{
    // Both modules get both ids below, so the choice has to be made inside the module and not by
    // the caller.
    Loaded l(layoutOf({mom(0, 0.0f, -1.0f, 11), mom(0, 0.0f, -1.0f, 12)}));
    auto a = makeRecording(l, 0);
    auto b = makeRecording(l, 1);
    // Making the two modules has logged entries too, and the count of one below is meant for
    // callbacks only.
    layoutgen::recordedCalls().clear();
    for (_vlkMomBase* m : {a.get(), b.get()}) {
        m->_setMomentumControlId(12, 3, -4);
        m->_setMomentumControlId(99, 1, 1); // no module carries it
    }
    ASSERT_EQ(layoutgen::recordedCalls().size(), 1u);
    const layoutgen::MomCall& c = layoutgen::recordedCalls()[0];
    EXPECT_EQ(c.hook, MomHook::ControlCallback);
    EXPECT_EQ(c.module, b.get());
    // The two values reach the callback in the order given, and the second keeps its sign.
    EXPECT_EQ(c.a, 3);
    EXPECT_EQ(c.b, -4);
}

TEST_F(MomBase, RecordFlagsSwitchKeepAffectionAndDebug)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        uint32_t diagnostic;
        uint32_t keep, debug;
    };
    // Debug needs both the record's flag and the trunk's switch; keep affection needs only its
    // flag.
    const Row rows[] = {
        {"no flags", 0, 1, 0, 0},
        {"keep affection", VLD_MOM_KEEP_AFFECTION, 1, 1, 0},
        {"debug with the trunk's switch", VLD_MOM_DEBUG, 1, 0, 1},
        {"debug without the trunk's switch", VLD_MOM_DEBUG, 0, 0, 0},
        {"all flags", 0xF, 1, 1, 1},
    };
    std::vector<layoutgen::MomDesc> moms;
    for (const Row& r : rows)
        moms.push_back(mom(r.flags, 0.0f, -1.0f));
    Loaded l(layoutOf(moms));
    for (uint32_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        auto m = makeRecording(l, i);
        // The switch is set after the module was made, so IsDebug must look at the trunk status
        // when it is asked and not remember it from construction.
        l.trunk.diagnosticDraw = rows[i].diagnostic;
        EXPECT_EQ(m->_isKeepAffection(), rows[i].keep) << rows[i].name;
        EXPECT_EQ(m->IsDebug(), rows[i].debug) << rows[i].name;
    }
}

TEST_F(MomBase, SetColorBlendsPerChannelWithoutClamping)
{
    Loaded l(layoutOf({mom(0, 0.0f, -1.0f)}));
    auto m = makeRecording(l, 0);
    // The operand has a channel above 1 so that results leave the range 0 to 1. A blend that
    // clamped would return 1 in place of 2.6, or 0 in place of -1.4.
    const OvColorReal operand = {0.5f, 2.0f, 0.25f, 1.0f};
    const OvColorReal base = {0.4f, 0.6f, 1.0f, 0.5f};
    const OvColorReal start = {1.0f, 0.5f, 0.0f, 0.8f};
    struct Row
    {
        const char* name;
        int32_t mode;
        bool withBase;
        OvColorReal expected;
    };
    // For red with a base, 0.4 * 0.5 = 0.2, 0.4 + 0.5 = 0.9 and 0.4 - 0.5 = -0.1, so the operand
    // is taken from the base. With a null base the old value of out takes its place: 1.0 - 0.5 =
    // 0.5.
    const Row rows[] = {
        {"multiply by base", 0, true, {0.2f, 1.2f, 0.25f, 0.5f}},
        {"add to base", 1, true, {0.9f, 2.6f, 1.25f, 1.5f}},
        {"subtract from base", 2, true, {-0.1f, -1.4f, 0.75f, -0.5f}},
        {"multiply, null base is out", 0, false, {0.5f, 1.0f, 0.0f, 0.8f}},
        {"add, null base is out", 1, false, {1.5f, 2.5f, 0.25f, 1.8f}},
        {"subtract, null base is out", 2, false, {0.5f, -1.5f, -0.25f, -0.2f}},
        {"mode 3 changes nothing", 3, true, start},
        {"negative mode changes nothing", -1, false, start},
    };
    for (const Row& r : rows) {
        // Starts each row afresh, because out is both source and target when the base is null.
        OvColorReal out = start;
        const OvColorReal* used =
            m->SetColor(&out, static_cast<_vlkMomBase::COLOR_BLEND_MODE>(r.mode), &operand,
                        r.withBase ? &base : nullptr);
        // The return value names the colour used as base: the one passed in, or out itself when
        // that was null. This holds for the modes that change nothing too.
        EXPECT_EQ(used, r.withBase ? &base : &out) << r.name;
        EXPECT_FLOAT_EQ(out.r, r.expected.r) << r.name;
        EXPECT_FLOAT_EQ(out.g, r.expected.g) << r.name;
        EXPECT_FLOAT_EQ(out.b, r.expected.b) << r.name;
        EXPECT_FLOAT_EQ(out.a, r.expected.a) << r.name;
    }
}

TEST_F(MomBase, TranslationByTypeMovesTheMatrixOrLeavesIt)
{
    Loaded l(layoutOf({mom(0, 0.0f, -1.0f)}));
    auto m = makeRecording(l, 0);
    // A quarter turn about z (x -> y) at (10, 20, 30): a local move of (1, 2, 3) lands at
    // (10 - 2, 20 + 1, 33).
    ZrMatrix start;
    ZrMatrixInit(&start);
    ZrMatrixTranslateXYZ(&start, 10.0f, 20.0f, 30.0f);
    // Since 16384 is a quarter turn, a full turn is 65536 in the units of this call.
    ZrMatrixRotateZ(&start, 16384);
    const TzVector v = {1.0f, 2.0f, 3.0f, 0.0f};

    // g_pEnv is null in a headless run unless another test left one current.
    OvEnv* const saved = g_pEnv;
    // Forcing it to null makes the result independent of the tests that ran before. The loop uses
    // only EXPECT checks, as an ASSERT would return without putting the saved pointer back.
    g_pEnv = nullptr;
    struct Row
    {
        const char* name;
        int32_t type;
        TzVector expected;
    };
    // Type 1 ignores the rotation and adds to the position, 10 + 1 = 11, while type 2 replaces it.
    // The types that need a camera leave the position alone when there is none, and so do unknown
    // values.
    const Row rows[] = {
        {"0: in the matrix's own frame", 0, {8.0f, 21.0f, 33.0f, 0.0f}},
        {"1: added in world space", 1, {11.0f, 22.0f, 33.0f, 0.0f}},
        {"2: set in world space", 2, {1.0f, 2.0f, 3.0f, 0.0f}},
        {"3: view space without a camera", 3, {10.0f, 20.0f, 30.0f, 0.0f}},
        {"4: view space set without a camera", 4, {10.0f, 20.0f, 30.0f, 0.0f}},
        {"5: a draw-side type", 5, {10.0f, 20.0f, 30.0f, 0.0f}},
        {"6: a draw-side type", 6, {10.0f, 20.0f, 30.0f, 0.0f}},
        {"7: unknown", 7, {10.0f, 20.0f, 30.0f, 0.0f}},
        {"-1: unknown", -1, {10.0f, 20.0f, 30.0f, 0.0f}},
    };
    for (const Row& r : rows) {
        ZrMatrix matrix = start;
        m->CalcTranslateVectorMain(&matrix, static_cast<_vlkMomBase::TRANS_VEC_TYPE>(r.type), &v,
                                   0);
        TzVector t;
        ZrMatrixGetTranslate(&t, &matrix);
        EXPECT_NEAR(t.x, r.expected.x, 1e-4f) << r.name;
        EXPECT_NEAR(t.y, r.expected.y, 1e-4f) << r.name;
        EXPECT_NEAR(t.z, r.expected.z, 1e-4f) << r.name;
        // Only the fourth column may change. The rotation part is compared exactly, because no
        // type has a reason to recompute it.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(matrix.m[row][col], start.m[row][col]) << r.name << " rotation kept";

        // With no environment the draw-side call leaves the matrix bit for bit as it was, for each
        // type, including 5 and 6.
        ZrMatrix drawn = start;
        m->CalcTranslateVectorDraw(&drawn, static_cast<_vlkMomBase::TRANS_VEC_TYPE>(r.type), &v, 0);
        EXPECT_TRUE(sameMatrix(drawn, start)) << r.name << " (draw side)";
    }
    g_pEnv = saved;
}

TEST_F(MomBase, ViewSpaceTranslationTurnsByTheCurrentCamera)
{
    // The default environment adopts the game's camera: eye on +x looking at the origin, up +y.
    // Its view axes in world space are x = (0, 0, -1), y = (0, 1, 0), z = (1, 0, 0), so the view
    // vector (1, 2, 3) is (3, 2, -1) in the world.
    _sSceneManager manager;
    _sCamera camera;
    // The container is ready and the camera attached to the manager before createOvEnv runs,
    // because the environment takes over the camera it finds there.
    OvContainer::Init(16);
    ASSERT_TRUE(manager.initialize(7));
    camera.vEye = {10, 0, 0};
    camera.vTarget = {0, 0, 0};
    camera.vUp = {0, 1, 0};
    // The view is computed from eye, target and up, so it is set after all three.
    camera.setLookAt();
    manager.attachCamera(&camera);
    OvEnv::createOvEnv(&manager, true, 0);
    ASSERT_NE(g_pEnv, nullptr);
    ASSERT_NE(g_pEnv->GetCurrentCamera(), nullptr);
    // Without this check a different default camera would only show up as wrong numbers further
    // down.
    ASSERT_EQ(g_pEnv->GetCurrentCamera()->GetEngineCamera(), &camera);

    Loaded l(layoutOf({mom(0, 0.0f, -1.0f)}));
    auto m = makeRecording(l, 0);
    ZrMatrix start;
    ZrMatrixInit(&start);
    ZrMatrixTranslateXYZ(&start, 10.0f, 20.0f, 30.0f);
    // An eighth of a turn in the module's own matrix. The view vector has to be turned by the
    // camera alone, so this rotation must not enter the result.
    ZrMatrixRotateX(&start, 8192);
    const TzVector v = {1.0f, 2.0f, 3.0f, 0.0f};
    struct Row
    {
        const char* name;
        _vlkMomBase::TRANS_VEC_TYPE type;
        TzVector expected;
    };
    // With the world vector (3, 2, -1), adding gives 10 + 3 = 13, 20 + 2 = 22 and 30 - 1 = 29.
    // Setting gives the vector itself.
    const Row rows[] = {
        {"3: added", _vlkMomBase::TRANS_VEC_VIEW_ADD, {13.0f, 22.0f, 29.0f, 0.0f}},
        {"4: set", _vlkMomBase::TRANS_VEC_VIEW_SET, {3.0f, 2.0f, -1.0f, 0.0f}},
    };
    for (const Row& r : rows) {
        ZrMatrix matrix = start;
        m->CalcTranslateVectorMain(&matrix, r.type, &v, 0);
        EXPECT_NEAR(matrix.m[0][3], r.expected.x, 1e-4f) << r.name;
        EXPECT_NEAR(matrix.m[1][3], r.expected.y, 1e-4f) << r.name;
        EXPECT_NEAR(matrix.m[2][3], r.expected.z, 1e-4f) << r.name;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(matrix.m[row][col], start.m[row][col]) << r.name << " rotation kept";
    }

    // Taken down before the manager it was created on. The matrix stack is global as well and is
    // reset so that later tests start from its initial state.
    OvEnv::TerminateOvEnv();
    OvContainer::Terminate();
    manager.terminate();
    _sMatrixStack::initialize();
}

TEST_F(MomBase, ParameterViewIsBoundedByTheCountAndTheChunk)
{
    // Four words: a zero, a float, a place for an offset, and all bits set, which reads as -1 when
    // signed and is no usable offset.
    layoutgen::MomDesc withList =
        mom(0, 0.0f, -1.0f, 0, layoutgen::kRECORDING_MOM_ID, {0, bitsOf(1.5f), 0, 0xFFFFFFFFu});
    // The writer stores these three words elsewhere in the chunk and puts their offset into word
    // 2, replacing the 0 given above.
    withList.paramPointers = {{2, {2, 0x11, 0x22}}};
    Loaded l(layoutOf({withList, mom(0, 0.0f, -1.0f)}));
    auto m = makeRecording(l, 0);
    ASSERT_NE(m, nullptr);
    const VlkMomParamView& p = m->param();
    EXPECT_EQ(p.size(), 4u);
    // has takes a number of words and not an index: a block of four has(4), although its last
    // index is 3.
    EXPECT_TRUE(p.has(4));
    EXPECT_FALSE(p.has(5));
    EXPECT_EQ(p.f32(1), 1.5f);
    EXPECT_EQ(p.s32(3), -1);
    EXPECT_EQ(p.u32(4), 0u) << "past the block";
    EXPECT_EQ(p.f32(1000), 0.0f) << "far past the block";

    // follow takes the index of the word that holds the offset, then the number of records that
    // must fit behind it.
    const uint32_t* list = p.follow<uint32_t>(2, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 2u);
    EXPECT_EQ(list[2], 0x22u);
    struct Row
    {
        const char* name;
        uint32_t index, count;
    };
    // Each row fails for a different reason, and each gives null rather than a shortened result.
    // 0x10000000 words would be 1 GiB, far more than this layout. Zero records give null even
    // where the offset is good, so a caller cannot take null to mean a bad offset.
    const Row refused[] = {
        {"a null word", 0, 1},
        {"a word that is no offset into the chunk", 3, 1},
        {"a word past the block", 4, 1},
        {"more records than the chunk holds", 2, 0x10000000u},
        {"no records", 2, 0},
    };
    for (const Row& r : refused)
        EXPECT_EQ(p.follow<uint32_t>(r.index, r.count), nullptr) << r.name;

    // A record without a block gives an empty view with a null pointer. Reads through it still
    // return 0, so a module needs no special case for having no parameters.
    auto empty = makeRecording(l, 1);
    EXPECT_EQ(empty->param().size(), 0u);
    EXPECT_EQ(empty->param().data(), nullptr);
    EXPECT_EQ(empty->_pParam, nullptr);
    EXPECT_EQ(empty->param().u32(0), 0u);
    EXPECT_EQ(empty->param().follow<uint32_t>(0), nullptr);
}

TEST_F(MomBase, AModuleNeedingMoreThanItsBlockFailsItsSetUp)
{
    // Six words are exactly what the moving module needs: three for the velocity, then the fade
    // time and its start and end alpha.
    const std::vector<uint32_t> six(6, bitsOf(1.0f));
    const std::vector<uint32_t> five(5, bitsOf(1.0f));
    const std::vector<uint32_t> seven(7, bitsOf(1.0f));
    Loaded l(layoutOf({mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID, six),
                       mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID, five),
                       mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID, {}),
                       mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID, seven),
                       mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID, six)}));
    struct Row
    {
        const char* name;
        uint32_t index;
        bool made;
    };
    const Row rows[] = {
        {"exactly its words", 0, true},
        {"one word short", 1, false},
        {"no block", 2, false},
        {"a longer, newer block", 3, true},
    };
    // A block that is too short is refused at set-up and no module comes back. A longer one is
    // accepted, so words can be added at the end without breaking a module that knows only the
    // first six.
    for (const Row& r : rows) {
        ASSERT_TRUE(l.select(r.index));
        std::unique_ptr<_vlkMomBase> m(layoutgen::MovingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
        EXPECT_EQ(m != nullptr, r.made) << r.name;
    }

    // A count that claims more words than the chunk holds reads as no block at all.
    ASSERT_TRUE(l.select(4));
    // Changes the count in the loaded record itself. 0x3FFFFFFF words are 0xFFFFFFFC bytes, so the
    // size still fits into 32 bits and has to be refused by comparing it with the chunk. The
    // offset was good until now, as the record was written with six words.
    l.data->_pCurrentMom->paramNum = 0x3FFFFFFFu;
    EXPECT_EQ(_vlkMomBase::CurrentParam(&l.trunk).size(), 0u);
    EXPECT_EQ(layoutgen::MovingMom::SetUp(&l.trunk, &l.branch, &l.leaf), nullptr);
    // The recording module asks for no minimum, so it is made with an empty view where the moving
    // module is refused.
    std::unique_ptr<_vlkMomBase> r(layoutgen::RecordingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->param().size(), 0u);
    EXPECT_EQ(r->param().data(), nullptr);

    // Without a current module record or data instance a module reads an empty record.
    l.data->SetCurrentLeafData(0);
    EXPECT_EQ(layoutgen::MovingMom::SetUp(&l.trunk, &l.branch, &l.leaf), nullptr);
    std::unique_ptr<_vlkMomBase> bare(layoutgen::RecordingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
    ASSERT_NE(bare, nullptr);
    // Dereferencing _pMomData has to work here, so the module points at a zeroed record and not at
    // null.
    EXPECT_EQ(bare->_pMomData->typeId, 0u);
    // A null pointer for the list id is allowed, and without a record the index comes back as 0.
    EXPECT_EQ(bare->searchMomentumListID(nullptr), 0);
    _vlkTrunkStatus noData;
    // Neither data instance nor branch nor leaf exists for this module. The calls that follow have
    // nothing to read or write, and the test asks that they return without touching a null status.
    std::unique_ptr<_vlkMomBase> orphan(layoutgen::RecordingMom::SetUp(&noData, nullptr, nullptr));
    ASSERT_NE(orphan, nullptr);
    ZrMatrix matrix;
    ZrMatrixInit(&matrix);
    orphan->_serverExec(&matrix, 1.0f);
    EXPECT_EQ(orphan->GetLeafGTCounter(), 0.0f);
    orphan->SetLocalTimeRate(2.0f);
    orphan->DetachCoordinate();
}

TEST_F(MomBase, LeafStatusOperations)
{
    layoutgen::MomListDesc first, second;
    first.listId = 3;
    first.moms = {mom(0, 0.0f, -1.0f)};
    second.listId = 9;
    second.moms = {mom(0, 0.0f, -1.0f), mom(0, 0.0f, -1.0f)};
    layoutgen::VldDesc desc = layoutOf(std::vector<layoutgen::MomListDesc>{first, second});
    // Gives the leaf's first resource list two entries, the number that the text-table check at
    // the end expects.
    desc.trunks[0].branches[0].leaves[0].lists[0] = {-1, -1};
    Loaded l(desc);

    // The second argument is a list id and not a position: 9 is the second list, and index 1 is
    // the second module in it.
    ASSERT_TRUE(l.select(1, 9));
    std::unique_ptr<_vlkMomBase> m(layoutgen::RecordingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
    int32_t listId = 0;
    // The return value is the module's index within its list, and the list's id comes back through
    // the pointer.
    EXPECT_EQ(m->searchMomentumListID(&listId), 1);
    EXPECT_EQ(listId, 9);

    m->SetLocalTimeRate(0.25f);
    EXPECT_EQ(l.leaf.localTimeRate, 0.25f);
    // Compares the whole flags word, so setting the rate must not touch another flag.
    EXPECT_EQ(l.leaf.flags, _vlkLeafStatus::kFLAG_LOCAL_RATE);
    m->ResetLocalTimeRate();
    EXPECT_EQ(l.leaf.flags, 0);
    EXPECT_EQ(l.leaf.localTimeRate, 0.25f) << "the stored rate stays";
    m->DetachCoordinate();
    // The rate flag was cleared just before, so only the detached flag may be left.
    EXPECT_EQ(l.leaf.flags, _vlkLeafStatus::kFLAG_DETACHED);

    EXPECT_EQ(m->IsSendParam(), 0u);
    m->SetSendParam();
    EXPECT_NE(m->IsSendParam(), 0u);

    // The text-table resource number: the first resource list's count, for a bound font only.
    EXPECT_EQ(m->getSarithTextTableResourceNumber(), 0u);
    // The kind is changed on the status after the module was made, so the method has to look at it
    // when called. With any other kind tried here it gives 0.
    l.leaf.kind = VlkDataInst::kKIND_OSFT;
    EXPECT_EQ(m->getSarithTextTableResourceNumber(), 2u);
}

TEST(LeafStatus, TexturePointerByKind)
{
    // The two addresses are invented and only compared, never followed. They differ so that a
    // result shows which of the two sources it came from.
    OvTexture* const spriteTexture = reinterpret_cast<OvTexture*>(0x1000);
    OvTexture* const ownTexture = reinterpret_cast<OvTexture*>(0x2000);
    OvSprite record = {nullptr};
    _vlkSprite sprite(&record, spriteTexture, 0);
    // A sprite that has a texture but no record, to show that the record is required before the
    // texture is given out.
    _vlkSprite noRecord(nullptr, spriteTexture, 0);
    struct Row
    {
        const char* name;
        uint32_t kind;
        _vlkSprite* sprite;
        OvTexture* expected;
    };
    // Kind 4 takes the texture from its sprite and kind 8 uses the leaf's own. The other kinds
    // tried get null although both sources are filled in, so a texture that happens to be set is
    // not enough.
    const Row rows[] = {
        {"font leaf with a sprite", 4, &sprite, spriteTexture},
        {"font leaf without a sprite", 4, nullptr, nullptr},
        {"font leaf with a record-less sprite", 4, &noRecord, nullptr},
        {"quad leaf", 8, &sprite, ownTexture},
        {"model leaf", 0, &sprite, nullptr},
        {"bound font (code, not 4)", VlkDataInst::kKIND_OSFT, &sprite, nullptr},
    };
    for (const Row& r : rows) {
        _vlkLeafStatus leaf;
        leaf.kind = r.kind;
        leaf.sprite = r.sprite;
        leaf.texture = ownTexture;
        EXPECT_EQ(leaf.GetTexturePtr(), r.expected) << r.name;
    }
}

TEST(StatusRecords, StartAsTheRuntimeExpects)
{
    _vlkTrunkStatus trunk;
    _vlkBranchStatus branch;
    _vlkLeafStatus leaf;
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    // Matrices in new status records are the identity bit for bit, so a module run without a trunk
    // or branch set-up works in an unmoved space.
    EXPECT_TRUE(sameMatrix(trunk.coordMatrix, identity));
    EXPECT_TRUE(sameMatrix(branch.coordMatrix, identity));
    EXPECT_EQ(trunk.color.a, 1.0f);
    EXPECT_EQ(leaf.color.r, 1.0f);
    EXPECT_EQ(leaf.subColor.g, 0.0f);
    // The other defaults are neutral too: a white main colour, a time rate of 1, and -1 for the
    // list id and the life time, where 0 would be a usable value.
    EXPECT_EQ(leaf.uvRect[2], 1.0f);
    EXPECT_EQ(leaf.reserved, -1);
    EXPECT_EQ(leaf.localTimeRate, 1.0f);
    EXPECT_EQ(leaf.momlistId, -1);
    EXPECT_EQ(leaf.lifeTime, -1.0f);
    _vlkLeafSetup setup;
    EXPECT_EQ(setup.makeNum, 1u);
}

// The test modules.

TEST_F(MomBase, RecordingModulesShowChainOrderInTheirMatrices)
{
    const float right[3] = {1.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 2.0f, 0.0f};
    // The second argument decides whether the module draws, and the array is the move it applies
    // to the matrix in Exec. The third module has neither.
    Loaded l(layoutOf({layoutgen::recordingMomDesc(1, false, 0.0f, -1.0f, 0, right),
                       layoutgen::recordingMomDesc(2, true, 0.0f, -1.0f, 0, up),
                       layoutgen::recordingMomDesc(3)}));
    std::vector<std::unique_ptr<_vlkMomBase>> chain;
    for (uint32_t i = 0; i < 3; ++i)
        chain.push_back(makeRecording(l, i));
    ZrMatrix matrix;
    ZrMatrixInit(&matrix);
    layoutgen::recordedCalls().clear();
    for (auto& m : chain)
        m->_serverExec(&matrix, 1.0f);

    // Exec logs the matrix as it arrives and moves it afterwards. Module 0 sees the origin, module
    // 1 sees x = 1 from the first, and module 2 sees (1, 2), the sum of both.
    const float expectedX[] = {0.0f, 1.0f, 1.0f};
    const float expectedY[] = {0.0f, 0.0f, 2.0f};
    uint32_t execs = 0;
    for (const layoutgen::MomCall& c : layoutgen::recordedCalls()) {
        if (c.hook != MomHook::Exec)
            continue;
        // Stops before a surplus call would read past the end of the two tables.
        ASSERT_LT(execs, 3u);
        EXPECT_EQ(c.controlId, int32_t(execs + 1)) << "chain order";
        EXPECT_EQ(c.matrix.m[0][3], expectedX[execs]) << "module " << execs;
        EXPECT_EQ(c.matrix.m[1][3], expectedY[execs]) << "module " << execs;
        ++execs;
    }
    EXPECT_EQ(execs, 3u);
    EXPECT_EQ(matrix.m[0][3], 1.0f);
    EXPECT_EQ(matrix.m[1][3], 2.0f);
    EXPECT_EQ(chain[0]->_stateBits & _vlkMomBase::kDRAW, 0u);
    EXPECT_NE(chain[1]->_stateBits & _vlkMomBase::kDRAW, 0u);

    // With recording off the hooks still run (and move the matrix) but log nothing.
    layoutgen::recordedCalls().clear();
    layoutgen::setCallRecording(false);
    // The modules run again on the matrix already moved, so x goes from 1 to 2. That is the proof
    // that they ran while the log stayed empty.
    for (auto& m : chain)
        m->_serverExec(&matrix, 1.0f);
    // Recording is a switch for all modules and not just these. Left off, it would silence the
    // destruction check below and the tests after this one.
    layoutgen::setCallRecording(true);
    EXPECT_TRUE(layoutgen::recordedCalls().empty());
    EXPECT_EQ(matrix.m[0][3], 2.0f);

    layoutgen::recordedCalls().clear();
    // Destroying the chain logs one entry for each module. The comparison looks only at the hooks,
    // so it does not fix the order in which they go.
    chain.clear();
    EXPECT_EQ(layoutgen::recordedHooks(), std::vector<MomHook>(3, MomHook::Destroyed));
}

TEST_F(MomBase, MovingModuleMovesByVelocityTimesCounterAndFades)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The arguments are the velocity, the fade time 4, the alpha from 1 to 0, and the window start
    // 1. The second module is written out word by word to get a fade time that is not a number.
    Loaded l(layoutOf({layoutgen::movingMomDesc(2.0f, -1.0f, 0.5f, 4.0f, 1.0f, 0.0f, 1.0f),
                       mom(0, 0.0f, -1.0f, 0, layoutgen::kMOVING_MOM_ID,
                           {0, 0, 0, bitsOf(kNaN), bitsOf(0.75f), bitsOf(0.0f)})}));
    ASSERT_TRUE(l.select(0));
    std::unique_ptr<_vlkMomBase> m(layoutgen::MovingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_stateBits & _vlkMomBase::kDRAW, 0u) << "moves only, draws nothing";

    struct Row
    {
        float localTime;
        bool inside;
        float x, y, z, alpha;
    };
    // Window from 1: counters 0, 1, 2, 4 and 6 (the fade holds its end value after 4).
    const Row rows[] = {
        {0.0f, false, 0.0f, 0.0f, 0.0f, 0.8f}, {1.0f, true, 0.0f, 0.0f, 0.0f, 0.8f},
        {2.0f, true, 2.0f, -1.0f, 0.5f, 0.6f}, {3.0f, true, 4.0f, -2.0f, 1.0f, 0.4f},
        {5.0f, true, 8.0f, -4.0f, 2.0f, 0.0f}, {7.0f, true, 12.0f, -6.0f, 3.0f, 0.0f},
    };
    // At time 3 the counter is 3 - 1 = 2, so x = 2 * 2 = 4. The fade is at 1 - 2 / 4 = 0.5, which
    // multiplies the leaf's 0.8 to 0.4. At time 0 the window is not open, so matrix, alpha and
    // flag stay as they were.
    for (const Row& r : rows) {
        ZrMatrix matrix;
        ZrMatrixInit(&matrix);
        // The fade multiplies into the leaf's alpha. Without the reset, each row would fade the
        // result of the row before.
        l.leaf.color = {1.0f, 1.0f, 1.0f, 0.8f}; // the leaf resets it every exec
        l.leaf.flags = 0;
        m->_localTime = r.localTime;
        m->_serverExec(&matrix, 1.0f);
        EXPECT_FLOAT_EQ(matrix.m[0][3], r.x) << "time " << r.localTime;
        EXPECT_FLOAT_EQ(matrix.m[1][3], r.y) << "time " << r.localTime;
        EXPECT_FLOAT_EQ(matrix.m[2][3], r.z) << "time " << r.localTime;
        EXPECT_FLOAT_EQ(l.leaf.color.a, r.alpha) << "time " << r.localTime;
        EXPECT_EQ(l.leaf.color.r, 1.0f);
        EXPECT_EQ((l.leaf.flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED) != 0, r.inside)
            << "time " << r.localTime;
    }

    // A fade time that is not a number holds the start alpha.
    ASSERT_TRUE(l.select(1));
    std::unique_ptr<_vlkMomBase> still(layoutgen::MovingMom::SetUp(&l.trunk, &l.branch, &l.leaf));
    ASSERT_NE(still, nullptr);
    l.leaf.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // The window starts at 0, so the counter is 3, and any fade still running would have moved the
    // alpha away from 0.75 towards 0.
    still->_localTime = 3.0f;
    ZrMatrix matrix;
    ZrMatrixInit(&matrix);
    still->_serverExec(&matrix, 1.0f);
    EXPECT_FLOAT_EQ(l.leaf.color.a, 0.75f);
    EXPECT_EQ(matrix.m[0][3], 0.0f);
}

TEST(TestModules, RefusingModuleNeverMakesOne)
{
    _vlkTrunkStatus trunk;
    // The refusal does not depend on a layout: the trunk status is empty, and branch and leaf are
    // null.
    EXPECT_EQ(layoutgen::RefusingMom::SetUp(&trunk, nullptr, nullptr), nullptr);
    EXPECT_STREQ(layoutgen::momHookName(MomHook::ClearExternControlParam),
                 "ClearExternControlParam");
    // A hook number outside the enum gives a question mark, so a bad value can be printed without
    // reading past the names.
    EXPECT_STREQ(layoutgen::momHookName(static_cast<MomHook>(200)), "?");
}

} // namespace
