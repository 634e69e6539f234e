// The layout manager: handle order, the execution list's drops, the frame step on the stepped
// clock with its clamp, car indexes and the rival bookkeeping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/LayoutTestSupport.h"

namespace {

// An effect that records the steps its tick is given and counts its draws.
class CountingEffect : public cVeloEffect
{
public:
    using cVeloEffect::cVeloEffect;
    // Doesn't call the base tick: the step is only recorded, so the trunk behind the effect isn't
    // stepped by it.
    void tick(float step) override { steps.push_back(step); }
    void onDraw() override
    {
        // Counts calls that reach the effect, then draws as usual. An effect the manager passes
        // over leaves the count unchanged.
        ++draws;
        cVeloEffect::onDraw();
    }
    std::vector<float> steps;
    int draws = 0;
};

// A layout that plays for ever: one branch, one leaf, no modules.
layoutgen::VldDesc endlessLayout()
{
    return uitest::oneListLayout({});
}

class ManagerTest : public uitest::ManagerRig
{
protected:
    void SetUp() override
    {
        // The rig has to be set up first, as it makes the folder the layout is written to.
        ManagerRig::SetUp();
        stem = writeLayout("endless", endlessLayout());
    }
    // Path without extension. It also serves as the effect's name, by which the manager finds it.
    std::string stem;
};

TEST(EffectHandles, FreedHandlesWaitBehindTheNeverUsed)
{
    cVeloEffectManager::create();
    cVeloEffectManager* table = cVeloEffectManager::get();
    std::vector<std::unique_ptr<cVeloEffect>> effects;
    for (int i = 0; i < 5; ++i) {
        effects.push_back(std::make_unique<cVeloEffect>("x"));
        // Handles are given out from 0 upwards, and the effects made here take 0 to 4.
        EXPECT_EQ(table->addEffect(effects.back().get()), i);
    }
    table->deleteEffect(3);
    // Deleting twice must not count down twice nor queue the handle a second time: the used count
    // stays at 4.
    table->deleteEffect(3); // a free entry: nothing
    EXPECT_EQ(table->getUsedCount(), 4);
    EXPECT_EQ(table->getEffect(3), nullptr);
    auto next = std::make_unique<cVeloEffect>("y");
    // Handle 3 is free by now, yet 5 is given. A freed handle goes to the back of the queue, so an
    // old copy of it doesn't soon point at a different effect.
    EXPECT_EQ(table->addEffect(next.get()), 5);
    EXPECT_EQ(next->handle, 5);
    // Fill the rest: 3 comes back only after 6 to 255.
    std::vector<std::unique_ptr<cVeloEffect>> rest;
    for (long h = 6; h < 256; ++h) {
        rest.push_back(std::make_unique<cVeloEffect>("z"));
        ASSERT_EQ(table->addEffect(rest.back().get()), h);
    }
    auto last = std::make_unique<cVeloEffect>("w");
    // With 6 to 255 taken as well, 3 is the only one left. After it all 256 are in use and the
    // next request gets -1.
    EXPECT_EQ(table->addEffect(last.get()), 3);
    auto none = std::make_unique<cVeloEffect>("v");
    EXPECT_EQ(table->addEffect(none.get()), -1);
    for (auto* list : {&effects, &rest})
        for (auto& e : *list)
            e->handle = -1; // the table goes first; the destructors must not give handles back
    next->handle = last->handle = -1;
    cVeloEffectManager::destroy();
}

TEST_F(ManagerTest, NoFreeHandleLeavesTheEffectUnstarted)
{
    std::vector<std::unique_ptr<cVeloEffect>> fill;
    // Occupies the whole table, so that the effect below can't get a handle.
    for (int i = 0; i < 256; ++i) {
        fill.push_back(std::make_unique<cVeloEffect>("none"));
        ASSERT_GE(cVeloEffectManager::get()->addEffect(fill.back().get()), 0);
    }
    cVeloEffect effect(stem.c_str());
    // Failing to get a handle must undo the start completely: not registered, not loaded, not in
    // the execution list and no layout data left referenced.
    effect.initialize(0);
    EXPECT_FALSE(effect.registered);
    EXPECT_FALSE(effect.loaded);
    EXPECT_EQ(effect.handle, -1);
    EXPECT_TRUE(cVeloManager::get()->getExecList().empty());
    EXPECT_EQ(cVeloManager::get()->database->getVeloDataNumber(), 0); // no reference kept
    for (auto& e : fill) {
        // The table is still alive here, so the handles are given back by hand. Setting them to -1
        // then keeps the destructors from returning them a second time.
        cVeloEffectManager::get()->deleteEffect(e->handle);
        e->handle = -1;
    }
}

TEST_F(ManagerTest, StepIsFramesOfTheClockAndAStallCountsAsOne)
{
    // The manager must have a timer slot of its own, or the steps would come from the pool by the
    // other route and this test would not cover the usual one.
    ASSERT_GE(cVeloManager::get()->timerId, 0);
    CountingEffect effect(stem.c_str());
    effect.initialize(0);
    ASSERT_TRUE(effect.loaded);
    struct Case
    {
        uint32_t ms;
        float measured;
        float given;
    };
    // A step is the elapsed time in 1/60 s frames: 16 ms * 60 / 1000 = 0.96. 250 ms makes 15.0 and
    // is passed on whole; 259 ms makes 15.54 and reaches the effect as 1.0. The manager's lastStep
    // keeps the measured value in both cases.
    const Case cases[] = {
        {16, 0.96f, 0.96f}, {50, 3.0f, 3.0f}, {250, 15.0f, 15.0f}, {259, 15.54f, 1.0f},
        {1000, 60.0f, 1.0f},
    };
    for (const Case& c : cases) {
        frame(c.ms);
        EXPECT_NEAR(cVeloManager::get()->lastStep, c.measured, 1e-4) << c.ms;
        // Checked first because back() on an empty vector is undefined.
        ASSERT_FALSE(effect.steps.empty());
        EXPECT_FLOAT_EQ(effect.steps.back(), c.given) << c.ms;
    }
    // A paused pool gives no step.
    cTimer::pause();
    frame(100);
    // 100 ms would be 6.0 on a running clock. The effect is still ticked while paused, with a step
    // of 0.
    EXPECT_EQ(effect.steps.back(), 0.0f);
    cTimer::resume();
    effect.destroy();
}

TEST(ManagerClock, WithoutATimerSlotTheStepComesFromThePool)
{
    cTimer timer;
    cTimer::_pInstance = &timer;
    std::vector<int32_t> slots;
    // Takes all the slots of the pool, so that the manager asks for one in vain and has a timerId
    // of -1.
    for (int i = 0; i < 16; ++i)
        slots.push_back(timer.createTimer());
    cVeloEffectManager::create();
    cVeloManager::initialize();
    EXPECT_EQ(cVeloManager::get()->timerId, -1);
    cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 50);
    cVeloManager::update();
    // 50 ms * 60 / 1000 = 3.0, the same figure a slot of its own would have measured.
    EXPECT_FLOAT_EQ(cVeloManager::get()->lastStep, 3.0f);
    cVeloManager::destroy();
    cVeloEffectManager::destroy();
    for (int32_t s : slots)
        timer.deleteTimer(s);
    // The timer is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    cTimer::_pInstance = nullptr;
}

