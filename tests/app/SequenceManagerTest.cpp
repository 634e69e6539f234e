// The sequence manager's frame: pass order, life states, removal from the leaves up, forced
// termination, signals, the hooks to the layers above, and the checks on its arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "tests/core/nuvoset/Capture.h"

namespace {

using Events = std::vector<std::string>;

// Every hook of a probe, and of the hook table, appends to one log.
Events g_log;

void note(const std::string& event)
{
    g_log.push_back(event);
}

// Matches at the start of an event, so "exit" picks out the exits of all probes whatever their
// tags, in the order logged. It reads g_log, so after frame() it sees that frame alone.
Events eventsStartingWith(const std::string& prefix)
{
    Events found;
    for (const std::string& event : g_log) {
        if (event.compare(0, prefix.size(), prefix) == 0)
            found.push_back(event);
    }
    return found;
}

// Logs the hook's name and the probe's tag, so that a whole frame can be compared as one list of
// strings. The manager owns a registered probe; the destructor logs too, which is how a test sees
// the moment of deletion.
class Probe : public cSequence
{
public:
    explicit Probe(std::string tagText, int32_t priorityValue = kDEFAULT_PRIORITY)
        : tag(std::move(tagText))
    {
        priority = priorityValue;
    }
    ~Probe() override { note("delete " + tag); }

    // Runs at the first tick, so name stays null on a probe that is killed before it.
    void makeName() override { setName(tag.c_str()); }
    void onCreate(void*) override { note("create " + tag); }
    // ticks is raised before the action runs, so an action that tests for ticks == 1 acts in the
    // first tick. The action runs inside the manager's tick pass, which lets a test register, kill
    // or remove sequences in the middle of it.
    void onTick(void*) override
    {
        note("tick " + tag);
        ++ticks;
        if (tickAction)
            tickAction(*this);
    }
    void onExit(void*) override { note("exit " + tag); }
    void onUpdate(void*) override { note("update " + tag); }
    void onDraw(void*) override { note("draw " + tag); }
    // The numbers are the child's slot and its result: a child in slot 1 that ends with 7 under P
    // logs "child P 1 7".
    void childTerminationHandler(long childSlot, long childResult) override
    {
        note("child " + tag + " " + std::to_string(childSlot) + " " + std::to_string(childResult));
    }
    // Returning true keeps the signal from this probe's own children; its siblings still get it.
    bool parentSignalHandler(long senderSlot, long signal, void*) override
    {
        note("signal " + tag + " " + std::to_string(senderSlot) + " " + std::to_string(signal));
        return consumes;
    }

    const std::string tag;
    int ticks = 0;
    bool consumes = false;
    std::function<void(Probe&)> tickAction;
};

// Gives each test a cleared hook table and its own manager. That manager is also made the
// singleton, because callThreads() and Chain reach it through _pInstance. Probes still registered
// at the end are deleted by the manager's destructor.
class SequenceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous fixture's manager is destroyed after its TearDown and logs its deletes
        // then, so the log has to be emptied here.
        g_log.clear();
        g_sequenceHooks = {};
        cSequenceManager::_pInstance = &manager;
    }
    void TearDown() override
    {
        // The member manager is destroyed after this function, so the global pointer must not go
        // on pointing at it.
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = {};
    }

    // Hands the probe to the manager, which from then on decides when it is deleted; the returned
    // pointer must not be used after that. A parentSlot of -1 makes a root. A refusal returns -1
    // and fails the test under the probe's tag.
    Probe* add(const std::string& tag, long parentSlot = -1,
               int32_t priority = cSequence::kDEFAULT_PRIORITY)
    {
        Probe* probe = new Probe(tag, priority);
        EXPECT_GE(manager.regist(probe, parentSlot), 0) << tag;
        return probe;
    }
    // One frame; the events it logged.
    Events frame(bool paused = false)
    {
        // Without this the list would also hold what kills, removals and earlier frames had
        // logged.
        g_log.clear();
        manager.routine(paused);
        return g_log;
    }

    cSequenceManager manager;
};

