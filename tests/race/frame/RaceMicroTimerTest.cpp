// The microsecond timer restarts when the race becomes ready: the car-state senders stamp their
// packets with the microseconds since then, not since the program started.
#include "tests/race/frame/RaceHarness.h"

#include "app/base/cMicroTimer.h"
#include "car/cNetPathTraceCar.h"
#include "car/cNetTolvaCarSender.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/ByteOrder.h"

using race_harness::Rig;

namespace {

// The application's timer for one test, put back at its end.
struct AppMicroTimer
{
    cMicroTimer timer;
    cMicroTimer* saved = cMicroTimer::_pInstance;
    AppMicroTimer() { cMicroTimer::_pInstance = &timer; }
    ~AppMicroTimer() { cMicroTimer::_pInstance = saved; }
    AppMicroTimer(const AppMicroTimer&) = delete;
    AppMicroTimer& operator=(const AppMicroTimer&) = delete;
};

// Far above what the few frames below take, even under the sanitizers; far below the ten
// minutes the program has run.
constexpr int64_t kSINCE_READY_LIMIT = 5000000;

} // namespace

TEST(RaceMicroTimer, TheReadyRestartsTheTimerAndTheSendersStampTheTimeSinceThen)
{
    AppMicroTimer app;
    // A program that has run for ten minutes, one second of it paused.
    app.timer.start = cMicroTimer::current() - 600000000;
    app.timer.pausedTotal = 1000000;
    race_harness::Sound sound;
    Rig rig;
    ASSERT_NE(rig.race, nullptr);
    rig.frame();
    EXPECT_GT(app.timer.elapsed(), 598000000) << "nothing restarts the timer before the ready";
    rig.ready();
    rig.frame();
    ASSERT_EQ(rig.race->getState(), cRace::RACE_STATE_START_WAIT);
    EXPECT_EQ(app.timer.pausedTotal, 0);
    EXPECT_EQ(app.timer.mark, 0);
    EXPECT_FALSE(app.timer.stopped);
    EXPECT_TRUE(app.timer.running);
    rig.frame();
    const int64_t sinceReady = app.timer.elapsed();
    EXPECT_GE(sinceReady, 0);
    EXPECT_LT(sinceReady, kSINCE_READY_LIMIT);

    // The versus sender's stamp.
    race_harness::Character driver;
    cNetTolvaCarSender sender(&driver);
    const pktVehicleTolva p = sender.buildPacket();
    EXPECT_EQ(p.raceTime, rig.race->getRaceTime());
    EXPECT_GE(int64_t(p.microTime), sinceReady);
    EXPECT_LT(int64_t(p.microTime), kSINCE_READY_LIMIT);

    // The path-trace sender's: race time at 16, the stamp at 20.
    cNetPathTraceCar trace;
    cCarState state;
    state.init();
    cCarState* bound = &state;
    trace.carState = &bound;
    uint8_t bytes[pktPathTraceCar::kSIZE];
    ASSERT_TRUE(trace.buildPacket(bytes));
    EXPECT_EQ(nuvo::loadLE<int32_t>(bytes + 16), rig.race->getRaceTime());
    const uint32_t stamp = nuvo::loadLE<uint32_t>(bytes + 20);
    EXPECT_GE(int64_t(stamp), int64_t(p.microTime));
    EXPECT_LT(int64_t(stamp), kSINCE_READY_LIMIT);
    trace.carState = nullptr;
}
