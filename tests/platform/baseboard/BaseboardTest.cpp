// The baseboard's command blocks: in-process answers at once, a region serviced elsewhere is
// collected later without waiting, the region's contents are checked, and the same region in
// System V shared memory crosses a process boundary.
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/amJvs.h"
#include "platform/baseboard/bcCmd.h"
#include "platform/baseboard/bcShm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes into a buffer of the largest frame size, then cuts it to the length written. A failed
// encode gives an empty vector.
Bytes frameOf(uint8_t node, const Bytes& data)
{
    Bytes wire(kAM_JVS_MAX_FRAME);
    const int n = amJvsEncode(node, data.data(), data.size(), wire.data(), wire.size());
    wire.resize(size_t(n > 0 ? n : 0));
    return wire;
}

// Posts a JVS frame and collects it, waiting at most a second for a baseboard elsewhere.
bool transfer(bcTransport& transport, const Bytes& wire, bcCmdBlock* answer, Bytes* reply)
{
    const int block = transport.post(BC_CMD_JVS_TRANSFER, wire.data(), wire.size());
    if (block < 0)
        return false;
    // Room for a whole block's data, cut down below to the bytes really received.
    reply->assign(kBC_DATA_SIZE, 0);
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Collecting is tried before the deadline is looked at, so an in-process answer returns
    // without any sleep. True means that the block was answered, not that the command succeeded:
    // callers check usResult.
    while (!transport.collect(block, answer, reply->data(), reply->size(), &got)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    reply->resize(got);
    return true;
}

TEST(Baseboard, InProcessPostsAreAnsweredAtOnce)
{
    amJvsSimBoard board;
    bcBaseboard baseboard(&board);
    bcMemoryTransport transport(&baseboard);
    bcCmdBlock answer;
    Bytes reply;
    // Sent to node 0xFF, since the board has no address of its own yet; afterwards it answers as
    // node 1.
    ASSERT_TRUE(transfer(transport, frameOf(0xFF, {AM_JVS_CMD_SET_ADDRESS, 1}), &answer, &reply));
    EXPECT_EQ(answer.usResult, BC_RESULT_OK);
    amJvsFrame frame;
    size_t used = 0;
    ASSERT_EQ(amJvsDecode(reply.data(), reply.size(), &frame, &used, nullptr), AM_JVS_DECODE_OK);
    EXPECT_EQ(board.address(), 1);

    ASSERT_TRUE(
        transfer(transport, frameOf(0xFF, {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG}), &answer, &reply));
    // A reset gets no JVS reply, yet the block is still completed: the transfer succeeds with its
    // own result code and no bytes.
    EXPECT_EQ(answer.usResult, BC_RESULT_NO_REPLY);
    EXPECT_TRUE(reply.empty());

    baseboard.setPushSwitches(2);
    const int block = transport.post(BC_CMD_PUSHSW_READ, nullptr, 0);
    ASSERT_GE(block, 0);
    // The switches come back in the block's ulValue, so no data buffer is needed.
    ASSERT_TRUE(transport.collect(block, &answer, nullptr, 0, nullptr));
    EXPECT_EQ(answer.ulValue, 2u);
}

TEST(Baseboard, ARegionServicedElsewhereIsCollectedLaterWithoutWaiting)
{
    amJvsSimBoard board;
    bcBaseboard baseboard(&board);
    // Without a baseboard, posts stay pending in the region until service is called on it.
    bcMemoryTransport transport(nullptr);
    std::vector<int> blocks;
    for (size_t i = 0; i < kBC_BLOCKS; ++i)
        blocks.push_back(transport.post(BC_CMD_PUSHSW_READ, nullptr, 0));
    for (int block : blocks)
        EXPECT_GE(block, 0);
    EXPECT_EQ(transport.post(BC_CMD_PUSHSW_READ, nullptr, 0), -1) << "every block is out";
    bcCmdBlock answer;
    EXPECT_FALSE(transport.collect(blocks[0], &answer, nullptr, 0, nullptr)) << "not answered yet";

    // Set after the posts but before the servicing: the answers carry the value at the time of
    // service, 1.
    baseboard.setPushSwitches(1);
    EXPECT_EQ(baseboard.service(transport.region()), int(kBC_BLOCKS));
    // Block 1 is already answered when it is given up, so its answer must be discarded and the
    // block freed.
    transport.abandon(blocks[1]);
    // With block 1 abandoned, these three make up the four blocks the last loop expects to find
    // free. A larger kBC_BLOCKS would need more collected here.
    for (int block : {blocks[0], blocks[2], blocks[3]}) {
        ASSERT_TRUE(transport.collect(block, &answer, nullptr, 0, nullptr));
        EXPECT_EQ(answer.ulValue, 1u);
    }
    EXPECT_FALSE(transport.collect(blocks[1], &answer, nullptr, 0, nullptr)) << "abandoned";
    for (size_t i = 0; i < kBC_BLOCKS; ++i)
        EXPECT_GE(transport.post(BC_CMD_PUSHSW_READ, nullptr, 0), 0) << "all blocks free again";
}

TEST(Baseboard, RegionContentsAreCheckedOnBothSides)
{
    amJvsSimBoard board;
    bcBaseboard baseboard(&board);
    bcMemoryTransport transport(nullptr);
    // Direct access to the region lets the test change fields between post, service and collect,
    // as the other side of a shared region could.
    bcRegion* region = transport.region();

    // One byte more than a block holds, so the post is refused rather than cut short.
    const Bytes tooBig(kBC_DATA_SIZE + 1, 0x11);
    EXPECT_EQ(transport.post(BC_CMD_JVS_TRANSFER, tooBig.data(), tooBig.size()), -1);

    // A request size the game side never wrote: the baseboard refuses it.
    const Bytes wire = frameOf(0xFF, {AM_JVS_CMD_SET_ADDRESS, 1});
    int block = transport.post(BC_CMD_JVS_TRANSFER, wire.data(), wire.size());
    ASSERT_GE(block, 0);
    region->aBlocks[block].ulRequestSize = 0xFFFFFFFF;
    baseboard.service(region);
    bcCmdBlock answer;
    ASSERT_TRUE(transport.collect(block, &answer, nullptr, 0, nullptr));
    EXPECT_EQ(answer.usResult, BC_RESULT_BAD_ARGUMENT);
    // The address is still 0, which shows that the refused frame never reached the board.
    EXPECT_EQ(board.address(), 0);

    // A reply size beyond the block's data: never more than the caller's room is copied.
    block = transport.post(BC_CMD_JVS_TRANSFER, wire.data(), wire.size());
    baseboard.service(region);
    // Changed after the servicing, so it is collect that meets the bad size: it reports 16, the
    // caller's room, not 0x7FFFFFFF.
    region->aBlocks[block].ulReplySize = 0x7FFFFFFF;
    Bytes room(16, 0);
    size_t got = 0;
    ASSERT_TRUE(transport.collect(block, &answer, room.data(), room.size(), &got));
    EXPECT_EQ(got, room.size());

    // Can be posted like any command; it is the baseboard that answers it as unknown.
    block = transport.post(BC_CMD_NONE, nullptr, 0);
    baseboard.service(region);
    ASSERT_TRUE(transport.collect(block, &answer, nullptr, 0, nullptr));
    EXPECT_EQ(answer.usResult, BC_RESULT_UNKNOWN);

    // Comes after the other cases, because without the magic neither side accepts the region.
    // Service gives -1 here, distinct from the 0 that means nothing was waiting.
    region->ulMagic = 0;
    EXPECT_EQ(baseboard.service(region), -1);
    EXPECT_EQ(transport.post(BC_CMD_PUSHSW_READ, nullptr, 0), -1);
    EXPECT_FALSE(transport.collect(-1, &answer, nullptr, 0, nullptr));
    EXPECT_FALSE(transport.collect(int(kBC_BLOCKS), &answer, nullptr, 0, nullptr));
}

TEST(Baseboard, SharedMemoryRegionServedByAnotherProcess)
{
    bcShmRegion shm;
    ASSERT_TRUE(shm.create());
    // Forked after the region is created, because a child inherits System V attachments and so
    // needs no id to attach by.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The baseboard process: its own board, serving the inherited attachment until told to
        // stop (or for at most ten seconds).
        amJvsSimBoard board;
        // Set on the child's board alone; the parent has no board, so reading 0x80 there proves
        // that the answer crossed the processes.
        board.setSwitchByte(0, 0, 0x80);
        bcBaseboard baseboard(&board);
        bool stopped = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopped && std::chrono::steady_clock::now() < end) {
            // Sleeps only when nothing was serviced, so waiting commands are handled without a
            // pause between them.
            if (baseboard.service(shm.region(), &stopped) == 0)
                usleep(200);
        }
        // _exit skips destructors and exit handlers, so the child does not run the parent's test
        // cleanup. Status 3 means that the time ran out before a stop command.
        _exit(stopped ? 0 : 3);
    }
    bcMemoryTransport transport(shm.region(), nullptr);
    bcCmdBlock answer;
    Bytes reply;
    ASSERT_TRUE(transfer(transport, frameOf(0xFF, {AM_JVS_CMD_SET_ADDRESS, 1}), &answer, &reply));
    // Addressed to node 1, so it depends on the transfer before it. The arguments, one player and
    // one byte, must match the layout used for parsing.
    ASSERT_TRUE(transfer(transport, frameOf(1, {AM_JVS_CMD_READ_SWITCHES, 1, 1}), &answer, &reply));
    amJvsFrame frame;
    size_t used = 0;
    ASSERT_EQ(amJvsDecode(reply.data(), reply.size(), &frame, &used, nullptr), AM_JVS_DECODE_OK);
    amJvsPollLayout layout;
    layout.players = 1;
    layout.switchBytes = 1;
    amJvsInputs in;
    ASSERT_TRUE(amJvsParsePoll(layout, frame.data, frame.count, &in));
    EXPECT_EQ(in.switches[0][0], 0x80) << "the other process's panel";

    // Its answer is not collected; the child's exit status shows that the stop arrived.
    const int stop = transport.post(BC_CMD_STOP, nullptr, 0);
    ASSERT_GE(stop, 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Baseboard, SharedMemoryAttachRefusesForeignSegments)
{
    bcShmRegion region;
    EXPECT_FALSE(region.attach(-1));
    // A segment too small for a region, and one of the right size without a region's header.
    for (size_t size : {size_t(64), sizeof(bcRegion)}) {
        // A new segment is filled with zeros, so the one of full size passes on size and must be
        // refused for its header.
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        ASSERT_GE(id, 0);
        EXPECT_FALSE(region.attach(id)) << size;
        EXPECT_EQ(region.region(), nullptr);
        // Removed in each round, because a System V segment outlives the process that made it.
        shmctl(id, IPC_RMID, nullptr);
    }
    bcShmRegion made;
    ASSERT_TRUE(made.create());
    // Linux keeps such a segment until the last detach and still lets it be attached by id; made
    // holds it alive here.
    EXPECT_TRUE(region.attach(made.id())) << "a marked-for-removal segment stays attachable";
    EXPECT_TRUE(bcCmdCheckRegion(region.region()));
}

} // namespace
