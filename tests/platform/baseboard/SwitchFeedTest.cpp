// The push-switch feed: the lines it takes and refuses, what it opens, one change a poll, lines
// that come in pieces or too long, and the switches it does not name left alone.
#include "platform/baseboard/bcCmd.h"
#include "platform/baseboard/bcSwitchFeed.h"
#include "tests/platform/baseboard/SwitchFifo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Bit masks in the form pushSwitches() returns, so both switches closed reads as 3.
constexpr uint32_t kTEST = 1;
constexpr uint32_t kSERVICE = 2;

TEST(SwitchFeed, LinesSetOrClearTheirSwitchAndAnythingElseIsRefused)
{
    struct Case
    {
        const char* name;
        const char* line;
        uint32_t before;
        bool taken;
        uint32_t after;
    };
    // A line changes only the bit it names: TEST 0 on 3 leaves 2. Blank and empty lines count as
    // taken and hand back the state they were given, while words must match exactly, case
    // included.
    const Case cases[] = {
        {"test_closes", "TEST 1", 0, true, kTEST},
        {"test_opens", "TEST 0", kTEST | kSERVICE, true, kSERVICE},
        {"service_closes", "SERVICE 1", kTEST, true, kTEST | kSERVICE},
        {"blanks_and_carriage_return", "  SERVICE\t0 \r", kSERVICE, true, 0},
        {"blank_line_changes_nothing", " \t", kTEST, true, kTEST},
        {"empty_line_changes_nothing", "", kSERVICE, true, kSERVICE},
        {"no_value", "TEST", 0, false, 0},
        {"value_not_0_or_1", "TEST 2", 0, false, 0},
        {"value_of_two_digits", "TEST 10", 0, false, 0},
        {"words_after_the_value", "TEST 1 now", 0, false, 0},
        {"lower_case_word", "test 1", 0, false, 0},
        {"longer_word", "TESTS 1", 0, false, 0},
        {"shorter_word", "TES 1", 0, false, 0},
        {"unknown_word", "START 1", 0, false, 0},
        {"a_command_text", "rm -rf /", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects this value, so a taken line that fails to write its result is noticed.
        uint32_t after = 0xDEAD;
        const std::string line = c.line;
        ASSERT_EQ(bcSwitchFeed::parseLine(line.data(), line.size(), c.before, &after), c.taken);
        if (c.taken) {
            EXPECT_EQ(after, c.after);
        }
    }
}

TEST(SwitchFeed, OpensOnlyAFifo)
{
    switchfifo::SwitchFifo fifo;
    ASSERT_TRUE(fifo.ok());
    const std::string regular = fifo.folder() + "/regular";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // feed tries it. Its content is a valid line, which shows that the kind of file decides and
    // not what it holds.
    std::ofstream(regular) << "TEST 1\n";
    struct Case
    {
        const char* name;
        std::string path;
        bcSwitchFeed::Open result;
    };
    const Case cases[] = {
        {"fifo", fifo.path(), bcSwitchFeed::Open::OK},
        {"regular_file", regular, bcSwitchFeed::Open::NotAFifo},
        {"folder", fifo.folder(), bcSwitchFeed::Open::NotAFifo},
        {"device", "/dev/zero", bcSwitchFeed::Open::NotAFifo},
        {"missing", fifo.folder() + "/missing", bcSwitchFeed::Open::CannotOpen},
        {"empty_name", "", bcSwitchFeed::Open::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new feed for each row, so isOpen cannot be left over from the one before.
        bcSwitchFeed feed;
        EXPECT_EQ(feed.open(c.path.c_str()), c.result);
        EXPECT_EQ(feed.isOpen(), c.result == bcSwitchFeed::Open::OK);
    }
    bcSwitchFeed feed;
    EXPECT_EQ(feed.open(nullptr), bcSwitchFeed::Open::CannotOpen);
}

class SwitchFeedPoll : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an open
    // feed.
    void SetUp() override
    {
        ASSERT_TRUE(fifo.ok());
        ASSERT_EQ(feed.open(fifo.path().c_str()), bcSwitchFeed::Open::OK);
    }

    // The push switches after each of `polls` polls.
    std::vector<uint32_t> pollTimes(int polls)
    {
        std::vector<uint32_t> seen;
        for (int i = 0; i < polls; ++i) {
            feed.poll(baseboard);
            // Records the state after every poll, changed or not, so the result has one entry per
            // poll and shows when a change happened.
            seen.push_back(baseboard.pushSwitches());
        }
        return seen;
    }

    // Members are destroyed in reverse order, so the feed goes before the FIFO's folder is
    // removed.
    switchfifo::SwitchFifo fifo;
    bcSwitchFeed feed;
    bcBaseboard baseboard{nullptr};
};

TEST_F(SwitchFeedPoll, APressAndItsReleaseWrittenTogetherAreEachSeenByAPoll)
{
    ASSERT_TRUE(fifo.write("TEST 1\nTEST 0\nSERVICE 1\nSERVICE 0\n"));
    // Four lines arrive in one write but are spread over four polls. Taking them all at once would
    // end at 0 and the presses would never be seen; the fifth poll finds nothing left.
    EXPECT_EQ(pollTimes(5), (std::vector<uint32_t>{kTEST, 0, kSERVICE, 0, 0}));
    EXPECT_EQ(feed.refused(), 0u);
}

TEST_F(SwitchFeedPoll, LinesThatChangeNothingDoNotHoldUpTheNextChange)
{
    ASSERT_TRUE(fifo.write("TEST 0\n\nSERVICE 0\nTEST 1\n"));
    // One poll passes over three lines without effect and stops at TEST 1, the first that changes
    // something.
    EXPECT_TRUE(feed.poll(baseboard));
    EXPECT_EQ(baseboard.pushSwitches(), kTEST);
}

TEST_F(SwitchFeedPoll, ALineInPiecesIsTakenWhenItsEndArrives)
{
    ASSERT_TRUE(fifo.write("SERV"));
    EXPECT_FALSE(feed.poll(baseboard));
    ASSERT_TRUE(fifo.write("ICE 1"));
    // The text already reads SERVICE 1 but could still go on, as in SERVICE 10, so nothing is
    // taken before the newline.
    EXPECT_FALSE(feed.poll(baseboard));
    EXPECT_EQ(baseboard.pushSwitches(), 0u);
    ASSERT_TRUE(fifo.write("\n"));
    EXPECT_TRUE(feed.poll(baseboard));
    EXPECT_EQ(baseboard.pushSwitches(), kSERVICE);
}

TEST_F(SwitchFeedPoll, RefusedAndOverlongLinesArePassedOverAndCountedOnce)
{
    // An unknown line, then one far longer than the buffer that arrives over many polls.
    ASSERT_TRUE(fifo.write("PRESS TEST\n" + std::string(3000, 'x')));
    EXPECT_EQ(pollTimes(12), std::vector<uint32_t>(12, 0));
    // One for the unknown word and one for the long line, which is counted once although its end
    // has not come yet.
    EXPECT_EQ(feed.refused(), 2u);
    // The long line's end and a command after it; a short line that is merely too long.
    ASSERT_TRUE(fifo.write("TEST 1 x\nTEST 1\n" + std::string(bcSwitchFeed::kMAX_LINE + 1, ' ')
                           + "\nSERVICE 1\n"));
    // TEST 1 x is the tail of the long line and is dropped with it. The line of blanks would pass
    // as a blank line if it were shorter, so its length alone gets it refused.
    EXPECT_EQ(pollTimes(3), (std::vector<uint32_t>{kTEST, kTEST | kSERVICE, kTEST | kSERVICE}));
    // Only the line of blanks adds to the 2 from before; the long line's tail is not counted
    // again.
    EXPECT_EQ(feed.refused(), 3u);
}

TEST_F(SwitchFeedPoll, SwitchesTheLineDoesNotNameAreLeftAsTheyAre)
{
    // Set directly on the baseboard, so the feed has to start from the current switches and not
    // from a state of its own.
    baseboard.setPushSwitches(kSERVICE);
    EXPECT_FALSE(feed.poll(baseboard)) << "nothing written, nothing changes";
    EXPECT_EQ(baseboard.pushSwitches(), kSERVICE);
    ASSERT_TRUE(fifo.write("TEST 1\n"));
    EXPECT_TRUE(feed.poll(baseboard));
    EXPECT_EQ(baseboard.pushSwitches(), kTEST | kSERVICE);
}

TEST_F(SwitchFeedPoll, AClosedFeedReadsNothing)
{
    // The line is already waiting in the pipe when the feed closes, so the poll below has
    // something it must not take.
    ASSERT_TRUE(fifo.write("TEST 1\n"));
    feed.close();
    EXPECT_FALSE(feed.isOpen());
    EXPECT_FALSE(feed.poll(baseboard));
    EXPECT_EQ(baseboard.pushSwitches(), 0u);
}

} // namespace
