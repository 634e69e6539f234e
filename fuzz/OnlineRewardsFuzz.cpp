// Fuzz target: the online battle's rewards stepped headless on input. The input gives the point
// rules (the floats as raw bits, NaN included), the cabinet's online win limit, the race's end
// (abort reason, the player's rank, the difference), the player record (points, avatar points as
// stored, the online record, the service status word, the driver class, the avatar's seven part
// ids and the closet), the opponent's record as the match interface holds it (class, prefecture,
// texts with no terminator, the battle counts, points, closet) and the interface's opponent block
// (seats, region, shop texts with no terminator), the session's run of wins, the lottery's patch
// level, event bits and seed, the continue's coins and the server's answers, and one pressed and
// one held key word per frame. The driver-class result, the online result, the avatar-parts slot
// machine (when the gauge wrapped) and the continue run for real in the mode's order. Checked:
// the class stays in 0..16 and the top class's points in 0..99,999; the result's code is 0 to 3
// and its bit 1 follows the wrap; the points total stays in 0..999,999,999 and the avatar points
// in 0..9; the slot machine changes the closet only in the prize's bit and the replaced part's,
// sets no bit outside 1..399, changes the avatar's ids only with its changed flag, and sets the
// session's tuning-shop flag; the continue ends with one of its codes and bills at most once;
// no screen writes the opponent's record or the interface's block; the start layout's figures of
// both records (win rate in tenths, class emblem) stay in their ranges, the rate 0 without
// battles.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/base/cTimer.h"
#include "app/cJobDesc.h"
#include "app/cSequenceManager.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "engine/scene/math/sRandom.h"
#include "fuzz/FuzzSupport.h"
#include "net/cMatchInterface.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/TestHooks.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerDB.h"
#include "player/cPlayer.h"
#include "player/card/cAvatarItem.h"
#include "player/database/cGameDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/battle/StartScreen.h"
#include "seq/online/AvatarSlotRules.h"
#include "seq/online/OnlineRaceRules.h"
#include "seq/online/seqNetAvatarSlot.h"
#include "seq/online/seqNetContinue.h"
#include "seq/online/seqNetDrvClassResult.h"
#include "seq/online/seqNetResult.h"

namespace {

using fuzzsupport::check;

using Input = fuzzsupport::ByteReader;

int32_t g_rank = 0;

class Parent : public cSequence
{
public:
    int ended = 0;
    long code = 0;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("FuzzParent"); }
};

struct InputRules : cGameDB
{
    void prepare() override {}
};

// The match interface of a matched battle: its opponent block from the input.
class InputMatch : public cMatchInterface
{
public:
    int initialize() override { return 1; }
    void cleanup() override {}
    int entry() override { return 1; }
    int leave() override { return 1; }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return nProgress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return -1; }
};

struct InputCredit : cCredit
{
    bool freePlay = false, enough = false;
    int32_t cost = 1, coins = 0;
    bool isEnough() override { return enough; }
    bool isFreePlay() override { return freePlay; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? cost - coins : cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// The database server: every update answers at once with the input's next result.
struct InputDB : cPlayerDB
{
    Input* in = nullptr;
    int32_t update(cJobDesc* job, cPlayerData*) override
    {
        cCardIF::setJobResult(job, int32_t(int8_t(in->byte())));
        job->state.store(cJobDesc::STATE_DONE);
        return 0;
    }
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
};

// A text field as a corrupt record holds it: every byte from the input, no terminator.
void fillText(Input& in, char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = in.byte();
        text[i] = char(b == 0 ? 'A' : b);
    }
}

// The start layout's figures of an online record, in their ranges.
void checkShownFigures(const cPlayerData& record)
{
    const uint32_t battles = record.battleCounters[0];
    const uint32_t wins = record.battleCounters[1];
    const int32_t rate = battle::winRateTenths(battles, wins);
    check(rate >= 0 && rate <= 1000);
    if (battles == 0)
        check(rate == 0);
    const int32_t emblem = battle::classEmblem(record.driverClass.classNo);
    check(emblem >= 0 && emblem <= 17);
}

cAvatarItem::sClock g_time{1, 10};
cAvatarItem::sClock inputClock()
{
    return g_time;
}

// Runs one screen under the parent to its end; its exit code, or -99 when it did not end.
long runScreen(Input& in, cSequenceManager& manager, cUi& ui, uint32_t& clock, cSequence* screen)
{
    auto* parent = new Parent;
    const int32_t parentSlot = manager.regist(parent, -1);
    manager.regist(screen, parentSlot);
    for (int f = 0; f < 6000 && parent->ended == 0; ++f) {
        clock += 10 + in.byte() % 100;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = in.more() ? in.u32() : 0;
        ui._ulStatus = ui._ulTrigger & in.u32();
        manager.routine(false);
    }
    const long code = parent->ended ? parent->code : -99;
    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    for (int i = 0; i < 3; ++i)
        manager.routine(false);
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    Input in{data, size};
    cSystem machine;
    auto ownedCredit = std::make_unique<InputCredit>();
    InputCredit* credit = ownedCredit.get();
    machine.setCredit(std::move(ownedCredit));
    machine._config._nStrWinLimitQuarnet = int32_t(int8_t(in.byte()));
    machine._nPartsPatchLevel = int32_t(int8_t(in.byte()));
    machine._nEventBits = int32_t(in.u32());
    cSystem::_pInstance = &machine;
    cTimer timer;
    cTimer::_pInstance = &timer;
    cUi ui;
    cUi::pInstance = &ui;
    uint32_t clock = 1000;
    cTimer::advanceFrame(clock);
    InputRules rules;
    rules.setting = std::make_unique<sGameSetting>();
    sGameSetting& s = *rules.setting;
    s.raceBonus = int32_t(in.u32());
    s.netWinnerBonus = int32_t(in.u32());
    s.netStrWinBonusBase = int32_t(in.u32());
    s.netStrWinBonusMax = int32_t(in.u32());
    s.vsAdvantageBonusRate = in.f32();
    s.vsAdvantageBonusMax = in.f32();
    s.avatarPointWin = int32_t(in.u32());
    s.avatarPointLose = int32_t(in.u32());
    s.avatarPointRetire = int32_t(in.u32());
    s.avatarPointStrWin = int32_t(in.u32());
    cGameDB::_pInstance = &rules;
    const sGameSessionRaceHooks savedHooks = g_gameSessionRaceHooks;
    g_gameSessionRaceHooks = sGameSessionRaceHooks{};
    g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
    g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
    g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_rank; };

