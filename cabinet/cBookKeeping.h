#pragma once
// The bookkeeping record: the cabinet's play statistics, one 1092-byte record kept in the backup
// (record "BOOKKEEP") and copied whole into the report request. The record is plain and stored
// byte for byte (numbers in the host's order, little endian on the target); its layout is
// sBookKeepingRecord below, pinned by static_asserts and a golden file in the tests.
//
// Counting:
// - Counters are u16 and u32 that wrap like the stored words (the monthly differences are taken
//   modulo their width), except where a limit is said: the cheat counters, the network errors
//   and the time histogram saturate.
// - A game is inGame() ... outGame(); inside it, game-mode plays are inGameModePlay(mode) ...
//   inGameModeContinue() ... outGameMode(). Durations come from the monotonic clock, so a step
//   of the wall clock (DHCP, NTP) never makes them negative or huge. A game counts as a card
//   play when incCardUseRoller() or countCardPlay() ran since its inGame(): the roller counts
//   only on the card unit, so the session end also says when its game had a card in use.
// - syncTimeTotal() adds the monotonic time since its last call (or since the record was
//   attached) to the running total, keeping the fraction of a second; one step adds at most an
//   hour, so a stalled process or a clock fault cannot inflate it.
// - Monthly snapshots: updateMonthlyStatistics() (boot, session start) takes a snapshot of the
//   counters when the calendar month (local time) differs from the latest snapshot's; the old
//   latest becomes the previous one. The monthly getters give latest minus previous.
//
// Threads: card jobs count while the main thread counts and saves, so every operation takes the
// backup mutex (the one cBackup::create attaches; a mutex of the object's own before that).
// Before a record is attached every operation does nothing and every getter gives 0 or false.
#include <cstddef>
#include <cstdint>
#include <mutex>

class cBackup;

// One monthly snapshot of the counters that have monthly getters.
struct sBookKeepingSnapshot
{
    uint32_t date;  // seconds since 1970 when taken
    uint16_t month; // years since 1900 x 12 + month 0..11
    uint16_t valid; // 1 when taken
    uint32_t playTotalCount;
    uint16_t gameModePlayed[4];
    uint16_t gameModeContinued[4];
    uint16_t cardIssued;
    uint16_t cardPlayed;
    uint16_t carAddition;
    uint16_t reserved;
};
static_assert(sizeof(sBookKeepingSnapshot) == 36);

// One listed car: its id (0xFFFF: empty slot) and a counter per choice kind: 0 without a card,
// 1 with a card made in this game, 2 bought in the garage, 3 kept but not shown.
struct sBookKeepingCarSlot
{
    uint16_t carId;
    uint16_t count[4];
};
static_assert(sizeof(sBookKeepingCarSlot) == 10);

struct sBookKeepingRecord
{
    enum : uint32_t { kVERSION = 1, kSIZE = 1092 };
    enum : int32_t {
        kNET_ERROR_TYPES = 8,
        kGAME_MODES = 4,
        kHISTO_BINS = 32,
        kHISTO_BIN_SECONDS = 30,
        kCARD_UNIT_ERRORS = 4,
        kCAR_SLOTS = 32,
        kCOURSES = 6,
        kRIVALS = 6,
    };
    enum : uint16_t { kEMPTY_CAR = 0xFFFF, kCLEANING_INTERVAL = 200 };

