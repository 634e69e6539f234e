// The bookkeeping record: counting, durations on the monotonic clock, monthly snapshots.
#include "cabinet/cBookKeeping.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Gathers play statistics in one fixed-layout record in memory and answers queries about it.
// Counting calls change fields in place under the current mutex; getters read through the same
// mutex and yield zero or false until attach() has adopted or cleared a record. A game runs from
// inGame() to outGame(), which turns clock stamps kept outside the record into durations, extremes
// and a histogram bin. Monthly figures are differences between two stored snapshots that
// updateMonthlyStatistics() shifts along. The clocks and the card error reader are shared by all
// objects, while the game in progress belongs to each object.
static_assert(offsetof(sBookKeepingRecord, cardIssued) == 24);
static_assert(offsetof(sBookKeepingRecord, netError) == 40);
static_assert(offsetof(sBookKeepingRecord, timeHisto) == 72);
static_assert(offsetof(sBookKeepingRecord, carSlot) == 168);
static_assert(offsetof(sBookKeepingRecord, courseTA) == 488);
static_assert(offsetof(sBookKeepingRecord, courseST) == 776);
static_assert(offsetof(sBookKeepingRecord, monthly) == 848);
// The offsets follow from the sizes: two snapshots of 36 bytes from 848 end at 920. A field
// inserted or widened earlier would give stored bytes a new meaning, so such a change needs a new
// kVERSION as well as new numbers here.
static_assert(offsetof(sBookKeepingRecord, reserved) == 920);

namespace {

using BookKeepingLock = std::lock_guard<std::mutex>;

// The epoch of steady_clock is unspecified, so these values mean something only when subtracted
// from one another; none of them goes into the record.
uint64_t bookKeepingSystemMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

int64_t bookKeepingSystemSeconds()
{
    return int64_t(std::time(nullptr));
}

// Neither pointer is ever null, since setClock() puts the system functions in place of null
// members. The functions are called while the record's mutex is held, so a replacement must not
// call back into the same object.
cBookKeeping::Clock g_bookKeepingClock{bookKeepingSystemMs, bookKeepingSystemSeconds};
cBookKeeping::CardErrorReader g_bookKeepingCardErrors = nullptr;

uint64_t bookKeepingNowMs()
{
    return g_bookKeepingClock.monotonicMs();
}

void bookKeepingSaturatingInc(uint16_t& counter)
{
    if (counter < 0xFFFF)
        ++counter;
}

// Adds in 64 bits so the overflow shows before narrowing: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF,
// not 0x10. The callers pass milliseconds divided by 1000 or smaller values, so the 64-bit sum
// itself cannot wrap.
uint32_t bookKeepingSaturatingAdd(uint32_t value, uint64_t add)
{
    const uint64_t sum = uint64_t(value) + add;
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(sum);
}

// Moves a bad index to the nearest end, so with a count of 8, -1 becomes 0 and 12 becomes 7. The
// count must be at least 1. Use it where an odd index should still land somewhere, and
// bookKeepingInRange() where it should be refused.
long bookKeepingClamp(long value, long count)
{
    return value < 0 ? 0 : (value >= count ? count - 1 : value);
}

bool bookKeepingInRange(long value, long count)
{
    return value >= 0 && value < count;
}

// Month key of a wall-clock time: years since 1900 x 12 + month, in local time (the shop's
// calendar).
uint16_t bookKeepingMonthKey(int64_t seconds)
{
    const std::time_t time = std::time_t(seconds);
    // localtime_r fills this local structure, whereas localtime would share a static buffer with
    // other threads.
    std::tm parts{};
    if (!localtime_r(&time, &parts))
        return 0;
    // March 2024 has tm_year 124 and tm_mon 2, so its key is 1490. December to January is a step
    // of one, as 123 x 12 + 11 = 1487 is followed by 124 x 12 + 0 = 1488.
    return uint16_t(parts.tm_year * 12 + parts.tm_mon);
}

// The target may be an element of record.monthly, as it is in updateMonthlyStatistics(). Clearing
// it first is harmless because the values copied afterwards come from fields outside that array.
void bookKeepingSnapshot(const sBookKeepingRecord& record, sBookKeepingSnapshot& snapshot,
                         int64_t now)
{
    snapshot = sBookKeepingSnapshot{};
    // std::time reports failure as -1, which would become a huge unsigned date; negative times are
    // stored as 0.
    snapshot.date = now < 0 ? 0 : uint32_t(now);
    snapshot.month = bookKeepingMonthKey(now);
    snapshot.valid = 1;
    snapshot.playTotalCount = record.playTotalCount;
    std::memcpy(snapshot.gameModePlayed, record.gameModePlayed, sizeof snapshot.gameModePlayed);
    std::memcpy(snapshot.gameModeContinued, record.gameModeContinued,
                sizeof snapshot.gameModeContinued);
    snapshot.cardIssued = record.cardIssued;
    snapshot.cardPlayed = record.cardPlayed;
    snapshot.carAddition = record.carAddition;
}

} // namespace

