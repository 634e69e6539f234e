// Fuzz target: the card entry, the card update and card creation as the card unit, the database
// server and the player answer them, on the generated layouts. The input picks, tick by tick, what
// each of them does; the scenes tick on a stepped game clock of 100 ms frames with a sequence
// manager of their own.
//
// Input: [unit][price][random][closing minutes], then per frame
//   [player][card unit][server] and, when the player puts a card in, [card]:
// player: bits 0-3 the keys pressed (none, Start, View Change, both, Left, Right, Up, Down, Gas,
//   Left and Start, Right and Start, Up and Down, Start, View Change, Left, Right), bit 4 a card
//   goes in, bit 5 the slot empties, bit 6 a coin, bit 7 the attendant's gesture held.
// card unit: bit 0 the unit answers its running requests this frame (a load ends once a card is
//   in), bits 1-5 the answer (below 14 success, else one of the unit's error codes, an unknown
//   one among them; 13 also refuses the renewal's write), bit 6 a drawn card is not a new one,
//   bit 7 the stocker is empty.
// server: bit 7 the server answers its waiting requests this frame, bits 0-6 the result (below
//   64 success, else one of results 1 to 14 or 255).
// card: bits 0-2 the image (licence, offline, unknown version, older version, other class,
//   garbage; 6 and 7 as 0 and 1), bits 3-5 the unit's card state after the load, bits 6-7 the
//   writes left (20, 0, 1, -1): the class checkCardData gives is picked card by card.
// unit: bit 0 the unit does not answer its alive check, bit 2 the pending-update mark, bit 3 the
//   network usable, bits 4-5 the penalty level and bits 6-7 the card mode the update starts with.
// A missing byte is 0. A request the unit leaves running ends after 10 s with 420, one the server
// leaves waiting after 15 s with a failure, as their own limits end them.
//
// Checked: each state stays inside its table, error kinds and codes among those the scenes may
// show, retries at most three, the return state one the entry resumes; once the input is used up
// (nobody acts, no machine answers but by its limits) each scene ends, or waits on a person (keys,
// an attendant, a card to put back, a stopping error), within 200 s; a created card's name within
// 12 bytes, its home area 0 to 46 and its avatar parts below 400.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "fuzz/FuzzSupport.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerDataManager.h"
#include "player/cPrefNameDB.h"
#include "seq/entry/seqCreateCard.h"
#include "seq/entry/seqUserEntry.h"
#include "seq/entry/seqUserUpdate.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kFRAME_MS = 100;
// Frames a scene gets once the input is used up: longer than every road's waits together when
// nobody acts (the entry's 30 s prompt, 10 s server limit and 5 s notice twice over, each unit
// request at its 10 s limit; the creation's 10 + 15 + 16 + 10 + 60 + 30 s of choices).
constexpr int kSETTLE_FRAMES = 2000;
constexpr int kUNIT_LIMIT_FRAMES = 100;   // 10 s
constexpr int kSERVER_LIMIT_FRAMES = 150; // 15 s
constexpr int32_t kUNIT_TIMEOUT = 420;
constexpr int32_t kUNKNOWN_UNIT_CODE = 499;
constexpr int32_t kUNIT_CODES[18] = {401, 402, 403, 404, 405, 406, 407, 408, 409,
                                     414, 415, 416, 417, 418, 419, 420, 421, kUNKNOWN_UNIT_CODE};
constexpr int32_t kSERVER_RESULTS[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255, 0};

using Input = fuzzsupport::ByteReader;

void finish(cJobDesc* job, int32_t result)
{
    cCardIF::setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
}

// Jobs a stand-in holds running until its frame's input or its limit ends them.
struct Waiting
{
    cJobDesc* job;
    int frames;
};

void hold(std::vector<Waiting>& waiting, cJobDesc* job)
{
    job->state.store(cJobDesc::STATE_RUNNING, std::memory_order_release);
    for (Waiting& w : waiting)
        if (w.job == job) {
            w.frames = 0;
            return;
        }
    waiting.push_back({job, 0});
}

