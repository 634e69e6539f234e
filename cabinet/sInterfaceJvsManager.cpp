/*
 * Finds the cabinet's JVS I/O boards at start-up and then keeps one poll per board in flight,
 * turning the answers into switch, analog, coin and service state that the game reads or takes.
 * initialize() sets up a transport, either one built here over a simulated board or one passed in,
 * and detect() addresses the boards with blocking exchanges. After that executeReq() posts a poll
 * and executeAck() picks up answers, both through collect(), which hands each good block to
 * decode(). Everything lives in one global state without a lock, so the calls belong on one
 * thread. terminate() drops the blocks still out and clears that state.
 */
#include "cabinet/sInterfaceJvsManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "core/nuvoset/Platform.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/bcCmd.h"
#include "platform/baseboard/bcSwitchFeed.h"

namespace {

using JvsManager = _sInterfaceJvsManager;

// An answer that has not come after this many polls is given up and asked again; a remote
// baseboard answers within a frame or two.
constexpr uint32_t kMAX_WAIT_POLLS = 30;

// Names the FIFO whose lines press the in-process baseboard's push switches (bcSwitchFeed).
constexpr const char* kSWITCH_FIFO_VARIABLE = "RC_SWITCH_FIFO";

// One pending output per node. The bytes stay here after sending, so a request that gets no answer
// can be repeated without the caller's help.
struct JvsOutput
{
    uint8_t bytes[kAM_JVS_MAX_OUTPUT_BYTES] = {};
    uint8_t count = 0;
    bool queued = false;   // waiting for the next request
    bool inFlight = false; // sent, not yet acknowledged
};

struct JvsNodeState
{
    JvsManager::NodeInfo info = {};
    amJvsPollLayout layout; // what the node is asked each frame
    JvsOutput output;
    // A block number from the transport, or -1 when the node is free to be asked again.
    int block = -1;                             // the poll in flight
    // Kept apart from layout because the answer has to be parsed by what was asked then, including
    // the output count that only some polls carry.
    amJvsPollLayout sent;                       // the layout of that poll
    uint32_t waited = 0;                        // polls it has been in flight
    bool coinBase[kAM_JVS_MAX_COIN_SLOTS] = {}; // the chute has a first reading
};

struct JvsManagerState
{
    bcTransport* transport = nullptr;
    std::unique_ptr<amJvsSimBoard> board;
    // Declared in the order of dependence: the baseboard holds a raw pointer to the board, and the
    // transport one to the baseboard. All three stay null when the caller brings its own
    // transport.
    std::unique_ptr<bcBaseboard> baseboard;
    std::unique_ptr<bcMemoryTransport> ownTransport;
    bcSwitchFeed switchFeed;
    uint32_t switchFeedRefused = 0; // refusals already reported
    JvsNodeState nodes[JvsManager::kMAX_NODES];
    int pushswBlock = -1;
    uint32_t pushswWaited = 0;
    amJvsCounters counters;
    int32_t coins[kAM_JVS_MAX_COIN_SLOTS] = {};
    int32_t servicePresses = 0;
    bool serviceHeld = false;
};

// No lock guards this state.
JvsManagerState g_jvsManager;
const JvsManager::NodeInfo kNoNode = {};

// The feature needs of the game: without them the input device raises error 12.
bool fulfils(const amJvsFeatures& f)
{
    // The result is only recorded in bFulfilled. A board that falls short is still counted and
    // polled.
    return f.players >= 2 && f.switchesPerPlayer >= 6 && f.coinSlots >= 1 && f.analogChannels >= 3
           && f.generalOutputs >= 16;
}

// Cuts what the board reports down to what the fixed arrays hold, so later loops over players,
// coin slots and channels stay within them. The output count is not set here; executeReq() adds it
// to its own copy when an output waits.
amJvsPollLayout layoutFor(const amJvsFeatures& f)
{
    amJvsPollLayout layout;
    layout.players = uint8_t(std::min<size_t>(f.players, kAM_JVS_MAX_PLAYERS));
    // Rounds the switches up to whole bytes before the limit applies: 6 switches give (6 + 7) / 8
    // = 1 byte, 13 give 20 / 8 = 2.
    layout.switchBytes =
        uint8_t(std::min<size_t>((size_t(f.switchesPerPlayer) + 7) / 8, kAM_JVS_SWITCH_BYTES));
    layout.coinSlots = uint8_t(std::min<size_t>(f.coinSlots, kAM_JVS_MAX_COIN_SLOTS));
    layout.analogChannels = uint8_t(std::min<size_t>(f.analogChannels, kAM_JVS_MAX_ANALOG));
    return layout;
}

// Counts a press only on the change from released to held. The two sources are joined first, so
// pressing one while the other is down adds nothing. It runs after a push-switch answer and after
// a good poll of the first node, since either can change the result.
void updateService()
{
    const JvsManager::NodeInfo& node = JvsManager::getNodeInfo(JvsManager::NODE_1ST);
    const bool held = (node.aucSwitch[1] & 0x40) != 0 || (JvsManager::_nPushswData & 2) != 0;
    if (held && !g_jvsManager.serviceHeld)
        ++g_jvsManager.servicePresses;
    g_jvsManager.serviceHeld = held;
}

// Only when the variable is set: nothing is read from outside otherwise.
void openSwitchFeed()
{
    const char* path = std::getenv(kSWITCH_FIFO_VARIABLE);
    // An empty value counts as unset.
    if (!path || !*path)
        return;
    switch (g_jvsManager.switchFeed.open(path)) {
    case bcSwitchFeed::Open::OK:
        nuvo::Platform::printf("[JVS] push switches from %s=%s\n", kSWITCH_FIFO_VARIABLE, path);
        break;
    case bcSwitchFeed::Open::CannotOpen:
        nuvo::Platform::printf("[JVS] %s=%s cannot be opened; no push switches from it\n",
                               kSWITCH_FIFO_VARIABLE, path);
        break;
    case bcSwitchFeed::Open::NotAFifo:
        nuvo::Platform::printf("[JVS] %s=%s is not a FIFO; no push switches from it\n",
                               kSWITCH_FIFO_VARIABLE, path);
        break;
    }
}

void pollSwitchFeed()
{
    bcSwitchFeed& feed = g_jvsManager.switchFeed;
    if (!feed.isOpen() || !g_jvsManager.baseboard)
        return;
    feed.poll(*g_jvsManager.baseboard);
    // The feed's count is a running total, so only the growth is reported: with 3 already reported
    // and 5 now, the line says 2. Without the stored total the message would repeat each frame.
    if (feed.refused() != g_jvsManager.switchFeedRefused) {
        nuvo::Platform::printf("[JVS] %s: %u line(s) passed over; a line is TEST or SERVICE, "
                               "then 1 or 0\n",
                               kSWITCH_FIFO_VARIABLE,
                               unsigned(feed.refused() - g_jvsManager.switchFeedRefused));
        g_jvsManager.switchFeedRefused = feed.refused();
    }
}

// An output whose request got no good answer goes out again with the next request.
void requeue(JvsOutput& output)
{
    // Does nothing unless an output is in flight, so callers may use it after any failed poll,
    // whether or not that poll carried an output.
    if (output.inFlight) {
        output.inFlight = false;
        output.queued = true;
    }
}

} // namespace

