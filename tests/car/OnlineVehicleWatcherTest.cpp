// The opponent receiver's watcher in an online battle, fed over loopback with car-state packets
// the peer's UDP side enciphered: the peer's packet is taken and reads back equal, also one whose
// enciphered body happens to hold a word that is no finite float; what is refused once read as
// the car reads it (another match's ids, our own id echoed, a stranger receiver id, non-finite
// floats, cut or lengthened packets, a changed size field, no key); and a plain in-shop packet
// under the in-shop interface.
#include "app/cRingQueueBuffer.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cUDPVehicleWatcher.h"
#include "core/nuvoset/ByteOrder.h"
#include "tests/car/CarHarness.h"
#include "tests/car/NetCarSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace online_vehicle_watcher_test {
namespace {

using namespace car_harness;
using namespace net_car_support;

constexpr uint32_t kOWN_ID = 0x51A0C3E1u;
constexpr uint32_t kPEER_ID = 0x0B77D402u;
constexpr uint32_t kSTRANGER_ID = 0x0B77D403u;

// Where a versus packet holds floats.
constexpr size_t kFLOAT_OFFSETS[] = {28, 32, 36, 40, 48, 52, 56, 64, 68, 72, 76, 80, 84, 88, 92, 104};

bool finiteWord(const uint8_t* bytes)
{
    float f;
    std::memcpy(&f, bytes, sizeof f);
    return std::isfinite(f);
}

class OnlineWatcher : public ::testing::Test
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
                                            return new cNetTolvaCarReceiver(kPEER_ID);
                                        }});
        session.session.setRace(&rig->race());
        ASSERT_NE(rx().watcher, nullptr);
        peerSide.nOwnId = kPEER_ID;
        peerSide.nPeerId = kOWN_ID;
        peerSide.setKey(OnlineMatch::kKEY);
    }
    void TearDown() override
    {
        session.session.setRace(nullptr);
        rig.reset();
    }

    cNetTolvaCarReceiver& rx() { return static_cast<cNetTolvaCarReceiver&>(*rig->actor(1).carProgram); }
    cUDPVehicleWatcher& watcher() { return *rx().watcher; }

    static pktVehicleTolva frame(int32_t time)
    {
        pktVehicleTolva p = frameAt(time, 12.5f, 1.25f, -30.0f);
        p.angles[1] = 1.5f;
        p.accel = 200;
        p.flags = 0x01;
        p.mark = pktVehicleTolva::kPREDICTION_MARK;
        p.prediction = Yosoku{40.0f, 2.0f, 1.5f, -0.5f, 0, 77};
        p.difference = -3.25f;
        return p;
    }
    // The packet's bytes as the peer sends them: ids and cipher of its UDP side.
    std::vector<uint8_t> enciphered(const pktVehicleTolva& p, Torv_UDP_Match* side = nullptr)
    {
        std::vector<uint8_t> b = bytesOf(p);
        EXPECT_EQ((side != nullptr ? side : &peerSide)->encode_udp(b.data()), 112);
        return b;
    }
    // Sends and lets the client read it; whether the client had a datagram to read.
    void deliver(const std::vector<uint8_t>& b)
    {
        ASSERT_EQ(sender.send(client.port(), b.data(), long(b.size())), long(b.size()));
        ASSERT_TRUE(waitFor([&] { return client.client->pollOnce(); }));
    }

    Session session{0, true, cGameSession::SESSION_MODE_ONLINE_BATTLE};
    OnlineMatch online{session, kOWN_ID, kPEER_ID};
    Client client{false};
    Sender sender;
    Torv_UDP_Match peerSide;
    std::unique_ptr<Rig> rig;
};

TEST_F(OnlineWatcher, ThePeersEncipheredPacketIsTakenAndReadsBackEqual)
{
    const pktVehicleTolva sent = frame(480);
    const std::vector<uint8_t> b = enciphered(sent);
    const std::vector<uint8_t> plain = bytesOf(sent);
    ASSERT_NE(std::memcmp(b.data() + 16, plain.data() + 16, 96), 0) << "the body travels enciphered";
    deliver(b);
    ASSERT_EQ(watcher().pQueue->getCount(), 1);
    EXPECT_EQ(watcher().droppedCount.load(), 0);

    EXPECT_EQ(rx().getNextFrameTime(), 480);
    pktVehicleTolva got;
    ASSERT_TRUE(rx().getNextFrame(got));
    EXPECT_EQ(got.sender, kPEER_ID);
    EXPECT_EQ(got.receiver, kOWN_ID);
    EXPECT_EQ(got.raceTime, 480);
    EXPECT_EQ(got.flags, sent.flags);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.position[i], sent.position[i]) << i;
    EXPECT_EQ(got.angles[1], sent.angles[1]);
    EXPECT_EQ(got.accel, sent.accel);
    EXPECT_TRUE(got.hasPrediction());
    EXPECT_EQ(got.prediction.pathPos, sent.prediction.pathPos);
    EXPECT_EQ(got.prediction.offsetZ, sent.prediction.offsetZ);
    EXPECT_EQ(got.prediction.steps, 77);
    EXPECT_EQ(got.difference, sent.difference);
    EXPECT_EQ(rx().refusedPackets, 0);

    // A body whose enciphered bytes put a word that is no finite float where a float goes is
    // still the peer's finite frame: judged deciphered, it is taken.
    std::vector<uint8_t> odd;
    int32_t time = 0;
    for (int32_t t = 1000; t < 200000 && odd.empty(); ++t) {
        std::vector<uint8_t> candidate = enciphered(frame(t));
        for (size_t at : kFLOAT_OFFSETS)
            if (!finiteWord(candidate.data() + at)) {
                odd = candidate;
                time = t;
                break;
            }
    }
    ASSERT_FALSE(odd.empty());
    deliver(odd);
    ASSERT_EQ(watcher().pQueue->getCount(), 1);
    ASSERT_TRUE(rx().getNextFrame(got));
    EXPECT_EQ(got.raceTime, time);
    EXPECT_EQ(got.position[0], 12.5f);
    EXPECT_EQ(watcher().droppedCount.load(), 0);
}

