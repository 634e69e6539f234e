// The paired cabinet's live race under a test parent: the description from a test monitor, the
// packets from a test socket on loopback into the sequence's own UDP client, the frame clock
// stepped by 16 ms. Pinned: the 3 s start wait, the 10 s rule on the packets' race time, the
// 2 s wait and 1 s fade after a goal, an abort or an inactive car, the codes told to the paired
// cabinet, the parent's signals, and which datagrams the watcher takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "app/cRingQueueBuffer.h"
#include "car/cActor.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cHostEntry.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPSocket.h"
#include "race/base/cRace.h"
#include "seq/replay/cLiveCharacter.h"
#include "seq/replay/cUDPVLWatcher.h"
#include "seq/replay/seqLiveRace.h"
#include "tests/player/AvatarFolder.h"
#include "tests/player/StickerFonts.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

constexpr uint32_t kPAIR = cHostEntry::kLOOPBACK;
constexpr uint32_t kSTRANGER = 0x7F000002u;
// From the tick whose step ends the sequence to the frame after which the parent has heard it:
// its exit runs in the next tick, the parent hears in the one after.
constexpr int32_t kHeardAfterKill = 32;
constexpr int32_t kHeardAfterFade = 1008 + kHeardAfterKill;
// The paired car's z in the frames after the start (the start's packet at 5000 ms, then packets
// at 5016..5160 ms; z = t / 100): the live car shows the packet of the race clock's frame.
const std::vector<float> kFollowTrace = {50.0f, 50.32f, 50.48f, 50.64f,
                                         50.8f, 50.96f, 51.12f, 51.28f};

// The in-shop monitor as the paired cabinet's offer leaves it: the description stored, the
// viewer's role, the pair record at the loopback address; every control code sent is kept.
class PairedMonitor : public cStoreMonitor
{
public:
    PairedMonitor()
    {
        pair.init();
        pair.nAddress = kPAIR;
        nLiveCastRole = LIVECAST_VIEWER;
        bLiveInfoReceived = true;
    }
    int initialize() override { return 0; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return &pair; }
    void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) override { sent.push_back(uint32_t(code)); }

    sHostStatus pair;
    std::vector<uint32_t> sent;
};

// A live-cast datagram: both cars on the road at race time t with the given conditions.
std::vector<uint8_t> livePacket(int32_t t, int32_t condition0, int32_t condition1, long size = 152)
{
    pktVehicleTolva cars[2];
    for (int k = 0; k < 2; ++k) {
        cars[k].raceTime = t;
        cars[k].position[0] = 1.8f * (k == 0 ? -1.0f : 1.0f);
        cars[k].position[2] = float(t) * 0.01f;
    }
    std::vector<uint8_t> bytes(152);
    writeLiveCast(cars, bytes.data());
    nuvo::storeLE<int32_t>(bytes.data() + 144, condition0);
    nuvo::storeLE<int32_t>(bytes.data() + 148, condition1);
    // A cut packet says so in its size field; the client drops one shorter than its field.
    bytes.resize(size_t(size));
    if (size < 152)
        nuvo::storeLE<uint16_t>(bytes.data() + 2, uint16_t(size));
    return bytes;
}

class LiveRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(queue.initialize(1), nullptr);
        cJobThread::_pInstance = &queue;
        seqLiveRace::setReceivePort(0);
        info.clear();
        info.sessionMode = 2;
        info.sessionValue = 3;
        info.participants = 2;
        info.raceValue[1] = 0; // the paired player drives car 0
        info.raceValue[2] = 0; // the race's own music
        info.courseCode = uint32_t(rig.courseIndex);
        std::snprintf(info.chara[0].name, sizeof info.chara[0].name, "%s", "PAIRED");
        std::snprintf(info.chara[1].name, sizeof info.chara[1].name, "%s", "RIVAL");
        info.chara[0].prefecture = info.chara[1].prefecture = 255;
        monitor.setLiveRaceInfo(info);
        cStoreMonitor::_pInstance = &monitor;
    }
    void TearDown() override
    {
        // The live race's client stops its watch job on the queue.
        rig.shutdown();
        cJobThread::_pInstance = nullptr;
        cStoreMonitor::_pInstance = nullptr;
        seqLiveRace::setReceivePort(seqLiveRace::kLIVE_PORT);
    }

    // The live race made and run to its wait for the start (or its end).
    void startToTheWait()
    {
        live = new seqLiveRace;
        rig.start(live);
        ASSERT_TRUE(rig.runUntil(
            [&] { return rig.parent->ended != 0 || live->state == seqLiveRace::STATE_WAIT_START; },
            50));
        ASSERT_EQ(live->state, seqLiveRace::STATE_WAIT_START);
        ASSERT_NE(live->client, nullptr);
        port = live->client->receivePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(sender.open() == 0);
        ASSERT_TRUE(sender.bindTo(0, kPAIR));
    }
    // Sends and waits for the watch thread to judge it.
    void send(const std::vector<uint8_t>& bytes, cUDPSocket* from = nullptr)
    {
        cUDPSocket& s = from != nullptr ? *from : sender;
        const int32_t before = live->watcher->acceptedCount + live->watcher->droppedCount;
        cHostEntry to;
        to.set(kPAIR, port);
        ASSERT_EQ(s.sendTo(to, bytes.data(), long(bytes.size())), long(bytes.size()));
        for (int i = 0; i < 2000; ++i) {
            if (live->watcher->acceptedCount + live->watcher->droppedCount > before)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the watch thread did not take the datagram";
    }
    // Packet, start notice, frames until the race runs.
    void startRace(int32_t t = 5000)
    {
        send(livePacket(t, 3, 3));
        monitor.bLiveCasting = true;
        rig.frame();
        // A state set in a tick runs from the next one.
        ASSERT_EQ(live->nextState, seqLiveRace::STATE_RACE);
        startedAt = rig.now();
    }

    replay_rig::Rig rig;
    cJobThread queue;
    PairedMonitor monitor;
    cNetLiveRaceInfo info;
    seqLiveRace* live = nullptr; // the manager's
    uint16_t port = 0;
    cUDPSocket sender;
    int32_t startedAt = 0;
};

TEST_F(LiveRaceTest, LoadsBothCarsAndTellsThePairedCabinetItIsReady)
{
    startToTheWait();
    ASSERT_NE(live->race, nullptr);
    EXPECT_EQ(live->race->getActorCount(), 2);
    EXPECT_EQ(live->race->getMusicIndex(), cRace::kMUSIC_CHOOSE) << "music 0 keeps the race's own";
    EXPECT_STREQ(live->drivers[0]->getName(), "PAIRED");
    EXPECT_EQ(live->drivers[0]->getPrefName(), nullptr) << "home area 255 has no name";
    EXPECT_EQ(live->watcher->carCount.load(), 2);
    EXPECT_EQ(monitor.sent, (std::vector<uint32_t>{LIVECAST_VIEWER_READY}));
}

// The paired driver's avatar and sticker are made from the description as its car is loaded;
// the rival of the description has neither.
TEST_F(LiveRaceTest, ThePairedDriverShowsTheAvatarAndStickerOfTheDescription)
{
    avatartest::AvatarFolder files;
    avatartest::StickerFonts fonts;
    info.chara[0].avatarType = 0;
    info.chara[0].avatarParts[0] = 3;
    info.chara[0].avatarParts[1] = 8;
    cUserTeamStickerData design;
    design.init();
    design.layout = 1;
    design.colors[0] = 0x336699;
    std::memcpy(info.chara[0].sticker, &design, cUserTeamStickerData::kDESIGN_SIZE);
    monitor.setLiveRaceInfo(info);
    startToTheWait();
    EXPECT_NE(live->drivers[0]->getAvatarTexture(), nullptr);
    EXPECT_NE(live->drivers[0]->getTeamStickerTexture(), nullptr);
    EXPECT_EQ(live->drivers[1]->getAvatarTexture(), nullptr);
    EXPECT_EQ(live->drivers[1]->getTeamStickerTexture(), nullptr);
}

