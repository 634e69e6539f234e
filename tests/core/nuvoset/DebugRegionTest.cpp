/*
 * Checks the stack of debug region ids that the platform keeps for the whole process and, once
 * started, for each thread as well. The parameterised tests run the same pushes and pops with and
 * without a started platform and count the errors that reach a DiagnosisRecorder. The thread tests
 * then show which stack a second thread sees and how its record comes and goes. Pushes and pops
 * must balance in each test, because the process-wide stack outlives it.
 */
#include "core/nuvoset/Platform.h"

#include "tests/core/nuvoset/Capture.h"

#include <gtest/gtest.h>

#include <thread>

using nuvo::Platform;
using nuvotest::DiagnosisRecorder;

namespace {

// Counts the errors with exactly this text since the current recorder was made, as its constructor
// empties the shared list.
int countReports(const char* message)
{
    int count = 0;
    for (const nuvotest::Report& report : DiagnosisRecorder::reports())
        count += report.message == message && report.level == nuvo::LEVEL_ERROR;
    return count;
}

// Runs the test body with the platform started (per-thread stacks available) or not (the
// process-wide stack only). Every case leaves the process-wide stack as it found it.
class DebugRegion : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The parameter decides this: true starts the platform, and TearDown must then stop it, or
        // later tests that need it stopped would fail.
        if (GetParam())
            Platform::initialize(nullptr);
    }
    void TearDown() override
    {
        if (GetParam())
            Platform::terminate();
    }
    // Each misuse is reported once per stack: the process-wide one and, when started, the
    // thread's own.
    int stacks() const { return GetParam() ? 2 : 1; }
};

} // namespace

TEST_P(DebugRegion, PushAndPopNest)
{
    DiagnosisRecorder recorder;
    // An empty stack reads as region 0.
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    Platform::pushDebugRegion(10);
    Platform::pushDebugRegion(20);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 20);
    EXPECT_EQ(Platform::popDebugRegion(), 20);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 10);
    EXPECT_EQ(Platform::popDebugRegion(), 10);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    EXPECT_TRUE(DiagnosisRecorder::reports().empty());
}

TEST_P(DebugRegion, The64thPushOverflowsAndPopsUndoTheExcessFirst)
{
    DiagnosisRecorder recorder;
    // Fills the stack to its limit; 63 ids fit without a report.
    for (int i = 1; i <= 63; ++i)
        Platform::pushDebugRegion(static_cast<unsigned short>(i));
    EXPECT_EQ(countReports("stack overflow."), 0);
    // This id is not stored. The push is only counted, so the current region stays 63.
    Platform::pushDebugRegion(64);
    EXPECT_EQ(countReports("stack overflow."), stacks());
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 63);
    // The excess count is undone first: the 63rd id comes back twice.
    EXPECT_EQ(Platform::popDebugRegion(), 63);
    EXPECT_EQ(Platform::popDebugRegion(), 63);
    EXPECT_EQ(Platform::popDebugRegion(), 62);
    // With the three pops above this makes 64 pops for 64 pushes, so the stack ends level and no
    // underflow is reported.
    for (int i = 61; i >= 1; --i)
        EXPECT_EQ(Platform::popDebugRegion(), i);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    EXPECT_EQ(countReports("stack underflow."), 0);
}

TEST_P(DebugRegion, PopOnEmptyStackUnderflowsAndReturnsTheBottom)
{
    DiagnosisRecorder recorder;
    EXPECT_EQ(Platform::popDebugRegion(), 0);
    EXPECT_EQ(countReports("stack underflow."), stacks());
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    // A second pop puts the stack two below empty, so it takes two pushes to get back to level.
    EXPECT_EQ(Platform::popDebugRegion(), 0);
    // Pushes first undo the underflow; they write nothing below the bottom entry.
    Platform::pushDebugRegion(500);
    Platform::pushDebugRegion(501);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    // The first push that is stored again: 500 and 501 only paid back the two extra pops.
    Platform::pushDebugRegion(502);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 502);
    EXPECT_EQ(Platform::popDebugRegion(), 502);
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
    EXPECT_EQ(countReports("stack overflow."), 0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, DebugRegion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // Test names may hold only letters and digits here, so the flag is
                             // turned into a word.
                             return row.param ? "PerThreadAndProcessWide" : "ProcessWideOnly";
                         });

TEST(DebugRegionThreads, ANewThreadStartsWithItsOwnEmptyStack)
{
    Platform::initialize(nullptr);
    Platform::pushDebugRegion(42);
    // Neither 0 nor 77, so a value the thread failed to write would show up in the checks below.
    unsigned short firstSeen = 0xFFFF;
    unsigned short afterPush = 0xFFFF;
    std::thread([&] {
        // A new thread has no record yet; asking for the current region below creates it.
        EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
        firstSeen = Platform::getCurrentDebugRegion();
        EXPECT_NE(nuvo::tls::myTlsGet(), nullptr);
        Platform::pushDebugRegion(77);
        afterPush = Platform::getCurrentDebugRegion();
        // The push also reached the process-wide stack, so it has to be popped before the thread
        // ends.
        Platform::popDebugRegion();
    }).join();
    EXPECT_EQ(firstSeen, 0);
    EXPECT_EQ(afterPush, 77);
    // The push of 77 in the other thread left this thread's own stack alone.
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 42);
    EXPECT_EQ(Platform::popDebugRegion(), 42);
    Platform::terminate();
}

TEST(DebugRegionThreads, WithoutStartedPlatformThreadsShareTheProcessWideStack)
{
    // The test means nothing if an earlier one left the platform started, so it stops here in that
    // case.
    ASSERT_FALSE(nuvo::tls::myTlsAvailable());
    Platform::pushDebugRegion(9);
    unsigned short seen = 0;
    std::thread([&] { seen = Platform::getCurrentDebugRegion(); }).join();
    // The other thread pushed nothing itself; it sees the 9 pushed by this one.
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(Platform::popDebugRegion(), 9);
}

TEST(DebugRegionThreads, TlsRecordLifecycle)
{
    // While unavailable, storing does nothing and reading yields none.
    nuvo::DebugRegionStack foreign{};
    nuvo::tls::myTlsSet(&foreign);
    EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
    EXPECT_EQ(nuvo::tls::myTlsAlloc(), nullptr);

    Platform::initialize(nullptr);
    nuvo::DebugRegionStack* record = nuvo::tls::myTlsAlloc();
    ASSERT_NE(record, nullptr);
    // A fresh record is empty, with region 0 as its bottom entry.
    EXPECT_EQ(record->count, 0);
    EXPECT_EQ(record->entries[0], 0);
    EXPECT_EQ(nuvo::tls::myTlsGet(), record);
    // Frees the calling thread's record and clears its slot, so the pointer in record must not be
    // used after this.
    nuvo::tls::myTlsFree();
    EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
    // A second initialisation while started keeps the key.
    nuvo::tls::myTlsInit();
    EXPECT_TRUE(nuvo::tls::myTlsAvailable());
    Platform::terminate();
}
