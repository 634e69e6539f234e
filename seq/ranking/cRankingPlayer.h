#pragma once
// The ranking boards of the attract loop: for one course variant at a time a network board and
// an in-shop board, four pages each (page 0 the ten best, pages 1 to 3 the best time of each
// car, ten cars a page), with a sweep between pages. The owner ticks it every frame, turns a
// page every few seconds with turnOver and ends it with end; a passer-by leafs through it with
// the held controls. It can first fetch the tables, in the ranking updater's kinds.
//
//     player.initialize(cRankingPlayer::UPDATE_NONE);
//     per frame: player.tick(); ... player.turnOver(); ... player.end();
//     player.terminate();   // before the owner goes away
//
// The board's contents (texts, rows) are kept in `board`; while it shows, the board effect
// (cVeloRanking, "A100_ranking_l" trunk 0) draws them and the background effect (cVeloRankingBG,
// trunk 1) the course picture, which the owner draws with background->draw().
#include <cstdint>

#include "app/cJobDesc.h"
#include "cabinet/cRanker.h"

class cVeloRanking;
class cVeloRankingBG;

// The board as the player drives it: its state word, the sweep it runs and what it shows.
struct cRankingBoard
{
    enum : int32_t {
        STATE_NEW = 0,
        STATE_READY = 1,
        STATE_SWEEPING_OUT = 2,
        STATE_SWEPT_OUT = 3,
        STATE_SWEEPING_IN = 4,
        STATE_SWITCHING_OUT = 5,
        STATE_SWITCHED_OUT = 6,
        STATE_SWITCHING_IN = 7,
    };
    static constexpr int32_t kSWITCH_MS = 600; // one sweep
    static constexpr int32_t kROWS = 10;
    static constexpr int32_t kDATE_BYTES = 32; // at most 31 bytes and the NUL
    enum RowKind : int32_t { ROW_EMPTY = 0, ROW_INVALID = 1, ROW_RANKER = 2 };

    struct Row
    {
        RowKind kind = ROW_EMPTY;
        cRanker entry{};
    };

    int32_t state = STATE_NEW;
    int32_t switchTime = 0; // frame clock, ms
    int32_t direction = 0;
    bool shown = false;
    // The last momlist queued on branch 0 and branch 1 (leaf 0), -1 none.
    int32_t momlist0 = -1;
    int32_t momlist1 = -1;
    int32_t titleText = 0; // text module 201: the course variant's title (string-pool number)
    int32_t kindText = 0;  // text module 200: 0 net ten-best, 1 net car-best, 2 shop ten-best, 3 shop car-best
    char date[kDATE_BYTES] = {};  // text module 202
    Row rows[kROWS];

    // 0 -> 1 at once; 2 -> 3, 4 -> 1, 5 -> 6, 7 -> 1 once the switch time has passed.
    void tick(int32_t now);
    bool isReady() const { return state == STATE_READY; }
    void startSwitch(int32_t nextState, int32_t now);
};