TEST_F(LiveRaceTest, WithoutAPacketTheStartWaitEndsAfterThreeSeconds)
{
    startToTheWait();
    const int32_t entered = rig.now();
    monitor.bLiveCasting = true; // the start notice alone is not enough
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 400));
    // Killed in the first tick past the deadline; the parent hears it at the next.
    const int32_t waited = rig.now() - entered;
    EXPECT_GT(waited, 3000 + 16);
    EXPECT_LE(waited, 3000 + 3 * 16);
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(monitor.sent,
              (std::vector<uint32_t>{LIVECAST_VIEWER_READY, LIVECAST_VIEWER_STOPPED}));
    EXPECT_EQ(cGameSession::_pInstance, nullptr) << "the replay's session is deleted";
}

TEST_F(LiveRaceTest, StartsOnThePacketAndTheNoticeWithTheClockOfThePairedRace)
{
    startToTheWait();
    send(livePacket(5000, 3, 3));
    rig.frame();
    EXPECT_EQ(live->nextState, seqLiveRace::STATE_WAIT_START) << "no start notice yet";
    EXPECT_EQ(rig.now() - live->race->getStartTime(), 5000) << "the local clock follows";
    monitor.bLiveCasting = true;
    rig.frame();
    ASSERT_EQ(live->nextState, seqLiveRace::STATE_RACE);
    EXPECT_EQ(live->overlayTime, rig.now() + 1000);
    EXPECT_EQ(live->overlay, nullptr);
    for (int i = 0; i < 1000 / 16; ++i) {
        rig.frame();
    }
    EXPECT_EQ(live->overlay, nullptr) << "at 1000 ms now is not past the overlay time";
    rig.frame();
    EXPECT_NE(live->overlay, nullptr);
    EXPECT_EQ(live->overlayTime, -1);
}

