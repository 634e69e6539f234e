// The seeds of the battle packets' fuzz target (fuzz/corpus/battle_packets, input format in
// fuzz/BattlePacketsFuzz.cpp): both in-shop roles through their listening steps (the waiter's
// decision, a phase-3 packet, the 3 s silence; the chooser's boost votes and a refused goal), a
// stranger's datagrams while the peer is silent, the opponent's record through the start screen
// (one team, a corrupt record), and the online roles with enciphered and junk datagrams. The
// packets are the real writers' (writeCourseSelection, writeGoal). The test checks that the
// checked-in seeds are what it makes today; with RC_WRITE_BATTLE_PACKETS_CORPUS set it writes
// them anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "seq/battle/BattlePackets.h"
#include "tests/CorpusCheck.h"

namespace battle_packets_corpus_test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace battle;

// Opcode kinds and datagram flags of the target's input.
constexpr uint8_t kDATAGRAM = 0, kFRAME = 2, kOWN_GOAL = 3, kCLOCK = 4, kRECORDS = 5;
constexpr uint8_t kFROM_PEER = 8, kPAIR_IDS = 16, kFORCE_TAG = 32, kGOAL = 64, kENCIPHER = 128;
constexpr uint8_t kSHOP = 0, kONLINE = 1, kONLINE_CHOOSER = 2;

struct Seed
{
    std::string name;
    Bytes bytes;
};

class Writer
{
public:
    Writer(uint8_t setup, uint32_t seatWord, uint32_t clock)
    {
        bytes.push_back(setup);
        u32(seatWord);
        u32(clock);
    }
    void datagram(const uint8_t* data, size_t n, uint8_t flags)
    {
        bytes.push_back(uint8_t(kDATAGRAM | flags));
        u16(uint16_t(n));
        bytes.insert(bytes.end(), data, data + n);
    }
    void selection(uint32_t choice, uint8_t phase, bool boost, int32_t music,
                   uint8_t flags = kFROM_PEER | kPAIR_IDS)
    {
        sCourseSelection s;
        s.frameTime = 1000;
        s.choice = choice;
        s.phase = phase;
        s.boost = boost;
        s.music = music;
        uint8_t packet[kCOURSE_SELECT_BUFFER];
        writeCourseSelection(s, packet);
        datagram(packet, kCOURSE_SELECT_BYTES, flags);
    }
    void goal(uint32_t a, uint32_t b, float difference, uint8_t flags = kFROM_PEER | kPAIR_IDS)
    {
        sGoalRecord g;
        g.total[0] = a;
        g.total[1] = b;
        g.difference = difference;
        uint8_t packet[kGOAL_BUFFER];
        writeGoal(g, packet);
        datagram(packet, kGOAL_BYTES, flags);
    }
    void junk(size_t n, uint8_t flags)
    {
        Bytes noise(n);
        for (size_t i = 0; i < n; ++i)
            noise[i] = uint8_t(i * 37 + 11);
        datagram(noise.data(), n, flags);
    }
    void frame() { bytes.push_back(kFRAME); }
    void frames(int n, uint16_t ms)
    {
        for (int i = 0; i < n; ++i) {
            clock(ms);
            frame();
        }
    }
    void clock(uint16_t ms)
    {
        bytes.push_back(kCLOCK);
        u16(ms);
    }
    void ownGoal(uint32_t a, uint32_t b, float difference)
    {
        bytes.push_back(kOWN_GOAL);
        u32(a);
        u32(b);
        uint32_t bits;
        std::memcpy(&bits, &difference, sizeof bits);
        u32(bits);
    }
    struct Records
    {
        int32_t ownTeam = -1, peerTeam = -1;
        uint32_t ownBattles = 0, ownWins = 0;
        uint32_t peerCounts[5] = {};
        int32_t ownClass = 1, peerClass = 1;
        std::string name, team, shop; // padded with their last character to the whole field
    };
    void records(const Records& r)
    {
        bytes.push_back(kRECORDS);
        u32(uint32_t(r.ownTeam));
        u32(uint32_t(r.peerTeam));
        u32(r.ownBattles);
        u32(r.ownWins);
        for (uint32_t c : r.peerCounts)
            u32(c);
        u32(uint32_t(r.ownClass));
        u32(uint32_t(r.peerClass));
        field(r.name, 32);
        field(r.team, 32);
        field(r.shop, 64);
    }