// Ends the held jobs (all, or those past `limit` frames) with `result` each; a job the scene has
// reset or started anew meanwhile is left alone.
template <class Result>
void release(std::vector<Waiting>& waiting, bool all, int limit, Result result)
{
    for (size_t i = 0; i < waiting.size();) {
        Waiting& w = waiting[i];
        if (!all && ++w.frames < limit) {
            ++i;
            continue;
        }
        cJobDesc* job = w.job;
        waiting.erase(waiting.begin() + long(i));
        if (job->getState() == cJobDesc::STATE_RUNNING)
            result(job, all);
    }
}

// The card unit: every request runs until a frame's input answers it, with that frame's answer,
// or until its 10 s limit; a load ends once a card is in the slot.
class FuzzCard : public cCardIF
{
public:
    uint8_t image[kIMAGE_SIZE] = {};
    int left = 0;
    int32_t loadedState = CARD_LICENCE;
    bool alive = true;
    bool empty = false;
    bool inserted = false;
    uint8_t answer = 0; // this frame's unit byte
    cJobDesc* load = nullptr;
    std::vector<Waiting> running;
    int inheritFrames = -1; // frames the renewal's write has run, -1 none

    int32_t error() const
    {
        const int pick = (answer >> 1) & 31;
        return pick < 14 ? 0 : kUNIT_CODES[pick - 14];
    }
    int getLeftCount() override { return left; }
    int getCardID() override { return 77; }
    bool isCardIFAlive() override { return alive; }
    bool isOutOfStock() override { return empty; }
    bool isInserted() override { return inserted; }
    int reqCancel() override
    {
        if (load) {
            cardState = CARD_NONE;
            unitState = UNIT_READY;
            finish(load, RESULT_NOT_CARRIED_OUT);
            load = nullptr;
        }
        // The unit ends the command it was running.
        release(running, true, 0, [this](cJobDesc* job, bool) {
            unitState = UNIT_READY;
            finish(job, RESULT_NOT_CARRIED_OUT);
        });
        return 1;
    }
    void insert()
    {
        inserted = true;
        if (!load)
            return;
        cJobDesc* job = load;
        load = nullptr;
        if (end(job, error()))
            cardState = loadedState;
    }
    void reqLoad(cJobDesc* job) override
    {
        job->state.store(cJobDesc::STATE_RUNNING);
        load = job;
        if (inserted)
            insert();
    }
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION region) override
    {
        if (job->buffer)
            std::memcpy(job->buffer, image + getDataOffset(region), getDataSize(region));
        start(job, NONE);
    }
    void reqEject(cJobDesc* job) override { start(job, EJECT); }
    void reqWrite(cJobDesc* job, unsigned long) override { start(job, NONE); }
    void reqPrint(cJobDesc* job, bool) override { start(job, NONE); }
    void reqWriteCheatCounter(cJobDesc* job) override { start(job, NONE); }
    void dumpCardData(void* buffer, unsigned int length) override
    {
        std::memcpy(buffer, image, length < kIMAGE_SIZE ? length : kIMAGE_SIZE);
    }
    void reqVoidCard(cJobDesc* job) override { start(job, NONE); }
    void reqVoidStamp(cJobDesc* job) override { start(job, NONE); }
    void reqClose(cJobDesc* job) override { start(job, NONE); }
    void reqDrawout(cJobDesc* job) override { start(job, DRAWOUT); }
    int inheritCard(const void*) override
    {
        if (((answer >> 1) & 31) == 13)
            return 0;
        inheritFrames = 0;
        return 1;
    }
    int pollingCard() override
    {
        if (inheritFrames < 0)
            return 1;
        int32_t code = 0;
        if (answer & 1)
            code = error();
        else if (inheritFrames >= kUNIT_LIMIT_FRAMES)
            code = kUNIT_TIMEOUT;
        else
            return 0;
        inheritFrames = -1;
        errorNumber = code;
        return code == 0 ? 1 : -1;
    }
    // One frame of the unit: its byte taken, the requests it answers or its limit ends ended.
    void frame(uint8_t unitByte)
    {
        answer = unitByte;
        empty = (unitByte & 0x80) != 0;
        if (inheritFrames >= 0)
            ++inheritFrames;
        release(running, (answer & 1) != 0, kUNIT_LIMIT_FRAMES, [this](cJobDesc* job, bool all) {
            end(job, all ? error() : kUNIT_TIMEOUT);
        });
    }
    // The session's card job outlives a scene; any other job dies with its scene.
    void sceneEnded(cJobDesc* sessionJob)
    {
        for (size_t i = 0; i < running.size();)
            if (running[i].job != sessionJob)
                running.erase(running.begin() + long(i));
            else
                ++i;
    }

