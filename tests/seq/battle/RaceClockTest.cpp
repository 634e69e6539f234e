// The battle race clock's origin: asked for at any point of a frame, it makes the race clock read
// the server's clock as it was when the frame began, where the frame clock was read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "app/base/cTimer.h"
#include "app/base/platform/linux/Clock.h"
#include "net/cNetClock.h"
#include "seq/battle/RaceClock.h"

namespace {

constexpr int32_t kSYNC_OFFSET = 12345; // the server's clock is the network clock minus this

uint32_t hostClock()
{
    return app::platform::monotonicMilliseconds();
}

} // namespace

TEST(RaceClock, TheOriginTakesTheNetworkClockBackToTheFramesStart)
{
    setNetClock(&hostClock);
    const struct
    {
        const char* name;
        bool stepped;
    } cases[] = {{"at real pace", false}, {"on the stepped clock", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cTimer timer;
        if (c.stepped)
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
        else
            cTimer::advanceFrame();
        const uint32_t netAtFrameStart = netMilliseconds();
        // The frame's work before the race asks for its origin.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int32_t origin = battle::raceClockOrigin(kSYNC_OFFSET);
        const int32_t raceClock = int32_t(uint32_t(cTimer::now()) - uint32_t(origin));
        const int32_t serverAtFrameStart = int32_t(netAtFrameStart - uint32_t(kSYNC_OFFSET));
        EXPECT_NEAR(raceClock, serverAtFrameStart, 20);
        EXPECT_GE(cTimer::msIntoFrame(), 200);
    }
    setNetClock(nullptr);
}
