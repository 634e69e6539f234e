// The race participant: construction, init and its binding of the controller, the history ring,
// what each condition lets through, the order of condition changes, the engine sound kind from
// the muffler part, the body corners from the car database, update, draw and exit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "car/cActor.h"
#include "race/base/cRace.h"
#include "tests/car/ActorFakes.h"
#include "tests/core/nuvoset/Capture.h"
#include "tests/course/CourseRecords.h"

using namespace actortest;

namespace actor_test {
namespace {

// Both things reset here outlive a single test: the call log is one list for the whole process,
// and g_pCarStateRef is a global table. Without the reset, entries from an earlier test would show
// up in the exact comparisons below.
class ActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls().clear();
        g_pCarStateRef[0] = g_pCarStateRef[1] = nullptr;
    }
    // The slot table holds addresses of members inside actors, and the actors are locals of the
    // test body, so they are already gone when this runs. Clearing the table keeps such an address
    // from reaching the next test.
    void TearDown() override { g_pCarStateRef[0] = g_pCarStateRef[1] = nullptr; }
};

// Looks for an exact match anywhere in the log and ignores order and repeats. Tests that care
// about the sequence compare the complete list instead.
bool called(const std::string& what)
{
    for (const std::string& c : calls())
        if (c == what)
            return true;
    return false;
}

TEST_F(ActorTest, ConstructionTellsTheControllerConditionZeroAndBindsNothing)
{
    FakeDriver driver;
    // Not deleted here, because the actor takes ownership of its controller and deletes it in its
    // destructor. The raw pointer stays usable only while the actor lives.
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    EXPECT_EQ(calls(), std::vector<std::string>{"changeCondition(0)"});
    EXPECT_EQ(actor.startSlot, -1);
    EXPECT_EQ(actor.condition, cActor::ACTOR_CONDITION_INITIAL);
    EXPECT_EQ(actor.currentCarState, nullptr);
    EXPECT_EQ(actor.history, nullptr);
    EXPECT_EQ(actor.carModel, nullptr);
    EXPECT_EQ(actor.course, nullptr);
    EXPECT_EQ(actor.modelHidden, 0);
    EXPECT_EQ(actor.character, &driver);
    EXPECT_EQ(actor.carProgram, program);
    // pathTrack points into the same state's own store. A plain member copy of a state would leave
    // the pointer aimed at the source, so each state has to be pointed at its own store.
    EXPECT_EQ(actor.carState.pathTrack, &actor.carState.pathTrackStore);
    EXPECT_EQ(actor.carState.susStrokeReference, 0.5f);
    EXPECT_EQ(program->carState, nullptr);
    EXPECT_EQ(program->slot, -1);
}

TEST_F(ActorTest, InitBindsTheControllerAndFillsItsSlotsReference)
{
    // Declared before the actor so that it is destroyed after it. The actor's destructor needs the
    // delete hook, and the table is emptied when this object goes.
    ModelHooks hooks;
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(1, 12345);

    EXPECT_EQ(actor.startSlot, 1);
    EXPECT_EQ(actor.raceWord, -1);
    EXPECT_EQ(actor.currentCarState, &actor.carState);
    // The controller gets the address of the actor's pointer, not of the state itself, so it
    // follows whatever currentCarState points to. The slot table below holds the same address.
    EXPECT_EQ(program->carState, &actor.currentCarState);
    EXPECT_EQ(program->getCarState(), &actor.carState);
    EXPECT_EQ(program->carSpec, &driver.spec);
    EXPECT_EQ(program->slot, 1);
    EXPECT_EQ(program->course, nullptr);
    EXPECT_EQ(g_pCarStateRef[1], &actor.currentCarState);
    EXPECT_EQ(g_pCarStateRef[0], nullptr);
    ASSERT_NE(actor.history, nullptr);
    EXPECT_EQ(actor.historyIndex, 0);
    EXPECT_EQ(ModelHooks::created, 1);
    ASSERT_NE(actor.carModel, nullptr);
    EXPECT_EQ(fake(actor.carModel)->slot, 1);
    EXPECT_EQ(fake(actor.carModel)->lighting, 0) << "no course: day and dry";
    EXPECT_EQ(ModelHooks::specularSlot, 1);
    EXPECT_TRUE(ModelHooks::specularOn);
    EXPECT_EQ(program->ticks, 0) << "init does not tick";
}