private:
    enum Effect { NONE, EJECT, DRAWOUT };
    std::vector<std::pair<cJobDesc*, Effect>> effects;

    void start(cJobDesc* job, Effect effect)
    {
        for (auto& e : effects)
            if (e.first == job) {
                e.second = effect;
                hold(running, job);
                return;
            }
        effects.push_back({job, effect});
        hold(running, job);
    }
    bool end(cJobDesc* job, int32_t code)
    {
        errorNumber = code;
        unitState = code == 0 ? UNIT_READY : UNIT_ERROR;
        Effect effect = NONE;
        for (size_t i = 0; i < effects.size(); ++i)
            if (effects[i].first == job) {
                effect = effects[i].second;
                effects.erase(effects.begin() + long(i));
                break;
            }
        if (code == 0 && effect == EJECT) {
            inserted = false;
            cardState = CARD_NONE;
        } else if (code == 0 && effect == DRAWOUT) {
            inserted = true;
            cardState = (answer & 0x40) ? loadedState : int32_t(CARD_NEW);
        }
        finish(job, 0);
        return code == 0;
    }
};

// The database server: every request waits until a frame's input answers it, with that frame's
// result, or until its 15 s limit fails it.
class FuzzDB : public cPlayerDB
{
public:
    std::vector<Waiting> waiting;
    uint8_t answer = 0; // this frame's server byte

    int32_t get(cJobDesc* job, cPlayerData*) override { return ask(job); }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc* job, cPlayerData*) override { return ask(job); }
    int32_t create(cJobDesc* job, cPlayerData*) override { return ask(job); }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc* job, unsigned long*, unsigned long*) override { return ask(job); }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc* job, unsigned long, cPlayerData*) override { return ask(job); }
    int32_t garageUpdate(cJobDesc* job, cPlayerData*) override { return ask(job); }
    int32_t getRecover(cJobDesc* job, unsigned long, cPlayerData*) override { return ask(job); }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc* job, cPlayerData*) override { return ask(job); }

    int32_t result() const
    {
        const uint8_t pick = answer & 0x7F;
        return pick < 64 ? 0 : kSERVER_RESULTS[pick & 15];
    }
    void frame(uint8_t serverByte)
    {
        answer = serverByte;
        release(waiting, (answer & 0x80) != 0, kSERVER_LIMIT_FRAMES,
                [this](cJobDesc* job, bool all) { finish(job, all ? result() : kRESULT_FAILED); });
    }
    // The server jobs are the scene's own and die with it.
    void sceneEnded() { waiting.clear(); }

private:
    int32_t ask(cJobDesc* job)
    {
        hold(waiting, job);
        return 0;
    }
};