// Short golden trace: the paired car's position along the road as the frames show it, while
// packets 16 ms apart arrive ahead of the frames (each puts the car at race time x 0.01 m).
TEST_F(LiveRaceTest, TheCarsFollowThePackets)
{
    startToTheWait();
    startRace(5000);
    for (int32_t t = 5016; t <= 5160; t += 16)
        send(livePacket(t, 4, 4));
    std::vector<float> trace;
    for (int i = 0; i < 8; ++i) {
        rig.frame();
        trace.push_back(live->race->getActor(0)->carState.position.z);
    }
    SCOPED_TRACE(::testing::PrintToString(trace));
    for (size_t i = 1; i < trace.size(); ++i)
        EXPECT_GT(trace[i], trace[i - 1]) << "the car moves on with the packets";
    const std::vector<float> golden = kFollowTrace;
    ASSERT_EQ(trace.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_NEAR(trace[i], golden[i], 1e-4f) << i;
}

// The watch thread files packets at any moment, also between the two cars' ticks. The race's
// tick as far as the cars go, with a packet filed there: car 0's tick, the packet (due, stamped
// a millisecond before the frame's race time), car 1's tick.
seqLiveRace* g_between = nullptr;
int32_t g_filedAt = -1;

void tickTheCarsWithAPacketBetween(cRace* race)
{
    const uint32_t clock = uint32_t(race->getActorClock());
    race->getActor(0)->tick(clock);
    g_filedAt = int32_t(clock) - 1;
    const std::vector<uint8_t> p = livePacket(g_filedAt, 4, 4);
    // Standing in for the watch thread, which files nothing meanwhile (nothing is sent).
    cUDPVLWatcher& w = *g_between->watcher;
    ASSERT_TRUE(w.take(p.data(), long(p.size()), uint32_t(p.size()), w.pairAddress));
    race->getActor(1)->tick(clock);
}

// Both cars of a frame show one packet: the one filed between their ticks waits for the next
// frame in both, which then take it together.
TEST_F(LiveRaceTest, APacketFiledBetweenTheCarsTicksReachesBothInTheNextFrame)
{
    startToTheWait();
    startRace(5000);
    send(livePacket(5016, 4, 4));
    rig.frame();
    rig.frame(); // due from this frame's race time
    constexpr int n = cStreamCar::kHISTORY - 1;
    const cLiveNetCar& first = *live->cars[0];
    const cLiveNetCar& second = *live->cars[1];
    ASSERT_EQ(first.timeHist[n], 5016);
    ASSERT_EQ(second.timeHist[n], 5016);

    const sRaceFrameHooks saved = g_raceFrameHooks;
    g_between = live;
    g_raceFrameHooks.pTick = &tickTheCarsWithAPacketBetween;
    rig.frame();
    g_raceFrameHooks = saved;
    g_between = nullptr;
    ASSERT_GT(g_filedAt, 5016);
    EXPECT_EQ(first.timeHist[n], 5016);
    EXPECT_EQ(second.timeHist[n], 5016) << "the packet filed after car 0 took its frame's";
    EXPECT_EQ(first.consumedFrames, second.consumedFrames);

    rig.frame();
    EXPECT_EQ(first.timeHist[n], g_filedAt) << "due since the frame before";
    EXPECT_EQ(second.timeHist[n], g_filedAt);
    EXPECT_EQ(first.consumedFrames, second.consumedFrames);
    EXPECT_EQ(live->race->getActor(0)->carState.position.z,
              live->race->getActor(1)->carState.position.z)
        << "both blocks carry the same z: the two cars shown from one packet";
}

// A goal, an abort or an inactive car, of either car, ends the paired race alike.
struct EndCase
{
    const char* name;
    int32_t car;
    int32_t condition;
};

class LiveRaceEndTest : public LiveRaceTest, public ::testing::WithParamInterface<EndCase>
{};

TEST_P(LiveRaceEndTest, WaitsTwoSecondsThenFadesOneSecondAndEndsWithZero)
{
    const EndCase& c = GetParam();
    startToTheWait();
    startRace();
    send(livePacket(5100, 4, 4));
    rig.frame();
    EXPECT_EQ(live->race->getActor(1)->condition, cActor::ACTOR_CONDITION_RACE)
        << "conditions are forwarded";
    send(livePacket(5200, c.car == 0 ? c.condition : 4, c.car == 1 ? c.condition : 4));
    rig.frame();
    ASSERT_EQ(live->nextState, seqLiveRace::STATE_FINISHED);
    const int32_t end = rig.now();
    EXPECT_EQ(live->endDeadline, end + 2000);
    ASSERT_TRUE(rig.runUntil([&] { return live->nextState == seqLiveRace::STATE_FADE_OUT; }, 200));
    EXPECT_EQ(rig.now() - end, 2000 + 16);
    const int32_t fade = rig.now();
    EXPECT_EQ(live->endDeadline, fade + 1000);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 200));
    EXPECT_EQ(rig.now() - fade, kHeardAfterFade) << "killed in the first tick past the deadline";
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(monitor.sent,
              (std::vector<uint32_t>{LIVECAST_VIEWER_READY, LIVECAST_VIEWER_STOPPED}));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, LiveRaceEndTest,
    ::testing::Values(EndCase{"RivalGoal", 1, cActor::ACTOR_CONDITION_GOAL},
                      EndCase{"PairedAbort", 0, cActor::ACTOR_CONDITION_ABORT},
                      EndCase{"RivalAbort", 1, cActor::ACTOR_CONDITION_ABORT},
                      EndCase{"PairedInactive", 0, cActor::ACTOR_CONDITION_INACTIVE}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(LiveRaceTest, PacketsWhoseRaceTimeStaysTenSecondsBehindEndItWithoutAFade)
{
    startToTheWait();
    startRace(5000);
    // The stream goes on arriving, but with the old race time.
    bool faded = false;
    for (int i = 0; i < 800 && rig.parent->ended == 0; ++i) {
        if (i % 60 == 0)
            send(livePacket(5000, 4, 4));
        faded = faded || live->nextState >= seqLiveRace::STATE_FINISHED;
        rig.frame();
    }
    ASSERT_EQ(rig.parent->ended, 1);
    EXPECT_FALSE(faded);
    // The local estimate was 5000 at the start: killed in the first tick more than 10 s ahead
    // (10016 ms; 10000 is a whole number of ticks), heard as the goal's end is.
    EXPECT_EQ(rig.now() - startedAt, 10016 + kHeardAfterKill);
    EXPECT_EQ(rig.parent->childResult, 0);
}

// The sender's race time is outside input: one just below the 32-bit clock's wrap still ends
// the race 10 s after the last packet, as the clock's arithmetic wraps too.
TEST_F(LiveRaceTest, ARaceTimeAtTheClocksWrapStillEndsTenSecondsLater)
{
    startToTheWait();
    startRace(0x7FFFFFF0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 700));
    EXPECT_EQ(rig.now() - startedAt, 10016 + kHeardAfterKill);
}