// No ModelHooks object is made here, so the hook table is empty and init has nothing to create a
// model with. The controller's own calls must still come through, in the same order as with a
// model.
TEST_F(ActorTest, WithoutModelHooksTheActorHasNoModelAndStillDrives)
{
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(0, 0);
    EXPECT_EQ(actor.carModel, nullptr);
    // A new actor is in the initial condition, in which nothing is drawn, so customDraw would not
    // appear without this change. The log is cleared afterwards to drop the calls made by the
    // set-up.
    actor.setCondition(cActor::ACTOR_CONDITION_RACE, 0);
    calls().clear();
    actor.tick(16);
    actor.update();
    actor.draw();
    EXPECT_EQ(calls(), (std::vector<std::string>{"tick", "customUpdate", "customDraw"}));
}

TEST_F(ActorTest, HistoryRingHoldsTheLastEightStates)
{
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(0, 0);
    // Each tick copies the state before the controller writes it: tick n records speed n - 1.
    for (int n = 1; n <= 8; ++n) {
        // The index moves on first and the copy goes to the new place, so tick 1 fills entry 1 and
        // tick 8 wraps round to entry 0. The fake controller then sets the speed to its tick
        // count, which the following tick records.
        actor.tick(unsigned(n) * 16);
        EXPECT_EQ(actor.historyIndex, n % 8) << "tick " << n;
        EXPECT_EQ(actor.history[size_t(n % 8)].speed, float(n - 1)) << "tick " << n;
    }
    // After eight ticks the index is 0 and entry 0 holds speed 7, the newest. Going back seven
    // steps round the ring reaches entry 1 with speed 0, the oldest.
    for (int ago = 0; ago < 8; ++ago)
        EXPECT_EQ(actor.getHistory(ago)->speed, float(7 - ago)) << "ago " << ago;
    // The ninth goes on round the ring and drops the oldest.
    actor.tick(9 * 16);
    EXPECT_EQ(actor.historyIndex, 1);
    EXPECT_EQ(actor.history[1].speed, 8.0f);
    // Tick 9 overwrote entry 1, so the oldest is now entry 2, which tick 2 filled with speed 1.
    // Valid arguments run from 0 to 7, and either side of that gives null.
    EXPECT_EQ(actor.getHistory(7)->speed, 1.0f);
    EXPECT_EQ(actor.getHistory(8), nullptr);
    EXPECT_EQ(actor.getHistory(-1), nullptr);
    EXPECT_EQ(program->lastClock, 9u * 16u);
}

// A participant that was never initialised must survive the whole frame cycle. The fake controller
// has no state to write to here, which is why its tick checks the pointer before setting the
// speed.
TEST_F(ActorTest, BeforeInitTickHasNoHistoryToWrite)
{
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.tick(1);
    EXPECT_EQ(actor.history, nullptr);
    EXPECT_EQ(actor.getHistory(0), nullptr);
    EXPECT_EQ(program->ticks, 1) << "an unbound controller is still ticked";
    actor.update(); // no bound state and no course: nothing to rebuild
    actor.exit();
    EXPECT_TRUE(called("exit"));
}

// One row of the table: the condition and hidden flag to set, whether the controller should be
// ticked, and the exact draw calls in order. An empty list means that draw makes no call.
struct ConditionCase
{
    const char* name;
    cActor::ACTOR_CONDITION condition;
    int modelHidden;
    bool ticked;
    std::vector<std::string> drawn;
};