void cBookKeeping::setClock(const Clock& clock)
{
    // Each member falls back on its own, so a test can replace one clock and keep the system's
    // other one.
    g_bookKeepingClock.monotonicMs = clock.monotonicMs ? clock.monotonicMs : bookKeepingSystemMs;
    g_bookKeepingClock.wallSeconds =
        clock.wallSeconds ? clock.wallSeconds : bookKeepingSystemSeconds;
}

void cBookKeeping::setCardErrorReader(CardErrorReader reader)
{
    g_bookKeepingCardErrors = reader;
}

// The object starts on its own mutex so that calls made before attach() have something to lock.
// Since the pointer can refer to a member, a copied object would lock the wrong mutex, hence the
// deleted copy operations.
cBookKeeping::cBookKeeping() : _pLock(&_ownLock)
{
    std::memset(&_record, 0, sizeof _record);
}

// The stored record is copied, so the caller keeps its buffer. The mutex is kept by pointer and
// has to outlive its use here.
void cBookKeeping::attach(const sBookKeepingRecord* stored, std::mutex* lockToUse)
{
    {
        // This hold must end before the next one begins: when lockToUse is the mutex already in
        // use, one thread would otherwise lock a non-recursive mutex twice. The guard remembers
        // the mutex it locked, so changing _pLock inside the block does not affect the unlock.
        BookKeepingLock hold(lock());
        _pLock = lockToUse ? lockToUse : &_ownLock;
    }
    BookKeepingLock hold(lock());
    if (stored && isValidRecord(*stored))
        std::memcpy(&_record, stored, sizeof _record);
    else
        clearLocked(nullptr, 0);
    _bAttached = true;
    _bInGame = false;
    _bCardUsed = false;
    _nMode = kNO_MODE;
    // Running time starts from this moment; whatever passed before the record was attached is not
    // added by the first sync.
    _nSyncMs = bookKeepingNowMs();
    _nSyncRemainderMs = 0;
}

bool cBookKeeping::isAttached() const
{
    BookKeepingLock hold(lock());
    return _bAttached;
}

// Takes no lock itself, because attach() and reset() already hold the mutex. The sync stamp and
// its remainder are left alone, so after a reset() the next sync still adds the time since the
// previous one.
void cBookKeeping::clearLocked(const uint16_t* carIds, size_t count)
{
    std::memset(&_record, 0, sizeof _record);
    _record.version = sBookKeepingRecord::kVERSION;
    // The largest value serves as "no game yet", so the first game to end is shorter and replaces
    // it without a special case.
    _record.timeShortest = 0xFFFFFFFFu;
    _record.rollerCountdown = sBookKeepingRecord::kCLEANING_INTERVAL;
    _record.stockerCountdown = sBookKeepingRecord::kCLEANING_INTERVAL;
    // The loop runs over the slots, not over the ids, so ids beyond the 32nd are ignored. With
    // three ids, slots 0 to 2 are filled and slots 3 to 31 become empty.
    for (size_t i = 0; i < size_t(sBookKeepingRecord::kCAR_SLOTS); ++i)
        _record.carSlot[i].carId =
            (carIds && i < count) ? carIds[i] : uint16_t(sBookKeepingRecord::kEMPTY_CAR);
    // A game in progress is dropped too: outGame() then does nothing until inGame() has run again,
    // so no duration from before the clearing reaches the new record.
    _bInGame = false;
    _bCardUsed = false;
    _nMode = kNO_MODE;
}

