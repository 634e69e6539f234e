#pragma once
// A player database that answers only the four ranking downloads, as jobs on a real job queue.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "player/cPlayerDB.h"

namespace ranking_test {

// Answers the four ranking downloads as a job on the queue: at once (done), never until the job
// is asked to stop (a server that does not answer), or only once the test releases it, stop or no
// stop (a download slow to come to rest). Records the order of the requests.
class ScriptedRankingDB : public cPlayerDB
{
public:
    enum Answer { ANSWER_AT_ONCE, ANSWER_NEVER, ANSWER_WHEN_RELEASED };
    static inline std::atomic<bool> s_released{false};
    Answer answer = ANSWER_AT_ONCE;
    std::vector<std::string> requests;
    cJobDesc* lastJob = nullptr; // the job of the last request
    cJobThread* queue = nullptr;

    int32_t updateTenBestRecord(cJobDesc* job) override { return request(job, "net ten-best"); }
    int32_t updateCarBestRecord(cJobDesc* job) override { return request(job, "net car-best"); }
    int32_t updateLocalTenBestRecord(cJobDesc* job) override
    {
        return request(job, "shop ten-best");
    }
    int32_t updateLocalCarBestRecord(cJobDesc* job) override
    {
        return request(job, "shop car-best");
    }

    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }

private:
    static int32_t atOnce(cJobDesc*) { return 0; }
    static int32_t never(cJobDesc* job)
    {
        while (!job->isStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    static int32_t whenReleased(cJobDesc*)
    {
        while (!s_released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    int32_t request(cJobDesc* job, const char* name)
    {
        requests.push_back(name);
        lastJob = job;
        job->callback = answer == ANSWER_AT_ONCE ? &atOnce
                        : answer == ANSWER_NEVER ? &never
                                                 : &whenReleased;
        queue->addJob(job);
        return 0;
    }
};

} // namespace ranking_test
