// The slot machine's rules: the prize and reel draws on the real lottery, the prize's place on
// the avatar, the closet bits where the card keeps them, the status bits, and the reel's motion
// from any start to rest on the prize row, pinned by a short golden trace.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "player/card/cAvatarItem.h"
#include "player/cPlayerData.h"
#include "seq/online/AvatarSlotRules.h"

namespace avatar_slot_test {

using namespace avatar_slot;

// A fixed clock, so that with a given seed the draws come out the same whenever the tests run.
cAvatarItem::sClock monday()
{
    return {1, 10};
}

// Fixture for the tests that draw from the lottery. The clock is installed before the item set is
// chosen and taken away again afterwards, because it is shared static state.
class AvatarSlotDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cAvatarItem::setClock(&monday);
        // A fatal failure in SetUp makes gtest skip the test body, so no draw is made from a set
        // that did not load as expected.
        ASSERT_GT(cAvatarItem::set(0, false, true, 5, 0), 10);
    }
    void TearDown() override { cAvatarItem::setClock(nullptr); }
};

// Answers the question whether an item is owned, and counts how often it is asked. The rules hand
// the object back as a const void pointer, so has() is static and the count is mutable.
struct Owner
{
    std::set<int32_t> ids;
    bool all = false;
    mutable int asked = 0;
    static bool has(const void* context, int32_t id)
    {
        const Owner* o = static_cast<const Owner*>(context);
        ++o->asked;
        return o->all || o->ids.count(id) != 0;
    }
};

TEST_F(AvatarSlotDraw, APrizeTheAvatarWearsIsDrawnAgainAndTheThirdStands)
{
    cAvatarItem::seed(1234);
    // These three draws are the expected prizes: draw() seeded with the same number takes them in
    // the same order.
    const int32_t first = cAvatarItem::getrandomitem();
    const int32_t second = cAvatarItem::getrandomitem();
    const int32_t third = cAvatarItem::getrandomitem();
    // The second case owns only the first item; if both draws gave the same id, the second would
    // be refused as well and the case would mean nothing.
    ASSERT_NE(first, second);

    struct Case
    {
        const char* name;
        std::set<int32_t> owned;
        bool all;
        int32_t prize;
        bool alreadyOwned;
        // The counts fit one question for each of the first two draws, as far as they are made,
        // plus one for the final alreadyOwned: 1 + 1, 2 + 1 and 2 + 1.
        int asked;
    };
    const Case cases[] = {
        {"nothing owned: the first draw", {}, false, first, false, 2},
        {"the first owned: the second draw", {first}, false, second, false, 3},
        {"everything owned: the third draw stands", {}, true, third, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner{c.owned, c.all};
        cAvatarItem::seed(1234);
        const sDraw d = draw(&Owner::has, &owner);
        EXPECT_EQ(d.reel[0], c.prize);
        EXPECT_EQ(d.alreadyOwned, c.alreadyOwned);
        EXPECT_EQ(owner.asked, c.asked);
    }
}

TEST_F(AvatarSlotDraw, ReelRowsAreRedrawnWhileTheyRepeatTheRowBefore)
{
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        cAvatarItem::seed(seed);
        // Without an owner function the first prize stands, so the reel's first row is simply the
        // first draw.
        const sDraw d = draw(nullptr, nullptr);
        // The same draws made by hand: each row redrawn up to three times while it repeats.
        cAvatarItem::seed(seed);
        const int32_t prize = cAvatarItem::getrandomitem();
        EXPECT_EQ(d.reel[0], prize);
        int32_t before = prize;
        for (int row = 1; row < kREEL_ROWS; ++row) {
            int32_t id = cAvatarItem::getrandomone();
            int redraws = 0;
            // At most three redraws: a row that still repeats after them is kept, so equal
            // neighbours remain possible. The hand-made loop has to use up the same random numbers
            // as draw(), or later rows would drift apart.
            while (id == before && redraws < 3) {
                id = cAvatarItem::getrandomone();
                ++redraws;
            }
            EXPECT_EQ(d.reel[row], id) << "seed " << seed << " row " << row;
            EXPECT_GE(id, 1);
            before = id;
        }
    }
}

// A simple numbering for the test: the hundreds are the part, so 310 and 305 are both part 3. From
// 900 on the answer is -1, an id that cannot be used.
int partOf(int id)
{
    return id >= 900 ? -1 : id / 100;
}

