// The network car and the live-cast car: frames into the car state, what the versus watcher
// refuses (size, tag, size field, sender id, sender address, floats), the watcher's tag freed
// by the car's destruction, a refused registration, and live-cast blocks.
#include "app/cRingQueueBuffer.h"
#include "car/EngineSound.h"
#include "car/cNetworkCar.h"
#include "car/cUDPVehicleWatcher.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "app/base/cTimer.h"
#include "platform/soundkit/TestHooks.h"
#include "race/base/cRace.h"
#include "tests/car/NetCarSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace network_car_test {
namespace {

using namespace net_car_support;

constexpr float kPI = 3.14159265358979f;

// A network car bound to a car state of its own.
struct BoundCar
{
    explicit BoundCar(cStreamCar* c) : car(c)
    {
        state.init();
        statePtr = &state;
        car->carState = &statePtr;
    }
    std::unique_ptr<cStreamCar> car;
    cCarState state;
    cCarState* statePtr;
};

class NetworkCar : public ::testing::Test
{
protected:
    // Sends and lets the client read everything waiting.
    void deliver(Sender& from, const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(from.send(client.port(), bytes.data(), long(bytes.size())), long(bytes.size()));
        ASSERT_TRUE(waitFor([&] { return client.client->pollOnce(); }));
    }
    Session session{0, true};
    Client client{false};
    Sender sender;
};

TEST_F(NetworkCar, AFrameIntoTheCarState)
{
    BoundCar bound(new cNetworkCar(1));
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    car.init(0);
    ASSERT_NE(car.watcher, nullptr);
    EXPECT_EQ(car.kind, cCarProgram::KIND_STREAM);

    pktVehicleTolva p = frameAt(1234, 10.0f, 2.0f, -30.0f);
    p.angles[0] = 0.1f;
    p.angles[1] = 2.0f;
    p.angles[2] = -0.1f;
    p.accel = 255;
    p.brake = 51;
    p.flags = 0x09;
    p.steerAngle = -0.2f;
    const uint8_t spins[4] = {128, 0, 64, 255};
    std::memcpy(p.spin, spins, 4);
    const float sus[4] = {1.5f, -3.0f, 0.25f, -0.5f};
    std::memcpy(p.suspension, sus, sizeof sus);
    deliver(sender, bytesOf(p));

    EXPECT_EQ(car.getNextFrameTime(), 1234);
    cCarState out;
    out.init();
    EXPECT_EQ(car.getNextFrame(&out), 1234);
    EXPECT_FLOAT_EQ(out.position.x, 10.0f);
    EXPECT_FLOAT_EQ(out.position.z, -30.0f);
    EXPECT_FLOAT_EQ(out.pitch, 0.1f);
    EXPECT_FLOAT_EQ(out.yaw, 2.0f);
    EXPECT_FLOAT_EQ(out.roll, -0.1f);
    EXPECT_FLOAT_EQ(out.throttle, 1.0f);
    EXPECT_FLOAT_EQ(out.brake, 0.2f);
    EXPECT_EQ(out.flags, 0x09u);
    EXPECT_FLOAT_EQ(out.steerAngle, -0.2f);
    EXPECT_FLOAT_EQ(out.tireSpin[0], kPI / 2.0f) << "byte 128";
    EXPECT_FLOAT_EQ(out.tireSpin[1], 0.0f);
    EXPECT_FLOAT_EQ(out.tireSpin[3], 255.0f * kPI / 256.0f);
    EXPECT_FLOAT_EQ(out.susStroke[0], 1.0f) << "1.5 held to 1";
    EXPECT_FLOAT_EQ(out.susStroke[1], -1.0f) << "-3 held to -1";
    EXPECT_FLOAT_EQ(out.susStroke[2], 0.25f);
    EXPECT_EQ(car.getNextFrameTime(), -1) << "taken";
    EXPECT_EQ(car.getNextFrame(&out), -1);
}

TEST_F(NetworkCar, TheWatcherTakesOnlyThePeersWholePackets)
{
    BoundCar bound(new cNetworkCar(1));
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    car.init(0);
    ASSERT_NE(car.watcher, nullptr);
    const std::vector<uint8_t> good = bytesOf(frameAt(100, 1.0f, 0.0f, 1.0f));
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool accepted;
        bool offered = true; // false: the client drops it before any watcher
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"the peer's packet", [](std::vector<uint8_t>&) {}, true},
        {"another sender id", [](std::vector<uint8_t>& b) { b[8] = 0; }, false},
        {"short of its size field", [](std::vector<uint8_t>& b) { b.resize(111); }, false, false},
        {"long", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
        {"size field", [](std::vector<uint8_t>& b) { b[2] = 80; }, false},
        {"nan position", [nan](std::vector<uint8_t>& b) { std::memcpy(b.data() + 36, &nan, 4); }, false},
        {"nan difference", [nan](std::vector<uint8_t>& b) { std::memcpy(b.data() + 104, &nan, 4); }, false},
    };
    int expectedDropped = 0, expectedOffered = 0;
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.change(b);
        deliver(sender, b);
        if (!c.accepted && c.offered)
            ++expectedDropped;
        if (c.offered)
            ++expectedOffered;
        EXPECT_EQ(car.watcher->pQueue->getCount(), c.accepted ? 1 : 0) << c.name;
        car.watcher->getData(b.data());
    }
    EXPECT_EQ(car.watcher->droppedCount.load(), expectedDropped);
    EXPECT_EQ(car.watcher->receivedCount.load(), expectedOffered);

    // A datagram of another tag never reaches the watcher.
    std::vector<uint8_t> other = good;
    other[0] = 0x4C;
    deliver(sender, other);
    EXPECT_EQ(car.watcher->receivedCount.load(), expectedOffered);

    // The peer's id from another address of this machine: not the peer host.
    Sender stranger(0x7F000002u);
    ASSERT_NE(stranger.socket.localPort(), 0) << "127.0.0.2 is bindable here";
    deliver(stranger, good);
    EXPECT_EQ(car.watcher->pQueue->getCount(), 0);
    EXPECT_EQ(car.watcher->droppedCount.load(), expectedDropped + 1);
}

