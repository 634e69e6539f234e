#pragma once
// The game's battery-backed data, kept as duplicated records of amBackup (whose folder the
// caller sets with amBackupInit first):
//
//     "RANKING"   the ranking tables: a version word, a reserved word, the update times
//                 [mode][variant][ten best, car best] (u32), then the entries
//                 [mode][variant][10 ten best + 26 car best] as cRanker, byte for byte
//     "BOOKKEEP"  the bookkeeping record (cBookKeeping.h)
//     "CARDSTOR"  the card save-failure store (cCardBackup.h)
//
// A record that cannot be read (both copies bad, or a wrong version or size of contents) takes
// its defaults, which are written back at once.
//
// update() rewrites only the records whose bytes changed since they were last written, so it is
// cheap enough to call after every count; the copies are renamed into place at once (a killed
// process keeps a good copy) and flushed to the medium by a worker shortly after (create() turns
// on amBackup's deferred flushing), and at terminate().
//
// Ranking variants: NET_INFRA_MODE 0 network tables, 1 in-shop tables; one variant per course
// (course code bits 0-7, 0..5), direction (bits 28-31 non-zero: reverse) and weather (bits 24-27
// equal to 1: wet); race index = course x 4 + direction x 2 + weather. The entry pointers stay
// valid for the object's life; a writer through them holds mutex() while it writes.
#include "cabinet/cCardBackup.h"
#include "cabinet/cRanker.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class cBookKeeping;

struct sRankingStore
{
    enum : uint32_t { kVERSION = 1 };
    enum : int32_t {
        kMODES = 2,
        kCOURSES = 6,
        kVARIANTS = 24,
        kTEN_BEST = 10,
        kCAR_BEST = 26,
        kENTRIES = kTEN_BEST + kCAR_BEST,
    };
    enum : int32_t { TIME_TEN_BEST = 0, TIME_CAR_BEST = 1 };
    uint32_t version;
    uint32_t reserved;
    uint32_t updateTime[kMODES][kVARIANTS][2];
    cRanker entry[kMODES][kVARIANTS][kENTRIES];
};
static_assert(sizeof(sRankingStore) == 8 + 2 * 24 * 2 * 4 + 2 * 24 * 36 * 48);

class cBackup
{
public:
    // Set by the machine services: the regions live in the backup files. While false, create()
    // takes the defaults and update() keeps everything in memory (tools, tests of other parts).
    static bool _bResident;

    enum CreateResult : int32_t {
        CREATE_LOADED = 0,      // every record read
        CREATE_DEFAULTED = 1,   // at least one record took its defaults (written back)
        CREATE_MEMORY_ONLY = 2, // not resident, or amBackup has no folder: nothing persists
        CREATE_NOT_SAVED = -1,  // defaults could not be written back (update retries)
    };
    // How long the worker lets writes gather before it flushes them.
    enum : uint32_t { kFLUSH_DELAY_MS = 1000 };

    // bookKeeping: the record attached at create() and saved by update(); may be null.
    explicit cBackup(cBookKeeping* bookKeeping = nullptr);
    ~cBackup();
    cBackup(const cBackup&) = delete;
    cBackup& operator=(const cBackup&) = delete;

    // Lays out and loads the regions and attaches the bookkeeping record. Call once, after
    // amBackupInit; a second call reloads.
    CreateResult create();
    // Under the mutex: brings the running time up to date and writes the records that changed.
    // False when a write failed (the record stays due and the next update tries again).
    bool update();
    // Default ranking tables (every entry cRanker::setDefaultData, update times 0), a cleared
    // bookkeeping record and an empty card store; in memory only.
    void setDefaultData();
    // Flushes what was written and stops the worker; the destructor does it too.
    void terminate();

    // null for a mode outside 0..1, a course above 5, or a place / index out of range.
    cRanker* getTenBestRecord(long mode, uint32_t courseCode, long place);
    cRanker* getCarBestRecordByIndex(long mode, uint32_t courseCode, uint32_t index);
    // The car-best entry with that car id (maker high byte, car low byte); null when none.
    cRanker* getCarBestRecord(long mode, uint32_t courseCode, uint16_t carId);
    // When a table last changed (the caller's time value); 0 for a variant without a table.
    uint32_t getTenBestUpdateTime(long mode, uint32_t courseCode) const;
    uint32_t getCarBestUpdateTime(long mode, uint32_t courseCode) const;
    void setTenBestUpdateTime(long mode, uint32_t courseCode, uint32_t time);
    void setCarBestUpdateTime(long mode, uint32_t courseCode, uint32_t time);
    // Copies of a whole table under the mutex: false for a variant without a table.
    bool copyTenBest(long mode, uint32_t courseCode,
                     cRanker (&out)[sRankingStore::kTEN_BEST]) const;
    bool copyCarBest(long mode, uint32_t courseCode,
                     cRanker (&out)[sRankingStore::kCAR_BEST]) const;

    // The race index of a course code, -1 for a course above 5.
    static int32_t raceIndex(uint32_t courseCode);

    cCardBackup& getCardBackup() { return _cardBackup; }
    const cCardBackup& getCardBackup() const { return _cardBackup; }
    std::mutex& mutex() const { return _mutex; }
    // How many record writes update() made; tests and the benchmark see what was rewritten.
    uint64_t getWriteCount() const;

private:
    enum : int32_t { kREGION_RANKING = 0, kREGION_BOOKKEEPING, kREGION_CARDS, kREGIONS };

    void setDefaultRankingLocked();
    cRanker* entryOf(long mode, uint32_t courseCode, long slot);
    const cRanker* entryOf(long mode, uint32_t courseCode, long slot) const;
    uint32_t* updateTimeOf(long mode, uint32_t courseCode, int32_t which);
    // The region's live bytes (null when it has none: no bookkeeping attached). Under the lock.
    void regionBytes(int32_t region, const uint8_t*& data, size_t& size) const;
    // Writes the region when its bytes differ from those last written. Under the lock.
    bool writeRegionLocked(int32_t region);
    void startFlusher();
    void flusherLoop();

    mutable std::mutex _mutex;
    cBookKeeping* _pBookKeeping;
    cCardBackup _cardBackup;
    sRankingStore _ranking;
    // Each record's bytes as last written (or read); empty: never, so it is due.
    std::vector<uint8_t> _aWritten[kREGIONS];
    bool _bPersistent = false;
    uint64_t _nWrites = 0;

    // The flushing worker.
    std::mutex _flushMutex;
    std::condition_variable _flushWake;
    std::thread _flusher;
    bool _bFlushDue = false;
    bool _bFlusherStop = false;
};
