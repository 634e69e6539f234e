// The credit library: coin, service, consume and clear sequences against the eight counters,
// persistence across a restart (in this process and in a new one), and refusals.
#include "cabinet/amBackup.h"
#include "cabinet/amCredit.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace credit_test {

using backup_test::StateFolder;
using Counters = std::array<uint32_t, AM_CREDIT_COUNTERS>;

// One step of a sequence.
struct Op
{
    enum Kind { COIN, COIN_NO_CREDIT, SERVICE, CONSUME, CLEAR } kind;
    int chute;
    uint32_t amount;
    int result;
};

struct Sequence
{
    const char* name;
    uint32_t coinsPerCredit;
    std::vector<Op> ops;
    Counters counters; // chutes 1-4, total coins, coin credits, service credits, total credits
    uint32_t credits;
    uint32_t remainder;
};

int apply(const Op& op)
{
    switch (op.kind) {
    case Op::COIN:
        return amCreditAddCoin(op.chute, op.amount, true);
    case Op::COIN_NO_CREDIT:
        return amCreditAddCoin(op.chute, op.amount, false);
    case Op::SERVICE:
        return amCreditAddService(op.amount);
    case Op::CONSUME:
        return amCreditConsume(op.amount);
    case Op::CLEAR:
        return amCreditClear();
    }
    return AM_CREDIT_ERR_PARAM;
}

Counters counters()
{
    Counters out{};
    EXPECT_EQ(amCreditGetCounters(out.data(), nullptr), AM_CREDIT_OK);
    return out;
}

constexpr int OK = AM_CREDIT_OK;

const Sequence kSequences[] = {
    {"one_coin_one_credit", 1, {{Op::COIN, 0, 1, OK}}, {1, 0, 0, 0, 1, 1, 0, 1}, 1, 0},
    {"chutes_counted_apart",
     1,
     {{Op::COIN, 0, 2, OK}, {Op::COIN, 1, 1, OK}, {Op::COIN, 2, 3, OK}, {Op::COIN, 3, 4, OK}},
     {2, 1, 3, 4, 10, 10, 0, 10},
     10,
     0},
    {"two_coins_per_credit_keep_a_remainder",
     2,
     {{Op::COIN, 0, 1, OK}, {Op::COIN, 1, 1, OK}, {Op::COIN, 0, 1, OK}},
     {2, 1, 0, 0, 3, 1, 0, 1},
     1,
     1},
    {"service_gives_credit_without_coins",
     1,
     {{Op::SERVICE, 0, 1, OK}, {Op::SERVICE, 0, 2, OK}},
     {0, 0, 0, 0, 0, 0, 3, 3},
     3,
     0},
    {"consume_takes_credits_not_counters",
     1,
     {{Op::COIN, 0, 3, OK}, {Op::SERVICE, 0, 1, OK}, {Op::CONSUME, 0, 2, OK}},
     {3, 0, 0, 0, 3, 3, 1, 4},
     2,
     0},
    {"consume_beyond_credit_takes_nothing",
     1,
     {{Op::COIN, 0, 1, OK}, {Op::CONSUME, 0, 2, AM_CREDIT_ERR_SHORT}},
     {1, 0, 0, 0, 1, 1, 0, 1},
     1,
     0},
    {"coins_while_crediting_is_off_still_count",
     1,
     {{Op::COIN_NO_CREDIT, 1, 2, OK}, {Op::COIN, 0, 1, OK}},
     {1, 2, 0, 0, 3, 1, 0, 1},
     1,
     0},
    {"clear_empties_everything",
     3,
     {{Op::COIN, 0, 4, OK}, {Op::SERVICE, 0, 1, OK}, {Op::CLEAR, 0, 0, OK}},
     {0, 0, 0, 0, 0, 0, 0, 0},
     0,
     0},
    {"counting_goes_on_after_clear",
     2,
     {{Op::COIN, 0, 3, OK}, {Op::CLEAR, 0, 0, OK}, {Op::COIN, 3, 2, OK}, {Op::SERVICE, 0, 1, OK}},
     {0, 0, 0, 2, 2, 1, 1, 2},
     2,
     0},
    {"bad_chutes_refused",
     1,
     {{Op::COIN, -1, 1, AM_CREDIT_ERR_PARAM}, {Op::COIN, 4, 1, AM_CREDIT_ERR_PARAM}},
     {0, 0, 0, 0, 0, 0, 0, 0},
     0,
     0},
};

class CreditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        ASSERT_EQ(amBackupInit(folder.path().c_str()), AM_BACKUP_OK);
    }
    void TearDown() override
    {
        amCreditExit();
        amBackupExit();
    }

    void expectState(const Sequence& row, const char* when)
    {
        EXPECT_EQ(counters(), row.counters) << row.name << " " << when;
        amCreditState state{};
        ASSERT_EQ(amCreditGetState(&state), AM_CREDIT_OK);
        EXPECT_EQ(state.credits, row.credits) << row.name << " " << when;
        EXPECT_EQ(state.coinRemainder, row.remainder) << row.name << " " << when;
    }

    StateFolder folder;
};

TEST_F(CreditTest, SequencesGiveTheEightCountersAndSurviveARestart)
{
    for (const Sequence& row : kSequences) {
        // Each sequence starts from a cleared record.
        const amCreditConfig config = {row.coinsPerCredit};
        ASSERT_GE(amCreditInit(&config), 0) << row.name;
        ASSERT_EQ(amCreditClear(), OK);
        for (const Op& op : row.ops)
            EXPECT_EQ(apply(op), op.result) << row.name;
        expectState(row, "after the sequence");

        amCreditExit();
        EXPECT_EQ(amCreditGetCounters(Counters{}.data(), nullptr), AM_CREDIT_ERR_NOT_READY);
        ASSERT_EQ(amCreditInit(&config), AM_CREDIT_OK) << row.name;
        expectState(row, "after the restart");
        amCreditExit();
    }
}

TEST_F(CreditTest, CountersPersistIntoANewProcess)
{
    const amCreditConfig config = {1};
    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_DEFAULTED) << "a new folder has no record";
    ASSERT_EQ(amCreditAddCoin(0, 2, true), OK);
    amCreditExit();

    // A new cabinet process counts on from what this one left, then ends without any shutdown.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = amCreditInit(&config) == AM_CREDIT_OK && amCreditAddCoin(1, 1, true) == OK
                        && amCreditAddService(1) == OK && amCreditConsume(1) == OK;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_OK);
    EXPECT_EQ(counters(), (Counters{2, 1, 0, 0, 3, 3, 1, 4}));
    amCreditState state{};
    ASSERT_EQ(amCreditGetState(&state), OK);
    EXPECT_EQ(state.credits, 3u);
}

TEST_F(CreditTest, ABadRecordGivesClearedCountersWrittenBack)
{
    const amCreditConfig config = {1};
    ASSERT_GE(amCreditInit(&config), 0);
    ASSERT_EQ(amCreditAddCoin(0, 5, true), OK);
    amCreditExit();
    ASSERT_TRUE(amBackupTestCorrupt(&amCreditRecord, 3, 20, 0x01));

    EXPECT_EQ(amCreditInit(&config), AM_CREDIT_DEFAULTED);
    EXPECT_EQ(counters(), Counters{});
    unsigned char data[AM_CREDIT_RECORD_SIZE];
    EXPECT_EQ(amBackupRecordReadDup(&amCreditRecord, data), AM_BACKUP_OK) << "written back";

    // A record that passes its CRC but holds an impossible remainder is refused the same way.
    amCreditState wrong{};
    wrong.coinsPerCredit = 2;
    wrong.coinRemainder = 2;
    amCreditRecordEncode(wrong, data);
    ASSERT_EQ(amBackupRecordWriteDup(&amCreditRecord, data), AM_BACKUP_OK);
    EXPECT_EQ(amCreditInit(&config), AM_CREDIT_DEFAULTED);
}

