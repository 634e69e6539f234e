/*
 * Runs both ends of a live cast on the real clock and prints what each end does, one line per
 * event. On the racing side, frame waits for the pairing, makes a bench race, steps it by the
 * measured time, prints the packet of the state just reached and at last exits the race. On the
 * idle side, frame advances the global timer, runs the sequence manager once, then reads the
 * current loop and live race through two global pointers that those objects set and clear
 * themselves. State lines are printed on a change, so each side keeps the values it last showed.
 */
#include "tests/net/cabinet_harness/LiveCast.h"

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cActor.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/RaceLiveCast.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraInterface.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqMavoLogo.h"
#include "seq/replay/seqLiveRace.h"
#include "tests/course/CourseRecords.h"
#include "tests/race/frame/RaceHarness.h"

namespace cabinet_live {
namespace {

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    // Flushed after each line, because stdout to a pipe is block buffered and a parsing process
    // would otherwise get the lines late.
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

int64_t steadyMs()
{
    // The steady clock never goes back, so differences between two readings cannot be negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Both cabinets make the same course database: a straight road of 2000 points 2 m apart, long
// enough that neither car reaches its first checkpoint's time limit while the test runs.
constexpr int kROAD_POINTS = 2000;
const std::vector<float> kCHECKPOINTS = {10.0f, 500.0f, 1000.0f, 1500.0f};
// The racing cars' speeds: 30 and 24 m/s.
constexpr float kPOINTS_PER_MS[2] = {0.015f, 0.012f};

} // namespace

// ---------------------------------------------------------------------------------------------
// The racing cabinet.

struct RaceCaster::Impl
{
    explicit Impl(int32_t ms) : castMs(ms) {}

