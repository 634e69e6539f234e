// The reply parsers and the simulated I/O board: addressing, modes, the scripted panel as the
// master decodes it, recorded outputs, and replies that do not fit their request.
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/amJvs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One request frame to the board and its decoded reply; false when nothing (good) came back.
bool ask(amJvsSimBoard& board, uint8_t node, const Bytes& data, amJvsFrame* reply)
{
    uint8_t wire[kAM_JVS_MAX_FRAME];
    // Encoding fails with -1 for an empty or overlong payload, so every caller passes at least a
    // command byte.
    const int n = amJvsEncode(node, data.data(), data.size(), wire, sizeof wire);
    EXPECT_GT(n, 0);
    uint8_t answer[kAM_JVS_MAX_FRAME];
    const size_t got = board.exchange(wire, size_t(n), answer, sizeof answer);
    // A silent board and a damaged reply both come out as false, so a test that expects false
    // shows only that no good reply came, not which of the two happened.
    if (got == 0)
        return false;
    size_t used = 0;
    return amJvsDecode(answer, got, reply, &used, nullptr) == AM_JVS_DECODE_OK;
}

// Brings a board to address 1, the node that later requests in these tests name. The ASSERT needs
// a void function and returns only from this helper, so a failed assignment is recorded but the
// calling test runs on.
void addressBoard(amJvsSimBoard& board)
{
    amJvsFrame reply;
    // The result is dropped because a reset gets no reply. The reset comes first because a board
    // that already has an address would leave the assignment below unanswered.
    ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG}, &reply);
    ASSERT_TRUE(ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_SET_ADDRESS, 1}, &reply));
}

// One board is walked through its whole life, so the order of the requests matters: silent,
// addressed, answering for its own node only, then silent again after the reset.
TEST(JvsBoard, AnswersOnlyOnceAddressedAndForgetsItsAddressOnReset)
{
    amJvsSimBoard board;
    amJvsFrame reply;
    EXPECT_FALSE(ask(board, 1, {AM_JVS_CMD_READ_ID}, &reply)) << "no address yet";
    EXPECT_FALSE(ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG}, &reply))
        << "a reset is never answered";
    ASSERT_TRUE(ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_SET_ADDRESS, 1}, &reply));
    EXPECT_EQ(reply.node, kAM_JVS_NODE_MASTER);
    EXPECT_EQ(board.address(), 1);
    // The board must keep address 1 here. The READ_ID to node 1 further down succeeds only if this
    // second assignment did not replace it.
    EXPECT_FALSE(ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_SET_ADDRESS, 2}, &reply))
        << "an addressed board lets the assignment pass on";
    EXPECT_FALSE(ask(board, 2, {AM_JVS_CMD_READ_ID}, &reply)) << "another node's request";

    ASSERT_TRUE(ask(board, 1, {AM_JVS_CMD_READ_ID}, &reply));
    char id[kAM_JVS_ID_SIZE];
    // The parser terminates the text in id, which is what allows building a std::string from it
    // below.
    ASSERT_TRUE(amJvsParseId(reply.data, reply.count, id));
    EXPECT_NE(std::string(id).find("JVS I/O BOARD"), std::string::npos) << id;

    ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG}, &reply);
    // Address 0 stands for no address, and the request to node 1 that worked a moment ago now goes
    // unanswered.
    EXPECT_EQ(board.address(), 0);
    EXPECT_FALSE(ask(board, 1, {AM_JVS_CMD_READ_ID}, &reply));
}

