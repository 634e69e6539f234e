// The live cast to the paired cabinet: a recording in-shop monitor paired with 127.0.0.1 and a
// socket on the pair's port 19999 that receives one 152-byte packet per racing frame, equal to
// golden bytes. The suite binds the fixed port, so it holds a resource lock (its name).
#include "tests/race/frame/RaceHarness.h"

#include <cstring>

#include "cabinet/cSystem.h"
#include "engine/system/sSystem.h"
#include "net/cHostEntry.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPSocket.h"
#include "race/RaceLiveCast.h"

using race_harness::Options;
using race_harness::Rig;

namespace {

// Stands in for the monitor and answers from its own members, so no network partner is needed. A
// request makes this side the caster, LIVECAST_END takes the role away again, and both leave a
// trace (requests, description, controls) for the tests to compare.
class PairedMonitor : public cStoreMonitor
{
public:
    // The loopback address as the pair's is what brings the packets back to the receiver bound in
    // the test. Registration comes last, after both host states are filled.
    PairedMonitor()
    {
        own.init();
        pair.init();
        pair.nAddress = cHostEntry::kLOOPBACK;
        nLinkState = LINK_LINKED;
        _pInstance = this;
    }
    ~PairedMonitor() override { _pInstance = nullptr; }
    int initialize() override { return 0; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return &own; }
    const sHostStatus* getPairHost() override { return &pair; }
    // Keeps the raw bytes of the info, since the test reads words at fixed offsets, and takes the
    // caster role at once, as if the pair had agreed.
    void requestLiveCasting(const cNetLiveRaceInfo& info) override
    {
        ++requests;
        std::memcpy(description, &info, sizeof(description));
        nLiveCastRole = LIVECAST_CASTER;
    }
    // Logs the code it is given, but only LIVECAST_END changes the role.
    void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) override
    {
        controls.push_back(uint32_t(code));
        if (code == LIVECAST_END)
            nLiveCastRole = LIVECAST_NONE;
    }
    sHostStatus own{};
    sHostStatus pair{};
    int requests = 0;
    uint8_t description[948] = {};
    std::vector<uint32_t> controls;
};

// The cabinet with live casting on, the network up, a monitor paired with this host.
struct Cabinet
{
    // The members are built before this body runs, so the monitor has already registered itself
    // here. Declare a Cabinet before the Rig: the race asks for the cast while the Rig is being
    // built, and the Rig must be gone before these pointers are cleared.
    Cabinet()
    {
        cSystem::_pInstance = &machine;
        machine._ucLiveCasting = 1;
        cNetStatMonitor::_pInstance = &stat;
        stat.setLinkUp(true);
    }
    ~Cabinet()
    {
        cSystem::_pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
    }
    cSystem machine;
    cNetStatMonitor stat;
    PairedMonitor monitor;
};

// The floats sent as they are have exact binary forms, so the golden bytes need no tolerance.
// Throttle 0.5 gives 127.5 of 255 and is cut to 127. The spin bytes fit 256 steps per half turn:
// 3.0 * 256 / pi = 244.5 gives 244, and 3.2 gives 260.8, which wraps to 4.
void poseCar(cCarState& s, float spin0, float spin1)
{
    s.flags = 0x10;
    s.steerAngle = 0.25f;
    s.position = _sSerial::_sVector3d(1.0f, 2.0f, 3.0f);
    s.throttle = 0.5f;
    s.brake = 1.0f;
    s.pitch = 0.5f;
    s.yaw = -1.0f;
    s.roll = 2.0f;
    s.tireSpin[0] = spin0;
    s.tireSpin[1] = spin1;
    s.tireSpin[2] = 0.0f;
    s.tireSpin[3] = 0.0f;
    s.relativeStroke = false;
    s.susStroke[0] = 0.5f;
    s.susStroke[1] = -0.25f;
    s.susStroke[2] = 0.0f;
    s.susStroke[3] = 1.0f;
}

