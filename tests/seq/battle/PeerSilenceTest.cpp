// The in-shop condition select's listening rules: the peer gone only past 30 s while the waiter
// waits for the chooser and past 3 s in either boost choice, across a wrapping frame clock; the
// waiter's boost choice alone leaving the chooser's phase-3 packets out.
#include <gtest/gtest.h>

#include <cstdint>

#include "seq/battle/PeerSilence.h"

namespace peer_silence_test {
namespace {

using namespace battle;

TEST(PeerSilence, GoneOnlyPastTheStepsLimit)
{
    struct Row
    {
        const char* name;
        ListenStep step;
        uint32_t now, lastHeard;
        bool silent;
    } rows[] = {
        {"waiting, 30 s", LISTEN_WAIT_COURSE, 31000, 1000, false},
        {"waiting, 30.001 s", LISTEN_WAIT_COURSE, 31001, 1000, true},
        {"waiter's boost, 3 s", LISTEN_WAITER_BOOST, 4000, 1000, false},
        {"waiter's boost, 3.001 s", LISTEN_WAITER_BOOST, 4001, 1000, true},
        {"chooser's boost, 3 s", LISTEN_CHOOSER_BOOST, 4000, 1000, false},
        {"chooser's boost, 3.001 s", LISTEN_CHOOSER_BOOST, 4001, 1000, true},
        {"heard this frame", LISTEN_CHOOSER_BOOST, 7, 7, false},
        {"3 s across the clock's wrap", LISTEN_CHOOSER_BOOST, 2500, 0xFFFFFE0Cu, false},
        {"3.001 s across the clock's wrap", LISTEN_CHOOSER_BOOST, 2501, 0xFFFFFE0Cu, true},
        {"30.001 s across the wrap", LISTEN_WAIT_COURSE, 30000, 0xFFFFFFFFu, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(peerSilent(r.step, int32_t(r.now), int32_t(r.lastHeard)), r.silent);
    }
    EXPECT_EQ(silenceLimit(LISTEN_WAIT_COURSE), 30000);
    EXPECT_EQ(silenceLimit(LISTEN_WAITER_BOOST), 3000);
    EXPECT_EQ(silenceLimit(LISTEN_CHOOSER_BOOST), 3000);
}

TEST(PeerSilence, OnlyTheWaitersBoostChoiceLeavesPhaseThreeOut)
{
    const uint8_t phases[] = {PHASE_NONE, PHASE_CHOOSING, PHASE_COURSE_DECIDED, PHASE_SENT_TO_SERVER,
                              PHASE_WAITER};
    for (const uint8_t phase : phases) {
        SCOPED_TRACE(int(phase));
        sCourseSelection s;
        s.phase = phase;
        EXPECT_TRUE(takesChoice(LISTEN_WAIT_COURSE, s));
        EXPECT_TRUE(takesChoice(LISTEN_CHOOSER_BOOST, s));
        EXPECT_EQ(takesChoice(LISTEN_WAITER_BOOST, s), phase != PHASE_SENT_TO_SERVER);
    }
}

} // namespace
} // namespace peer_silence_test
