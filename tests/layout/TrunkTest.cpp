// The trunk over the writer's layouts, headless: start and its refusals, the start delay, the
// length, timed messages and branch notices, branch repeats and chains (with the handed matrix),
// the host's branch control, the end and running queries, seeking and restarting, the light
// server around the draw, the text tables' per-trunk data at destruction, and damaged layouts.
//
// The writer's leaf controls make no leaves without distances set; where a query depends on
// living leaves, a leaf list head is set by the test for the duration of the query and taken
// back before the branch runs again.

#include "layout/VlkTrunk.h"

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/SarithTextTable.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLightServer.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvSarithFont.h"
#include "tools/layoutgen/LayoutGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace layouttest {
namespace {

using layoutgen::BranchDesc;
using layoutgen::ChainDesc;
using layoutgen::LeafDesc;
using layoutgen::MessageDesc;
using layoutgen::TrunkDesc;

// A layout of the given trunks, loaded in word-aligned memory with its data instance.
struct Layout
{
    explicit Layout(std::vector<TrunkDesc> trunks) : Layout(write(std::move(trunks))) {}
    // Rounds the byte count up to whole words, so 10 bytes take 3 words and the last two bytes
    // stay zero. The vector of uint32_t gives the 4-byte alignment that a plain byte buffer would
    // not promise.
    explicit Layout(const layoutgen::Bytes& bytes)
        : size(bytes.size()), words((bytes.size() + 3) / 4, 0)
    {
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // The data instance gets a pointer into words, and size is the byte count without the
        // padding. The tests rely on this sharing: what they write through trunk() and branch() is
        // what a trunk started on this layout reads.
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), size, false);
    }

    static layoutgen::Bytes write(std::vector<TrunkDesc> trunks)
    {
        layoutgen::VldDesc desc;
        desc.trunks = std::move(trunks);
        return layoutgen::writeVld(desc);
    }

    // Records of trunk 0, writable: the tests set the fields the writer has no description for.
    _vldTrunkControl* trunk()
    {
        // Selecting trunk 0 changes the data instance's current trunk as a side effect. A refused
        // selection gives null, which the tests dereference without a check, so the accessors are
        // meant for layouts known to hold trunk 0.
        return data->SetCurrentTrunkData(0) ? data->_pCurrentTrunk : nullptr;
    }
    _vldBranchControl* branch(uint32_t i)
    {
        // trunk() must run first, because the branch index is then looked up in the trunk selected
        // last. The && keeps a failed trunk selection from reaching SetCurrentBranchData.
        return trunk() != nullptr && data->SetCurrentBranchData(i) ? data->_pCurrentBranch
                                                                   : nullptr;
    }

    size_t size;
    std::vector<uint32_t> words;
    // Declared after words so that it is destroyed first, while the memory it points into still
    // exists.
    std::unique_ptr<VlkDataInst> data;
};

// The defaults describe a trunk that runs at its first exec and, with length -1, is not ended by
// its clock.
TrunkDesc trunkOf(std::vector<BranchDesc> branches, float delay = 0.0f, float length = -1.0f)
{
    TrunkDesc t;
    t.startDelay = delay;
    t.length = length;
    t.branches = std::move(branches);
    return t;
}

// Bit 0 of flags makes the branch start with the trunk and bit 5 makes each creation send a
// notice, so 0x21 asks for both and 0x20 for a notice alone. An end of -1 leaves the window open,
// and repeat 1 is a single run.
BranchDesc branchOf(int32_t id, uint32_t flags = 0x01, float end = -1.0f, int32_t repeat = 1)
{
    BranchDesc b;
    b.flags = flags;
    b.branchId = id;
    b.end = end;
    b.repeatCount = repeat;
    return b;
}

// What the host's callback received.
struct Message
{
    uint32_t kind;
    float time;
    int32_t a, b;
};
// Global because the callback has no parameter to carry a test's own state. The fixture empties it
// before a test, but a test that loops over rows has to empty it itself between rows.
std::vector<Message> g_messages;
void recordMessage(uint32_t kind, float time, intptr_t a, int32_t b)
{
    // The first payload arrives pointer-sized and is cut to 32 bits, which is enough for the small
    // numbers these tests send.
    g_messages.push_back({kind, time, int32_t(a), b});
}
uint32_t countKind(uint32_t kind)
{
    uint32_t n = 0;
    for (const Message& m : g_messages)
        n += m.kind == kind ? 1 : 0;
    return n;
}

// One host frame in the order the trunk expects. The exec makes and removes branches and decides
// whether the trunk runs, the draw needs that running state, and a clock that reaches the length
// or a branch's window end takes effect at the post step. Tests that must look between those steps
// call them one by one.
void frame(VlkTrunk& trunk, float step)
{
    trunk.ServerExec(step);
    trunk.ServerDraw();
    trunk.ServerPostExec();
}

bool isRunning(const VlkTrunk& trunk)
{
    // Set by the exec that finds the start delay reached, so it is still clear right after Start,
    // even with no delay.
    return (trunk._state & VlkTrunk::kTRUNK_RUNNING) != 0;
}
bool isEnded(const VlkTrunk& trunk)
{
    return (trunk._state & VlkTrunk::kTRUNK_ENDED) != 0;
}

class TrunkTest : public ::testing::Test
{
protected:
    void SetUp() override { g_messages.clear(); }
};

// Construction and start
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, ConstructedTrunkIsStoppedWithDefaultStatus)
{
    // A base step of 2 instead of 1 shows that frameStep is taken from the constructor argument
    // and not from a fixed default.
    VlkTrunk trunk(2.0f);
    const _vlkTrunkStatus* s = trunk.GetStatus();
    EXPECT_EQ(trunk._state, 0u);
    EXPECT_EQ(s->baseStep, 2.0f);
    EXPECT_EQ(s->frameStep, 2.0f) << "the frame step starts as the base step";
    // One diagonal and one translation element stand in for the whole identity matrix.
    EXPECT_EQ(s->coordMatrix.m[0][0], 1.0f);
    EXPECT_EQ(s->coordMatrix.m[0][3], 0.0f);
    EXPECT_EQ(s->color.a, 1.0f);
    EXPECT_EQ(s->colorEnable, 0u);
    EXPECT_EQ(s->cameraId, 0u);
    EXPECT_EQ(s->dataInst, nullptr);
    EXPECT_EQ(trunk.GetBranchNum(), 0u);

    // From here on, each call needs a table or data instance that Start would have set up. Without
    // it they must return 0 and leave the state at 0, which the checks after setFrame and frame
    // confirm.
    EXPECT_EQ(trunk.Restart(), 0) << "a never-started trunk cannot restart";
    EXPECT_EQ(trunk.IsEnd(), 0);
    EXPECT_EQ(trunk.StartBranch(-1, 0), 0) << "no branch table";
    EXPECT_EQ(trunk.SleepBranch(-1), 0);
    EXPECT_EQ(trunk.StopCreation(-1), 0);
    EXPECT_EQ(trunk.ChangeCurrertModel(0, 0, 1), 0) << "no data instance";
    trunk.setFrame(5.0f);
    frame(trunk, 1.0f);
    EXPECT_EQ(trunk._state, 0u) << "a stopped trunk does nothing per frame";
    EXPECT_EQ(trunk.GetClock(), 0.0f);
}