// The 56-byte record of poseCar(3.0, 3.2).
const uint8_t kCAR[56] = {
    0x10, 0x00, 0x00, 0x00,             // flags
    0x00, 0x00, 0x80, 0x3E,             // steering 0.25
    0x00, 0x00, 0x80, 0x3F,             // x 1
    0x00, 0x00, 0x00, 0x40,             // y 2
    0x00, 0x00, 0x40, 0x40,             // z 3
    0x7F, 0xFF, 0x00, 0x00,             // throttle 127, brake 255, reserved
    0x00, 0x00, 0x00, 0x3F,             // pitch 0.5
    0x00, 0x00, 0x80, 0xBF,             // yaw -1
    0x00, 0x00, 0x00, 0x40,             // roll 2
    244, 4, 0, 0,                       // spins of 3.0 and 3.2 rad
    0x00, 0x00, 0x00, 0x3F,             // strokes 0.5
    0x00, 0x00, 0x80, 0xBE,             // -0.25
    0x00, 0x00, 0x00, 0x00,             // 0
    0x00, 0x00, 0x80, 0x3F,             // 1
};

// Builds the expected packet: race clock at 16 and microseconds at 20, both low byte first, the
// first car at 24 and the second at 88, their states at 144 and 148. Bytes not written here must
// be zero, among them 80 to 87 between the cars and, with one car, the whole second record.
std::vector<uint8_t> golden(int32_t raceClock, uint32_t micros, bool second)
{
    std::vector<uint8_t> p(152, 0);
    p[0] = 0x4C;
    p[1] = 0x56;
    p[2] = 0x98;
    p[3] = 0x00;
    for (int i = 0; i < 4; ++i) {
        p[16 + i] = uint8_t(uint32_t(raceClock) >> (8 * i));
        p[20 + i] = uint8_t(micros >> (8 * i));
    }
    std::memcpy(&p[24], kCAR, 56);
    p[144] = 4; // racing
    if (second) {
        std::memcpy(&p[88], kCAR, 56);
        p[148] = 4;
    }
    return p;
}

} // namespace

TEST(RaceLiveCastOnPort19999, OnePacketPerRacingFrameEqualToGoldenBytes)
{
    race_harness::Sound sound;
    Cabinet cabinet;
    cUDPSocket receiver;
    // The two calls report success differently: open() by a false result, bindTo() by a true one.
    ASSERT_FALSE(receiver.open());
    ASSERT_TRUE(receiver.bindTo(race_live::kPORT, cHostEntry::kLOOPBACK));

    for (int cars : {1, 2}) {
        SCOPED_TRACE(cars);
        Options o;
        o.cars = cars;
        o.steps[0] = o.steps[1] = 0.0f;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr);
        // One cabinet serves both rounds and the counter is not reset, so it reads 1 after the
        // one-car rig and 2 after the two-car rig, which happens to equal cars.
        EXPECT_EQ(cabinet.monitor.requests, cars) << "the description at the ready";
        uint32_t word;
        std::memcpy(&word, cabinet.monitor.description + 8, 4);
        EXPECT_EQ(word, uint32_t(cars));
        std::memcpy(&word, cabinet.monitor.description + 0, 4);
        EXPECT_EQ(word, 2u) << "time attack";
        for (int i = 0; i < cars; ++i)
            rig.program(i).pose = [](cCarState& s) { poseCar(s, 3.0f, 3.2f); };
        rig.startRace();
        // Drain what the countdown sent.
        uint8_t buffer[512];
        cHostEntry from;
        // The socket was bound before the race, so packets from the countdown are queued. Left
        // there, they would be counted with the first checked frame and break both the bytes and
        // the count of one.
        while (receiver.polling() != 0)
            receiver.receiveFrom(&from, buffer, sizeof(buffer));
        // The stamp is the harness clock less this moment, so it can be compared exactly and not
        // just within a range.
        const int64_t ready = rig.race->getReadyMicros();
        for (int frame = 0; frame < 3; ++frame) {
            rig.frame();
            int received = 0;
            // Even on loopback a datagram may not be readable at once. This waits up to about 200
            // ms and leaves as soon as one is there; the loop below then takes all that came, so a
            // second packet would show in the count.
            for (int wait = 0; wait < 200 && receiver.polling() == 0; ++wait)
                _sSystem::sleepMilliSec(1);
            while (receiver.polling() != 0) {
                const long n = receiver.receiveFrom(&from, buffer, sizeof(buffer));
                ASSERT_EQ(n, 152);
                const std::vector<uint8_t> expected =
                    golden(rig.race->getActorClock(), uint32_t(Rig::s_micros - ready), cars == 2);
                EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 152), expected) << "frame " << frame;
                ++received;
            }
            EXPECT_EQ(received, 1);
        }
        // The network down: nothing is sent.
        cabinet.stat.setLinkUp(false);
        rig.frame();
        // Nothing can be polled for when nothing should come, so a stray packet gets 20 ms to
        // arrive.
        _sSystem::sleepMilliSec(20);
        EXPECT_EQ(receiver.polling(), 0);
        cabinet.stat.setLinkUp(true);
        // Ending the race must send exactly one control, the end code. The monitor then drops the
        // caster role, and the next frame stays silent although the link is up again.
        rig.race->raceOver();
        EXPECT_EQ(cabinet.monitor.controls, (std::vector<uint32_t>{LIVECAST_END}));
        rig.frame();
        _sSystem::sleepMilliSec(20);
        EXPECT_EQ(receiver.polling(), 0) << "the cast has ended";
        rig.race->exit();
        EXPECT_EQ(rig.race->getLiveSocket(), nullptr);
        cabinet.monitor.controls.clear();
    }
}

