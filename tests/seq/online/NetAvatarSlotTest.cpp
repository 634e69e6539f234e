// The avatar-parts slot machine headless on a stepped frame clock: the reel always resting on
// the prize row whatever its start, the stop hint at 9 s and the stop by itself after 14 s (a
// press before 4 s does nothing), the prize in the closet, the choice that times out as yes, the
// part put on the avatar (the replaced part discarded for a player outside the web service), a
// prize that fits no position, a prize already owned after three draws, and the session flag
// for the tuning shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "engine/scene/math/sRandom.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/card/cAvatarItem.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/AvatarSlotRules.h"
#include "seq/online/seqNetAvatarSlot.h"

namespace net_slot_test {

std::vector<std::string> g_cues;

// A fixed reading in place of the real clock, so that a draw does not vary with the day the test
// runs.
cAvatarItem::sClock monday()
{
    return {1, 10};
}

class Parent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

// Some tests call TearDown and SetUp again for each case, so the two must undo each other
// completely and leave the fixture ready for another round.
class NetAvatarSlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singletons are set before the parent is registered, since the manager and the
        // screens reach the timer, buttons, session and machine through them.
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        cAvatarItem::setClock(&monday);
        machine._nPartsPatchLevel = 5;
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        player().flags = 0x80000000u; // charged and a member
        player().avatar.init();
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences leave while the singletons still point at live objects; clearing the
        // pointers first would leave the last manager passes without them.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cAvatarItem::setClock(nullptr);
        // Reseeding with a fixed value stops the draws made here from influencing tests that run
        // later in the same process.
        _sRandom::initRandMT(5489);
    }
    cPlayerData& player() { return session.getPlayer()->data; }
    void frame(uint32_t pressed = 0)
    {
        clock += 10;
        cTimer::advanceFrame(clock);
        // The trigger is set for one manager pass and cleared after it, so a press lasts a single
        // frame, like a button edge rather than a held key.
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    seqNetAvatarSlot* start(uint32_t seed)
    {
        // Both generators are seeded before the screen exists, so whatever it draws while being
        // set up is repeatable. The frame after registration lets the screen run once before a
        // test reads its fields.
        _sRandom::initRandMT(seed);
        cAvatarItem::seed(seed);
        screen = new seqNetAvatarSlot;
        manager.regist(screen, parentSlot);
        frame();
        created = clock;
        return screen;
    }
    // Frames until the state is reached (true) or the scene ends.
    bool until(int32_t wanted, int limit = 6000, uint32_t pressed = 0)
    {
        // The state is checked before a frame is spent, so a state already reached costs no time.
        // The default limit is 6000 frames, or 60 s. The last line repeats the check for the final
        // frame and tests the parent first, so an ended screen is not read.
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (screen->state == wanted)
                return true;
            frame(pressed);
        }
        return parent->ended == 0 && screen->state == wanted;
    }
    void runOut()
    {
        for (int i = 0; i < 6000 && parent->ended == 0; ++i)
            frame();
        // Once the scene has ended the manager may have released it, so the pointer is dropped
        // here; tests read screen fields before calling this.
        screen = nullptr;
    }
    long cue(const char* name) const { return long(std::count(g_cues.begin(), g_cues.end(), name)); }

    cSystem machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    seqNetAvatarSlot* screen = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    uint32_t created = 0;
};

TEST_F(NetAvatarSlotTest, TheReelRestsOnThePrizeWhateverItsStart)
{
    std::vector<uint32_t> starts;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        // The framework has already run SetUp once, so each round tears that down first and ends
        // set up again, leaving the final TearDown its pair.
        TearDown();
        SetUp();
        start(seed * 7919u);
        const uint32_t from = screen->motion.position;
        // The start lies in the middle half of a 65,536 range, from 16,384 up to but not including
        // 49,152.
        EXPECT_GE(from, 0x4000u);
        EXPECT_LT(from, 0xC000u);
        starts.push_back(from);
        ASSERT_TRUE(until(seqNetAvatarSlot::STATE_STOP));
        // Untouched, the spin ran to 14 s after the count-in's start (570 ms after the screen).
        EXPECT_TRUE(screen->hintShown) << "the hint shows at 9 s";
        // STATE_STOP begins while the reel is still turning; subStep 1 marks its rest. The wait is
        // bounded at 600 frames, or 6 s.
        for (int i = 0; i < 600 && screen->subStep == 0; ++i)
            frame();
        ASSERT_EQ(screen->subStep, 1) << "the reel came to rest";
        EXPECT_TRUE(avatar_slot::resting(screen->motion.position)) << screen->motion.position;
        EXPECT_EQ(cue("SE:DECIDE"), 1);
        EXPECT_EQ(cue("SE:COUNT_321"), 3);
        EXPECT_EQ(cue("SE:COUNT_START_02"), 1);
        EXPECT_EQ(cue("SE:BUTTON02"), 1);
        EXPECT_GT(cue("SE:START"), 10) << "the drum clicks every 16,384 of travel";
        runOut();
        EXPECT_EQ(parent->code, 0);
    }
    // std::unique drops adjacent duplicates only, hence the sort. At least 21 different starts
    // among 24 seeds are required, which allows a few chance repeats.
    std::sort(starts.begin(), starts.end());
    EXPECT_GT(std::unique(starts.begin(), starts.end()) - starts.begin(), 20) << "the starts differ";
}