    Bytes bytes;

private:
    void u16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void field(const std::string& text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(uint8_t(i < text.size() ? text[i] : (text.empty() ? 0 : text.back())));
    }
};

// The fuzz target's offered courses: even indices 0 to 10, course type index % 5.
uint32_t choiceOf(uint8_t course, uint8_t time, uint8_t weather, uint8_t direction)
{
    sCourseChoice c;
    c.course = course;
    c.courseType = uint8_t(course % 5);
    c.time = time;
    c.weather = weather;
    c.direction = direction;
    return packCourseChoice(c);
}

std::vector<Seed> makeSeeds()
{
    std::vector<Seed> seeds;
    seeds.push_back({"empty", {}});
    {
        // The waiter: the chooser's choosing packets, its decision, then the boost votes, one
        // phase-3 packet after the course went to the server, then silence past 3 s.
        Writer w(kSHOP, 0, 5000);
        for (int i = 0; i < 4; ++i) {
            w.selection(choiceOf(4, 0xF, 0xF, 0xF), PHASE_CHOOSING, true, -1);
            w.frames(1, 10);
        }
        w.clock(25000);
        w.frame();
        w.selection(choiceOf(4, 1, 0, 1), PHASE_COURSE_DECIDED, true, -1);
        w.frame();
        for (int i = 0; i < 3; ++i) {
            w.selection(choiceOf(4, 1, 0, 1), PHASE_COURSE_DECIDED, false, -1);
            w.frames(1, 16);
        }
        w.selection(choiceOf(6, 0, 0, 0), PHASE_SENT_TO_SERVER, true, -1);
        w.frame();
        w.frames(200, 16);
        seeds.push_back({"shop_waiter", w.bytes});
    }
    {
        // The chooser (own index 1) in its boost choice with the waiter's votes; the peer's goal
        // far from ours, so ours stand.
        Writer w(kSHOP, 1, 0xFFFFF000u); // the frame clock wraps on the way
        for (int i = 0; i < 6; ++i) {
            w.selection(kNO_CHOICE, PHASE_WAITER, i % 2 == 0, -1);
            w.frames(1, 700);
        }
        w.ownGoal(60000, 61000, -3.5f);
        w.goal(90000, 91000, 40.0f);
        w.frame();
        w.goal(60500, 61400, -3.0f);
        w.frame();
        seeds.push_back({"shop_chooser_goal_refused", w.bytes});
    }
    {
        // A seat word that is no index: the waiter. A stranger's selections, the peer's under
        // other ids and a junk datagram while the peer stays silent past 30 s.
        Writer w(kSHOP, 7, 100);
        for (int i = 0; i < 8; ++i) {
            w.selection(choiceOf(2, 0, 1, 0), PHASE_CHOOSING, true, -1, kPAIR_IDS);
            w.selection(choiceOf(2, 0, 1, 0), PHASE_CHOOSING, true, -1, kFROM_PEER);
            w.junk(40, kFROM_PEER | kPAIR_IDS | kFORCE_TAG);
            w.frames(1, 4000);
        }
        seeds.push_back({"shop_stranger_keeps_nothing", w.bytes});
    }
    {
        // The opponent's record through the start screen: one team, the top class beside class 0;
        // then a corrupt one (more wins than battles, counts past 32-bit signed, a class out of
        // range, texts filling their fields).
        Writer w(kSHOP, 0, 1000);
        Writer::Records one;
        one.ownTeam = one.peerTeam = 812;
        one.ownBattles = 12;
        one.ownWins = 7;
        const uint32_t counts[5] = {17, 12, 1, 4, 2};
        std::memcpy(one.peerCounts, counts, sizeof counts);
        one.ownClass = 16;
        one.peerClass = 0;
        one.name = "PLAYER2";
        one.team = "Kirimi Runners";
        one.shop = "Shop East";
        w.records(one);
        Writer::Records bad;
        bad.ownTeam = 0;
        bad.peerTeam = 0;
        bad.ownBattles = 8;
        bad.ownWins = 9;
        const uint32_t badCounts[5] = {4000000000u, 3000000000u, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
        std::memcpy(bad.peerCounts, badCounts, sizeof badCounts);
        bad.ownClass = -3;
        bad.peerClass = 1000;
        bad.name = "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN";
        bad.team = "T";
        bad.shop = "S";
        w.records(bad);
        seeds.push_back({"shop_records", w.bytes});
    }
    {
        // Online, the waiter: enciphered selections and a goal from the peer.
        Writer w(kONLINE, 0, 1000);
        for (int i = 0; i < 3; ++i) {
            w.selection(choiceOf(8, 0, 0, 1), uint8_t(i == 2 ? PHASE_COURSE_DECIDED : PHASE_CHOOSING), true,
                        -1, kFROM_PEER | kPAIR_IDS | kENCIPHER);
            w.frames(1, 16);
        }
        w.ownGoal(70000, 70500, 1.5f);
        w.goal(70100, 70400, 1.0f, kFROM_PEER | kPAIR_IDS | kENCIPHER);
        w.frame();
        seeds.push_back({"online_waiter", w.bytes});
    }
    {
        // Online, the chooser: junk with forced tags, plain (not enciphered) packets, a short one.
        Writer w(uint8_t(kONLINE | kONLINE_CHOOSER), 0, 1000);
        w.junk(33, kFROM_PEER | kPAIR_IDS | kFORCE_TAG);
        w.junk(32, kFROM_PEER | kPAIR_IDS | kFORCE_TAG | kGOAL | kENCIPHER);
        w.selection(kNO_CHOICE, PHASE_WAITER, false, -1);
        w.junk(3, kFROM_PEER);
        w.frame();
        seeds.push_back({"online_chooser_junk", w.bytes});
    }
    return seeds;
}

TEST(BattlePacketsCorpusTest, CheckedInSeedsAreCurrent)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("battle_packets"), makeSeeds(),
                             {.rewriteVariable = "RC_WRITE_BATTLE_PACKETS_CORPUS"});
}

