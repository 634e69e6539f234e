// The battle packets' wire forms byte by byte, the packed course choice, the checks of a
// received choice, the section totals and the goal merge's values.
#include "car/cActor.h"
#include "race/base/cRace.h"
#include "seq/battle/BattlePackets.h"
#include "seq/battle/GoalMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace battle_packets_test {
namespace {

using namespace battle;

// The rows fix the layout: course in bits 0-7, zeros in bits 8-15, then one nibble each for course
// type, time, weather and direction, from bit 16 up. {7, 2, 1, 0, 0} is thus 7 | 2 << 16 | 1 << 20
// = 0x00120007. An unset course is 0xFF and an unset nibble is 0xF, which gives 0xFFFF00FF for the
// default choice.
TEST(BattleCourseChoice, PacksFieldByField)
{
    struct Row
    {
        const char* name;
        sCourseChoice choice;
        uint32_t packed;
    } rows[] = {
        {"nothing chosen", {}, 0xFFFF00FFu},
        // The course step: the later lists do not exist yet.
        {"course step", {5, 3, 0xF, 0xF, 0xF}, 0xFFF30005u},
        {"all chosen", {2, 1, 1, 1, 1}, 0x11110002u},
        {"day dry first direction", {0, 0, 0, 0, 0}, 0x00000000u},
        {"night only", {7, 2, 1, 0, 0}, 0x00120007u},
    };
    // The literal packed value matters as much as the round trip: two fields swapped alike in the
    // packer and the unpacker would still read back right, but would miss the constant.
    for (const Row& row : rows) {
        EXPECT_EQ(packCourseChoice(row.choice), row.packed) << row.name;
        const sCourseChoice back = unpackCourseChoice(row.packed);
        EXPECT_EQ(back.course, row.choice.course) << row.name;
        EXPECT_EQ(back.courseType, row.choice.courseType) << row.name;
        EXPECT_EQ(back.time, row.choice.time) << row.name;
        EXPECT_EQ(back.weather, row.choice.weather) << row.name;
        EXPECT_EQ(back.direction, row.choice.direction) << row.name;
    }
    EXPECT_EQ(kNO_CHOICE, packCourseChoice(sCourseChoice{}));
}

TEST(BattleCourseSelectPacket, WireBytesAndReadBack)
{
    sCourseSelection s;
    // Four different bytes, so a wrong byte order cannot pass the comparison below.
    s.frameTime = 0x01020304u;
    s.choice = 0xFFF30005u;
    s.phase = PHASE_CHOOSING;
    s.boost = true;
    s.music = -1;
    uint8_t bytes[kCOURSE_SELECT_BUFFER];
    // The filler shows any byte the writer leaves alone: the comparison covers all 48 bytes, so
    // the writer has to clear the header's id fields and the tail itself.
    std::memset(bytes, 0xEE, sizeof bytes);
    writeCourseSelection(s, bytes);
    // The named fields end at byte 27, while the size field says 33: bytes 27 to 32 belong to the
    // packet and travel as zeros. The buffer runs on to 48 because an enciphered packet fills
    // whole 16-byte blocks.
    const uint8_t expected[kCOURSE_SELECT_BUFFER] = {
        0x53, 0x43, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header: tag "SC", size 33
        0x04, 0x03, 0x02, 0x01,                                 // frame time
        0x05, 0x00, 0xF3, 0xFF,                                 // choice
        1, 1, 0xFF,                                             // phase, boost, music -1
    };
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0) << "the rest, to 48 bytes, is zero";

    sCourseSelection back;
    // The length passed is the packet's 33 bytes and not the buffer's 48; the reader takes the
    // wire length.
    ASSERT_TRUE(readCourseSelection(bytes, kCOURSE_SELECT_BYTES, &back));
    EXPECT_EQ(back.frameTime, s.frameTime);
    EXPECT_EQ(back.choice, s.choice);
    EXPECT_EQ(back.phase, PHASE_CHOOSING);
    EXPECT_TRUE(back.boost);
    EXPECT_EQ(back.music, -1) << "0xFF reads back as -1";

