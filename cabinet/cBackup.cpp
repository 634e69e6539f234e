// The game's backup regions over amBackup's duplicated records.
#include "cabinet/cBackup.h"

#include "cabinet/amBackup.h"
#include "cabinet/cBookKeeping.h"

#include <chrono>
#include <cstring>

// Keeps three regions in memory (ranking tables, bookkeeping record, card store) and mirrors them
// to duplicated backup records. create() reads the records, checks them, installs them or their
// defaults and writes back what differs. After that update() compares each region with the bytes
// last written and rewrites only the changed ones. Live data is guarded by _mutex, while
// _flushMutex guards just the two flags that drive the worker thread. The two mutexes are never
// held together here, so a slow flush does not block counting. terminate() stops the worker before
// the last flush.
bool cBackup::_bResident = false;

namespace {

using BackupLock = std::lock_guard<std::mutex>;

// Indexed by the kREGION_ constants, so the order here must match that enum. Names fill exactly
// eight bytes: RANKING needs a NUL as padding, the other two have no terminator.
const amBackupRecord kBackupRegionRecords[] = {
    {{'R', 'A', 'N', 'K', 'I', 'N', 'G', '\0'}, uint32_t(sizeof(sRankingStore))},
    {{'B', 'O', 'O', 'K', 'K', 'E', 'E', 'P'}, uint32_t(sizeof(sBookKeepingRecord))},
    {{'C', 'A', 'R', 'D', 'S', 'T', 'O', 'R'}, uint32_t(sizeof(sCardBackupStore))},
};
// The ranking store comes to 8 + 384 + 82944 = 83336 bytes; growing a table has to stay within the
// library's record limit.
static_assert(sizeof(sRankingStore) <= AM_BACKUP_RECORD_MAX);

// Only the version word is tested; the contents of the entries are not looked at.
bool validRankingStore(const sRankingStore& store)
{
    return store.version == sRankingStore::kVERSION;
}

// A stored name without its terminator would run past the entry in every reader.
void terminateRankerNames(sRankingStore& store)
{
    for (auto& mode : store.entry) {
        for (auto& variant : mode) {
            for (cRanker& entry : variant)
                entry.name[cRanker::kNAME_SIZE - 1] = '\0';
        }
    }
}

} // namespace

cBackup::cBackup(cBookKeeping* bookKeeping) : _pBookKeeping(bookKeeping), _cardBackup(&_mutex)
{
    BackupLock hold(_mutex);
    setDefaultRankingLocked();
}

cBackup::~cBackup()
{
    terminate();
}

// The caller holds _mutex. The memset also zeroes the reserved word and all update times, which
// the loop over the entries does not touch.
void cBackup::setDefaultRankingLocked()
{
    std::memset(&_ranking, 0, sizeof _ranking);
    _ranking.version = sRankingStore::kVERSION;
    for (auto& mode : _ranking.entry) {
        for (auto& variant : mode) {
            for (cRanker& entry : variant)
                entry.setDefaultData();
        }
    }
}

// Hands out pointers into the live members, not copies, so they may be used only while _mutex
// stays held. A null result means the region has nothing to save, which callers treat as success.
void cBackup::regionBytes(int32_t region, const uint8_t*& data, size_t& size) const
{
    data = nullptr;
    size = 0;
    switch (region) {
    case kREGION_RANKING:
        data = reinterpret_cast<const uint8_t*>(&_ranking);
        size = sizeof _ranking;
        break;
    case kREGION_BOOKKEEPING:
        if (_pBookKeeping && _pBookKeeping->_bAttached) {
            data = reinterpret_cast<const uint8_t*>(&_pBookKeeping->_record);
            size = sizeof _pBookKeeping->_record;
        }
        break;
    case kREGION_CARDS:
        data = reinterpret_cast<const uint8_t*>(&_cardBackup._store);
        size = sizeof _cardBackup._store;
        break;
    default:
        break;
    }
}

// Returns true when there is nothing to do as well as after a write; false means only that a write
// failed.
bool cBackup::writeRegionLocked(int32_t region)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    regionBytes(region, data, size);
    if (!data)
        return true;
    std::vector<uint8_t>& written = _aWritten[region];
    if (written.size() == size && std::memcmp(written.data(), data, size) == 0)
        return true;
    if (amBackupRecordWriteDup(&kBackupRegionRecords[region], data) != AM_BACKUP_OK)
        return false;
    // Remembered only after a successful write. After a failure the old bytes stay, the comparison
    // still differs, and the next update() tries again.
    written.assign(data, data + size);
    ++_nWrites;
    return true;
}

