// One cabinet's network side as a process of its own, for the shop tests: the settings file, the
// machine services, the job queue, the sockets, the network status monitor and the in-shop
// monitor, a session with a generated player record, and a root that is in attract or in a
// session. It prints each change of the monitor's words it samples, each change of the live-cast
// words a received record makes and, when asked, runs an in-shop matching the way the versus
// sequences do and a live-cast request, printing what they give.
//
//   cabinet_harness --settings FILE --name NAME [--attract] [--match] [--livecast]
//                   [--match-port N] [--pair-link A.B.C.D]
//
// --pair-link runs the monitor of two cabinets linked directly, the destination its partner.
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
#include "carmodel/spec/cCarDBLink.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cNetStatMonitor.h"
#include "net/cSocket.h"
#include "net/cStoreMatch.h"
#include "net/cStorePairLinkMonitor.h"
#include "net/cStoreServerMonitor.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"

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

// Prints the change of the live-cast words that a received record makes, as it is handled. The
// loop's samples cannot stand in for it: a viewer's monitor drains its socket once a pass, so a
// start and an end that arrive within one of its cycles leave no sampled state between them.
template <class Monitor>
class Watched : public Monitor
{
public:
    void processPacket(const cHostEntry& sender, const void* data, long length) override
    {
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
        if (monitor.nLiveCastRole.load() == cStoreMonitor::LIVECAST_VIEWER
            && monitor.bLiveInfoReceived.load())
            monitor.sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