TEST(AvatarSlotRules, ThePrizeTakesTheFirstFreeOrMatchingPosition)
{
    struct Case
    {
        const char* name;
        int32_t parts[7];
        int32_t prize;
        // What place() returns: the id that was replaced, 0 when the position was free or held an
        // unusable id, -1 when nothing was changed.
        int32_t replaced;
        int32_t after[7];
    } cases[] = {
        {"an empty position first", {101, 0, 305, 0, 0, 0, 0}, 310, 0, {101, 310, 305, 0, 0, 0, 0}},
        {"the part of the same number", {101, 205, 305, 401, 502, 601, 701}, 320, 305,
         {101, 205, 320, 401, 502, 601, 701}},
        {"an unusable id before a match", {101, 950, 305, 401, 502, 601, 701}, 320, 0,
         {101, 320, 305, 401, 502, 601, 701}},
        {"no match: unchanged", {101, 205, 305, 401, 502, 601, 701}, 810, -1,
         {101, 205, 305, 401, 502, 601, 701}},
    };
    // By non-const reference, because place() writes the prize into the case's own array, which is
    // then compared with the expected one.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place(c.parts, c.prize, &partOf), c.replaced);
        EXPECT_EQ(std::memcmp(c.parts, c.after, sizeof c.after), 0);
    }
}

TEST(AvatarSlotRules, ClosetBitsAsTheCardStoresThem)
{
    cPlayerData record{};
    // The byte is the id divided by 8 and the bit is the remainder. So 9 gives byte 1, bit 1, and
    // 383 gives byte 47, bit 7, the last bit of the array.
    EXPECT_TRUE(setClosetBit(record, 9, true));
    EXPECT_EQ(record.avatarItems[1], 0x02) << "id 9: byte 1, bit 1";
    EXPECT_TRUE(closetBit(record, 9));
    EXPECT_TRUE(setClosetBit(record, 383, true));
    EXPECT_EQ(record.avatarItems[47], 0x80);
    // 384 to 399 in the low half of the word after the items.
    EXPECT_TRUE(setClosetBit(record, 384, true));
    EXPECT_TRUE(setClosetBit(record, 399, true));
    // From 384 on the bit is the id minus 384: 384 sets bit 0 and 399 sets bit 15, together
    // 0x8001.
    EXPECT_EQ(record.avatarItemValue1, 0x8001u);
    EXPECT_TRUE(closetBit(record, 399));
    EXPECT_FALSE(closetBit(record, 398));
    // 0, negative and 400 on change nothing.
    const cPlayerData before = record;
    for (int32_t id : {0, -3, 400, 1000})
        EXPECT_FALSE(setClosetBit(record, id, true)) << id;
    EXPECT_EQ(std::memcmp(before.avatarItems, record.avatarItems, sizeof record.avatarItems), 0);
    EXPECT_EQ(record.avatarItemValue1, 0x8001u);
    EXPECT_EQ(record.avatarItemValue2, 0u);
    EXPECT_FALSE(closetBit(record, 400));
    // The return value tells whether the id is in range, not whether a bit was set: clearing
    // answers true as well.
    EXPECT_TRUE(setClosetBit(record, 9, false));
    EXPECT_EQ(record.avatarItems[1], 0);
    EXPECT_TRUE(setClosetBit(record, 399, false));
    EXPECT_EQ(record.avatarItemValue1, 0x0001u);
}

// The levels include one another: the top bit gives all three answers, either of the next two
// gives member and registered, and 0x10000000 gives registered alone. The low 28 bits have no
// effect.
TEST(AvatarSlotRules, StatusBits)
{
    struct Case
    {
        uint32_t status;
        bool charged, member, registered;
    } cases[] = {
        {0, false, false, false},           {0x10000000, false, false, true},
        {0x20000000, false, true, true},    {0x40000000, false, true, true},
        {0x80000000, true, true, true},     {0x0FFFFFFF, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charged(c.status), c.charged) << std::hex << c.status;
        EXPECT_EQ(member(c.status), c.member) << std::hex << c.status;
        EXPECT_EQ(registered(c.status), c.registered) << std::hex << c.status;
    }
}

