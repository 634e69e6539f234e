// One cabinet's network side as a process of its own, for the shop tests: the settings file, the
// machine services, the job queue, the sockets, the network status monitor and the in-shop
// monitor, a session with a generated player record, and a root that is in attract or in a
// session. It prints each change of the monitor's words it samples, each change of the live-cast
// words a received record makes and, when asked, runs an in-shop matching the way the versus
// sequences do and a live-cast request, printing what they give.
//
//   cabinet_harness --settings FILE --name NAME [--attract] [--match] [--livecast]
//                   [--match-port N] [--pair-link A.B.C.D] [--race-live MS | --live-view]
//   cabinet_harness --settings FILE --name NAME --online TCP SEND RECV --keys FILE
//                   [--place N] [--region N]
//
// --pair-link runs the monitor of two cabinets linked directly, the destination its partner.
// --race-live races once paired, cast to the pair, and leaves the race MS after the viewer's
// start; --live-view runs the attract loop with the live race (LiveCast.h). Both print each
// live-cast control code their monitor sends or receives.
// --online runs an online matching against the match server on 127.0.0.1 at those ports (the
// fixed-port flag off, so the seat gives the receive port), then exchanges a trace and a car-state
// packet with the opponent (received by the opponent receiver's watcher), and prints what each
// step gave.
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/base/cSettingFile.h"
#include "app/cJobThread.h"
#include "cabinet/cSystem.h"
#include "car/cUDPVehicleWatcher.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/spec/cCarDBLink.h"
#include "net/cHostEntry.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cQuarnetWrapper.h"
#include "net/cUDPClient.h"
#include "net/cUDPMatchWatchers.h"
#include "net/cNetStatMonitor.h"
#include "net/cSocket.h"
#include "net/cStoreMatch.h"
#include "net/cStorePairLinkMonitor.h"
#include "net/cStoreServerMonitor.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "tests/net/RivalRecordDB.h"
#include "tests/net/cabinet_harness/LiveCast.h"

namespace {

bool g_attract = false;
bool attract()
{
    return g_attract;
}

bool anyCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if (flags != nullptr)
        *flags = 0;
    if (enabled != nullptr)
        *enabled = true;
    return carId != cCarSpec::kEMPTY_CAR;
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// The versus sequence's calls, one step per frame; true once the matching ended.
struct Versus
{
    cMatchInterfaceStoreNet match;
    int32_t lastProgress = -2;
    bool entered = false, asked = false, selectReady = false, courseSent = false,
         startReady = false;
    int32_t start = -1;

