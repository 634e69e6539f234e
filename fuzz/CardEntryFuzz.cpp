// Fuzz target: the card entry, the card update and card creation as the card unit, the database
// server and the player answer them, on the generated layouts. The input picks the answers; the
// scenes tick on a stepped game clock of 100 ms frames with a sequence manager of their own.
//
// Input: [card][unit flags][card errors 8][server results 4][left count][price][random]
//        [closing minutes]
//        then one byte a frame: bits 0-3 the keys (Start, View Change, Left, Right), bit 4 a
//        card goes in, bit 5 the slot empties, bit 6 a coin, bit 7 the attendant's gesture.
// Card: bits 0-2 the image (licence, offline, unknown version, older version, other class,
// garbage), bits 3-5 the unit's card state after a load. A missing byte is 0. A card error byte
// of 0 is a success, else 400 + byte % 32. A server result byte is taken as it is (0 to 255).
//
// Checked: each state stays inside its table, error kinds and codes among those the scenes may
// show, retries at most three, the return state one the entry resumes; each scene ends or waits
// on a person (keys, an attendant, a card to put back, a stopping error) within its deadlines;
// a created card's name within 12 bytes, its home area 0 to 46 and its avatar parts below 400.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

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
// Longer than every road's waits together: the entry's 30 s prompt, 10 s server limit and 5 s
// notice twice over; the creation's 10 + 15 + 16 + 10 + 60 + 30 s of choices.
constexpr int kFRAMES = 2000;

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

void finish(cJobDesc* job, int32_t result)
{
    cCardIF::setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
}

// Every request done at once with the next scripted error, except a load, which waits for the
// input's card.
class FuzzCard : public cCardIF
{
public:
    uint8_t image[kIMAGE_SIZE] = {};
    uint8_t errors[8] = {};
    int index = 0;
    int left = 0;
    int32_t loadedState = CARD_LICENCE;
    bool alive = true;
    bool empty = false;
    bool inserted = false;
    cJobDesc* load = nullptr;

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
        return 1;
    }
    void insert()
    {
        inserted = true;
        if (!load)
            return;
        cJobDesc* job = load;
        load = nullptr;
        if (request(job))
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
        request(job);
    }
    void reqEject(cJobDesc* job) override
    {
        if (request(job)) {
            inserted = false;
            cardState = CARD_NONE;
        }
    }
    void reqWrite(cJobDesc* job, unsigned long) override { request(job); }
    void reqPrint(cJobDesc* job, bool) override { request(job); }
    void reqWriteCheatCounter(cJobDesc* job) override { request(job); }
    void dumpCardData(void* buffer, unsigned int length) override
    {
        std::memcpy(buffer, image, length < kIMAGE_SIZE ? length : kIMAGE_SIZE);
    }
    void reqVoidCard(cJobDesc* job) override { request(job); }
    void reqVoidStamp(cJobDesc* job) override { request(job); }
    void reqClose(cJobDesc* job) override { request(job); }
    int inheritCard(const void*) override { return errors[index & 7] == 7 ? 0 : 1; }
    int pollingCard() override
    {
        const uint8_t e = errors[index++ & 7];
        errorNumber = e == 0 ? 0 : 400 + e % 32;
        return e == 0 ? 1 : (e & 1 ? -1 : 0);
    }
    void reqDrawout(cJobDesc* job) override
    {
        if (request(job)) {
            inserted = true;
            cardState = errors[index & 7] & 1 ? int32_t(CARD_NEW) : loadedState;
        }
    }

private:
    bool request(cJobDesc* job)
    {
        const uint8_t e = errors[index & 7];
        ++index;
        errorNumber = e == 0 ? 0 : 400 + e % 32;
        unitState = e == 0 ? UNIT_READY : UNIT_ERROR;
        finish(job, 0);
        return e == 0;
    }
};

class FuzzDB : public cPlayerDB
{
public:
    int32_t results[4] = {}; // get (also the reissue and recovery questions), create, update, garage
    int calls = 0;