void cBookKeeping::reset(const uint16_t* carIds, size_t count)
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        clearLocked(carIds, count);
}

bool cBookKeeping::copyRecord(sBookKeepingRecord& out) const
{
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return false;
    std::memcpy(&out, &_record, sizeof out);
    return true;
}

// Works on bytes that have not been adopted yet, so it is static and needs no lock. It checks just
// the version and the order of the two extremes; other fields are taken as stored.
bool cBookKeeping::isValidRecord(const sBookKeepingRecord& record)
{
    if (record.version != sBookKeepingRecord::kVERSION)
        return false;
    // Once a game has ended the shortest is a real duration, never above the longest.
    if (record.timeShortest != 0xFFFFFFFFu && record.timeShortest > record.timeLongest)
        return false;
    return true;
}

// --- card unit ------------------------------------------------------------------------------

void cBookKeeping::incCardUseRoller()
{
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return;
    // The countdown stops at 0 instead of wrapping to 65535, so the cleaning request stays up
    // until resetRollerCleaned() sets it back to 200, however many cards pass in between.
    if (_record.rollerCountdown > 0)
        --_record.rollerCountdown;
    // A roller use outside a game still wears the roller but must not mark a later game as played
    // with a card.
    if (_bInGame)
        _bCardUsed = true;
}

void cBookKeeping::incCardIssued()
{
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return;
    // Wraps from 65535 to 0 by design; the monthly difference still comes out right across one
    // wrap.
    ++_record.cardIssued;
    if (_record.stockerCountdown > 0)
        --_record.stockerCountdown;
}

void cBookKeeping::incCardPrint()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        ++_record.cardPrinted;
}

bool cBookKeeping::doesNeedRollerCleaning() const
{
    BookKeepingLock hold(lock());
    return _bAttached && _record.rollerCountdown == 0;
}

bool cBookKeeping::doesNeedStockerCleaning() const
{
    BookKeepingLock hold(lock());
    return _bAttached && _record.stockerCountdown == 0;
}

void cBookKeeping::resetRollerCleaned()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        _record.rollerCountdown = sBookKeepingRecord::kCLEANING_INTERVAL;
}

void cBookKeeping::resetStockerCleaned()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        _record.stockerCountdown = sBookKeepingRecord::kCLEANING_INTERVAL;
}

namespace {

// An increase followed by a decrease cancels out below the limit. Once the counter has gone from
// 0xFFFE to 0xFFFF, the matching decrease no longer brings it back.
void bookKeepingIncCheat(uint16_t& counter)
{
    if (counter < 0xFFFF)
        ++counter;
}

// A counter that reached 0xFFFF has lost count; it stays there rather than pretend to know.
void bookKeepingDecCheat(uint16_t& counter)
{
    if (counter >= 1 && counter <= 0xFFFE)
        --counter;
}

} // namespace

void cBookKeeping::incCheatCounter0()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        bookKeepingIncCheat(_record.cheatCounter[0]);
}

void cBookKeeping::decCheatCounter0()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        bookKeepingDecCheat(_record.cheatCounter[0]);
}

void cBookKeeping::incCheatCounter1()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        bookKeepingIncCheat(_record.cheatCounter[1]);
}

void cBookKeeping::decCheatCounter1()
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        bookKeepingDecCheat(_record.cheatCounter[1]);
}

// An unknown type is counted rather than lost: negative types go to the first counter, types above
// 7 to the last.
void cBookKeeping::incNetError(long type)
{
    BookKeepingLock hold(lock());
    if (_bAttached)
        bookKeepingSaturatingInc(
            _record.netError[bookKeepingClamp(type, sBookKeepingRecord::kNET_ERROR_TYPES)]);
}

// --- games ----------------------------------------------------------------------------------