    s.boost = false;
    s.music = 14;
    s.phase = PHASE_WAITER;
    writeCourseSelection(s, bytes);
    // The waiter's phase goes out as the byte 255, so this end of the phase byte's range is taken
    // and must read back as a phase and not as a fault.
    EXPECT_EQ(bytes[kCS_PHASE], 255);
    EXPECT_EQ(bytes[kCS_BOOST], 0);
    EXPECT_EQ(bytes[kCS_MUSIC], 14);
    ASSERT_TRUE(readCourseSelection(bytes, kCOURSE_SELECT_BYTES, &back));
    EXPECT_FALSE(back.boost);
    EXPECT_EQ(back.music, 14);
    // Any boost byte but 1 is a vote against.
    bytes[kCS_BOOST] = 2;
    ASSERT_TRUE(readCourseSelection(bytes, kCOURSE_SELECT_BYTES, &back));
    EXPECT_FALSE(back.boost);
}

TEST(BattleCourseSelectPacket, RefusesWrongHeaderOrShortBuffer)
{
    uint8_t good[kCOURSE_SELECT_BUFFER];
    writeCourseSelection(sCourseSelection{}, good);
    // A row with at = -1 leaves the bytes good and changes the length alone; the others overwrite
    // one header byte. In "size 48" the size field and the received length agree with each other
    // and the packet is still refused, since the size has to be exactly 33.
    struct Row
    {
        const char* name;
        long at;
        uint8_t value;
        long length;
    } rows[] = {
        {"short by one", -1, 0, kCOURSE_SELECT_BYTES - 1},
        {"goal tag", 1, 0x47, kCOURSE_SELECT_BYTES},
        {"size 34", 2, 34, kCOURSE_SELECT_BYTES},
        {"size 48", 2, 48, kCOURSE_SELECT_BUFFER},
    };
    for (const Row& row : rows) {
        uint8_t bytes[kCOURSE_SELECT_BUFFER];
        std::memcpy(bytes, good, sizeof bytes);
        if (row.at >= 0)
            bytes[row.at] = row.value;
        sCourseSelection out;
        // A marker value: a refused packet must leave the caller's record as it was, so a caller
        // may reuse one record across reads.
        out.frameTime = 77;
        EXPECT_FALSE(readCourseSelection(bytes, row.length, &out)) << row.name;
        EXPECT_EQ(out.frameTime, 77u) << row.name << ": untouched";
    }
    // With a plausible length but null pointers the reader has to return false before it touches
    // either one.
    EXPECT_FALSE(readCourseSelection(nullptr, kCOURSE_SELECT_BYTES, nullptr));
}

TEST(BattleGoalPacket, WireBytesAndReadBack)
{
    sGoalRecord g;
    // 61234 is 0xEF32, so the low byte 0x32 comes first on the wire. The difference travels as the
    // bits of a 32-bit float, also low byte first: -12.5f is 0xC1480000.
    g.total[0] = 61234;
    g.total[1] = 0; // a section missing on this side
    g.difference = -12.5f;
    uint8_t bytes[kGOAL_BUFFER];
    std::memset(bytes, 0xEE, sizeof bytes);
    writeGoal(g, bytes);
    const uint8_t expected[kGOAL_BUFFER] = {
        0x4C, 0x47, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x32, 0xEF, 0x00, 0x00, // 61234
        0, 0, 0, 0,
        0x00, 0x00, 0x48, 0xC1, // -12.5f
        0, 0, 0, 0,
    };
    // The body's three values end at byte 28; the last four bytes are zeros that count in the size
    // of 32.
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    sGoalRecord back;
    ASSERT_TRUE(readGoal(bytes, kGOAL_BYTES, &back));
    EXPECT_EQ(back.total[0], 61234u);
    EXPECT_EQ(back.total[1], 0u);
    EXPECT_EQ(back.difference, -12.5f);
    // Length and size field are checked separately: first a good header with one byte too few,
    // then a full length with a size field of 33.
    EXPECT_FALSE(readGoal(bytes, kGOAL_BYTES - 1, &back));
    bytes[2] = 33;
    EXPECT_FALSE(readGoal(bytes, kGOAL_BYTES, &back));
}