TEST_F(TrunkTest, StartMakesOnlyTheBranchesThatStartWithTheTrunk)
{
    // Three cases of the start flags: 0x01 starts silently, 0x00 is not made, and 0x21 starts and
    // notifies.
    Layout layout({trunkOf({branchOf(10), branchOf(11, 0x00), branchOf(12, 0x21)})});
    layout.branch(2)->message[0] = 7;
    layout.branch(2)->message[1] = 8;
    // Written into the layout record before Start; it is seen again below as diagnosticDraw in the
    // status.
    layout.trunk()->flags = VlkTrunk::kFLAG_DEBUG;
    VlkTrunk trunk(1.0f);
    // The callback has to be set before Start, because Start already makes branches and sends
    // their notices.
    trunk.SetMessageCallBack(&recordMessage);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);

    EXPECT_NE(trunk._state & VlkTrunk::kTRUNK_STARTED, 0u);
    EXPECT_EQ(trunk.GetBranchNum(), 3u);
    EXPECT_NE(trunk.GetBranchAt(0), nullptr);
    EXPECT_EQ(trunk.GetBranchAt(1), nullptr) << "flag bit 0 clear: not made at start";
    EXPECT_NE(trunk.GetBranchAt(2), nullptr);
    EXPECT_EQ(trunk.GetStatus()->dataInst, layout.data.get());
    EXPECT_EQ(trunk.GetStatus()->diagnosticDraw, 1u);
    ASSERT_EQ(g_messages.size(), 1u) << "only the branch with flag bit 5 notifies";
    EXPECT_EQ(g_messages[0].kind, VlkTrunk::kMESSAGE_BRANCH_MADE);
    EXPECT_EQ(g_messages[0].a, 7);
    EXPECT_EQ(g_messages[0].b, 8);
    // Compares addresses: the branch points at the trunk's own status record, so later changes to
    // that record are visible to the branch without being passed on.
    EXPECT_EQ(trunk.GetBranchAt(0)->status.trunkStatus, trunk.GetStatus())
        << "every branch receives the trunk's status record";
}

TEST_F(TrunkTest, StartRefusals)
{
    Layout layout({trunkOf({branchOf(1)})});
    VlkTrunk started(1.0f);
    ASSERT_EQ(started.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(started.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 0)
        << "already started";

    VlkTrunk noData(1.0f);
    EXPECT_EQ(noData.Start(nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(noData._state, 0u) << "a refused start changes nothing";

    VlkTrunk badIndex(1.0f);
    // The layout holds one trunk, so index 3 lies past its table.
    EXPECT_EQ(badIndex.Start(layout.data.get(), 3, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(badIndex._state, 0u);

    // An absent trunk keeps its place in the table but has no record, so index 1 is within range
    // here and must still be refused.
    TrunkDesc absent;
    absent.present = false;
    Layout nullTrunk({trunkOf({branchOf(1)}), absent});
    VlkTrunk onNull(1.0f);
    EXPECT_EQ(onNull.Start(nullTrunk.data.get(), 1, nullptr, nullptr, nullptr), 0)
        << "an entry without a trunk record";

    VlkTrunk ended(1.0f);
    ASSERT_EQ(ended.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // Ends the trunk directly instead of playing it to its length. Start does not bring an ended
    // trunk back; Restart does, as RestartPlaysAgainFromAFreshClock shows.
    ended._end();
    EXPECT_EQ(ended.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 0) << "ended";
}

TEST_F(TrunkTest, NullServersAreReplacedByTheDefaults)
{
    Layout layout({trunkOf({branchOf(1)})});
    // The servers are declared before the trunks that hold pointers to them, so the trunks are
    // destroyed first.
    VlkMomServer defaultMoms;
    VlkLightServer defaultLights;
    ASSERT_EQ(VlkSetDefaultMomentumServer(&defaultMoms), 1);
    ASSERT_EQ(VlkSetDefaultLightServer(&defaultLights), 1);
    VlkMomServer ownMoms;
    VlkLightServer ownLights;

    VlkTrunk byDefault(1.0f);
    ASSERT_EQ(byDefault.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(byDefault.GetStatus()->momServer, &defaultMoms);
    EXPECT_EQ(byDefault.GetStatus()->lightServer, &defaultLights);
    VlkTrunk own(1.0f);
    ASSERT_EQ(own.Start(layout.data.get(), 0, nullptr, &ownMoms, &ownLights), 1);
    EXPECT_EQ(own.GetStatus()->momServer, &ownMoms);
    EXPECT_EQ(own.GetStatus()->lightServer, &ownLights);

    // The defaults are global and would otherwise point at this test's locals after it returns.
    // Erasing them here also sets up the last case, where a null argument finds no default to
    // replace it.
    VlkEraseDefaultMomentumServer();
    VlkEraseDefaultLightServer();
    VlkTrunk none(1.0f);
    ASSERT_EQ(none.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(none.GetStatus()->momServer, nullptr);
    EXPECT_EQ(none.GetStatus()->lightServer, nullptr);
    frame(none, 1.0f);
    EXPECT_EQ(none.GetClock(), 1.0f) << "plays without servers";
}

// Timing: delay, length, clock, messages
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, StartDelayCountsBeforeTheTrunkRuns)
{
    // The exec compares the delay with the time counted before its own step, and reaching the
    // delay exactly is enough. With delay 2.5 and step 1 the first three execs see 0, 1 and 2, and
    // the fourth sees 3 and runs. With delay 3 and step 1.5 the third exec sees 3 and runs.
    struct Row
    {
        const char* name;
        float delay;
        float step;
        int firstRunningExec; // 1-based
    };
    const Row rows[] = {
        {"no delay", 0.0f, 1.0f, 1},
        {"delay 10 step 1", 10.0f, 1.0f, 11},
        {"delay 2.5 step 1", 2.5f, 1.0f, 4},
        {"delay 3 step 1.5", 3.0f, 1.5f, 3},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)}, row.delay)});
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        int first = 0;
        // The limit of 20 lies above the latest expected exec, 11, and turns a trunk that never
        // runs into a failed comparison with 0 instead of an endless loop.
        for (int exec = 1; exec <= 20 && first == 0; ++exec) {
            trunk.ServerExec(row.step);
            if (isRunning(trunk))
                first = exec;
            trunk.ServerPostExec();
        }
        EXPECT_EQ(first, row.firstRunningExec) << row.name;
        // Time counted beyond the delay is not carried into the clock. With delay 2.5 and step 1
        // the counter stands at 3 when the trunk starts running, yet the clock reads 1 after that
        // frame and not 1.5.
        EXPECT_EQ(trunk.GetClock(), row.step) << row.name << ": the running frame's step";
    }
}

TEST_F(TrunkTest, LengthEndsTheTrunk)
{
    struct Row
    {
        const char* name;
        float length;
        float step;
        int frames;
        bool ended;
        float clock;
    };
    // The end comes as soon as the clock reaches the length: steps of 1 give 1, 2, 3, and length 3
    // ends at the third post step. The last row shows that a clock of 0 does not end a trunk of
    // length 0 as long as the step is 0. The clocks can be compared exactly because the steps are
    // whole numbers that floats add without rounding.
    const Row rows[] = {
        {"length 0 ends at the first non-zero step", 0.0f, 1.0f, 1, true, 1.0f},
        {"length 3 ends at the third post", 3.0f, 1.0f, 3, true, 3.0f},
        {"not yet at the second post", 3.0f, 1.0f, 2, false, 2.0f},
        {"negative length never ends", -1.0f, 1.0f, 500, false, 500.0f},
        {"step 0 never moves the clock", 0.0f, 0.0f, 50, false, 0.0f},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)}, 0.0f, row.length)});
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        for (int i = 0; i < row.frames; ++i)
            frame(trunk, row.step);
        EXPECT_EQ(isEnded(trunk), row.ended) << row.name;
        EXPECT_EQ(trunk.GetClock(), row.clock) << row.name;
        if (row.ended) {
            EXPECT_EQ(trunk.GetBranchAt(0), nullptr) << row.name << ": branches deleted";
            // No leaf was ever seen here. The ended state alone is enough for IsEnd, unlike the
            // case in IsEndNeedsToHaveSeenLeavesRunning, where the trunk itself has not ended.
            EXPECT_EQ(trunk.IsEnd(), 1) << row.name << ": an ended trunk reports its end";
        }
    }
}

