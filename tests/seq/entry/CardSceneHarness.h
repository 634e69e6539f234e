#pragma once
// The stage the card scenes (entry, update, creation) run on: the game's layouts with the layout
// manager's message dialog on the stepped game clock, the machine services with their backup in
// a folder of their own, the network monitor as the row sets it, a job queue without workers
// (a server request held by the script stays queued until the scene cancels it), and scripted
// card unit and database clients. Keys are set per frame as the cabinet's input sets them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerDataManager.h"
#include "seq/entry/EntrySupport.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"

namespace card_scene {

constexpr uint32_t kFRAME = 16;

inline void finishJob(cJobDesc* job, int32_t result = 0)
{
    cCardIF::setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE);
}

// The card unit: a card in the slot or not, its image and the state the unit reports after a
// load; every request is logged by name and finishes at once with the error number its script
// gives next (0: success), except a load, which waits for insert() or a cancel, and the
// requests named in `hold`, which run until release().
class Card : public cCardIF
{
public:
    std::vector<std::string> log;
    std::map<std::string, std::vector<int32_t>> errors;
    std::set<std::string> hold;
    std::map<std::string, cJobDesc*> held;
    uint8_t image[kIMAGE_SIZE] = {};
    int32_t loadedState = CARD_LICENCE; // what a load reports
    int32_t drawnState = CARD_NEW;      // what a draw-out reports
    int32_t drawFailState = -1;         // what a failed draw-out reports (-1: unchanged)
    std::vector<unsigned long> writeFlags;
    int leftCount = 20;
    int cardId = 0x1234;
    bool alive = true;
    bool inserted = false;
    bool outOfStock = false;
    cJobDesc* load = nullptr;

    Card() { reset(); }
    ~Card() override { releaseAll(); }

    // The unit as at power-on: empty, ready, nothing scripted.
    void reset()
    {
        releaseAll();
        log.clear();
        errors.clear();
        hold.clear();
        std::memset(image, 0, sizeof image);
        loadedState = CARD_LICENCE;
        drawnState = CARD_NEW;
        drawFailState = -1;
        writeFlags.clear();
        leftCount = 20;
        cardId = 0x1234;
        alive = true;
        inserted = false;
        outOfStock = false;
        inheritStarts = true;
        drawnCardId = 0;
        polls.clear();
        pollError = 402;
        unitEnabled = 1;
        unitState = UNIT_READY;
        cardState = CARD_NONE;
        errorNumber = 0;
        flagWord = 0;
        updateStamp = 0;
        generation = 0;
    }

    int getLeftCount() override { return leftCount; }
    int getCardID() override { return cardId; }
    bool isCardIFAlive() override { return alive; }
    bool isOutOfStock() override { return outOfStock; }
    bool isInserted() override { return inserted; }