// Works in stages: read all records into local buffers, attach the bookkeeping, then install and
// write back under _mutex, and finally start the worker. The caller must not hold mutex().
cBackup::CreateResult cBackup::create()
{
    // Read first, without the mutex: attaching the bookkeeping takes it.
    std::vector<uint8_t> stored[kREGIONS];
    bool loaded[kREGIONS] = {};
    // When not resident, the loop does not run at all, every loaded flag stays false and all
    // regions take their defaults.
    bool persistent = _bResident;
    for (int32_t region = 0; region < kREGIONS && persistent; ++region) {
        stored[region].resize(kBackupRegionRecords[region].size);
        const int result =
            amBackupRecordReadDup(&kBackupRegionRecords[region], stored[region].data());
        // Not ready concerns the library as a whole, so it ends the loop and makes the session
        // memory-only. Other read errors cost just the one region.
        if (result == AM_BACKUP_ERR_NOT_READY)
            persistent = false;
        loaded[region] = result >= 0;
    }

    // The bookkeeping record, or a cleared one when it was not read or fails its checks.
    bool bookKeepingGood = false;
    if (_pBookKeeping) {
        const sBookKeepingRecord* record =
            loaded[kREGION_BOOKKEEPING]
                ? reinterpret_cast<const sBookKeepingRecord*>(stored[kREGION_BOOKKEEPING].data())
                : nullptr;
        bookKeepingGood = record && cBookKeeping::isValidRecord(*record);
        _pBookKeeping->attach(bookKeepingGood ? record : nullptr, &_mutex);
    }

    bool defaulted = false;
    bool saved = true;
    {
        BackupLock hold(_mutex);
        _bPersistent = persistent;
        // Forgets what an earlier create() recorded, so that a reload judges each region only by
        // what was read this time.
        for (std::vector<uint8_t>& written : _aWritten)
            written.clear();

        setDefaultRankingLocked();
        if (loaded[kREGION_RANKING]) {
            sRankingStore& ranking =
                *reinterpret_cast<sRankingStore*>(stored[kREGION_RANKING].data());
            if (validRankingStore(ranking)) {
                // The bytes are recorded as read, before the names are terminated in the same
                // buffer. If a name had to be repaired, the live table then differs from the
                // record and is written back below.
                _aWritten[kREGION_RANKING] = stored[kREGION_RANKING];
                terminateRankerNames(ranking);
                std::memcpy(&_ranking, &ranking, sizeof _ranking);
            }
        }
        _cardBackup.clearLocked();
        if (loaded[kREGION_CARDS]) {
            const sCardBackupStore& cards =
                *reinterpret_cast<const sCardBackupStore*>(stored[kREGION_CARDS].data());
            if (cards.version == sCardBackupStore::kVERSION) {
                _aWritten[kREGION_CARDS] = stored[kREGION_CARDS];
                // loadStore takes the mutex itself; the copy is made here instead.
                std::memcpy(&_cardBackup._store, &cards, sizeof cards);
                // Runs after the bytes were recorded, so anything it changes also shows up as a
                // difference and is written back.
                _cardBackup.sanitizeLocked();
            }
        }
        // A record that failed its checks is left out, so its empty entry makes the cleared record
        // due for writing.
        if (bookKeepingGood)
            _aWritten[kREGION_BOOKKEEPING] = stored[kREGION_BOOKKEEPING];

        // Leaves before any write and before the worker is started; the regions are still usable
        // in memory.
        if (!persistent)
            return CREATE_MEMORY_ONLY;
        // Whatever was not taken as read is written back now, so that a damaged record is
        // replaced by the defaults at once rather than at the first count.
        for (int32_t region = 0; region < kREGIONS; ++region) {
            const uint8_t* data = nullptr;
            size_t size = 0;
            regionBytes(region, data, size);
            if (!data)
                continue;
            const std::vector<uint8_t>& written = _aWritten[region];
            if (written.size() == size && std::memcmp(written.data(), data, size) == 0)
                continue;
            // Must be tested before writeRegionLocked() fills the vector. Empty means defaults
            // were taken; a record that was read but repaired is rewritten without counting as
            // defaulted.
            defaulted = defaulted || written.empty();
            // The call stands left of && so that one failed region does not keep the others from
            // being written.
            saved = writeRegionLocked(region) && saved;
        }
    }
    amBackupSetDeferredSync(true);
    startFlusher();
    {
        // The flag is set under _flushMutex before the notify, so the worker cannot miss it
        // between testing its condition and going to sleep.
        BackupLock hold(_flushMutex);
        _bFlushDue = true;
    }
    _flushWake.notify_one();
    // A failed write outranks defaulted records in the result.
    if (!saved)
        return CREATE_NOT_SAVED;
    return defaulted ? CREATE_DEFAULTED : CREATE_LOADED;
}