int32_t _sInterfaceJvsManager::_nDetectNodes = 0;
bool _sInterfaceJvsManager::_bUseCredit = true;
uint32_t _sInterfaceJvsManager::_nPushswData = 0;

int32_t _sInterfaceJvsManager::initialize(Setup setup)
{
    // Makes a repeated initialize() start from an empty state, with no block left on the old
    // transport.
    terminate();
    const amJvsSimBoard::Mode mode = setup == Setup::NoBoard     ? amJvsSimBoard::Mode::Absent
                                     : setup == Setup::Deficient ? amJvsSimBoard::Mode::Deficient
                                                                 : amJvsSimBoard::Mode::Present;
    g_jvsManager.board = std::make_unique<amJvsSimBoard>(mode);
    g_jvsManager.baseboard = std::make_unique<bcBaseboard>(g_jvsManager.board.get());
    g_jvsManager.ownTransport = std::make_unique<bcMemoryTransport>(g_jvsManager.baseboard.get());
    g_jvsManager.transport = g_jvsManager.ownTransport.get();
    openSwitchFeed();
    // A timeout of 0 is enough only because the in-process transport has its answer ready:
    // exchange() tries to collect once before it looks at the deadline.
    return detect(0);
}

// The transport remains the caller's and has to outlive its use here, up to terminate(), which may
// still call abandon() on it. A null transport yields 0 nodes.
int32_t _sInterfaceJvsManager::initialize(bcTransport* transport, uint32_t timeoutMs)
{
    terminate();
    g_jvsManager.transport = transport;
    return detect(timeoutMs);
}

