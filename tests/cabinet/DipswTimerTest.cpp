// The DIP-switch board's LEDs and the platform's wall-clock reading.
#include "cabinet/amDipsw.h"
#include "cabinet/amTimer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace dipsw_timer_test {

TEST(DipswLed, TwoBitsAreKeptTheRestIgnored)
{
    const struct
    {
        int value;
        int leds;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 3}, {0x102, 2}, {-1, 3}};
    for (const auto& row : rows) {
        EXPECT_EQ(amDipswSetLed(row.value), 0);
        EXPECT_EQ(amDipswGetLed(), row.leds) << "value " << row.value;
    }
    amDipswSetLed(0);
}

TEST(DipswLed, TheEchoPrintsOnlyChanges)
{
    amDipswSetLed(0);
    amDipswSetLedEcho(true);
    ::testing::internal::CaptureStdout();
    amDipswSetLed(3);
    amDipswSetLed(3);
    amDipswSetLed(7); // the same two bits
    amDipswSetLed(1);
    const std::string said = ::testing::internal::GetCapturedStdout();
    amDipswSetLedEcho(false);
    EXPECT_EQ(said, "[amDipsw] LED 3\n[amDipsw] LED 1\n");
    ::testing::internal::CaptureStdout();
    amDipswSetLed(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    amDipswSetLed(0);
}

TEST(Timer, GivesTheTimeOfDayAndNullForNull)
{
    EXPECT_EQ(amTimerGet(nullptr), nullptr);
    amTimer timer = {-1, -1};
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(amTimerGet(&timer), &timer);
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(timer.sec, int64_t(before));
    EXPECT_LE(timer.sec, int64_t(after) + 1); // time() may read a clock a tick behind
    EXPECT_GE(timer.usec, 0);
    EXPECT_LE(timer.usec, 999999);

    // The microseconds move: two readings a few milliseconds apart differ.
    amTimer later = timer;
    for (int i = 0; i < 1000 && later.sec == timer.sec && later.usec == timer.usec; ++i)
        amTimerGet(&later);
    EXPECT_TRUE(later.sec != timer.sec || later.usec != timer.usec);
}

} // namespace dipsw_timer_test