    // Declared before the rig, so it is destroyed after it.
    race_harness::Sound sound;
    std::unique_ptr<race_harness::Rig> rig;
    int32_t castMs;
    int64_t lastFrame = 0;
    // Negative until casting is first seen; then the steady time of that pass.
    int64_t castSince = -1;
    bool done = false;
};

RaceCaster::RaceCaster(int32_t castMs) : impl(std::make_unique<Impl>(castMs)) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
RaceCaster::~RaceCaster() = default;

void RaceCaster::frame(cStoreMonitor& monitor, const cNetStatMonitor& status)
{
    Impl& s = *impl;
    if (s.done)
        return;
    const int64_t now = steadyMs();
    if (!s.rig) {
        // The description goes to the pair at the race's ready: only once paired.
        if (monitor.nLinkState.load() != cStoreMonitor::LINK_LINKED)
            return;
        race_harness::Options o;
        o.cars = 2;
        o.points = kROAD_POINTS;
        o.checkpoints = kCHECKPOINTS;
        // Starting steps for a frame of 16 ms, 0.24 and 0.192 points; later passes replace them
        // with steps for the measured time.
        o.steps[0] = kPOINTS_PER_MS[0] * 16.0f;
        o.steps[1] = kPOINTS_PER_MS[1] * 16.0f;
        s.rig = std::make_unique<race_harness::Rig>(o);
        if (s.rig->race == nullptr) {
            say("race not made\n");
            // Latched, so that later passes return at once instead of trying to make the race
            // again.
            s.done = true;
            return;
        }
        say("race ready cars %d course %08x\n", int(s.rig->race->getActorCount()),
            race_ctx::courseCode(*s.rig->race));
        s.rig->ready();
        // This time was read before the rig was made, so the next pass's elapsed time includes the
        // making, up to the limit of 100 ms.
        s.lastFrame = now;
        return;
    }
    // The bench's clocks step by the real time since the last frame: the viewer's clock runs on
    // the real time too.
    const int64_t elapsed = now - s.lastFrame;
    s.lastFrame = now;
    // Held to 1 to 100 ms: two passes within one millisecond still step by 1, and a stall of 250
    // ms steps by 100. The other 150 ms are dropped, since lastFrame has already moved on.
    const uint32_t ms = uint32_t(elapsed < 1 ? 1 : elapsed > 100 ? 100 : elapsed);
    // Steps in proportion to the frame's time: the cars keep 30 and 24 m/s of race time
    // whatever the frames' pace (path points are 2 m apart).
    s.rig->program(0).step = kPOINTS_PER_MS[0] * float(ms);
    s.rig->program(1).step = kPOINTS_PER_MS[1] * float(ms);
    // Runs after both steps are set, so that cars and clocks move by the same time: for 20 ms the
    // first car goes 0.3 points, or 0.6 m.
    s.rig->frame(ms);
    cRace& race = *s.rig->race;
    // What the frame's update sent (the race sends only while casting and with the network up).
    if (monitor.nLiveCastRole.load() == cStoreMonitor::LIVECAST_CASTER && status.isLinkUp()
        && race.getState() >= cRace::RACE_STATE_READY) {
        uint8_t packet[race_live::kPACKET_BYTES];
        // The packet is written again from the race's present state, then read back through the
        // block reader, so the printed positions are those a reader of the packet gets.
        race_live::writePacket(race, packet);
        pktVehicleTolva cars[2];
        const bool read = readLiveCastBlock(packet, race_live::kPACKET_BYTES, 0, &cars[0])
                          && readLiveCastBlock(packet, race_live::kPACKET_BYTES, 1, &cars[1]);
        // Nine significant digits let a float be recovered exactly from the text, so positions can
        // be compared for equality.
        say("sent %d %.9g %.9g %d %d%s\n", nuvo::loadLE<int32_t>(packet + 16),
            double(cars[0].position[0]), double(cars[1].position[0]),
            nuvo::loadLE<int32_t>(packet + 144), nuvo::loadLE<int32_t>(packet + 148),
            read ? "" : " unreadable");
    }
    // Set once: a later drop of the casting flag neither clears nor restarts the count. With
    // casting seen at 5000 and castMs 3000, the race is left on the first pass at or after 8000.
    if (monitor.bLiveCasting.load() && s.castSince < 0)
        s.castSince = now;
    if (s.castSince >= 0 && now - s.castSince >= s.castMs) {
        // Leaving the race mid-way: its exit tells the pair the end.
        say("race exit %d\n", int(race.getActorClock()));
        // The exit must come before the reset, because race refers to an object the rig holds.
        // After that, done keeps the next pass from making a second race.
        race.exit();
        s.rig.reset();
        s.done = true;
    }
}

// ---------------------------------------------------------------------------------------------
// The idle cabinet.

namespace {

class ObservedLoop;
class ObservedLive;
// Not owning: the constructors set these and the destructors clear them, so the viewer can look at
// sequences whose lifetime it does not control.
ObservedLoop* g_loop = nullptr;
ObservedLive* g_live = nullptr;

class ObservedLoop : public seqAdvertise
{
public:
    ObservedLoop() { g_loop = this; }
    ~ObservedLoop() override
    {
        // Cleared only if it still points here, since a new loop may be constructed before the old
        // one is destroyed.
        if (g_loop == this)
            g_loop = nullptr;
    }
    void childTerminationHandler(long slot, long childResult) override
    {
        say("loop child ended %ld\n", childResult);
        seqAdvertise::childTerminationHandler(slot, childResult);
    }
};

class ObservedLive : public seqLiveRace
{
public:
    ObservedLive() { g_live = this; }
    ~ObservedLive() override
    {
        if (g_live == this)
            g_live = nullptr;
    }
    // Has the plain function form that s_makeLiveRace takes, so the loop creates the observed
    // class without knowing it.
    static cSequence* make() { return new ObservedLive; }
};

// The start-up sequence's part: a new loop whenever one ends.
class Root : public cSequence
{
public:
    void onCreate(void*) override { startLoop(); }
    void childTerminationHandler(long, long childResult) override
    {
        say("loop ended %ld\n", childResult);
        startLoop();
    }
    void makeName() override { setName("HarnessRoot"); }

private:
    // Registered under this sequence's own slot, which makes the root the parent that is told when
    // the loop ends.
    void startLoop() { cSequenceManager::_pInstance->regist(new ObservedLoop, slot); }
};

} // namespace

struct LiveViewer::Impl
{
    Impl()
    {
        installRaceFrame();
        db.add("RACE", course_records::straight(kROAD_POINTS), kCHECKPOINTS);
        // The global instances are set before the root is registered, because its startLoop goes
        // through the manager's pointer.
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        start = steadyMs();
        cTimer::advanceFrame(kCLOCK_BASE);
        cCameraInterface::_pInstance = &cameras;
        cameras.attachMainChannel();
        // Not the first boot: the loop starts at the maker's logo.
        if (std::FILE* marker = std::fopen("warning", "wb"))
            std::fclose(marker);
        seqAdvertise::setMarkerPath("warning");
        seqMavoLogo::_rankingUpdateFlag = 1;
        seqAdvertise::s_makeLiveRace = &ObservedLive::make;
        rootSlot = manager.regist(new Root, -1);
    }
    ~Impl()
    {
        // The sequences are ended while the manager, timer and cameras are still reachable through
        // their global pointers; these are cleared afterwards, and the members themselves go last.
        if (rootSlot >= 0) {
            manager.forceTerminate(rootSlot);
            manager.killSequence(rootSlot);
        }
        seqAdvertise::s_makeLiveRace = nullptr;
        cCameraInterface::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        uninstallRaceFrame();
    }