    // The card goes into the slot; a waiting load takes it in.
    void insert(int32_t loadError = 0)
    {
        inserted = true;
        if (!load)
            return;
        log.push_back("loaded");
        errorNumber = loadError;
        unitState = loadError != 0 ? UNIT_ERROR : UNIT_LOADING;
        cardState = loadError != 0 ? int32_t(CARD_NONE) : loadedState;
        cJobDesc* job = load;
        load = nullptr;
        finishJob(job);
    }
    void release(const std::string& name)
    {
        auto found = held.find(name);
        if (found == held.end())
            return;
        finishJob(found->second);
        held.erase(found);
    }
    void releaseAll()
    {
        while (!held.empty())
            release(held.begin()->first);
        if (load) {
            finishJob(load, RESULT_NOT_CARRIED_OUT);
            load = nullptr;
        }
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& entry : log)
            n += entry == name ? 1 : 0;
        return n;
    }

    int reqCancel() override
    {
        log.push_back("cancel");
        if (load) {
            unitState = UNIT_READY;
            cardState = CARD_NONE;
            finishJob(load, RESULT_NOT_CARRIED_OUT);
            load = nullptr;
        }
        return 1;
    }
    void reqLoad(cJobDesc* job) override
    {
        log.push_back("load");
        job->state.store(cJobDesc::STATE_RUNNING);
        load = job;
        if (inserted)
            insert();
    }
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION region) override
    {
        if (job->buffer)
            std::memcpy(job->buffer, image + getDataOffset(region), getDataSize(region));
        request(region == REGION_EXTRA ? "readExtra" : "read", job);
    }
    void reqWrite(cJobDesc* job, unsigned long flags) override
    {
        writeFlags.push_back(flags);
        if (job->buffer)
            std::memcpy(image, job->buffer, kIMAGE_SIZE);
        request("write", job);
    }
    void reqEject(cJobDesc* job) override
    {
        if (request("eject", job)) {
            inserted = false;
            cardState = CARD_NONE;
        }
    }
    void reqDrawout(cJobDesc* job) override
    {
        if (request("drawout", job)) {
            inserted = true;
            cardState = drawnState;
            if (drawnCardId != 0)
                cardId = drawnCardId;
            std::memset(image, 0, sizeof image);
        } else if (drawFailState >= 0) {
            cardState = drawFailState;
        }
    }
    void reqPrint(cJobDesc* job, bool) override { request("print", job); }
    void reqWriteCheatCounter(cJobDesc* job) override { request("counter", job); }
    void dumpCardData(void* buffer, unsigned int length) override
    {
        std::memcpy(buffer, image, length < kIMAGE_SIZE ? length : kIMAGE_SIZE);
    }
    void reqVoidCard(cJobDesc* job) override { request("void", job); }
    void setVoidStamp() override { log.push_back("setVoidStamp"); }
    void reqVoidStamp(cJobDesc* job) override { request("voidStamp", job); }
    void reqClose(cJobDesc* job) override { request("close", job); }
    // The renewal's write: started unless refused; pollingCard then answers from `polls` in
    // turn (0 running, 1 written, -1 failed with `pollError`), 1 once they are used up.
    int inheritCard(const void* data) override
    {
        log.push_back("inherit");
        if (!inheritStarts)
            return 0;
        std::memcpy(image, data, kIMAGE_SIZE);
        return 1;
    }
    int pollingCard() override
    {
        if (polls.empty())
            return 1;
        const int answer = polls.front();
        polls.erase(polls.begin());
        if (answer < 0)
            errorNumber = pollError;
        return answer;
    }
    bool inheritStarts = true;
    int drawnCardId = 0; // the id a drawn card reports (0: unchanged)
    std::vector<int> polls;
    int32_t pollError = 402;

private:
    // Whether the request succeeded.
    bool request(const std::string& name, cJobDesc* job)
    {
        log.push_back(name);
        int32_t error = 0;
        auto found = errors.find(name);
        if (found != errors.end() && !found->second.empty()) {
            error = found->second.front();
            found->second.erase(found->second.begin());
        }
        errorNumber = error;
        unitState = error != 0 ? UNIT_ERROR : UNIT_READY;
        if (hold.count(name) != 0) {
            job->state.store(cJobDesc::STATE_RUNNING);
            held[name] = job;
            return error == 0;
        }
        finishJob(job);
        return error == 0;
    }
};

// The database server: each request answers at once with the next of its results (the last
// repeats); a request named in `hold` goes into the job queue, where it waits until cancelled.
class DB : public cPlayerDB
{
public:
    std::map<std::string, std::vector<int32_t>> results;
    std::set<std::string> hold;
    std::vector<std::string> log;
    bool serverGarage = true; // the record request returns a garage
    // The server's copy the record request answers with (unset: the copy as the client made it).
    std::function<void(cPlayerData&)> serverCopy;
    // Sees each record the update request carries.
    std::function<void(const cPlayerData&)> updated;