    bool frame(cStoreServerMonitor& monitor)
    {
        if (!entered) {
            match.initialize();
            entered = match.entry() == 1;
            if (!entered)
                return false;
        }
        const int32_t progress = match.getProgress();
        if (progress != lastProgress) {
            lastProgress = progress;
            say("progress %d\n", progress);
        }
        if (progress >= cMatchInterface::WAIT_REQ_OPPONENT && !asked)
            asked = match.requestOpponentInfo() == 1;
        if (progress == cMatchInterface::WAIT_COURSE_SELECT_READY && !selectReady) {
            match.sendCourseSelectReady();
            selectReady = true;
        }
        if (progress == cMatchInterface::WAIT_COURSE_SELECTED && !courseSent
            && monitor.isPrimarySeat()) {
            match.sendCourseNumber(0x02, true);
            courseSent = true;
        }
        if (progress == cMatchInterface::WAIT_RESOURCE_LOAD_READY && !startReady) {
            say("course %08x boost %d latency %d\n", match.getCourseNumber(),
                match.isBoostEnable() ? 1 : 0,
                match.pClient != nullptr ? match.pClient->nMinLatency.load() : -1);
            match.sendRaceStartReady();
            startReady = true;
        }
        if (startReady && start <= 0) {
            start = match.getStartTime();
            if (start > 0)
                say("start %d\n", start);
        }
        if (progress == cMatchInterface::MATCH_FINISHED
            || progress == cMatchInterface::MATCH_ERROR) {
            const cGameSession* session = cGameSession::_pInstance;
            const cPlayerData& other = static_cast<cPlayer*>(session->getOpponent())->data;
            bool inGarage = false;
            for (const cCarSpec& car : other.garage.cars)
                inGarage = inGarage || (car.carId == 0x0307 || car.carId == 0x0105);
            say("result %d opponent %s count %d pointers %d garage %d\n", match.getResult(),
                other.name, other.storyRounds,
                other.avatarTexture == nullptr && other.avatarPrintImage == nullptr ? 0 : 1,
                inGarage ? 1 : 0);
            if (monitor.pMatchServer != nullptr && monitor.pMatchServer->nSentStartTime.load() != 0)
                say("server ready %u start %u\n", monitor.pMatchServer->nSecondReadyClock.load(),
                    monitor.pMatchServer->nSentStartTime.load());
            return true;
        }
        return false;
    }
};

// A versus car-state packet of a player: its bytes depend on the player id only, so that the
// opponent can tell what it should have received.
// A car-state frame whose fields both cabinets derive from the sender's player id.
void carStatePacket(uint32_t playerId, uint8_t out[112])
{
    pktVehicleTolva p;
    p.raceTime = int32_t(playerId & 0xFFFFF);
    p.flags = playerId;
    p.steerAngle = float(playerId & 0xFF) / 512.0f;
    for (int i = 0; i < 3; ++i) {
        p.position[i] = float((playerId >> (8 * i)) & 0xFFF) - 1000.0f;
        p.angles[i] = float(i + 1) / 8.0f;
    }
    p.accel = uint8_t(playerId);
    p.brake = uint8_t(playerId >> 8);
    p.mark = pktVehicleTolva::kPREDICTION_MARK;
    p.prediction = Yosoku{float(playerId & 0x3FF) + 1.0f, 2.0f, 0.5f, -0.5f, 0, int32_t(playerId & 0xFFFF)};
    p.difference = -float(playerId & 0xF);
    writeVehicleTolva(p, out);
}

// The online matching, then one trace and one car-state packet each way. 0 when all of it went.
int runOnline(cGameSession& session, uint32_t playerId)
{
    cMatchInterfaceQuarnet match;
    session.setMatchInterface(&match);
    if (match.initialize() != 1 || match.entry() != 1) {
        say("online not started\n");
        return 1;
    }
    int32_t last = -2, start = -1;
    bool asked = false, ready = false, course = false, loaded = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const int32_t progress = match.getProgress();
        if (progress != last)
            say("progress %d\n", last = progress);
        if (progress == cMatchInterface::WAIT_REQ_OPPONENT && !asked)
            asked = match.requestOpponentInfo() == 1;
        if (progress == cMatchInterface::WAIT_COURSE_SELECT_READY && !ready) {
            match.sendCourseSelectReady();
            ready = true;
        }
        if (progress == cMatchInterface::WAIT_COURSE_SELECTED && !course
            && match.opponent.ownIndex == 0) {
            match.sendCourseNumber(0x0203, true);
            course = true;
        }
        if (progress == cMatchInterface::WAIT_RESOURCE_LOAD_READY && !loaded) {
            match.sendRaceStartReady();
            loaded = true;
        }
        if (loaded && start <= 0)
            start = match.getStartTime();
        if (progress == cMatchInterface::MATCH_FINISHED || progress == cMatchInterface::MATCH_ERROR)
            break;
        if (std::chrono::steady_clock::now() > until) {
            say("timed out at %d\n", progress);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const cMatchInterface::sOpponent& o = match.opponent;
    char key[33] = {};
    for (int i = 0; i < 16; ++i)
        std::snprintf(key + 2 * i, 3, "%02x", o.udpKey[i]);
    const cSystem* machine = cSystem::_pInstance;
    say("result %d course %08x boost %d start %d\n", match.getResult(), match.getCourseNumber(),
        match.isBoostEnable() ? 1 : 0, start);
    say("opponent %08x place %u region %u own %d key %s shop %s\n", uint32_t(o.firstWord),
        unsigned(o.placeId), unsigned(o.region), o.ownIndex, key, o.shopName);
    say("tuning %d %d %d %d\n", machine->_acTuning[0], machine->_acTuning[1],
        machine->_acTuning[2], machine->_acTuning[3]);
    say("offer_ok %u %u %u probes %u replies %u\n", match.nOfferRtt.load(),
        match.nOfferLoss.load(), match.nOfferRegistration.load(), match.nTestProbes.load(),
        match.nTestReplies.load());
    cUDPClient* client = cUDPClient::_pInstance;
    say("offset %d minrtt %d\n", client != nullptr ? client->nTimeBase.load() : 0,
        match.nPingMinRtt.load());
    if (match.getResult() != cMatchInterfaceQuarnet::RESULT_OK || client == nullptr)
        return 1;

    // One trace and one car-state packet each way, enciphered; both sides keep answering for a
    // while after their own exchange is done, so that the other finishes too. The car-state
    // packets go to the opponent receiver's watcher on the id the opponent's packets carry.
    cUDPTraceWatcher trace;
    cUDPVecicleTolvaWatcher cars(match.pUdp != nullptr ? match.pUdp->nPeerId.load() : 0);
    client->addWatcher(&trace);
    client->addWatcher(&cars);
    uint8_t expected[112];
    carStatePacket(uint32_t(o.firstWord), expected);
    bool traceBack = false, carEqual = false, carEnciphered = false;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    auto doneAt = std::chrono::steady_clock::time_point::max();
    while (std::chrono::steady_clock::now() < stop
           && std::chrono::steady_clock::now() < doneAt) {
        trace.send();
        uint8_t packet[112];
        carStatePacket(playerId, packet);
        if (match.encodePacket(packet) == 112) {
            const cHostEntry peer = client->getPeerHost();
            client->send(packet, 112, &peer);
        }
        uint8_t got[112];
        while (trace.getData(got))
            traceBack = traceBack
                        || nuvo::loadLE<uint32_t>(got + sTracePacket::kECHO_TIME)
                               != sTracePacket::kNONE;
        while (cars.getData(got)) {
            carEnciphered = std::memcmp(got + 16, expected + 16, 96) != 0;
            match.decodePacket(got, 112);
            carEqual = carEqual || (carEnciphered && std::memcmp(got + 16, expected + 16, 96) == 0);
        }
        if (traceBack && carEqual && doneAt == std::chrono::steady_clock::time_point::max())
            doneAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    say("exchange trace %d car %d\n", traceBack ? 1 : 0, carEqual ? 1 : 0);
    if (cars.droppedCount.load() != 0)
        say("car-state packets refused %d of %d\n", cars.droppedCount.load(),
            cars.receivedCount.load());
    client->removeWatcher(&trace);
    client->removeWatcher(&cars);
    session.setMatchInterface(nullptr);
    match.cleanup();
    return traceBack && carEqual ? 0 : 1;
}

// Prints the change of the live-cast words that a received record makes, as it is handled. The
// loop's samples cannot stand in for it: a viewer's monitor drains its socket once a pass, so a
// start and an end that arrive within one of its cycles leave no sampled state between them.
template <class Monitor>
class Watched : public Monitor
{
public:
    void processPacket(const cHostEntry& sender, const void* data, long length) override
    {
        // Before it is handled, so that the line comes before anything it causes.
        sHostStatus record;
        if (data != nullptr && length == sHostStatus::kBYTES) {
            std::memcpy(&record, data, sizeof record);
            if (record.nType == HOST_STATUS_LIVECAST_CTRL)
                say("cast control received %u\n", unsigned(record.nValue));
        }
        int32_t before[3], after[3];
        {
            std::lock_guard<std::recursive_mutex> lock(this->_mutex);
            castWords(before);
            Monitor::processPacket(sender, data, length);
            castWords(after);
        }
        if (std::memcmp(before, after, sizeof before) != 0)
            say("cast role %d received %d casting %d\n", after[0], after[1], after[2]);
    }
    void sendLiveCastingCtrl(CMD_LIVECAST_CTRL code) override
    {
        say("cast control sent %u\n", unsigned(code));
        Monitor::sendLiveCastingCtrl(code);
    }

private:
    void castWords(int32_t* words) const
    {
        words[0] = this->nLiveCastRole.load();
        words[1] = this->bLiveInfoReceived.load() ? 1 : 0;
        words[2] = this->bLiveCasting.load() ? 1 : 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const char* settingsPath = nullptr;
    const char* name = "Driver";
    bool match = false, livecast = false;
    int matchPort = 12222;
    const char* pairLink = nullptr;
    bool online = false;
    int onlinePorts[3] = {0, 0, 0};
    const char* keysPath = "";
    int place = 0xF000, region = 12;
    int raceLiveMs = -1;
    bool liveView = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc)
            settingsPath = argv[++i];
        else if (arg == "--name" && i + 1 < argc)
            name = argv[++i];
        else if (arg == "--match-port" && i + 1 < argc)
            matchPort = std::atoi(argv[++i]);
        else if (arg == "--pair-link" && i + 1 < argc)
            pairLink = argv[++i];
        else if (arg == "--attract")
            g_attract = true;
        else if (arg == "--match")
            match = true;
        else if (arg == "--livecast")
            livecast = true;
        else if (arg == "--race-live" && i + 1 < argc)
            raceLiveMs = std::atoi(argv[++i]);
        else if (arg == "--live-view")
            liveView = true;
        else if (arg == "--online" && i + 3 < argc) {
            online = true;
            for (int k = 0; k < 3; ++k)
                onlinePorts[k] = std::atoi(argv[++i]);
        } else if (arg == "--keys" && i + 1 < argc)
            keysPath = argv[++i];
        else if (arg == "--place" && i + 1 < argc)
            place = std::atoi(argv[++i]);
        else if (arg == "--region" && i + 1 < argc)
            region = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "cabinet_harness: bad argument %s\n", arg.c_str());
            return 2;
        }
    }
    cSettingFile settings;
    if (settingsPath == nullptr || !settings.load(settingsPath)) {
        std::fprintf(stderr, "cabinet_harness: no settings file\n");
        return 2;
    }
    cSystem machine;
    cSystem::_pInstance = &machine;
    machine.initialize(&settings);
    // A fresh operator record in this folder would make the cabinet stand-alone: the file's seat
    // is the one under test.
    if (const char* seat = settings.getValue("Assignments", "SEAT_NUMBER"))
        machine._config.apply("Assignments", "SEAT_NUMBER", seat);
    // The live cast's settings are the file's defaults (casting and showing the pair's race on).
    if (liveView)
        g_attract = true;
    cCarDBLink::findCar = &anyCar;
    g_storeMonitorHooks.isAttract = &attract;
    cJobThread queue;
    queue.initialize(4);
    cJobThread::_pInstance = &queue;
    cSocket::initialize();