TEST_F(NetworkCar, RemovingACarFreesTheTagAndARefusedCarStays)
{
    BoundCar first(new cNetworkCar(1));
    first.car->init(0);
    ASSERT_NE(static_cast<cNetworkCar&>(*first.car).watcher, nullptr);

    BoundCar refused(new cNetworkCar(1));
    refused.state.position = _sSerial::_sVector3d(3.0f, 0.0f, 4.0f);
    refused.car->init(0);
    EXPECT_EQ(static_cast<cNetworkCar&>(*refused.car).watcher, nullptr) << "tag 0x564D is taken";
    deliver(sender, bytesOf(frameAt(10, 50.0f, 0.0f, 50.0f)));
    refused.car->tick(500);
    EXPECT_FLOAT_EQ(refused.state.position.x, 3.0f) << "the refused car stays on its last pose";
    EXPECT_EQ(refused.car->getNextFrameTime(), -1);

    first.car.reset();
    BoundCar next(new cNetworkCar(1));
    next.car->init(0);
    auto& car = static_cast<cNetworkCar&>(*next.car);
    ASSERT_NE(car.watcher, nullptr) << "the destroyed car's watcher was removed";
    deliver(sender, bytesOf(frameAt(20, 7.0f, 0.0f, 8.0f)));
    next.car->tick(500);
    EXPECT_FLOAT_EQ(next.state.position.x, 7.0f);
}

TEST_F(NetworkCar, AStreamThroughTheWatchJob)
{
    // The same car fed by the client's own watch thread, as in a race.
    Client threaded(true);
    ASSERT_EQ(threaded.created, 1);
    BoundCar bound(new cNetworkCar(1));
    bound.car->init(0);
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    ASSERT_NE(car.watcher, nullptr);
    for (int i = 0; i < 10; ++i) {
        const std::vector<uint8_t> b = bytesOf(frameAt(1000 + 16 * i, float(i), 0.0f, 0.0f));
        ASSERT_EQ(sender.send(threaded.port(), b.data(), 112), 112);
    }
    ASSERT_TRUE(waitFor([&] { return car.watcher->pQueue->getCount() == 10; }));
    bound.car->tick(1150);
    EXPECT_EQ(car.consumedFrames, 10);
    EXPECT_NEAR(bound.state.position.x, 9.0f + 0.006f * 62.5f, 0.05f);
}

