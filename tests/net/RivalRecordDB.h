#pragma once
// The player database of the match tests: the opponent's record job is done at once, the record
// named "Rival", with the result the test sets; every other job is accepted and does nothing.
// The last request is kept for the test to check.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/cJobDesc.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"

namespace nettest {

class RivalRecordDB : public cPlayerDB
{
public:
    int32_t result = kRESULT_OK;
    std::atomic<int> enemyRequests{0};
    long lastArgument = -1;
    uint32_t requestedId = 0;

    int32_t getEnemy(cJobDesc* job, cPlayerData* record, long argument) override
    {
        ++enemyRequests;
        lastArgument = argument;
        requestedId = record->userId;
        std::snprintf(record->name, sizeof record->name, "%s", "Rival");
        job->userExtra = result;
        job->state.store(cJobDesc::STATE_DONE);
        return 1;
    }
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t update(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
};

} // namespace nettest