TEST(BattleCourseSelectPacket, ChecksWhatAChoiceNames)
{
    // Three courses are on offer: 0 with type 1, 2 with type 3 and 9 with type 3. A choice has to
    // match both the course and its type, so 0xFFF10002 fails although course 2 is there.
    sSelectionOffer offer;
    offer.offer(0, 1);
    offer.offer(2, 3);
    offer.offer(9, 0x13); // only the low four bits of the type travel: 3
    // Each faulty row breaks one rule, so the rows do not settle which fault is reported when
    // several apply. Course 0xFF passes only with the type nibble 0xF: "no course but a type"
    // carries type 3 and is refused as a course not offered.
    struct Row
    {
        const char* name;
        uint32_t choice;
        int32_t music;
        SelectionFault fault;
    } rows[] = {
        {"nothing chosen yet", 0xFFFF00FFu, -1, SELECTION_OK},
        {"course step", 0xFFF30002u, 2, SELECTION_OK},
        {"full choice", 0x10110000u, 15, SELECTION_OK},
        {"type from the low bits", 0x00030009u, -1, SELECTION_OK},
        {"course not offered", 0xFFF10001u, -1, SELECTION_COURSE_NOT_OFFERED},
        {"course type differs", 0xFFF10002u, -1, SELECTION_COURSE_NOT_OFFERED},
        {"no course but a type", 0xFFF300FFu, -1, SELECTION_COURSE_NOT_OFFERED},
        {"index past the records", 0xFFF100FEu, -1, SELECTION_COURSE_NOT_OFFERED},
        {"time 2", 0xFF210000u, -1, SELECTION_BAD_NIBBLE},
        {"weather 5", 0xF5F10000u, -1, SELECTION_BAD_NIBBLE},
        {"direction 0xE", 0xEFF10000u, -1, SELECTION_BAD_NIBBLE},
        {"bits 8-15 set", 0xFFF10100u, -1, SELECTION_BAD_NIBBLE},
        {"music 1", 0xFFF10000u, 1, SELECTION_BAD_MUSIC},
        {"music 16", 0xFFF10000u, 16, SELECTION_BAD_MUSIC},
        {"music -2", 0xFFF10000u, -2, SELECTION_BAD_MUSIC},
    };
    for (const Row& row : rows) {
        sCourseSelection s;
        s.choice = row.choice;
        s.music = row.music;
        EXPECT_EQ(checkCourseSelection(s, offer), row.fault) << row.name;
    }
    // The presets are the music table's ids 2 to 15, and -1 for none.
    for (int32_t id = -3; id <= 20; ++id)
        EXPECT_EQ(isMusicChoice(id), id == -1 || (id >= 2 && id <= 15)) << id;
}