    cGameSession session;
    cGameSession::_pInstance = &session;
    session.initialize();
    cPlayerData& own = session.getPlayer()->data;
    std::snprintf(own.name, sizeof own.name, "%s", name);
    own.userId = uint32_t(std::strlen(name)) * 0x01010101u;
    own.storyRounds = 250; // beyond what the entry carries
    own.garage.init();
    own.garage.cars[0].init();
    own.garage.cars[0].carId = name[0] == 'A' ? 0x0105 : 0x0307;
    own.garage.carCount = 1;
    own.garage.currentCar = 0;
    session.setOpponent(new cPlayer);

    if (online) {
        for (auto& host : machine._config._aszMatchServerAddr)
            std::snprintf(host, sizeof host, "%s", "127.0.0.1");
        machine._config._usMatchServerPortTcp = uint16_t(onlinePorts[0]);
        machine._config._usMatchServerPortUdpSend = uint16_t(onlinePorts[1]);
        machine._config._usMatchServerPortUdpRecv = uint16_t(onlinePorts[2]);
        std::snprintf(machine._config._szServerKeyFile, sizeof machine._config._szServerKeyFile,
                      "%s", keysPath);
        // Two cabinets on one machine: each seat its own receive port.
        machine._ucFixedPort = 0;
        cQuarnetWrapper wrapper;
        netservice::StoreInfo shop;
        std::snprintf(shop.shopName, sizeof shop.shopName, "Shop of %s", name);
        shop.placeId = place;
        shop.region = region;
        wrapper.setStoreInfo(shop);
        cQuarnetWrapper::_pInstance = &wrapper;
        // The opponent's record, at once: the server's record jobs are not part of this test.
        nettest::RivalRecordDB records;
        cPlayerDB::_pInstance = &records;
        say("started online seat %d\n", machine.getSeatNumber());
        const int status = runOnline(session, own.userId);
        cPlayerDB::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        say("done %d\n", status);
        return status;
    }