TEST_F(SequenceManagerTest, PassOrderIsByPriorityThenAscendingSlot)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> priorities; // by slot
        std::vector<int32_t> order;      // expected slots in pass order
    };
    const Row rows[] = {
        {"equal priorities keep slot order", {50, 50, 50}, {0, 1, 2}},
        {"a later one of priority 10 runs first", {50, 50, 10}, {2, 0, 1}},
        {"ties among several priorities", {50, 10, 50, 10, 30}, {1, 3, 4, 0, 2}},
        {"descending input", {90, 70, 50, 30, 10}, {4, 3, 2, 1, 0}},
        {"one sequence", {50}, {0}},
    };
    for (const Row& row : rows) {
        // A new manager per row starts with an empty table, so the i-th priority lands in slot i,
        // as the expected orders assume.
        cSequenceManager local;
        for (size_t i = 0; i < row.priorities.size(); ++i)
            local.regist(new Probe("p" + std::to_string(i), row.priorities[i]), -1);
        // Called without a frame, so the order is checked before any hook has run. In the third
        // row priority 10 gives slots 1 and 3, then 30 gives slot 4, then 50 gives slots 0 and 2.
        local.sort();
        ASSERT_EQ(local.orderCount, static_cast<int32_t>(row.order.size())) << row.name;
        EXPECT_FALSE(local.orderDirty) << row.name;
        for (size_t i = 0; i < row.order.size(); ++i)
            EXPECT_EQ(local.order[i], row.order[i]) << row.name << ", position " << i;
    }

    // The same rule seen through a real frame: B sits in slot 1, but its priority of 10 puts its
    // tick before those of A and C, which keep slot order.
    add("A");
    add("B", -1, 10);
    add("C");
    frame();
    EXPECT_EQ(eventsStartingWith("tick"), (Events{"tick B", "tick A", "tick C"}));
}

// A new child goes in at the head of its parent's list. With P in slot 0, C1 in 1 and C2 in 2, the
// chain runs from firstChild 2 to nextSibling 1 and ends at -1. Registration leaves the order
// marked dirty, to be rebuilt later.
TEST_F(SequenceManagerTest, ChildrenAreLinkedNewestFirstAndAFullTableRefuses)
{
    Probe* parent = add("P");
    Probe* older = add("C1", parent->slot);
    Probe* newer = add("C2", parent->slot);
    EXPECT_EQ(older->parent, parent->slot);
    EXPECT_EQ(newer->parent, parent->slot);
    EXPECT_EQ(parent->firstChild, newer->slot);
    EXPECT_EQ(newer->nextSibling, older->slot);
    EXPECT_EQ(older->nextSibling, -1);
    EXPECT_EQ(parent->parent, -1);
    EXPECT_TRUE(manager.orderDirty);

    // Slots 0 to 2 are held by P, C1 and C2, so this fills the table up to its last slot.
    for (int i = 3; i < cSequenceManager::kSLOT_COUNT; ++i)
        add("x" + std::to_string(i));
    g_log.clear();
    // Made after the fill, so that the one report counted below belongs to the refused
    // registration.
    nuvotest::DiagnosisRecorder recorder;
    EXPECT_EQ(manager.regist(new Probe("overflow"), -1), -1);
    // Refused and deleted at once, with an error; nothing registered changed.
    EXPECT_EQ(g_log, (Events{"delete overflow"}));
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].level, nuvo::LEVEL_ERROR);
    EXPECT_NE(recorder.reports()[0].message.find("slots taken"), std::string::npos);
    EXPECT_EQ(manager.get(0), parent);
}