TEST_F(ActorTest, ConditionsDecideWhatIsTickedAndDrawn)
{
    const ConditionCase cases[] = {
        {"initial: ticked, nothing drawn", cActor::ACTOR_CONDITION_INITIAL, 0, true, {}},
        {"inactive: not ticked, nothing drawn", cActor::ACTOR_CONDITION_INACTIVE, 0, false, {}},
        {"racing: all drawn", cActor::ACTOR_CONDITION_RACE, 0, true,
         {"modelDraw", "specularDraw", "customDraw"}},
        {"racing, model hidden: the specular object still", cActor::ACTOR_CONDITION_RACE, 1,
         true, {"specularDraw", "customDraw"}},
        {"standing: drawn", cActor::ACTOR_CONDITION_STANDING, 0, true,
         {"modelDraw", "specularDraw", "customDraw"}},
        {"goal: drawn", cActor::ACTOR_CONDITION_GOAL, 0, true,
         {"modelDraw", "specularDraw", "customDraw"}},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHooks hooks;
        FakeDriver driver;
        auto* program = new FakeProgram;
        cActor actor(&driver, program);
        actor.init(0, 0);
        actor.setCondition(c.condition, 0);
        actor.modelHidden = c.modelHidden;
        // A marker value. If the controller runs, its first tick replaces it with 1; if it is held
        // back, 42 remains. The history must hold 42 either way, since the copy is made before the
        // controller's turn.
        actor.carState.speed = 42.0f;
        actor.tick(100);
        EXPECT_EQ(actor.history[1].speed, 42.0f) << "the history records in every condition";
        EXPECT_EQ(program->ticks, c.ticked ? 1 : 0);
        EXPECT_EQ(actor.carState.speed, c.ticked ? 1.0f : 42.0f);
        // Removes the construction, condition and tick entries, leaving only what draw itself asks
        // for.
        calls().clear();
        actor.draw();
        EXPECT_EQ(calls(), c.drawn);
    }
}

struct HandlerCase
{
    const char* name;
    cActor::ACTOR_CONDITION condition;
    std::string handler; // empty: none runs
};

// Logs its handlers with the condition stored when each runs.
class LoggingActor : public cActor
{
public:
    using cActor::cActor;
    void onStanding(long value) override { log("onStanding", value); }
    void onGoal(long value) override { log("onGoal", value); }
    void onAbort(long value) override { log("onAbort", value); }

private:
    // Adds the condition stored at the moment of the call. That is how the test can tell whether a
    // handler runs before or after the new condition is written.
    void log(const char* name, long value)
    {
        calls().push_back(std::string(name) + "(" + std::to_string(value) + ") in " +
                          std::to_string(condition));
    }
};

// The handlers log "in 0" because the old condition is still stored while they run. A handler can
// therefore see what the actor is leaving, but must not expect to read the new condition from the
// member.
TEST_F(ActorTest, SetConditionTellsTheControllerFirstThenTheHandlerThenStores)
{
    const HandlerCase cases[] = {
        {"standing", cActor::ACTOR_CONDITION_STANDING, "onStanding(77) in 0"},
        {"goal", cActor::ACTOR_CONDITION_GOAL, "onGoal(77) in 0"},
        {"abort", cActor::ACTOR_CONDITION_ABORT, "onAbort(77) in 0"},
        {"racing has no handler", cActor::ACTOR_CONDITION_RACE, ""},
        {"inactive has no handler", cActor::ACTOR_CONDITION_INACTIVE, ""},
        {"a tool's own value is passed on", cActor::ACTOR_CONDITION(9), ""},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDriver driver;
        LoggingActor actor(&driver, new FakeProgram);
        // The constructor has already reported condition 0 to the controller, and that entry would
        // otherwise come first in the list.
        calls().clear();
        actor.setCondition(c.condition, 77);
        std::vector<std::string> expected{"changeCondition(" + std::to_string(c.condition) + ")"};
        if (!c.handler.empty())
            expected.push_back(c.handler);
        EXPECT_EQ(calls(), expected);
        // Holds for the value 9 as well: a condition with no handler is still passed to the
        // controller and stored unchanged.
        EXPECT_EQ(actor.condition, c.condition);
    }
}

TEST_F(ActorTest, SetConditionWithoutAControllerStillRunsTheHandler)
{
    FakeDriver driver;
    LoggingActor actor(&driver, nullptr);
    actor.setCondition(cActor::ACTOR_CONDITION_GOAL, 5);
    // The log is not cleared in this test, so the single entry also shows that constructing with a
    // null controller reports nothing.
    EXPECT_EQ(calls(), std::vector<std::string>{"onGoal(5) in 0"});
    EXPECT_EQ(actor.condition, cActor::ACTOR_CONDITION_GOAL);
}

TEST_F(ActorTest, OnCheckpointStoresTheValue)
{
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    actor.onCheckpoint(3, 11);
    // The two arguments differ so that a mix-up would show: the second one is kept in checkpoint,
    // not the first.
    EXPECT_EQ(actor.checkpoint, 11);
}

