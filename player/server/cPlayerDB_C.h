#pragma once
// The player-record jobs against the game's database server (encrypted) and the shop's record
// server (plain), through the two database clients (Torv_Database_Client.h).
//
// Every worker holds its client's mutex for the whole exchange, so requests to one server go one
// at a time: it fills the command block, starts the command, steps the client every 5 ms until it
// answers (a job that is stopped, cancelled or reset meanwhile ends with kRESULT_FAILED and the
// connection closed), then reads the reply block. Replies are read at fixed offsets inside the
// reply buffer; every count a reply carries is limited to what its block holds, and every text is
// cut and terminated.
//
// The job's fields: userData the record (or null), userWord the operation's arguments, buffer
// the garage (record request) or the caller's array, userExtra the result (cCardIF::jobResult).
#include <atomic>
#include <cstdint>

#include "player/cPlayerDB.h"

class Torv_Database_Client;
class cPlayerDataManager;
class cBackup;
struct cCarSpec;

class cPlayerDB_C : public cPlayerDB
{
public:
    static constexpr int32_t kCAR_RECORD_BYTES = 88;
    static constexpr int32_t kPOLL_MS = 5;
    static constexpr int32_t kTABLE_PAUSE_MS = 10;
    static constexpr int32_t kMAX_TEN_BEST_REQUESTS = 9;
    static constexpr int32_t kRACES = 24;
    // The report's fixed word (the server's own meaning).
    static constexpr uint32_t kREPORT_WORD = 0x4051000;

    // The clients (null: the application's pTorv_db_client and pTorv_db_local_client).
    cPlayerDB_C(Torv_Database_Client* network = nullptr, Torv_Database_Client* local = nullptr);
    ~cPlayerDB_C() override;

    // ---- cPlayerDB ----
    int32_t get(cJobDesc* job, cPlayerData* record) override;
    int32_t getEnemy(cJobDesc* job, cPlayerData* record, long argument) override;
    int32_t update(cJobDesc* job, cPlayerData* record) override;
    int32_t create(cJobDesc* job, cPlayerData* record) override;
    int32_t checkTARanking(cJobDesc* job, cPlayerData* record, unsigned long courseCode) override;
    int32_t checkLocalTARanking(cJobDesc* job, cPlayerData* record,
                                unsigned long courseCode) override;
    int32_t updateCarBestRecord(cJobDesc* job) override;
    int32_t updateTenBestRecord(cJobDesc* job) override;
    int32_t updateLocalCarBestRecord(cJobDesc* job) override;
    int32_t updateLocalTenBestRecord(cJobDesc* job) override;
    int32_t inherit(cJobDesc* job, unsigned long* first, unsigned long* second) override;
    int32_t reissue(cJobDesc* job, unsigned long argument) override;
    int32_t reissueCheck(cJobDesc* job, unsigned long argument, cPlayerData* record) override;
    int32_t garageUpdate(cJobDesc* job, cPlayerData* record) override;
    int32_t getRecover(cJobDesc* job, unsigned long argument, cPlayerData* record) override;
    int32_t getConfig(cJobDesc* job, long* values, long* unused) override;
    int32_t updateUserVersion(cJobDesc* job, cPlayerData* record) override;

    // ---- Not in the interface ----
    // Uploads `length` bytes (at most 4088 are sent); result 0 when the client succeeded, else 5.
    int32_t upBinaryImage(cJobDesc* job, unsigned char* bytes, long* length);
    // The SLS report: seat, the application's status word, the service value, the bookkeeping
    // record.
    int32_t reportSLS(cJobDesc* job);
    // Uploads the cabinet's in-shop tables race by race and takes the merged tables back.
    int32_t mergeTA(cJobDesc* job);

    // ---- What the workers reach besides the job ----
    // The manager whose stamps the replies set (null: the game session's).
    cPlayerDataManager* manager = nullptr;
    // The backup whose ranking tables the downloads fill (null: the machine services').
    cBackup* backup = nullptr;
    // The application's status word sent in the SLS report; the application keeps it current.
    std::atomic<uint32_t> applicationStatus{0};

    // The server checks: the network service authorised; the in-shop link up without an error.
    static bool isNetworkUsable();
    static bool isLocalUsable();
    // This cabinet's seat in the shop, 1 to 15, or 0.
    static int32_t seatNumber();

    // The exchange step, replaceable (the fuzz target answers from its input): sends the
    // filled request block and leaves the reply in the client's reply buffer; the client's
    // result (0 done, 5 never, others failed), or -1 when the job was stopped meanwhile.
    typedef int32_t (*Exchange)(Torv_Database_Client* client, bool local, cJobDesc* job);
    static void setExchange(Exchange exchange); // null: the client's own steps
    // The pause between ranking requests (kTABLE_PAUSE_MS; the fuzz target makes it 0).
    static void setTablePause(int32_t ms);
    static int32_t clientExchange(Torv_Database_Client* client, bool local, cJobDesc* job);

    // The car record on the wire.
    static void putCar(unsigned char* out, const cCarSpec& car);
    static void takeCar(const unsigned char* in, cCarSpec& car);

    Torv_Database_Client* networkClient() const;
    Torv_Database_Client* localClient() const;
    cPlayerDataManager* getManager() const;
    cBackup* getBackup() const;

private:
    typedef int32_t (*Worker)(cJobDesc* job);
    // Stores the worker and its arguments and queues the job (0), or completes it with 13 (1).
    int32_t start(cJobDesc* job, bool usable, Worker worker, void* record, int32_t word0 = 0,
                  int32_t word1 = 0);

    Torv_Database_Client* network;
    Torv_Database_Client* local;
};