TEST_F(LiveRaceTest, ThePairedRacesEndNoticeEndsItAtOnce)
{
    startToTheWait();
    startRace();
    rig.frame();
    monitor.bLiveCasting = false;
    const int32_t notice = rig.now();
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 10));
    EXPECT_EQ(rig.now() - notice, 16 + kHeardAfterKill) << "killed in the next tick";
    EXPECT_EQ(rig.parent->childResult, 0);
}

TEST_F(LiveRaceTest, SignalFiveIsIgnoredAndSixEndsItWithSixTellingThePairOnce)
{
    startToTheWait();
    startRace();
    rig.signal(5);
    for (int i = 0; i < 5; ++i)
        rig.frame();
    EXPECT_EQ(rig.parent->ended, 0);
    rig.signal(6);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 3));
    EXPECT_EQ(rig.parent->childResult, 6);
    EXPECT_EQ(monitor.sent,
              (std::vector<uint32_t>{LIVECAST_VIEWER_READY, LIVECAST_VIEWER_STOPPED}));
}

TEST_F(LiveRaceTest, DropsShortDatagramsAndThoseOfAnotherAddress)
{
    startToTheWait();
    send(livePacket(700, 4, 4, 151));
    cUDPSocket stranger;
    ASSERT_EQ(stranger.open(), 0);
    ASSERT_TRUE(stranger.bindTo(0, kSTRANGER));
    send(livePacket(800, 4, 4), &stranger);
    EXPECT_EQ(live->watcher->droppedCount.load(), 2);
    EXPECT_EQ(live->watcher->lastRaceTime.load(), 0);
    EXPECT_EQ(live->cars[0]->getFrameCount(), 0);
    send(livePacket(900, 4, 4));
    EXPECT_EQ(live->watcher->acceptedCount.load(), 1);
    EXPECT_EQ(live->watcher->lastRaceTime.load(), 900);
    EXPECT_EQ(live->cars[0]->getFrameCount(), 1);
    EXPECT_EQ(live->cars[1]->getFrameCount(), 1);
}

TEST_F(LiveRaceTest, ACastWithdrawnBeforeTheLoadIsDoneEndsItWithZero)
{
    monitor.nLiveCastRole = cStoreMonitor::LIVECAST_NONE;
    live = new seqLiveRace;
    rig.start(live);
    ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != 0; }, 20));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(monitor.sent, (std::vector<uint32_t>{LIVECAST_VIEWER_STOPPED}))
        << "never ready; told 3 at the end";
}