    uint32_t version;                          //   0
    uint32_t timeTotal;                        //   4 cabinet running time, s
    uint32_t playTimeTotal;                    //   8 s
    uint32_t timeLongest;                      //  12 s
    uint32_t timeShortest;                     //  16 s; 0xFFFFFFFF until the first game ends
    uint32_t playTotalCount;                   //  20 games started
    uint16_t cardIssued;                       //  24
    uint16_t cardPlayed;                       //  26 games with a card
    uint16_t cardPrinted;                      //  28
    uint16_t rollerCountdown;                  //  30 cards until roller cleaning
    uint16_t stockerCountdown;                 //  32 cards until stocker cleaning
    uint16_t cheatCounter[2];                  //  34 disconnects, power-offs (saturating)
    uint16_t carAddition;                      //  38 cars bought (choice kind 2)
    uint16_t netError[kNET_ERROR_TYPES];       //  40 saturating
    uint16_t gameModePlayed[kGAME_MODES];      //  56
    uint16_t gameModeContinued[kGAME_MODES];   //  64
    uint16_t timeHisto[kHISTO_BINS];           //  72 games by duration / 30 s (saturating)
    uint32_t cardUnitError[kCARD_UNIT_ERRORS]; // 136 the card unit's error counters, summed
    uint32_t gameModeTime[kGAME_MODES];        // 152 s in each game mode
    sBookKeepingCarSlot carSlot[kCAR_SLOTS];   // 168
    // [course][night][wet][reverse]
    uint16_t courseTA[kCOURSES][2][2][2]; // 488 time attack
    uint16_t courseVS[kCOURSES][2][2][2]; // 584 in-shop versus
    uint16_t courseNT[kCOURSES][2][2][2]; // 680 online
    uint16_t courseST[kCOURSES][kRIVALS]; // 776 story, by rival
    sBookKeepingSnapshot monthly[2];      // 848 latest, previous
    uint8_t reserved[kSIZE - 920];        // 920 zeros
};
static_assert(sizeof(sBookKeepingRecord) == sBookKeepingRecord::kSIZE);

class cBookKeeping
{
public:
    // The clocks, replaceable by tests: monotonic milliseconds and the wall clock's seconds
    // since 1970.
    struct Clock
    {
        uint64_t (*monotonicMs)() = nullptr;
        int64_t (*wallSeconds)() = nullptr;
    };
    static void setClock(const Clock& clock); // null members: the system's clocks
    // Where outGame() reads the card unit's four error counters (cleared by reading them); the
    // card layer installs it. Without one nothing is added.
    using CardErrorReader = void (*)(int32_t counters[4]);
    static void setCardErrorReader(CardErrorReader reader);

    enum : uint32_t { kSYNC_STEP_MAX_S = 3600 };

    cBookKeeping();
    cBookKeeping(const cBookKeeping&) = delete;
    cBookKeeping& operator=(const cBookKeeping&) = delete;

    // Attaches a stored record (null, or a record that fails its checks: a cleared one) and the
    // mutex to take from then on. cBackup::create does this.
    void attach(const sBookKeepingRecord* stored, std::mutex* lock);
    bool isAttached() const;
    // Clears the record: counters 0, shortest 0xFFFFFFFF, cleaning countdowns 200, no
    // snapshots; the car slots take carIds[0..count-1] (at most 32), the rest empty.
    void reset(const uint16_t* carIds = nullptr, size_t count = 0);
    // The whole record; false without a record.
    bool copyRecord(sBookKeepingRecord& out) const;
    // A stored record's checks: its version word, and a shortest time that is not below the
    // longest unless no game ended.
    static bool isValidRecord(const sBookKeepingRecord& record);

    // Card unit.
    void incCardUseRoller();
    void incCardIssued();
    void incCardPrint();
    bool doesNeedRollerCleaning() const;
    bool doesNeedStockerCleaning() const;
    void resetRollerCleaned();
    void resetStockerCleaned();
    // Disconnects (0) and power-offs (1): inc saturates at 0xFFFF; dec only while 1..0xFFFE.
    void incCheatCounter0();
    void decCheatCounter0();
    void incCheatCounter1();
    void decCheatCounter1();
    void incNetError(long type); // clamped to 0..7

    // Games.
    void inGame();
    void inGameModePlay(long mode); // 0..3; others ignored
    void inGameModeContinue();
    void outGameMode();
    void outGame();
    // The game in progress was played with a card, whatever interface stands for the unit.
    void countCardPlay();
    void incChooseCarType(long kind, long carId);
    void incChooseCourseTA(long course, long night, long wet, long reverse);
    void incChooseCourseVS(long course, long night, long wet, long reverse);
    void incChooseCourseNT(long course, long night, long wet, long reverse);
    void incChooseCourseST(long course, long rival);