// One row: the muffler text, car and sound bit going in, and the two controller fields that init
// should set from them.
struct MufflerCase
{
    const char* name;
    const char* text; // null: the model has no muffler part
    uint16_t carId;
    bool soundBit; // bit 0x40 of the set-up's byte 10
    int32_t kind;
    bool wanted;
};

// The text is read as a number. A zero or a missing part leaves the choice to the sound bit,
// giving 12 with it and 0 without. A -1 switches the engine sound off even with the bit set. The
// values 10 and 7 change only for particular cars, for example 7 becomes 15 on car 0x0202, and
// other values pass through whatever the bit says.
TEST_F(ActorTest, EngineSoundKindFromTheMufflerPart)
{
    const MufflerCase cases[] = {
        {"no part, no bit", nullptr, 0x0000, false, 0, true},
        {"no part, sound bit", nullptr, 0x0000, true, 12, true},
        {"0, sound bit", "0", 0x0000, true, 12, true},
        {"0, no bit", "0", 0x0000, false, 0, true},
        {"-1: no engine sound", "-1", 0x0000, true, 0, false},
        {"10 on car 0x0401", "10", 0x0401, false, 13, true},
        {"10 on another car", "10", 0x0402, false, 10, true},
        {"7 on car 0x0202", "7", 0x0202, false, 15, true},
        {"7 on car 0x0203", "7", 0x0203, false, 14, true},
        {"7 on another car", "7", 0x0204, true, 7, true},
        {"any other value", "5", 0x0000, true, 5, true},
        {"not a number counts as 0", "abc", 0x0000, true, 12, true},
        {"beyond 32 bits counts as 0", "99999999999999999999", 0x0000, false, 0, true},
    };
    for (const MufflerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHooks hooks;
        // Has to come after the hooks object, whose constructor resets this to null, and before
        // init, because the fake model copies the text when it is created.
        ModelHooks::nextMuffler = c.text;
        FakeDriver driver(c.carId);
        // The bit sits in the third byte of carFlag, so the mask is 0x400000. It must be set
        // before init, which is where the sound kind is worked out.
        if (c.soundBit)
            driver.spec.carFlag |= 0x40u << 16;
        auto* program = new FakeProgram;
        cActor actor(&driver, program);
        actor.init(0, 0);
        EXPECT_EQ(program->engineSoundKind, c.kind);
        EXPECT_EQ(program->engineSoundWanted, c.wanted);
    }
}

// With no model there is no part text to ask for, so the result is the same as for a model without
// a muffler part.
TEST_F(ActorTest, WithoutAModelTheSoundBitStillChoosesKind12)
{
    FakeDriver driver;
    driver.spec.carFlag |= 0x40u << 16;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(0, 0);
    EXPECT_EQ(program->engineSoundKind, 12);
    EXPECT_TRUE(program->engineSoundWanted);
}

TEST_F(ActorTest, InitTwiceMakesANewHistoryAndKeepsTheModel)
{
    ModelHooks hooks;
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(0, 0);
    // Kept only to compare addresses later. It must not be read after the second init, which
    // replaces the ring.
    const cCarState* first = actor.history.get();
    cCarModel* model = actor.carModel;
    for (int n = 0; n < 3; ++n)
        actor.tick(16);
    ASSERT_EQ(actor.historyIndex, 3);
    // Tick 2 copied the speed that tick 1 wrote, which is 1. This proves the old ring held
    // something other than zeros, so the zeros checked after the second init mean fresh entries.
    ASSERT_EQ(actor.history[2].speed, 1.0f);

    actor.init(1, 0);
    EXPECT_NE(actor.history.get(), first) << "a new ring";
    EXPECT_EQ(actor.historyIndex, 0);
    for (int i = 0; i < cActor::kHISTORY; ++i) {
        EXPECT_EQ(actor.history[size_t(i)].speed, 0.0f) << i;
        // Each entry must refer to its own store. If the pointers were shared, reading one history
        // entry would lead into the path data of another state.
        EXPECT_EQ(actor.history[size_t(i)].pathTrack, &actor.history[size_t(i)].pathTrackStore);
    }
    EXPECT_EQ(ModelHooks::created, 1) << "the model is made only the first time";
    EXPECT_EQ(actor.carModel, model);
    EXPECT_EQ(program->slot, 1) << "the controller is bound again";
    EXPECT_EQ(g_pCarStateRef[1], &actor.currentCarState);
}

