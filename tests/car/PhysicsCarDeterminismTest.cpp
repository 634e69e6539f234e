// The physics car is deterministic: the scripted lap, and two cars driven into contact, give
// byte-identical traces (pose, speed, revs and gear of every frame) twice in this process and once
// in a forked one.
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace physics_car_determinism_test {

using namespace car_harness;

class PhysicsCarDeterminism : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

// Frames of each run: a lap and a little more.
constexpr int kFRAMES = 1900;

struct DriveRun
{
    std::string trace;
    int contactFrames = 0;
};

// The lap: one car, the scripted driver.
DriveRun lap()
{
    DriveRun run;
    std::vector<TraceRow> rows;
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}});
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < kFRAMES; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        rows.push_back(rig.traceRow(0));
    }
    run.trace = traceBytes(rows);
    return run;
}

// Two cars from the grid: the scripted driver in slot 0 and the guide path driving slot 1 both
// make for the guide path, so they meet.
DriveRun contact()
{
    DriveRun run;
    std::vector<TraceRow> rows;
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}, {kOTHER_CAR, 0, CAR_DRIVE_PATH}});
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < 900; ++f) {
        rig.frame(driver.drive(rig.car(0), rig.state(0)));
        rows.push_back(rig.traceRow(0));
        rows.push_back(rig.traceRow(1));
        if (rig.car(0).physics().carContact || rig.car(1).physics().carContact)
            ++run.contactFrames;
    }
    run.trace = traceBytes(rows);
    return run;
}

// The trace of a run made in a forked child, through a pipe; empty when the child failed.
std::string forked(DriveRun (*make)())
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string bytes = make().trace;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                ::_exit(2);
            done += size_t(n);
        }
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return out;
}

// The first frame where two traces differ, -1 when none.
long firstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i / sizeof(TraceRow));
    return a.size() == b.size() ? -1 : long(n / sizeof(TraceRow));
}

struct DeterminismCase
{
    const char* name;
    DriveRun (*make)();
};

TEST_F(PhysicsCarDeterminism, TracesAreTheSameInEveryRun)
{
    const DeterminismCase cases[] = {
        {"lap", lap},
        {"two_cars_in_contact", contact},
    };
    for (const DeterminismCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveRun first = c.make();
        const DriveRun second = c.make();
        ASSERT_FALSE(first.trace.empty());
        EXPECT_EQ(firstDifference(first.trace, second.trace), -1) << "second run in this process";
        const std::string child = forked(c.make);
        ASSERT_FALSE(child.empty()) << "the forked run failed";
        EXPECT_EQ(firstDifference(first.trace, child), -1) << "run in a forked process";
        if (std::string(c.name) == "two_cars_in_contact") {
            EXPECT_GT(first.contactFrames, 0) << "the cars never touched";
        }
    }
}

} // namespace physics_car_determinism_test