    void reset()
    {
        results.clear();
        hold.clear();
        log.clear();
        serverGarage = true;
        serverCopy = nullptr;
        updated = nullptr;
        askedCard = 0;
        withCopy = false;
    }

    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& entry : log)
            n += entry == name ? 1 : 0;
        return n;
    }

    int32_t get(cJobDesc* job, cPlayerData* record) override
    {
        if (serverCopy && record)
            serverCopy(*record);
        if (!serverGarage)
            job->buffer = nullptr;
        return answer("get", job);
    }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc* job, cPlayerData* record) override
    {
        if (updated && record)
            updated(*record);
        return answer("update", job);
    }
    int32_t create(cJobDesc* job, cPlayerData*) override { return answer("create", job); }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc* job, unsigned long* user, unsigned long* oldCard) override
    {
        inheritedUser = user ? *user : 0;
        inheritedCard = oldCard ? *oldCard : 0;
        return answer("inherit", job);
    }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    // The server's copy of the player, handed with the reissue and recovery answers.
    bool withCopy = false;
    static constexpr int32_t kCOPY_POINTS = 4321;
    static constexpr int32_t kCOPY_ROUNDS = 7;
    static constexpr uint32_t kCOPY_PLAYS = 99;
    void fillCopy(cPlayerData* record) const
    {
        if (!withCopy || !record)
            return;
        record->points = kCOPY_POINTS;
        record->storyRounds = kCOPY_ROUNDS;
        record->playCount = kCOPY_PLAYS;
    }
    int32_t reissueCheck(cJobDesc* job, unsigned long card, cPlayerData* record) override
    {
        askedCard = card;
        fillCopy(record);
        return answer("reissueCheck", job);
    }
    int32_t garageUpdate(cJobDesc* job, cPlayerData*) override { return answer("garage", job); }
    unsigned long inheritedUser = 0;
    unsigned long inheritedCard = 0;
    unsigned long askedCard = 0; // the card id of the last reissue or recovery question
    int32_t getRecover(cJobDesc* job, unsigned long card, cPlayerData* record) override
    {
        askedCard = card;
        fillCopy(record);
        return answer("recover", job);
    }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc* job, cPlayerData*) override
    {
        return answer("userVersion", job);
    }

private:
    static int32_t idle(cJobDesc*) { return 0; }
    int32_t answer(const std::string& name, cJobDesc* job)
    {
        log.push_back(name);
        if (hold.count(name) != 0 && cJobThread::_pInstance) {
            job->callback = &idle;
            cJobThread::_pInstance->addJob(job);
            return 0;
        }
        int32_t result = 0;
        auto found = results.find(name);
        if (found != results.end() && !found->second.empty()) {
            result = found->second.front();
            if (found->second.size() > 1)
                found->second.erase(found->second.begin());
        }
        finishJob(job, result);
        return 0;
    }
};