TEST_F(ActorTest, AModelGivenBeforeInitIsKept)
{
    ModelHooks hooks;
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    // Made by calling the hook directly, which already raises the counter to 1. The same count
    // after init shows that no second model was made, and the actor deletes this one as its own.
    actor.carModel = ModelHooks::create(&driver.spec, 0, nullptr, 0, 0);
    cCarModel* given = actor.carModel;
    actor.init(0, 0);
    EXPECT_EQ(actor.carModel, given);
    EXPECT_EQ(ModelHooks::created, 1);
}

// The slot indexes a table of two, so an outside value cannot be used as it is. Init logs the bad
// number and carries on with slot 0, for both the actor and the controller.
TEST_F(ActorTest, AStartSlotOutsideTheTwoIsTakenAsSlotZero)
{
    nuvotest::OutputCapture log;
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(5, 0);
    EXPECT_EQ(actor.startSlot, 0);
    EXPECT_EQ(program->slot, 0);
    EXPECT_EQ(g_pCarStateRef[0], &actor.currentCarState);
    EXPECT_NE(log.text().find("start slot 5"), std::string::npos);
}

TEST_F(ActorTest, BodyCornersAndTyreMountsFromTheCarRecord)
{
    // Installs itself as the process's database on construction, so it has to exist before init
    // looks up the car.
    MemoryCarDB db;
    db.addCar(0, geometry());
    db.addCar(1, geometry());
    db.addCar(1, geometry(1.5f));
    // The high byte selects the maker and the low byte the car in its list, so 0x0101 is the
    // second car of maker 1. It is the only one scaled by 1.5, so picking the wrong record gives
    // different numbers.
    FakeDriver driver(0x0101);
    cActor actor(&driver, new FakeProgram);
    actor.init(0, 0);
    const std::vector<float> g = geometry(1.5f);
    // Order is +x then -x at the +z end, then the same at the -z end. With scale 1.5 the first
    // corner is about (1.29, 0, 3.15) and the last about (-1.32, 0, -3.3). The mounts below use
    // the same order.
    const _sSerial::_sVector3d corners[4] = {
        {g[4], 0, g[6]}, {-g[4], 0, g[6]}, {g[5], 0, -g[7]}, {-g[5], 0, -g[7]}};
    const _sSerial::_sVector3d mounts[4] = {
        {g[0], 0, g[2]}, {-g[0], 0, g[2]}, {g[0], 0, -g[3]}, {-g[0], 0, -g[3]}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actor.carState.bodyCorner[i].x, corners[i].x);
        EXPECT_EQ(actor.carState.bodyCorner[i].y, 0.0f);
        EXPECT_EQ(actor.carState.bodyCorner[i].z, corners[i].z);
        EXPECT_EQ(actor.carState.tireMountOffset[i].x, mounts[i].x);
        EXPECT_EQ(actor.carState.tireMountOffset[i].z, mounts[i].z);
    }
}

struct RecordCase
{
    const char* name;
    uint16_t carId;
    int badValue; // index of a geometry value spoilt, -1 none
    float spoilt;
    bool fallsBack;
    const char* why; // what the log says of the car, null when it says nothing
};

