// Fuzz target: the card, network and network configuration boot steps as the host, the card
// unit, the in-shop monitor and the database server answer them. The input picks the answers;
// the steps tick on a stepped game clock of 250 ms frames with the application's sequence
// manager.
//
// Input: [dhcp result][repeats][dhcp result][repeats][address 4][mask bits][gateway host]
//        [dns host][flags]
//        [card polls][card flags][cleaning answers 4][config result][config values 5]
//        then one byte a frame: bits 0-1 the in-shop monitor's state, bits 2-4 its error kind,
//        bits 5-6 its pairing mode, bit 7 the keys (Start with TEST and View Change).
// A missing byte is 0.
//
// Checked: each step's state stays inside its table and its error code among the codes it may
// show; a step either ends or stops on an error that does not continue, within the sum of its
// deadlines; the configuration applied only from a reply whose fifth value is -1.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitCard.h"
#include "app/main/seqInitNetConfig.h"
#include "app/main/seqInitNetwork.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "fuzz/FuzzSupport.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "player/cCardIF.h"
#include "player/cPlayerDB.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kFRAME_MS = 250;
// Longer than every road's deadlines together (30 + 30 + 5 + 180 + 5 + 30 + 5 s of the network
// step, 30 s of the configuration).
constexpr int kFRAMES = 2000;

using Input = fuzzsupport::ByteReader;

class FuzzStoreMonitor : public cStoreMonitor
{
public:
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }
};

// A card interface whose start-up takes the given polls and whose cleanings answer from a list.
class FuzzCard : public cCardIF
{
public:
    int initPolling(long) override { return polls-- <= 0 ? 1 : 0; }
    int setCleanPrinter() override { return accept; }
    int setCleanStocker() override { return accept; }
    int waitCleaning() override
    {
        const int answer = answers[index & 3];
        ++index;
        errorNumber = 400 + answer;
        return answer;
    }
    int polls = 0;
    int accept = 1;
    int answers[4] = {};
    int index = 0;
};

// A database whose configuration reply is done at once with the input's result and values.
class FuzzDB : public cPlayerDB
{
public:
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc*, cPlayerData*) override { return 1; }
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
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc* job, long* values, long*) override
    {
        for (int i = 0; i < 5; ++i)
            values[i] = reply[i];
        cCardIF::setJobResult(job, result);
        job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
        return 1;
    }
    long reply[5] = {};
    int32_t result = 0;
};

struct World
{
    cTimer timer;
    cSequenceManager manager;
    cSystem machine;
    FuzzStoreMonitor store;
    cNetStatMonitor monitor;
    FuzzCard card;
    FuzzDB db;
    cUi input;
    uint32_t now = 1000000;

    World()
    {
        cTimer::_pInstance = &timer;
        cSequenceManager::_pInstance = &manager;
        cSystem::_pInstance = &machine;
        std::strcpy(machine._config._szStoreNetwork, "192.168.5.0/24");
        std::strcpy(machine._config._szStoreRouterHost, "10.1.2.254");
        std::strcpy(machine._config._szBroadbandRouterHost, "10.1.2.254");
        machine.getBookKeeping()->attach(nullptr, &machine.getMutex());
        cStoreMonitor::_pInstance = &store;
        cNetStatMonitor::_pInstance = &monitor;
        cCardIF::pInstance = &card;
        cPlayerDB::_pInstance = &db;
        cUi::pInstance = &input;
    }
    void frame(uint8_t byte)
    {
        store.nState = byte & 3;
        store.nResult = (byte >> 2) & 7;
        store.nLinkState = (byte >> 5) & 3;
        const bool keys = (byte & 0x80) != 0;
        input._ulStatus = keys ? uint32_t(cUi::KEY_START) : 0u;
        input._ulTrigger = keys ? uint32_t(cUi::KEY_VIEW_CHANGE) : 0u;
        input._ucSystem = keys ? uint8_t(cUi::SYSTEM_TEST) : uint8_t(0);
        now += kFRAME_MS;
        cTimer::advanceFrame(now);
        manager.routine(false);
    }
};

