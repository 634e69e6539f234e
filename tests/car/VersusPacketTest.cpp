// The versus car-state, live-cast and path-car packets: their bytes, the byte forms of pedals and
// tyre spins, what readers refuse, and the sender's rate, stop flag, prediction block and
// catch-up distance on the generated circuit.
#include "car/cNetTolvaCarReceiver.h"
#include "car/cNetTolvaCarSender.h"
#include "car/pktVehicleTolva.h"
#include "tests/car/CarHarness.h"
#include "tests/car/NetCarSupport.h"
#include "app/cRingQueueBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace versus_packet_test {
namespace {

using namespace car_harness;
using namespace net_car_support;

// Ties every packet test to one reference set of field values and its hand-laid byte tables, so
// writers and readers are each checked against fixed bytes and not merely against each other. The
// plain tests write goldenFields, compare or damage the bytes, and read them back. The
// VersusSender tests put a real cNetTolvaCarSender into a Rig with a session and a loopback
// client, set the session's race after building the rig, then drive the sender by whole frames or
// by direct calls. The last test goes from a cCarState straight to path-car bytes and compares
// them with the same table.
pktVehicleTolva goldenFields()
{
    pktVehicleTolva p;
    // Each byte of the stamp differs, as in microTime, so a wrong byte order shows up: 0x11223344
    // must travel as 44 33 22 11.
    p.stamp = 0x11223344u;
    p.sender = 1;
    p.receiver = 0;
    p.raceTime = 1000;
    p.microTime = 0xAABBCCDDu;
    p.flags = 0x21;
    // The float fields use values that binary floats hold exactly, such as 0.5 = 0x3F000000, so
    // their bytes can be compared without a tolerance.
    p.steerAngle = 0.5f;
    p.position[0] = 1.0f;
    p.position[1] = 2.0f;
    p.position[2] = -1.0f;
    p.accel = 0xFF;
    p.brake = 0x80;
    p.angles[0] = 0.25f;
    p.angles[1] = 3.0f;
    p.angles[2] = -0.5f;
    const uint8_t spins[4] = {1, 2, 3, 4};
    std::memcpy(p.spin, spins, 4);
    p.suspension[0] = 0.5f;
    p.suspension[1] = -0.5f;
    p.suspension[2] = 1.0f;
    p.suspension[3] = 0.25f;
    // The mark is 0x3480 with the wrong-way flag in bit 0, so it has to match the prediction's
    // wrongWay of 1 set next. A zero mark means the packet has no prediction.
    p.mark = 0x3481;
    // In order: path position, catch-up distance, two offsets, wrong way, steps. The wrong-way
    // value has no word of its own in the packet; it travels in bit 0 of the mark at byte 96.
    p.prediction = Yosoku{100.0f, 1.5f, 2.0f, -1.0f, 1, 77};
    p.difference = 10.0f;
    return p;
}

// The versus packet of goldenFields, byte by byte.
const uint8_t kGOLDEN_VERSUS[112] = {
    0x4D, 0x56, 0x70, 0x00,                         // tag, size 112
    0x44, 0x33, 0x22, 0x11,                         // stamp
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // sender 1, receiver 0
    0xE8, 0x03, 0x00, 0x00,                         // race time 1000
    0xDD, 0xCC, 0xBB, 0xAA,                         // micro time
    0x21, 0x00, 0x00, 0x00,                         // flags
    0x00, 0x00, 0x00, 0x3F,                         // steering 0.5
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xBF, // 1, 2, -1
    0xFF, 0x80, 0x00, 0x00,                         // pedals, zero
    0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0xBF, // 0.25, 3, -0.5
    0x01, 0x02, 0x03, 0x04,                         // tyre spins
    0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3E,
    0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC0, 0x3F, // path position 100, catch-up 1.5
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xBF, // offsets 2, -1
    0x81, 0x34, 0x00, 0x00,                         // 0x3480 + wrong way
    0x4D, 0x00, 0x00, 0x00,                         // steps 77
    0x00, 0x00, 0x20, 0x41,                         // difference 10
    0x00, 0x00, 0x00, 0x00,
};

// The path-car packet of the same fields: no steering, spins, suspension or prediction.
const uint8_t kGOLDEN_PATH[80] = {
    0x48, 0x56, 0x50, 0x00, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xE8, 0x03, 0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA, 0x21, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,                         // no steering angle
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xBF,
    0xFF, 0x80, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0xBF,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

TEST(VersusPacket, GoldenBytesOfBothFormats)
{
    const pktVehicleTolva p = goldenFields();
    uint8_t versus[112];
    writeVehicleTolva(p, versus);
    // The memcmp is an EXPECT, so a mismatch lets the test go on to the loop, which names the
    // first byte that differs.
    EXPECT_EQ(std::memcmp(versus, kGOLDEN_VERSUS, 112), 0);
    for (size_t i = 0; i < 112; ++i)
        ASSERT_EQ(versus[i], kGOLDEN_VERSUS[i]) << "byte " << i;
    uint8_t path[80];
    writePathTraceCar(p, path);
    for (size_t i = 0; i < 80; ++i)
        ASSERT_EQ(path[i], kGOLDEN_PATH[i]) << "byte " << i;

    pktVehicleTolva back;
    // Reads the table and not the bytes just written, so an error shared by writer and reader
    // cannot cancel itself out.
    ASSERT_TRUE(readVehicleTolva(kGOLDEN_VERSUS, 112, &back));
    EXPECT_EQ(back.raceTime, 1000);
    EXPECT_EQ(back.sender, 1u);
    EXPECT_EQ(back.flags, 0x21u);
    EXPECT_FLOAT_EQ(back.angles[1], 3.0f);
    EXPECT_TRUE(back.hasPrediction());
    EXPECT_EQ(back.prediction.wrongWay, 1);
    EXPECT_EQ(back.prediction.steps, 77);
    EXPECT_FLOAT_EQ(back.prediction.pathPos, 100.0f);
    EXPECT_FLOAT_EQ(back.difference, 10.0f);
    // Takes the race time from the raw packet without decoding the rest: bytes 16 to 19 are E8 03
    // 00 00, which is 1000.
    EXPECT_EQ(vehicleTolvaRaceTime(kGOLDEN_VERSUS), 1000);
}

TEST(VersusPacket, APacketWithoutTheMarkWritesNoPrediction)
{
    pktVehicleTolva p = goldenFields();
    p.mark = 0;
    uint8_t bytes[112];
    writeVehicleTolva(p, bytes);
    // Bytes 80 to 103 are the prediction block: path position, catch-up, two offsets, mark and
    // steps. The difference at byte 104 lies outside it, so the loop stops there. The prediction's
    // fields are still filled in p; clearing the mark alone must keep them out of the packet.
    for (size_t i = 80; i < 104; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    pktVehicleTolva back;
    ASSERT_TRUE(readVehicleTolva(bytes, 112, &back));
    EXPECT_FALSE(back.hasPrediction());
}

TEST(VersusPacket, PedalAndSpinBytes)
{
    struct Case
    {
        const char* name;
        float value;
        uint8_t pedal;
    };
    // A pedal is clamped to 0..1, scaled by 255 and cut, not rounded: 0.999 gives 254.7 and
    // travels as 254, 0.5 gives 127.5 and travels as 127. Full 255 therefore needs a value of at
    // least 1. NaN becomes 0, a released pedal.
    const Case pedals[] = {
        {"full", 1.0f, 255}, {"almost", 0.999f, 254}, {"half", 0.5f, 127}, {"zero", 0.0f, 0},
        {"above", 1.7f, 255}, {"below", -0.2f, 0}, {"nan", std::nanf(""), 0},
    };
    for (const Case& c : pedals)
        EXPECT_EQ(pedalByte(c.value), c.pedal) << c.name;

    const float pi = 3.14159265358979f;
    struct Spin
    {
        const char* name;
        float angle;
        uint8_t byte;
    };
    // An angle becomes units of pi/32768, cut toward zero, then shifted right by 7 and masked to a
    // byte, so one step is pi/256 and the byte repeats every half turn. Half pi is 16384 units,
    // and 16384 >> 7 = 128; pi is 32768 units, which gives 256 and wraps to 0. Minus half pi gives
    // -128, whose low byte is 128 again.
    const Spin spins[] = {
        {"pi travels as 0", pi, 0},
        {"half pi", pi / 2.0f, 128},
        {"zero", 0.0f, 0},
        {"just under pi", pi * 255.5f / 256.0f, 255},
        {"two pi", 2.0f * pi, 0},
        {"minus half pi", -pi / 2.0f, 128},
        {"a long race's angle", 1000.0f * pi + pi / 2.0f, 128},
        // The definition taken in 64 bits, where it does not overflow.
        {"beyond 32 bits of units", 1.0e9f,
         uint8_t((int64_t(std::trunc(1.0e9 * 32768.0 / 3.14159265358979323846)) >> 7) & 0xFF)},
        {"infinite", std::numeric_limits<float>::infinity(), 0},
    };
    for (const Spin& s : spins)
        EXPECT_EQ(spinByte(s.angle), s.byte) << s.name;
    // The way back yields an angle from 0 up to just under pi: 128 * pi / 256 is half pi. Whole
    // half turns are lost in the byte.
    EXPECT_FLOAT_EQ(spinAngle(128), pi / 2.0f);
    EXPECT_FLOAT_EQ(spinAngle(0), 0.0f);
}

TEST(VersusPacket, ReadersRefuseWhatACarCannotShow)
{
    std::vector<uint8_t> good(kGOLDEN_VERSUS, kGOLDEN_VERSUS + 112);
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each damage touches one rule: exact length, tag, size field, or one float that is not
    // finite. Floats are little-endian, so the last two of a float's four bytes are enough for a
    // NaN: C0 7F at bytes 34 and 35 turns position[0] into 0x7FC00000. Yaw at bytes 52 to 55 needs
    // all four set, because infinity requires a zero mantissa.
    const Case cases[] = {
        {"short", [](std::vector<uint8_t>& b) { b.resize(111); }},
        {"long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"tag", [](std::vector<uint8_t>& b) { b[0] = 0x4C; }},
        {"size field", [](std::vector<uint8_t>& b) { b[2] = 0x6F; }},
        {"nan position", [](std::vector<uint8_t>& b) { b[35] = 0x7F; b[34] = 0xC0; }},
        {"infinite yaw", [](std::vector<uint8_t>& b) { b[52] = 0; b[53] = 0; b[54] = 0x80; b[55] = 0x7F; }},
        {"nan suspension", [](std::vector<uint8_t>& b) { b[79] = 0xFF; b[78] = 0xFF; }},
        {"nan prediction", [](std::vector<uint8_t>& b) { b[83] = 0x7F; b[82] = 0xC0; }},
        {"nan difference", [](std::vector<uint8_t>& b) { b[107] = 0x7F; b[106] = 0xC0; }},
        {"nan steering", [](std::vector<uint8_t>& b) { b[31] = 0x7F; b[30] = 0xC0; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding whether the next is refused on
        // its own.
        std::vector<uint8_t> b = good;
        c.damage(b);
        pktVehicleTolva out;
        // The golden race time is 1000, so -5 survives only if the reader checks the whole packet
        // before it stores anything in out.
        out.raceTime = -5;
        EXPECT_FALSE(readVehicleTolva(b.data(), long(b.size()), &out)) << c.name;
        EXPECT_EQ(out.raceTime, -5) << c.name << ": a refused packet changes nothing";
    }
    EXPECT_FALSE(readVehicleTolva(nullptr, 112, nullptr));
}

TEST(VersusPacket, LiveCastBlocksReportBlockZerosTime)
{
    pktVehicleTolva cars[2] = {goldenFields(), goldenFields()};
    // A race time of its own for the second car, so that reading block 1 shows which of the two
    // times is reported.
    cars[1].raceTime = 5555;
    cars[1].position[0] = 42.0f;
    cars[1].suspension[2] = 1.5f;
    uint8_t bytes[152];
    writeLiveCast(cars, bytes);
    EXPECT_EQ(bytes[0], 0x4C);
    EXPECT_EQ(bytes[1], 0x56);
    EXPECT_EQ(bytes[2], 152);
    pktVehicleTolva block;
    ASSERT_TRUE(readLiveCastBlock(bytes, 152, 1, &block));
    EXPECT_FLOAT_EQ(block.position[0], 42.0f);
    EXPECT_EQ(block.raceTime, 1000) << "block 0's race time";
    // The length must be exactly 152 and the block index 0 or 1, so one byte too few, index 2 and
    // index -1 are each refused.
    EXPECT_FALSE(readLiveCastBlock(bytes, 151, 0, &block));
    EXPECT_FALSE(readLiveCastBlock(bytes, 152, 2, &block));
    EXPECT_FALSE(readLiveCastBlock(bytes, 152, -1, &block));
    // The real length stays 152 here; only the size field in the header disagrees, and that alone
    // must refuse a block that is otherwise readable.
    bytes[2] = 151;
    EXPECT_FALSE(readLiveCastBlock(bytes, 152, 0, &block));
}

// The watch thread's judgement without decoding agrees with readLiveCastBlock: every word of
// both blocks set to each value that is not finite (or to the largest finite one), and the
// header cases.
TEST(VersusPacket, LiveCastJudgementWithoutDecodingAgreesWithTheReader)
{
    pktVehicleTolva cars[2] = {goldenFields(), goldenFields()};
    uint8_t whole[152];
    writeLiveCast(cars, whole);
    const float values[] = {INFINITY, -INFINITY, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::max(), -0.0f};
    // These are kept as integers and copied as bits, so the exact NaN patterns reach the packet
    // without passing through a float. Four of them are not finite; 0x7F7FFFFF is the largest
    // finite float and must be accepted. With the two infinities and the NaN of the list above,
    // that makes seven refused values per float.
    const uint32_t raw[] = {0x7FC00001u, 0xFF800001u, 0x7F800000u, 0x7F7FFFFFu, 0xFFFFFFFFu};
    int refused = 0;
    auto agree = [&](const uint8_t* bytes, long length, const std::string& what) {
        pktVehicleTolva block;
        // Indices -1 and 2 lie just outside the two blocks, so both functions must also agree on
        // refusing those.
        for (int k = -1; k <= 2; ++k)
            EXPECT_EQ(isLiveCastBlockReadable(bytes, length, k),
                      readLiveCastBlock(bytes, length, k, &block))
                << what << ", block " << k;
        // The expected verdict on the header, worked out by hand. The null test comes first
        // because the later terms read the bytes.
        bool readable = bytes != nullptr && length == 152 && bytes[0] == 0x4C && bytes[1] == 0x56
                        && bytes[2] == 152 && bytes[3] == 0;
        // Builds the packet's verdict step by step: with 0 cars the header alone decides, with 1
        // block 0 must also be readable, with 2 both blocks. Damage in block 1 must therefore
        // leave the verdict for one car unchanged.
        for (int count = 0; count <= 2; ++count) {
            if (count > 0)
                readable = readable && readLiveCastBlock(bytes, length, count - 1, &block);
            EXPECT_EQ(isLiveCastPacketReadable(bytes, length, count), readable)
                << what << ", " << count << " cars";
        }
        EXPECT_FALSE(isLiveCastPacketReadable(bytes, length, 3)) << what;
        // By now readable covers the header and both blocks, so each call adds at most one,
        // however many blocks are bad.
        refused += readable ? 0 : 1;
    };
    agree(whole, 152, "whole");
    // Words 4 to 37 are bytes 16 to 151, everything after the first 16 bytes. Words that hold no
    // float are overwritten too, and must not cause a refusal.
    for (int word = 4; word < 38; ++word) {
        for (size_t v = 0; v < std::size(values) + std::size(raw); ++v) {
            uint8_t bytes[152];
            std::memcpy(bytes, whole, 152);
            if (v < std::size(values))
                std::memcpy(bytes + 4 * word, &values[v], 4);
            else
                std::memcpy(bytes + 4 * word, &raw[v - std::size(values)], 4);
            agree(bytes, 152, "word " + std::to_string(word) + " value " + std::to_string(v));
        }
    }
    // Counts the refusals, since two functions that wrongly accepted everything would still agree.
    // It has to stand before the header cases below, which add to refused as well.
    EXPECT_EQ(refused, 22 * 7) << "the 11 floats of each block, each with its 7 values not finite";
    uint8_t bytes[152];
    std::memcpy(bytes, whole, 152);
    agree(bytes, 151, "151 bytes");
    agree(nullptr, 152, "null");
    bytes[0] = 0x4D;
    agree(bytes, 152, "another tag");
    bytes[0] = 0x4C;
    bytes[2] = 151;
    agree(bytes, 152, "another size field");
}

TEST(VersusPacket, ReceiverTablesSpotChecked)
{
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::COMPaceTable[9], 1.314117f);
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::COMPaceTable[0], 1.203345f);
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust0[2], 20.4f);
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust0[6], 12.0f);
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust1[0], 0.2f);
    EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust1[11], 0.15f);
    // The last four entries of each table hold one repeated value: 1, 0 and 7.
    for (int i = 12; i < 16; ++i) {
        EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::COMPaceTable[i], 1.0f) << i;
        EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust1[i], 0.0f) << i;
        EXPECT_FLOAT_EQ(cNetTolvaCarReceiver::PaceAjust0[i], 7.0f) << i;
    }
}

