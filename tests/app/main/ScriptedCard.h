/*
 * Gives a test three service objects whose answers it sets through public fields before or between
 * calls. A request's outcome travels through its job: the result goes in first, then the state, so
 * a request that is not held is already finished when the call returns. Card also leaves an
 * outcome in the inherited unit state and error number, DB reports through the job result alone,
 * and Credit uses no jobs and only keeps a coin count.
 */
#pragma once
// Stand-ins of the card unit client, the database client and the credit handler for the session-end and interim
// card sequences: every request is logged by name and finishes on the spot (done, with the unit
// state and error number its script gives), unless the test holds it running until release().
// A cancel request ends a held job cancelled.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/cJobDesc.h"
#include "cabinet/cCredit.h"
#include "player/cCardIF.h"
#include "player/cPlayerDB.h"

namespace scripted_card {

inline void finishJob(cJobDesc* job, int32_t result = 0)
{
    cCardIF::setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE);
}

class Card : public cCardIF
{
public:
    std::vector<std::string> log;
    // Keyed by the name passed to request(). With {"write", {5, 0}} the first write ends in error
    // 5 and the later ones succeed.
    std::map<std::string, std::vector<int32_t>> errors; // per request: error numbers in turn
    // Stays set after release(), so the next request of this name is held as well.
    std::string hold;                                   // a request kept running
    // Not owned: the job must stay alive until release(), a cancel or the destruction of this
    // object.
    cJobDesc* held = nullptr;
    int leftCount = 20;
    int cardId = 0x1234;
    bool inserted = false;
    bool outOfStock = false;
    unsigned long writeFlags = 0;

    Card() { unitEnabled = 1; }
    ~Card() override { release(); }

    // Touches only the job; unit state and error number were already set when the request came in.
    void release()
    {
        if (!held)
            return;
        finishJob(held);
        held = nullptr;
    }

    int getLeftCount() override { return leftCount; }
    int getCardID() override { return cardId; }
    bool isOutOfStock() override { return outOfStock; }
    bool isInserted() override { return inserted; }
    int reqCancel() override
    {
        log.push_back("cancel");
        if (held) {
            // The job's result is left as it was; only the state tells of the cancel.
            held->state.store(cJobDesc::STATE_CANCELLED);
            held = nullptr;
        }
        return 1;
    }
    void reqEject(cJobDesc* job) override
    {
        request("eject", job);
        // The card counts as out at once, even if the eject is held or given an error.
        inserted = false;
    }
    void reqWrite(cJobDesc* job, unsigned long flags) override
    {
        writeFlags = flags;
        request("write", job);
    }
    void reqPrint(cJobDesc* job, bool) override { request("print", job); }
    void reqWriteCheatCounter(cJobDesc* job) override { request("counter", job); }
    void reqDrawout(cJobDesc* job) override { request("drawout", job); }
    void reqCreateInterim(cJobDesc* job) override { request("interim", job); }
    void reqPrintInterim(cJobDesc* job) override { request("printInterim", job); }
    void setInterimCard() override { log.push_back("setInterim"); }

private:
    void request(const std::string& name, cJobDesc* job)
    {
        log.push_back(name);
        int32_t error = 0;
        auto found = errors.find(name);
        if (found != errors.end() && !found->second.empty()) {
            error = found->second.front();
            // Each number is used once; a missing or used-up list means error 0.
            found->second.erase(found->second.begin());
        }
        // Set before the job finishes, so that a caller who sees it done reads the outcome of this
        // request.
        errorNumber = error;
        unitState = error != 0 ? UNIT_ERROR : UNIT_READY;
        if (name == hold) {
            job->state.store(cJobDesc::STATE_RUNNING);
            held = job;
            return;
        }
        // The job result is 0 even for a scripted error, which shows only in unitState and
        // errorNumber.
        finishJob(job);
    }
};

// The database: update, reissue and getConfig answer at once with the results given in turn
// (the last one repeats).
class DB : public cPlayerDB
{
public:
    std::vector<int32_t> updateResults{0};
    std::vector<int32_t> reissueResults{0};
    int32_t configResult = 0;
    long config[5] = {0, 0, 0, 1, -1};
    // Counts the calls and is also the index of the next result.
    int updates = 0;
    int reissues = 0;
    int configs = 0;

    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc* job, cPlayerData*) override
    {
        finishJob(job, pick(updateResults, updates++));
        // Returned whatever the scripted outcome; the unscripted requests return 1 and leave their
        // job untouched.
        return 0;
    }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc* job, unsigned long) override
    {
        finishJob(job, pick(reissueResults, reissues++));
        return 0;
    }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc* job, long* values, long*) override
    {
        ++configs;
        // The caller's array needs room for five values, which are written even when configResult
        // reports a failure.
        for (int i = 0; i < 5; ++i)
            values[i] = config[i];
        finishJob(job, configResult);
        return 0;
    }

private:
    static int32_t pick(const std::vector<int32_t>& results, int index)
    {
        // Without this check size() - 1 would wrap around below.
        if (results.empty())
            return 0;
        // With {1, 0}, call 0 gives 1, call 1 gives 0 and call 2 gives 0 again.
        return results[size_t(index) < results.size() ? size_t(index) : results.size() - 1];
    }
};

// Coins as the test inserts them; the card costs `price` coins, taken by isEnough.
class Credit : public cCredit
{
public:
    int32_t price = 2;
    int32_t coins = 0;
    bool freePlay = false;
    int sales = 0;

    // Not a plain query: each true answer spends the price. With price 2 and 3 coins, the first
    // call leaves 1 coin and the second returns false.
    bool isEnough() override
    {
        if (_nCreditMode != CREDIT_MODE_CARD || coins < price)
            return false;
        coins -= price;
        ++sales;
        return true;
    }
    bool isFreePlay() override { return freePlay; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE mode) override
    {
        if (mode == CREDIT_MODE_NONE)
            return -1;
        // With price 2 and 1 coin in, 1 is still missing while the full cost stays 2.
        return stillMissing ? price - coins : price;
    }
    int32_t getCoins() override { return freePlay ? -1 : coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

} // namespace scripted_card
