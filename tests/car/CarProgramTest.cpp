// The car-controller base: its defaults, the destruction of its engine sound, and the race time
// its base tick writes.
#include <gtest/gtest.h>

#include "app/base/cTimer.h"
#include "car/EngineSound.h"
#include "car/cCarProgram.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

namespace carprogram_test {
namespace {

// The base's own behaviour: init is the only operation a controller must supply.
class BaseProgram : public cCarProgram
{
public:
    // Left empty so that the tests see only what the base class does.
    void init(unsigned long) override {}
};

// Adds one to the caller's counter when destroyed, so a leak shows as a count too low. The counter
// is held by reference and must outlive the sound.
class CountedSound : public EngineSound
{
public:
    explicit CountedSound(int& deaths) : _deaths(deaths) {}
    ~CountedSound() override { ++_deaths; }

private:
    int& _deaths;
};

TEST(CarProgram, DefaultsBeforeBinding)
{
    BaseProgram program;
    EXPECT_EQ(program.kind, cCarProgram::KIND_BASE);
    EXPECT_EQ(program.carState, nullptr);
    EXPECT_EQ(program.course, nullptr);
    EXPECT_EQ(program.carSpec, nullptr);
    EXPECT_EQ(program.slot, -1);
    EXPECT_EQ(program.engineSoundKind, 0);
    EXPECT_TRUE(program.engineSoundWanted);
    EXPECT_EQ(program.userWord, 0);
    EXPECT_EQ(program.eventFlags, 0u);
    EXPECT_EQ(program.engineSound, nullptr);
    EXPECT_EQ(program.getCarState(), nullptr);
}

TEST(CarProgram, AnUnboundControllerDoesNothingAndIsDestroyedQuietly)
{
    auto* program = new BaseProgram;
    program->tick(1000);
    program->exit();
    program->customUpdate();
    program->customDraw();
    program->changeCondition(4);
    // carState points to a pointer, so there are two ways to be unbound: no outer pointer, as
    // above, or an outer one that leads to null. tick has to check both levels.
    cCarState* none = nullptr;
    program->carState = &none; // bound to a participant whose state is not there yet
    program->tick(1000);
    EXPECT_EQ(program->getCarState(), nullptr);
    delete program;
}

TEST(CarProgram, TheEngineSoundIsDestroyedExactlyOnce)
{
    int deaths = 0;
    {
        BaseProgram program;
        // The controller takes ownership: the test never deletes the sound itself.
        program.engineSound = new CountedSound(deaths);
    }
    EXPECT_EQ(deaths, 1);
    {
        cCarProgram* program = new BaseProgram;
        program->engineSound = new CountedSound(deaths);
        // Needs a virtual destructor in cCarProgram, as the static type here is the base.
        delete program; // through the base
    }
    EXPECT_EQ(deaths, 2);
}

class CarProgramClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timer's fields are static and outlive the test, so they are saved here and put back
        // in TearDown.
        _savedFrame = cTimer::_nFrameTime;
        _savedBase = cTimer::_nBaseOffset;
        _savedPause = cTimer::_nPauseTime;
        _savedPaused = cTimer::_bIsPaused;
        cTimer::_bIsPaused = false;
        cTimer::_nBaseOffset = 1000;
        cTimer::advanceFrame(51000u); // game clock 50,000
        cGameSession::_pInstance = &session;
        session.setRace(&race);
        // init comes before setClock because it sets the start offset anew, which would wipe out
        // the values given here.
        race.init(nullptr);
        race.setClock(20000, 3000);
        state.init();
        ref = &state;
        program.carState = &ref;
    }
    void TearDown() override
    {
        // The session is a member of this fixture, so the global pointer must be cleared before it
        // is destroyed.
        cGameSession::_pInstance = nullptr;
        cTimer::_nFrameTime = _savedFrame;
        cTimer::_nBaseOffset = _savedBase;
        cTimer::_nPauseTime = _savedPause;
        cTimer::_bIsPaused = _savedPaused;
    }

    cGameSession session;
    cRace race{0};
    cCarState state;
    cCarState* ref = nullptr;
    // Declared last and so destroyed first, while the state it points to still exists.
    BaseProgram program;

private:
    int32_t _savedFrame = 0, _savedBase = 0, _savedPause = 0;
    bool _savedPaused = false;
};

TEST_F(CarProgramClock, BaseTickWritesFrameClockMinusStartAndOffset)
{
    program.tick(0);
    // 27,000. The tick's own argument is 0 both times, so the time can come only from the timer.
    EXPECT_EQ(state.raceTime, 50000 - 20000 - 3000);
    cTimer::advanceFrame(52016u);
    program.tick(0);
    EXPECT_EQ(state.raceTime, 51016 - 20000 - 3000);
}

TEST_F(CarProgramClock, WhilePausedTheRaceTimeStands)
{
    cTimer::pause();
    // Read from the timer, not assumed: while paused, this value replaces the frame clock, which
    // moves on twice below without effect.
    const int32_t paused = cTimer::_nPauseTime;
    cTimer::advanceFrame(60000u);
    program.tick(0);
    EXPECT_EQ(state.raceTime, paused - 20000 - 3000);
    cTimer::advanceFrame(70000u);
    program.tick(0);
    EXPECT_EQ(state.raceTime, paused - 20000 - 3000);
    cTimer::resume();
}

TEST_F(CarProgramClock, AFreshRaceIsFarBeforeItsStart)
{
    // A second init discards the clock set in SetUp.
    race.init(nullptr);
    program.tick(0);
    EXPECT_EQ(state.raceTime, 50000 - cRace::kINITIAL_TIME_OFFSET);
}

TEST_F(CarProgramClock, WithoutASessionOrARaceTheStateIsLeft)
{
    // A marker that no calculation here would give, so any write shows.
    state.raceTime = 777;
    session.setRace(nullptr);
    program.tick(0);
    EXPECT_EQ(state.raceTime, 777);
    // The race is put back so that the missing session is tested alone.
    session.setRace(&race);
    cGameSession::_pInstance = nullptr;
    program.tick(0);
    EXPECT_EQ(state.raceTime, 777);
}

} // namespace
} // namespace carprogram_test
