#pragma once
// The in-shop condition select's steps that listen to the peer's course selections: what each
// takes of a packet, and when the peer counts as gone. The waiter waiting for the chooser's
// decision must hear from it at least once in 30 s (the chooser takes its time over four lists);
// in the boost choice both send every frame, so three seconds without a packet are a lost peer,
// as in the race. Not one second: a packet a frame, and the boost screen draws both cars, whose
// frames took 0.1-0.8 s here with the software renderer and 1.4 s on a loaded two-core machine,
// so one slow frame of a cabinet that was there ended the battle for both. Only a packet the
// watcher took (the peer's address and the pair's ids, a valid choice) counts as heard, so no
// stranger keeps a silent opponent's battle alive.
#include <cstdint>

#include "seq/battle/BattlePackets.h"

namespace battle {

enum ListenStep : int32_t {
    LISTEN_WAIT_COURSE = 0,   // the waiter, until the chooser reports its decision
    LISTEN_WAITER_BOOST = 1,  // the waiter's boost choice
    LISTEN_CHOOSER_BOOST = 2, // the chooser's boost choice
};

constexpr int32_t kWAIT_SILENCE_MS = 30000;
constexpr int32_t kBOOST_SILENCE_MS = 3000;

inline int32_t silenceLimit(ListenStep step)
{
    return step == LISTEN_WAIT_COURSE ? kWAIT_SILENCE_MS : kBOOST_SILENCE_MS;
}

// More than the step's limit since the peer was last heard, on a frame clock that may wrap.
inline bool peerSilent(ListenStep step, int32_t now, int32_t lastHeard)
{
    return int32_t(uint32_t(now) - uint32_t(lastHeard)) > silenceLimit(step);
}

// Whether a packet's choice (and, in a boost step, its boost vote) is taken: not by the waiter's
// boost step from the chooser's packets after it sent the course number (phase 3), which must not
// change what the server agreed.
inline bool takesChoice(ListenStep step, const sCourseSelection& s)
{
    return step != LISTEN_WAITER_BOOST || s.phase != PHASE_SENT_TO_SERVER;
}

} // namespace battle