void cBookKeeping::inGame()
{
    // A game counts as started here, but its duration enters the record only in outGame(). Setting
    // the mode to none without closing it means that time of a mode still open from before is not
    // added.
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return;
    ++_record.playTotalCount;
    _bInGame = true;
    _bCardUsed = false;
    _nGameStartMs = bookKeepingNowMs();
    _nMode = kNO_MODE;
}

// Books the time since _nModeStartMs to the current mode and leaves both fields as they are, so
// the caller must then move the start or clear the mode; otherwise the same stretch is booked
// twice. The value of now must not lie before the start, as the subtraction is unsigned. Fractions
// are dropped at each call: 2999 ms adds 2 s.
void cBookKeeping::closeModePlayLocked(uint64_t now)
{
    if (_nMode == kNO_MODE)
        return;
    const uint64_t seconds = (now - _nModeStartMs) / 1000;
    _record.gameModeTime[_nMode] = bookKeepingSaturatingAdd(_record.gameModeTime[_nMode], seconds);
}

void cBookKeeping::inGameModePlay(long mode)
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(mode, sBookKeepingRecord::kGAME_MODES))
        return;
    const uint64_t now = bookKeepingNowMs();
    // The previous mode has to be closed while _nMode still names it. Using one time value for the
    // end and the new start leaves no gap or overlap between the two plays.
    closeModePlayLocked(now);
    ++_record.gameModePlayed[mode];
    _nMode = int32_t(mode);
    _nModeStartMs = now;
}

void cBookKeeping::inGameModeContinue()
{
    BookKeepingLock hold(lock());
    if (!_bAttached || _nMode == kNO_MODE)
        return;
    const uint64_t now = bookKeepingNowMs();
    // The stretch before the continue is booked now and a new one begins, so the mode's total
    // covers both while its played counter stays unchanged.
    closeModePlayLocked(now);
    ++_record.gameModeContinued[_nMode];
    _nModeStartMs = now;
}

void cBookKeeping::outGameMode()
{
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return;
    // With no mode open this adds nothing, so calling it twice, or calling outGame() afterwards,
    // does not book time again.
    closeModePlayLocked(bookKeepingNowMs());
    _nMode = kNO_MODE;
}

void cBookKeeping::countCardPlay()
{
    BookKeepingLock hold(lock());
    // Sets a flag instead of counting, so several cards or calls within one game still make one
    // card play in outGame().
    if (_bAttached && _bInGame)
        _bCardUsed = true;
}

void cBookKeeping::outGame()
{
    int32_t cardErrors[sBookKeepingRecord::kCARD_UNIT_ERRORS] = {};
    // The card unit's counters are read (and so cleared) outside the lock: its reader may wait
    // for the card thread, which itself counts here.
    const CardErrorReader reader = g_bookKeepingCardErrors;
    bool haveErrors = false;
    {
        // A short first look decides whether to read at all: reading clears the unit's counters,
        // so doing it with no game in progress would throw the errors away.
        BookKeepingLock hold(lock());
        haveErrors = _bAttached && _bInGame && reader;
    }
    if (haveErrors)
        reader(cardErrors);

    // The state is tested again because the mutex was free during the read and another thread may
    // have ended the game or cleared the record meanwhile.
    BookKeepingLock hold(lock());
    if (!_bAttached || !_bInGame)
        return;
    const uint64_t now = bookKeepingNowMs();
    closeModePlayLocked(now);
    _nMode = kNO_MODE;
    _bInGame = false;

    const uint64_t elapsed = (now - _nGameStartMs) / 1000;
    // The cap is one below the maximum because 0xFFFFFFFF in timeShortest means that no game has
    // ended.
    const uint32_t seconds = elapsed > 0xFFFFFFFEu ? 0xFFFFFFFEu : uint32_t(elapsed);
    _record.playTimeTotal = bookKeepingSaturatingAdd(_record.playTimeTotal, seconds);
    if (seconds > _record.timeLongest)
        _record.timeLongest = seconds;
    // Not an else branch: the first game to end normally sets both extremes. A game under one
    // second has 0 seconds and leaves timeLongest at 0, which isValidRecord() accepts.
    if (seconds < _record.timeShortest)
        _record.timeShortest = seconds;
    // A game of 95 s falls in bin 3. The last bin, 31, takes everything from 930 s upwards, so
    // long games are still counted.
    const uint32_t bin = seconds / sBookKeepingRecord::kHISTO_BIN_SECONDS;
    bookKeepingSaturatingInc(_record.timeHisto[bin < uint32_t(sBookKeepingRecord::kHISTO_BINS)
                                                   ? bin
                                                   : sBookKeepingRecord::kHISTO_BINS - 1]);
    if (_bCardUsed)
        ++_record.cardPlayed;
    _bCardUsed = false;
    for (int32_t i = 0; i < sBookKeepingRecord::kCARD_UNIT_ERRORS; ++i) {
        // The counters are signed, and a negative one turned into uint32_t would add billions;
        // such values are skipped along with zeros.
        if (cardErrors[i] > 0)
            _record.cardUnitError[i] =
                bookKeepingSaturatingAdd(_record.cardUnitError[i], uint32_t(cardErrors[i]));
    }
}