TEST_F(SequenceManagerTest, RegistrationSearchesFromTheCursor)
{
    Probe* a = add("A");
    Probe* b = add("B");
    add("C");
    manager.killSequence(a->slot); // never ticked: removed at once, no hook
    EXPECT_EQ(eventsStartingWith("exit"), Events{});
    // Slot 0 is free, but the search starts at the last slot taken.
    EXPECT_EQ(manager.regist(new Probe("D"), -1), 3);
    // Slots 0 and 1 are now both free and the loop fills the rest, which leaves the cursor at the
    // end of the table. The next search has to wrap to find 0, and the one after it finds 1.
    manager.killSequence(b->slot);
    for (int i = 4; i < cSequenceManager::kSLOT_COUNT; ++i)
        add("x" + std::to_string(i));
    // Wrapped around: the first free slots from the start.
    EXPECT_EQ(manager.regist(new Probe("E"), -1), 0);
    EXPECT_EQ(manager.regist(new Probe("F"), -1), 1);
}

TEST_F(SequenceManagerTest, KilledSequenceExitsAtItsNextTickAndGoesAfterItsParentHears)
{
    Probe* parent = add("P");
    Probe* child = add("C", parent->slot);
    // Kept aside because the third frame deletes child, while its slot number is still needed
    // afterwards.
    const int32_t childSlot = child->slot;
    // A create comes right before the same sequence's first tick, not in a pass of its own, so P
    // has already ticked when C is created.
    EXPECT_EQ(frame(), (Events{"create P", "tick P", "create C", "tick C", "update P", "update C",
                               "draw P", "draw C"}));
    child->result = 7;
    // kill() only asks for the change; the exit hook waits for the next tick pass. The result set
    // just before is what the parent will be told.
    child->kill();
    EXPECT_EQ(child->life, cSequence::LIFE_RUNNING);
    EXPECT_TRUE(eventsStartingWith("exit").empty());

    // C's exit takes the place of its tick, and C gets neither update nor draw in that frame.
    EXPECT_EQ(frame(), (Events{"tick P", "exit C", "update P", "draw P"}));
    EXPECT_EQ(child->life, cSequence::LIFE_DEAD);
    // A dead child keeps its slot, and its pointer stays good, until the termination pass of the
    // next frame. That pass tells the parent first and then deletes, all before the ticks.
    EXPECT_EQ(manager.get(childSlot), child);

    EXPECT_EQ(frame(), (Events{"child P " + std::to_string(childSlot) + " 7", "delete C", "tick P",
                               "update P", "draw P"}));
    EXPECT_EQ(manager.get(childSlot), nullptr);
    EXPECT_EQ(parent->firstChild, -1);
}

TEST_F(SequenceManagerTest, SequenceKillingItselfInItsTickExitsNextTickAndGoesTheFrameAfter)
{
    Probe* self = add("S");
    // The request is taken up at the next tick, so the sequence still finishes the frame it asked
    // in, update and draw included.
    self->tickAction = [](Probe& probe) { probe.kill(); };
    EXPECT_EQ(frame(), (Events{"create S", "tick S", "update S", "draw S"}));
    EXPECT_EQ(frame(), (Events{"exit S"}));
    EXPECT_EQ(frame(), (Events{"delete S"}));
    EXPECT_EQ(manager.orderCount, 1); // counted when this frame began: its draw phase ran
    EXPECT_EQ(frame(), Events{});
    EXPECT_EQ(manager.orderCount, 0);
}

TEST_F(SequenceManagerTest, SequenceKilledBeforeItsFirstTickExitsWithoutCreate)
{
    Probe* early = add("E");
    // onExit runs although onCreate never did, so an exit hook has to cope with a sequence that
    // was not set up. killSequence() differs here: on a sequence that never ticked it calls no
    // hook.
    early->kill();
    EXPECT_EQ(frame(), (Events{"exit E"}));
    EXPECT_EQ(early->name, nullptr);
    EXPECT_EQ(frame(), (Events{"delete E"}));
}

TEST_F(SequenceManagerTest, KillIsIgnoredOnceExitingOrDead)
{
    Probe* probe = add("K");
    frame();
    probe->kill();
    frame();
    ASSERT_EQ(probe->life, cSequence::LIFE_DEAD);
    // A dead sequence has no life state left to move to, so a further kill must leave no change
    // pending.
    probe->kill();
    EXPECT_FALSE(probe->lifeChangePending);
    EXPECT_EQ(probe->life, cSequence::LIFE_DEAD);
}

