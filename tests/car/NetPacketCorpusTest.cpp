// Seeds of the fuzz targets versus_packet and live_packet, in the inputs' step forms (see
// fuzz/VersusPacketFuzz.cpp and fuzz/LivePacketFuzz.cpp): streams of sound packets, with and
// without predictions, plain and enciphered as the online peer sends them, and every refusal of
// the watchers and the live-cast car.
#include "car/pktVehicleTolva.h"
#include "net/Torv_UDP_Match.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace net_packet_corpus_test {
namespace {

// One input of a fuzz target. The bytes sit in a std::string since packets are full of zero bytes,
// so a seed must be built by length and never through a C string.
struct Seed
{
    std::string name;
    std::string bytes;
};

// First byte of a datagram step sent from the peer's address; 0 there stands for a stranger's.
// Neither value collides with the ops 2 and 3 that open the other steps.
constexpr uint8_t kFROM_PEER = 0x04;
constexpr uint8_t kOP_FRAMES = 2;
constexpr uint8_t kOP_JUMP = 3;
// The online match of the versus target: its key and the peer's and own ids.
const unsigned char kONLINE_KEY[16] = {0x5D, 0x02, 0xB8, 0x61, 0x3F, 0xC4, 0x97, 0x1A,
                                       0xE0, 0x4B, 0x76, 0x28, 0x0D, 0xF3, 0x85, 0x6C};
constexpr uint32_t kPEER_ID = 1;
constexpr uint32_t kOWN_ID = 2;

// The sender is 1, the same as kPEER_ID, so a packet is refused only for what a seed changes in it
// afterwards.
pktVehicleTolva car(int32_t time, float x, float z)
{
    pktVehicleTolva p;
    p.sender = 1;
    p.raceTime = time;
    p.position[0] = x;
    p.position[2] = z;
    p.angles[1] = 3.0f;
    p.accel = 255;
    p.spin[0] = 128;
    p.suspension[0] = 1.5f;
    return p;
}

// The explicit length of 112 keeps the zero bytes, at the first of which a conversion from a plain
// char pointer would stop.
std::string bytesOf(const pktVehicleTolva& p)
{
    uint8_t b[112];
    writeVehicleTolva(p, b);
    return std::string(reinterpret_cast<const char*>(b), 112);
}

// One datagram step of the versus input.
void datagram(std::string& out, const std::string& bytes, uint8_t flags = kFROM_PEER)
{
    out.push_back(char(flags));
    // The length goes low byte first in two bytes: 112 becomes 70 00 in hex. It is the real size
    // of the bytes that follow, even where the packet's own size field says otherwise.
    out.push_back(char(bytes.size() & 0xFF));
    out.push_back(char(bytes.size() >> 8));
    out += bytes;
}

void frames(std::string& out, int n)
{
    out.push_back(char(kOP_FRAMES));
    // Stored less one, so a byte covers 1 to 256 frames: 8 is written as 7. An n of 0 would wrap
    // to 255 and read as 256.
    out.push_back(char(n - 1));
}

// Works on a copy, so the caller's sound packet can be reused for the next case. The offset plus 4
// must lie within the bytes.
std::string putFloat(std::string bytes, size_t offset, float v)
{
    std::memcpy(&bytes[offset], &v, 4);
    return bytes;
}

std::vector<Seed> versusSeeds()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Seed> out;
    out.push_back({"gen_empty", ""});
    {
        std::string s;
        for (int i = 0; i < 40; ++i) {
            datagram(s, bytesOf(car(16 * i, 300.0f + 0.3f * float(i), -40.0f)));
            frames(s, 1);
        }
        out.push_back({"gen_in_shop_stream", s});
    }
    {
        std::string s;
        for (int i = 0; i < 40; ++i) {
            pktVehicleTolva p = car(32 * i, 0.0f, 0.0f);
            // The mark and the prediction's fifth value change together from i = 30, at race time
            // 960, so the stream covers both forms.
            p.mark = pktVehicleTolva::kPREDICTION_MARK + (i >= 30 ? 1u : 0u);
            p.prediction = Yosoku{60.0f + 1.2f * float(i), 1.0f, 0.5f, -0.5f, i >= 30 ? 1 : 0, i + 1};
            p.difference = -3.0f;
            datagram(s, bytesOf(p));
            frames(s, 2);
        }
        // Extra frames with no datagram between them, so the stream runs dry after the last packet
        // at 1248 ms.
        frames(s, 8);
        out.push_back({"gen_prediction_stream", s});
    }
    {
        // As the peer's UDP side sends them: its ids, the body enciphered; then one with a nan.
        Torv_UDP_Match peer;
        // The ids are the mirror image of the receiver's: what is the peer's own id here is the
        // peer id over there.
        peer.nOwnId = kPEER_ID;
        peer.nPeerId = kOWN_ID;
        peer.setKey(kONLINE_KEY);
        const auto enciphered = [&peer](const pktVehicleTolva& p) {
            uint8_t b[112];
            // The fields must be written first, as encode_udp works in place on the finished
            // packet.
            writeVehicleTolva(p, b);
            peer.encode_udp(b);
            return std::string(reinterpret_cast<const char*>(b), 112);
        };
        std::string s;
        for (int i = 0; i < 30; ++i) {
            pktVehicleTolva p = car(32 * i, 0.0f, 0.0f);
            p.mark = pktVehicleTolva::kPREDICTION_MARK + (i >= 24 ? 1u : 0u);
            p.prediction = Yosoku{60.0f + 1.2f * float(i), 1.0f, 0.5f, -0.5f, i >= 24 ? 1 : 0, i + 1};
            p.difference = -3.0f;
            datagram(s, enciphered(p));
            frames(s, 2);
        }
        pktVehicleTolva bad = car(32 * 30, 0.0f, 0.0f);
        // Set before enciphering, so this packet differs from the stream's others by its value and
        // not by a broken cipher.
        bad.position[1] = nan;
        datagram(s, enciphered(bad));
        frames(s, 8);
        out.push_back({"gen_online_prediction_stream", s});
    }
    {
        pktVehicleTolva p = car(0, 0.0f, 0.0f);
        p.mark = pktVehicleTolva::kPREDICTION_MARK;
        // All values here are finite, so a check for nan or infinity lets them through; 3.0e38 is
        // close to the float limit of about 3.4e38, and doubling it already overflows.
        p.prediction = Yosoku{1.0e9f, -5.0f, 100.0f, -100.0f, 0, 1};
        std::string s;
        datagram(s, bytesOf(p));
        frames(s, 4);
        p.prediction = Yosoku{-1.0e9f, 3.0e38f, -3.0e38f, 3.0e38f, 1, 2};
        datagram(s, bytesOf(p));
        frames(s, 4);
        out.push_back({"gen_huge_prediction", s});
    }
    {
        const std::string good = bytesOf(car(10, 1.0f, 1.0f));
        std::string s;
        // One byte short, then one byte long; the size field still says 112 in both.
        datagram(s, good.substr(0, 111));
        datagram(s, good + std::string(1, '\0'));
        std::string tag = good;
        // The first tag byte of a live-cast packet in place of the versus packet's 0x4D.
        tag[0] = 0x4C;
        datagram(s, tag);
        std::string size = good;
        size[2] = 80;
        datagram(s, size);
        datagram(s, putFloat(good, 36, nan));
        datagram(s, putFloat(good, 104, nan));
        std::string other = good;
        // Byte 8 is the low byte of the sender id: 1 becomes 0, which is not the peer.
        other[8] = 0;
        datagram(s, other);
        datagram(s, good, 0); // a stranger's address
        // Three bytes, then none: both end before the sender id at byte 8, so a reader must check
        // the length before any field.
        datagram(s, std::string(3, '\x4D'));
        datagram(s, "");
        frames(s, 3);
        out.push_back({"gen_refused", s});
    }
    {
        std::string s;
        // No frame step in between, so all 100 packets pile up before the car is first ticked.
        for (int i = 0; i < 100; ++i)
            datagram(s, bytesOf(car(i, float(i), 0.0f)));
        frames(s, 8);
        out.push_back({"gen_flood", s});
    }
    {
        std::string s;
        for (int i = 0; i < 10; ++i) {
            datagram(s, bytesOf(car(16 * i, float(i), 0.0f)));
            frames(s, 1);
        }
        for (int32_t jump : {-5000, 2000000000, 100}) {
            s.push_back(char(kOP_JUMP));
            // Low byte first. The cast to unsigned makes the shifts of a negative jump plain:
            // -5000 is FFFFEC78 and goes out as 78 EC FF FF.
            for (int b = 0; b < 4; ++b)
                s.push_back(char(uint32_t(jump) >> (8 * b)));
            // The stamp stays at -400, behind the 144 of the last streamed packet, whichever way
            // the clock has jumped.
            datagram(s, bytesOf(car(-400, 5.0f, 0.0f)));
            frames(s, 2);
        }
        out.push_back({"gen_clock_jumps", s});
    }
    {
        std::string s;
        // Each coordinate is finite and passes the float check, but the step between two packets
        // is 6.0e38, which overflows to infinity before it is even divided by the 1 ms.
        datagram(s, bytesOf(car(100, -3.0e38f, 3.0e38f)));
        datagram(s, bytesOf(car(101, 3.0e38f, -3.0e38f)));
        datagram(s, bytesOf(car(102, -3.0e38f, 3.0e38f)));
        frames(s, 3);
        out.push_back({"gen_far_apart", s});
    }
    return out;
}