TEST_F(ManagerTest, AutoReleaseRunsOutAndResidentStaysUndrawn)
{
    CountingEffect timed(stem.c_str()), resident(stem.c_str());
    for (CountingEffect* e : {&timed, &resident}) {
        e->initialize(0);
        e->autoRelease = 1;
        // The life is counted in frames of 1/60 s, so 180 is three seconds.
        e->lifeTime = 180.0f;
    }
    resident.resident = 1;
    EXPECT_EQ(cVeloManager::get()->database->find(stem.c_str())->references, 3);
    cVeloManager::get()->database->erase(cVeloManager::get()->database->find(stem.c_str()));
    cVeloManager::get()->database->erase(cVeloManager::get()->database->find(stem.c_str()));

    // 1/60 s frames: 180 frames of 16.666 ms (alternating 16 and 17 ms to stay on the grid).
    for (int i = 0; i < 300; ++i) {
        // 17 + 17 + 16 = 50 ms, exactly 3 frames, so the sum stays on the grid although whole
        // milliseconds can't express one frame. The 300 rounds cover 5 s, well past the 3 s life.
        frame((i % 3 == 2) ? 16 : 17);
        cVeloManager::draw();
    }
    EXPECT_EQ(timed.lifeTime, 0.0f);
    // One tick either way is allowed, as the life is run down in uneven float steps and may end a
    // round early or late.
    EXPECT_NEAR(float(timed.steps.size()), 180.0f, 1.0f);
    const std::vector<int32_t>& list = cVeloManager::get()->getExecList();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], resident.handle);
    EXPECT_GE(timed.handle, 0); // dropped from the list, the handle still held
    // The resident one keeps being updated, but is not drawn once its time is out.
    EXPECT_EQ(resident.steps.size(), 300u);
    // Updates go on for all 300 rounds but draws stop with the life, which is why the two counts
    // differ.
    EXPECT_NEAR(float(resident.draws), 180.0f, 1.0f);
    timed.destroy();
    resident.destroy();
}