// Exits go from the outside in and deletions from the inside out. A sequence that still has a
// child in the table is not deleted, so P, dead since the first frame, waits until L and then M
// are gone.
TEST_F(SequenceManagerTest, DeadParentsChildrenAreKilledAndRemovedInnermostFirst)
{
    Probe* parent = add("P");
    Probe* middle = add("M", parent->slot);
    add("L", middle->slot);
    frame();
    parent->kill();

    std::vector<Events> frames;
    // orderCount falls one frame after the last deletion, so the loop takes six frames with events
    // and a seventh empty one. The limit of 8 ends the test if a sequence never goes away.
    for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
        frames.push_back(frame());
    Events all;
    for (const Events& events : frames)
        all.insert(all.end(), events.begin(), events.end());
    // eventsStartingWith() reads g_log, which frame() emptied on each call, so the joined list is
    // put back there.
    g_log = all;
    EXPECT_EQ(eventsStartingWith("exit"), (Events{"exit P", "exit M", "exit L"}));
    EXPECT_EQ(eventsStartingWith("delete"), (Events{"delete L", "delete M", "delete P"}));
    // Dead parents hear of no child's end.
    EXPECT_EQ(eventsStartingWith("child"), Events{});
    ASSERT_GE(frames.size(), 6u);
    // One level per frame: the parent exits, then each child is killed by the termination pass
    // and exits in the tick after it.
    EXPECT_EQ(frames[0],
              (Events{"exit P", "tick M", "tick L", "update M", "update L", "draw M", "draw L"}));
    EXPECT_EQ(frames[1], (Events{"exit M", "tick L", "update L", "draw L"}));
    EXPECT_EQ(frames[2], (Events{"exit L"}));
    EXPECT_EQ(frames[3], (Events{"delete L"}));
    EXPECT_EQ(frames[4], (Events{"delete M"}));
    EXPECT_EQ(frames[5], (Events{"delete P"}));
    EXPECT_EQ(manager.orderCount, 0);
}

TEST_F(SequenceManagerTest, ForceTerminateRemovesTheChainInnermostFirstWithoutChildHooks)
{
    Probe* root = add("R");
    Probe* a = add("A", root->slot);
    Probe* b = add("B", a->slot);
    add("C", b->slot);
    frame();
    // The call comes from inside R's tick, while A, B and C still stand in that pass's order, and
    // the pass must find them gone. R itself is not removed, only what hangs below it, and it goes
    // on to update and draw.
    root->tickAction = [this](Probe& probe) { manager.forceTerminate(probe.slot); };
    EXPECT_EQ(frame(), (Events{"tick R", "exit C", "delete C", "exit B", "delete B", "exit A",
                               "delete A", "update R", "draw R"}));
    EXPECT_EQ(root->life, cSequence::LIFE_RUNNING);
    EXPECT_EQ(root->firstChild, -1);
    EXPECT_EQ(manager.get(root->slot), root);
    // Both fields must be back at rest when the call is over, even after a chain three levels
    // deep.
    EXPECT_FALSE(manager.terminating);
    EXPECT_EQ(manager.terminateDepth, 0);
    for (int32_t slot = 1; slot < 4; ++slot)
        EXPECT_EQ(manager.get(slot), nullptr) << slot;
}

TEST_F(SequenceManagerTest, ForceTerminateRemovesNeverTickedDescendantsWithoutHooks)
{
    Probe* root = add("R");
    add("A", root->slot);
    add("B", root->slot);
    g_log.clear();
    manager.forceTerminate(root->slot);
    // Newest child first along the sibling chain; neither ever ran, so no exit hook.
    EXPECT_EQ(g_log, (Events{"delete B", "delete A"}));
}

