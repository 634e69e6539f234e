// The JVS node manager with RC_SWITCH_FIFO set: the FIFO's lines reach the baseboard's push
// switches through the frame's read whatever board the bus has, and what cannot be opened or
// read is said on standard output.
#include "cabinet/sInterfaceJvsManager.h"
#include "tests/platform/baseboard/SwitchFifo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Jvs = _sInterfaceJvsManager;

// The manager is reached through static calls alone, so its state outlives a test. TearDown runs
// even when an ASSERT leaves a test early, so neither a running manager nor a set variable reaches
// the next test.
class JvsSwitchFifo : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Jvs::terminate();
        unsetenv("RC_SWITCH_FIFO");
    }

    // One frame of bus traffic: the request goes first, then its answer is taken in. The tests
    // look at _nPushswData after this pair.
    static void pollBus()
    {
        Jvs::executeReq();
        Jvs::executeAck();
    }
};

TEST_F(JvsSwitchFifo, LinesPressTestAndServiceOnEveryInProcessSetup)
{
    const struct
    {
        const char* name;
        Jvs::Setup setup;
    } setups[] = {
        {"cabinet_board", Jvs::Setup::Internal},
        {"no_board", Jvs::Setup::NoBoard},
        {"deficient_board", Jvs::Setup::Deficient},
    };
    for (const auto& s : setups) {
        SCOPED_TRACE(s.name);
        switchfifo::SwitchFifo fifo;
        ASSERT_TRUE(fifo.ok());
        // The variable has to be set before initialize, which opens the FIFO and prints the line
        // looked for below.
        setenv("RC_SWITCH_FIFO", fifo.path().c_str(), 1);
        testing::internal::CaptureStdout();
        Jvs::initialize(s.setup);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("push switches from RC_SWITCH_FIFO=" + fifo.path()), std::string::npos)
            << out;
        // Nothing has been written yet, so an open but empty FIFO must read as no switch pressed.
        pollBus();
        EXPECT_EQ(Jvs::_nPushswData, 0u);
        // Press and release together: each is read by a frame of its own.
        ASSERT_TRUE(fifo.write("TEST 1\nTEST 0\nSERVICE 1\n"));
        // Three lines are waiting, and each poll takes one: TEST 1 gives 1, TEST 0 gives 0,
        // SERVICE 1 gives 2. TEST is therefore bit 0 and SERVICE bit 1.
        pollBus();
        EXPECT_EQ(Jvs::_nPushswData, 1u) << "TEST";
        pollBus();
        EXPECT_EQ(Jvs::_nPushswData, 0u) << "TEST let go";
        const int32_t pressesBefore = Jvs::takeServicePresses();
        pollBus();
        EXPECT_EQ(Jvs::_nPushswData, 2u) << "SERVICE";
        EXPECT_EQ(Jvs::takeServicePresses() - pressesBefore, 1);
        Jvs::terminate();
    }
}

TEST_F(JvsSwitchFifo, UnreadableNamesAndRefusedLinesAreReported)
{
    switchfifo::SwitchFifo fifo;
    ASSERT_TRUE(fifo.ok());
    const struct
    {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", fifo.folder() + "/missing", "cannot be opened"},
        {"folder", fifo.folder(), "is not a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("RC_SWITCH_FIFO", c.path.c_str(), 1);
        testing::internal::CaptureStdout();
        // Capture covers both initialize and the first poll, so the message may come from either.
        // The second round initializes again without a terminate between.
        Jvs::initialize();
        pollBus();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(Jvs::_nPushswData, 0u);
    }

    setenv("RC_SWITCH_FIFO", fifo.path().c_str(), 1);
    Jvs::initialize();
    ASSERT_TRUE(fifo.write("PRESS TEST\nTEST 1\n"));
    testing::internal::CaptureStdout();
    // PRESS TEST is refused, but it must not keep the valid TEST 1 behind it from being read: the
    // switch data ends at 1.
    pollBus();
    pollBus(); // reported once, not again each frame
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Jvs::_nPushswData, 1u);
    const std::string report = "1 line(s) passed over";
    const size_t at = out.find(report);
    ASSERT_NE(at, std::string::npos) << out;
    // The search starts behind the first report, so a hit here would mean that the second poll
    // reported the line again.
    EXPECT_EQ(out.find("passed over", at + report.size()), std::string::npos) << out;
}

TEST_F(JvsSwitchFifo, UnsetReadsNothing)
{
    // The variable may also come from the environment the test was started in, so it is removed
    // first.
    unsetenv("RC_SWITCH_FIFO");
    testing::internal::CaptureStdout();
    Jvs::initialize();
    pollBus();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("RC_SWITCH_FIFO"), std::string::npos);
    EXPECT_EQ(Jvs::_nPushswData, 0u);
}

} // namespace