void _sInterfaceJvsManager::terminate()
{
    // Blocks are given back first, while the transport still exists and the node table still knows
    // their numbers.
    if (g_jvsManager.transport) {
        for (JvsNodeState& node : g_jvsManager.nodes)
            if (node.block >= 0)
                g_jvsManager.transport->abandon(node.block);
        if (g_jvsManager.pushswBlock >= 0)
            g_jvsManager.transport->abandon(g_jvsManager.pushswBlock);
    }
    g_jvsManager.transport = nullptr;
    g_jvsManager.switchFeed.close();
    g_jvsManager.switchFeedRefused = 0;
    // Released from the user down to the used: transport, baseboard, board. Another order would
    // leave a raw pointer to a destroyed object for a while.
    g_jvsManager.ownTransport.reset();
    g_jvsManager.baseboard.reset();
    g_jvsManager.board.reset();
    for (JvsNodeState& node : g_jvsManager.nodes)
        node = JvsNodeState{};
    g_jvsManager.pushswBlock = -1;
    g_jvsManager.pushswWaited = 0;
    g_jvsManager.counters = amJvsCounters{};
    std::fill(std::begin(g_jvsManager.coins), std::end(g_jvsManager.coins), 0);
    g_jvsManager.servicePresses = 0;
    g_jvsManager.serviceHeld = false;
    _nDetectNodes = 0;
    _nPushswData = 0;
}

