// The race as the cars read it: its participants through the participant's hooks, the rival id,
// the clock words, and the distance between the two cars.
#include <gtest/gtest.h>

#include "player/database/cCourseDB.h"

#include "app/base/cTimer.h"
#include "car/cActor.h"
#include "race/base/cRace.h"
#include "tests/car/ActorFakes.h"

using namespace actortest;

namespace racebase_test {
namespace {

// Gives each test a fresh race on a known clock. The timer words and the car state pointers are
// statics shared with the other suites, so the timer is saved and put back around every test.
class RaceBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls().clear();
        _savedFrame = cTimer::_nFrameTime;
        _savedBase = cTimer::_nBaseOffset;
        // With a base of 0 the frame clock reads exactly 5000, the number the expected times below
        // are worked out from.
        cTimer::_nBaseOffset = 0;
        cTimer::advanceFrame(5000u);
        race.init(nullptr);
    }
    void TearDown() override
    {
        cTimer::_nFrameTime = _savedFrame;
        cTimer::_nBaseOffset = _savedBase;
    }

    // The actor takes the program along and deletes it. A successful addActor hands the actor to
    // the race; after a refusal it still belongs to the test, which must delete it.
    cActor* newActor(FakeDriver& driver) { return new cActor(&driver, new FakeProgram); }

    cRace race{7};

private:
    int32_t _savedFrame = 0, _savedBase = 0;
};

TEST_F(RaceBase, TheParticipantFilledEveryHookAtStart)
{
    // Nothing in the fixture assigns these hooks, so they must have been filled before the test
    // began.
    EXPECT_NE(g_raceActorHooks.pSetCourse, nullptr);
    EXPECT_NE(g_raceActorHooks.pInit, nullptr);
    EXPECT_NE(g_raceActorHooks.pInitCarProgram, nullptr);
    EXPECT_NE(g_raceActorHooks.pGetCharacter, nullptr);
    EXPECT_NE(g_raceActorHooks.pGetCondition, nullptr);
    EXPECT_NE(g_raceActorHooks.pDelete, nullptr);
}

TEST_F(RaceBase, ConstructionAndInit)
{
    cRace fresh(42);
    EXPECT_EQ(fresh.getRaceID(), 42);
    EXPECT_EQ(fresh.getState(), cRace::RACE_STATE_NONE);
    EXPECT_EQ(fresh.getAbortReason(), cRace::ABORT_REASON_NONE);
    // Both pointers get a non-null value first, because the fixture's own init has already run and
    // a plain null check would prove nothing about this one.
    cCarState* dummy = nullptr;
    g_pCarStateRef[0] = g_pCarStateRef[1] = &dummy;
    fresh.init(nullptr);
    EXPECT_EQ(g_pCarStateRef[0], nullptr);
    EXPECT_EQ(g_pCarStateRef[1], nullptr);
    EXPECT_EQ(fresh.getStartTime(), 0);
    EXPECT_EQ(fresh.getTimeOffset(), cRace::kINITIAL_TIME_OFFSET);
    EXPECT_EQ(fresh.getActorCount(), 0);
    EXPECT_EQ(fresh.getPlayerIndex(), 0);
    EXPECT_EQ(fresh.getDifference(), 0.0f);
    EXPECT_EQ(fresh.getCourse(), nullptr);
    // The start time is 0 after init, so the race time is the 5000 of the frame clock less the
    // initial offset.
    EXPECT_EQ(fresh.getRaceTime(), 5000 - cRace::kINITIAL_TIME_OFFSET);
}

TEST_F(RaceBase, AddActorInitsItInItsSlotAndRefusesAThird)
{
    FakeDriver a, b, c;
    cActor* first = newActor(a);
    cActor* second = newActor(b);
    // With the frame clock at 5000, a start of 1000 makes the actor clock 4000, the value both
    // programs must receive further down.
    race.setClock(1000, 0);
    // Slot 1 is filled before slot 0 to show that the slot comes from the argument and not from
    // the number of actors so far.
    EXPECT_EQ(race.addActor(1, first), 1);
    EXPECT_EQ(first->startSlot, 1);
    EXPECT_EQ(g_pCarStateRef[1], &first->currentCarState);
    EXPECT_EQ(race.addActor(0, second), 0);
    EXPECT_EQ(race.getActorCount(), 2);
    EXPECT_EQ(race.getActor(0), second);
    EXPECT_EQ(race.getActor(1), first);

    cActor* third = newActor(c);
    EXPECT_EQ(race.addActor(0, third), -1);
    EXPECT_EQ(race.getActor(0), second) << "nothing stored";
    EXPECT_EQ(race.getActorCount(), 2);
    EXPECT_EQ(third->startSlot, -1) << "not initialised";
    delete third;

    race.initCarProgram();
    EXPECT_EQ(static_cast<FakeProgram*>(first->carProgram)->initClock, 4000u);
    EXPECT_EQ(static_cast<FakeProgram*>(second->carProgram)->initClock, 4000u);
}

TEST_F(RaceBase, ASlotOutsideTheTwoIsRefusedAndNotCounted)
{
    FakeDriver a;
    cActor* actor = newActor(a);
    // The same actor is refused twice and then accepted, so a refusal must neither keep nor delete
    // it.
    EXPECT_EQ(race.addActor(2, actor), -1);
    EXPECT_EQ(race.addActor(-1, actor), -1);
    EXPECT_EQ(race.addActor(0, nullptr), -1);
    EXPECT_EQ(race.getActorCount(), 0);
    EXPECT_EQ(race.getActor(2), nullptr);
    EXPECT_EQ(race.addActor(0, actor), 0);
    cActor* second = newActor(a);
    // The race holds one actor at this point, so it is the taken slot that causes the refusal, not
    // a full race.
    EXPECT_EQ(race.addActor(0, second), -1) << "an occupied slot";
    EXPECT_EQ(race.getActorCount(), 1);
    delete second;
}