// Counts only cars listed in a slot. The id 0xFFFF is refused beforehand because it would match
// the first empty slot. The search ends at the first match, so a car listed twice is counted in
// the earlier slot.
void cBookKeeping::incChooseCarType(long kind, long carId)
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(kind, 4) || carId < 0
        || carId >= sBookKeepingRecord::kEMPTY_CAR)
        return;
    for (sBookKeepingCarSlot& slot : _record.carSlot) {
        if (slot.carId != uint16_t(carId))
            continue;
        ++slot.count[kind];
        // The overall number of cars bought has its own field because the monthly snapshots keep
        // that and not the slots. It rises only together with a listed car's counter.
        if (kind == 2)
            ++_record.carAddition;
        return;
    }
}

// The table is one of the record's own arrays, passed by reference; forming the reference before
// the lock reads nothing, and the elements are touched only under it. If one index is out of range
// the whole choice is ignored, since clamping would credit a course nobody chose.
void cBookKeeping::countCourse(uint16_t (&table)[sBookKeepingRecord::kCOURSES][2][2][2],
                               long course, long night, long wet, long reverse)
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(course, sBookKeepingRecord::kCOURSES)
        || !bookKeepingInRange(night, 2) || !bookKeepingInRange(wet, 2)
        || !bookKeepingInRange(reverse, 2))
        return;
    ++table[course][night][wet][reverse];
}

void cBookKeeping::incChooseCourseTA(long course, long night, long wet, long reverse)
{
    countCourse(_record.courseTA, course, night, wet, reverse);
}

void cBookKeeping::incChooseCourseVS(long course, long night, long wet, long reverse)
{
    countCourse(_record.courseVS, course, night, wet, reverse);
}

void cBookKeeping::incChooseCourseNT(long course, long night, long wet, long reverse)
{
    countCourse(_record.courseNT, course, night, wet, reverse);
}

void cBookKeeping::incChooseCourseST(long course, long rival)
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(course, sBookKeepingRecord::kCOURSES)
        || !bookKeepingInRange(rival, sBookKeepingRecord::kRIVALS))
        return;
    ++_record.courseST[course][rival];
}

// --- time and months ------------------------------------------------------------------------

void cBookKeeping::updateMonthlyStatistics()
{
    BookKeepingLock hold(lock());
    if (!_bAttached)
        return;
    const int64_t now = g_bookKeepingClock.wallSeconds();
    sBookKeepingSnapshot& latest = _record.monthly[0];
    // Tests for a different month, not a later one, so a wall clock set back into another month
    // also takes a snapshot. Without a valid snapshot the first one is taken at once, whatever the
    // month.
    if (latest.valid && latest.month == bookKeepingMonthKey(now))
        return;
    // The old snapshot must be moved before the next step overwrites it. The very first time there
    // is nothing to move, so the previous one stays invalid and the monthly getters return 0.
    if (latest.valid)
        _record.monthly[1] = latest;
    bookKeepingSnapshot(_record, latest, now);
}

