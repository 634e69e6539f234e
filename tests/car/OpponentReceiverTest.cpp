// The online opponent receiver on the generated circuit, fed versus packets over loopback: the
// reported position before the start, following a prediction along the guide path, coasting
// toward the course's pace without packets, the wrong-way turn, its own first time step, bounded
// predictions and a sender's negative race time.
#include "app/cRingQueueBuffer.h"
#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cUDPVehicleWatcher.h"
#include "carmodel/state/cCarState.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/car/CarHarness.h"
#include "tests/car/NetCarSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace opponent_receiver_test {
namespace {

using namespace car_harness;
using namespace net_car_support;

constexpr float kPI = 3.14159265358979f;

class OpponentReceiver : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }

    void SetUp() override
    {
        Rig::CarSetup other;
        other.carId = kOTHER_CAR;
        rig = std::make_unique<Rig>(kCIRCUIT, 0, std::vector<Rig::CarSetup>{Rig::CarSetup(), other}, 0,
                                    std::vector<Rig::ProgramFactory>{
                                        nullptr, [](cCharacter*, cCharacter*) -> cCarProgram* {
                                            return new cNetTolvaCarReceiver(1);
                                        }});
        session.session.setRace(&rig->race());
        rig->beforeFrame = [this] { client.drain(); };
        ASSERT_NE(rx().watcher, nullptr);
    }
    void TearDown() override
    {
        session.session.setRace(nullptr);
        rig.reset();
    }

    cNetTolvaCarReceiver& rx() { return static_cast<cNetTolvaCarReceiver&>(*rig->actor(1).carProgram); }
    // The senders stamp their race's race time; the receiver takes a packet once its own race
    // time has reached the stamp.
    int32_t raceTime() { return rig->race().getRaceTime(); }

    // Sends one packet with a prediction (wrong way as given) and waits until it is read.
    void report(float pathPos, int32_t steps, float offsetX = 0.0f, float offsetZ = 0.0f,
                int wrongWay = 0, float catchUp = 1.0f, int32_t time = INT32_MIN, uint32_t flags = 0x01)
    {
        pktVehicleTolva p = frameAt(time == INT32_MIN ? raceTime() : time, 0.0f, 0.0f, 0.0f);
        p.mark = pktVehicleTolva::kPREDICTION_MARK + uint32_t(wrongWay);
        p.prediction = Yosoku{pathPos, catchUp, offsetX, offsetZ, wrongWay, steps};
        p.accel = 200;
        p.flags = flags;
        const std::vector<uint8_t> b = bytesOf(p);
        ASSERT_EQ(sender.send(client.port(), b.data(), 112), 112);
        ASSERT_TRUE(waitFor([&] { return client.client->pollOnce(); }));
    }

    Session session{0, true, cGameSession::SESSION_MODE_ONLINE_BATTLE};
    Client client{false};
    Sender sender;
    std::unique_ptr<Rig> rig;
};