// The seeds mean what their names say: their packets read back as the writers made them.
TEST(BattlePacketsCorpusTest, TheSeedsPacketsReadBack)
{
    for (const Seed& seed : makeSeeds()) {
        SCOPED_TRACE(seed.name);
        const Bytes& b = seed.bytes;
        if (b.empty())
            continue;
        ASSERT_GE(b.size(), 9u) << "set-up byte, seat word and clock";
        size_t at = 9;
        int datagrams = 0;
        while (at < b.size()) {
            const uint8_t op = b[at++];
            switch (op & 7) {
            case kDATAGRAM: {
                ASSERT_LE(at + 2, b.size());
                const size_t n = size_t(b[at] | b[at + 1] << 8);
                at += 2;
                ASSERT_LE(at + n, b.size());
                const uint16_t tag = n >= 2 ? uint16_t(b[at] | b[at + 1] << 8) : 0;
                sCourseSelection s;
                sGoalRecord g;
                if (tag == kCOURSE_SELECT_TAG && (op & kFORCE_TAG) == 0)
                    EXPECT_TRUE(readCourseSelection(&b[at], long(n), &s));
                if (tag == kGOAL_TAG && (op & kFORCE_TAG) == 0)
                    EXPECT_TRUE(readGoal(&b[at], long(n), &g));
                at += n;
                ++datagrams;
                break;
            }
            case kOWN_GOAL: at += 12; break;
            case kCLOCK: at += 2; break;
            case kRECORDS: at += 4 * 11 + 32 + 32 + 64; break;
            default: break;
            }
        }
        EXPECT_EQ(at, b.size()) << "every step whole";
        if (seed.name != "shop_records")
            EXPECT_GT(datagrams, 0);
    }
}

} // namespace
} // namespace battle_packets_corpus_test