    cNetStatMonitor status;
    cNetStatMonitor::_pInstance = &status;
    status.initialize();
    std::unique_ptr<cStoreServerMonitor> owned;
    if (pairLink != nullptr) {
        auto direct = std::make_unique<Watched<cStorePairLinkMonitor>>();
        cHostEntry partner;
        if (partner.determine(pairLink, machine._config._usStoreNetmonitorPort)
            != cHostEntry::kOK) {
            std::fprintf(stderr, "cabinet_harness: bad partner %s\n", pairLink);
            return 2;
        }
        direct->destination = partner;
        owned = std::move(direct);
    } else {
        owned = std::make_unique<Watched<cStoreServerMonitor>>();
    }
    cStoreServerMonitor& monitor = *owned;
    monitor.usMatchPort = uint16_t(matchPort);
    cStoreMonitor::_pInstance = &monitor;
    const bool started = pairLink != nullptr || machine._config._bStoreUseServerMonitor
                             ? monitor.initialize() == 1
                             : false;
    if (!started)
        say("monitor not started\n");
    say("started seat %u group %c\n", unsigned(monitor.ownHost.ucSeat), monitor.ownHost.cGroup);

    // The live race makes a session of its own and deletes it at its end.
    if (liveView)
        cGameSession::_pInstance = nullptr;
    std::unique_ptr<cabinet_live::RaceCaster> caster;
    if (raceLiveMs >= 0)
        caster = std::make_unique<cabinet_live::RaceCaster>(raceLiveMs);
    std::unique_ptr<cabinet_live::LiveViewer> viewer;
    if (liveView)
        viewer = std::make_unique<cabinet_live::LiveViewer>();