// The peer stamps its frames with its race's race time; the car is ticked with the race's actor
// clock, which a versus race's origin (the in-shop server's clock) puts far from it: the frames
// are due by the race time, 2000 ms here, while the actor clock reads 100000.
TEST_F(NetworkCar, FramesAreDueByTheRaceTimeNotTheActorClock)
{
    cRace race(0);
    race.setClock(int32_t(cTimer::now()) - 100000, 98000);
    ASSERT_EQ(race.getActorClock(), 100000);
    ASSERT_EQ(race.getRaceTime(), 2000);
    session.session.setRace(&race);
    BoundCar bound(new cNetworkCar(1));
    bound.car->init(uint32_t(race.getActorClock()));
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    ASSERT_NE(car.watcher, nullptr);
    deliver(sender, bytesOf(frameAt(1500, 4.0f, 0.0f, 0.0f)));
    deliver(sender, bytesOf(frameAt(2500, 5.0f, 0.0f, 0.0f)));
    bound.car->tick(uint32_t(race.getActorClock()));
    EXPECT_EQ(car.consumedFrames, 1) << "the frame of 1500 ms is due, the one of 2500 ms is not";
    EXPECT_EQ(car.timeHist[cStreamCar::kHISTORY - 1], 1500);
    EXPECT_EQ(car.getNextFrameTime(), 2500);
    EXPECT_EQ(car.staleFrames, 0);
    session.session.setRace(nullptr);
}

// Frames the peer stamped before its start set its race clock back from the in-shop server's
// clock lie far ahead of ours once we started: they are dropped, not left at the head of the
// queue where they would hold back every later frame. 3 s ahead still waits.
TEST_F(NetworkCar, FramesStampedBeforeThePeersStartAreDropped)
{
    cRace race(0);
    race.setClock(int32_t(cTimer::now()) - 100000, 98000);
    ASSERT_EQ(race.getRaceTime(), 2000);
    session.session.setRace(&race);
    BoundCar bound(new cNetworkCar(1));
    bound.car->init(uint32_t(race.getActorClock()));
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    ASSERT_NE(car.watcher, nullptr);
    deliver(sender, bytesOf(frameAt(27040213, 9.0f, 0.0f, 0.0f)));
    deliver(sender, bytesOf(frameAt(27040229, 9.0f, 0.0f, 0.0f)));
    deliver(sender, bytesOf(frameAt(1500, 4.0f, 0.0f, 0.0f)));
    deliver(sender, bytesOf(frameAt(5000, 5.0f, 0.0f, 0.0f)));
    bound.car->tick(uint32_t(race.getActorClock()));
    EXPECT_EQ(car.staleFrames, 2);
    EXPECT_EQ(car.consumedFrames, 1);
    EXPECT_EQ(car.timeHist[cStreamCar::kHISTORY - 1], 1500);
    EXPECT_FLOAT_EQ(bound.state.position.x, 4.0f);
    EXPECT_EQ(car.getNextFrameTime(), 5000) << "3000 ms ahead: kept, not yet due";
    session.session.setRace(nullptr);
}

