// Fuzz target: the session end and the interim card's purchase as the card unit, the database
// server and the player answer them, on the generated layouts. The input picks the answers; the
// sequences tick on a stepped game clock of 100 ms frames with a sequence manager of their own.
//
// Input: [card mode][session flags][member bits][left count][print flags]
//        [update results 3][card errors 8][config result][config values 5][reissue result]
//        [price][stock and insert flags]
//        then one byte a frame: bits 0-3 the keys (Start, View Change, Left, Right), bits 4-6 a
//        coin count, bit 7 the database check running.
// A missing byte is 0. A card error byte of 0 is a success, else 400 + byte % 32.
//
// Checked: each state stays inside its table, the update attempts at most three, the left count
// as the unit gave it, a password issued only within 1000 to 9999; each sequence ends or stops
// on an error an attendant must clear, within its deadlines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/seqUserExit.h"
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
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kFRAME_MS = 100;
// Longer than every road's waits together (three 2 s updates, 5 s offline, 3 s write error,
// 15 s password limits twice, 3 s game over; 5 + 3 + 5 + 15 + 2 + 5 s of the sale).
constexpr int kFRAMES = 1500;

using Input = fuzzsupport::ByteReader;

void finish(cJobDesc* job, int32_t result)
{
    cCardIF::setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
}

// Every request done at once, failing with the next scripted error.
class FuzzCard : public cCardIF
{
public:
    uint8_t errors[8] = {};
    int index = 0;
    int left = 0;
    bool empty = false;
    bool inserted = false;

    int getLeftCount() override { return left; }
    int getCardID() override { return 77; }
    bool isOutOfStock() override { return empty; }
    bool isInserted() override { return inserted; }
    int reqCancel() override { return 1; }
    void reqEject(cJobDesc* job) override
    {
        inserted = false;
        request(job);
    }
    void reqWrite(cJobDesc* job, unsigned long) override { request(job); }
    void reqPrint(cJobDesc* job, bool) override { request(job); }
    void reqWriteCheatCounter(cJobDesc* job) override { request(job); }
    void reqDrawout(cJobDesc* job) override { request(job); }
    void reqCreateInterim(cJobDesc* job) override { request(job); }
    void reqPrintInterim(cJobDesc* job) override { request(job); }

private:
    void request(cJobDesc* job)
    {
        const uint8_t e = errors[index & 7];
        ++index;
        errorNumber = e == 0 ? 0 : 400 + e % 32;
        unitState = e == 0 ? UNIT_READY : UNIT_ERROR;
        finish(job, 0);
    }
};

class FuzzDB : public cPlayerDB
{
public:
    int32_t updates[3] = {};
    int updateCount = 0;
    int32_t configResult = 0;
    long config[5] = {};
    int32_t reissueResult = 0;

    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc* job, cPlayerData*) override
    {
        finish(job, updates[updateCount % 3]);
        ++updateCount;
        return 0;
    }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc* job, unsigned long) override
    {
        finish(job, reissueResult);
        return 0;
    }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc* job, long* values, long*) override
    {
        for (int i = 0; i < 5; ++i)
            values[i] = config[i];
        finish(job, configResult);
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
        const std::string scratch = fuzzsupport::scratchFolder("session_end_fuzz");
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
        input._ulStatus = pressed;
        credit->coins += (byte >> 4) & 7;
        monitor.bDBCheckRunning = (byte & 0x80) != 0;
        now += kFRAME_MS;
        cTimer::advanceFrame(now);
        manager.routine(false);
        cVeloManager::update();
    }
};

// Runs one sequence to its end; false when it is left standing.
template <class Seq, class Check>
bool run(World& world, Input& in, Seq* seq, Check checkSeq)
{
    const int32_t slot = world.manager.regist(seq, -1);
    for (int frame = 0; frame < kFRAMES; ++frame) {
        world.frame(in.byte());
        if (!world.manager.get(slot))
            return true;
        checkSeq(*seq);
    }
    world.manager.killSequence(slot);
    for (int i = 0; i < 4 && world.manager.get(slot); ++i)
        world.frame(0);
    check(world.manager.get(slot) == nullptr);
    return false;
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

    const uint8_t mode = in.byte() % 3;
    const uint8_t flags = in.byte();
    const uint8_t member = in.byte();
    w.card.left = int(int8_t(in.byte()));
    const uint8_t print = in.byte();
    for (int32_t& result : w.db.updates)
        result = in.byte() % 4 == 0 ? 1 : 0;
    w.db.updateCount = 0;
    for (uint8_t& e : w.card.errors)
        e = in.byte() % 3 == 0 ? in.byte() : 0;
    w.card.index = 0;
    w.db.configResult = in.byte() % 2;
    for (long& value : w.db.config)
        value = long(int8_t(in.byte()));
    w.db.reissueResult = in.byte() % 2;
    w.credit->price = in.byte() % 4;
    w.credit->coins = 0;
    const uint8_t unit = in.byte();
    w.card.empty = (unit & 1) != 0;
    w.card.inserted = (unit & 2) != 0;
    const bool usable = (unit & 4) != 0;
    w.monitor.setLinkUp(usable);
    w.monitor.bStoreNotConfirmed = !usable;
    w.monitor.bStoreOk = usable;
    w.monitor.bDBServerAlive = usable;
    w.wrapper.serviceAvailable = usable;
    w.machine._netConfig._ucInterimCard = (unit >> 3) & 1;

    auto* session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    session->setCardMode(cGameSession::CARD_MODE(mode));
    session->setFlags(uint32_t(flags) << 24);
    session->getPlayer()->data.flags = uint32_t(member) << 24;
    w.card.printRequest = print & 1;
    session->getPlayerDataManager()->printNeeded = (print >> 1) & 1;
    cJobDesc cardJob;
    const int leftGiven = w.card.left;
    run(w, in, new seqUserExit(&cardJob), [leftGiven](const seqUserExit& exit) {
        check(exit.state >= seqUserExit::Initialize && exit.state <= seqUserExit::ClearFontCache);
        check(exit.updateRetries >= 0 && exit.updateRetries <= seqUserExit::kUPDATE_ATTEMPTS);
        check(exit.leftCount == -1 || exit.leftCount == leftGiven);
        check(exit.password.password == 0
              || (exit.password.password >= 1000 && exit.password.password <= 9999));
    });
    check(w.db.updateCount <= seqUserExit::kUPDATE_ATTEMPTS);
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;

    run(w, in, new seqIssueInterimCard, [](const seqIssueInterimCard& sale) {
        check(sale.state >= seqIssueInterimCard::Initialize
              && sale.state <= seqIssueInterimCard::Exit);
        check(sale.errorKind >= CARD_RECOVERY_ATTENDANT && sale.errorKind <= CARD_RECOVERY_EJECT);
    });
    check(w.credit->_nCreditMode != cCredit::CREDIT_MODE_CARD);
    return 0;
}