TEST_F(SequenceManagerTest, ConsumedSignalStopsAtItsSubtreeOnly)
{
    Probe* root = add("R");
    Probe* first = add("S1", root->slot);
    add("S1a", first->slot);
    Probe* second = add("S2", root->slot);
    add("S2a", second->slot);
    // S1 takes the signal, so S1a below it hears nothing, while S2's branch, visited first as the
    // newer child, is not affected. The numbers logged are the sender's slot and the signal. R,
    // where the walk starts, gets no call itself.
    first->consumes = true;
    g_log.clear();
    manager.relaySignal(root->slot, root->slot, 5, nullptr);
    EXPECT_EQ(g_log, (Events{"signal S2 0 5", "signal S2a 0 5", "signal S1 0 5"}));

    second->consumes = true;
    g_log.clear();
    // The walk begins with the children of the starting slot. S2 would consume the signal but is
    // not asked, so S2a still hears it, with 3 as the sender's slot.
    manager.relaySignal(second->slot, second->slot, 6, nullptr);
    EXPECT_EQ(g_log, (Events{"signal S2a 3 6"}));
}

// The hook table: each entry appends its name.
void hookBeginUpdate()
{
    note("hook beginUpdate");
}
void hookEndUpdate()
{
    note("hook endUpdate");
}
void hookBeginDraw()
{
    note("hook beginDraw");
}
void hookEndDraw()
{
    note("hook endDraw");
}
// Logs the flag it is given, so a test can see that routine() passes the pause on.
void hookCameras(bool paused)
{
    note(std::string("hook cameras ") + (paused ? "paused" : "running"));
}
void hookPackUpdate()
{
    note("hook packUpdate");
}
void hookLayoutUpdate()
{
    note("hook layoutUpdate");
}
void hookLayoutBegin()
{
    note("hook layoutBegin");
}
void hookPackDraw()
{
    note("hook packDraw");
}
void hookLayoutDraw()
{
    note("hook layoutDraw");
}
void hookLayoutEnd()
{
    note("hook layoutEnd");
}

// The entries are filled by position, so they must follow the order of the table's fields. All but
// hookCameras share one signature: two that are swapped still compile and show up only as events
// in the wrong order.
void installAllHooks()
{
    g_sequenceHooks = {hookBeginUpdate, hookEndUpdate,  hookBeginDraw,    hookEndDraw,
                       hookCameras,     hookPackUpdate, hookLayoutUpdate, hookLayoutBegin,
                       hookPackDraw,    hookLayoutDraw, hookLayoutEnd};
}

TEST_F(SequenceManagerTest, FrameBracketsThePassesWithTheHooksInOrder)
{
    installAllHooks();
    add("S");
    // The camera, pack and layout updates come after the sequences' own updates but before
    // endUpdate. In the same way the layout's draw hooks follow the sequences' draws and stay
    // inside endDraw.
    EXPECT_EQ(frame(),
              (Events{"create S", "tick S", "hook beginUpdate", "update S", "hook cameras running",
                      "hook packUpdate", "hook layoutUpdate", "hook endUpdate", "hook beginDraw",
                      "draw S", "hook layoutBegin", "hook packDraw", "hook layoutDraw",
                      "hook layoutEnd", "hook endDraw"}));

    // Paused: no tick pass; update and draw go on, and the cameras hear of the pause.
    EXPECT_EQ(frame(true), (Events{"hook beginUpdate", "update S", "hook cameras paused",
                                   "hook packUpdate", "hook layoutUpdate", "hook endUpdate",
                                   "hook beginDraw", "draw S", "hook layoutBegin", "hook packDraw",
                                   "hook layoutDraw", "hook layoutEnd", "hook endDraw"}));
}

TEST_F(SequenceManagerTest, NullHookEntriesAreSkipped)
{
    // SetUp cleared the table, so the other nine entries are null and must be passed over without
    // a call.
    g_sequenceHooks.pRendererBeginDraw = hookBeginDraw;
    g_sequenceHooks.pLayoutPackDraw = hookPackDraw;
    add("S");
    EXPECT_EQ(frame(), (Events{"create S", "tick S", "update S", "hook beginDraw", "draw S",
                               "hook packDraw"}));
}