TEST(JvsBoard, ModesReportTheirFeaturesOrNothing)
{
    struct Case
    {
        const char* name;
        amJvsSimBoard::Mode mode;
        bool answers;
        // Filled by position in the table, so a change in the order of the amJvsFeatures fields
        // would silently shift the expected values.
        amJvsFeatures expected;
    };
    // The cabinet row reads as 2 players with 13 switches each, 2 coin slots, 8 analogue channels
    // of 10 bits and 20 outputs. The deficient row keeps the 13 switches and 10 bits but has 1
    // player, no coin slots, 2 channels and 8 outputs.
    const Case cases[] = {
        {"cabinet", amJvsSimBoard::Mode::Present, true, {2, 13, 2, 8, 10, 20}},
        {"deficient", amJvsSimBoard::Mode::Deficient, true, {1, 13, 0, 2, 10, 8}},
        {"absent", amJvsSimBoard::Mode::Absent, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amJvsSimBoard board(c.mode);
        amJvsFrame reply;
        ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG}, &reply);
        EXPECT_EQ(ask(board, kAM_JVS_NODE_BROADCAST, {AM_JVS_CMD_SET_ADDRESS, 1}, &reply),
                  c.answers);
        // An absent board never takes an address, so there is no node to ask for features and its
        // expected record stays unused.
        if (!c.answers)
            continue;
        ASSERT_TRUE(ask(board, 1, {AM_JVS_CMD_FEATURES}, &reply));
        amJvsFeatures f;
        ASSERT_TRUE(amJvsParseFeatures(reply.data, reply.count, &f));
        EXPECT_EQ(f.players, c.expected.players);
        EXPECT_EQ(f.switchesPerPlayer, c.expected.switchesPerPlayer);
        EXPECT_EQ(f.coinSlots, c.expected.coinSlots);
        EXPECT_EQ(f.analogChannels, c.expected.analogChannels);
        EXPECT_EQ(f.analogBits, c.expected.analogBits);
        EXPECT_EQ(f.generalOutputs, c.expected.generalOutputs);
    }
}

// Everything goes through a whole cycle: panel state set on the board, a request built from a
// layout, framed, answered, decoded and parsed with the same layout.
TEST(JvsBoard, PollDecodesTheScriptedPanelAndRecordsOutputs)
{
    amJvsSimBoard board;
    addressBoard(board);
    board.setSystem(0x80);
    // The bits add up as 0x80 for START, 0x20 for UP and 0x02 for PUSH 1.
    board.setSwitchByte(0, 0, 0xA2); // START, UP, PUSH 1
    board.setSwitchByte(1, 0, 0x10); // player 2 DOWN
    board.setSwitchByte(1, 1, 0x40);
    board.setAnalog(0, 0x12C0);
    board.setAnalog(1, 0xFFFF); // the low 6 bits are below the board's 10-bit resolution
    // 0x0040 is the smallest step that survives the loss of the low 6 bits, so it must come back
    // unchanged, as must 0x12C0, whose low 6 bits are zero too.
    board.setAnalog(2, 0x0040);
    board.insertCoins(0, 3);
    // 0x3FFF + 2 is 0x4001, and modulo 0x4000 that leaves a count of 1.
    board.insertCoins(1, 0x3FFF + 2); // the 14-bit counter wraps
    // Set on the slot that wrapped, so the test also shows that count and condition stay apart:
    // both are expected as 1, each in its own field.
    board.setCoinCondition(1, 1);

    // The reply carries no counts of its own, so the parser can find its way only with the layout
    // the request was built from. Thirteen switches need two bytes per player, and three of the
    // board's eight channels are enough here.
    amJvsPollLayout layout;
    layout.players = 2;
    layout.switchBytes = 2;
    layout.coinSlots = 2;
    layout.analogChannels = 3;
    layout.outputCount = 2;
    // Must hold outputCount bytes, here two, since the request builder gets no separate length for
    // it.
    const uint8_t lamps[] = {0x83, 0xC0};
    uint8_t data[kAM_JVS_MAX_DATA];
    const int size = amJvsBuildPoll(layout, lamps, data, sizeof data);
    ASSERT_GT(size, 0);
    amJvsFrame reply;
    ASSERT_TRUE(ask(board, 1, Bytes(data, data + size), &reply));
    amJvsInputs in;
    ASSERT_TRUE(amJvsParsePoll(layout, reply.data, reply.count, &in));
    EXPECT_EQ(in.system, 0x80);
    EXPECT_EQ(in.switches[0][0], 0xA2);
    EXPECT_EQ(in.switches[1][0], 0x10);
    EXPECT_EQ(in.switches[1][1], 0x40);
    EXPECT_EQ(in.analog[0], 0x12C0);
    // 0xFFFF with the low 6 bits cleared is 0xFFC0.
    EXPECT_EQ(in.analog[1], 0xFFC0);
    EXPECT_EQ(in.analog[2], 0x0040);
    EXPECT_EQ(in.coins[0], 3);
    EXPECT_EQ(in.coins[1], 1);
    EXPECT_EQ(in.coinCondition[1], 1);
    EXPECT_TRUE(in.outputAcknowledged);
    EXPECT_EQ(board.lastOutput(), (Bytes{0x83, 0xC0}));
    // One poll makes one write, so the outputs were neither missed nor applied twice.
    EXPECT_EQ(board.outputWrites(), 1u);
}