    void updateMonthlyStatistics();
    void syncTimeTotal();
    // One "[BookKeeping]" line per group on standard output.
    void log() const;

    // Getters (0 or false without a record).
    uint16_t getCardIssued() const;
    uint16_t getCardPlayed() const;
    uint16_t getCardPrinted() const;
    uint16_t getCheatCounter0() const;
    uint16_t getCheatCounter1() const;
    uint16_t getNetError(long type) const;       // clamped to 0..7
    uint16_t getGameModePlayed(long mode) const; // mode clamped to 0..3
    uint16_t getGameModeContinued(long mode) const;
    uint32_t getGameModeTime(long mode) const;
    uint32_t getPlayTotalCount() const;
    // Slot 0..31: the counts of kinds 0, 1, 2 and their sum. False, outputs untouched, for a
    // slot outside 0..31, an empty slot or no record.
    bool getChooseCarType(long slot, uint32_t& total, uint16_t& withoutCard, uint16_t& withCard,
                          uint16_t& added) const;
    uint16_t getChooseCourseST(long course, long rival) const; // 0 out of range
    // first = normal direction, second = reverse. False out of range or without a record.
    bool getChooseCourseTA(long course, long night, uint16_t& dryFirst, uint16_t& drySecond,
                           uint16_t& wetFirst, uint16_t& wetSecond) const;
    bool getChooseCourseVS(long course, long night, uint16_t& dryFirst, uint16_t& drySecond,
                           uint16_t& wetFirst, uint16_t& wetSecond) const;
    bool getChooseCourseNT(long course, long night, uint16_t& dryFirst, uint16_t& drySecond,
                           uint16_t& wetFirst, uint16_t& wetSecond) const;
    uint32_t getPlayTotalCountMonthly() const;
    uint16_t getGameModePlayedMonthly(long mode) const;
    uint16_t getGameModeContinuedMonthly(long mode) const;
    uint16_t getCardIssuedMonthly() const;
    uint16_t getCardPlayedMonthly() const;
    uint16_t getCarAdditionMonthly() const;
    uint16_t getReportMonthlyMonth() const;     // the previous snapshot's month key; 0 when none
    uint32_t getReportedDateTime() const;       // the latest snapshot's date; 0 when none
    uint16_t getTimeHistoTotal(long bin) const; // 0 outside 0..31
    uint32_t getTimeTotal() const;
    uint32_t getPlayTimeTotal() const;
    uint32_t getTimeLongest() const;
    uint32_t getTimeShortest() const;

private:
    friend class cBackup;

    enum : int32_t { kNO_MODE = -1 };

    // Callers hold the lock.
    void clearLocked(const uint16_t* carIds, size_t count);
    void syncTimeTotalLocked();
    void closeModePlayLocked(uint64_t now);
    void countCourse(uint16_t (&table)[sBookKeepingRecord::kCOURSES][2][2][2], long course,
                     long night, long wet, long reverse);
    bool readCourse(const uint16_t (&table)[sBookKeepingRecord::kCOURSES][2][2][2], long course,
                    long night, uint16_t& dryFirst, uint16_t& drySecond, uint16_t& wetFirst,
                    uint16_t& wetSecond) const;
    std::mutex& lock() const { return *_pLock; }
    // A getter's value under the lock; 0 without a record.
    template <typename T, typename F>
    T read(F field) const
    {
        std::lock_guard<std::mutex> hold(lock());
        return _bAttached ? T(field(_record)) : T(0);
    }

    sBookKeepingRecord _record;
    bool _bAttached = false;
    mutable std::mutex _ownLock;
    std::mutex* _pLock;

    // The game in progress; not stored, a game cut by a power-off is not counted as played time.
    bool _bInGame = false;
    bool _bCardUsed = false;
    uint64_t _nGameStartMs = 0;
    int32_t _nMode = kNO_MODE;
    uint64_t _nModeStartMs = 0;
    uint64_t _nSyncMs = 0;          // monotonic stamp of the last running-time sync
    uint32_t _nSyncRemainderMs = 0; // the fraction of a second not yet added
};
