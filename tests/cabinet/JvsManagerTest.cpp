// The JVS node manager against the simulated board: detection, decoding of the scripted panel,
// coins and SERVICE, the general outputs with their -1 rule, refused replies, and a baseboard
// that answers later (in-region, and in another process over shared memory).
#include "cabinet/sInterfaceJvsManager.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/bcCmd.h"
#include "platform/baseboard/bcShm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Jvs = _sInterfaceJvsManager;
using Bytes = std::vector<uint8_t>;

// One frame of bus traffic: send the requests, then collect the answers. The internal board
// answers within the same call; a baseboard behind a transport may leave the answer to a later
// frame.
void pollBus()
{
    Jvs::executeReq();
    Jvs::executeAck();
}

// The manager keeps the caller's transport until terminate: let go of it before it dies.
struct Detach
{
    // Must be declared after the transport: locals are destroyed in reverse order, so this runs
    // while the transport still exists. The fixture's TearDown comes after the test body has
    // returned, which would be too late.
    ~Detach() { Jvs::terminate(); }
};

// The manager is static, so every test has to end it, or its nodes and counters would reach the
// next one.
class JvsManager : public ::testing::Test
{
protected:
    void TearDown() override { Jvs::terminate(); }
};

TEST_F(JvsManager, DetectionFindsOneNoneOrADeficientBoard)
{
    struct Case
    {
        const char* name;
        Jvs::Setup setup;
        int32_t nodes;
        bool fulfilled;
    };
    // A deficient board still counts as a detected node and gets an address, but bFulfilled is
    // false: it reports one player where the cabinet needs two.
    const Case cases[] = {
        {"cabinet_board", Jvs::Setup::Internal, 1, true},
        {"no_board", Jvs::Setup::NoBoard, 0, false},
        {"deficient_board", Jvs::Setup::Deficient, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Initialised again with no terminate between the cases, so each call must replace the
        // nodes found by the one before.
        EXPECT_EQ(Jvs::initialize(c.setup), c.nodes);
        EXPECT_EQ(Jvs::_nDetectNodes, c.nodes);
        const Jvs::NodeInfo& node = Jvs::getNodeInfo(Jvs::NODE_1ST);
        EXPECT_EQ(node.bFulfilled, c.fulfilled);
        if (c.nodes == 0) {
            // Address 0 marks an empty record. Real nodes are numbered from 1, so node index 0 has
            // address 1.
            EXPECT_EQ(node.ucAddress, 0);
            continue;
        }
        EXPECT_EQ(node.ucAddress, 1);
        EXPECT_EQ(Jvs::getSimBoard()->address(), 1);
        EXPECT_NE(std::string(node.acId).find("JVS I/O BOARD"), std::string::npos) << node.acId;
        EXPECT_EQ(node.ucCommandRevision, 0x13);
        EXPECT_EQ(node.ucJvsRevision, 0x30);
        EXPECT_EQ(node.ucCommVersion, 0x10);
        EXPECT_EQ(node.features.players, c.fulfilled ? 2 : 1);
    }
}

TEST_F(JvsManager, DecodesTheScriptedPanelIntoTheNodeRecord)
{
    // The controls set on the board below become visible in the node record through a poll, not at
    // once.
    ASSERT_EQ(Jvs::initialize(), 1);
    amJvsSimBoard& board = *Jvs::getSimBoard();
    board.setSystem(0x80);                  // TEST
    board.setSwitchByte(0, 0, 0x80 | 0x02); // START, PUSH 1 (VIEW CHANGE)
    board.setSwitchByte(0, 1, 0x40);
    board.setSwitchByte(1, 0, 0x20); // player 2 UP: gear up
    board.setAnalog(0, 0x3000);
    board.setAnalog(1, 0xC800);
    board.setAnalog(2, 0x1900);
    pollBus();
    const Jvs::NodeInfo& node = Jvs::getNodeInfo(Jvs::NODE_1ST);
    EXPECT_EQ(node.aucSwitch[0], 0x80);
    EXPECT_EQ(node.aucSwitch[1], 0x82);
    EXPECT_EQ(node.aucSwitch[2], 0x40);
    // The index is 1 + 4 * player + byte, with one system byte in front: player 2's first byte is
    // at 1 + 4 + 0 = 5.
    EXPECT_EQ(node.aucSwitch[1 + 4], 0x20) << "player 2 starts four bytes after player 1";
    EXPECT_EQ(node.ausAnalog[0] >> 8, 0x30);
    EXPECT_EQ(node.ausAnalog[1] >> 8, 0xC8);
    EXPECT_EQ(node.ausAnalog[2] >> 8, 0x19);
    EXPECT_EQ(node.ulUpdates, 1u);

    // node is a reference to the manager's own record, so it shows the new values without being
    // fetched again.
    board.setSwitchByte(0, 0, 0);
    pollBus();
    EXPECT_EQ(node.aucSwitch[1], 0) << "refreshed every frame";
    EXPECT_EQ(node.ulUpdates, 2u);
}

TEST_F(JvsManager, CoinsAndServicePressesAreTakenOnceEach)
{
    ASSERT_EQ(Jvs::initialize(), 1);
    amJvsSimBoard& board = *Jvs::getSimBoard();
    board.insertCoins(0, 5); // before the first reading: the chute's base, not credited again
    pollBus();
    EXPECT_EQ(Jvs::takeCoins(0), 0);

    // Chute 0 gets 2 coins here and 1 more below, which makes the 3 expected; the extra polls see
    // an unchanged counter and add nothing.
    board.insertCoins(0, 2);
    board.insertCoins(1, 1);
    pollBus();
    // The output test polls five times in a frame: nothing may be lost or doubled.
    board.insertCoins(0, 1);
    for (int i = 0; i < 5; ++i)
        pollBus();
    EXPECT_EQ(Jvs::takeCoins(0), 3);
    EXPECT_EQ(Jvs::takeCoins(1), 1);
    // Taking coins also empties the credit, so a second call in the same frame finds 0.
    EXPECT_EQ(Jvs::takeCoins(0), 0) << "taken";
    // A chute number out of range gives 0 instead of reading past the chutes.
    EXPECT_EQ(Jvs::takeCoins(-1), 0);
    EXPECT_EQ(Jvs::takeCoins(99), 0);

    // The 14-bit chute counter wraps between two readings.
    board.insertCoins(1, 0x3FFF);
    // Chute 1 stood at 1, and 1 + 0x3FFF wraps to 0. The difference modulo 0x4000 is still 0x3FFF,
    // the largest jump that can be told apart; 0x4000 coins between two readings would look like
    // none. The credit itself is wider than 14 bits: 0x3FFF + 3 = 0x4002.
    pollBus();
    board.insertCoins(1, 3);
    pollBus();
    EXPECT_EQ(Jvs::takeCoins(1), 0x3FFF + 3);

    // SERVICE from the panel (P1 bit 6) and from the baseboard's push switch (bit 1).
    board.setSwitchByte(0, 0, 0x40);
    pollBus();
    pollBus(); // held: still one press
    // Released before the push switch is used, so that the two sources give two separate presses:
    // one from the panel, one from the baseboard.
    board.setSwitchByte(0, 0, 0);
    pollBus();
    Jvs::getBaseboard()->setPushSwitches(2);
    pollBus();
    EXPECT_EQ(Jvs::_nPushswData, 2u);
    EXPECT_EQ(Jvs::takeServicePresses(), 2);
    EXPECT_EQ(Jvs::takeServicePresses(), 0);
    // Replaces the switch value 2 with 1, so SERVICE is let go and TEST is down.
    Jvs::getBaseboard()->setPushSwitches(1);
    pollBus();
    EXPECT_EQ(Jvs::_nPushswData, 1u) << "TEST push switch";
}

TEST_F(JvsManager, GeneralOutputsReachTheBoardAndFollowTheMinusOneRule)
{
    ASSERT_EQ(Jvs::initialize(), 1);
    amJvsSimBoard& board = *Jvs::getSimBoard();
    const uint8_t lamps[] = {0x83, 0xC0};
    const uint8_t other[] = {0x01, 0x02};
    // The first argument is the node's bus address, which starts at 1, not the node index. The
    // bytes are just queued here and go out with the next poll.
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), 0);
    // A node has room for one output that is not yet acknowledged. A refused call leaves the
    // queued bytes alone, as lastOutput shows after the poll.
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, other), -1) << "the first is still pending";
    pollBus();
    EXPECT_EQ(board.lastOutput(), (Bytes{0x83, 0xC0}));
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, other), 0) << "acknowledged: the next may queue";

    struct Refused
    {
        const char* name;
        int32_t address;
        int32_t count;
        const uint8_t* bytes;
    };
    // One byte more than the output buffer holds, to test the upper limit.
    const uint8_t many[kAM_JVS_MAX_OUTPUT_BYTES + 1] = {};
    // Sends the output queued just above. Otherwise the calls below could get -1 because one is
    // pending, and not for the reason each row names.
    Jvs::executeReq();
    Jvs::executeAck();
    const Refused refused[] = {
        {"node_0_is_address_1_not_0", 0, 2, lamps},
        {"no_node_at_address_2", 2, 2, lamps},
        {"count_0", 1, 0, lamps},
        {"count_negative", 1, -1, lamps},
        {"count_beyond_buffer", 1, int32_t(sizeof many), many},
        {"null_bytes", 1, 2, nullptr},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(Jvs::setGeneralOutput(r.address, r.count, r.bytes), -1) << r.name;

    // The output test's "all off": five rounds of queue, send, collect within one frame.
    const uint32_t before = board.outputWrites();
    const uint8_t off[] = {0, 0};
    for (int i = 0; i < 5; ++i) {
        // Returns 0 in each round because executeAck has already collected the acknowledgement of
        // the round before.
        EXPECT_EQ(Jvs::setGeneralOutput(1, 2, off), 0) << "round " << i;
        Jvs::executeReq();
        Jvs::executeAck();
    }
    EXPECT_EQ(board.outputWrites(), before + 5);
    EXPECT_EQ(board.lastOutput(), (Bytes{0, 0}));

    Jvs::initialize(Jvs::Setup::NoBoard);
    // The same arguments were accepted earlier; after detection found no board, address 1 belongs
    // to nobody.
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), -1) << "no node at all";
}