TEST(RaceLiveCastOnPort19999, NothingIsPreparedUnpairedOffOrInOtherModes)
{
    race_harness::Sound sound;
    struct Row
    {
        const char* name;
        int32_t mode;
        bool setting;
        int32_t link;
        bool prepared;
    };
    const Row rows[] = {
        {"story", cGameSession::SESSION_MODE_STORY, true, cStoreMonitor::LINK_LINKED, true},
        {"online", cGameSession::SESSION_MODE_ONLINE_BATTLE, true, cStoreMonitor::LINK_LINKED, true},
        {"in-shop versus", cGameSession::SESSION_MODE_STORE_VERSUS, true, cStoreMonitor::LINK_LINKED, false},
        {"demo", cGameSession::SESSION_MODE_DEMO, true, cStoreMonitor::LINK_LINKED, false},
        {"setting off", cGameSession::SESSION_MODE_TIME_ATTACK, false, cStoreMonitor::LINK_LINKED, false},
        {"not paired", cGameSession::SESSION_MODE_TIME_ATTACK, true, cStoreMonitor::LINK_COUNTING, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cabinet cabinet;
        // The setting and the link state must be in place before the Rig is built, as its
        // construction already decides whether a cast is prepared.
        cabinet.machine._ucLiveCasting = row.setting ? 1 : 0;
        cabinet.monitor.nLinkState = row.link;
        Options o;
        o.mode = row.mode;
        Rig rig(o);
        EXPECT_EQ(cabinet.monitor.requests, row.prepared ? 1 : 0);
        EXPECT_EQ(rig.race->getLiveSocket() != nullptr, row.prepared);
    }
}

TEST(RaceLiveCastPacket, SpinBytesAndAOneCarRace)
{
    race_harness::Sound sound;
    Options o;
    o.steps[0] = 0.0f;
    Rig rig(o);
    rig.program(0).pose = [](cCarState& s) { poseCar(s, 3.0f, 3.2f); };
    rig.startRace();
    // Left uninitialised on purpose of the check below: the zeros of the absent car must be
    // written by writePacket() itself. No cabinet or socket is needed to build a packet.
    uint8_t packet[152];
    race_live::writePacket(*rig.race, packet);
    EXPECT_EQ(packet[24 + 36], 244);
    EXPECT_EQ(packet[24 + 37], 4);
    for (int i = 88; i < 152; ++i) {
        // Bytes 144 to 147 hold the first car's state and may be set; the second car's state at
        // 148 must be zero like its record.
        if (i >= 144 && i < 148)
            continue;
        EXPECT_EQ(packet[i], 0) << "byte " << i << " of the missing second car";
    }
}