// Lookup falls back when the id finds no record or when the record's geometry cannot be used: a
// value that is not finite, or a track, wheelbase or tyre radius that is not above zero. The log
// gives the reason, with separate wording for an empty slot.
TEST_F(ActorTest, ACarTheDatabaseCannotServeTakesTheFirstCarsRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const RecordCase cases[] = {
        {"known car", 0x0100, -1, 0.0f, false, nullptr},
        {"maker not in the database", 0x0700, -1, 0.0f, true,
         "car 0x0700 is not in the car database"},
        {"car beyond its maker's list", 0x0105, -1, 0.0f, true,
         "car 0x0105 is not in the car database"},
        // The empty slot's id is no car the database could lack.
        {"no car", 0xFFFF, -1, 0.0f, true, "no car (an empty car slot)"},
        {"a body size not finite", 0x0100, 5, nan, true, "car 0x0100 has unusable geometry"},
        {"a suspension value infinite", 0x0100, 13, inf, true, "car 0x0100 has unusable geometry"},
        {"no track", 0x0100, 0, 0.0f, true, "car 0x0100 has unusable geometry"},
        {"wheelbase not positive", 0x0100, 2, -2.6f, true, "car 0x0100 has unusable geometry"},
        {"no tyre radius", 0x0100, 8, -0.32f, true, "car 0x0100 has unusable geometry"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so a message from one case cannot satisfy the check of the
        // next.
        nuvotest::OutputCapture log;
        MemoryCarDB db;
        db.addCar(0, geometry());
        // Twice the size of the fallback car, so the first corner's x is about 1.72 from the car's
        // own record and 0.86 from the fallback.
        std::vector<float> own = geometry(2.0f);
        if (c.badValue >= 0)
            own[size_t(c.badValue)] = c.spoilt;
        db.addCar(1, own);
        const cCarData* record = cActor::findCarRecord(c.carId);
        ASSERT_NE(record, nullptr);
        // Compares addresses, so it tells which record was returned even if two held equal values.
        EXPECT_EQ(record, c.fallsBack ? db.getCar(0x0000) : db.getCar(0x0100));
        EXPECT_EQ(log.text().find("first car's record") != std::string::npos, c.fallsBack);
        if (c.why != nullptr)
            EXPECT_NE(log.text().find(c.why), std::string::npos) << log.text();

        FakeDriver driver(c.carId);
        cActor actor(&driver, new FakeProgram);
        actor.init(0, 0);
        const float a = record->parameters[4];
        // Ties the actor to the same lookup: init must take its corners from the record that
        // findCarRecord chose for this id.
        EXPECT_EQ(actor.carState.bodyCorner[0].x, a);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(actor.carState.bodyCorner[i].x));
            EXPECT_TRUE(std::isfinite(actor.carState.bodyCorner[i].z));
        }
    }
}

TEST_F(ActorTest, WithoutACarDatabaseTheCornersStayZero)
{
    nuvotest::OutputCapture log;
    // None for this test; the one of the process (the generated data's, when another suite made
    // it) comes back after.
    struct NoCarDB
    {
        // The member initialiser runs before the constructor body, so the pointer is saved before
        // it is set to null.
        cCarDB* kept = cCarDB::_pInstance;
        NoCarDB() { cCarDB::_pInstance = nullptr; }
        ~NoCarDB() { cCarDB::_pInstance = kept; }
    } none;
    EXPECT_EQ(cActor::findCarRecord(0x0000), nullptr);
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    actor.init(0, 0);
    EXPECT_EQ(actor.carState.bodyCorner[0].x, 0.0f);
    EXPECT_NE(log.text().find("no car database"), std::string::npos);

    // Saves the current null as its previous database and puts that back when it goes. Being
    // declared later than the guard above, it is destroyed first, and the guard then restores the
    // process's own database.
    MemoryCarDB empty;
    EXPECT_EQ(cActor::findCarRecord(0x0000), nullptr) << "an empty database has no first car";
}

TEST_F(ActorTest, UpdateRebuildsTheMatricesThenTheControllerThenTheModel)
{
    ModelHooks hooks;
    FakeDriver driver;
    auto* program = new FakeProgram;
    cActor actor(&driver, program);
    actor.init(0, 0);
    actor.carState.position = {4, 5, 6};
    actor.carState.yaw = 0.5f;
    // Bit 0x1 is set beforehand and the fake raises 0x80 during customUpdate. Finding zero
    // afterwards shows that the flags are cleared after the controller's turn, so it can still
    // read them there.
    program->eventFlags = 0x1;
    calls().clear();
    actor.update();
    EXPECT_EQ(calls(), (std::vector<std::string>{"customUpdate", "modelUpdate"}));
    // The position lies in the fourth column of the matrix. With pitch and roll at zero, the first
    // element is simply the cosine of the yaw.
    EXPECT_EQ(actor.carState.bodyMatrix.m[0][3], 4.0f);
    EXPECT_EQ(actor.carState.bodyMatrix.m[2][3], 6.0f);
    EXPECT_FLOAT_EQ(actor.carState.bodyMatrix.m[0][0], std::cos(0.5f));
    EXPECT_EQ(program->eventFlags, 0u) << "cleared after the custom update raised one";
    // The model receives the address of the live state, not a copy, and is updated last so that it
    // sees the rebuilt matrices.
    EXPECT_EQ(fake(actor.carModel)->lastPose, &actor.carState);
    EXPECT_EQ(actor.pathPosition, 0.0f) << "no course: the path position stays";
}