// Takes _mutex itself, so a caller that already holds mutex() would deadlock.
bool cBackup::update()
{
    bool saved = true;
    bool wrote = false;
    {
        BackupLock hold(_mutex);
        // The running time is brought in before the comparison, so it is part of what gets saved.
        // A record attached under another lock is skipped, since only _mutex is held here.
        if (_pBookKeeping && _pBookKeeping->_pLock == &_mutex)
            _pBookKeeping->syncTimeTotalLocked();
        if (!_bPersistent)
            return true;
        // Comparing the counter shows whether any region was written, even when another one
        // failed, and so whether a flush is needed.
        const uint64_t before = _nWrites;
        for (int32_t region = 0; region < kREGIONS; ++region)
            saved = writeRegionLocked(region) && saved;
        wrote = _nWrites != before;
    }
    if (wrote) {
        {
            BackupLock hold(_flushMutex);
            _bFlushDue = true;
        }
        _flushWake.notify_one();
    }
    return saved;
}

void cBackup::setDefaultData()
{
    BackupLock hold(_mutex);
    setDefaultRankingLocked();
    _cardBackup.clearLocked();
    if (_pBookKeeping && _pBookKeeping->_bAttached && _pBookKeeping->_pLock == &_mutex) {
        // The car slots follow the car database, not the counts: they stay listed.
        uint16_t carIds[sBookKeepingRecord::kCAR_SLOTS];
        // The ids are copied out first because clearLocked() clears the record they are stored in.
        for (int32_t i = 0; i < sBookKeepingRecord::kCAR_SLOTS; ++i)
            carIds[i] = _pBookKeeping->_record.carSlot[i].carId;
        _pBookKeeping->clearLocked(carIds, sBookKeepingRecord::kCAR_SLOTS);
    }
}

// May be called repeatedly: without a running worker the join is skipped. The worker is joined
// first, so the final flush does not overlap one of its own.
void cBackup::terminate()
{
    {
        BackupLock hold(_flushMutex);
        _bFlusherStop = true;
    }
    _flushWake.notify_one();
    if (_flusher.joinable())
        _flusher.join();
    {
        // Resets both flags so that a later create() can start a fresh worker that does not stop
        // at once.
        BackupLock hold(_flushMutex);
        _bFlusherStop = false;
        _bFlushDue = false;
    }
    bool persistent = false;
    {
        BackupLock hold(_mutex);
        persistent = _bPersistent;
    }
    if (persistent) {
        amBackupSync();
        // Later writers of the library (the credits) flush each write again.
        amBackupSetDeferredSync(false);
    }
}

// A second create() finds the thread still joinable and keeps it; assigning over a running
// std::thread would end the program.
void cBackup::startFlusher()
{
    if (_flusher.joinable())
        return;
    _flusher = std::thread([this] { flusherLoop(); });
}

void cBackup::flusherLoop()
{
    std::unique_lock<std::mutex> hold(_flushMutex);
    for (;;) {
        _flushWake.wait(hold, [this] { return _bFlushDue || _bFlusherStop; });
        if (_bFlusherStop)
            return;
        // Let the writes of a burst of counts gather into one flush.
        _flushWake.wait_for(hold, std::chrono::milliseconds(kFLUSH_DELAY_MS),
                            [this] { return _bFlusherStop; });
        // Only a stop cuts the gathering delay short; further writes do not. Leaving here without
        // a flush loses nothing, as terminate() flushes after the join.
        if (_bFlusherStop)
            return;
        // Cleared before the flush, so that a write arriving during it sets the flag again and
        // gets a flush of its own.
        _bFlushDue = false;
        // Released during the flush so that update() can set the flag without waiting for the
        // medium.
        hold.unlock();
        amBackupSync();
        hold.lock();
    }
}

uint64_t cBackup::getWriteCount() const
{
    BackupLock hold(_mutex);
    return _nWrites;
}

// --- ranking tables -------------------------------------------------------------------------

int32_t cBackup::raceIndex(uint32_t courseCode)
{
    // Example: 0x11000003 is course 3, reverse, wet, giving 3 * 4 + 2 + 1 = 15. The highest result
    // is 5 * 4 + 3 = 23, the last of the 24 variants. A weather value other than 1 counts as dry.
    const uint32_t course = courseCode & 0xFFu;
    if (course >= uint32_t(sRankingStore::kCOURSES))
        return -1;
    const uint32_t reverse = (courseCode >> 28) != 0 ? 1 : 0;
    const uint32_t wet = ((courseCode >> 24) & 0xFu) == 1 ? 1 : 0;
    return int32_t(course * 4 + reverse * 2 + wet);
}