TEST_F(OpponentReceiver, BeforeTheStartItSitsOnTheReportedPosition)
{
    EXPECT_EQ(rx().kind, cCarProgram::KIND_VERSUS_RECEIVER);
    EXPECT_EQ(rx().physics->dt, 1.0f / 120.0f);
    report(80.0f, 1, 1.0f, -0.5f);
    rig->frame({});
    EXPECT_FLOAT_EQ(rx().pathPos, 80.0f);
    OtherCarPath at;
    rx().getPosi(80.0f, &at);
    const cCarState& cs = rig->state(1);
    EXPECT_NEAR(cs.position.x, at.x + 1.0f, 1e-3f);
    EXPECT_NEAR(cs.position.z, at.z - 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(cs.throttle, 200.0f / 255.0f) << "pedals copied through";
    EXPECT_EQ(cs.flags, 0x01u);
}

TEST_F(OpponentReceiver, ItFollowsThePredictionThenCoastsTowardTheCoursePace)
{
    rig->start();
    float reported = 60.0f;
    for (int f = 0; f < 300; ++f) {
        reported += 1.2f;
        report(reported, f + 1);
        rig->frame({});
        ASSERT_TRUE(std::isfinite(rig->state(1).position.x));
    }
    // At a steady 1.2 points a frame the pull (gap + catch-up) x PaceAjust1 equals the pace, so
    // the car runs that far behind the report before its step of 1.2 points.
    const float steadyGap = 1.2f / cNetTolvaCarReceiver::PaceAjust1[rx().courseDir & 15] - 1.0f - 1.2f;
    EXPECT_NEAR(reported - rx().pathPos, steadyGap, 1.0f);
    EXPECT_NEAR(rx().pace, 1.2f, 0.05f);
    EXPECT_EQ(rx().staleFrames, 0);
    // The body follows its path point with a 10 % pull a frame: nine frames' travel behind.
    OtherCarPath at;
    rx().getPosi(rx().pathPos, &at);
    const float lag = std::hypot(rig->state(1).position.x - at.x, rig->state(1).position.z - at.z);
    EXPECT_LT(lag, 9.0f * 1.2f * kGUIDE_STEP + 0.5f);
    EXPECT_NEAR(rig->state(1).speed, 1.2f * kGUIDE_STEP * 60.0f * 3.6f, 12.0f);

    // The opponent goes quiet: the pace drifts toward the course's own.
    const float target = cNetTolvaCarReceiver::COMPaceTable[rx().courseDir & 15];
    const float gapBefore = std::fabs(rx().pace - target);
    float lastPos = rx().pathPos;
    for (int f = 0; f < 1200; ++f) {
        rig->frame({});
        ASSERT_GE(rx().pathPos, lastPos) << "it keeps going";
        lastPos = rx().pathPos;
    }
    EXPECT_EQ(rx().staleFrames, 1200);
    EXPECT_FLOAT_EQ(rx().blend, 0.005f);
    EXPECT_LT(std::fabs(rx().pace - target), gapBefore * 0.2f);
}

TEST_F(OpponentReceiver, TheWrongWayFlagTurnsItFor59Frames)
{
    rig->start();
    report(100.0f, 1);
    rig->frame({});
    report(101.0f, 2, 0.0f, 0.0f, 1);
    rig->frame({});
    EXPECT_EQ(rx().wrongWayCount, 59);
    OtherCarPath at;
    rx().getPosi(rx().pathPos, &at);
    const float turned = std::remainder(rig->state(1).yaw - (at.heading + kPI) - kPI, 2.0f * kPI);
    EXPECT_NEAR(turned, 0.0f, 1e-3f) << "the yaw turned by pi";
    EXPECT_FLOAT_EQ(rx().pathPos, 101.0f) << "straight to the reported point";
    int frames = 0;
    for (int32_t step = 3; rx().wrongWayCount > 0 && frames < 100; ++step, ++frames) {
        report(101.0f + float(frames), step);
        rig->frame({});
    }
    EXPECT_EQ(frames, 59);
    rx().getPosi(rx().pathPos, &at);
    const float straight = std::remainder(rig->state(1).yaw - (at.heading + kPI), 2.0f * kPI);
    EXPECT_NEAR(straight, 0.0f, 0.05f);
}

TEST_F(OpponentReceiver, PredictionsAreBoundedAndNegativeTimesAreTimes)
{
    report(1.0e9f, 1, 100.0f, -100.0f, 0, -5.0f, -500);
    rig->frame({});
    EXPECT_FLOAT_EQ(rx().prediction.pathPos, float(kOTHER_CAR_PATH_POINTS - 1));
    EXPECT_FLOAT_EQ(rx().prediction.offsetX, 7.0f);
    EXPECT_FLOAT_EQ(rx().prediction.offsetZ, -7.0f);
    EXPECT_FLOAT_EQ(rx().prediction.catchUp, 0.0f);
    EXPECT_EQ(rx().takenPackets, 1) << "a race time of -500 is due";
    EXPECT_TRUE(std::isfinite(rig->state(1).position.x));

    // A packet of the future waits.
    report(90.0f, 2, 0.0f, 0.0f, 0, 1.0f, raceTime() + 5000);
    rig->frame({});
    EXPECT_EQ(rx().takenPackets, 1);
    EXPECT_EQ(rx().watcher->pQueue->getCount(), 1);
}

TEST_F(OpponentReceiver, EachRaceStartsWithItsOwnTimeStep)
{
    for (int f = 0; f < 30; ++f)
        rig->frame({});
    EXPECT_NEAR(rx().physics->dt, 1.0f / 60.0f, 0.001f);
    // A later race's receiver, on a race clock that starts again at 0.
    session.session.setRace(nullptr);
    rig.reset();
    Rig::CarSetup other;
    other.carId = kOTHER_CAR;
    rig = std::make_unique<Rig>(kCIRCUIT, 0, std::vector<Rig::CarSetup>{Rig::CarSetup(), other}, 0,
                                std::vector<Rig::ProgramFactory>{
                                    nullptr, [](cCharacter*, cCharacter*) -> cCarProgram* {
                                        return new cNetTolvaCarReceiver(1);
                                    }});
    session.session.setRace(&rig->race());
    rig->beforeFrame = [this] { client.drain(); };
    rig->frame({});
    EXPECT_FLOAT_EQ(rx().physics->dt, 1.0f / 120.0f) << "not a 1 s step from the earlier race";
}

// An online race's actor clock counts from the match server's start time on the server's
// clock, and reads below 0 when that clock leads the frame clock: the receiver still steps by
// the frame's length, and its reported speed follows its moves (read as no previous tick, its
// steps were all 1/120 s and its speed was never worked out).
TEST_F(OpponentReceiver, ItStepsByTheFrameOnAClockBelowZero)
{
    cRace& race = rig->race();
    const int32_t origin = -12832601;
    race.setClock(int32_t(uint32_t(race.getStartTime()) - uint32_t(origin)),
                  int32_t(uint32_t(race.getTimeOffset()) + uint32_t(origin)));
    ASSERT_EQ(race.getActorClock(), origin);
    rig->start();
    rig->frame({});
    EXPECT_FLOAT_EQ(rx().physics->dt, 1.0f / 120.0f);
    for (int f = 0; f < 30; ++f)
        rig->frameAfter(25, {});
    EXPECT_FLOAT_EQ(rx().physics->dt, 0.025f);
    EXPECT_GT(rx().getCarState()->speed, 1.0f) << "coasting toward the course's pace, it moves";
}

TEST_F(OpponentReceiver, ItsEngineSoundAndAfterfireFollowTheReports)
{
    // The sound kit, with the race's session kept current; the receiver made again on it.
    Audio audio(static_cast<int32_t>(cGameSession::SESSION_MODE_ONLINE_BATTLE));
    cGameSession::_pInstance = &session.session;
    rx().init(0);
    ASSERT_NE(rx().engineSound, nullptr);
    EXPECT_EQ(rx().engineSound->otherCar, 1);
    rx().changeCondition(3);
    EXPECT_TRUE(rx().engineSound->isStarted()) << "standing at the start";
    rig->start();
    const auto& sound = static_cast<const cEngineSoundOtherCar&>(*rx().engineSound);
    float reported = 60.0f;
    for (int f = 0; f < 30; ++f) {
        reported += 1.2f;
        report(reported, f + 1);
        rig->frame({});
    }
    int32_t controls = 0;
    for (const auto& h : sound.history)
        controls += h.control;
    EXPECT_GT(controls, 0) << "the engine follows the receiver's speed";
    EXPECT_TRUE(audio.effectsPlayed().empty());
    struct Case
    {
        uint32_t flags;
        const char* cue;
    };
    const Case cases[] = {
        {cCarState::kFLAG_AFTERFIRE, "afterfire"},
        {cCarState::kFLAG_AFTERFIRE | cCarState::kFLAG_MISFIRE_SOUND, "missfiresys_rival"},
        {0u, nullptr},
    };
    int32_t step = 31;
    for (const Case& c : cases) {
        soundkit::test::clearCueCalls();
        reported += 1.2f;
        report(reported, step++, 0.0f, 0.0f, 0, 1.0f, INT32_MIN, c.flags);
        rig->frame({});
        EXPECT_EQ(rig->state(1).flags, c.flags);
        const std::vector<std::string> played = audio.effectsPlayed();
        if (c.cue == nullptr)
            EXPECT_TRUE(played.empty());
        else
            EXPECT_EQ(played, (std::vector<std::string>{c.cue})) << c.cue;
    }
    rx().exit();
    EXPECT_FALSE(rx().engineSound->isStarted()) << "exit stops it";
    // Its players belong to the kit's manager, which goes with the test.
    delete rx().engineSound;
    rx().engineSound = nullptr;
}

} // namespace
} // namespace opponent_receiver_test
