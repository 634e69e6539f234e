#pragma once
// The ranking display: the boards of one update flag course by course, 24 course variants of
// four pages each, turned by its sequence. It only keeps the page position and its state yet;
// nothing is drawn (no background layout).
//
//     player.initialize(1); per tick: player.tick(); player.turnOver(); ... player.end();
//     player.terminate();
#include <cstdint>

class cVeloRankingBG;

class cRankingPlayer
{
public:
    enum : int32_t {
        kCOURSES = 24, // course variants shown
        kPAGES = 4,    // pages of a course
    };
    // States the sequences read.
    enum : int32_t {
        STATE_NONE = 0,
        STATE_SHOWING = 8,
        STATE_SWEPT_OUT = 11, // finished through end()
        STATE_TERMINATED = 13,
    };
    // Results of turnOver.
    enum : int32_t { TURN_TURNED = 0, TURN_NOT_READY = 1, TURN_PAST_LAST = 2 };
    // Bit of pageFlag: the page is held and not turned.
    enum : uint32_t { PAGE_HOLD = 1u << 0 };

    int32_t state = STATE_NONE;
    uint32_t updateFlag = 0;
    int32_t course = 0;
    int32_t page = 0;
    uint32_t pageFlag = 0;
    cVeloRankingBG* background = nullptr; // none yet

    void initialize(uint32_t flag);
    void tick();
    // Turns to the next page: TURN_TURNED, TURN_NOT_READY outside the showing state, or
    // TURN_PAST_LAST after the last page of the last course (the position then stays).
    int32_t turnOver();
    void end();
    void terminate();
};