class cRankingPlayer
{
public:
    enum : int32_t {
        kCOURSES = 24, // course variants shown
        kPAGES = 4,    // pages of a board
        kMAX_CARS = 32,
        kCARS_PER_PAGE = 10,
    };
    // initialize's argument.
    enum : uint32_t { UPDATE_FETCH = 0, UPDATE_NONE = 1 };
    // States (the owner reads 8, 11 and 13).
    enum : int32_t {
        STATE_NONE = 0,
        STATE_NET_CAR_BEST = 1,
        STATE_WAIT_NET_CAR_BEST = 2,
        STATE_WAIT_NET_TEN_BEST = 3,
        STATE_SHOP_CAR_BEST = 4,
        STATE_WAIT_SHOP_CAR_BEST = 5,
        STATE_WAIT_SHOP_TEN_BEST = 6,
        STATE_SHOW = 7,
        STATE_SHOWING = 8,
        STATE_TURNING = 9,
        STATE_ENDING = 10,
        STATE_SWEPT_OUT = 11, // finished through end()
        STATE_FETCH_TIMED_OUT = 12,
        STATE_TERMINATED = 13, // finished after a failed fetch
    };
    // Results of turnOver.
    enum : int32_t { TURN_TURNED = 0, TURN_NOT_READY = 1, TURN_PAST_LAST = 2 };
    // Bits of pageFlag: bit 0 a page was turned by the controls in this frame; bit 1 fetch first.
    enum : uint32_t { PAGE_HOLD = 1u << 0, FETCH_FIRST = 1u << 1 };
    static constexpr int32_t kUPDATE_TIMEOUT_MS = 15000;
    static const uint32_t courseNumberTbl[kCOURSES];
    static const int32_t dirRankTbl[4];
    static const int32_t dirCourseTbl[4];
    static const int32_t momIdTbl[2][4]; // sweep-out, sweep-in momlists by direction
    // The course variant shown; it outlives the player so that showings continue from it.
    static int32_t idxCourse;

    cRankingBoard board;
    int32_t backgroundVariant = 0; // 1 network, 2 in-shop
    int32_t backgroundPicture = 0; // idxCourse / 4
    bool backgroundShown = false;
    int32_t state = STATE_NONE;
    int32_t nextState = STATE_NONE;
    bool netAvailable = false;
    bool shopAvailable = false;
    int32_t deadline = 0;
    int32_t kind = 0; // 0 network board, 1 in-shop board
    int32_t kindStep = 0;
    int32_t page = 0;
    int32_t pageStep = 0;
    int32_t courseStep = 0;
    uint16_t cars[kMAX_CARS];
    int32_t carCount = 0;
    uint32_t pageFlag = 0;
    int32_t netLatest = 0;
    int32_t shopLatest = 0;
    cJobDesc job;
    // The board's effects while it shows (owned), null otherwise.
    cVeloRanking* ranking = nullptr;
    cVeloRankingBG* background = nullptr;

    cRankingPlayer();
    ~cRankingPlayer();
    cRankingPlayer(const cRankingPlayer&) = delete;
    cRankingPlayer& operator=(const cRankingPlayer&) = delete;

    void initialize(uint32_t updateFlag);
    void tick();
    // In state 8 with the board ready: sweeps to the next page (after the network board's last
    // page the in-shop board's first) and returns TURN_TURNED; TURN_PAST_LAST after the in-shop
    // board's last page; TURN_NOT_READY otherwise.
    int32_t turnOver();
    // Back to the network board's page 0 (not used by the attract loop).
    int32_t turnOverFirstPage();
    void end();
    // Brings a fetch job to rest, and moves idxCourse on by one.
    void terminate();

    // Fills the board for the variant, kind and page shown.
    void updateList();

private:
    void enter(int32_t next) { nextState = next; }
    void tickStates();
    // Hands the fetch of a kind (cRankingUpdater's bits) to the player database.
    void startFetch(uint32_t kindBit, int32_t now);
    // The fetch job is done, or there was none to wait for.
    bool fetchDone() const;
    void readControls(int32_t now);
    void finishTurn(int32_t now);
    void buildCars();
    void startSweepOut(int32_t direction, int32_t now);
    // The effects made for the board shown, and what the board holds handed to them.
    void createEffects();
    void destroyEffects();
    void present();
    bool fetchRequested = false;
    // What the effects were last given, so that a row or a sweep is written once.
    cRankingBoard::Row presentedRows[cRankingBoard::kROWS];
    int32_t presentedRanks[cRankingBoard::kROWS] = {};
    bool rowsPresented = false;
    int32_t presentedMomlist0 = -1;
    int32_t presentedMomlist1 = -1;
    char presentedDate[cRankingBoard::kDATE_BYTES] = {};
    int32_t ranks[cRankingBoard::kROWS] = {}; // the rank each row shows
};