TEST_F(CreditTest, APriceChangeTurnsTheRemainderIntoCredits)
{
    const amCreditConfig three = {3};
    ASSERT_GE(amCreditInit(&three), 0);
    ASSERT_EQ(amCreditAddCoin(0, 5, true), OK); // 1 credit, 2 coins over
    amCreditExit();

    const amCreditConfig one = {1};
    ASSERT_EQ(amCreditInit(&one), AM_CREDIT_OK);
    amCreditState state{};
    ASSERT_EQ(amCreditGetState(&state), OK);
    EXPECT_EQ(state.credits, 3u);
    EXPECT_EQ(state.coinRemainder, 0u);
    EXPECT_EQ(counters(), (Counters{5, 0, 0, 0, 5, 3, 0, 3}));

    const amCreditConfig two = {2};
    ASSERT_EQ(amCreditSetConfig(&two), OK);
    ASSERT_EQ(amCreditAddCoin(2, 1, true), OK);
    ASSERT_EQ(amCreditGetState(&state), OK);
    EXPECT_EQ(state.coinRemainder, 1u);
    EXPECT_EQ(amCreditSetConfig(&one), OK);
    ASSERT_EQ(amCreditGetState(&state), OK);
    EXPECT_EQ(state.credits, 4u);
    EXPECT_EQ(state.coinRemainder, 0u);
}

TEST_F(CreditTest, CountersSaturateInsteadOfWrapping)
{
    amCreditState nearFull{};
    nearFull.coinsPerCredit = 1;
    for (uint32_t& counter : nearFull.counters)
        counter = 0xFFFFFFFEu;
    nearFull.credits = 0xFFFFFFF0u;
    unsigned char data[AM_CREDIT_RECORD_SIZE];
    amCreditRecordEncode(nearFull, data);
    ASSERT_EQ(amBackupRecordWriteDup(&amCreditRecord, data), AM_BACKUP_OK);

    const amCreditConfig config = {1};
    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_OK);
    ASSERT_EQ(amCreditAddCoin(0, 5, true), OK);
    ASSERT_EQ(amCreditAddService(0xFFFFFFFFu), OK);
    Counters expected;
    expected.fill(0xFFFFFFFFu);
    expected[AM_CREDIT_COUNTER_COIN2] = 0xFFFFFFFEu;
    expected[AM_CREDIT_COUNTER_COIN3] = 0xFFFFFFFEu;
    expected[AM_CREDIT_COUNTER_COIN4] = 0xFFFFFFFEu;
    EXPECT_EQ(counters(), expected);
    amCreditState state{};
    ASSERT_EQ(amCreditGetState(&state), OK);
    EXPECT_EQ(state.credits, 0xFFFFFFFFu);
}

TEST_F(CreditTest, TheChangeStampMovesOnlyWithChanges)
{
    const amCreditConfig config = {1};
    ASSERT_GE(amCreditInit(&config), 0);
    Counters out{};
    uint32_t before = 0;
    uint32_t after = 0;
    ASSERT_EQ(amCreditGetCounters(out.data(), &before), OK);
    ASSERT_EQ(amCreditAddCoin(0, 0, true), OK);
    ASSERT_EQ(amCreditConsume(0), OK);
    ASSERT_EQ(amCreditAddService(0), OK);
    ASSERT_EQ(amCreditGetCounters(out.data(), &after), OK);
    EXPECT_EQ(after, before);
    ASSERT_EQ(amCreditAddCoin(0, 1, true), OK);
    ASSERT_EQ(amCreditGetCounters(out.data(), &after), OK);
    EXPECT_NE(after, before);
}