TEST(BattleGoalPacket, SectionTotalsAndCount)
{
    // Zero stands for a section that was not timed. Three sections give 20000 + 21000 + 19500 =
    // 60500; a fourth takes in the zero and makes the whole total 0, so a partial sum cannot pass
    // for a finished race. The table has eight entries, and a count of 9 is refused instead of
    // read.
    const uint32_t times[8] = {20000, 21000, 19500, 0, 5, 6, 7, 8};
    EXPECT_EQ(sectionTotal(times, 3), 60500u);
    EXPECT_EQ(sectionTotal(times, 4), 0u) << "a missing section time gives 0";
    EXPECT_EQ(sectionTotal(times, 0), 0u);
    EXPECT_EQ(sectionTotal(times, 9), 0u) << "past the race's table";
    EXPECT_EQ(sectionTotal(nullptr, 1), 0u);
    // The true sum is 0x1E0000000. Wrapped to 32 bits it would be 0xE0000000, a smaller and so
    // apparently faster time.
    const uint32_t huge[2] = {0xF0000000u, 0xF0000000u};
    EXPECT_EQ(sectionTotal(huge, 2), 0xFFFFFFFFu) << "saturated, not wrapped";

    // Checkpoints bound the sections, so there is one section fewer than checkpoints. Type 3
    // multiplies that by the laps: 3 checkpoints and 2 laps give 2 * 2 = 4, and 5 laps give 10,
    // held to the table's 8. Other types ignore the laps, and negative laps give 0 and not a
    // negative count.
    struct Row
    {
        const char* name;
        int32_t checkpoints, type, laps, sections;
    } rows[] = {
        {"point to point", 4, 1, 0, 3},
        {"lap course, 2 laps", 3, 3, 2, 4},
        {"laps ignored off a lap course", 3, 1, 5, 2},
        {"held to the table", 3, 3, 5, 8},
        {"no checkpoints", 0, 1, 0, 0},
        {"one checkpoint", 1, 3, 3, 0},
        {"negative laps", 4, 3, -2, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(goalSectionCount(row.checkpoints, row.type, row.laps), row.sections) << row.name;
}

sGoalRecord goal(uint32_t t0, uint32_t t1, float d)
{
    sGoalRecord g;
    g.total[0] = t0;
    g.total[1] = t1;
    g.difference = d;
    return g;
}

// A merge either takes the means of both records or keeps our whole record; one value too far
// apart discards the peer's other values too. A zero total is a missing one: it yields to the
// other side's total and is exempt from the 2000 limit, or 0 against 60000 would be refused.
TEST(BattleGoalMerge, MeansAndWhenOursStand)
{
    // NaN needs a check of its own: each ordered comparison with it is false, so a test for "more
    // than 50 apart" would let it through into the mean.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        sGoalRecord own, peer, result;
        MergeOutcome outcome;
    } rows[] = {
        {"means", goal(60000, 61000, 3.0f), goal(60010, 61004, 5.0f), goal(60005, 61002, 4.0f), MERGE_MEANS},
        {"truncated mean", goal(1001, 2000, 0.0f), goal(1002, 2001, 1.0f), goal(1001, 2000, 0.5f), MERGE_MEANS},
        {"own missing yields", goal(0, 61000, 1.0f), goal(60000, 61000, 1.0f), goal(60000, 61000, 1.0f), MERGE_MEANS},
        {"peer missing yields", goal(60000, 61000, 1.0f), goal(60000, 0, 1.0f), goal(60000, 61000, 1.0f), MERGE_MEANS},
        {"both missing", goal(0, 0, -2.0f), goal(0, 0, 2.0f), goal(0, 0, 0.0f), MERGE_MEANS},
        // The sum passes 32 bits.
        {"in 64 bits", goal(4000000000u, 1, 0.0f), goal(4000001000u, 1, 0.0f), goal(4000000500u, 1, 0.0f), MERGE_MEANS},
        {"total 2 s apart", goal(60000, 1, 0.0f), goal(62000, 1, 0.0f), goal(61000, 1, 0.0f), MERGE_MEANS},
        {"total beyond 2 s", goal(60000, 1, 0.0f), goal(62001, 1, 0.0f), goal(60000, 1, 0.0f), MERGE_PEER_TOTAL_FAR},
        {"second total beyond 2 s", goal(5, 60000, 0.0f), goal(5, 57999, 0.0f), goal(5, 60000, 0.0f), MERGE_PEER_TOTAL_FAR},
        {"difference 50 m apart", goal(1, 1, -20.0f), goal(1, 1, 30.0f), goal(1, 1, 5.0f), MERGE_MEANS},
        {"difference beyond 50 m", goal(1, 1, -20.0f), goal(1, 1, 30.5f), goal(1, 1, -20.0f), MERGE_PEER_DIFFERENCE_FAR},
        {"infinite difference", goal(1, 1, 0.0f), goal(1, 1, inf), goal(1, 1, 0.0f), MERGE_PEER_NOT_FINITE},
        {"NaN difference", goal(1, 1, 0.0f), goal(1, 1, nan), goal(1, 1, 0.0f), MERGE_PEER_NOT_FINITE},
    };
    // The float results are compared exactly; this works because the expected means, such as 0.5
    // and 4, have exact binary forms.
    for (const Row& row : rows) {
        const sGoalMerge m = mergeGoal(row.own, row.peer);
        EXPECT_EQ(m.outcome, row.outcome) << row.name;
        EXPECT_EQ(m.result.total[0], row.result.total[0]) << row.name;
        EXPECT_EQ(m.result.total[1], row.result.total[1]) << row.name;
        EXPECT_EQ(m.result.difference, row.result.difference) << row.name;
    }
}

TEST(BattleGoalMerge, BothCabinetsAgree)
{
    // Each side merges the other's packet: both end with the same fields.
    const sGoalRecord a = goal(60020, 60990, 1.25f);
    // The means are (60020 + 60000) / 2 = 60010, (60990 + 61010) / 2 = 61000 and (1.25 + 1.75) / 2
    // = 1.5. A mean does not depend on the order of its arguments, so the sides agree without a
    // further exchange. Where a merge is refused, each side keeps its own values.
    const sGoalRecord b = goal(60000, 61010, 1.75f);
    const sGoalMerge onA = mergeGoal(a, b);
    const sGoalMerge onB = mergeGoal(b, a);
    EXPECT_EQ(onA.result.total[0], onB.result.total[0]);
    EXPECT_EQ(onA.result.total[1], onB.result.total[1]);
    EXPECT_EQ(onA.result.difference, onB.result.difference);
    EXPECT_EQ(onA.result.total[0], 60010u);
    EXPECT_EQ(onA.result.total[1], 61000u);
    EXPECT_EQ(onA.result.difference, 1.5f);
}

// Totals are indexed by actor on both cabinets, but the race holds the difference from its own
// player's view. The last argument is the player's actor index: for actor 1 the sign flips, so
// that both records can be averaged.
TEST(BattleGoalMerge, MeasuresTheRaceFromActorZero)
{
    cRace race(1);
    cRace::sActorRecord* r0 = race.getActorRecord(0);
    cRace::sActorRecord* r1 = race.getActorRecord(1);
    r0->sectionTime[0] = 30000;
    r0->sectionTime[1] = 31000;
    r1->sectionTime[0] = 30500;
    r1->sectionTime[1] = 0; // not at the goal on this cabinet
    race.setDifference(7.5f); // the player's trip minus the other's
    const sGoalRecord asActor0 = measureGoal(race, 2, 0);
    EXPECT_EQ(asActor0.total[0], 61000u);
    EXPECT_EQ(asActor0.total[1], 0u);
    EXPECT_EQ(asActor0.difference, 7.5f);
    const sGoalRecord asActor1 = measureGoal(race, 2, 1);
    EXPECT_EQ(asActor1.difference, -7.5f) << "turned to actor 0's view";
    // With one section counted, actor 1's missing second time plays no part and its total is
    // 30500.
    EXPECT_EQ(measureGoal(race, 1, 0).total[1], 30500u);
}

// Cars that finish close together may each be first on their own cabinet's ranking: the settled
// totals, the same on both, rank them where they tell them apart.
TEST(BattleGoalMerge, TheSettledTotalsRankTheCars)
{
    // The lower total is first, but a zero is a car without a total and loses to any other. Equal
    // totals, or two zeros, decide nothing and give -1. The UINT32_MAX row needs an unsigned
    // comparison: read as signed it would be -1 and would beat 1.
    struct Case
    {
        uint32_t total0, total1;
        int32_t first; // -1: the ranks as they stood
    };
    const Case cases[] = {
        {59255, 59374, 0}, {59374, 59255, 1}, {59255, 0, 0},       {0, 59374, 1},
        {0, 0, -1},        {59255, 59255, -1}, {UINT32_MAX, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total0) + " " + std::to_string(c.total1));
        sGoalRecord settled;
        settled.total[0] = c.total0;
        settled.total[1] = c.total1;
        EXPECT_EQ(settledFirst(settled), c.first);
        // Both starting orders are tried, so a case cannot pass merely because the cars already
        // stood in the expected order.
        for (int32_t before : {0, 1}) {
            cRace race(1); // deletes its actors
            auto* a0 = new cActor(nullptr, nullptr);
            auto* a1 = new cActor(nullptr, nullptr);
            ASSERT_EQ(race.addActor(0, a0), 0);
            ASSERT_EQ(race.addActor(1, a1), 1);
            a0->rank = before;
            a1->rank = 1 - before;
            rankBySettledGoal(race, settled);
            // For an undecided pair the expected order is the one set before the call.
            const int32_t first = c.first < 0 ? before : c.first;
            EXPECT_EQ(a0->rank, first == 0 ? 0 : 1);
            EXPECT_EQ(a1->rank, first == 0 ? 1 : 0);
        }
    }
}

} // namespace
} // namespace battle_packets_test