// A frame stamped a millisecond before the start carries the time -1, which is also what the time
// of an empty queue reads: taken for "none", it stayed at the head and held every later frame
// until the silence of 3 s broke the race off.
TEST_F(NetworkCar, AFrameStampedAtMinusOneIsTakenLikeAnyOther)
{
    cRace race(0);
    race.setClock(int32_t(cTimer::now()) + 20, 0);
    ASSERT_EQ(race.getRaceTime(), -20);
    session.session.setRace(&race);
    BoundCar bound(new cNetworkCar(1));
    bound.car->init(uint32_t(race.getActorClock()));
    auto& car = static_cast<cNetworkCar&>(*bound.car);
    ASSERT_NE(car.watcher, nullptr);
    for (int32_t t : {-33, -17, -1, 15, 31})
        deliver(sender, bytesOf(frameAt(t, float(t), 0.0f, 0.0f)));
    EXPECT_TRUE(car.hasNextFrame());
    bound.car->tick(uint32_t(race.getActorClock()));
    EXPECT_EQ(car.consumedFrames, 1) << "-33 is due at -20, -17 is not";
    race.setClock(int32_t(cTimer::now()) - 20, 0);
    ASSERT_EQ(race.getRaceTime(), 20);
    bound.car->tick(uint32_t(race.getActorClock()));
    EXPECT_EQ(car.consumedFrames, 4) << "-17, -1 and 15 are due at 20";
    EXPECT_EQ(car.timeHist[cStreamCar::kHISTORY - 1], 15);
    EXPECT_FLOAT_EQ(car.posHist[cStreamCar::kHISTORY - 2][0], -1.0f);
    EXPECT_TRUE(car.frameWaiting);
    EXPECT_EQ(car.waitingStamp, 31);
    race.setClock(int32_t(cTimer::now()) - 40, 0);
    bound.car->tick(uint32_t(race.getActorClock()));
    EXPECT_EQ(car.consumedFrames, 5);
    EXPECT_FALSE(car.hasNextFrame());
    EXPECT_FALSE(car.frameWaiting);
    session.session.setRace(nullptr);
}

// A network car of the bench's car with the sound kit: its effects and its engine sound.
class NetworkCarSound : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }

    void SetUp() override
    {
        spec.init();
        spec.carId = car_harness::kTEST_CAR;
        bound.car->carSpec = &spec;
    }
    // A frame at z metres facing +z with the given pedals and flags, read by the client.
    void deliver(int32_t time, float z, uint8_t brake, uint32_t flags)
    {
        pktVehicleTolva p = frameAt(time, 0.0f, 0.0f, z);
        p.brake = brake;
        p.flags = flags;
        const std::vector<uint8_t> b = bytesOf(p);
        ASSERT_EQ(sender.send(client.port(), b.data(), 112), 112);
        ASSERT_TRUE(waitFor([&] { return client.client->pollOnce(); }));
    }
    cNetworkCar& car() { return static_cast<cNetworkCar&>(*bound.car); }
    int32_t engineControls() const
    {
        int32_t sum = 0;
        for (const auto& h : static_cast<const cEngineSoundOtherCar*>(bound.car->engineSound)->history)
            sum += h.control;
        return sum;
    }

    car_harness::Audio audio{4};
    Session session{0, true};
    Client client{false};
    Sender sender;
    cCarSpec spec;
    BoundCar bound{new cNetworkCar(1)};
};

TEST_F(NetworkCarSound, EffectsAndTheEngineSoundFollowTheFrames)
{
    car().init(0);
    ASSERT_NE(car().watcher, nullptr);
    EXPECT_FLOAT_EQ(car().corner[0][0], 0.85f) << "the body corners from the car's geometry";
    EXPECT_FLOAT_EQ(car().corner[3][2], -2.1f);
    ASSERT_NE(car().engineSound, nullptr);
    EXPECT_EQ(car().engineSound->otherCar, 1);
    EXPECT_EQ(car().engineSound->table, EngineSound::TABLE_RIVAL_NORMAL);
    EXPECT_FALSE(car().engineSound->isStarted());
    car().changeCondition(3);
    EXPECT_TRUE(car().engineSound->isStarted()) << "standing at the start";
    EXPECT_EQ(engineControls(), 0);

    // 0.5 m a frame under full brake, a frame every 50 ms and a tick 1 ms after each: the tick's
    // step is the frame's once the stream has a velocity, so the effects read 108 km/h and the skid
    // rises by 1/30 a tick from the second tick (the first one's step from the origin is a jump).
    int32_t time = 1000;
    for (int i = 0; i < 4; ++i, time += 50) {
        deliver(time, 10.0f + 0.5f * float(i), 255, 0);
        car().tick(uint32_t(time + 1));
    }
    EXPECT_NEAR(bound.state.speed, 108.0f, 1e-3f);
    EXPECT_NEAR(bound.state.tireTravel[2], 0.5f, 1e-5f);
    EXPECT_EQ(bound.state.skidSmoke[0], 0.0f) << "no side slip";
    EXPECT_NEAR(bound.state.brakeHeat[1], 3.0f / 30.0f, 1e-5f);
    EXPECT_GT(engineControls(), 0) << "the engine follows the car's speed";
    EXPECT_TRUE(audio.effectsPlayed().empty());

    // The frames' flags play the afterfire cues; the special afterfire wins.
    struct Case
    {
        uint32_t flags;
        const char* cue;
    };
    const Case cases[] = {
        {cCarState::kFLAG_AFTERFIRE, "afterfire"},
        {cCarState::kFLAG_AFTERFIRE | cCarState::kFLAG_MISFIRE_SOUND, "missfiresys_rival"},
    };
    float z = 12.0f;
    for (const Case& c : cases) {
        soundkit::test::clearCueCalls();
        deliver(time, z, 0, c.flags);
        car().tick(uint32_t(time + 1));
        EXPECT_EQ(bound.state.flags, c.flags);
        EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{c.cue})) << c.cue;
        time += 50;
        z += 0.5f;
    }
    car().exit();
    EXPECT_FALSE(car().engineSound->isStarted()) << "exit stops it";
}