TEST(AvatarSlotRules, ReelSteps)
{
    struct Slow
    {
        // The steps fit 1280 - 1.024 * e, cut to a whole number and held at 256 from 1,000 ms on:
        // 500 gives 768, and 999 gives 257.024, so 257.
        int32_t e, step;
    } slows[] = {{-10, 1290}, {0, 1280}, {500, 768}, {999, 257}, {1000, 256}, {1500, 256}};
    for (const Slow& s : slows)
        EXPECT_EQ(slowStep(s.e), s.step) << s.e;
    // Both conditions are needed: more than 2,000 ms and a position of at least 0xF000.
    EXPECT_FALSE(slowDone(2000, 0xF000));
    EXPECT_FALSE(slowDone(2001, 0xEFFF));
    EXPECT_TRUE(slowDone(2001, 0xF000));
    struct Stop
    {
        uint32_t position;
        // Half the way left to 65,536, at most 256: from 65,400 there are 136 left, so 68; from
        // 65,000 half would be 268, so 256 is taken.
        int32_t step;
    } stops[] = {{61440, 256}, {65000, 256}, {65400, 68}, {65535, 0}};
    for (const Stop& s : stops)
        EXPECT_EQ(stopStep(s.position), s.step) << s.position;
    // Rest is a window around the wrap: the last 256 positions before 65,536 and the first 1,024
    // after it.
    for (uint32_t p : {0u, 1023u, 65280u, 65535u})
        EXPECT_TRUE(resting(p)) << p;
    for (uint32_t p : {1024u, 32768u, 65279u})
        EXPECT_FALSE(resting(p)) << p;
    // The drum has its own wrap at 16,384, and advance() returns true when that happens: 16,000 +
    // 1,280 - 16,384 = 896. The second step only reaches 2,176 and returns false.
    sReel reel{65000, 16000};
    EXPECT_TRUE(reel.advance(1280));
    EXPECT_EQ(reel.position, 744u) << "wraps at 65,536";
    EXPECT_EQ(reel.drum, 896);
    EXPECT_FALSE(reel.advance(1280));
    EXPECT_EQ(reel.drum, 2176);
}

// A whole run on 16 ms frames: the spin from the start press at 4.5 s, the slow-down, the stop.
struct ReelRun
{
    // A click is counted whenever advance() reports that the drum has wrapped.
    int spinFrames = 0, slowFrames = 0, stopFrames = 0, clicks = 0;
    uint32_t slowEnd = 0, rest = 0;
};

// Drives one reel through spin, slow-down and stop with the rules under test. The elapsed time
// starts at 0 again for the slow-down, while position and drum carry on.
ReelRun run(uint32_t start)
{
    constexpr int32_t kFRAME = 16;
    ReelRun r;
    sReel reel{start, 0};
    // The end is included: e runs from 0 to 4,496 in steps of 16, which makes 282 frames.
    for (int32_t e = 0; e <= 4500; e += kFRAME) {
        r.clicks += reel.advance(kSPIN_STEP) ? 1 : 0;
        ++r.spinFrames;
    }
    for (int32_t e = 0; !slowDone(e, reel.position); e += kFRAME) {
        r.clicks += reel.advance(slowStep(e)) ? 1 : 0;
        ++r.slowFrames;
    }
    r.slowEnd = reel.position;
    // Takes at least one stop step before asking for rest. The limit of 1,000 frames ends the loop
    // if the reel never rests, and the checks in the test then fail.
    do {
        r.clicks += reel.advance(stopStep(reel.position)) ? 1 : 0;
        ++r.stopFrames;
    } while (!resting(reel.position) && r.stopFrames < 1000);
    r.rest = reel.position;
    return r;
}

TEST(AvatarSlotRules, TheReelAlwaysRestsOnThePrizeRow)
{
    // Every start the slot can take: 0x4000 plus 15 random bits.
    for (uint32_t start = 0x4000; start < 0xC000; start += 97) {
        const ReelRun r = run(start);
        EXPECT_TRUE(resting(r.rest)) << start;
        // The slow-down may only end in the last stretch before the wrap, so the stop phase has
        // less than 4,096 left to travel.
        EXPECT_GE(r.slowEnd, kSLOW_END_POSITION) << start;
        EXPECT_LT(r.stopFrames, 20) << start;
    }
    // Golden trace of one start: 282 x 1280 of spin end at 49,664; the slow-down's falling second
    // and 256 a frame until 0xF000 after 2 s; 14 steps of 256 and one of 142 to rest; 442,226 of
    // travel in all, 26 drum clicks.
    const ReelRun r = run(0x4000);
    EXPECT_EQ(r.spinFrames, 282);
    // The time condition is met after 126 frames, at 2,016 ms, with the reel at 48,868. Another 50
    // frames of 256 take it to 61,668, the first position past 61,440.
    EXPECT_EQ(r.slowFrames, 176);
    EXPECT_EQ(r.slowEnd, 61668u);
    EXPECT_EQ(r.stopFrames, 15);
    EXPECT_EQ(r.rest, 65394u);
    EXPECT_EQ(r.clicks, 26);
}

} // namespace avatar_slot_test