TEST_F(SequenceManagerTest, WithNoSequenceTheDrawPhaseIsSkipped)
{
    installAllHooks();
    // The update hooks and the cameras run even with an empty manager; from beginDraw on nothing
    // is called.
    EXPECT_EQ(frame(), (Events{"hook beginUpdate", "hook cameras running", "hook packUpdate",
                               "hook layoutUpdate", "hook endUpdate"}));
    EXPECT_EQ(manager.orderCount, 0);
}

TEST_F(SequenceManagerTest, ChildRegisteredDuringTheTickPassStartsNextFrame)
{
    Probe* parent = add("P");
    parent->tickAction = [this](Probe& probe) {
        // Without this test on ticks a further child would be registered in each frame.
        if (probe.ticks == 1)
            manager.regist(new Probe("N"), probe.slot);
    };
    // N stands in slot 1, behind P, yet it gets no update or draw either, because it has not had
    // its first tick.
    EXPECT_EQ(frame(), (Events{"create P", "tick P", "update P", "draw P"}));
    EXPECT_EQ(manager.orderCount, 2); // the update pass rebuilt the order, and skipped N
    EXPECT_EQ(frame(),
              (Events{"tick P", "create N", "tick N", "update P", "update N", "draw P", "draw N"}));
}

TEST_F(SequenceManagerTest, PassSkipsANewcomerInASlotFreedDuringIt)
{
    Probe* root = add("R");
    add("X", root->slot);
    frame();
    int32_t newSlot = -1;
    // The action is set after the first frame, so its body runs once, in the second tick. The
    // registration cursor stands at X's slot 1, which forceTerminate() has just freed, so Y lands
    // there.
    root->tickAction = [this, &newSlot](Probe& probe) {
        if (probe.ticks != 2)
            return;
        manager.forceTerminate(probe.slot);
        newSlot = manager.regist(new Probe("Y"), probe.slot);
    };
    // This pass's order still lists slot 1. Going by the slot number alone it would run Y, which
    // has to wait for the next frame.
    EXPECT_EQ(frame(), (Events{"tick R", "exit X", "delete X", "update R", "draw R"}));
    EXPECT_EQ(newSlot, 1); // X's slot, later in this frame's order
    EXPECT_EQ(frame(),
              (Events{"tick R", "create Y", "tick Y", "update R", "update Y", "draw R", "draw Y"}));
}

// A parent that starts its next child when one ends, as the game flow does.
class Chain : public Probe
{
public:
    using Probe::Probe;
    // Registers a sequence while the termination pass is still running and before the ended child
    // is deleted. That child still holds its slot, so the new one needs another.
    void childTerminationHandler(long childSlot, long childResult) override
    {
        Probe::childTerminationHandler(childSlot, childResult);
        cSequenceManager::_pInstance->regist(new Probe("B"), slot);
    }
};

TEST_F(SequenceManagerTest, ChildRegisteredWhenOneEndsRunsInTheSameFrame)
{
    Chain* chain = new Chain("Q");
    manager.regist(chain, -1);
    Probe* first = add("A", chain->slot);
    frame();
    first->kill();
    frame(); // A exits
    // The handler runs in the termination pass, before this frame's tick pass.
    EXPECT_EQ(frame(), (Events{"child Q 1 0", "delete A", "tick Q", "create B", "tick B",
                               "update Q", "update B", "draw Q", "draw B"}));
    // Q is in slot 0 and A still held slot 1 when the handler ran, so B went to 2. With A
    // unlinked, B heads the list.
    EXPECT_EQ(chain->firstChild, 2);
}