TEST_F(NetworkCarSound, AnUnwantedSoundIsNotMadeAndALiveCastCarHasNone)
{
    bound.car->engineSoundWanted = false;
    car().init(0);
    EXPECT_EQ(car().engineSound, nullptr);
    EXPECT_FLOAT_EQ(car().corner[1][0], -0.85f);

    BoundCar live(new cLiveNetCar(0));
    live.car->carSpec = &spec;
    live.car->init(0);
    EXPECT_EQ(live.car->engineSound, nullptr);
    EXPECT_FLOAT_EQ(live.car->corner[2][2], -2.1f) << "its corners still come from the geometry";
}

TEST(LiveNetCar, BlockOneWithBlockZerosTime)
{
    BoundCar bound(new cLiveNetCar(1));
    auto& car = static_cast<cLiveNetCar&>(*bound.car);
    EXPECT_EQ(car.kind, cCarProgram::KIND_LIVE_NET);
    car.init(0);
    pktVehicleTolva cars[2] = {frameAt(3000, 1.0f, 0.0f, 1.0f), frameAt(9999, 40.0f, 1.0f, -4.0f)};
    cars[1].suspension[1] = 1.5f;
    cars[1].spin[0] = 128;
    uint8_t bytes[152];
    writeLiveCast(cars, bytes);
    EXPECT_TRUE(car.addPacket(bytes, 152));
    EXPECT_EQ(car.getNextFrameTime(), 3000);
    cCarState out;
    out.init();
    EXPECT_EQ(car.getNextFrame(&out), 3000) << "block 0's race time";
    EXPECT_FLOAT_EQ(out.position.x, 40.0f) << "block 1's car";
    EXPECT_FLOAT_EQ(out.susStroke[1], 1.0f);
    EXPECT_FLOAT_EQ(out.tireSpin[0], kPI / 2.0f);
    EXPECT_EQ(car.getNextFrameTime(), -1);

    // What the ring refuses.
    EXPECT_FALSE(car.addPacket(bytes, 151));
    bytes[0] = 0x4D;
    EXPECT_FALSE(car.addPacket(bytes, 152));
    bytes[0] = 0x4C;
    const float inf = INFINITY;
    std::memcpy(bytes + 16 + 64 + 16, &inf, 4);
    EXPECT_FALSE(car.addPacket(bytes, 152));
    EXPECT_FALSE(car.addPacket(nullptr, 152));
    EXPECT_EQ(car.refusedPackets, 4);

    // The ring keeps the newest 64.
    std::memset(bytes + 16 + 64 + 16, 0, 4);
    for (int i = 0; i < 70; ++i) {
        cars[0].raceTime = i;
        writeLiveCast(cars, bytes);
        ASSERT_TRUE(car.addPacket(bytes, 152));
    }
    EXPECT_EQ(car.getNextFrameTime(), 6);
}

} // namespace
} // namespace network_car_test