    int32_t get(cJobDesc* job, cPlayerData*) override { return answer(job, 0); }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc* job, cPlayerData*) override { return answer(job, 2); }
    int32_t create(cJobDesc* job, cPlayerData*) override { return answer(job, 1); }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc* job, unsigned long*, unsigned long*) override
    {
        return answer(job, 0);
    }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc* job, unsigned long, cPlayerData*) override
    {
        return answer(job, 0);
    }
    int32_t garageUpdate(cJobDesc* job, cPlayerData*) override { return answer(job, 3); }
    int32_t getRecover(cJobDesc* job, unsigned long, cPlayerData*) override
    {
        return answer(job, 0);
    }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }

private:
    int32_t answer(cJobDesc* job, int which)
    {
        ++calls;
        // Every other call of a kind fails when its result says so, so that retries end.
        finish(job, (calls & 1) ? results[which] : 0);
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
    void frame(uint8_t byte)
    {
        static const uint32_t keys[4] = {cUi::KEY_START, cUi::KEY_VIEW_CHANGE,
                                         cUi::KEY_LEFT_SELECT, cUi::KEY_RIGHT_SELECT};
        uint32_t pressed = 0;
        for (int i = 0; i < 4; ++i)
            if (byte & (1u << i))
                pressed |= keys[i];
        input._ulTrigger = pressed;
        input._ulStatus = pressed | ((byte & 0x80) ? (1u << 11) | (1u << 16) : 0u);
        if (byte & 0x10)
            card.insert();
        if (byte & 0x20)
            card.inserted = false;
        if (byte & 0x40)
            ++credit->coins;
        now += kFRAME_MS;
        cTimer::advanceFrame(now);
        manager.routine(false);
        cVeloManager::update();
    }
};

// Runs one scene to its end; false when it is left standing. A scene left standing must wait on
// a person.
template <class Seq, class Check, class Waits>
bool run(World& world, Input& in, Seq* seq, Check checkSeq, Waits waitsOnPerson)
{
    const int32_t slot = world.manager.regist(seq, -1);
    for (int frame = 0; frame < kFRAMES; ++frame) {
        world.frame(in.next());
        if (!world.manager.get(slot))
            return true;
        checkSeq(*seq);
    }
    check(waitsOnPerson(seq->state));
    world.manager.killSequence(slot);
    for (int i = 0; i < 4 && world.manager.get(slot); ++i)
        world.frame(0);
    check(world.manager.get(slot) == nullptr);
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
    return code == -1 || code == 0 || (code >= 400 && code <= 431)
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
            b = in.next();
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

    static const int32_t kLoaded[8] = {
        cCardIF::CARD_LICENCE, cCardIF::CARD_LICENCE,     cCardIF::CARD_NEW,
        cCardIF::CARD_INTERIM, cCardIF::CARD_INTERRUPTED, cCardIF::CARD_VOID,
        cCardIF::CARD_UNKNOWN, cCardIF::CARD_LICENCE};
    const uint8_t cardByte = in.next();
    const uint8_t unit = in.next();
    for (uint8_t& e : w.card.errors)
        e = in.next() % 3 == 0 ? in.next() : 0;
    w.card.index = 0;
    for (int32_t& result : w.db.results)
        result = in.next();
    w.db.calls = 0;
    w.card.left = int(int8_t(in.next()));
    w.credit->price = in.next() % 4;
    w.credit->coins = 0;
    w.credit->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    g_random = in.next();
    g_minutes = in.next() % 40;
    writeImage(w.card, cardByte, in);
    w.card.loadedState = kLoaded[(cardByte >> 3) & 7];
    w.card.alive = (unit & 1) == 0;
    w.card.empty = (unit & 2) != 0;
    w.card.inserted = false;
    w.card.cardState = cCardIF::CARD_NONE;
    w.card.unitState = cCardIF::UNIT_READY;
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
        w, in, new seqUserEntry(&cardJob),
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
        w, in, new seqUserUpdate(&cardJob),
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
        w, in, new seqCreateCard(&cardJob),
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
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
    return 0;
}