TEST_F(TrunkTest, ExecStepIsStoredAndNegativeOrInvalidStepsCountAsZero)
{
    Layout layout({trunkOf({branchOf(1)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // After 2.5, the steps -3, NaN and 0 must each add nothing, and the final 1 gives 3.5. A NaN
    // that got into the clock would stay there, since NaN plus any number is NaN, so the last step
    // also proves that the clock is still a number.
    const float steps[] = {2.5f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f};
    const float clocks[] = {2.5f, 2.5f, 2.5f, 2.5f, 3.5f};
    for (size_t i = 0; i < std::size(steps); ++i) {
        trunk.ServerExec(steps[i]);
        // This check also fails for a stored NaN, because any ordered comparison with NaN is
        // false.
        EXPECT_GE(trunk.GetStatus()->frameStep, 0.0f) << "step " << i;
        trunk.ServerPostExec();
        EXPECT_EQ(trunk.GetClock(), clocks[i]) << "step " << i;
        EXPECT_EQ(trunk.GetBranchAt(0)->status.time, clocks[i]) << "the branch clock follows";
    }
}

TEST_F(TrunkTest, TimedMessagesAreSentWhenTheClockReachesThem)
{
    struct Row
    {
        const char* name;
        float step;
        // Running totals and not the number per frame, so {3, 4, 4} means three messages, then
        // one, then none.
        std::vector<size_t> sentAfterEachFrame;
    };
    // The messages lie at times 0, 5, 5 and 9. At step 5 the clock goes to 5 and then 10, which
    // sends three and then the last. At step 1 it reaches 5 in the fifth frame and 9 in the ninth.
    // At step 0 it stays at 0, which is enough for the message at time 0 but must not send it
    // again.
    const Row rows[] = {
        {"step 5: three, then the last", 5.0f, {3, 4, 4}},
        {"step 0: only time 0", 0.0f, {1, 1, 1}},
        {"step 1", 1.0f, {1, 1, 1, 1, 3, 3, 3, 3, 4}},
    };
    for (const Row& row : rows) {
        TrunkDesc t = trunkOf({branchOf(1)});
        t.messages = {MessageDesc{0.0f, {1, 2}}, MessageDesc{5.0f, {3, 4}},
                      MessageDesc{5.0f, {5, 6}}, MessageDesc{9.0f, {7, 8}}};
        Layout layout({t});
        VlkTrunk trunk(1.0f);
        trunk.SetMessageCallBack(&recordMessage);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
        // Empties what the previous row left behind, so that the totals below count from zero.
        g_messages.clear();
        for (size_t f = 0; f < row.sentAfterEachFrame.size(); ++f) {
            frame(trunk, row.step);
            EXPECT_EQ(g_messages.size(), row.sentAfterEachFrame[f]) << row.name << " frame " << f;
        }
        for (size_t i = 0; i < g_messages.size(); ++i) {
            EXPECT_EQ(g_messages[i].kind, VlkTrunk::kMESSAGE_TIMED) << row.name;
            // The payloads run 1, 2 then 3, 4 and so on through the table, so entry i must carry
            // 2i+1 and 2i+2. The two messages that share time 5 show that table order also holds
            // between equal times.
            EXPECT_EQ(g_messages[i].a, int32_t(2 * i + 1)) << row.name << ": in table order";
            EXPECT_EQ(g_messages[i].b, int32_t(2 * i + 2)) << row.name;
        }
        if (row.step == 5.0f) {
            // The first message is set for time 0 but is reported with 5, because the clock has
            // already moved by the frame's step when messages go out. Likewise the one set for
            // time 9 is reported with 10.
            EXPECT_EQ(g_messages[0].time, 5.0f) << "the clock at sending, not the message time";
            EXPECT_EQ(g_messages[3].time, 10.0f);
        }
    }
}

// Repeats and chains
// ------------------------------------------------------------------------------------------------

// Frames until nothing is alive or the limit; the number of branch notices seen.
uint32_t playNotices(VlkTrunk& trunk, int frames)
{
    // Plays exactly the given number of frames. The returned count covers everything since the
    // list was last emptied, including the notices that Start sent before this call.
    for (int i = 0; i < frames; ++i)
        frame(trunk, 1.0f);
    return countKind(VlkTrunk::kMESSAGE_BRANCH_MADE);
}

TEST_F(TrunkTest, RepeatCountRunsTheBranchThatManyTimes)
{
    struct Row
    {
        const char* name;
        int32_t repeat;
        uint32_t runs; // creations within 40 frames of a branch that lasts 2
    };
    // A count of 0 behaves like 1. For -1, Start makes the first run and later ones follow at
    // execs 3, 5 and so on up to 39, which gives 20 creations in 40 frames.
    const Row rows[] = {
        {"repeat 0 runs once", 0, 1},
        {"repeat 1 runs once", 1, 1},
        {"repeat 3 runs three times", 3, 3},
        {"repeat -1 runs without end", -1, 20},
    };
    for (const Row& row : rows) {
        g_messages.clear();
        // Flag 0x20 within 0x21 gives one notice per creation, repeats included, so counting
        // notices counts runs.
        Layout layout({trunkOf({branchOf(1, 0x21, 2.0f, row.repeat)})});
        VlkTrunk trunk(1.0f);
        trunk.SetMessageCallBack(&recordMessage);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
        // The branch ends at the post step of its second frame and is made again at the next
        // exec: one run every two frames.
        EXPECT_EQ(playNotices(trunk, 40), row.runs) << row.name;
        if (row.repeat >= 0) {
            EXPECT_EQ(trunk.GetBranchAt(0), nullptr) << row.name << ": gone after its runs";
        }
    }
}

TEST_F(TrunkTest, RepeatedBranchCountsDown)
{
    // With a window end of 1 each run lasts a single frame, so the count can be read once per
    // exec.
    Layout layout({trunkOf({branchOf(1, 0x01, 1.0f, 3)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.repeatCount, 3);
    frame(trunk, 1.0f); // ends at its post step
    // Looks between exec and post step: the exec has just made the next run, and the post step
    // would end it again. The count includes the current run, so it reads 3, 2, 1, and the exec
    // after that removes the branch.
    trunk.ServerExec(1.0f);
    ASSERT_NE(trunk.GetBranchAt(0), nullptr);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.repeatCount, 2);
    trunk.ServerPostExec();
    trunk.ServerExec(1.0f);
    ASSERT_NE(trunk.GetBranchAt(0), nullptr);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.repeatCount, 1);
    trunk.ServerPostExec();
    trunk.ServerExec(1.0f);
    EXPECT_EQ(trunk.GetBranchAt(0), nullptr);
}

// A matrix with a rotation and a translation, to see what a chain hands over.
ZrMatrix turnedAt(float x, float y, float z)
{
    ZrMatrix m;
    ZrMatrixInit(&m);
    // 0x4000 is a quarter turn, which brings m[0][0] to about 0 where a unit rotation has 1. That
    // single element therefore tells whether the rotation was handed over.
    ZrMatrixRotateZ(&m, 0x4000);
    // The translation sits in the fourth column, the same elements the chain test reads back.
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

TEST_F(TrunkTest, ChainStartsItsTargetWithTheHandedMatrix)
{
    // The chain initialisers read flags, matrix choice, target. Flag bit 0 replaces a living
    // target and bit 1 hands over a matrix; a matrix choice of 0 hands only the translation and 1
    // the rotation as well. The target is an index into the branch table, not a branch id: index 1
    // is the record with id 2.
    struct Row
    {
        const char* name;
        ChainDesc chain;
        bool targetAlive;  // target already running when the chain fires
        bool replaced;     // the living target is replaced
        bool handed;       // the new target holds a base matrix
        bool keepRotation; // ... with the rotation of the ended branch
    };
    const Row rows[] = {
        {"start an absent target", {0x00, 0, 1}, false, true, false, false},
        {"hand the translation only", {0x02, 0, 1}, false, true, true, false},
        {"hand the whole matrix", {0x02, 1, 1}, false, true, true, true},
        {"leave a living target", {0x02, 0, 1}, true, false, false, false},
        {"replace a living target", {0x03, 1, 1}, true, true, true, true},
    };
    for (const Row& row : rows) {
        // One run with window end 1, so the source ends at the first post step and the next exec
        // fires its chain.
        BranchDesc source = branchOf(1, 0x01, 1.0f);
        source.chains = {row.chain};
        BranchDesc target = branchOf(2, row.targetAlive ? 0x01 : 0x00);
        Layout layout({trunkOf({source, target})});
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        // Written straight into the living source, because this base matrix is what the chain
        // hands on.
        trunk.GetBranchAt(0)->baseMatrix = turnedAt(4.0f, 5.0f, 6.0f);
        // The record has repeat count 1, so a branch still showing 77 is the old object, while one
        // made anew from its record shows 1.
        if (row.targetAlive)
            trunk.GetBranchAt(1)->status.repeatCount = 77; // marks the living branch
        frame(trunk, 1.0f);                                // the source ends
        trunk.ServerExec(1.0f);

        EXPECT_EQ(trunk.GetBranchAt(0), nullptr) << row.name << ": the source ran once";
        const _vlkBranch* made = trunk.GetBranchAt(1);
        ASSERT_NE(made, nullptr) << row.name;
        // For a target that was absent there is nothing to replace; replaced is true in those rows
        // simply because a freshly made branch cannot carry the mark.
        EXPECT_EQ(made->status.repeatCount == 77, !row.replaced) << row.name;
        const bool hasBase = (made->status.state & _vlkBranchStatus::kSTATE_BASE_MATRIX) != 0;
        EXPECT_EQ(hasBase, row.handed) << row.name;
        if (!row.handed)
            continue;
        EXPECT_EQ(made->baseMatrix.m[0][3], 4.0f) << row.name;
        EXPECT_EQ(made->baseMatrix.m[1][3], 5.0f) << row.name;
        EXPECT_EQ(made->baseMatrix.m[2][3], 6.0f) << row.name;
        EXPECT_EQ(made->status.coordMatrix.m[1][3], 5.0f) << row.name << ": its coordinate";
        const float xx = made->baseMatrix.m[0][0];
        // The turned matrix is compared with a tolerance because the cosine of a quarter turn need
        // not come out as exactly 0. The unit rotation can be compared exactly.
        if (row.keepRotation) {
            EXPECT_NEAR(xx, 0.0f, 1e-6f) << row.name << ": quarter turn kept";
        } else {
            EXPECT_EQ(xx, 1.0f) << row.name << ": unit rotation";
        }
    }
}

TEST_F(TrunkTest, TwoChainsToOneTargetStartItOnce)
{
    struct Row
    {
        const char* name;
        uint32_t firstFlags;
        uint32_t secondFlags;
        bool handed;
    };
    // Both sources end in the same frame and name the same target, and the later entry decides
    // alone. If the second hands nothing over, the matrix offered by the first is dropped and not
    // kept as a fallback.
    const Row rows[] = {
        {"the last entry hands over", 0x00, 0x02, true},
        {"only the first hands over", 0x02, 0x00, false},
    };
    for (const Row& row : rows) {
        g_messages.clear();
        BranchDesc a = branchOf(1, 0x01, 1.0f);
        a.chains = {{row.firstFlags, 1, 2}};
        BranchDesc b = branchOf(2, 0x01, 1.0f);
        b.chains = {{row.secondFlags, 1, 2}};
        // Without bit 0 the target is not made at start, and bit 5 reports its creation, so the
        // single notice expected below can only come from the chains.
        BranchDesc target = branchOf(3, 0x20);
        Layout layout({trunkOf({a, b, target})});
        VlkTrunk trunk(1.0f);
        trunk.SetMessageCallBack(&recordMessage);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
        // The x values 1 and 2 tell the two sources' matrices apart in the new target.
        trunk.GetBranchAt(0)->baseMatrix = turnedAt(1.0f, 0.0f, 0.0f);
        trunk.GetBranchAt(1)->baseMatrix = turnedAt(2.0f, 0.0f, 0.0f);
        frame(trunk, 1.0f);
        trunk.ServerExec(1.0f);
        EXPECT_EQ(countKind(VlkTrunk::kMESSAGE_BRANCH_MADE), 1u) << row.name << ": started once";
        const _vlkBranch* made = trunk.GetBranchAt(2);
        ASSERT_NE(made, nullptr) << row.name;
        EXPECT_EQ((made->status.state & _vlkBranchStatus::kSTATE_BASE_MATRIX) != 0, row.handed)
            << row.name;
        if (row.handed) {
            EXPECT_EQ(made->baseMatrix.m[0][3], 2.0f) << row.name << ": the second's matrix";
        }
    }
}

TEST_F(TrunkTest, ChainTargetsOutsideTheTableAreSkipped)
{
    BranchDesc source = branchOf(1, 0x01, 1.0f);
    // The table has two records, so 2 is the first index past it, and -1 and 0x7FFFFFFF are the
    // extremes. The valid entry comes last to show that a bad entry is skipped and does not stop
    // the rest of the chain list.
    source.chains = {{0x03, 0, 2}, {0x03, 0, -1}, {0x03, 0, 0x7FFFFFFF}, {0x00, 0, 1}};
    Layout layout({trunkOf({source, branchOf(2, 0x20)})});
    VlkTrunk trunk(1.0f);
    trunk.SetMessageCallBack(&recordMessage);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    frame(trunk, 1.0f);
    trunk.ServerExec(1.0f);
    EXPECT_EQ(trunk.GetBranchAt(0), nullptr);
    EXPECT_NE(trunk.GetBranchAt(1), nullptr) << "the entry inside the table still works";
    EXPECT_EQ(countKind(VlkTrunk::kMESSAGE_BRANCH_MADE), 1u);
}

// Branch control by the host
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, StartBranchMakesMissingBranchesAndRestartsOnRequest)
{
    // Two records share id 6, so a call by id must reach each match and not stop at the first.
    Layout layout({trunkOf({branchOf(5), branchOf(6, 0x00), branchOf(6, 0x00)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // Marks the living branch: its record says 1, so the mark survives only as long as the branch
    // is not made again.
    trunk.GetBranchAt(0)->status.repeatCount = 77;

    EXPECT_EQ(trunk.StartBranch(6, 0), 1) << "both records of id 6";
    EXPECT_NE(trunk.GetBranchAt(1), nullptr);
    EXPECT_NE(trunk.GetBranchAt(2), nullptr);
    // The id -1 addresses all branches. The result tells whether something was made, so it is 0
    // here although every record matches.
    EXPECT_EQ(trunk.StartBranch(-1, 0), 0) << "all alive: nothing made";
    EXPECT_EQ(trunk.GetBranchAt(0)->status.repeatCount, 77) << "the living one kept";
    // With the second argument set, a living branch is replaced instead of left alone.
    EXPECT_EQ(trunk.StartBranch(5, 1), 1);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.repeatCount, 1) << "made again from its record";
    EXPECT_EQ(trunk.StartBranch(99, 1), 0) << "no such id";
}

TEST_F(TrunkTest, SleepAndResumeByIdOrAll)
{
    Layout layout({trunkOf({branchOf(1), branchOf(2), branchOf(3, 0x00)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // Gives both living branches a clock of 1 before one is put to sleep, so that the difference
    // after the next frame is visible.
    frame(trunk, 1.0f);
    EXPECT_EQ(trunk.SleepBranch(3), 0) << "the branch of id 3 is not alive";
    EXPECT_EQ(trunk.SleepBranch(2), 1);
    EXPECT_EQ(trunk.GetBranchAt(1)->_state & _vlkBase::kSTATE_SLEEPING, _vlkBase::kSTATE_SLEEPING);
    EXPECT_EQ(trunk.GetBranchAt(0)->_state & _vlkBase::kSTATE_SLEEPING, 0u);
    frame(trunk, 1.0f);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.time, 2.0f);
    EXPECT_EQ(trunk.GetBranchAt(1)->status.time, 1.0f) << "a sleeping branch's clock stands";
    EXPECT_EQ(trunk.ResumeBranch(-1), 1);
    // The resumed branch goes on from 1 to 2 while the trunk's clock is at 3. The time spent
    // asleep is not made up.
    frame(trunk, 1.0f);
    EXPECT_EQ(trunk.GetBranchAt(1)->status.time, 2.0f);
    EXPECT_EQ(trunk.ResumeBranch(42), 0);
}

TEST_F(TrunkTest, StopAndResumeCreationMatchRecordsAliveOrNot)
{
    Layout layout({trunkOf({branchOf(1), branchOf(2, 0x00)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    const uint32_t make = _vlkBranchStatus::kSTATE_MAKE_REPEAT;
    EXPECT_EQ(trunk.GetBranchAt(0)->status.state & make, make) << "allowed from construction";
    // Unlike SleepBranch and FinishBranch, the result here reports a matching record in the layout
    // and not a living branch.
    EXPECT_EQ(trunk.StopCreation(2), 1) << "a record matched though its branch is not alive";
    EXPECT_EQ(trunk.StopCreation(1), 1);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.state & make, 0u);
    EXPECT_EQ(trunk.ResumeCreation(-1), 1);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.state & make, make);
    EXPECT_EQ(trunk.StopCreation(9), 0);
}

TEST_F(TrunkTest, FinishBranchEndsItAndTheNextExecRunsItsChain)
{
    BranchDesc source = branchOf(1);
    source.chains = {{0x00, 0, 1}};
    Layout layout({trunkOf({source, branchOf(2, 0x00)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(trunk.FinishBranch(2), 0) << "not alive";
    // Finishing sets the ended state and leaves the branch in its slot. Removing it and starting
    // its chain target are left to the next exec, so code that runs between the two still finds
    // the branch.
    EXPECT_EQ(trunk.FinishBranch(1), 1);
    EXPECT_NE(trunk.GetBranchAt(0)->_state & _vlkBase::kSTATE_ENDED, 0u);
    EXPECT_EQ(trunk.IsEnd(), 0) << "an ended branch with chain entries still counts";
    trunk.ServerExec(1.0f);
    EXPECT_EQ(trunk.GetBranchAt(0), nullptr);
    EXPECT_NE(trunk.GetBranchAt(1), nullptr);
}

TEST_F(TrunkTest, ChoicesAndRequestsReachTheMatchingBranches)
{
    BranchDesc a = branchOf(1);
    a.leaves = {LeafDesc{}, LeafDesc{}, LeafDesc{}};
    a.leaves[0].leafId = 4;
    a.leaves[1].leafId = 5;
    a.leaves[2].leafId = 4;
    BranchDesc b = branchOf(2);
    b.leaves = {LeafDesc{}};
    b.leaves[0].leafId = 4;
    Layout layout({trunkOf({a, b})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // These references point into the living branches. They stay valid through the test because
    // neither branch has a window end and nothing here finishes or restarts one.
    const _vlkBranchStatus& sa = trunk.GetBranchAt(0)->status;
    const _vlkBranchStatus& sb = trunk.GetBranchAt(1)->status;

    // Both ids must match, and the choice goes to each leaf control with that leaf id. Leaf id 4
    // in branch 1 therefore changes entries 0 and 2 and leaves entry 1, which has id 5.
    EXPECT_EQ(trunk.ChangeCurrertModel(1, 4, 3), 1);
    EXPECT_EQ(sa.modelIndex[0], 3);
    EXPECT_EQ(sa.modelIndex[1], 0) << "another leaf id";
    EXPECT_EQ(sa.modelIndex[2], 3);
    EXPECT_EQ(sb.modelIndex[0], 0) << "another branch id";
    EXPECT_EQ(trunk.ChangeCurrertTexture(2, 4, -2), 1);
    EXPECT_EQ(sb.textureIndex[0], -2);
    EXPECT_EQ(sa.textureIndex[0], 0);
    // Here -1 is taken as an ordinary branch id and not as "all". The call still returns 1, so its
    // result does not show whether a branch was changed.
    EXPECT_EQ(trunk.ChangeCurrertModel(-1, 4, 9), 1) << "no -1 form: nothing matches";
    EXPECT_EQ(sa.modelIndex[0], 3);

    // In contrast to the model choice, -1 does reach both branches here. The call stores the
    // request and sets a pending bit, and the next exec applies it and clears the bit.
    trunk.SetCurrentMomlistId(-1, 5, 9);
    EXPECT_EQ(sa.momlistLeafControl, 5);
    EXPECT_EQ(sa.momlistId, 9);
    EXPECT_NE(sa.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE, 0u);
    EXPECT_NE(sb.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE, 0u);
    trunk.ServerExec(1.0f);
    EXPECT_EQ(sa.state & _vlkBranchStatus::kSTATE_MOMLIST_CHANGE, 0u) << "applied by the exec";

    _vlkSprite sprite(nullptr, nullptr, 0);
    trunk.SetCoordinateSprite(&sprite);
    EXPECT_EQ(trunk.GetStatus()->coordSprite, &sprite);
    // Setting either coordinate source clears the other, even when the new one is null. This also
    // drops the pointer to the local sprite before that sprite is destroyed.
    trunk.SetCoordinateObject(nullptr);
    EXPECT_EQ(trunk.GetStatus()->coordSprite, nullptr) << "one of the two only";
    // _getBranch looks up by branch id while GetBranchAt takes the table index, so id 2 is index
    // 1.
    EXPECT_EQ(trunk._getBranch(2), trunk.GetBranchAt(1));
    EXPECT_EQ(trunk._getBranch(8), nullptr);
}

// End and running queries
// ------------------------------------------------------------------------------------------------

// Stands in for a living leaf in the first list of a branch while a query looks.
struct PlantedLeaf
{
    explicit PlantedLeaf(_vlkBranch* b) : branch(b)
    {
        // The marker is an int and not a leaf, so the pointer may only be compared with null. The
        // branch must own at least one leaf control for entry 0 to exist, and no frame may run
        // while the marker is planted, since a running branch would treat it as a leaf.
        branch->status.leafTable[0] = reinterpret_cast<_vlkLeaf*>(&marker);
    }
    // Puts back null instead of a saved value, which relies on the list having been empty before.
    ~PlantedLeaf() { branch->status.leafTable[0] = nullptr; }
    _vlkBranch* branch;
    int marker = 0;
};

TEST_F(TrunkTest, IsEndNeedsToHaveSeenLeavesRunning)
{
    // The window end of 2 makes the branch go away by itself, so both trunks below reach the same
    // state with no branches left. They differ only in whether a query saw a leaf.
    BranchDesc b = branchOf(1, 0x01, 2.0f);
    b.leaves = {LeafDesc{}};
    Layout layout({trunkOf({b})});

    VlkTrunk never(1.0f);
    ASSERT_EQ(never.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(never.IsEnd(), 0) << "window end 2 keeps the branch counting";
    for (int i = 0; i < 5; ++i)
        frame(never, 1.0f);
    EXPECT_EQ(never.GetBranchAt(0), nullptr);
    EXPECT_EQ(never.IsEnd(), 0) << "leaves never ran: not ended even after the branches went";

    VlkTrunk seen(1.0f);
    ASSERT_EQ(seen.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    {
        // The IsEnd call inside this scope matters beyond its result: it is what makes the trunk
        // remember that leaves were running. Without it the last check would give 0, as it does
        // for the trunk above.
        PlantedLeaf leaf(seen.GetBranchAt(0));
        EXPECT_EQ(seen.IsEnd(), 0);
        EXPECT_EQ(seen.IsBranchRunning(1), 1);
    }
    for (int i = 0; i < 5; ++i)
        frame(seen, 1.0f);
    EXPECT_EQ(seen.IsEnd(), 1) << "seen running, all gone";
}

TEST_F(TrunkTest, IsEndAndIsBranchRunningWaitForTheFirstLeaves)
{
    BranchDesc b = branchOf(1);
    b.leaves = {LeafDesc{}, LeafDesc{}};
    Layout layout({trunkOf({b, branchOf(2)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    _vlkBranch* branch = trunk.GetBranchAt(0);
    {
        PlantedLeaf leaf(branch);
        // This call records that leaves have been seen, so the later results of 0 come from the
        // leaf controls still waiting and not from a missing sighting.
        EXPECT_EQ(trunk.IsEnd(), 0);
    }
    EXPECT_EQ(trunk.IsEnd(), 0) << "leaf controls that made nothing yet";
    EXPECT_EQ(trunk.IsBranchRunning(1), 1);
    // Set by hand because these leaf controls make nothing by themselves. A branch without living
    // leaves counts as running until each of its controls has made its first leaves, so one of two
    // is not enough.
    branch->status.madeFirst[0] = 1;
    EXPECT_EQ(trunk.IsBranchRunning(1), 1) << "one control still to make";
    branch->status.madeFirst[1] = 1;
    EXPECT_EQ(trunk.IsBranchRunning(1), 0);
    EXPECT_EQ(trunk.IsBranchRunning(2), 0) << "no leaf controls, endless window";
    EXPECT_EQ(trunk.IsBranchRunning(7), 0);
    // Both branches still exist and have open windows. What counts is that no leaf lives and no
    // control is still waiting to make its first.
    EXPECT_EQ(trunk.IsEnd(), 1) << "seen running earlier; nothing makes or runs";
}

TEST_F(TrunkTest, RunCounterFlag)
{
    Layout layout({trunkOf({branchOf(1)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(trunk.IsEnableRunCounter(), 1);
    // Changed after Start and effective at once, because the query reads the flag from the
    // layout's record and not from a copy. The flag has the opposite sense: setting it turns the
    // counter off.
    layout.trunk()->flags |= VlkTrunk::kFLAG_NO_RUN_COUNTER;
    EXPECT_EQ(trunk.IsEnableRunCounter(), 0);
}

// Seek and restart
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, SetFrameSeeksClockMessagesAndBranchWindows)
{
    BranchDesc late = branchOf(2);
    late.start = 8.0f;
    TrunkDesc t = trunkOf({branchOf(1), late});
    t.messages = {MessageDesc{2.0f, {1, 0}}, MessageDesc{4.0f, {2, 0}}, MessageDesc{7.0f, {3, 0}}};
    Layout layout({t});
    VlkTrunk trunk(1.0f);
    trunk.SetMessageCallBack(&recordMessage);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // Ten frames bring the clock to 10, past the late branch's start at 8 and past all three
    // message times, so the seek to 5 goes backwards over both.
    for (int i = 0; i < 10; ++i)
        frame(trunk, 1.0f);
    ASSERT_EQ(trunk.GetBranchAt(1)->_state & _vlkBase::kSTATE_RUNNING, _vlkBase::kSTATE_RUNNING);
    // Set so that the seek has something to reset.
    trunk.GetStatus()->colorEnable = 1;
    g_messages.clear();

    trunk.setFrame(5.0f);
    EXPECT_EQ(trunk.GetClock(), 5.0f);
    EXPECT_EQ(trunk.GetStatus()->frameStep, 0.0f) << "the last exec step is a refresh";
    EXPECT_EQ(trunk.GetStatus()->colorEnable, 0u);
    // Of the times 2, 4 and 7, the first two lie at or before 5. Messages that were already sent
    // go out again after a seek, so the host must be ready for repeats.
    ASSERT_EQ(g_messages.size(), 2u) << "the messages up to the new time, again";
    EXPECT_EQ(g_messages[1].a, 2);
    EXPECT_EQ(trunk.GetBranchAt(0)->status.time, 5.0f);
    EXPECT_EQ(trunk.GetBranchAt(1)->_state & _vlkBase::kSTATE_RUNNING, 0u)
        << "5 lies before the late branch's window";
    frame(trunk, 1.0f);
    EXPECT_EQ(trunk.GetClock(), 6.0f);
}

TEST_F(TrunkTest, SetFrameBeforeTheDelayIsIgnoredAndAWaitingTrunkOnlyCounts)
{
    Layout layout({trunkOf({branchOf(1)}, 4.0f)});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    frame(trunk, 1.0f);
    // One frame has counted the delay to 1. A seek to 3 still lies before the delay of 4 and is
    // dropped whole, so the counter stays at 1.
    trunk.setFrame(3.0f);
    EXPECT_EQ(trunk.GetDelayCounter(), 1.0f) << "before the delay: untouched";
    trunk.setFrame(6.0f);
    EXPECT_EQ(trunk.GetDelayCounter(), 6.0f);
    EXPECT_TRUE(isRunning(trunk)) << "the last exec step finds the delay reached";
    // The seek to 6 lies two past the delay, but the clock starts at 0 and not at 2.
    EXPECT_EQ(trunk.GetClock(), 0.0f);
}

TEST_F(TrunkTest, RestartPlaysAgainFromAFreshClock)
{
    TrunkDesc t = trunkOf({branchOf(1, 0x21), branchOf(2, 0x00)}, 0.0f, 5.0f);
    t.messages = {MessageDesc{1.0f, {1, 0}}};
    Layout layout({t});
    VlkTrunk trunk(1.0f);
    trunk.SetMessageCallBack(&recordMessage);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    // Started by the host only, so that a restart which remade whatever was alive, instead of
    // following the start flag, would show up below.
    EXPECT_EQ(trunk.StartBranch(2, 0), 1);
    // Steps of 1 reach the length of 5 at the fifth post step.
    for (int i = 0; i < 5; ++i)
        frame(trunk, 1.0f);
    ASSERT_TRUE(isEnded(trunk));
    g_messages.clear();

    EXPECT_EQ(trunk.Restart(), 1);
    EXPECT_FALSE(isEnded(trunk));
    EXPECT_EQ(trunk.GetClock(), 0.0f);
    // The branches exist as soon as Restart returns, and their notices have been sent by then. No
    // exec is needed in between.
    EXPECT_NE(trunk.GetBranchAt(0), nullptr);
    EXPECT_EQ(trunk.GetBranchAt(1), nullptr) << "only the branches that start with the trunk";
    EXPECT_EQ(countKind(VlkTrunk::kMESSAGE_BRANCH_MADE), 1u);
    frame(trunk, 1.0f);
    EXPECT_EQ(countKind(VlkTrunk::kMESSAGE_TIMED), 1u) << "the timed messages are sent again";

    // A running trunk restarts too, keeping its servers.
    VlkLightServer lights;
    VlkTrunk running(1.0f);
    ASSERT_EQ(running.Start(layout.data.get(), 0, nullptr, nullptr, &lights), 1);
    frame(running, 1.0f);
    EXPECT_EQ(running.Restart(), 1);
    EXPECT_EQ(running.GetStatus()->lightServer, &lights);
    EXPECT_TRUE(running.GetBranchAt(0) != nullptr);
}

// Draw: the light server
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, LightServerIsPushedAroundTheDrawOnRequest)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        // The stack number moves on by one for the push and again for the pop, so 2 means a
        // balanced pair and 0 means the draw did not touch the server.
        int32_t stackAfterDraw;
    };
    const Row rows[] = {
        {"no request", 0x000, 0},
        {"push and pop", VlkTrunk::kFLAG_PUSH_LIGHTS, 2},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)})});
        layout.trunk()->flags = row.flags;
        VlkLightServer lights;
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, &lights), 1);
        // After Start but before the first exec the running bit is clear, so the draw returns
        // without a push, even in the row that asks for one.
        trunk.ServerDraw();
        EXPECT_EQ(lights.GetCurrentStackNum(), 0) << row.name << ": not running yet, no draw";
        trunk.ServerExec(1.0f);
        trunk.ServerDraw();
        // Each push and each pop takes the next pack.
        EXPECT_EQ(lights.GetCurrentStackNum(), row.stackAfterDraw) << row.name;
    }
}

// Environments of scene managers without GL
// ------------------------------------------------------------------------------------------------

constexpr uint32_t kMainId = 7;  // the default environment's scene manager, camera group 0
constexpr uint32_t kOtherId = 9; // camera group 2
constexpr uint8_t kOtherGroup = 2;

class TrunkEnvTest : public TrunkTest
{
protected:
    void SetUp() override
    {
        TrunkTest::SetUp();
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        scenePacket::rewind();
        OvContainer::Init(16);
        // A failed assertion here leaves SetUp and skips the test body, but the test framework
        // still calls TearDown.
        ASSERT_TRUE(m_main.initialize(kMainId));
        ASSERT_TRUE(m_other.initialize(kOtherId));
        ASSERT_TRUE(m_main.createPacketList(64));
        ASSERT_TRUE(m_other.createPacketList(64));
        // The camera looks from 10 units in front of the trunk's coordinate (the origin).
        m_camera.vEye = {0, 0, 10};
        m_camera.vTarget = {0, 0, 0};
        // Comes after the eye and target are set, because the view is built from them.
        m_camera.setLookAt();
        m_camera.setPerspective(1.5707964f, 4.0f / 3.0f, 1.0f, 100.0f);
        // Only the main scene manager gets a camera.
        m_main.attachCamera(&m_camera);
        m_main.beginPacketList();
        m_other.beginPacketList();
        OvEnv::createOvEnv(&m_main, true, 0);
        OvEnv::createOvEnv(&m_other, false, kOtherGroup);
    }

    void TearDown() override
    {
        // Runs roughly in the reverse order of SetUp: the environments go first, while the scene
        // managers they were created on still exist. The work buffer, packets and matrix stack are
        // global, so they are put back for the next test.
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        m_main.terminate();
        m_other.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        _sMatrixStack::initialize();
    }

    _sSceneManager m_main;
    _sSceneManager m_other;
    _sCamera m_camera;
};

TEST_F(TrunkEnvTest, ExecAndDrawWorkInTheEnvironmentOfTheCameraIdOrTheOverride)
{
    struct Row
    {
        const char* name;
        uint8_t cameraId;
        // Holds a scene manager id and not a camera group like cameraId, and 0 means no override.
        int32_t override;
        uint32_t current; // scene manager id current after the exec
    };
    const Row rows[] = {
        {"camera group 0: the default", 0, 0, kMainId},
        {"camera group 2", kOtherGroup, 0, kOtherId},
        {"the override wins", kOtherGroup, int32_t(kMainId), kMainId},
        {"a camera id outside the table keeps the current", 60, 0, kOtherId},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)})});
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        // Each row starts from kOtherId. A result of kMainId therefore proves that the exec
        // switched, and the last row shows that it leaves the current environment alone when the
        // camera id has no entry.
        OvEnv::setCurrent(kOtherId);
        trunk.GetStatus()->cameraId = row.cameraId;
        trunk.SetSceneManagerOverride(row.override);
        trunk.ServerExec(1.0f);
        EXPECT_EQ(OvEnv::_currentIndex, row.current) << row.name;
    }
    // The draw queues the environment's release step on its scene manager.
    Layout layout({trunkOf({branchOf(1)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    trunk.GetStatus()->cameraId = kOtherGroup;
    trunk.ServerExec(1.0f);
    const uint32_t before = m_other.getPacketNumber();
    trunk.ServerDraw();
    EXPECT_EQ(m_other.getPacketNumber(), before + 1);
}

TEST_F(TrunkEnvTest, DistanceTestSkipsExecOrDrawBeyondTheFarLimit)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        // The eye at z 10 and the coordinate at the origin give 10 x 10 = 100. A limit of 200
        // keeps the trunk and 50 clips it; 0 means no limit and not "clip everything".
        float farLimit; // squared; the camera is at squared distance 100
        int32_t zClipped;
        bool branchRan;
        bool drawn;
    };
    // The two flags act separately: a trunk that is too far under the exec flag still draws, and
    // one under the draw flag still runs its branches. With neither flag no test is made, so the
    // row with limit 50 reports no clipping.
    const Row rows[] = {
        {"near enough", VlkTrunk::kFLAG_Z_SKIP_EXEC, 200.0f, 0, true, true},
        {"too far: no exec", VlkTrunk::kFLAG_Z_SKIP_EXEC, 50.0f, 1, false, true},
        {"too far: no draw", VlkTrunk::kFLAG_Z_SKIP_DRAW, 50.0f, 1, true, false},
        {"no limit", VlkTrunk::kFLAG_Z_SKIP_EXEC | VlkTrunk::kFLAG_Z_SKIP_DRAW, 0.0f, 0, true,
         true},
        {"test off", 0, 50.0f, 0, true, true},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)})});
        // Asking for the light push turns the light server into a probe: its stack number moves
        // only if the draw really took place.
        layout.trunk()->flags = row.flags | VlkTrunk::kFLAG_PUSH_LIGHTS;
        layout.trunk()->farDistance = row.farLimit;
        VlkLightServer lights;
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, &lights), 1) << row.name;
        frame(trunk, 1.0f);
        EXPECT_EQ(trunk.IsZClipped(), row.zClipped) << row.name;
        EXPECT_EQ(trunk.IsXYClipped(), 0) << row.name;
        const _vlkBranch* branch = trunk.GetBranchAt(0);
        // The branch's running bit shows whether the exec reached it, since a new branch does not
        // have it yet.
        EXPECT_EQ((branch->_state & _vlkBase::kSTATE_RUNNING) != 0, row.branchRan) << row.name;
        EXPECT_EQ(lights.GetCurrentStackNum() != 0, row.drawn) << row.name;
        EXPECT_EQ(trunk.GetClock(), 1.0f) << row.name << ": the clock runs on regardless";
    }
}

TEST_F(TrunkEnvTest, AttributeStateIsKeptAroundTheDrawOnRequest)
{
    struct Row
    {
        const char* name;
        uint32_t flags;
        bool restored;
    };
    const Row rows[] = {
        {"no request", 0, false},
        {"kept", VlkTrunk::kFLAG_KEEP_ATTRIBUTE, true},
    };
    for (const Row& row : rows) {
        Layout layout({trunkOf({branchOf(1)})});
        layout.trunk()->flags = row.flags;
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        // The exec makes the trunk's environment current, so g_pEnv is read only after it.
        trunk.ServerExec(1.0f);
        OvEnv* env = g_pEnv;
        ASSERT_NE(env, nullptr);
        const int32_t depth = env->GetAttributeDepth();
        // A working attribute that differs from the stack's top: a pop brings the top back.
        env->GetWorkingAttribute()->color = {1.0f, 0.0f, 0.0f, 1.0f};
        // The working colour is red and the stack's top is white, so green is the element to
        // watch. It stays 0 if nothing is restored and becomes 1 once a pop has copied the top
        // back.
        env->GetAttribute()->color = {1.0f, 1.0f, 1.0f, 1.0f};
        trunk.ServerDraw();
        EXPECT_EQ(env->GetAttributeDepth(), depth) << row.name << ": balanced";
        EXPECT_EQ(env->GetWorkingAttribute()->color.g == 1.0f, row.restored) << row.name;
    }
}

TEST_F(TrunkEnvTest, ModuleListSwitchResetsTheCurrentAttributeColour)
{
    Layout layout({trunkOf({branchOf(1)})});
    VlkTrunk trunk(1.0f);
    ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
    g_pEnv->GetAttribute()->color = {0.5f, 0.25f, 0.0f, 0.0f};
    // No exec runs between this call and the check, so the colour is reset by the call itself and
    // not when the branches apply the request.
    trunk.SetCurrentMomlistId(-1, 0, 1);
    const OvColorReal c = g_pEnv->GetAttribute()->color;
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
}

// Text tables
// ------------------------------------------------------------------------------------------------

// A text-table resource in slot 0 of the data instance, taken back before it is destroyed.
struct TextTableSlot
{
    explicit TextTableSlot(VlkDataInst& instance)
        : owner(instance), font(sarith_text_table_morvane::SarithTextTable::_create())
    {
        // The cast to the base comes before the conversion to void*, because a base class need not
        // start at the same address as the object. Whoever turns the void* back must name the same
        // type.
        objects[0] = static_cast<OvContainer*>(&font);
        // The data instance now points at arrays inside this object, so the slot must stay where
        // it is until its destructor takes them back.
        owner._ppResource = objects;
        owner._pResourceKind = kinds;
        owner._resourceNum = 1;
    }
    // The slot is declared after the layout and so goes first. Clearing the table here keeps the
    // data instance's own destruction from finding resources it did not make.
    ~TextTableSlot()
    {
        owner._ppResource = nullptr;
        owner._pResourceKind = nullptr;
        owner._resourceNum = 0;
    }

    VlkDataInst& owner;
    OvSarithFont font;
    void* objects[1] = {};
    uint32_t kinds[1] = {VlkDataInst::kKIND_OSFT};
};

TEST_F(TrunkTest, DestroyedTrunkLeavesNoUserDataInTheTextTables)
{
    Layout layout({trunkOf({branchOf(1)})});
    TextTableSlot slot(*layout.data);
    sarith_text_table_morvane::SarithTextTable* table = slot.font.GetTextTable();
    ASSERT_NE(table, nullptr);
    _sFontDef::Variant values[2];
    // Declared outside the inner scope so that it outlives the other trunk, yet after the slot, so
    // that its own destructor still finds the text table.
    VlkTrunk other(1.0f);
    {
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(other.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1);
        // The status address is the key, so an entry left behind after the trunk's destruction
        // would belong to a dead address.
        table->setUserData(trunk.GetStatus(), values, 2);
        table->setUserData(other.GetStatus(), values, 1);
        ASSERT_EQ(table->_mapUserData->size(), 2u);
    }
    ASSERT_NE(table->_mapUserData, nullptr);
    EXPECT_EQ(table->_mapUserData->size(), 1u) << "the destroyed trunk's entry is gone";
    // The table keeps values and counts in two maps, and the destructor has to remove the key from
    // both.
    EXPECT_EQ(table->_mapUserDataCount->size(), 1u);
    EXPECT_EQ(table->_mapUserDataCount->count(other.GetStatus()), 1u) << "the other stays";
}

// Damaged layouts
// ------------------------------------------------------------------------------------------------

TEST_F(TrunkTest, CountsBeyondTheirTablesAreNotFollowed)
{
    struct Row
    {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers.
        void (*damage)(Layout&);
        uint32_t branchNum;
    };
    // The counts are chosen to defeat a check that multiplies in 32 bits: 0x40000000 times a
    // record size divisible by 4 wraps to 0 and would seem to fit. In the same way 0xFFFFFF00 plus
    // a small offset wraps to a low address. Only a bad branch count costs the trunk its branches;
    // the other kinds of damage leave both in place.
    const Row rows[] = {
        {"branch count huge", [](Layout& l) { l.trunk()->branchNum = 0x40000000u; }, 0},
        {"message count huge", [](Layout& l) { l.trunk()->messageNum = 0xFFFFFFFFu; }, 2},
        {"message table outside", [](Layout& l) { l.trunk()->messageTable = 0xFFFFFF00u; }, 2},
        {"chain count huge", [](Layout& l) { l.branch(0)->chainNum = 0x40000000u; }, 2},
        {"leaf count huge", [](Layout& l) { l.branch(1)->leafNum = 0x40000000u; }, 2},
        {"mode-2 branch index outside",
         [](Layout& l) {
             l.branch(1)->coordinateMode = 2;
             l.branch(1)->coordinateBranch = 0x7FFFFFFF;
         },
         2},
    };
    for (const Row& row : rows) {
        BranchDesc source = branchOf(1, 0x01, 1.0f, -1);
        source.chains = {{0x02, 0, 1}};
        TrunkDesc t = trunkOf({source, branchOf(2)}, 0.0f, 30.0f);
        t.messages = {MessageDesc{0.0f, {1, 1}}};
        Layout layout({t});
        // Must come before Start, which reads the counts and sizes the branch table from them.
        row.damage(layout);
        VlkTrunk trunk(1.0f);
        trunk.SetMessageCallBack(&recordMessage);
        ASSERT_EQ(trunk.Start(layout.data.get(), 0, nullptr, nullptr, nullptr), 1) << row.name;
        EXPECT_EQ(trunk.GetBranchNum(), row.branchNum) << row.name;
        // The length of 30 is reached within these frames, and the last ten show that an ended
        // trunk can still be called. The row without branches ends as well, because the length is
        // tied to the clock.
        for (int i = 0; i < 40; ++i)
            frame(trunk, 1.0f);
        EXPECT_TRUE(isEnded(trunk)) << row.name << ": played to its length";
        // The results are not checked because they depend on the damage; the calls only have to
        // return.
        trunk.IsEnd();
        trunk.IsBranchRunning(1);
    }
}

TEST_F(TrunkTest, DamagedLayoutsPlayWithoutFault)
{
    int started = 0;
    for (const layoutgen::Variant& v : layoutgen::damagedVldVariants()) {
        Layout layout(v.bytes);
        // Tries two indices and lets Start decide which of them hold a playable trunk. A refusal
        // is an accepted outcome here.
        for (uint32_t t = 0; t < 2; ++t) {
            VlkTrunk trunk(1.0f);
            if (!trunk.Start(layout.data.get(), t, nullptr, nullptr, nullptr))
                continue;
            ++started;
            trunk.SetMessageCallBack(&recordMessage);
            for (int i = 0; i < 60; ++i) {
                // The steps go 0, 1, 2, 3 and over again, which mixes refresh frames with steps
                // that jump over short windows. Sixty frames add up to at most 90.
                frame(trunk, float(i % 4));
                trunk.IsEnd();
            }
            // The calls from here on go through the seek, a forced remake of all branches, the
            // finish of all, and a restart with those finished branches still in their slots.
            trunk.setFrame(45.0f);
            trunk.StartBranch(-1, 1);
            trunk.FinishBranch(-1);
            // Once a trunk has been started, Restart must succeed whatever state the damage and
            // the calls above have left it in.
            EXPECT_EQ(trunk.Restart(), 1) << v.name;
            frame(trunk, 1.0f);
        }
    }
    // Guards the test itself: if each Start were refused, the loop would pass without having
    // played anything.
    EXPECT_GT(started, 0) << "some damaged images still hold a trunk to play";
}

} // namespace
} // namespace layouttest