TEST_F(JvsManager, RefusedRepliesAreCountedAndKeepTheLastInputs)
{
    ASSERT_EQ(Jvs::initialize(), 1);
    amJvsSimBoard& board = *Jvs::getSimBoard();
    board.setSwitchByte(0, 0, 0x80);
    pollBus();
    const Jvs::NodeInfo& node = Jvs::getNodeInfo(Jvs::NODE_1ST);
    ASSERT_EQ(node.aucSwitch[1], 0x80);

    const uint8_t lamps[] = {0x40, 0x00};
    // Queued so that it travels with the request whose reply is about to be damaged.
    ASSERT_EQ(Jvs::setGeneralOutput(1, 2, lamps), 0);
    const uint32_t writes = board.outputWrites();
    board.setSwitchByte(0, 0, 0x10);
    // Spoils one reply and not the request: the board has already received the output, but the
    // manager cannot know that.
    board.injectBadSum(1);
    pollBus();
    EXPECT_EQ(Jvs::getCounters().badSum, 1u);
    EXPECT_EQ(node.aucSwitch[1], 0x80) << "a refused reply changes nothing";
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), -1) << "unacknowledged output stays pending";

    // A reply that ends early has its own counter, apart from bad checksums, but is refused in the
    // same way: no input changes and the output stays pending.
    board.injectCutReply(1);
    pollBus();
    EXPECT_EQ(Jvs::getCounters().truncated, 1u);
    EXPECT_EQ(node.aucSwitch[1], 0x80);

    pollBus();
    EXPECT_EQ(node.aucSwitch[1], 0x10);
    // Bad sum, cut reply and good reply make three requests, each carrying the output. The board
    // may thus see the same output several times, which does no harm because it sets lamp states
    // and does not count.
    EXPECT_EQ(board.outputWrites(), writes + 3) << "the output went out again with each request";
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), 0) << "acknowledged at last";
}

