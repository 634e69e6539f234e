#include "seq/ranking/cRankingPlayer.h"

void cRankingPlayer::initialize(uint32_t flag)
{
    updateFlag = flag;
    course = 0;
    page = 0;
    pageFlag = 0;
    state = STATE_SHOWING;
}

void cRankingPlayer::tick() {}

int32_t cRankingPlayer::turnOver()
{
    if (state != STATE_SHOWING)
        return TURN_NOT_READY;
    if (page + 1 < kPAGES) {
        ++page;
        return TURN_TURNED;
    }
    if (course + 1 < kCOURSES) {
        ++course;
        page = 0;
        return TURN_TURNED;
    }
    return TURN_PAST_LAST;
}

void cRankingPlayer::end()
{
    if (state == STATE_SHOWING)
        state = STATE_SWEPT_OUT;
}

void cRankingPlayer::terminate()
{
    state = STATE_TERMINATED;
}