// The sender on the circuit with a loopback client that receives its own packets.
class VersusSender : public ::testing::Test
{
protected:
    // The data folder is set up once for all tests of this fixture and left after the last of
    // them.
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }

    // Packets arrived at the client since the last call.
    int received()
    {
        int n = 0;
        uint8_t bytes[112];
        while (client.client->pollOnce()) {
        }
        while (watcher.getData(bytes))
            ++n;
        return n;
    }

    Session session{0, true};
    Client client{false};
    cUDPWatcher watcher{pktVehicleTolva::kTAG, pktVehicleTolva::kSIZE};
};

// Has the signature the Rig expects of a program factory; the second character is not needed by
// the sender.
cCarProgram* makeSender(cCharacter* driver, cCharacter*)
{
    return new cNetTolvaCarSender(driver);
}

TEST_F(VersusSender, InShopSendsEveryFrameWithAZeroPrediction)
{
    ASSERT_NE(client.client->addWatcher(&watcher), nullptr);
    // The rig holds the sender's car alone, with no cNetTolvaCarReceiver to predict for, and the
    // prediction block then goes out as zeros.
    Rig rig(kCIRCUIT, 0, {Rig::CarSetup()}, 0, {makeSender});
    session.session.setRace(&rig.race());
    auto& sender = static_cast<cNetTolvaCarSender&>(rig.car());
    EXPECT_EQ(sender.kind, cCarProgram::KIND_VERSUS_SENDER);
    EXPECT_FALSE(sender.halfRate);
    rig.start();
    for (int f = 0; f < 5; ++f)
        rig.frame({});
    EXPECT_EQ(sender.sentPackets, 5);
    EXPECT_EQ(sender.failedSends, 0);
    // sentPackets rises with the send itself, but a packet reaches the queue only once the client
    // is polled, so the condition drains the client before it counts.
    ASSERT_TRUE(waitFor([&] { client.drain(); return watcher.pQueue->getCount() == 5; }));
    uint8_t bytes[112];
    ASSERT_TRUE(watcher.getData(bytes));
    for (size_t i = 80; i < 104; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    pktVehicleTolva p;
    ASSERT_TRUE(readVehicleTolva(bytes, 112, &p));
    EXPECT_EQ(p.sender, 0u) << "the session's seat";
    EXPECT_EQ(p.receiver, 1u) << "the other seat";
    EXPECT_NE(p.stamp, 0u);
    // The client was given the watcher's address, and the watcher, declared after the client, is
    // destroyed before it. It has to be removed while both still exist.
    client.client->removeWatcher(&watcher);
}

TEST_F(VersusSender, HalfRateSendsTheOddCallsAndTheStopFlagSendsNothing)
{
    // The mode is set before the rig creates the sender, because halfRate must already be true
    // before any frame has run.
    session.session.setMode(cGameSession::SESSION_MODE_ONLINE_BATTLE);
    Rig rig(kCIRCUIT, 0, {Rig::CarSetup()}, 0, {makeSender});
    session.session.setRace(&rig.race());
    auto& sender = static_cast<cNetTolvaCarSender&>(rig.car());
    ASSERT_TRUE(sender.halfRate);
    std::vector<int> sentAfter;
    for (int call = 1; call <= 6; ++call) {
        // customUpdate is called directly, without rig frames, so one call is exactly one step of
        // the sender's counter.
        sender.customUpdate();
        sentAfter.push_back(sender.sentPackets);
    }
    // Calls 1, 3 and 5 send and calls 2, 4 and 6 do not, so the total rises on the odd calls only.
    EXPECT_EQ(sentAfter, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    sender.stopFlag = true;
    for (int call = 0; call < 4; ++call)
        sender.customUpdate();
    EXPECT_EQ(sender.sentPackets, 3);
    // The counter stands still while stopped, so the alternation of sending and skipping is not
    // shifted by the stopped calls.
    EXPECT_EQ(sender.frameCounter, 6) << "the stop flag ends the call before the counter";
}

TEST_F(VersusSender, ThePredictionGoesToAReceiverAndTheCatchUpStaysInRange)
{
    Rig::CarSetup other;
    other.carId = kOTHER_CAR;
    Rig rig(kCIRCUIT, 0, {Rig::CarSetup(), other}, 0,
            {makeSender, [](cCharacter*, cCharacter*) -> cCarProgram* {
                 return new cNetTolvaCarReceiver(1);
             }});
    session.session.setRace(&rig.race());
    rig.start();
    rig.frame({});
    auto& sender = static_cast<cNetTolvaCarSender&>(rig.car());
    pktVehicleTolva p = sender.buildPacket();
    ASSERT_TRUE(p.hasPrediction());
    const cCarPathTrack& track = rig.state(0).pathTrackStore;
    // The prediction sends the path position one unit ahead of the car's own.
    EXPECT_FLOAT_EQ(p.prediction.pathPos, track.fPathPos + 1.0f);
    EXPECT_EQ(p.prediction.steps, int32_t(track.aulWord[1]));
    // Bit 0 of the track's first word becomes the wrong-way bit, so the mark is 0x3480 or 0x3481.
    EXPECT_EQ(p.mark, 0x3480u + (track.aulWord[0] & 1u));
    EXPECT_LE(std::fabs(p.prediction.offsetX), 7.0f);

    struct Case
    {
        const char* name;
        float own, peer;
        float end;
    };
    // e > 0 only when the own difference is the larger in size and positive.
    const Case cases[] = {{"ahead", 30.0f, 0.0f, 50.0f}, {"behind", -30.0f, 0.0f, 0.0f},
                          {"peer ahead", 5.0f, 40.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rx = static_cast<cNetTolvaCarReceiver&>(*rig.actor(1).carProgram);
        // The sender compares the race's own difference with the one held by the peer's receiver,
        // so the test sets that field directly instead of sending packets.
        rx.peerDifference = c.peer;
        // Starting at 25, halfway between the limits 0 and 50, lets each case move either way and
        // keeps it independent of where the last one ended.
        sender.catchUpDistance = 25.0f;
        // Each buildPacket moves catchUpDistance a step further, so building a packet is not free
        // of side effects. The 2000 calls are enough to reach a limit from 25 and to show that it
        // holds there. With own 30 against peer 0 it climbs to 50; with own 5 against peer 40 it
        // falls to 0.
        for (int i = 0; i < 2000; ++i) {
            rig.race().setDifference(c.own);
            const pktVehicleTolva q = sender.buildPacket();
            ASSERT_GE(q.prediction.catchUp, 0.0f);
            ASSERT_LE(q.prediction.catchUp, 50.0f);
        }
        EXPECT_FLOAT_EQ(sender.catchUpDistance, c.end);
    }
}

TEST(VersusPathCar, APathCarsPoseTravelsInEightyBytes)
{
    cCarState state;
    state.init();
    state.flags = 0x21;
    state.position = _sSerial::_sVector3d(1.0f, 2.0f, -1.0f);
    state.throttle = 1.0f;
    // 0.503 * 255 is 128.3, cut to 128, which is the 0x80 in the table; 0.5 would give 127.
    state.brake = 0.503f;
    state.pitch = 0.25f;
    state.yaw = 3.0f;
    state.roll = -0.5f;
    // A steering angle that is not zero, while the table has zeros at bytes 28 to 31: the path-car
    // packet must leave it out.
    state.steerAngle = 0.3f;
    uint8_t bytes[80];
    buildPathTracePacket(state, 1000, 0xAABBCCDDu, bytes);
    for (size_t i = 0; i < 80; ++i) {
        if (i >= 4 && i < 16)
            continue; // stamp and ids are the client's and the match interface's
        ASSERT_EQ(bytes[i], kGOLDEN_PATH[i]) << "byte " << i;
    }
}

} // namespace
} // namespace versus_packet_test