TEST_F(OnlineWatcher, WhatTheCarCouldNotReadIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Torv_UDP_Match otherMatch, ownSide;
    otherMatch.nOwnId = kSTRANGER_ID;
    otherMatch.nPeerId = kOWN_ID;
    otherMatch.setKey(OnlineMatch::kKEY);
    ownSide.nOwnId = kOWN_ID;
    ownSide.nPeerId = kPEER_ID;
    ownSide.setKey(OnlineMatch::kKEY);

    struct Case
    {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        bool offered = true; // false: the client drops it before any watcher
    };
    const Case cases[] = {
        {"another match's sender", [&] { return enciphered(frame(100), &otherMatch); }},
        {"our own id echoed back", [&] { return enciphered(frame(100), &ownSide); }},
        {"a stranger receiver id",
         [&] {
             std::vector<uint8_t> b = enciphered(frame(100));
             nuvo::storeLE<uint32_t>(b.data() + UDP_HEADER::kRECEIVER, kSTRANGER_ID);
             return b;
         }},
        {"a nan position",
         [&] {
             pktVehicleTolva p = frame(100);
             p.position[1] = nan;
             return enciphered(p);
         }},
        {"an infinite race difference",
         [&] {
             pktVehicleTolva p = frame(100);
             p.difference = inf;
             return enciphered(p);
         }},
        {"a nan prediction offset",
         [&] {
             pktVehicleTolva p = frame(100);
             p.prediction.offsetX = nan;
             return enciphered(p);
         }},
        {"cut short of its size field",
         [&] {
             std::vector<uint8_t> b = enciphered(frame(100));
             b.resize(96);
             return b;
         },
         false},
        {"cut with its size field",
         [&] {
             std::vector<uint8_t> b = enciphered(frame(100));
             b.resize(96);
             nuvo::storeLE<uint16_t>(b.data() + UDP_HEADER::kSIZE, 96);
             return b;
         }},
        {"a block too many",
         [&] {
             std::vector<uint8_t> b = enciphered(frame(100));
             b.resize(128, 0);
             return b;
         }},
        {"a changed size field",
         [&] {
             std::vector<uint8_t> b = enciphered(frame(100));
             nuvo::storeLE<uint16_t>(b.data() + UDP_HEADER::kSIZE, 80);
             return b;
         }},
    };
    int dropped = 0, offered = 0;
    for (const Case& c : cases) {
        deliver(c.make());
        if (c.offered) {
            ++dropped;
            ++offered;
        }
        EXPECT_EQ(watcher().pQueue->getCount(), 0) << c.name;
        EXPECT_EQ(watcher().droppedCount.load(), dropped) << c.name;
        EXPECT_EQ(watcher().receivedCount.load(), offered) << c.name;
    }

    // The peer's packet still passes after all that.
    deliver(enciphered(frame(200)));
    EXPECT_EQ(watcher().pQueue->getCount(), 1);
    pktVehicleTolva got;
    ASSERT_TRUE(rx().getNextFrame(got));
    EXPECT_EQ(got.raceTime, 200);
}

TEST_F(OnlineWatcher, WithoutTheKeyNothingIsTaken)
{
    Torv_UDP_Match* keyed = online.match.pUdp;
    online.match.pUdp = new Torv_UDP_Match;
    online.match.pUdp->nOwnId = kOWN_ID;
    online.match.pUdp->nPeerId = kPEER_ID;
    deliver(enciphered(frame(100)));
    EXPECT_EQ(watcher().pQueue->getCount(), 0);
    EXPECT_EQ(watcher().droppedCount.load(), 1);
    delete online.match.pUdp;
    online.match.pUdp = keyed;
}

TEST_F(OnlineWatcher, APlainPacketUnderTheInShopInterfaceIsTakenAsSent)
{
    session.session.setMatchInterface(&session.match);
    pktVehicleTolva sent = frame(300);
    sent.sender = kPEER_ID;
    deliver(bytesOf(sent));
    ASSERT_EQ(watcher().pQueue->getCount(), 1);
    pktVehicleTolva got;
    ASSERT_TRUE(rx().getNextFrame(got));
    EXPECT_EQ(got.raceTime, 300);
    EXPECT_EQ(got.position[2], sent.position[2]);
    EXPECT_EQ(got.prediction.steps, 77);

    // In-shop the floats are judged as they came: a nan is refused.
    pktVehicleTolva bad = sent;
    bad.angles[0] = std::numeric_limits<float>::quiet_NaN();
    deliver(bytesOf(bad));
    EXPECT_EQ(watcher().pQueue->getCount(), 0);
    EXPECT_EQ(watcher().droppedCount.load(), 1);
}

} // namespace
} // namespace online_vehicle_watcher_test
