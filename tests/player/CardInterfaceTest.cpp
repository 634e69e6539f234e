// The card interface base: error numbers of unit return codes, the card error table, the flag
// word counters, region sizes and the start-up polling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/cJobThread.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cCardIF.h"
#include "player/sErrorMsg.h"

namespace card_interface_test {

// Codes below 0x80 give 0: 0x7F still does, and 0x80 is the first to give a number, 420. Several
// codes share one number, such as 0x86, 0x95 and 0xFF with 400, so a number cannot be turned back
// into its code.
TEST(CardInterface, TranslateCardErrorCode)
{
    struct Case
    {
        unsigned char code;
        int number;
    } cases[] = {
        {0x00, 0},   {0x7F, 0},   {0x80, 420}, {0x81, 403}, {0x82, 416}, {0x83, 404}, {0x84, 419},
        {0x85, 419}, {0x86, 400}, {0x87, 419}, {0x88, 418}, {0x8D, 418}, {0x8E, 415}, {0x8F, 405},
        {0x90, 406}, {0x91, 408}, {0x92, 422}, {0x93, 407}, {0x94, 401}, {0x95, 400}, {0xFF, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateCardErrorCode(c.code), c.number) << "return code " << int(c.code);
}

// The search fills the message it is given and returns the record's kind. A number without a
// record, here 0, -1 and 427, still gets the texts of "UNKNOWN ERROR" and kind 0, so the return
// value alone does not tell an unknown number from a known one of kind 0.
TEST(CardInterface, SearchCardErrorMsg)
{
    struct Case
    {
        int number;
        int kind;
        const char* name;
        const char* english0;
    } cases[] = {
        {401, 3, "READ ERROR", "CARD ERROR"},
        {403, 1, "CARD JAM", "Your Torvane license is jammed."},
        {404, 2, "SHUTTER ERROR", "A shutter error has occurred."},
        {421, 0, "UNIT STATUS INCOSISTENT", "Card Access Error"},
        {423, 0, "DEAD CARD API", "CARD UNIT ERROR"}, // stands after 426
        {430, 3, "NOT LOC TEST CARD", "This game is Location Test Version"},
        {0, 0, "UNKNOWN ERROR", "CARD ACCESS ERROR"},
        {-1, 0, "UNKNOWN ERROR", "CARD ACCESS ERROR"},
        {427, 0, "UNKNOWN ERROR", "CARD ACCESS ERROR"},
    };
    for (const Case& c : cases) {
        sErrorMsg message;
        EXPECT_EQ(searchCardErrorMsg(message, c.number), c.kind) << c.number;
        ASSERT_NE(message.name(), nullptr);
        EXPECT_STREQ(message.name(), c.name) << c.number;
        EXPECT_STREQ(message.english(0), c.english0) << c.number;
    }

    // Japanese texts come out in Shift-JIS; records written "as 410" share its lines.
    sErrorMsg read;
    searchCardErrorMsg(read, 401);
    char wanted[64];
    // Stops the test when the conversion fails, because the comparison below would otherwise read
    // an uninitialised buffer.
    ASSERT_GT(shiftjis::fromUtf8(wanted, sizeof wanted, "読み込みエラー"), 0);
    EXPECT_STREQ(read.japanese(0), wanted);
    EXPECT_EQ(read.japanese(2), nullptr);
    EXPECT_EQ(read.english(2), nullptr);

    sErrorMsg a;
    sErrorMsg b;
    searchCardErrorMsg(a, 410);
    searchCardErrorMsg(b, 412);
    // A line must be absent in both records or hold the same text in both.
    for (int line = 0; line < 6; ++line) {
        if (a.japanese(line) == nullptr) {
            EXPECT_EQ(b.japanese(line), nullptr);
            continue;
        }
        EXPECT_STREQ(a.japanese(line), b.japanese(line)) << line;
    }
    EXPECT_STREQ(b.english(3), "$x[13]If you are already a member of Torvane.NET,$x");
}

TEST(CardInterface, FlagWordCounters)
{
    cCardIF card;
    card.flagWord = 0xFFFFFFFF;
    // Clears bits 19 to 23. The next two calls clear bits 24 to 27 and bits 16 to 18, so the three
    // counters lie side by side, though not in the order of their numbers.
    card.clearCheatCounter0();
    EXPECT_EQ(card.flagWord, 0xFF07FFFFu);
    card.clearCheatCounter1();
    EXPECT_EQ(card.flagWord, 0xF007FFFFu);
    card.clearCheatCounter2();
    EXPECT_EQ(card.flagWord, 0xF000FFFFu);
    card.incCheatConviction();
    EXPECT_EQ(card.flagWord, 0xF000FFFFu) << "a conviction count of 15 stays";
    card.flagWord = 0x0000FFFF;
    // The conviction count sits in the top four bits and stops at 15. If it wrapped, twenty steps
    // from zero would leave 4, that is 0x4000FFFF.
    for (int i = 0; i < 20; ++i)
        card.incCheatConviction();
    EXPECT_EQ(card.flagWord, 0xF000FFFFu);
}

TEST(CardInterface, RegionsAndBaseBehaviour)
{
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::REGION_BASIC), 176u);
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::REGION_EXTRA), 1632u);
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::REGION_BASIC_CHECK), 176u);
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::REGION_ALL), 1808u);
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::DATA_ACCESS_REGION(4)), 0u);
    EXPECT_EQ(cCardIF::getDataSize(cCardIF::DATA_ACCESS_REGION(-1)), 0u);
    EXPECT_EQ(cCardIF::getDataOffset(cCardIF::REGION_EXTRA), 176u);

    cCardIF card;
    EXPECT_EQ(Card(), nullptr) << "nothing installed";
    // The instance is a plain pointer to a local object, so it is set back to null before the card
    // goes out of scope.
    cCardIF::pInstance = &card;
    EXPECT_EQ(Card(), &card);
    cCardIF::pInstance = nullptr;
    EXPECT_FALSE(card.isCardIFAlive());
    EXPECT_EQ(card.getCardID(), -1);
    EXPECT_EQ(card.reqCancel(), 0);
    EXPECT_EQ(card.pollingCard(), 1);
    // Non-zero start values, so that a call which left them alone would give a sum of 10.
    int a = 1, b = 2, c = 3, d = 4;
    card.getErrorCounter(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
}

