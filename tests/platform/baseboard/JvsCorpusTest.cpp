// The seeds of the JVS reply fuzz target (fuzz/corpus/jvs_reply): real replies of the simulated
// board to the requests the node manager makes, with framing bytes in their data, and damaged
// forms of them. The test checks that the checked-in seeds are what it makes today; with
// RC_WRITE_JVS_CORPUS set it writes them anew.
#include "fuzz/JvsReplyFuzz.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/amJvs.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes replyOf(amJvsSimBoard& board, uint8_t node, const Bytes& data)
{
    uint8_t wire[kAM_JVS_MAX_FRAME];
    const int n = amJvsEncode(node, data.data(), data.size(), wire, sizeof wire);
    uint8_t reply[kAM_JVS_MAX_FRAME];
    const size_t got = board.exchange(wire, size_t(n), reply, sizeof reply);
    return Bytes(reply, reply + got);
}

struct Seed
{
    std::string name;
    Bytes bytes;
};

Bytes withLayout(const amJvsPollLayout& layout, const Bytes& wire)
{
    Bytes seed = {layout.players, layout.switchBytes, layout.coinSlots, layout.analogChannels,
                  layout.outputCount};
    seed.insert(seed.end(), wire.begin(), wire.end());
    return seed;
}

std::vector<Seed> makeSeeds()
{
    amJvsSimBoard board;
    replyOf(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_SET_ADDRESS, 1});
    // Values that put sync and escape bytes into the reply's data.
    board.setSystem(0x80);
    board.setSwitchByte(0, 0, 0xE0);
    board.setSwitchByte(0, 1, 0xD0);
    board.setSwitchByte(1, 0, 0x30);
    board.setAnalog(0, 0xE0C0);
    board.setAnalog(1, 0xD000);
    board.insertCoins(0, 0xE0);
    const amJvsPollLayout cabinet = {2, 2, 2, 3, 2};
    const uint8_t lamps[] = {0xD0, 0xE0};
    uint8_t request[kAM_JVS_MAX_DATA];
    const int size = amJvsBuildPoll(cabinet, lamps, request, sizeof request);
    const Bytes poll = replyOf(board, 1, Bytes(request, request + size));
    const Bytes features = replyOf(board, 1, {AM_JVS_CMD_FEATURES});
    const Bytes id = replyOf(board, 1, {AM_JVS_CMD_READ_ID});
    EXPECT_FALSE(poll.empty());
    EXPECT_FALSE(features.empty());
    EXPECT_FALSE(id.empty());

    Bytes badSum = poll;
    badSum[3] ^= 0x40;
    Bytes noiseAndTwo = {0x00, 0xD0, 0x13};
    noiseAndTwo.insert(noiseAndTwo.end(), features.begin(), features.end());
    noiseAndTwo.insert(noiseAndTwo.end(), poll.begin(), poll.end());
    const amJvsPollLayout past = {kAM_JVS_MAX_PLAYERS + 1, kAM_JVS_SWITCH_BYTES + 1,
                                  kAM_JVS_MAX_COIN_SLOTS + 1, kAM_JVS_MAX_ANALOG + 1,
                                  kAM_JVS_MAX_OUTPUT_BYTES + 1};
    return {
        {"poll_reply", withLayout(cabinet, poll)},
        {"poll_reply_cut",
         withLayout(cabinet, Bytes(poll.begin(), poll.begin() + long(poll.size() / 2)))},
        {"poll_reply_bad_sum", withLayout(cabinet, badSum)},
        {"poll_reply_layout_past_bounds", withLayout(past, poll)},
        {"features_reply", withLayout(cabinet, features)},
        {"id_reply", withLayout(cabinet, id)},
        {"noise_then_two_frames", withLayout(cabinet, noiseAndTwo)},
        {"zero_length_frame",
         withLayout(cabinet, {0xE0, 0x00, 0x00, 0xE0, 0x00, 0x02, 0x01, 0x03})},
    };
}

TEST(JvsCorpus, CheckedInSeedsAreTheBoardsRepliesOfToday)
{
    const std::vector<Seed> seeds = makeSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("jvs_reply"), seeds,
                             {.rewriteVariable = "RC_WRITE_JVS_CORPUS", .othersAllowed = true});
    // The replies really carry framing bytes in their data: the seeds reach the escape paths.
    const Bytes& poll = seeds[0].bytes;
    EXPECT_NE(
        std::find(poll.begin() + long(kJVS_FUZZ_LAYOUT_BYTES) + 1, poll.end(), kAM_JVS_ESCAPE),
        poll.end());
}

} // namespace