// Coins as the test inserts them; a card costs `price` coins, taken by isEnough.
class Credit : public cCredit
{
public:
    int32_t price = 2;
    int32_t coins = 0;
    bool freePlay = false;
    int sales = 0;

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
        return stillMissing ? price - coins : price;
    }
    int32_t getCoins() override { return freePlay ? -1 : coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// The cues played, in order.
inline std::vector<std::string>& cues()
{
    static std::vector<std::string> played;
    return played;
}

inline void recordCue(const char* cue)
{
    cues().push_back(cue);
}

// A licence card image of the current version: user id, name, flags and CRCs set.
inline void writeLicence(uint8_t* image, uint32_t userId, const char* name, uint32_t flags = 0)
{
    std::memset(image, 0, cCardIF::kIMAGE_SIZE);
    const uint16_t version = cPlayerDataManager::kVERSION;
    std::memcpy(image + 0, &version, 2);
    const uint16_t place = 0x0102;
    std::memcpy(image + 2, &place, 2);
    std::memcpy(image + 4, &userId, 4);
    std::memcpy(image + 108, &flags, 4);
    std::strncpy(reinterpret_cast<char*>(image + 160), name, 13);
    cCardIF::CalcAllCRC(image);
}

class Stage : public ::testing::Test
{
public:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        cVeloManager::get()->createMessageDialog();
        ASSERT_EQ(amBackupInit(folder.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        machine->_config._nLanguage = 1;
        cSequenceManager::_pInstance = &manager;
        cJobThread::_pInstance = &queue;
        cUi::pInstance = &input;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        cNetStatMonitor::_pInstance = &monitor;
        cQuarnetWrapper::_pInstance = &wrapper;
        card.reset();
        db.reset();
        online(false);
        input._ulStatus = 0;
        input._ulTrigger = 0;
        scene = nullptr;
        slot = -1;
        session = new cGameSession;
        cGameSession::_pInstance = session;
        session->initialize();
        cues().clear();
        entry_support::g_cueRecorder = &recordCue;
    }
    void TearDown() override
    {
        // A scene the test left running exits now, while the layouts it holds still exist.
        if (slot >= 0 && running())
            scene->kill();
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        card.releaseAll();
        queue.cancelQueuedJobs();
        entry_support::g_cueRecorder = nullptr;
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cCardIF::pInstance = nullptr;
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = 0;
        cUi::lightPatternMask[1] = 0;
        cJobThread::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
        cVeloManager::get()->disposeMessageDialog();
        layouts.reset();
    }
    void online(bool up = true)
    {
        monitor.setLinkUp(up);
        monitor.bStoreNotConfirmed = !up;
        monitor.bStoreOk = up;
        monitor.bDBServerAlive = up;
        wrapper.serviceAvailable = up;
    }
    void start(cSequence* started)
    {
        scene = started;
        slot = manager.regist(started, -1);
        path.clear();
        startedAt = cTimer::now();
    }
    bool running() { return slot >= 0 && manager.get(slot) != nullptr; }
    // One frame with the keys held and pressed; whether the scene still runs.
    bool frame(uint32_t heldKeys = 0, uint32_t pressedKeys = 0)
    {
        input._ulStatus = heldKeys | pressedKeys;
        input._ulTrigger = pressedKeys;
        screentest::GameLayoutScope::frame(kFRAME);
        const int32_t before = running() ? scene->state : -1000;
        manager.routine(false);
        if (!running())
            return false;
        if (path.empty() || path.back() != scene->state)
            path.push_back(scene->state);
        (void)before;
        return true;
    }
    // Frames until the scene is in `wanted` (true) or has ended (false), at most `limit`.
    bool runTo(int32_t wanted, int limit = 4000, uint32_t heldKeys = 0)
    {
        for (int i = 0; i < limit; ++i) {
            if (!running())
                return false;
            if (scene->state == wanted && scene->nextState == wanted)
                return true;
            frame(heldKeys);
        }
        return running() && scene->state == wanted;
    }
    // Frames for ms of game time.
    void runFor(uint32_t ms, uint32_t heldKeys = 0)
    {
        for (uint32_t t = 0; t < ms && running(); t += kFRAME)
            frame(heldKeys);
    }
    // Frames until the scene has ended; its result, or -100 past the limit.
    int32_t runOut(int limit = 6000)
    {
        for (int i = 0; i < limit; ++i) {
            const int32_t result = scene->result;
            if (!frame())
                return result;
        }
        return -100;
    }
    // The result the scene ends with: read before each frame, as the manager deletes it.
    int32_t finish(int limit = 6000) { return runOut(limit); }
    bool visited(int32_t s) const
    {
        for (int32_t p : path)
            if (p == s)
                return true;
        return false;
    }
    cBookKeeping& record() { return *machine->getBookKeeping(); }
    cPlayerDataManager& players() { return *session->getPlayerDataManager(); }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    appmaintest::TempFolder folder;
    std::unique_ptr<cSystem> machine;
    cSequenceManager manager;
    cJobThread queue;
    cUi input;
    Card card;
    DB db;
    cNetStatMonitor monitor;
    cQuarnetWrapper wrapper;
    cGameSession* session = nullptr;
    cJobDesc cardJob;
    cSequence* scene = nullptr;
    int32_t slot = -1;
    int32_t startedAt = 0;
    std::vector<int32_t> path;
};

} // namespace card_scene