    static constexpr uint32_t kCLOCK_BASE = 100000;

    course_records::TestCourseDB db;
    cSequenceManager manager;
    cTimer timer;
    cCameraInterface cameras;
    int32_t rootSlot = -1;
    int64_t start = 0;
    // INT_MIN stands for nothing shown yet, so the first state differs and gets printed.
    int32_t loopShown = INT_MIN;
    bool signalled = false;
    // Compared as an address and never dereferenced, as the live race it named may be gone.
    const void* described = nullptr;
    int32_t liveState = INT_MIN;
    int32_t followed[2] = {INT_MIN, INT_MIN};
};

LiveViewer::LiveViewer() : impl(std::make_unique<Impl>()) {}
LiveViewer::~LiveViewer() = default;

void LiveViewer::frame()
{
    Impl& s = *impl;
    // The timer follows real time from the base: 2500 ms after the start it is set to 102500,
    // before the sequences run.
    cTimer::advanceFrame(uint32_t(Impl::kCLOCK_BASE + uint64_t(steadyMs() - s.start)));
    s.manager.routine(false);
    if (g_loop != nullptr) {
        if (g_loop->shown != s.loopShown)
            say("loop state %d\n", s.loopShown = g_loop->shown);
        if (g_loop->liveSignalled && !s.signalled)
            say("loop signalled live\n");
        // Following the flag both ways prints its rise once and lets a later loop's signal be
        // printed again.
        s.signalled = g_loop->liveSignalled;
    }
    // Read after the manager's routine, which may have created or destroyed the live race in this
    // pass.
    seqLiveRace* live = g_live;
    if (live == nullptr) {
        // Forgotten here so that the next live race prints its first state even if it equals the
        // last one shown.
        s.liveState = INT_MIN;
        return;
    }
    if (live != s.described) {
        s.described = live;
        say("live description cars %d course %08x paired %d\n", int(live->carCount()),
            unsigned(live->info.courseCode), int(live->pairedSlot()));
    }
    if (live->state != s.liveState)
        say("live state %d\n", s.liveState = live->state);
    if (live->state != seqLiveRace::STATE_RACE || live->race == nullptr)
        return;
    // The newest packet each live car took, and the pose this frame shows.
    const int n = cStreamCar::kHISTORY - 1;
    const cLiveNetCar* first = live->cars[0];
    const cLiveNetCar* second = live->cars[1];
    if (first == nullptr || second == nullptr || first->consumedFrames == 0
        || second->consumedFrames == 0)
        return;
    // One car with a new packet is enough: from 100 and 100, times of 116 and 100 print a line,
    // while an unchanged pair prints none.
    if (first->timeHist[n] == s.followed[0] && second->timeHist[n] == s.followed[1])
        return;
    s.followed[0] = first->timeHist[n];
    s.followed[1] = second->timeHist[n];
    const cActor* a = live->race->getActor(0);
    const cActor* b = live->race->getActor(1);
    if (a == nullptr || b == nullptr)
        return;
    say("follow %d %.9g %d %.9g shown %.9g %.9g cond %d %d\n", int(first->timeHist[n]),
        double(first->posHist[n][0]), int(second->timeHist[n]), double(second->posHist[n][0]),
        double(a->carState.position.x), double(b->carState.position.x), int(a->condition),
        int(b->condition));
}

} // namespace cabinet_live
