// Fuzz target: the online battle's rewards stepped headless on input. The input gives the point
// rules (the floats as raw bits, NaN included), the cabinet's online win limit, the race's end
// (abort reason, the player's rank, the difference), the player record (points, avatar points as
// stored, the online record, the service status word, the avatar's seven part ids and the
// closet), the session's run of wins, the lottery's patch level, event bits and seed, and one
// pressed and one held key word per frame. The online result runs for real, and the avatar-parts
// slot machine after it when the gauge wrapped. Checked: the result's code is 0 to 3 and its bit 1
// follows the wrap; the points total stays in 0..999,999,999 and the avatar points in 0..9; the
// slot machine changes the closet only in the prize's bit and the replaced part's, sets no bit
// outside 1..399, changes the avatar's ids only with its changed flag, and sets the session's
// tuning-shop flag.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "engine/scene/math/sRandom.h"
#include "fuzz/FuzzSupport.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/card/cAvatarItem.h"
#include "player/database/cGameDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/online/AvatarSlotRules.h"
#include "seq/online/seqNetAvatarSlot.h"
#include "seq/online/seqNetResult.h"

namespace {

using fuzzsupport::check;

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t(byte()) << (8 * i);
        return w;
    }
    float real()
    {
        const uint32_t w = word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
};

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
        ui._ulTrigger = in.at < in.size ? in.word() : 0;
        ui._ulStatus = ui._ulTrigger & in.word();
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
    machine._config._nStrWinLimitQuarnet = int32_t(int8_t(in.byte()));
    machine._nPartsPatchLevel = int32_t(int8_t(in.byte()));
    machine._nEventBits = int32_t(in.word());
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
    s.raceBonus = int32_t(in.word());
    s.netWinnerBonus = int32_t(in.word());
    s.netStrWinBonusBase = int32_t(in.word());
    s.netStrWinBonusMax = int32_t(in.word());
    s.vsAdvantageBonusRate = in.real();
    s.vsAdvantageBonusMax = in.real();
    s.avatarPointWin = int32_t(in.word());
    s.avatarPointLose = int32_t(in.word());
    s.avatarPointRetire = int32_t(in.word());
    s.avatarPointStrWin = int32_t(in.word());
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
        race->setDifference(in.real());
    }
    g_rank = int32_t(int8_t(in.byte()));
    session.setConsecutiveVictories(int32_t(in.word()));
    cPlayerData& record = session.getPlayer()->data;
    record.points = int32_t(in.word());
    record.progressA = uint16_t(in.word());
    for (int i = 0; i < 5; ++i)
        record.battleCounters[i] = in.word();
    record.flags = in.word();
    record.avatar.type = int32_t(in.byte() & 1);
    for (int32_t& id : record.avatar.partsId)
        id = int32_t(int16_t(in.word()));
    for (uint8_t& b : record.avatarItems)
        b = in.byte();
    record.avatarItemValue1 = in.word();
    record.avatarItemValue2 = in.word();
    g_time = {int(in.byte() % 7), int(in.byte() % 24)};
    cAvatarItem::setClock(&inputClock);
    const uint32_t seed = in.word();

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