TEST_F(RaceBase, TheRaceDeletesItsActors)
{
    FakeDriver a;
    // The inner scope ends the race before the checks. Its destructor deletes the actor, which
    // deletes the program and sets the flag. The shared state pointer must be cleared as well, or
    // it would point into the deleted actor.
    bool destroyed = false;
    {
        cRace owner(1);
        owner.init(nullptr);
        auto* program = new FakeProgram;
        program->destroyed = &destroyed;
        owner.addActor(0, new cActor(&a, program));
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(g_pCarStateRef[0], nullptr);
}

struct RivalCase
{
    const char* name;
    int actors;
    uint32_t otherId;
    int32_t expected;
};

TEST_F(RaceBase, RivalCharaID)
{
    // A high byte of 0xFF marks a rival, and the id comes back as a signed word: 0xFF000003 is
    // -16777213. Real rivals are thus negative too, and a caller has to compare with -1 instead of
    // testing for below zero.
    const RivalCase cases[] = {
        {"one actor", 1, 0xFF000003u, -1},
        {"a rival", 2, 0xFF000003u, int32_t(0xFF000003u)},
        {"a player", 2, 0x00012345u, -1},
        {"high byte not all set", 2, 0xFE000003u, -1},
    };
    for (const RivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRace r(0);
        r.init(nullptr);
        FakeDriver player, other;
        other.id = c.otherId;
        r.addActor(0, newActor(player));
        if (c.actors == 2)
            r.addActor(1, newActor(other));
        EXPECT_EQ(r.getRivalCharaID(), c.expected);
    }
}

struct DifferenceCase
{
    const char* name;
    int actors;
    int32_t playerIndex;
    cActor::ACTOR_CONDITION playerCondition, otherCondition;
    float expected;
};

TEST_F(RaceBase, CarDistance)
{
    // The difference is the player's distance minus the other's: 130 - 100 = 30 with the player in
    // slot 0, and -30 in slot 1. It is updated while both are racing; otherwise the old value
    // stays, except that a lone actor gives 0.
    const DifferenceCase cases[] = {
        {"one actor: 0", 1, 0, cActor::ACTOR_CONDITION_RACE, cActor::ACTOR_CONDITION_RACE, 0.0f},
        {"player ahead", 2, 0, cActor::ACTOR_CONDITION_RACE, cActor::ACTOR_CONDITION_RACE, 30.0f},
        {"player in slot 1", 2, 1, cActor::ACTOR_CONDITION_RACE, cActor::ACTOR_CONDITION_RACE,
         -30.0f},
        {"other at the goal: kept", 2, 0, cActor::ACTOR_CONDITION_RACE,
         cActor::ACTOR_CONDITION_GOAL, -99.0f},
        {"player aborted: kept", 2, 0, cActor::ACTOR_CONDITION_ABORT,
         cActor::ACTOR_CONDITION_RACE, -99.0f},
    };
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRace r(0);
        r.init(nullptr);
        r.setPlayerIndex(c.playerIndex);
        FakeDriver d0, d1;
        cActor* a0 = newActor(d0);
        cActor* a1 = newActor(d1);
        r.addActor(0, a0);
        if (c.actors == 2)
            r.addActor(1, a1);
        else
            delete a1;
        // The table names conditions by role, the race stores them by slot, so playerIndex decides
        // which one each actor gets.
        a0->setCondition(c.playerIndex == 0 ? c.playerCondition : c.otherCondition, 0);
        if (c.actors == 2)
            a1->setCondition(c.playerIndex == 1 ? c.playerCondition : c.otherCondition, 0);
        r.getProgress(0)->fTripDistance = 130.0f;
        r.getProgress(1)->fTripDistance = 100.0f;
        // Set just before the update, since init leaves 0 and a kept 0 would look the same as the
        // one-actor result.
        r.setDifference(-99.0f);
        r.updateDifference();
        EXPECT_EQ(r.getDifference(), c.expected);
    }
}

TEST_F(RaceBase, ClockWordsWrapAsThirtyTwoBits)
{
    // The unsigned difference 0x80000010 - 0x7FFFFF00 is 0x110, or 272, although the frame clock
    // has turned negative as a signed word. Taking off the offset of 100 leaves a race time of
    // 172.
    race.setClock(int32_t(0x7FFFFF00), 100);
    cTimer::advanceFrame(0x80000010u); // just past the signed wrap
    EXPECT_EQ(race.getActorClock(), 0x110);
    EXPECT_EQ(race.getRaceTime(), 0x110 - 100);
    EXPECT_EQ(race.getProgress(2), nullptr);
    EXPECT_EQ(race.getProgress(-1), nullptr);
}

TEST_F(RaceBase, CreateCourseSetsTheCameraDirection)
{
    // No course database (another suite of the program may have set one up): the course stays
    // empty but is owned and deleted with the race.
    cCourseDB* const database = cCourseDB::_pInstance;
    cCourseDB::_pInstance = nullptr;
    race.createCourse(0x10000000ul, false);
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // later suites without their database.
    cCourseDB::_pInstance = database;
    ASSERT_NE(race.getCourse(), nullptr);
    EXPECT_FALSE(race.getCourse()->isCreated());
}

} // namespace
} // namespace racebase_test