// An interface whose initialise and eject run as real jobs and are counted.
class CountingCard : public cCardIF
{
public:
    int inits = 0;
    int ejects = 0;
    bool queueJobs = true;

    static int32_t work(cJobDesc*) { return 0; }
    void reqInitialize(cJobDesc* job) override
    {
        ++inits;
        unitState = UNIT_INITIALIZING;
        post(job);
    }
    void reqEject(cJobDesc* job) override
    {
        ++ejects;
        post(job);
    }

private:
    void post(cJobDesc* job)
    {
        if (!queueJobs)
            return;
        // The callback and its argument are set before the job is queued, since a worker may run
        // it as soon as addJob has it.
        job->callback = &work;
        job->userData = this;
        cJobThread::_pInstance->addJob(job);
    }
};

// Gives the number of the poll, counted from 1, that first reported ready, or -1 when the limit
// ran out. The sleep leaves the worker thread time to finish the queued job between polls.
int pollUntilDone(cCardIF& card, int limit)
{
    for (int frame = 1; frame <= limit; ++frame) {
        if (card.initPolling(0) == 1)
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

TEST(CardInterface, InitPollingInitialisesThenEjects)
{
    cJobThread queue;
    queue.initialize(1);
    cJobThread::_pInstance = &queue;

    CountingCard card;
    EXPECT_GT(pollUntilDone(card, 2000), 2);
    EXPECT_EQ(card.inits, 1);
    EXPECT_EQ(card.ejects, 1);
    EXPECT_EQ(card.unitState, cCardIF::UNIT_READY);
    // The step stays at ejecting after the end; readiness shows in the return value and in
    // unitState.
    EXPECT_EQ(card.pollingStep, cCardIF::POLL_EJECTING);

    // An interface that queues nothing is not waited for.
    CountingCard idle;
    idle.queueJobs = false;
    // Even with no job to wait for, the sequence takes three polls, which is why the run with real
    // jobs above must need more than two.
    EXPECT_EQ(pollUntilDone(idle, 10), 3);

    // The unit could not be opened: ready at once.
    CountingCard absent;
    absent.pollingStep = cCardIF::POLL_UNAVAILABLE;
    EXPECT_EQ(absent.initPolling(0), 1);
    EXPECT_EQ(absent.unitState, cCardIF::UNIT_READY);
    EXPECT_EQ(absent.inits, 0);
    // The queue is local to this test, so the shared pointer must not outlive it.
    cJobThread::_pInstance = nullptr;
}

} // namespace card_interface_test