TEST_F(ActorTest, ExitTurnsTheLightsOffAndClearsOnlyThePopUpBit)
{
    ModelHooks hooks;
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    actor.init(0, 0);
    // Sets the flag to be cleared together with two others, so that wiping the complete word would
    // be noticed. The headlamp flag stays set even though exit turns the model's lights off.
    actor.carState.flags = cCarState::kFLAG_HEADLAMP | cCarState::kFLAG_POPUP_MOVING |
                           cCarState::kFLAG_MISFIRE_FLAME;
    calls().clear();
    actor.exit();
    EXPECT_EQ(calls(), (std::vector<std::string>{"headLightOff", "exit"}));
    EXPECT_EQ(actor.carState.flags, cCarState::kFLAG_HEADLAMP | cCarState::kFLAG_MISFIRE_FLAME);
}

TEST_F(ActorTest, DestructionDeletesModelAndControllerAndForgetsTheSlot)
{
    ModelHooks hooks;
    FakeDriver driver;
    // Lives outside the inner block because the controller's destructor writes to it when the
    // actor goes at the end of that block.
    bool destroyed = false;
    {
        auto* program = new FakeProgram;
        program->destroyed = &destroyed;
        cActor actor(&driver, program);
        actor.init(1, 0);
        ASSERT_EQ(g_pCarStateRef[1], &actor.currentCarState);
        // The last step before the actor is destroyed, so the log afterwards holds just the
        // destructor's calls: the model goes first, then the controller.
        calls().clear();
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(ModelHooks::deleted, 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"deleteModel", "~program"}));
    EXPECT_EQ(g_pCarStateRef[1], nullptr) << "no reference left to a deleted actor";
}

// Runs every stage with both pointers null. The history is still recorded, so entry 1 exists after
// one tick, and its speed is 0 because no controller changed it.
TEST_F(ActorTest, AnActorWithoutControllerOrModelIsDestroyedQuietly)
{
    FakeDriver driver;
    cActor actor(&driver, nullptr);
    actor.init(0, 0);
    actor.tick(1);
    actor.update();
    actor.setCondition(cActor::ACTOR_CONDITION_RACE, 0);
    actor.draw();
    actor.exit();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(actor.history[1].speed, 0.0f);
}

// A straight course of 300 points along +x as the race would hand it to the actor.
class ActorOnCourse : public ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The record must be added before the course is created, because the course is opened
        // through the code that the record's index gives.
        index = records.add("STRAIGHT", course_records::straight(300), {10.0f, 250.0f});
        course.create(course_records::code(index), false);
        ASSERT_TRUE(course.isCreated());
    }

    // Declared before the course, so it is constructed first and destroyed last.
    course_records::TestCourseDB records;
    int32_t index = 0;
    cCourse course;
};

TEST_F(ActorOnCourse, InitStandsTheCarOnItsStartSlotAndFindsItsPathPosition)
{
    for (long slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        FakeDriver driver;
        cActor actor(&driver, new FakeProgram);
        // Has to be set before init, which reads the start position from it and hands the same
        // pointer to the controller.
        actor.course = &course;
        actor.init(slot, 0);
        _sSerial::_sVector3d position, rotation;
        const long hint = course.getStartPosition(slot, position, rotation);
        EXPECT_EQ(actor.carState.position.x, position.x);
        EXPECT_EQ(actor.carState.position.z, position.z);
        EXPECT_EQ(actor.carState.pitch, rotation.x);
        EXPECT_EQ(actor.carState.yaw, rotation.y);
        EXPECT_EQ(actor.carState.roll, rotation.z);
        // Repeats the search with the hint that the start position returned. Both the current and
        // the previous path position get this value, so the first update does not start from a
        // jump.
        const float expected = float(course.getCenterPath()->searchPoint(position, hint, 1));
        EXPECT_EQ(actor.pathPosition, expected);
        EXPECT_EQ(actor.prevPathPosition, expected);
        EXPECT_EQ(actor.carProgram->course, &course);
    }
}

