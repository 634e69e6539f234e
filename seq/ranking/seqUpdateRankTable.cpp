#include "seq/ranking/seqUpdateRankTable.h"

seqUpdateRankTable::seqUpdateRankTable()
{
    updater.initialize();
}

seqUpdateRankTable::~seqUpdateRankTable()
{
    // The job queue may still hold the descriptor; it must let go before the scene is freed.
    updater.terminate();
}

void seqUpdateRankTable::makeName()
{
    setName("UpdateRankTable");
}

void seqUpdateRankTable::onCreate(void*)
{
    changeState(STATE_START);
}

void seqUpdateRankTable::onTick(void*)
{
    if (state == STATE_START) {
        updater.startJob(cRankingUpdater::kBOARD_ALL, kJOB_TIMEOUT_MS);
        changeState(STATE_WAIT);
        // A refused start leaves the updater idle: the scene ends in the same frame.
    }
    updater.tick();
    if (updater.isJobIdling())
        kill();
}

cSequence* seqUpdateRankTable::make()
{
    return new seqUpdateRankTable;
}