// Descriptions the sequence refuses or reads with care.
TEST_F(LiveRaceTest, DescriptionsOutOfRange)
{
    struct Case
    {
        const char* name;
        uint32_t participants, playerIndex, music;
        bool races;
        int32_t cars, paired, musicIndex;
    };
    const Case cases[] = {
        {"no car", 0, 0, 0, false, 0, 0, 0},
        {"three cars", 3, 0, 0, false, 0, 0, 0},
        {"one car", 1, 0, 7, true, 1, 0, 7},
        {"player index past the cars", 2, 2, 0, true, 2, 0, cRace::kMUSIC_CHOOSE},
        {"second car the player's", 2, 1, 16, true, 2, 1, 16},
        {"music no table has", 2, 0, 17, true, 2, 0, cRace::kMUSIC_CHOOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info.participants = c.participants;
        info.raceValue[1] = c.playerIndex;
        info.raceValue[2] = c.music;
        monitor.setLiveRaceInfo(info);
        monitor.sent.clear();
        const int before = rig.parent->ended;
        live = new seqLiveRace;
        rig.start(live);
        rig.runUntil(
            [&] {
                return rig.parent->ended != before || live->state == seqLiveRace::STATE_WAIT_START;
            },
            20);
        if (!c.races) {
            EXPECT_EQ(rig.parent->ended, before + 1);
            continue;
        }
        ASSERT_EQ(live->state, seqLiveRace::STATE_WAIT_START);
        EXPECT_EQ(live->race->getActorCount(), c.cars);
        EXPECT_EQ(live->pairedSlot(), c.paired);
        EXPECT_EQ(live->race->getMusicIndex(), c.musicIndex);
        EXPECT_EQ(live->watcher->carCount.load(), c.cars);
        rig.signal(1);
        ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended != before; }, 5));
        EXPECT_EQ(rig.parent->childResult, 1);
    }
}

// The watcher's judgement of a datagram, through the watch job's own call (receive record, then
// the bytes), without a socket.
TEST(LiveCastWatcher, TakesOnlyWholePacketsOfThePairedCabinet)
{
    const uint32_t pairNet = __builtin_bswap32(kPAIR);
    const uint32_t strangerNet = __builtin_bswap32(kSTRANGER);
    auto datagram = [](std::vector<uint8_t> bytes, uint32_t address, uint32_t sizeField) {
        std::vector<uint8_t> out(sizeof(sUDPReceiveRecord) + bytes.size());
        sUDPReceiveRecord record = {address, 0, sizeField, 0};
        std::memcpy(out.data(), &record, sizeof record);
        std::memcpy(out.data() + sizeof record, bytes.data(), bytes.size());
        return out;
    };
    std::vector<uint8_t> infinite = livePacket(400, 4, 4);
    // Car 1's first position float, made infinite.
    const float inf = INFINITY;
    std::memcpy(infinite.data() + 16 + 64 + 12, &inf, 4);
    std::vector<uint8_t> badTag = livePacket(400, 4, 4);
    badTag[0] ^= 1;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t address;
        int32_t cars;
        bool taken;
    };
    const Case cases[] = {
        {"whole packet", livePacket(400, 4, 5), pairNet, 2, true},
        {"151 bytes", livePacket(400, 4, 4, 151), pairNet, 2, false},
        {"another address", livePacket(400, 4, 4), strangerNet, 2, false},
        {"another tag", badTag, pairNet, 2, false},
        {"second car not finite, two cars", infinite, pairNet, 2, false},
        {"second car not finite, one car", infinite, pairNet, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cLiveNetCar first(0), second(1);
        cUDPVLWatcher watcher(pairNet);
        watcher.init();
        watcher.setCars(&first, c.cars == 2 ? &second : nullptr, c.cars);
        const std::vector<uint8_t> d = datagram(c.bytes, c.address, uint32_t(c.bytes.size()));
        watcher.notify(d.data(), long(c.bytes.size()));
        EXPECT_EQ(watcher.acceptedCount.load(), c.taken ? 1 : 0);
        EXPECT_EQ(watcher.droppedCount.load(), c.taken ? 0 : 1);
        EXPECT_EQ(watcher.lastRaceTime.load(), c.taken ? 400 : 0);
        EXPECT_EQ(first.getFrameCount(), c.taken ? 1 : 0);
        EXPECT_EQ(second.getFrameCount(), c.taken && c.cars == 2 ? 1 : 0);
        EXPECT_EQ(watcher.pQueue != nullptr ? watcher.pQueue->getCount() : 0, 0)
            << "the base ring stays unused";
        if (c.taken && c.cars == 2) {
            EXPECT_EQ(watcher.conditions[0].load(), 4);
            EXPECT_EQ(watcher.conditions[1].load(), 5);
        }
    }
}

} // namespace