// Sends one frame and waits for its answer, sleeping 200 microseconds between tries. True means a
// well-formed frame addressed to the master is in reply; the status inside it is left for the
// caller to check. With a null reply the result is false even after an answer, which is why
// detect() ignores it for the resets. The transport must be set.
bool _sInterfaceJvsManager::exchange(uint8_t node, const uint8_t* data, size_t size,
                                     amJvsFrame* reply, uint32_t timeoutMs)
{
    uint8_t wire[kAM_JVS_MAX_FRAME];
    const int n = amJvsEncode(node, data, size, wire, sizeof wire);
    if (n < 0)
        return false;
    const int block = g_jvsManager.transport->post(BC_CMD_JVS_TRANSFER, wire, size_t(n));
    if (block < 0)
        return false;
    // Detection runs once at start-up, before the frame loop, so it may wait; always bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bcCmdBlock answer;
    uint8_t bytes[kBC_DATA_SIZE];
    size_t got = 0;
    while (!g_jvsManager.transport->collect(block, &answer, bytes, sizeof bytes, &got)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Without this the block would stay taken after nobody waits for it any more.
            g_jvsManager.transport->abandon(block);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (answer.usResult != BC_RESULT_OK || !reply)
        return false;
    size_t used = 0;
    if (amJvsDecode(bytes, got, reply, &used, &g_jvsManager.counters) != AM_JVS_DECODE_OK)
        return false;
    if (reply->node != kAM_JVS_NODE_MASTER) {
        ++g_jvsManager.counters.badReply;
        return false;
    }
    return true;
}

// Hands out addresses from 1 up until one is not accepted, so the node with address n sits at
// index n - 1. Only the address step decides whether a node counts: a board that fails the later
// questions is kept, with those fields as they were.
int32_t _sInterfaceJvsManager::detect(uint32_t timeoutMs)
{
    if (!g_jvsManager.transport)
        return 0;
    // Twice, as the bus asks: a board that missed the first reset takes the second.
    const uint8_t reset[] = {AM_JVS_CMD_RESET, kAM_JVS_RESET_ARG};
    for (int i = 0; i < 2; ++i)
        exchange(kAM_JVS_NODE_BROADCAST, reset, sizeof reset, nullptr, timeoutMs);

    int32_t found = 0;
    for (uint8_t address = 1; address <= kMAX_NODES; ++address) {
        const uint8_t assign[] = {AM_JVS_CMD_SET_ADDRESS, address};
        amJvsFrame reply;
        if (!exchange(kAM_JVS_NODE_BROADCAST, assign, sizeof assign, &reply, timeoutMs)
            || reply.count < 1 || reply.data[0] != AM_JVS_STATUS_NORMAL)
            break;
        JvsNodeState& node = g_jvsManager.nodes[found];
        NodeInfo& info = node.info;
        info.ucAddress = address;

        const uint8_t id[] = {AM_JVS_CMD_READ_ID};
        if (exchange(address, id, sizeof id, &reply, timeoutMs))
            amJvsParseId(reply.data, reply.count, info.acId);
        const struct
        {
            uint8_t command;
            uint8_t* field;
        } revisions[] = {
            {AM_JVS_CMD_CMD_REVISION, &info.ucCommandRevision},
            {AM_JVS_CMD_JVS_REVISION, &info.ucJvsRevision},
            {AM_JVS_CMD_COMM_VERSION, &info.ucCommVersion},
        };
        // The answer holds status, report and value in that order, so three bytes must be there
        // before the third is read.
        for (const auto& revision : revisions)
            if (exchange(address, &revision.command, 1, &reply, timeoutMs) && reply.count >= 3
                && reply.data[0] == AM_JVS_STATUS_NORMAL && reply.data[1] == AM_JVS_REPORT_NORMAL)
                *revision.field = reply.data[2];
        const uint8_t features[] = {AM_JVS_CMD_FEATURES};
        if (exchange(address, features, sizeof features, &reply, timeoutMs)
            && !amJvsParseFeatures(reply.data, reply.count, &info.features))
            ++g_jvsManager.counters.badReply;
        info.bFulfilled = fulfils(info.features);
        node.layout = layoutFor(info.features);
        ++found;
    }
    // Set only once the table is filled, because getNodeInfo() and the frame loops take it as
    // their bound.
    _nDetectNodes = found;
    return found;
}

const _sInterfaceJvsManager::NodeInfo& _sInterfaceJvsManager::getNodeInfo(NODE_NUMBER node)
{
    // An undetected node gives a shared empty entry, so callers need no null check. The reference
    // to a real node shows new values after each good poll.
    if (node < 0 || node >= _nDetectNodes)
        return kNoNode;
    return g_jvsManager.nodes[node].info;
}

// Takes the bus address, not the table index. 0 means the bytes were copied and wait for the next
// executeReq(), not that the board has them. -1 means bad arguments, an unknown address, or an
// earlier output still under way.
int32_t _sInterfaceJvsManager::setGeneralOutput(int32_t address, int32_t count,
                                                const uint8_t* bytes)
{
    if (!bytes || count < 1 || size_t(count) > kAM_JVS_MAX_OUTPUT_BYTES)
        return -1;
    for (int32_t i = 0; i < _nDetectNodes; ++i) {
        JvsNodeState& node = g_jvsManager.nodes[i];
        if (node.info.ucAddress != address)
            continue;
        JvsOutput& output = node.output;
        // Overwriting the bytes now could change what a repeat of the running request sends.
        if (output.queued || output.inFlight)
            return -1;
        std::memcpy(output.bytes, bytes, size_t(count));
        output.count = uint8_t(count);
        output.queued = true;
        return 0;
    }
    return -1;
}

void _sInterfaceJvsManager::executeReq()
{
    if (!g_jvsManager.transport)
        return;
    // Picking up answers first frees their nodes, so they can be asked again in this same call.
    collect();
    for (int32_t i = 0; i < _nDetectNodes; ++i) {
        JvsNodeState& node = g_jvsManager.nodes[i];
        if (node.block >= 0)
            continue; // the last poll is still out: ask again once it is answered
        // A copy, so that the output count applies to this one poll and the node's regular layout
        // stays without it.
        amJvsPollLayout layout = node.layout;
        if (node.output.queued)
            layout.outputCount = node.output.count;
        uint8_t data[kAM_JVS_MAX_DATA];
        const int size = amJvsBuildPoll(layout, node.output.bytes, data, sizeof data);
        if (size < 0)
            continue;
        uint8_t wire[kAM_JVS_MAX_FRAME];
        const int n = amJvsEncode(node.info.ucAddress, data, size_t(size), wire, sizeof wire);
        const int block =
            n > 0 ? g_jvsManager.transport->post(BC_CMD_JVS_TRANSFER, wire, size_t(n)) : -1;
        if (block < 0)
            continue;
        node.block = block;
        node.sent = layout;
        node.waited = 0;
        // Moved to in flight only after the post succeeded; on any earlier failure the output
        // stays queued for the next call.
        if (layout.outputCount) {
            node.output.queued = false;
            node.output.inFlight = true;
        }
    }
    if (g_jvsManager.pushswBlock < 0) {
        // Right before the read, so that each change the feed takes is read by a frame.
        pollSwitchFeed();
        g_jvsManager.pushswBlock = g_jvsManager.transport->post(BC_CMD_PUSHSW_READ, nullptr, 0);
        g_jvsManager.pushswWaited = 0;
    }
}

void _sInterfaceJvsManager::executeAck()
{
    if (g_jvsManager.transport)
        collect();
}

// Never waits: each block still out is tried once and left for the next call. As executeReq() and
// executeAck() both come here, a frame that runs both adds 2 to a wait count, and the limit of 30
// is reached after 15 such frames.
void _sInterfaceJvsManager::collect()
{
    uint8_t bytes[kBC_DATA_SIZE];
    bcCmdBlock answer;
    for (int32_t i = 0; i < _nDetectNodes; ++i) {
        JvsNodeState& node = g_jvsManager.nodes[i];
        if (node.block < 0)
            continue;
        size_t got = 0;
        if (!g_jvsManager.transport->collect(node.block, &answer, bytes, sizeof bytes, &got)) {
            if (++node.waited >= kMAX_WAIT_POLLS) {
                g_jvsManager.transport->abandon(node.block);
                node.block = -1;
                ++g_jvsManager.counters.noReply;
                requeue(node.output);
            }
            continue;
        }
        // Freed before the answer is judged, so a bad answer cannot stop the node from being
        // polled again.
        node.block = -1;
        if (answer.usResult != BC_RESULT_OK) {
            ++g_jvsManager.counters.noReply;
            requeue(node.output);
            continue;
        }
        decode(i, bytes, got);
    }
    if (g_jvsManager.pushswBlock >= 0) {
        // The switches come in the answer's value word, so no data buffer is needed. If the read
        // fails or is given up, the previous switch bits stay.
        if (g_jvsManager.transport->collect(g_jvsManager.pushswBlock, &answer, nullptr, 0,
                                            nullptr)) {
            g_jvsManager.pushswBlock = -1;
            if (answer.usResult == BC_RESULT_OK)
                _nPushswData = answer.ulValue & 3;
            updateService();
        } else if (++g_jvsManager.pushswWaited >= kMAX_WAIT_POLLS) {
            g_jvsManager.transport->abandon(g_jvsManager.pushswBlock);
            g_jvsManager.pushswBlock = -1;
        }
    }
}

// Checks the whole answer before it touches the node's info, so a damaged or unexpected frame
// leaves the last good inputs in place.
void _sInterfaceJvsManager::decode(int32_t index, const uint8_t* bytes, size_t size)
{
    JvsNodeState& node = g_jvsManager.nodes[index];
    amJvsFrame frame;
    size_t used = 0;
    amJvsInputs inputs;
    bool good = amJvsDecode(bytes, size, &frame, &used, &g_jvsManager.counters) == AM_JVS_DECODE_OK;
    if (good
        && (frame.node != kAM_JVS_NODE_MASTER
            || !amJvsParsePoll(node.sent, frame.data, frame.count, &inputs))) {
        ++g_jvsManager.counters.badReply;
        good = false;
    }
    if (!good) {
        requeue(node.output);
        return;
    }
    NodeInfo& info = node.info;
    info.aucSwitch[0] = inputs.system;
    // Byte 0 holds the system switches; each player's block follows at 1 + player *
    // kAM_JVS_SWITCH_BYTES, whatever number of bytes the board was asked for.
    for (size_t player = 0; player < node.sent.players; ++player)
        std::memcpy(&info.aucSwitch[1 + player * kAM_JVS_SWITCH_BYTES], inputs.switches[player],
                    kAM_JVS_SWITCH_BYTES);
    std::memcpy(info.ausAnalog, inputs.analog, sizeof info.ausAnalog);
    for (size_t slot = 0; slot < node.sent.coinSlots; ++slot) {
        const uint16_t now = inputs.coins[slot];
        // Boards report a running 14-bit total, so coins are the difference to the last reading,
        // masked to survive the wrap: from 0x3FFE to 0x0001 gives 3. The first reading only sets
        // the base, or coins from before start-up would count as new. Only the first node's chutes
        // earn coins.
        if (node.coinBase[slot] && index == 0)
            g_jvsManager.coins[slot] += int32_t((now - info.ausCoin[slot]) & 0x3FFF);
        node.coinBase[slot] = true;
        info.ausCoin[slot] = now;
        info.aucCoinCondition[slot] = inputs.coinCondition[slot];
    }
    if (node.sent.outputCount) {
        node.output.inFlight = false;
        if (!inputs.outputAcknowledged)
            requeue(node.output);
    }
    // Goes up only with a good answer, so a reader can tell fresh inputs from old ones.
    ++info.ulUpdates;
    if (index == 0)
        updateService();
}

// Reading empties the count, so each coin is handed out once and two callers would share the coins
// between them. A chute out of range gives 0.
int32_t _sInterfaceJvsManager::takeCoins(int32_t chute)
{
    if (chute < 0 || size_t(chute) >= kAM_JVS_MAX_COIN_SLOTS)
        return 0;
    const int32_t coins = g_jvsManager.coins[chute];
    g_jvsManager.coins[chute] = 0;
    return coins;
}

// Clears the count like takeCoins(); a switch that is still held is not counted again.
int32_t _sInterfaceJvsManager::takeServicePresses()
{
    const int32_t presses = g_jvsManager.servicePresses;
    g_jvsManager.servicePresses = 0;
    return presses;
}

const amJvsCounters& _sInterfaceJvsManager::getCounters()
{
    return g_jvsManager.counters;
}

// Blocks now out: at most one per node plus one for the push switches.
int32_t _sInterfaceJvsManager::getOutstanding()
{
    int32_t outstanding = g_jvsManager.pushswBlock >= 0 ? 1 : 0;
    for (const JvsNodeState& node : g_jvsManager.nodes)
        outstanding += node.block >= 0 ? 1 : 0;
    return outstanding;
}

// Null with a caller's transport and after terminate(). The object stays owned here, so the
// pointer must not be kept across terminate() or a new initialize(); the same goes for
// getBaseboard().
amJvsSimBoard* _sInterfaceJvsManager::getSimBoard()
{
    return g_jvsManager.board.get();
}

bcBaseboard* _sInterfaceJvsManager::getBaseboard()
{
    return g_jvsManager.baseboard.get();
}