class FuzzCredit : public cCredit
{
public:
    int32_t price = 0;
    int32_t coins = 0;
    bool isEnough() override
    {
        if (_nCreditMode != CREDIT_MODE_CARD || coins < price)
            return false;
        coins -= price;
        return true;
    }
    bool isFreePlay() override { return price == 0; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override
    {
        return stillMissing ? price - coins : price;
    }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

int32_t g_minutes = cSystem::kCLOSE_TIME_OFF;
int32_t fuzzMinutes()
{
    return g_minutes;
}
int g_random = 0;
int fuzzRandom()
{
    return g_random;
}

struct World
{
    cTimer pool;
    cSequenceManager manager;
    cSystem machine;
    cNetStatMonitor monitor;
    cQuarnetWrapper wrapper;
    FuzzCard card;
    FuzzDB db;
    FuzzCredit* credit = nullptr;
    cUi input;
    uint32_t now = 1000000;

    World()
    {
        const std::string scratch = fuzzsupport::scratchFolder("card_entry_fuzz");
        const char* made = scratch.empty() ? nullptr : scratch.c_str();
        check(made != nullptr);
        const std::string folder = made;
        check(layoutgen::writeGameLayouts(folder + "/data") == 0);
        check(chdir(folder.c_str()) == 0);
        cTimer::advanceFrame(now);
        cTimer::_pInstance = &pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cVeloManager::get()->createMessageDialog();
        cSequenceManager::_pInstance = &manager;
        cSystem::_pInstance = &machine;
        machine.getBookKeeping()->attach(nullptr, &machine.getMutex());
        auto owned = std::make_unique<FuzzCredit>();
        credit = owned.get();
        machine.setCredit(std::move(owned));
        cNetStatMonitor::_pInstance = &monitor;
        cQuarnetWrapper::_pInstance = &wrapper;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        cUi::pInstance = &input;
        seqUserEntry::minutesTillClose = &fuzzMinutes;
        seqCreateCard::randomSource = &fuzzRandom;
    }
    // One frame: the player's byte, then the unit's and the server's answers, then the scenes.
    void frame(uint8_t player, uint8_t unit, uint8_t server)
    {
        constexpr uint32_t S = cUi::KEY_START, V = cUi::KEY_VIEW_CHANGE;
        constexpr uint32_t L = seqCreateCard::KEY_LEFT, R = seqCreateCard::KEY_RIGHT;
        constexpr uint32_t U = seqCreateCard::KEY_UP, D = seqCreateCard::KEY_DOWN;
        static const uint32_t keys[16] = {0, S, V, S | V, L, R, U, D, seqCreateCard::KEY_GAS,
                                          L | S, R | S, U | D, S, V, L, R};
        const uint32_t pressed = keys[player & 15];
        input._ulTrigger = pressed;
        input._ulStatus = pressed | ((player & 0x80) ? (1u << 11) | (1u << 16) : 0u);
        card.frame(unit);
        db.frame(server);
        if (player & 0x10)
            card.insert();
        if (player & 0x20)
            card.inserted = false;
        if (player & 0x40)
            ++credit->coins;
        now += kFRAME_MS;
        cTimer::advanceFrame(now);
        manager.routine(false);
        cVeloManager::update();
    }
};

void writeImage(FuzzCard& card, uint8_t kind, Input& in);

// One frame as the input gives it; a card put in takes its kind from the byte after the frame's.
void inputFrame(World& world, Input& in)
{
    static const int32_t kLoaded[8] = {
        cCardIF::CARD_LICENCE, cCardIF::CARD_LICENCE,     cCardIF::CARD_NEW,
        cCardIF::CARD_INTERIM, cCardIF::CARD_INTERRUPTED, cCardIF::CARD_VOID,
        cCardIF::CARD_UNKNOWN, cCardIF::CARD_LICENCE};
    static const int kLeft[4] = {20, 0, 1, -1};
    const uint8_t player = in.byte();
    const uint8_t unit = in.byte();
    const uint8_t server = in.byte();
    if (player & 0x10) {
        const uint8_t kind = in.byte();
        writeImage(world.card, kind & 7, in);
        world.card.loadedState = kLoaded[(kind >> 3) & 7];
        world.card.left = kLeft[kind >> 6];
    }
    world.frame(player, unit, server);
}

// Runs one scene to its end; false when it is left standing. Once the input is used up the scene
// must end, or wait on a person, within kSETTLE_FRAMES.
template <class Seq, class Check, class Waits>
bool run(World& world, Input& in, cJobDesc* sessionJob, Seq* seq, Check checkSeq,
         Waits waitsOnPerson)
{
    const int32_t slot = world.manager.regist(seq, -1);
    auto ended = [&] {
        world.card.sceneEnded(sessionJob);
        world.db.sceneEnded();
    };
    for (int idle = 0; idle < kSETTLE_FRAMES;) {
        if (!in.more())
            ++idle;
        inputFrame(world, in);
        if (!world.manager.get(slot)) {
            ended();
            return true;
        }
        checkSeq(*seq);
    }
    check(waitsOnPerson(seq->state));
    world.manager.killSequence(slot);
    for (int i = 0; i < 4 && world.manager.get(slot); ++i)
        world.frame(0, 0, 0);
    check(world.manager.get(slot) == nullptr);
    ended();
    return false;
}

bool isEntryState(int32_t s)
{
    using E = seqUserEntry;
    // The states with a handler: the main road, the server record, the renewal (13 to 35),
    // the recovery (36 to 42), the interim card (43 to 51, 45 unused), the version up (52 to
    // 67) and the errors and endings (68 to 76).
    return s >= E::ClearFontCache && s <= E::End && s != 3 && s != 45;
}

bool isEntryCode(int32_t code)
{
    return code == -1 || code == 0 || (code >= 400 && code <= 431) || code == kUNKNOWN_UNIT_CODE
           || code == seqUserEntry::kERROR_OFFLINE
           || code == seqUserEntry::kERROR_INHERIT_REFUSED;
}

void writeImage(FuzzCard& card, uint8_t kind, Input& in)
{
    std::memset(card.image, 0, sizeof card.image);
    uint16_t version = cPlayerDataManager::kVERSION;
    uint32_t user = 0x1234;
    uint32_t flags = 0;
    switch (kind % 6) {
    case 1: user = 0; break;
    case 2: version = 0x5555; break;
    case 3: version = cPlayerDataManager::kVERSION_PREVIOUS; break;
    case 4: flags = 0x80; break;
    case 5:
        for (uint8_t& b : card.image)
            b = in.byte();
        return;
    default: break;
    }
    std::memcpy(card.image, &version, 2);
    std::memcpy(card.image + 4, &user, 4);
    std::memcpy(card.image + 108, &flags, 4);
    std::memcpy(card.image + 160, "FUZZ", 4);
    cCardIF::CalcAllCRC(card.image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = nullptr;
    if (!world) {
        fuzzsupport::startObjectSystem();
        world = new World;
    }
    Input in{data, size};
    World& w = *world;

    const uint8_t unit = in.byte();
    w.credit->price = in.byte() % 4;
    w.credit->coins = 0;
    w.credit->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    g_random = in.byte();
    g_minutes = in.byte() % 40;
    writeImage(w.card, 0, in);
    w.card.loadedState = cCardIF::CARD_LICENCE;
    w.card.left = 20;
    w.card.alive = (unit & 1) == 0;
    w.card.empty = false;
    w.card.inserted = false;
    w.card.inheritFrames = -1;
    w.card.cardState = cCardIF::CARD_NONE;
    w.card.unitState = cCardIF::UNIT_READY;
    w.card.errorNumber = 0;
    w.card.flagWord = (unit & 4) ? cCardIF::FLAG_SERVER_PENDING : 0u;
    const bool usable = (unit & 8) != 0;
    w.monitor.setLinkUp(usable);
    w.monitor.bStoreNotConfirmed = !usable;
    w.monitor.bStoreOk = usable;
    w.monitor.bDBServerAlive = usable;
    w.wrapper.serviceAvailable = usable;

    auto* session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    cJobDesc cardJob;

    run(
        w, in, &cardJob, new seqUserEntry(&cardJob),
        [](const seqUserEntry& entry) {
            check(isEntryState(entry.state));
            check(entry.errorKind >= -1 && entry.errorKind <= CARD_RECOVERY_EJECT);
            check(isEntryCode(entry.errorCode));
            check(entry.returnState == -1 || entry.returnState == 0
                  || entry.returnState == seqUserEntry::Initialize
                  || entry.returnState == seqUserEntry::RenewCardFailed
                  || entry.returnState == seqUserEntry::CardVersionUpCreateDB_2
                  || entry.returnState == seqUserEntry::CardVersionUpUpdateDB_3
                  || entry.returnState == seqUserEntry::CardVersionUpNormal_2
                  || entry.returnState == seqUserEntry::CardVersionUpDone);
            check(entry.renewWriteTries >= 0
                  && entry.renewWriteTries <= seqUserEntry::kRENEW_TRIES + 1);
            check(entry.versionUpErrorTries >= 0
                  && entry.versionUpErrorTries <= seqUserEntry::kVERSION_UP_TRIES + 1);
            check(entry.retryCount >= 0 && entry.retryCount <= seqUserEntry::kSERVER_RETRIES);
        },
        [](int32_t s) {
            using E = seqUserEntry;
            return s == E::CardErrorReEject || s == E::CardErrorResume || s == E::CardErrorStop
                   || s == E::CardErrorHold || s == E::InsertWait || s == E::RenewCardFailed
                   || s == E::RenewCardShutterError || s == E::RenewCardFeedError
                   || s == E::RenewCardWriteError || s == E::RenewCardEmpty
                   || s == E::RenewCardCopyEntryResume || s == E::RenewCardCopyEntryRetry
                   || s == E::CardVersionUpCardError || s == E::DisparityCardStart;
        });

    session->setCardMode(cGameSession::CARD_MODE(unit >> 6 == 3 ? 0 : unit >> 6));
    session->getPlayer()->data.serverFlags = uint8_t((unit >> 4) & 3);
    run(
        w, in, &cardJob, new seqUserUpdate(&cardJob),
        [](const seqUserUpdate& update) {
            check(update.state >= seqUserUpdate::UpdateDB
                  && update.state <= seqUserUpdate::SaveFailureEnd);
            check(update.retryCount >= 0 && update.retryCount <= seqUserUpdate::kUPDATE_TRIES);
            check(update.errorKind >= -1 && update.errorKind <= CARD_RECOVERY_EJECT);
        },
        [](int32_t s) {
            return s == seqUserUpdate::UpdateCardErrorReEject
                   || s == seqUserUpdate::UpdateCardErrorResume;
        });

    const bool made = run(
        w, in, &cardJob, new seqCreateCard(&cardJob),
        [](const seqCreateCard& create) {
            check(create.state >= seqCreateCard::Initialize && create.state <= seqCreateCard::End);
            check(std::strlen(create.name) <= size_t(seqCreateCard::kNAME_BYTES));
            check(create.errorNext >= -1 && create.errorNext <= seqCreateCard::DrawOut);
        },
        [](int32_t s) {
            return s == seqCreateCard::DrawOutError || s == seqCreateCard::IssueError
                   || s == seqCreateCard::StockEmpty;
        });
    if (made) {
        const cPlayerData& record = session->getPlayer()->data;
        check(record.homeArea < cPrefNameDB::kCOUNT);
        check(std::strlen(record.name) <= size_t(seqCreateCard::kNAME_BYTES));
        for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
            check(record.avatar.partsId[i] >= 0 && record.avatar.partsId[i] < 400);
    }
    check(w.credit->_nCreditMode != cCredit::CREDIT_MODE_CARD);
    w.card.reqCancel();
    w.card.sceneEnded(nullptr);
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
    return 0;
}