// A bad call must give one error, run no hook and leave the manager's state as it was. -1 and 256
// lie just outside the table; 7, 9, 42 and 200 lie inside it but hold nothing.
TEST_F(SequenceManagerTest, SlotArgumentsAreChecked)
{
    Probe* root = add("R");
    add("C", root->slot);
    frame();
    struct Row
    {
        const char* name;
        std::function<void()> call;
    };
    // 1L << 40 cut down to 32 bits would be 0, which is R's slot, so the range has to be checked
    // on the full long.
    const Row rows[] = {
        {"killSequence below the table", [this] { manager.killSequence(-1); }},
        {"killSequence past the table", [this] { manager.killSequence(256); }},
        {"killSequence on an empty slot", [this] { manager.killSequence(7); }},
        {"_doTerminate on an empty slot", [this] { manager._doTerminate(9); }},
        {"_doTerminate far out", [this] { manager._doTerminate(1L << 40); }},
        {"forceTerminate on an empty slot", [this] { manager.forceTerminate(200); }},
        {"forceTerminate below the table", [this] { manager.forceTerminate(-5); }},
        {"relaySignal from an empty slot", [this] { manager.relaySignal(0, 42, 1, nullptr); }},
        {"relaySignal past the table", [this] { manager.relaySignal(0, 999, 1, nullptr); }},
    };
    for (const Row& row : rows) {
        // A new recorder for each row, so the count of 1 cannot include an earlier row's report.
        nuvotest::DiagnosisRecorder recorder;
        g_log.clear();
        row.call();
        EXPECT_TRUE(g_log.empty()) << row.name;
        ASSERT_EQ(recorder.reports().size(), 1u) << row.name;
        EXPECT_EQ(recorder.reports()[0].level, nuvo::LEVEL_ERROR) << row.name;
        EXPECT_FALSE(manager.terminating) << row.name;
        EXPECT_EQ(manager.terminateDepth, 0) << row.name;
    }
    EXPECT_EQ(manager.get(0), root);
    EXPECT_NE(manager.get(1), nullptr);
}

// A sequence refused for its parent is deleted by regist(), so the caller must not touch it after
// a -1. A repeat also gives -1, but there the sequence lives on in its slot.
TEST_F(SequenceManagerTest, RegistRefusesBadParentsNullAndRepeats)
{
    Probe* root = add("R");
    struct Row
    {
        const char* name;
        long parentSlot;
    };
    // 1L << 33 is also 0 when cut to 32 bits, which would make the orphan a child of R.
    const Row rows[] = {
        {"parent past the table", 256},
        {"parent far out", 1L << 33},
        {"parent slot empty", 17},
    };
    for (const Row& row : rows) {
        nuvotest::DiagnosisRecorder recorder;
        g_log.clear();
        EXPECT_EQ(manager.regist(new Probe("orphan"), row.parentSlot), -1) << row.name;
        EXPECT_EQ(g_log, Events{"delete orphan"}) << row.name;
        EXPECT_EQ(recorder.reports().size(), 1u) << row.name;
    }
    // Covers the null and the repeat together, hence the two reports expected below.
    nuvotest::DiagnosisRecorder recorder;
    EXPECT_EQ(manager.regist(nullptr, -1), -1);
    // Registered already: refused, and still owned by the manager.
    g_log.clear();
    EXPECT_EQ(manager.regist(root, -1), -1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(manager.get(0), root);
    EXPECT_EQ(recorder.reports().size(), 2u);
    EXPECT_EQ(root->firstChild, -1);
}

TEST_F(SequenceManagerTest, KillSequenceRemovesOnlyALeafAtOnce)
{
    Probe* root = add("R");
    Probe* child = add("C", root->slot);
    frame();
    g_log.clear();
    manager.killSequence(root->slot); // has a child: nothing
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(manager.get(root->slot), root);

    child->result = 3;
    const int32_t childSlot = child->slot;
    manager.killSequence(childSlot);
    // One call does here what kill() spreads over two frames. The child still exists while its
    // parent hears of it, and is deleted last.
    EXPECT_EQ(g_log, (Events{"exit C", "child R " + std::to_string(childSlot) + " 3", "delete C"}));
    EXPECT_EQ(root->firstChild, -1);
}

TEST_F(SequenceManagerTest, SequenceIsNotDeletedUnderItsOwnHook)
{
    Probe* self = add("S");
    frame();
    // Deleting S at this point would destroy the probe, and the action stored in it, while both
    // are still running.
    self->tickAction = [this](Probe& probe) { manager.killSequence(probe.slot); };
    nuvotest::DiagnosisRecorder recorder;
    // Killed instead of deleted: it runs out this frame, exits at its next tick and goes the
    // frame after.
    EXPECT_EQ(frame(), (Events{"tick S", "update S", "draw S"}));
    EXPECT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(frame(), (Events{"exit S"}));
    EXPECT_EQ(frame(), (Events{"delete S"}));
}

TEST_F(SequenceManagerTest, StateTakesEffectAtTheNextTick)
{
    Probe* probe = add("S");
    probe->changeState(4); // before the first tick: at once
    EXPECT_EQ(probe->state, 4);
    std::vector<std::pair<int32_t, bool>> seen;
    // Records what a tick sees, then counts the state's ticks itself. Tick 1 sees 4 as new; tick 2
    // sees it as old and asks for 9; tick 3 sees 9 as new and tick 4 sees it as old.
    probe->tickAction = [&seen](Probe& p) {
        seen.emplace_back(p.state, p.stateChanged);
        ++p.stateCount;
        if (p.ticks == 2)
            p.changeState(9);
    };
    frame();
    frame();
    EXPECT_EQ(probe->state, 4); // asked for in this tick: not yet
    EXPECT_EQ(probe->stateCount, 2);
    frame();
    EXPECT_EQ(probe->stateCount, 1); // zeroed on the change, then counted once
    frame();
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{
                        {4, true}, {4, false}, {9, true}, {9, false}}));
}

