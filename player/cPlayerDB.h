#pragma once
// The player-record exchanges with the game's database server and the shop's record server.
// Each operation turns a request into a job on the job queue (cJobThread); the caller polls the
// job's state and, once it is done, reads the result word (cCardIF::jobResult). An operation
// whose server is not usable completes the job at once with kRESULT_UNUSABLE and returns 1;
// else it queues the job and returns 0.
//
// While a job runs its worker writes the record, the garage, the player-data manager's stamps
// and the backup's ranking tables: the caller leaves them alone until the job is done.
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cJobDesc;
struct cPlayerData;

class cPlayerDB : public tSingletonSupport<cPlayerDB>
{
public:
    // Job results.
    enum : int32_t {
        kRESULT_OK = 0,
        kRESULT_BAD_RECORD_REPLY = 3, // record request answered with another type; enemy request failed
        kRESULT_FAILED = 4,           // the client reported an error, or the job was stopped while waiting
        kRESULT_WRONG_REPLY = 5,
        kRESULT_ACCOUNT_LOCKED = 6,
        kRESULT_ACCOUNT_CLOSED = 7,
        kRESULT_REISSUE_STATUS_4 = 8,
        kRESULT_REISSUE_STATUS_1 = 9,
        kRESULT_REISSUE_STATUS_5 = 10,
        kRESULT_REISSUE_STATUS_2 = 11,
        kRESULT_SHOP_RANKED = 12,
        kRESULT_UNUSABLE = 13,
    };

    cPlayerDB() = default;
    cPlayerDB(const cPlayerDB&) = delete;
    cPlayerDB& operator=(const cPlayerDB&) = delete;
    virtual ~cPlayerDB() = default;

    // The record into `record`; the job's buffer is the garage that takes the server's cars (null
    // afterwards when the reply carried none).
    virtual int32_t get(cJobDesc* job, cPlayerData* record) = 0;
    // The opponent's record into `record` (the request carries `argument`).
    virtual int32_t getEnemy(cJobDesc* job, cPlayerData* record, long argument) = 0;
    virtual int32_t update(cJobDesc* job, cPlayerData* record) = 0;
    virtual int32_t create(cJobDesc* job, cPlayerData* record) = 0;
    virtual int32_t checkTARanking(cJobDesc* job, cPlayerData* record, unsigned long courseCode) = 0;
    virtual int32_t checkLocalTARanking(cJobDesc* job, cPlayerData* record,
                                        unsigned long courseCode) = 0;
    virtual int32_t updateCarBestRecord(cJobDesc* job) = 0;
    virtual int32_t updateTenBestRecord(cJobDesc* job) = 0;
    virtual int32_t updateLocalCarBestRecord(cJobDesc* job) = 0;
    virtual int32_t updateLocalTenBestRecord(cJobDesc* job) = 0;
    virtual int32_t inherit(cJobDesc* job, unsigned long* first, unsigned long* second) = 0;
    virtual int32_t reissue(cJobDesc* job, unsigned long argument) = 0;
    virtual int32_t reissueCheck(cJobDesc* job, unsigned long argument, cPlayerData* record) = 0;
    virtual int32_t garageUpdate(cJobDesc* job, cPlayerData* record) = 0;
    virtual int32_t getRecover(cJobDesc* job, unsigned long argument, cPlayerData* record) = 0;
    // Four configuration values and -1 into `values` (five entries).
    virtual int32_t getConfig(cJobDesc* job, long* values, long* unused) = 0;
    // The record's user and card id as the server's user version.
    virtual int32_t updateUserVersion(cJobDesc* job, cPlayerData* record) = 0;
};