TEST_F(JvsManager, NodeNumbersOutsideTheDetectedOnesGiveAnEmptyRecord)
{
    ASSERT_EQ(Jvs::initialize(), 1);
    // All bits are set on the real node, so a bad number that fell back to node 0 would show 0xFF
    // instead of 0.
    Jvs::getSimBoard()->setSwitchByte(0, 0, 0xFF);
    pollBus();
    // One node was detected, so 0 is the single valid number; 1 is just past the end, and -1 and
    // 1000 lie far outside.
    for (int32_t n : {-1, 1, 3, 4, 1000}) {
        const Jvs::NodeInfo& node = Jvs::getNodeInfo(Jvs::NODE_NUMBER(n));
        EXPECT_EQ(node.ucAddress, 0) << n;
        EXPECT_EQ(node.aucSwitch[1], 0) << n;
    }
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).aucSwitch[1], 0xFF);
}

TEST_F(JvsManager, ABaseboardElsewhereIsCollectedAtTheNextFrameWithoutBlocking)
{
    // The order of these four locals matters: the baseboard uses the board, and detach has to go
    // before the transport. Nothing answers on this transport unless the test calls
    // baseboard.service on its region.
    amJvsSimBoard board;
    bcBaseboard baseboard(&board);
    bcMemoryTransport transport(nullptr);
    Detach detach;
    // Detection waits (bounded) for answers: serve the region meanwhile.
    std::atomic<bool> detecting{true};
    std::thread server([&] {
        // Sleeps when there was nothing to serve, and otherwise takes the next request at once, so
        // detection is not slowed down.
        while (detecting.load())
            if (baseboard.service(transport.region()) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    // The result is kept and asserted after the join: leaving the test with a joinable thread
    // would end the whole program through std::terminate.
    const int32_t nodes = Jvs::initialize(&transport, 1000);
    detecting = false;
    // From here on the board and the baseboard are used by this thread alone, and requests stay
    // unanswered until the test serves them.
    server.join();
    ASSERT_EQ(nodes, 1);

    board.setSwitchByte(0, 0, 0x80);
    const uint8_t lamps[] = {0x80, 0x00};
    ASSERT_EQ(Jvs::setGeneralOutput(1, 2, lamps), 0);
    const auto start = std::chrono::steady_clock::now();
    pollBus();
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent, std::chrono::milliseconds(5)) << "no wait for the answer";
    EXPECT_EQ(Jvs::getOutstanding(), 2) << "the poll and the push-switch read are out";
    // Nothing has been decoded: the counter goes up with a reply, not with a request.
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).ulUpdates, 0u);
    // The bytes have left, but the slot is freed by the acknowledgement and not by sending.
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), -1) << "sent, not yet acknowledged";

    const uint32_t posted = transport.posted();
    pollBus(); // still unanswered: nothing posted twice, nothing decoded
    EXPECT_EQ(Jvs::getOutstanding(), 2);
    EXPECT_EQ(transport.posted(), posted);

    baseboard.service(transport.region()); // the baseboard answers between frames
    // executeReq collects what has arrived before it posts again, so the inputs and the
    // acknowledgement are there even without a call to executeAck.
    Jvs::executeReq();                     // collects, then asks again
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).aucSwitch[1], 0x80);
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).ulUpdates, 1u);
    EXPECT_EQ(board.lastOutput(), (Bytes{0x80, 0x00}));
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, lamps), 0);
}