TEST_F(SequenceManagerTest, NamesAreMadeAtTheFirstTick)
{
    // A bare cSequence shows the defaults it has before registration, and the name that the base
    // class makes.
    cSequence* plain = new cSequence;
    EXPECT_EQ(plain->state, cSequence::kNO_STATE);
    EXPECT_EQ(plain->priority, 50);
    EXPECT_EQ(plain->result, 0);
    EXPECT_EQ(plain->work[1], 0);
    EXPECT_EQ(plain->slot, -1);
    manager.regist(plain, -1);
    EXPECT_EQ(plain->name, nullptr);
    frame();
    char expected[48];
    // The default name holds the object's address, so the expected text can only be built at run
    // time.
    std::snprintf(expected, sizeof expected, "cSequence [%p]", static_cast<void*>(plain));
    ASSERT_NE(plain->name, nullptr);
    EXPECT_STREQ(plain->name, expected);
    EXPECT_EQ(plain->life, cSequence::LIFE_RUNNING);
}

TEST_F(SequenceManagerTest, CallThreadsRunsAHookOverTheSingletonsSequences)
{
    add("A");
    add("B", -1, 5);
    frame();
    g_log.clear();
    // The hook runs in pass order: B's priority of 5 puts it before A with the default 50.
    callThreads(&cSequence::stubDraw);
    EXPECT_EQ(g_log, (Events{"draw B", "draw A"}));
    // With no singleton there is nothing to walk and no hook runs. TearDown sets the pointer to
    // null anyway, so it need not be put back.
    cSequenceManager::_pInstance = nullptr;
    g_log.clear();
    callThreads(&cSequence::stubDraw);
    EXPECT_TRUE(g_log.empty());
}

// Uses no fixture, so the manager's destructor runs inside the test body, where its events can be
// checked.
TEST(SequenceManagerLifeTest, DestructorDeletesTheRestWithoutExitHooks)
{
    g_log.clear();
    {
        cSequenceManager local;
        Probe* root = new Probe("R");
        local.regist(root, -1);
        local.regist(new Probe("C"), root->slot);
        local.routine(false);
        g_log.clear();
    }
    // Deletion goes by slot here, R in 0 before C in 1. A parent can thus go before its child,
    // unlike in the frame's own removal, so a destructor cannot count on its relatives still being
    // there.
    EXPECT_EQ(g_log, (Events{"delete R", "delete C"}));
}

} // namespace
