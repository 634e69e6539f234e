// The battle race's frame log: the longest gap between racing frames on the race clock, and each
// frame of a second or more kept (at most eight) with the processor time the thread had in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "seq/battle/FrameGaps.h"

namespace frame_gaps_test {
namespace {

using battle::FrameGaps;

TEST(FrameGaps, TheLongestGapAndEachOfASecondOrMoreAreKept)
{
    FrameGaps g;
    // Frames from just before the race clock wraps: gaps of 16, 999, 1000 and 2500 ms.
    const uint32_t base = 0xFFFFF000u;
    for (uint32_t t : {0u, 16u, 1015u, 2015u, 4515u})
        g.tick(int32_t(base + t));
    EXPECT_EQ(g.frames, 5);
    EXPECT_EQ(g.longest, 2500);
    EXPECT_EQ(g.at, int32_t(base + 4515u));
    ASSERT_EQ(g.reported, 2) << "999 ms is not long";
    EXPECT_EQ(g.reports[0].gap, 1000);
    EXPECT_EQ(g.reports[0].at, int32_t(base + 2015u));
    EXPECT_EQ(g.reports[1].gap, 2500);
    // The first frame has no gap before it.
    FrameGaps first;
    first.tick(90000);
    EXPECT_EQ(first.longest, 0);
    EXPECT_EQ(first.reported, 0);
}

TEST(FrameGaps, AtMostEightLongFramesAreKept)
{
    FrameGaps g;
    for (int32_t i = 0; i <= 10; ++i)
        g.tick(i * 1500);
    EXPECT_EQ(g.reported, FrameGaps::kMAX_REPORTS);
    EXPECT_EQ(FrameGaps::kMAX_REPORTS, 8);
    EXPECT_EQ(g.reports[7].at, 8 * 1500);
}

// The log names the race's own length beside the longest frame, so that the time at which that
// frame ended is not read as the race's end.
TEST(FrameGaps, TheLogTellsTheLongestFramesEndFromTheRacesEnd)
{
    FrameGaps g;
    const int32_t start = 100000;
    // A 937 ms frame early in the race, then 16 ms frames to a race of 54,000 ms.
    g.tick(start);
    g.tick(start + 937);
    for (int32_t t = start + 937 + 16; t <= start + 54000; t += 16)
        g.tick(t);
    g.tick(start + 54000);
    testing::internal::CaptureStdout();
    g.log("seqNetRace", start);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[seqNetRace] " + std::to_string(g.frames)
                       + " racing frames over 54000 ms of race time; the longest, 937 ms, ended "
                         "937 ms into the race\n");
}

TEST(FrameGaps, AFrameTheThreadComputedShowsItsProcessorTime)
{
    FrameGaps g;
    g.tick(0);
    // About 200 ms of the processor in this thread, then a frame ending 1200 ms later.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    const int64_t before = FrameGaps::threadCpuUs();
    volatile uint64_t spin = 0;
    while (std::chrono::steady_clock::now() < until || FrameGaps::threadCpuUs() - before < 200000)
        spin = spin + 1;
    g.tick(1200);
    ASSERT_EQ(g.reported, 1);
    EXPECT_GE(g.reports[0].thread, 200);
    EXPECT_GE(g.reports[0].process, g.reports[0].thread);
}

} // namespace
} // namespace frame_gaps_test