bool isNetworkState(int32_t state)
{
    return state >= seqInitNetwork::Initialize && state <= seqInitNetwork::Exit && state != 2;
}

bool isNetworkCode(int32_t code)
{
    for (const int32_t c : {0, 500, 504, 505, 599, 6000, 6001, 6002, 6004}) {
        if (code == c)
            return true;
    }
    return false;
}

// Runs one step to its end; false when it is left standing (a stopping error).
template <class Step, class Check>
bool run(World& world, Input& in, Step* step, Check checkStep)
{
    const int32_t slot = world.manager.regist(step, -1);
    for (int frame = 0; frame < kFRAMES; ++frame) {
        world.frame(in.byte());
        if (!world.manager.get(slot))
            return true;
        checkStep(*step);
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

    amOsinfoConfig os{};
    amOsinfoDefaultConfig(&os);
    os.property[0].result = int(int8_t(in.byte())) % 4 - 2; // -2 .. 1
    os.property[0].repeat = in.byte();
    os.property[1].result = int(int8_t(in.byte())) % 4 - 2;
    os.property[1].repeat = in.byte();
    os.propertySteps = 2;
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i)
        address = address << 8 | in.byte();
    const uint8_t maskBits = in.byte() % 33;
    const uint32_t mask = maskBits == 0 ? 0 : ~0u << (32 - maskBits);
    os.reported.address = address;
    os.reported.mask = mask;
    os.reported.gateway = (address & 0xFFFFFF00u) | in.byte();
    os.reported.dns[0] = (address & 0xFFFFFF00u) | in.byte();
    os.reported.flags = in.byte() & 1u;
    amOsinfoConfigure(&os);

    FuzzCard& card = world->card;
    card.polls = in.byte() % 16;
    const uint8_t cardFlags = in.byte();
    card.unitEnabled = cardFlags & 1u;
    card.accept = (cardFlags >> 1) & 1;
    for (int& answer : card.answers)
        answer = int(int8_t(in.byte())) % 2; // -1, 0 or 1
    card.index = 0;
    sBookKeepingRecord record{};
    cBookKeeping* bookKeeping = world->machine.getBookKeeping();
    bookKeeping->attach(nullptr, &world->machine.getMutex());
    if (bookKeeping->copyRecord(record)) {
        record.rollerCountdown = (cardFlags & 4u) ? 0 : 200;
        record.stockerCountdown = (cardFlags & 8u) ? 0 : 200;
        bookKeeping->attach(&record, &world->machine.getMutex());
    }
    world->db.result = in.byte() % 2 ? 4 : 0;
    for (long& value : world->db.reply)
        value = long(int8_t(in.byte()));
    world->machine._config._bStoreUseServerMonitor = (cardFlags & 16u) != 0;
    world->monitor.bStoreNotConfirmed = true;

    run(*world, in, new seqInitCard, [](const seqInitCard& step) {
        check(step.state >= seqInitCard::Initialize && step.state <= seqInitCard::Exit);
        check(step.stateCount >= 0 && step.stateCount <= 3);
    });
    const bool networkEnded = run(*world, in, new seqInitNetwork, [](const seqInitNetwork& step) {
        check(isNetworkState(step.state));
        check(isNetworkCode(step.errorCode));
        check(step.dhcpRetries >= 0 && step.dhcpRetries <= seqInitNetwork::kDHCP_RETRIES);
    });
    if (!networkEnded)
        return 0;
    // The configuration step: applied only from a good reply marked -1 in its fifth value.
    world->machine._netConfig.setDefaultSetting();
    world->monitor.setLinkUp(true);
    auto* config = new seqInitNetConfig;
    int32_t applied = -1;
    run(*world, in, config, [&applied](const seqInitNetConfig& step) { applied = step.applied; });
    const bool valid = world->db.result == 0 && world->db.reply[4] == -1;
    check(applied != 1 || valid);
    return 0;
}