void cBookKeeping::syncTimeTotalLocked()
{
    if (!_bAttached)
        return;
    const uint64_t now = bookKeepingNowMs();
    // A clock that went back (a test clock, a restored stamp) gives nothing and restarts here.
    if (now < _nSyncMs) {
        _nSyncMs = now;
        return;
    }
    // The carried fraction keeps frequent syncs from losing time: 1500 ms with 700 ms left over
    // makes 2200 ms, which adds 2 s and keeps 200 ms.
    uint64_t step = now - _nSyncMs + _nSyncRemainderMs;
    _nSyncMs = now;
    // The excess is dropped, not carried to the next call. A gap of two hours adds 3600 s, so
    // syncs must come at least hourly for the total to be complete.
    if (step > uint64_t(kSYNC_STEP_MAX_S) * 1000) {
        step = uint64_t(kSYNC_STEP_MAX_S) * 1000;
        _nSyncRemainderMs = 0;
    }
    _record.timeTotal = bookKeepingSaturatingAdd(_record.timeTotal, step / 1000);
    _nSyncRemainderMs = uint32_t(step % 1000);
}

void cBookKeeping::syncTimeTotal()
{
    BookKeepingLock hold(lock());
    syncTimeTotalLocked();
}

// Prints from a copy, so slow output does not hold up threads that count, and the figures all
// belong to one moment. copyRecord() takes the mutex, so the caller must not hold it.
void cBookKeeping::log() const
{
    sBookKeepingRecord record;
    if (!copyRecord(record)) {
        std::printf("[BookKeeping] no record\n");
        return;
    }
    std::printf("[BookKeeping] games %" PRIu32 " time total %" PRIu32 " s play time %" PRIu32
                " s longest %" PRIu32 " s shortest %" PRIu32 " s\n",
                record.playTotalCount, record.timeTotal, record.playTimeTotal, record.timeLongest,
                record.timeShortest);
    std::printf("[BookKeeping] cards issued %u played %u printed %u roller %u stocker %u\n",
                record.cardIssued, record.cardPlayed, record.cardPrinted, record.rollerCountdown,
                record.stockerCountdown);
    std::printf("[BookKeeping] modes played %u %u %u %u continued %u %u %u %u\n",
                record.gameModePlayed[0], record.gameModePlayed[1], record.gameModePlayed[2],
                record.gameModePlayed[3], record.gameModeContinued[0], record.gameModeContinued[1],
                record.gameModeContinued[2], record.gameModeContinued[3]);
    std::printf("[BookKeeping] net errors %u %u %u %u %u %u %u %u cheat %u %u\n",
                record.netError[0], record.netError[1], record.netError[2], record.netError[3],
                record.netError[4], record.netError[5], record.netError[6], record.netError[7],
                record.cheatCounter[0], record.cheatCounter[1]);
    std::printf("[BookKeeping] card unit errors %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32
                " cars bought %u\n",
                record.cardUnitError[0], record.cardUnitError[1], record.cardUnitError[2],
                record.cardUnitError[3], record.carAddition);
    // The time-attack course choices that were made: course, time of day, weather, direction.
    std::string chosen;
    for (int course = 0; course < sBookKeepingRecord::kCOURSES; ++course)
        for (int night = 0; night < 2; ++night)
            for (int wet = 0; wet < 2; ++wet)
                for (int reverse = 0; reverse < 2; ++reverse) {
                    const unsigned count = record.courseTA[course][night][wet][reverse];
                    // Only choices that were made are listed, as there are 48 combinations. An
                    // entry such as ", 5 night wet reverse 65535" fits easily in the buffer.
                    if (count == 0)
                        continue;
                    char entry[64];
                    std::snprintf(entry, sizeof entry, "%s%d %s %s %s %u",
                                  chosen.empty() ? "" : ", ", course, night ? "night" : "day",
                                  wet ? "wet" : "dry", reverse ? "reverse" : "forward", count);
                    chosen += entry;
                }
    std::printf("[BookKeeping] time attack courses %s\n", chosen.empty() ? "none" : chosen.c_str());
}

// --- getters --------------------------------------------------------------------------------

uint16_t cBookKeeping::getCardIssued() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) { return r.cardIssued; });
}

uint16_t cBookKeeping::getCardPlayed() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) { return r.cardPlayed; });
}

uint16_t cBookKeeping::getCardPrinted() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) { return r.cardPrinted; });
}