    Versus versus;
    versus.match.usServerPort = uint16_t(matchPort);
    bool matchDone = false, castRequested = false;
    int32_t last[6] = {-1, -1, -1, -1, -1, -1};
    for (;;) {
        status.execute();
        (void)started;
        const int32_t now[6] = {monitor.nState.load(),
                                monitor.nLinkState.load(),
                                monitor.nResult.load(),
                                monitor.nLiveCastRole.load(),
                                monitor.bLiveInfoReceived.load() ? 1 : 0,
                                monitor.bLiveCasting.load() ? 1 : 0};
        if (std::memcmp(now, last, sizeof now) != 0) {
            std::memcpy(last, now, sizeof now);
            say("state %d link %d result %d role %d received %d casting %d primary %d\n", now[0],
                now[1], now[2], now[3], now[4], now[5], monitor.isPrimarySeat() ? 1 : 0);
        }
        const bool linked = monitor.nLinkState.load() == cStoreMonitor::LINK_LINKED;
        if (match && linked && !matchDone)
            matchDone = versus.frame(monitor);
        if (livecast && linked && !castRequested) {
            cNetLiveRaceInfo info;
            info.clear();
            info.sessionMode = 2;
            info.participants = 1;
            info.courseCode = 0x02;
            info.chara[0].set(session.getPlayer());
            monitor.requestLiveCasting(info);
            castRequested = true;
            say("livecast requested\n");
        }
        // The caster's race is over once the matching ended.
        if (castRequested && matchDone
            && monitor.nLiveCastRole.load() == cStoreMonitor::LIVECAST_CASTER
            && monitor.bLiveCasting.load())
            monitor.sendLiveCastingCtrl(LIVECAST_END);
        // A viewer that accepted says it is ready, as the live race does.
        if (!liveView && monitor.nLiveCastRole.load() == cStoreMonitor::LIVECAST_VIEWER
            && monitor.bLiveInfoReceived.load())
            monitor.sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
        if (caster)
            caster->frame(monitor, status);
        if (viewer)
            viewer->frame();
        // A frame of the game's pace while a race or the loop runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(caster || viewer ? 16 : 20));
    }
}
