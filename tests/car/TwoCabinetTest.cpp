// Two processes race as two cabinets over loopback UDP. Each runs the harness race on the
// generated circuit with its own physics car as versus sender and the other's car as a network
// car (in-shop versus) or an opponent receiver (the online form: the online match interface with
// the match's two ids and key enciphers each packet sent and the watcher judges it deciphered),
// its client bound to port 0 of 127.0.0.1, the two port numbers exchanged by pipe. Both step one race
// clock from a shared monotonic start, named once both have their watchers registered, 60 frames
// a second; before a frame that needs the other's previous packet, a cabinet waits until it has
// been received, so that the comparison does not depend on how the machine schedules the two
// processes. At the end each sends its own car's trace to the other, and each judges how it
// showed the other's car.
#include "app/cRingQueueBuffer.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cNetTolvaCarSender.h"
#include "car/cNetworkCar.h"
#include "car/cUDPVehicleWatcher.h"
#include "tests/car/CarHarness.h"
#include "tests/car/NetCarSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace two_cabinet_test {
namespace {

using namespace car_harness;
using namespace net_car_support;

// In-shop frames; online the cars need longer to outrun the receiver's least pace, then the
// sender goes quiet.
constexpr int kFRAMES = 90;
constexpr int kONLINE_FRAMES = 260;
constexpr int kSETTLED_FRAME = 180; // the car faster than the receiver's least pace by then
constexpr int kSTOP_FRAME = 220;

struct Row
{
    float own[3];
    float ownPath; // the own car's guide-path position
    float shown[3];
    float shownPath;  // the receiver's path position (0 for a network car)
    int32_t newest;   // race time of the newest frame the network car consumed
    int32_t raceTime; // this frame's
    int32_t stale;    // the receiver's stale frames
    float pace;
};

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// One cabinet: seat 0 or 1, its own car in the slot of its seat. Writes its port and, after the
// race, its trace to `out`; reads the other's from `in`. The judgement of how it showed the other
// car, "" when sound.
std::string cabinet(int seat, cGameSession::SESSION_MODE mode, int in, int out)
{
    const bool online = mode == cGameSession::SESSION_MODE_ONLINE_BATTLE;
    Session session(seat, true, mode);
    const int own = seat, other = 1 - seat;
    const uint32_t matchIds[2] = {0x2C41D907u, 0x6E0B5A13u};
    std::unique_ptr<OnlineMatch> match;
    if (online)
        match = std::make_unique<OnlineMatch>(session, matchIds[own], matchIds[other]);
    Client client(true);
    if (client.created != 1)
        return "client not created";
    const uint32_t otherId = online ? matchIds[other] : uint32_t(other);
    std::vector<Rig::ProgramFactory> programs(2);
    programs[size_t(own)] = [](cCharacter* driver, cCharacter*) -> cCarProgram* {
        return new cNetTolvaCarSender(driver);
    };
    programs[size_t(other)] = [online, otherId](cCharacter*, cCharacter*) -> cCarProgram* {
        if (online)
            return new cNetTolvaCarReceiver(otherId);
        return new cNetworkCar(otherId);
    };
    Rig::CarSetup cars[2];
    cars[other].carId = kOTHER_CAR;
    Rig rig(kCIRCUIT, 0, {cars[0], cars[1]}, 0, programs);
    session.session.setRace(&rig.race());
    auto& sender = static_cast<cNetTolvaCarSender&>(*rig.actor(own).carProgram);
    cUDPVehicleWatcher* watcher = nullptr;
    if (online)
        watcher = static_cast<cNetTolvaCarReceiver&>(*rig.actor(other).carProgram).watcher;
    else
        watcher = static_cast<cNetworkCar&>(*rig.actor(other).carProgram).watcher;
    if (watcher == nullptr)
        return "watcher not registered";
    rig.start();

    // Ready, watcher registered: exchange the ports; seat 0 then names the start, on the
    // machine's monotonic clock, which both processes read alike.
    const uint16_t port = client.port();
    uint16_t otherPort = 0;
    if (!writeAll(out, &port, sizeof port) || !readAll(in, &otherPort, sizeof otherPort))
        return "no port exchange";
    cHostEntry peer;
    peer.set(cHostEntry::kLOOPBACK, otherPort);
    client.client->setPeerHost(peer);
    int64_t startTicks = 0;
    if (seat == 0) {
        startTicks = (std::chrono::steady_clock::now() + std::chrono::milliseconds(100))
                         .time_since_epoch()
                         .count();
        if (!writeAll(out, &startTicks, sizeof startTicks))
            return "no start sent";
    } else if (!readAll(in, &startTicks, sizeof startTicks)) {
        return "no start received";
    }
    const std::chrono::steady_clock::time_point start{std::chrono::steady_clock::duration(startTicks)};

    std::vector<Row> rows;
    ScriptedDriver driver;
    Controls controls;
    const int frames = online ? kONLINE_FRAMES : kFRAMES;
    for (int k = 1; k <= frames; ++k) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(k) * 1000000 / 60));
        // The other's packets up to its previous frame: sent every frame in-shop, on odd frames
        // online until it stops.
        const int previous = std::min(k - 1, online ? kSTOP_FRAME - 1 : k - 1);
        const int32_t expected = online ? (previous + 1) / 2 : previous;
        const auto queued = [watcher] {
            return int32_t(watcher->nQueuedCount.load(std::memory_order_acquire));
        };
        if (!waitFor([&] { return queued() >= expected; }, 5000))
            return "the packet of frame " + std::to_string(previous) + " did not arrive (" +
                   std::to_string(queued()) + " of " + std::to_string(expected) +
                   " queued; " + std::to_string(sender.sentPackets) + " sent, " +
                   std::to_string(sender.failedSends) + " failed)";
        if (online && k == kSTOP_FRAME)
            sender.stopFlag = true;
        rig.frame(controls);
        controls = driver.drive(rig.car(own), rig.state(own));
        Row r = {};
        const cCarState& mine = rig.state(own);
        const cCarState& shown = rig.state(other);
        r.own[0] = mine.position.x;
        r.own[1] = mine.position.y;
        r.own[2] = mine.position.z;
        r.ownPath = mine.pathTrackStore.fPathPos;
        r.shown[0] = shown.position.x;
        r.shown[1] = shown.position.y;
        r.shown[2] = shown.position.z;
        r.raceTime = rig.race().getActorClock();
        if (online) {
            const auto& rx = static_cast<cNetTolvaCarReceiver&>(*rig.actor(other).carProgram);
            r.shownPath = rx.pathPos;
            r.stale = rx.staleFrames;
            r.pace = rx.pace;
        } else {
            r.newest = static_cast<cNetworkCar&>(*rig.actor(other).carProgram).timeHist[2];
        }
        rows.push_back(r);
    }
    std::vector<Row> theirs(rows.size());
    if (!writeAll(out, rows.data(), rows.size() * sizeof(Row)) ||
        !readAll(in, theirs.data(), theirs.size() * sizeof(Row)))
        return "no trace exchange";
    // The other's last packet may still be between the watcher's count and the queue (the
    // receive thread counts a packet before it queues it): let it settle before judging.
    const auto settled = [watcher] {
        return int32_t(watcher->nQueuedCount.load(std::memory_order_acquire)) + watcher->droppedCount.load() ==
               watcher->receivedCount.load();
    };
    waitFor(settled, 1000);
    if (watcher->droppedCount.load() != 0 ||
        int32_t(watcher->nQueuedCount.load()) != watcher->receivedCount.load())
        return "packets of the other cabinet were dropped (" + std::to_string(watcher->droppedCount.load()) +
               " refused, " + std::to_string(watcher->nQueuedCount.load()) + " queued of " +
               std::to_string(watcher->receivedCount.load()) + ")";

    char why[256];
    if (!online) {
        // Every frame from the third shows the other within one frame's travel of where it was.
        for (size_t k = 2; k < rows.size(); ++k) {
            if (rows[k].newest != theirs[k - 1].raceTime) {
                std::snprintf(why, sizeof why, "frame %zu shows the other's frame of %d ms", k,
                              rows[k].newest);
                return why;
            }
            const float travel = std::hypot(theirs[k].own[0] - theirs[k - 1].own[0],
                                            theirs[k].own[2] - theirs[k - 1].own[2]);
            const float error = std::hypot(rows[k].shown[0] - theirs[k].own[0],
                                           rows[k].shown[2] - theirs[k].own[2]);
            if (error > travel + 0.01f || std::fabs(rows[k].shown[1] - theirs[k].own[1]) > 0.1f) {
                std::snprintf(why, sizeof why, "frame %zu: shown %.3f m off (%.3f m in height), travel %.3f m",
                              k, double(error), double(rows[k].shown[1] - theirs[k].own[1]), double(travel));
                return why;
            }
        }
        if (std::hypot(theirs.back().own[0] - theirs.front().own[0],
                       theirs.back().own[2] - theirs.front().own[2]) < 2.0f)
            return "the other car hardly moved";
        return "";
    }
    // Online: while reports come the receiver stays within 5 m of the reported path position
    // (the sender's + 1). From the start it runs at least 0.3 points a frame, ahead of a car
    // that is still slower; once the car is faster it keeps on the whole within the steady gap
    // of its fastest pull (behind a car that speeds up, ahead of one held up by the other car).
    const float pull = cNetTolvaCarReceiver::PaceAjust1[rig.car(own).getCourseDirection() & 15];
    float settledGap = 0.0f;
    for (size_t k = 2; k + 1 < size_t(kSTOP_FRAME); ++k) {
        const float gap = theirs[k].ownPath + 1.0f - rows[k].shownPath;
        if (k >= size_t(kSETTLED_FRAME))
            settledGap += gap / float(kSTOP_FRAME - 1 - kSETTLED_FRAME);
        if (std::fabs(gap) > 20.0f) {
            std::snprintf(why, sizeof why, "frame %zu: %.2f points behind the report at %.2f, pace %.3f", k,
                          double(gap), double(theirs[k].ownPath), double(rows[k].pace));
            return why;
        }
    }
    if (std::fabs(settledGap) > 3.0f / pull + 2.0f) {
        std::snprintf(why, sizeof why, "%.2f points behind the report on the whole", double(settledGap));
        return why;
    }
    const Row& last = rows.back();
    if (last.stale < kONLINE_FRAMES - kSTOP_FRAME - 2)
        return "stale frames not counted after the other stopped";
    const Row& atStop = rows[size_t(kSTOP_FRAME) + 1];
    const float course = cNetTolvaCarReceiver::COMPaceTable[rig.car(own).getCourseDirection() & 15];
    if (!(std::fabs(last.pace - course) < std::fabs(atStop.pace - course)))
        return "the pace does not move toward the course's";
    if (!(last.shownPath > atStop.shownPath + 10.0f))
        return "the receiver stopped when the other went quiet";
    return "";
}

std::string twoCabinets(cGameSession::SESSION_MODE mode)
{
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0)
        return "no pipes";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        const std::string verdict = cabinet(1, mode, toChild[0], toParent[1]);
        if (!verdict.empty())
            std::fprintf(stderr, "seat 1: %s\n", verdict.c_str());
        ::_exit(verdict.empty() ? 0 : 1);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    std::string verdict = cabinet(0, mode, toParent[0], toChild[1]);
    ::close(toParent[0]);
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        verdict += (verdict.empty() ? "" : "; ") + std::string("seat 1 failed (see its output)");
    return verdict.empty() ? "" : "seat 0: " + verdict;
}

class TwoCabinets : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

TEST_F(TwoCabinets, InShopEachShowsTheOtherWithinAFramesTravel)
{
    EXPECT_EQ(twoCabinets(cGameSession::SESSION_MODE_STORE_VERSUS), "");
}

TEST_F(TwoCabinets, OnlineEachReceiverFollowsThenCoasts)
{
    EXPECT_EQ(twoCabinets(cGameSession::SESSION_MODE_ONLINE_BATTLE), "");
}

} // namespace
} // namespace two_cabinet_test