TEST_F(ManagerTest, ExecListFindAndErase)
{
    cVeloEffect a(stem.c_str()), b(stem.c_str());
    a.initialize(0);
    b.initialize(0);
    cVeloManager* m = cVeloManager::get();
    // Both effects carry the same name, and the search returns the one that was started first.
    // Once that is destroyed, the second is found.
    EXPECT_EQ(m->find(stem.c_str()), &a);
    EXPECT_EQ(m->find("nothing"), nullptr);
    // Neither -1 nor the unused handle 200 is in the list: the result is 0 and the list keeps its
    // two entries.
    EXPECT_EQ(m->eraseHandle(-1), 0);
    EXPECT_EQ(m->eraseHandle(200), 0);
    EXPECT_EQ(m->getExecList().size(), 2u);
    a.destroy();
    EXPECT_EQ(m->find(stem.c_str()), &b);
    EXPECT_EQ(a.handle, -1);
    // The mark alone removes nothing. The next update drops the effect from the list, and its
    // handle is given up by the destroy that follows.
    b.dead = 1;
    frame();
    EXPECT_TRUE(m->getExecList().empty());
    b.destroy();
}

TEST(ManagerTables, CarIndexAndRivals)
{
    EXPECT_EQ(cVeloManager::convCarId(0x0203), 14);
    EXPECT_EQ(cVeloManager::convCarId(0x0000), 0);
    EXPECT_EQ(cVeloManager::convCarId(0x0700), 25);
    EXPECT_EQ(cVeloManager::convCarId(0x0800), 26); // a maker past the table
    // 26 is the common answer for a maker outside the table, whatever the low byte holds: 0x0800
    // and 0xFF01 both give it.
    EXPECT_EQ(cVeloManager::convCarId(0xFF01), 26);

    struct Row
    {
        long group, kind, id;
    };
    // A result of 0 is ambiguous: it is the id of group 0, kind 0, and also the answer for a kind
    // the group lacks (0, 3 or 5, 6) and for a group out of range (6 or -1).
    const Row rows[] = {{0, 0, 0}, {0, 2, 2}, {0, 3, 0}, {1, 3, 6}, {3, 5, 16},
                        {5, 5, 15}, {5, 6, 0}, {6, 0, 0}, {-1, 0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(cVeloManager::getRivalID(r.group, r.kind), r.id) << r.group << "," << r.kind;

    cVeloEffectManager::create();
    cVeloManager::initialize();
    cVeloManager* m = cVeloManager::get();
    m->setRival(3, 2);
    EXPECT_EQ(m->rivalIndex, 13);
    m->incRival();
    EXPECT_EQ(m->rivalIndex, 14);
    EXPECT_EQ(m->rivalGroup, 3);
    m->incRival();
    EXPECT_EQ(m->rivalGroup, 4);
    // Group 3 stops at 14, and the next step enters group 4 at number 0 with index 17. The index
    // is not simply raised by one: 15 and 16 are passed over.
    EXPECT_EQ(m->rivalIndex, 17);
    EXPECT_EQ(m->rivalNumber, 0);
    m->setRival(5, 5);
    m->incRival(); // 26: back to group 0
    EXPECT_EQ(m->rivalGroup, 0);
    EXPECT_EQ(m->rivalIndex, 0);
    m->setRival(9, 4); // another group adds
    // The index was 0 after the wrap above, so adding 4 gives 4. The result depends on the calls
    // before it.
    EXPECT_EQ(m->rivalIndex, 4);
    cVeloManager::destroy();
    cVeloEffectManager::destroy();
}

TEST(ManagerLife, SecondInitializeKeepsTheFirstAndDestroyLeavesNothing)
{
    cVeloEffectManager::create();
    cVeloManager::initialize();
    cVeloManager* first = cVeloManager::get();
    // A second call must neither replace the manager nor leak the first, as effects may already be
    // registered with it.
    cVeloManager::initialize();
    EXPECT_EQ(cVeloManager::get(), first);
    EXPECT_TRUE(cVeloGlobalSpace::IsInitialized());
    cVeloManager::destroy();
    EXPECT_EQ(cVeloManager::get(), nullptr);
    // The global space opens and closes together with the manager, so modules must not outlive it
    // if they are to leave the registry.
    EXPECT_FALSE(cVeloGlobalSpace::IsInitialized());
    cVeloManager::update(); // harmless without a manager
    cVeloManager::draw();
    cVeloEffectManager::destroy();
}

} // namespace