TEST_F(JvsManager, ABaseboardThatNeverAnswersIsGivenUpAndAskedAgain)
{
    amJvsSimBoard board;
    bcBaseboard baseboard(&board);
    bcMemoryTransport transport(nullptr);
    Detach detach;
    std::atomic<bool> detecting{true};
    std::thread server([&] {
        while (detecting.load())
            if (baseboard.service(transport.region()) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    ASSERT_EQ(Jvs::initialize(&transport, 1000), 1);
    detecting = false;
    server.join();

    // Forty frames without an answer are more than the manager waits, so at least one request is
    // written off and counted in noReply.
    for (int i = 0; i < 40; ++i)
        pollBus();
    EXPECT_GE(Jvs::getCounters().noReply, 1u);
    EXPECT_LE(Jvs::getOutstanding(), 2) << "never more than one request a node in flight";
    // Once the baseboard answers again, polling resumes within a frame or two.
    for (int i = 0; i < 3; ++i) {
        // Served before the poll, so an answer is already waiting when the manager collects.
        // Several rounds are allowed because old requests may still have to be cleared first.
        baseboard.service(transport.region());
        pollBus();
    }
    EXPECT_GE(Jvs::getNodeInfo(Jvs::NODE_1ST).ulUpdates, 1u);
}

TEST_F(JvsManager, DetectionWithoutAnyBaseboardAnswerEndsInTime)
{
    bcMemoryTransport transport(nullptr);
    Detach detach;
    const auto start = std::chrono::steady_clock::now();
    // No thread serves the region, so detection has to run into its own limit and report 0 nodes.
    EXPECT_EQ(Jvs::initialize(&transport, 20), 0);
    // Far above the limit passed in, so a busy machine does not fail the test; it guards against a
    // wait without end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Polling with no node is allowed and must not make one appear.
    pollBus();
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).ucAddress, 0);
}

TEST_F(JvsManager, NodeOfABaseboardProcessOverSharedMemory)
{
    bcShmRegion shm;
    // Created before the fork, so parent and child use the same shared region.
    ASSERT_TRUE(shm.create());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // After the fork the child has its own memory, and the parent cannot reach this board. Its
        // controls are therefore set before the serving starts, and the parent sees them through
        // the region alone.
        amJvsSimBoard board;
        board.setSwitchByte(0, 0, 0x84); // START, RIGHT
        board.setAnalog(1, 0xAB00);
        bcBaseboard baseboard(&board);
        bool stopped = false;
        // Ends the child by itself if no stop command comes, for example when the parent fails an
        // assertion and leaves early.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopped && std::chrono::steady_clock::now() < end)
            if (baseboard.service(shm.region(), &stopped) == 0)
                usleep(200);
        // _exit skips the exit handlers and buffered output copied from the parent, so the test
        // framework does not finish twice. Status 0 means stopped on command, 3 that the time ran
        // out.
        _exit(stopped ? 0 : 3);
    }
    bcMemoryTransport transport(shm.region(), nullptr);
    Detach detach;
    EXPECT_EQ(Jvs::initialize(&transport, 1000), 1);
    EXPECT_TRUE(Jvs::getNodeInfo(Jvs::NODE_1ST).bFulfilled);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The child runs at its own pace, so the number of frames until the first reply is not fixed;
    // the loop polls until one is decoded or five seconds are over.
    while (Jvs::getNodeInfo(Jvs::NODE_1ST).ulUpdates == 0
           && std::chrono::steady_clock::now() < end) {
        pollBus();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).aucSwitch[1], 0x84);
    EXPECT_EQ(Jvs::getNodeInfo(Jvs::NODE_1ST).ausAnalog[1] >> 8, 0xAB);
    Jvs::terminate();
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // A negative result means the command was not accepted, so it is posted again for up to two
    // seconds.
    while (transport.post(BC_CMD_STOP, nullptr, 0) < 0 && std::chrono::steady_clock::now() < stopBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int status = -1;
    // This wait has no time limit of its own; it ends because the child's loop stops after ten
    // seconds at the latest.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child reports 0 just when the stop command reached it, so this also proves that the
    // command crossed the shared region.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