uint16_t cBookKeeping::getCheatCounter0() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) { return r.cheatCounter[0]; });
}

uint16_t cBookKeeping::getCheatCounter1() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) { return r.cheatCounter[1]; });
}

uint32_t cBookKeeping::getPlayTotalCount() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) { return r.playTotalCount; });
}

uint32_t cBookKeeping::getTimeTotal() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) { return r.timeTotal; });
}

uint32_t cBookKeeping::getPlayTimeTotal() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) { return r.playTimeTotal; });
}

uint32_t cBookKeeping::getTimeLongest() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) { return r.timeLongest; });
}

// Two special values can come back: 0xFFFFFFFF when no game has ended, and 0 when no record is
// attached, though 0 can also be a real game of less than a second.
uint32_t cBookKeeping::getTimeShortest() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) { return r.timeShortest; });
}

// Clamps as incNetError() does, so an odd type reads the same counter it was counted in.
uint16_t cBookKeeping::getNetError(long type) const
{
    const long t = bookKeepingClamp(type, sBookKeepingRecord::kNET_ERROR_TYPES);
    return read<uint16_t>([t](const sBookKeepingRecord& r) { return r.netError[t]; });
}

uint16_t cBookKeeping::getGameModePlayed(long mode) const
{
    const long m = bookKeepingClamp(mode, sBookKeepingRecord::kGAME_MODES);
    return read<uint16_t>([m](const sBookKeepingRecord& r) { return r.gameModePlayed[m]; });
}

uint16_t cBookKeeping::getGameModeContinued(long mode) const
{
    const long m = bookKeepingClamp(mode, sBookKeepingRecord::kGAME_MODES);
    return read<uint16_t>([m](const sBookKeepingRecord& r) { return r.gameModeContinued[m]; });
}

uint32_t cBookKeeping::getGameModeTime(long mode) const
{
    const long m = bookKeepingClamp(mode, sBookKeepingRecord::kGAME_MODES);
    return read<uint32_t>([m](const sBookKeepingRecord& r) { return r.gameModeTime[m]; });
}

uint16_t cBookKeeping::getTimeHistoTotal(long bin) const
{
    // Refused rather than clamped: the value of the last bin would look like a real count for a
    // bin that does not exist.
    if (!bookKeepingInRange(bin, sBookKeepingRecord::kHISTO_BINS))
        return 0;
    return read<uint16_t>([bin](const sBookKeepingRecord& r) { return r.timeHisto[bin]; });
}

uint16_t cBookKeeping::getChooseCourseST(long course, long rival) const
{
    if (!bookKeepingInRange(course, sBookKeepingRecord::kCOURSES)
        || !bookKeepingInRange(rival, sBookKeepingRecord::kRIVALS))
        return 0;
    return read<uint16_t>([=](const sBookKeepingRecord& r) { return r.courseST[course][rival]; });
}

namespace {

// Monthly differences: latest minus previous, modulo the counter's width; 0 until there are two
// snapshots.
template <typename T, typename F>
T bookKeepingMonthly(const sBookKeepingRecord& r, F field)
{
    if (!r.monthly[0].valid || !r.monthly[1].valid)
        return 0;
    // The subtraction is done in a wider type or wraps, and the cast brings it back to the
    // counter's width. With 65530 before and 5 now, a 16-bit counter gives 11, the true number of
    // steps across the wrap.
    return T(field(r.monthly[0]) - field(r.monthly[1]));
}

} // namespace

// The outer function runs under the lock taken by read(), and the inner one picks the field from
// each snapshot. Both snapshots are thus read in one hold, and an update cannot shift them in
// between.
uint32_t cBookKeeping::getPlayTotalCountMonthly() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint32_t>(
            r, [](const sBookKeepingSnapshot& s) { return s.playTotalCount; });
    });
}

uint16_t cBookKeeping::getGameModePlayedMonthly(long mode) const
{
    const long m = bookKeepingClamp(mode, sBookKeepingRecord::kGAME_MODES);
    return read<uint16_t>([m](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint16_t>(
            r, [m](const sBookKeepingSnapshot& s) { return s.gameModePlayed[m]; });
    });
}