TEST_F(CreditTest, RefusalsAndFailuresAreReported)
{
    EXPECT_EQ(amCreditAddCoin(0, 1, true), AM_CREDIT_ERR_NOT_READY);
    EXPECT_EQ(amCreditAddService(1), AM_CREDIT_ERR_NOT_READY);
    EXPECT_EQ(amCreditConsume(1), AM_CREDIT_ERR_NOT_READY);
    EXPECT_EQ(amCreditClear(), AM_CREDIT_ERR_NOT_READY);
    amCreditState state{};
    EXPECT_EQ(amCreditGetState(&state), AM_CREDIT_ERR_NOT_READY);
    const amCreditConfig config = {1};
    EXPECT_EQ(amCreditSetConfig(&config), AM_CREDIT_ERR_NOT_READY);

    for (uint32_t price : {0u, 100u}) {
        const amCreditConfig bad = {price};
        EXPECT_EQ(amCreditInit(&bad), AM_CREDIT_ERR_PARAM) << price;
    }
    EXPECT_EQ(amCreditInit(nullptr), AM_CREDIT_ERR_PARAM);

    ASSERT_GE(amCreditInit(&config), 0);
    EXPECT_EQ(amCreditGetState(nullptr), AM_CREDIT_ERR_PARAM);
    EXPECT_EQ(amCreditGetCounters(nullptr, nullptr), AM_CREDIT_ERR_PARAM);

    // The backup cannot be written: the coin still counts, and the caller is told it is unsaved.
    folder.breakFolder();
    EXPECT_EQ(amCreditAddCoin(0, 1, true), AM_CREDIT_ERR_NOT_SAVED);
    EXPECT_EQ(counters()[AM_CREDIT_COUNTER_TOTAL_COINS], 1u);
    folder.restore();
    // The next change saves everything, the unsaved coin included.
    EXPECT_EQ(amCreditAddCoin(0, 1, true), OK);
    amCreditExit();
    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_OK);
    EXPECT_EQ(counters()[AM_CREDIT_COUNTER_TOTAL_COINS], 2u);
}

TEST(CreditMemoryOnly, WithoutABackupFolderCreditsWorkButDoNotPersist)
{
    amBackupExit();
    const amCreditConfig config = {1};
    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_MEMORY_ONLY);
    // Coins from two threads at once: the credit lock keeps every one.
    auto insert = [] {
        for (int i = 0; i < 1000; ++i)
            amCreditAddCoin(i % 2, 1, true);
    };
    std::thread first(insert);
    std::thread second(insert);
    first.join();
    second.join();
    EXPECT_EQ(counters(), (Counters{1000, 1000, 0, 0, 2000, 2000, 0, 2000}));
    amCreditExit();
    ASSERT_EQ(amCreditInit(&config), AM_CREDIT_MEMORY_ONLY);
    EXPECT_EQ(counters(), Counters{});
    amCreditExit();
}

TEST(CreditRecord, DecodeChecksVersionPriceRemainderAndSize)
{
    amCreditState state{};
    state.coinsPerCredit = 4;
    state.coinRemainder = 3;
    state.credits = 9;
    state.counters[AM_CREDIT_COUNTER_SERVICE_CREDITS] = 7;
    unsigned char data[AM_CREDIT_RECORD_SIZE];
    amCreditRecordEncode(state, data);
    amCreditState back{};
    ASSERT_TRUE(amCreditRecordDecode(data, sizeof data, &back));
    EXPECT_EQ(back.credits, 9u);
    EXPECT_EQ(back.coinRemainder, 3u);
    EXPECT_EQ(back.coinsPerCredit, 4u);
    EXPECT_EQ(back.counters[AM_CREDIT_COUNTER_SERVICE_CREDITS], 7u);

    const struct
    {
        const char* name;
        size_t offset;
        uint8_t value;
    } rows[] = {{"version", 0, 2},
                {"remainder_at_price", 40, 4},
                {"price_zero", 44, 0},
                {"price_above_99", 44, 100}};
    for (const auto& row : rows) {
        unsigned char bad[AM_CREDIT_RECORD_SIZE];
        std::copy(data, data + sizeof data, bad);
        bad[row.offset] = row.value;
        EXPECT_FALSE(amCreditRecordDecode(bad, sizeof bad, &back)) << row.name;
    }
    EXPECT_FALSE(amCreditRecordDecode(data, sizeof data - 1, &back));
    EXPECT_FALSE(amCreditRecordDecode(nullptr, sizeof data, &back));
}

} // namespace credit_test