// The frame itself is sound, so ask succeeds. The refusal has to come from the parser, which sees
// that the answer inside does not fit the layout.
TEST(JvsBoard, AskingMoreThanTheBoardHasIsAParameterErrorAndRefusedByTheParser)
{
    amJvsSimBoard board(amJvsSimBoard::Mode::Deficient);
    addressBoard(board);
    amJvsPollLayout layout;
    layout.players = 2; // the deficient board has one
    layout.switchBytes = 2;
    uint8_t data[kAM_JVS_MAX_DATA];
    const int size = amJvsBuildPoll(layout, nullptr, data, sizeof data);
    amJvsFrame reply;
    ASSERT_TRUE(ask(board, 1, Bytes(data, data + size), &reply));
    amJvsInputs in;
    // A marker value that shows whether the parser touched its output before refusing.
    in.system = 0x5A;
    EXPECT_FALSE(amJvsParsePoll(layout, reply.data, reply.count, &in));
    EXPECT_EQ(in.system, 0x5A) << "a refused reply changes nothing";
}

TEST(JvsReply, PollRepliesThatDoNotFitTheirLayoutAreRefused)
{
    // With this layout a good reply has 7 bytes: status, a report, the system byte, one switch
    // byte, a second report and two analogue bytes, high byte first.
    amJvsPollLayout layout;
    layout.players = 1;
    layout.switchBytes = 1;
    layout.analogChannels = 1;
    struct Case
    {
        const char* name;
        Bytes data;
        bool good;
    };
    // Each bad row differs from the first in one respect, apart from the empty one. The status
    // must be 1, each report must be 1, and the length must match exactly, so one byte too many is
    // refused just like one too few.
    const Case cases[] = {
        {"fits", {1, 1, 0x80, 0x11, 1, 0x12, 0x34}, true},
        {"short_analogue", {1, 1, 0x80, 0x11, 1, 0x12}, false},
        {"missing_answer", {1, 1, 0x80, 0x11}, false},
        {"trailing_byte", {1, 1, 0x80, 0x11, 1, 0x12, 0x34, 0x00}, false},
        {"status_not_normal", {2, 1, 0x80, 0x11, 1, 0x12, 0x34}, false},
        {"report_busy", {1, 3, 0x80, 0x11, 1, 0x12, 0x34}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amJvsInputs in;
        EXPECT_EQ(amJvsParsePoll(layout, c.data.data(), c.data.size(), &in), c.good);
        if (c.good) {
            EXPECT_EQ(in.system, 0x80);
            EXPECT_EQ(in.switches[0][0], 0x11);
            // 0x12 and 0x34 join to 0x1234 with the low bits kept: the cut to 10 bits is the
            // simulated board's doing, not the parser's.
            EXPECT_EQ(in.analog[0], 0x1234);
        }
    }
    // Counts above the node record's bounds are refused before anything is read or built.
    const amJvsPollLayout tooMany[] = {
        {kAM_JVS_MAX_PLAYERS + 1, 1, 0, 0, 0},      {1, kAM_JVS_SWITCH_BYTES + 1, 0, 0, 0},
        {0, 0, kAM_JVS_MAX_COIN_SLOTS + 1, 0, 0},   {0, 0, 0, kAM_JVS_MAX_ANALOG + 1, 0},
        {0, 0, 0, 0, kAM_JVS_MAX_OUTPUT_BYTES + 1},
    };
    // Filled with 1, which reads as a normal status and a normal report, so those bytes give the
    // parser no reason to refuse.
    const Bytes big(kAM_JVS_MAX_DATA, 1);
    for (const amJvsPollLayout& bad : tooMany) {
        amJvsInputs in;
        uint8_t out[kAM_JVS_MAX_DATA];
        EXPECT_FALSE(amJvsParsePoll(bad, big.data(), big.size(), &in));
        EXPECT_EQ(amJvsBuildPoll(bad, big.data(), out, sizeof out), -1);
    }
}

TEST(JvsReply, FeatureAndIdRepliesAreBounded)
{
    struct Case
    {
        const char* name;
        Bytes data;
        bool good;
        uint8_t players;
    };
    // A feature entry is a code and three more bytes, and code 0x00 ends the list. In the second
    // row the unknown code 0x13 is passed over with its 9, 9, 9, and the switch entry after it
    // still gives 2 players.
    const Case cases[] = {
        {"switches_and_end", {1, 1, 0x01, 2, 13, 0, 0x00}, true, 2},
        {"unknown_feature_skipped", {1, 1, 0x13, 9, 9, 9, 0x01, 2, 13, 0, 0x00}, true, 2},
        {"no_end", {1, 1, 0x01, 2, 13, 0}, false, 0},
        {"entry_cut", {1, 1, 0x01, 2}, false, 0},
        {"status_error", {3, 1, 0x00}, false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amJvsFeatures f;
        EXPECT_EQ(amJvsParseFeatures(c.data.data(), c.data.size(), &f), c.good);
        // Refused replies must leave players at 0. The row without an end holds a complete entry
        // for 2 players, so this catches a parser that stores entries before it knows the list is
        // whole.
        EXPECT_EQ(f.players, c.players);
    }

    char id[kAM_JVS_ID_SIZE];
    // The two leading bytes are status and report; the text starts after them.
    Bytes longId = {1, 1};
    longId.insert(longId.end(), 200, 'x'); // no terminator at all
    ASSERT_TRUE(amJvsParseId(longId.data(), longId.size(), id));
    // The text is cut to leave room for the terminator.
    EXPECT_EQ(std::strlen(id), kAM_JVS_ID_SIZE - 1);
    // Reuses id, which is still full of x, so the terminator must be written right after the B.
    const Bytes shortId = {1, 1, 'A', 'B'};
    ASSERT_TRUE(amJvsParseId(shortId.data(), shortId.size(), id));
    EXPECT_STREQ(id, "AB");
    const Bytes notNormal = {2};
    EXPECT_FALSE(amJvsParseId(notNormal.data(), notNormal.size(), id));
}

TEST(JvsBoard, InjectedFaultsDamageTheNextReplies)
{
    amJvsSimBoard board;
    addressBoard(board);
    uint8_t wire[kAM_JVS_MAX_FRAME];
    const uint8_t request[] = {AM_JVS_CMD_READ_ID};
    // Encoded once and sent for every exchange below, so any difference between the replies comes
    // from the injected fault.
    const int n = amJvsEncode(1, request, 1, wire, sizeof wire);
    struct Case
    {
        const char* name;
        void (amJvsSimBoard::*inject)(uint32_t);
        amJvsDecodeResult result;
    };
    const Case cases[] = {
        {"bad_sum", &amJvsSimBoard::injectBadSum, AM_JVS_DECODE_BAD_SUM},
        {"cut", &amJvsSimBoard::injectCutReply, AM_JVS_DECODE_TRUNCATED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (board.*c.inject)(1);
        // The fault is armed for one reply. The first exchange must show the damage and the second
        // must be good, which also proves that the board kept its address.
        for (amJvsDecodeResult expected : {c.result, AM_JVS_DECODE_OK}) {
            uint8_t reply[kAM_JVS_MAX_FRAME];
            const size_t got = board.exchange(wire, size_t(n), reply, sizeof reply);
            amJvsFrame frame;
            size_t used = 0;
            EXPECT_EQ(amJvsDecode(reply, got, &frame, &used, nullptr), expected);
        }
    }
}

} // namespace

namespace {

// A poll of player 1's first switch byte, the system byte and three analogue channels.
amJvsInputs pollPanel(amJvsSimBoard& board)
{
    // Returns a value, so it can use only EXPECT: after a failed poll the caller still gets a
    // record and goes on to compare it.
    amJvsPollLayout layout;
    layout.players = 2;
    layout.switchBytes = 1;
    layout.coinSlots = 1;
    layout.analogChannels = 3;
    layout.outputCount = 0;
    uint8_t data[kAM_JVS_MAX_DATA];
    const int size = amJvsBuildPoll(layout, nullptr, data, sizeof data);
    EXPECT_GT(size, 0);
    amJvsFrame reply;
    amJvsInputs in;
    EXPECT_TRUE(ask(board, 1, Bytes(data, data + size), &reply));
    EXPECT_TRUE(amJvsParsePoll(layout, reply.data, reply.count, &in));
    return in;
}

} // namespace

// Panel and overlay are kept apart on the board and joined when a poll is answered, so either can
// change without losing the other.
TEST(JvsBoard, OverlayIsOredIntoTheSwitchesAndReplacesOnlyItsOwnChannels)
{
    amJvsSimBoard board;
    addressBoard(board);
    board.setSwitchByte(0, 0, 0x20);  // UP on the panel
    board.setAnalog(0, 0x8000);
    board.setAnalog(1, 0x4000);
    board.setAnalog(2, 0x1000);
    amJvsSimBoard::Overlay overlay;
    overlay.panel.system = 0x80;
    overlay.panel.switches[0][0] = 0x80; // START from the script
    overlay.panel.switches[1][0] = 0x10;
    overlay.panel.analog[1] = 0xFF00;
    overlay.panel.analog[2] = 0x2000; // not in analogSet: the panel's value stays
    // Bit n stands for channel n, so only channel 1 is taken from the overlay.
    overlay.analogSet = 1u << 1;
    board.setOverlay(overlay);
    amJvsInputs in = pollPanel(board);
    EXPECT_EQ(in.system, 0x80);
    // 0x20 from the panel and 0x80 from the overlay give 0xA0.
    EXPECT_EQ(in.switches[0][0], 0xA0);
    EXPECT_EQ(in.switches[1][0], 0x10);
    EXPECT_EQ(in.analog[0], 0x8000);
    EXPECT_EQ(in.analog[1], 0xFF00);
    EXPECT_EQ(in.analog[2], 0x1000);
    // The panel written again (as the development feeder does each frame) keeps the overlay.
    board.setSwitchByte(0, 0, 0x00);
    in = pollPanel(board);
    EXPECT_EQ(in.switches[0][0], 0x80);
    board.setOverlay({});
    in = pollPanel(board);
    EXPECT_EQ(in.switches[0][0], 0x00);
    // The panel's own value is back, so the overlay had covered it without overwriting it.
    EXPECT_EQ(in.analog[1], 0x4000);
    EXPECT_EQ(board.overlay().analogSet, 0);
}