TEST_F(NetAvatarSlotTest, TheSpinStopsByItselfAt14sAndNotBefore4s)
{
    struct Case
    {
        const char* name;
        int32_t pressAtMs; // after the count-in's start; -1 never
        // The 3 s press falls inside the first 4 s and changes nothing, so that case still runs to
        // 14 s, whereas the 6 s press stops the spin at once.
        int32_t stopAfterMs;
    } cases[] = {{"untouched", -1, 14000}, {"pressed at 3 s", 3000, 14000}, {"pressed at 6 s", 6000, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start(99);
        ASSERT_TRUE(until(seqNetAvatarSlot::STATE_START));
        for (int i = 0; i < 10 && screen->subStep == 0; ++i)
            frame();
        ASSERT_EQ(screen->subStep, 1);
        // t0 lies in the future when it is set, so the elapsed time is negative during the first
        // 570 ms of the loop below.
        const int32_t t0 = screen->t0;
        EXPECT_EQ(t0 - int32_t(cTimer::now()), 570) << "the count-in starts 570 ms on";
        int32_t stoppedAt = -1;
        bool pressed = false;
        for (int i = 0; i < 2000 && stoppedAt < 0; ++i) {
            // The 10 added is the step frame() is about to take, so e is the time the screen will
            // see. With now at t0 + 5990 the press goes out and is handled at exactly 6000. The
            // flag keeps it to one press per case.
            const int32_t e = int32_t(cTimer::now()) + 10 - t0;
            const bool press = c.pressAtMs >= 0 && !pressed && e >= c.pressAtMs;
            pressed = pressed || press;
            frame(press ? uint32_t(cUi::KEY_START) : 0u);
            if (screen->subStep == 3)
                stoppedAt = int32_t(cTimer::now()) - t0;
        }
        EXPECT_GE(stoppedAt, c.stopAfterMs);
        // Two frames of tolerance; anything wider could hide a stop that came late.
        EXPECT_LE(stoppedAt, c.stopAfterMs + 20);
        EXPECT_EQ(screen->hintShown, c.stopAfterMs > 9000);
    }
}

TEST_F(NetAvatarSlotTest, TheChoiceThePlacementAndTheCloset)
{
    struct Case
    {
        const char* name;
        uint32_t status;
        bool decline;
        bool usableSlot;    // a position of the prize's part number is on the avatar
        bool replacedKept;  // the displaced part stays in the closet
        bool avatarChanged; // the record's changed flag
        bool wearsPrize;
    } cases[] = {
        {"timed out: yes, member", 0x20000000u, false, true, true, true, true},
        {"timed out: yes, not a member", 0x10000000u, false, true, false, true, true},
        {"declined", 0x00000000u, true, true, true, false, false},
        // Accepted, the avatar stays as it is while the part still enters the closet.
        {"no position fits", 0x20000000u, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player().flags = c.status;
        // Find the prize this seed draws, then dress the avatar so that it displaces a part (or
        // fits nowhere).
        cAvatarItem::set(0, false, false, 5, 0);
        // Drawing advances the generator, so the test draws once to learn the prize and seeds it
        // with 4242 again before registering the screen, which then draws the same one. The level
        // 5 in the call before it equals the one SetUp gives the machine.
        cAvatarItem::seed(4242);
        const int32_t prize = cAvatarItem::getrandomitem();
        const int partNo = cAvatarItem::getidxpartno(prize);
        ASSERT_GE(partNo, 0);
        int32_t other = -1, unlike = -1;
        // Looks for the lowest id that shares the prize's part number and the lowest that has a
        // different one. A negative part number marks an id that cannot serve for either.
        for (int32_t id = 1; id < 390 && (other < 0 || unlike < 0); ++id) {
            if (id == prize)
                continue;
            const int p = cAvatarItem::getidxpartno(id);
            if (p == partNo && other < 0)
                other = id;
            else if (p >= 0 && p != partNo && unlike < 0)
                unlike = id;
        }
        ASSERT_GT(other, 0);
        ASSERT_GT(unlike, 0);
        // With all seven positions on another number the prize fits nowhere; putting a part of its
        // own number at index 3 opens exactly one position for it.
        int32_t parts[7];
        for (int32_t& p : parts)
            p = unlike; // every position holds a part of another number
        if (c.usableSlot)
            parts[3] = other;
        for (int k = 0; k < 7; ++k)
            player().avatar.partsId[k] = parts[k];
        // Both worn parts must be in the closet beforehand, otherwise a discarded part could not
        // be told from one that was never owned.
        avatar_slot::setClosetBit(player(), other, true);
        avatar_slot::setClosetBit(player(), unlike, true);

        screen = new seqNetAvatarSlot;
        _sRandom::initRandMT(1);
        cAvatarItem::seed(4242);
        manager.regist(screen, parentSlot);
        frame();
        ASSERT_EQ(screen->prize(), prize);
        EXPECT_FALSE(screen->alreadyOwned);
        EXPECT_EQ(screen->replacedPart, c.usableSlot ? other : 0);
        ASSERT_TRUE(until(seqNetAvatarSlot::STATE_GET_IT));
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_TRUE(avatar_slot::closetBit(player(), prize)) << "in the closet before the choice";
        // One press moves the choice to no without confirming it, so the declined case also waits
        // for the timeout and then takes the other branch.
        if (c.decline)
            frame(cUi::KEY_RIGHT_SELECT);
        const uint32_t asked = clock;
        ASSERT_TRUE(until(c.decline ? seqNetAvatarSlot::STATE_NO_CHANGE : seqNetAvatarSlot::STATE_CHANGE));
        // The clock is noted a few frames after the choice opened, so up to 40 ms of the 11 s has
        // already passed.
        EXPECT_GE(clock - asked, 10000u + 1000u - 40u) << "the 10 s choice times out, then 1 s";
        EXPECT_EQ(cue("SE:TIME_ALEAT_LIGHT"), 7) << "6 s left down to 0";
        runOut();
        EXPECT_EQ(parent->code, 0);
        // The flag is set in every case, the declined one included.
        EXPECT_NE(session.getFlags() & seqNetAvatarSlot::kSESSION_FLAG, 0u);
        EXPECT_TRUE(avatar_slot::closetBit(player(), prize));
        EXPECT_EQ(avatar_slot::closetBit(player(), other), c.replacedKept);
        EXPECT_EQ(player().avatarChanged != 0, c.avatarChanged);
        const bool wearsPrize = std::count(player().avatar.partsId, player().avatar.partsId + 7, prize) == 1;
        EXPECT_EQ(wearsPrize, c.wearsPrize);
        const bool wearsOther = std::count(player().avatar.partsId, player().avatar.partsId + 7, other) == 1;
        EXPECT_EQ(wearsOther, c.usableSlot && !c.wearsPrize);
        // The six other positions must be untouched whether the prize displaces a part or is
        // declined; all seven keep their part when nothing fits.
        EXPECT_EQ(std::count(player().avatar.partsId, player().avatar.partsId + 7, unlike),
                  c.wearsPrize ? 6 : (c.usableSlot ? 6 : 7));
    }
}

TEST_F(NetAvatarSlotTest, APrizeOwnedAfterThreeDrawsShowsTheSamePartDialog)
{
    // With every id from 1 to 399 owned, each redraw meets an owned part again, so the outcome
    // does not depend on the seed.
    for (int32_t id = 1; id < 400; ++id)
        avatar_slot::setClosetBit(player(), id, true);
    // A full copy taken before the screen runs, so the checks at the end compare with the real
    // starting avatar and not with assumed values.
    const cPlayerData before = player();
    start(7);
    EXPECT_TRUE(screen->alreadyOwned);
    ASSERT_TRUE(until(seqNetAvatarSlot::STATE_ALREADY_HAVE));
    EXPECT_EQ(cue("SE:KETTEI_NORM") + cue("SE:CANCEL"), 0) << "no choice is offered";
    runOut();
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(player().avatarChanged, before.avatarChanged);
    EXPECT_TRUE(std::equal(player().avatar.partsId, player().avatar.partsId + 7, before.avatar.partsId));
}

} // namespace net_slot_test