std::string livePacket(int32_t time, float x0, float x1)
{
    // The second car's time is 3 ms off the first's, so the two stamps can be told apart; the
    // live-cast car goes by block 0's.
    pktVehicleTolva cars[2] = {car(time, x0, 0.0f), car(time + 3, x1, 5.0f)};
    uint8_t b[152];
    writeLiveCast(cars, b);
    return std::string(reinterpret_cast<const char*>(b), 152);
}

// Unlike the versus steps there is no leading op: each step is a length, low byte first, the
// packet and one control byte after it.
void live(std::string& out, const std::string& packet, uint8_t control)
{
    out.push_back(char(packet.size() & 0xFF));
    out.push_back(char(packet.size() >> 8));
    out += packet;
    out.push_back(char(control));
}

std::vector<Seed> liveSeeds()
{
    std::vector<Seed> out;
    out.push_back({"gen_empty", ""});
    {
        std::string s;
        for (int i = 0; i < 40; ++i)
            live(s, livePacket(16 * i, float(i), 100.0f - float(i)), 1);
        out.push_back({"gen_two_cars", s});
    }
    {
        const std::string good = livePacket(100, 1.0f, 2.0f);
        std::string s;
        live(s, good.substr(0, 151), 0);
        std::string tag = good;
        tag[0] = 0x4D;
        live(s, tag, 0);
        std::string size = good;
        // The size of a versus packet, while the datagram keeps its 152 bytes.
        size[2] = 112;
        live(s, size, 0);
        // Bytes 96 and 64: one bad float each, an infinity and a nan, in packets that are
        // otherwise sound.
        live(s, putFloat(good, 16 + 64 + 16, std::numeric_limits<float>::infinity()), 1);
        live(s, putFloat(good, 16 + 48, std::numeric_limits<float>::quiet_NaN()), 1);
        // A sound packet last, so the input also covers taking one after the refusals.
        live(s, good, 3);
        out.push_back({"gen_refused", s});
    }
    {
        // Positions far apart 1 ms apart: every rate overflows.
        std::string s;
        live(s, livePacket(100, -3.0e38f, 3.0e38f), 0);
        live(s, livePacket(101, 3.0e38f, -3.0e38f), 0);
        live(s, livePacket(102, -3.0e38f, 3.0e38f), 2);
        out.push_back({"gen_far_apart", s});
    }
    {
        std::string s;
        // 80 packets are more than the 64 the live-cast ring keeps, so the oldest can be pushed
        // out.
        for (int i = 0; i < 80; ++i)
            live(s, livePacket(i, float(i), float(i)), 0);
        // Stamped 5 after a last stamp of 79, so the packets' time runs backwards.
        live(s, livePacket(5, 0.0f, 0.0f), 0x85);
        out.push_back({"gen_flood_clock_back", s});
    }
    return out;
}

// The seeds are built with the real packet writers, so a change to the packet layout, the cipher
// or a step form changes their bytes, and the checked-in files must then be rewritten along with
// it.
TEST(NetPacketCorpus, SeedsAreTheCheckedInCorpus)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("versus_packet"), versusSeeds(),
                             {.rewriteVariable = "RC_WRITE_NET_PACKET_CORPUS", .othersAllowed = true});
    corpustest::expectCorpus(corpustest::fuzzCorpus("live_packet"), liveSeeds(),
                             {.rewriteVariable = "RC_WRITE_NET_PACKET_CORPUS", .othersAllowed = true});
}

} // namespace
} // namespace net_packet_corpus_test