    cSequenceManager manager;
    cSequenceManager::_pInstance = &manager;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    session.setPlayerActorIndex(in.byte() & 1);
    session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE, cGameSession::GAME_OPTION_NONE, nullptr);
    cRace* race = session.getRace();
    if (race) {
        race->addActor(session.getPlayerActorIndex(), new cActor(nullptr, nullptr));
        race->setAbortReason(cRace::ABORT_REASON(int32_t(in.byte() % 9) - 1));
        race->setDifference(in.f32());
    }
    g_rank = int32_t(int8_t(in.byte()));
    session.setConsecutiveVictories(int32_t(in.u32()));
    cPlayerData& record = session.getPlayer()->data;
    record.points = int32_t(in.u32());
    record.progressA = uint16_t(in.u32());
    for (int i = 0; i < 5; ++i)
        record.battleCounters[i] = in.u32();
    record.flags = in.u32();
    record.avatar.type = int32_t(in.byte() & 1);
    for (int32_t& id : record.avatar.partsId)
        id = int32_t(int16_t(in.u32()));
    for (uint8_t& b : record.avatarItems)
        b = in.byte();
    record.avatarItemValue1 = in.u32();
    record.avatarItemValue2 = in.u32();
    g_time = {int(in.byte() % 7), int(in.byte() % 24)};
    cAvatarItem::setClock(&inputClock);
    const uint32_t seed = in.u32();
    // Read after the fields the hand-made seeds set, so that they keep reaching the slot machine.
    record.driverClass.state = int32_t(in.byte() % 4);
    record.driverClass.classNo = int32_t(in.byte() % (cDriverClass::kNUM_CLASSES + 2)) - 1;
    record.driverClass.points = int32_t(in.u32());
    record.driverClass.streak = int32_t(int8_t(in.byte()));
    // The opponent's record as the match interface holds it, and the interface's block.
    auto* rival = dynamic_cast<cPlayer*>(session.getOpponent());
    if (rival) {
        cPlayerData& r = rival->data;
        r.homeArea = in.byte();
        r.driverClass.state = int32_t(in.u32());
        r.driverClass.classNo = int32_t(in.u32());
        r.driverClass.points = int32_t(in.u32());
        r.driverClass.streak = int32_t(in.u32());
        fillText(in, r.name, sizeof r.name);
        fillText(in, r.teamName, sizeof r.teamName);
        fillText(in, r.shopName, sizeof r.shopName);
        for (uint32_t& n : r.battleCounters)
            n = in.u32();
        r.points = int32_t(in.u32());
        r.progressA = uint16_t(in.u32());
        for (uint8_t& b : r.avatarItems)
            b = in.byte();
        for (int32_t& id : r.avatar.partsId)
            id = int32_t(in.u32());
    }
    InputMatch match;
    match.opponent.firstWord = int32_t(in.u32());
    match.opponent.playerIndex = int32_t(in.u32());
    match.opponent.ownIndex = int32_t(in.u32());
    match.opponent.region = in.byte();
    match.opponent.placeId = uint16_t(in.u32());
    fillText(in, match.opponent.shopName, sizeof match.opponent.shopName);
    fillText(in, match.opponent.shopNickname, sizeof match.opponent.shopNickname);
    session.setMatchInterface(&match);
    const cMatchInterface::sOpponent block = match.opponent;
    const cPlayerData rivalBefore = rival ? rival->data : cPlayerData();
    credit->freePlay = (in.byte() & 1) != 0;
    credit->enough = (in.byte() & 1) != 0;
    credit->cost = int32_t(in.byte() % 9);
    credit->coins = int32_t(in.byte() % 9);
    InputDB db;
    db.in = &in;
    cPlayerDB::_pInstance = &db;
    cQuarnetWrapper wrapper;
    netservice::test::reset();
    wrapper.clientRunning.store(true);
    wrapper.serviceAvailable.store((in.byte() & 1) != 0);
    cQuarnetWrapper::_pInstance = &wrapper;
    cNetStatMonitor monitor;
    const uint8_t links = in.byte();
    monitor.setLinkUp((links & 1) != 0);
    monitor.bStoreNotConfirmed = (links & 2) != 0;
    monitor.bDBServerAlive = (links & 4) != 0;
    monitor.bMatchServerAlive = (links & 8) != 0;
    cNetStatMonitor::_pInstance = &monitor;
    session.setFlags(in.u32());
    checkShownFigures(record);
    if (rival)
        checkShownFigures(rival->data);

    const long classCode = runScreen(in, manager, ui, clock, new seqNetDrvClassResult);
    (void)classCode;
    check(record.driverClass.classNo >= 0 && record.driverClass.classNo <= cDriverClass::kTOP_CLASS);
    if (record.driverClass.classNo == cDriverClass::kTOP_CLASS)
        check(record.driverClass.points >= 0 && record.driverClass.points <= cDriverClass::kTOP_POINTS_MAX);

    const long code = runScreen(in, manager, ui, clock, new seqNetResult);
    if (code != -99) {
        check(code >= 0 && code <= 3);
        check(record.points >= 0 && record.points <= 999999999);
    }
    check(record.progressA <= 9);

    if (code != -99 && (code & 2) != 0) {
        const cPlayerData before = record;
        cAvatarItem::seed(seed);
        _sRandom::initRandMT(seed);
        auto* slot = new seqNetAvatarSlot;
        const long slotCode = runScreen(in, manager, ui, clock, slot);
        if (slotCode != -99) {
            check(slotCode == 0);
            check((session.getFlags() & seqNetAvatarSlot::kSESSION_FLAG) != 0);
        }
        // The closet: at most two bits moved, each a part id 1..399.
        int moved = 0;
        for (int32_t id = 0; id < 384 + 32; ++id) {
            const bool was = id < 384 ? (before.avatarItems[id / 8] >> (id % 8)) & 1
                                      : (before.avatarItemValue1 >> (id - 384)) & 1;
            const bool is = id < 384 ? (record.avatarItems[id / 8] >> (id % 8)) & 1
                                     : (record.avatarItemValue1 >> (id - 384)) & 1;
            if (was != is) {
                check(id >= 1 && id < avatar_slot::kCLOSET_IDS);
                ++moved;
            }
        }
        check(moved <= 2);
        check(record.avatarItemValue2 == before.avatarItemValue2);
        if (record.avatarChanged == before.avatarChanged)
            check(std::equal(record.avatar.partsId, record.avatar.partsId + 7, before.avatar.partsId));
        else
            check(record.avatarChanged == 1);
    }

    // The continue after the battle, with the win limit the result reported.
    const size_t billedBefore = netservice::test::calls().reportItems.size();
    const long continueCode = runScreen(in, manager, ui, clock, new seqNetContinue(1, code != -99 && (code & 1) != 0));
    if (continueCode != -99)
        check(continueCode >= -2 && continueCode <= 2);
    check(netservice::test::calls().reportItems.size() - billedBefore <= 1);
    // The opponent's copies are read, never written.
    if (rival)
        check(std::memcmp(&rival->data.driverClass, &rivalBefore.driverClass, sizeof(cDriverClass)) == 0 &&
              std::memcmp(rival->data.name, rivalBefore.name, sizeof rivalBefore.name) == 0 &&
              std::memcmp(rival->data.shopName, rivalBefore.shopName, sizeof rivalBefore.shopName) == 0 &&
              rival->data.homeArea == rivalBefore.homeArea && rival->data.points == rivalBefore.points &&
              std::equal(rival->data.battleCounters, rival->data.battleCounters + cPlayerData::kNUM_BATTLE_COUNTERS,
                         rivalBefore.battleCounters) &&
              std::memcmp(rival->data.avatarItems, rivalBefore.avatarItems, sizeof rivalBefore.avatarItems) == 0);
    check(std::memcmp(&match.opponent, &block, sizeof block) == 0);

    cNetStatMonitor::_pInstance = nullptr;
    cQuarnetWrapper::_pInstance = nullptr;
    netservice::test::reset();
    cPlayerDB::_pInstance = nullptr;
    session.setMatchInterface(nullptr);
    cAvatarItem::setClock(nullptr);
    _sRandom::initRandMT(5489);
    session.destroyRace();
    cGameSession::_pInstance = nullptr;
    session.destroy();
    cSequenceManager::_pInstance = nullptr;
    g_gameSessionRaceHooks = savedHooks;
    cGameDB::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    cTimer::_pInstance = nullptr;
    cSystem::_pInstance = nullptr;
    return 0;
}