uint16_t cBookKeeping::getGameModeContinuedMonthly(long mode) const
{
    const long m = bookKeepingClamp(mode, sBookKeepingRecord::kGAME_MODES);
    return read<uint16_t>([m](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint16_t>(
            r, [m](const sBookKeepingSnapshot& s) { return s.gameModeContinued[m]; });
    });
}

uint16_t cBookKeeping::getCardIssuedMonthly() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint16_t>(
            r, [](const sBookKeepingSnapshot& s) { return s.cardIssued; });
    });
}

uint16_t cBookKeeping::getCardPlayedMonthly() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint16_t>(
            r, [](const sBookKeepingSnapshot& s) { return s.cardPlayed; });
    });
}

uint16_t cBookKeeping::getCarAdditionMonthly() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) {
        return bookKeepingMonthly<uint16_t>(
            r, [](const sBookKeepingSnapshot& s) { return s.carAddition; });
    });
}

// The differences cover the time from the previous snapshot to the latest, so the month they
// describe is the previous one's. With snapshots keyed 1488 and 1489, this returns 1488.
uint16_t cBookKeeping::getReportMonthlyMonth() const
{
    return read<uint16_t>([](const sBookKeepingRecord& r) {
        return r.monthly[1].valid ? r.monthly[1].month : uint16_t(0);
    });
}

uint32_t cBookKeeping::getReportedDateTime() const
{
    return read<uint32_t>([](const sBookKeepingRecord& r) {
        return r.monthly[0].valid ? r.monthly[0].date : uint32_t(0);
    });
}

bool cBookKeeping::getChooseCarType(long slot, uint32_t& total, uint16_t& withoutCard,
                                    uint16_t& withCard, uint16_t& added) const
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(slot, sBookKeepingRecord::kCAR_SLOTS))
        return false;
    const sBookKeepingCarSlot& car = _record.carSlot[slot];
    if (car.carId == sBookKeepingRecord::kEMPTY_CAR)
        return false;
    withoutCard = car.count[0];
    withCard = car.count[1];
    added = car.count[2];
    // Three full 16-bit counters reach 196605, so the sum needs 32 bits. Choices of kind 3 are
    // left out of it.
    total = uint32_t(car.count[0]) + car.count[1] + car.count[2];
    return true;
}

// Fetches the four counters in one hold so they belong together. In the table the weather index
// comes before the direction, so [0][1] is dry and reverse. The outputs are written only after the
// checks have passed.
bool cBookKeeping::readCourse(const uint16_t (&table)[sBookKeepingRecord::kCOURSES][2][2][2],
                              long course, long night, uint16_t& dryFirst, uint16_t& drySecond,
                              uint16_t& wetFirst, uint16_t& wetSecond) const
{
    BookKeepingLock hold(lock());
    if (!_bAttached || !bookKeepingInRange(course, sBookKeepingRecord::kCOURSES)
        || !bookKeepingInRange(night, 2))
        return false;
    dryFirst = table[course][night][0][0];
    drySecond = table[course][night][0][1];
    wetFirst = table[course][night][1][0];
    wetSecond = table[course][night][1][1];
    return true;
}

bool cBookKeeping::getChooseCourseTA(long course, long night, uint16_t& dryFirst,
                                     uint16_t& drySecond, uint16_t& wetFirst,
                                     uint16_t& wetSecond) const
{
    return readCourse(_record.courseTA, course, night, dryFirst, drySecond, wetFirst, wetSecond);
}

bool cBookKeeping::getChooseCourseVS(long course, long night, uint16_t& dryFirst,
                                     uint16_t& drySecond, uint16_t& wetFirst,
                                     uint16_t& wetSecond) const
{
    return readCourse(_record.courseVS, course, night, dryFirst, drySecond, wetFirst, wetSecond);
}

bool cBookKeeping::getChooseCourseNT(long course, long night, uint16_t& dryFirst,
                                     uint16_t& drySecond, uint16_t& wetFirst,
                                     uint16_t& wetSecond) const
{
    return readCourse(_record.courseNT, course, night, dryFirst, drySecond, wetFirst, wetSecond);
}