TEST_F(ActorOnCourse, UpdateFollowsTheCentrePath)
{
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    actor.course = &course;
    actor.init(0, 0);
    // The course runs along x, so the 0.5 sideways does not change the result: 101 m at 2 m per
    // point gives 50.5. The second position, 140 m, gives 70.
    actor.carState.position = {101.0f, 0.0f, 0.5f};
    actor.update();
    const float first = actor.pathPosition;
    EXPECT_NEAR(first, 50.5f, 0.01f) << "points are 2 m apart";
    actor.carState.position = {140.0f, 0.0f, -0.5f};
    actor.update();
    EXPECT_EQ(actor.prevPathPosition, first);
    EXPECT_NEAR(actor.pathPosition, 70.0f, 0.01f);
}

TEST_F(ActorOnCourse, ANonFinitePositionLeavesThePathPositionFinite)
{
    FakeDriver driver;
    cActor actor(&driver, new FakeProgram);
    actor.course = &course;
    actor.init(0, 0);
    actor.carState.position = {60.0f, 0.0f, 0.0f};
    actor.update();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Coordinates that are not numbers must not leak into the path position, since the next search
    // starts from it.
    actor.carState.position = {nan, 0.0f, nan};
    actor.update();
    EXPECT_TRUE(std::isfinite(actor.pathPosition));
    // Spoils the stored position directly, then gives a good location. The search has to recover
    // without a usable hint and find 80 / 2 = 40.
    actor.pathPosition = std::numeric_limits<float>::infinity();
    actor.carState.position = {80.0f, 0.0f, 0.0f};
    actor.update(); // an infinite previous position is no hint
    EXPECT_TRUE(std::isfinite(actor.pathPosition));
    EXPECT_NEAR(actor.pathPosition, 40.0f, 0.01f);
}

struct LightingCase
{
    const char* name;
    unsigned long timeOfDay, weather;
    long lighting;
};

// Lighting is 2 for night plus 1 for wet, so a wet night is 3. Only the value 1 counts as night or
// as wet; any other counts as day or dry. The model is still given the raw weather number, so
// weather 2 at night means lighting 2 but weather 2.
TEST_F(ActorOnCourse, TheModelsLightingFollowsTheCourseCode)
{
    const LightingCase cases[] = {
        {"day, dry", 0, 0, 0},
        {"day, wet", 0, 1, 1},
        {"night, dry", 1, 0, 2},
        {"night, wet", 1, 1, 3},
        {"dusk counts as day", 2, 0, 0},
        {"another weather is dry", 1, 2, 2},
    };
    for (const LightingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHooks hooks;
        long weatherSeen = -1;
        // A lambda stored in a plain function pointer cannot capture, but it can use a static. The
        // static is initialised just once, so the next line aims it at this pass's variable each
        // time.
        static long* s_weather = nullptr;
        s_weather = &weatherSeen;
        // Replaces one entry after the hooks object has filled the table. It forwards to the
        // normal hook, so the model is counted and later deleted as usual.
        g_actorHooks.pCreateModel = [](const cCarSpec* spec, long slot, _sSerial::_sTexture* t,
                                       long lighting, long weather) {
            *s_weather = weather;
            return ModelHooks::create(spec, slot, t, lighting, weather);
        };
        cCourse lit;
        // Time of day goes in from bit 20 and weather from bit 24, so a wet night adds 0x01100000
        // to the course's own code.
        lit.create(course_records::code(index) | (c.timeOfDay << 20) | (c.weather << 24), false);
        ASSERT_TRUE(lit.isCreated());
        FakeDriver driver;
        cActor actor(&driver, new FakeProgram);
        actor.course = &lit;
        actor.init(0, 0);
        ASSERT_NE(actor.carModel, nullptr);
        EXPECT_EQ(fake(actor.carModel)->lighting, c.lighting);
        EXPECT_EQ(weatherSeen, long(c.weather)) << "the weather nibble goes to the cone light";
    }
}

} // namespace
} // namespace actor_test