// A slot counts through both tables of a variant: 0-9 are the ten best, 10-35 the car bests.
const cRanker* cBackup::entryOf(long mode, uint32_t courseCode, long slot) const
{
    const int32_t race = raceIndex(courseCode);
    if (mode < 0 || mode >= sRankingStore::kMODES || race < 0 || slot < 0
        || slot >= sRankingStore::kENTRIES)
        return nullptr;
    return &_ranking.entry[mode][race][slot];
}

cRanker* cBackup::entryOf(long mode, uint32_t courseCode, long slot)
{
    return const_cast<cRanker*>(static_cast<const cBackup*>(this)->entryOf(mode, courseCode, slot));
}

cRanker* cBackup::getTenBestRecord(long mode, uint32_t courseCode, long place)
{
    // Checked here because entryOf() would accept place 10 and return the first car-best entry.
    if (place < 0 || place >= sRankingStore::kTEN_BEST)
        return nullptr;
    return entryOf(mode, courseCode, place);
}

cRanker* cBackup::getCarBestRecordByIndex(long mode, uint32_t courseCode, uint32_t index)
{
    if (index >= uint32_t(sRankingStore::kCAR_BEST))
        return nullptr;
    // Index 25, the last one, becomes slot 35.
    return entryOf(mode, courseCode, sRankingStore::kTEN_BEST + long(index));
}

cRanker* cBackup::getCarBestRecord(long mode, uint32_t courseCode, uint16_t carId)
{
    cRanker* first = entryOf(mode, courseCode, sRankingStore::kTEN_BEST);
    if (!first)
        return nullptr;
    BackupLock hold(_mutex);
    for (int32_t i = 0; i < sRankingStore::kCAR_BEST; ++i) {
        // Entries that are not valid are passed over, so a leftover car id in one cannot match.
        // The lock ends on return; a caller that writes through the pointer takes mutex() again.
        if (first[i].isValid() && first[i].carId == carId)
            return &first[i];
    }
    return nullptr;
}

// The value of which is not checked; callers pass one of the two TIME_ constants.
uint32_t* cBackup::updateTimeOf(long mode, uint32_t courseCode, int32_t which)
{
    const int32_t race = raceIndex(courseCode);
    if (mode < 0 || mode >= sRankingStore::kMODES || race < 0)
        return nullptr;
    return &_ranking.updateTime[mode][race][which];
}

uint32_t cBackup::getTenBestUpdateTime(long mode, uint32_t courseCode) const
{
    const uint32_t* time =
        const_cast<cBackup*>(this)->updateTimeOf(mode, courseCode, sRankingStore::TIME_TEN_BEST);
    BackupLock hold(_mutex);
    return time ? *time : 0;
}

uint32_t cBackup::getCarBestUpdateTime(long mode, uint32_t courseCode) const
{
    const uint32_t* time =
        const_cast<cBackup*>(this)->updateTimeOf(mode, courseCode, sRankingStore::TIME_CAR_BEST);
    BackupLock hold(_mutex);
    return time ? *time : 0;
}

void cBackup::setTenBestUpdateTime(long mode, uint32_t courseCode, uint32_t time)
{
    uint32_t* slot = updateTimeOf(mode, courseCode, sRankingStore::TIME_TEN_BEST);
    BackupLock hold(_mutex);
    if (slot)
        *slot = time;
}

void cBackup::setCarBestUpdateTime(long mode, uint32_t courseCode, uint32_t time)
{
    uint32_t* slot = updateTimeOf(mode, courseCode, sRankingStore::TIME_CAR_BEST);
    BackupLock hold(_mutex);
    if (slot)
        *slot = time;
}

bool cBackup::copyTenBest(long mode, uint32_t courseCode,
                          cRanker (&out)[sRankingStore::kTEN_BEST]) const
{
    const cRanker* first = entryOf(mode, courseCode, 0);
    if (!first)
        return false;
    BackupLock hold(_mutex);
    // out is a reference to an array, so sizeof covers the whole table: 10 * 48 = 480 bytes.
    std::memcpy(out, first, sizeof out);
    return true;
}

bool cBackup::copyCarBest(long mode, uint32_t courseCode,
                          cRanker (&out)[sRankingStore::kCAR_BEST]) const
{
    const cRanker* first = entryOf(mode, courseCode, sRankingStore::kTEN_BEST);
    if (!first)
        return false;
    BackupLock hold(_mutex);
    // Starts at slot 10 and copies 26 * 48 = 1248 bytes, ending exactly at the variant's last
    // entry.
    std::memcpy(out, first, sizeof out);
    return true;
}
