/*
 * Plays a JVS I/O board in software, turning an encoded request frame into the reply frame of a
 * board. exchange decodes the request, deals with the broadcast commands that reset and assign the
 * address, and passes frames for its own address to answer, which works through the commands in
 * the frame and builds one reply. The inputs reported come from mPanel combined with mOverlay, and
 * the inject calls spoil coming replies. One mutex guards this state, so panel changes can arrive
 * from another thread between exchanges.
 */
#include "platform/baseboard/JvsSimBoard.h"

#include <algorithm>
#include <cstring>

namespace {

// Feature reports. The cabinet's board: 2 players of 13 switches, 2 coin chutes, 8 analogue
// channels of 10 bits, 20 general outputs. The deficient one has 1 player, no coin chute, 2
// analogue channels and 8 outputs, each below what the game needs.
const amJvsFeatures kCabinetFeatures = {2, 13, 2, 8, 10, 20};
const amJvsFeatures kDeficientFeatures = {1, 13, 0, 2, 10, 8};

const char kIdText[] = "SIMULATED;JVS I/O BOARD;Ver1.00;stand-in";

// Revisions as BCD bytes: command format 1.3, JVS 3.0, communication 1.0.
constexpr uint8_t kCommandRevision = 0x13;
constexpr uint8_t kJvsRevision = 0x30;
constexpr uint8_t kCommVersion = 0x10;

// A reply under construction; `overflow` once it no longer fits one frame.
struct Reply
{
    uint8_t data[kAM_JVS_MAX_DATA];
    size_t count = 0;
    bool overflow = false;

    // Bytes past the capacity are dropped and the flag stays set, so callers can append freely and
    // test once at the end.
    void put(uint8_t value)
    {
        if (count < sizeof data)
            data[count++] = value;
        else
            overflow = true;
    }
};

} // namespace

amJvsSimBoard::amJvsSimBoard(Mode mode) : mMode(mode)
{
    // Pedals and wheel at rest: wheel centred, pedals released.
    mPanel.analog[0] = 0x8000;
}

amJvsSimBoard::Mode amJvsSimBoard::mode() const
{
    return mMode;
}

amJvsFeatures amJvsSimBoard::features() const
{
    return mMode == Mode::Deficient ? kDeficientFeatures : kCabinetFeatures;
}

// Returns the reply's size, or 0 when the board stays silent: it is absent, the frame does not
// decode or is empty, it is meant for another node, or it is a broadcast that gets no answer.
size_t amJvsSimBoard::exchange(const uint8_t* request, size_t size, uint8_t* reply, size_t capacity)
{
    // Held through answer as well. The mutex is not recursive, so answer must not call the locking
    // methods of this class.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mMode == Mode::Absent)
        return 0;
    amJvsFrame frame;
    size_t used = 0;
    if (amJvsDecode(request, size, &frame, &used, nullptr) != AM_JVS_DECODE_OK || frame.count == 0)
        return 0;
    if (frame.node == kAM_JVS_NODE_BROADCAST) {
        if (frame.data[0] == AM_JVS_CMD_RESET && frame.count >= 2
            && frame.data[1] == kAM_JVS_RESET_ARG) {
            // Only the address is forgotten; coins, panel and stored output survive a reset.
            mAddress = 0;
            return 0;
        }
        // Address assignment reaches only a board that has none yet (the sense line).
        if (frame.data[0] != AM_JVS_CMD_SET_ADDRESS || frame.count < 2 || mAddress != 0
            || frame.data[1] == 0 || frame.data[1] == kAM_JVS_NODE_BROADCAST)
            return 0;
        mAddress = frame.data[1];
        const uint8_t ack[] = {AM_JVS_STATUS_NORMAL, AM_JVS_REPORT_NORMAL};
        const int n = amJvsEncode(kAM_JVS_NODE_MASTER, ack, sizeof ack, reply, capacity);
        return n > 0 ? size_t(n) : 0;
    }
    // Address 0 means none assigned yet. Without the first test, a frame for node 0 would match an
    // unaddressed board.
    if (mAddress == 0 || frame.node != mAddress)
        return 0;
    return answer(frame, reply, capacity);
}

size_t amJvsSimBoard::answer(const amJvsFrame& request, uint8_t* reply, size_t capacity)
{
    const amJvsFeatures own = features();
    Reply out;
    // The status byte leads the reply and is assumed normal; if a command fails to parse, the
    // whole reply is replaced below.
    out.put(AM_JVS_STATUS_NORMAL);
    const uint8_t* p = request.data;
    const uint8_t* end = request.data + request.count;
    bool unknown = false;
    // One frame can carry several commands, so each case must advance p past exactly its own
    // arguments to leave it on the next command byte.
    while (p < end && !unknown) {
        const uint8_t command = *p++;
        const size_t left = size_t(end - p);
        switch (command) {
        case AM_JVS_CMD_READ_ID:
            out.put(AM_JVS_REPORT_NORMAL);
            for (const char* c = kIdText; *c; ++c)
                out.put(uint8_t(*c));
            out.put(0);
            break;
        case AM_JVS_CMD_CMD_REVISION:
        case AM_JVS_CMD_JVS_REVISION:
        case AM_JVS_CMD_COMM_VERSION:
            out.put(AM_JVS_REPORT_NORMAL);
            out.put(command == AM_JVS_CMD_CMD_REVISION   ? kCommandRevision
                    : command == AM_JVS_CMD_JVS_REVISION ? kJvsRevision
                                                         : kCommVersion);
            break;
        case AM_JVS_CMD_FEATURES: {
            out.put(AM_JVS_REPORT_NORMAL);
            const uint8_t entries[][4] = {
                {AM_JVS_FEATURE_SWITCHES, own.players, own.switchesPerPlayer, 0},
                {AM_JVS_FEATURE_COINS, own.coinSlots, 0, 0},
                {AM_JVS_FEATURE_ANALOG, own.analogChannels, own.analogBits, 0},
                {AM_JVS_FEATURE_GENERAL_OUTPUT, own.generalOutputs, 0, 0},
            };
            // A feature with a count of 0 is left out. The cabinet's board sends four entries, 16
            // bytes, before the end mark; the deficient one has no coin chute and sends 12.
            for (const auto& entry : entries)
                if (entry[1] != 0)
                    for (uint8_t b : entry)
                        out.put(b);
            out.put(AM_JVS_FEATURE_END);
            break;
        }
        case AM_JVS_CMD_READ_SWITCHES: {
            if (left < 2) {
                // Arguments cut short are treated like an unknown command, which also ends the
                // loop.
                unknown = true;
                break;
            }
            const uint8_t players = p[0];
            const uint8_t bytes = p[1];
            p += 2;
            // The arguments are already consumed, so after a parameter error the commands that
            // follow are still answered.
            if (players > own.players || bytes > kAM_JVS_SWITCH_BYTES) {
                out.put(AM_JVS_REPORT_PARAMETER_ERROR);
                break;
            }
            out.put(AM_JVS_REPORT_NORMAL);
            // The system byte is sent once, ahead of the players' bytes. The overlay is ORed in,
            // so it can press a switch but not release one the panel holds.
            out.put(uint8_t(mPanel.system | mOverlay.panel.system));
            for (uint8_t player = 0; player < players; ++player)
                for (uint8_t byte = 0; byte < bytes; ++byte)
                    out.put(uint8_t(mPanel.switches[player][byte]
                                    | mOverlay.panel.switches[player][byte]));
            break;
        }
        case AM_JVS_CMD_READ_COINS: {
            if (left < 1) {
                unknown = true;
                break;
            }
            const uint8_t slots = *p++;
            if (slots > own.coinSlots) {
                out.put(AM_JVS_REPORT_PARAMETER_ERROR);
                break;
            }
            out.put(AM_JVS_REPORT_NORMAL);
            for (uint8_t slot = 0; slot < slots; ++slot) {
                // The top two bits carry the condition and the other 14 the count, high byte
                // first: condition 1 with 300 coins (0x012C) is sent as 0x41, 0x2C.
                out.put(uint8_t((mCoinCondition[slot] << 6) | (mCoins[slot] >> 8)));
                out.put(uint8_t(mCoins[slot]));
            }
            break;
        }
        case AM_JVS_CMD_READ_ANALOG: {
            if (left < 1) {
                unknown = true;
                break;
            }
            const uint8_t channels = *p++;
            if (channels > own.analogChannels) {
                out.put(AM_JVS_REPORT_PARAMETER_ERROR);
                break;
            }
            out.put(AM_JVS_REPORT_NORMAL);
            // Only the board's resolution reaches the master: the low bits read as 0.
            const uint16_t mask = uint16_t(0xFFFF << (16 - own.analogBits));
            for (uint8_t channel = 0; channel < channels; ++channel) {
                // A set bit makes the overlay's value replace the panel's for that channel, unlike
                // the switches, where the two are merged.
                const bool overlaid = channel < 16 && (mOverlay.analogSet & (1u << channel)) != 0;
                // With 10 bits the mask is 0xFFC0, so 0x12FF is sent as 0x12, 0xC0.
                const uint16_t value =
                    uint16_t((overlaid ? mOverlay.panel.analog[channel] : mPanel.analog[channel])
                             & mask);
                out.put(uint8_t(value >> 8));
                out.put(uint8_t(value));
            }
            break;
        }
        case AM_JVS_CMD_WRITE_OUTPUT: {
            // The order matters: with nothing left, p[0] must not be read and left - 1 would wrap
            // round to a huge value.
            if (left < 1 || left - 1 < p[0]) {
                unknown = true;
                break;
            }
            const uint8_t count = *p++;
            mLastOutput.assign(p, p + count);
            p += count;
            // Lets a caller notice a repeated write of the same bytes, which lastOutput alone
            // cannot show.
            ++mOutputWrites;
            out.put(AM_JVS_REPORT_NORMAL);
            break;
        }
        default:
            // The argument length of an unknown command cannot be known, so nothing after it can
            // be parsed.
            unknown = true;
            break;
        }
    }
    // Drops the reports gathered so far and sends the status alone. Effects already made, such as
    // a stored output write, remain.
    if (unknown || out.overflow) {
        out.count = 0;
        out.overflow = false;
        out.put(unknown ? AM_JVS_STATUS_UNKNOWN_COMMAND : AM_JVS_STATUS_OVERFLOW);
    }
    int n = amJvsEncode(kAM_JVS_NODE_MASTER, out.data, out.count, reply, capacity);
    // A reply that could not be encoded is not counted and uses up none of the injected errors.
    if (n <= 0)
        return 0;
    ++mAnswered;
    // Bad sums go first: with two of them and one cut requested, the third reply is the one cut.
    if (mBadSums > 0) {
        --mBadSums;
        // The status byte changed after the sum was taken; it follows sync, node 0 and a
        // length byte that replies this short never escape.
        reply[3] ^= 0x40;
    } else if (mCutReplies > 0) {
        --mCutReplies;
        n /= 2;
    }
    return size_t(n);
}

// Replaces all switches and analogue values at once; the coin counters are held apart and keep
// their values.
void amJvsSimBoard::setPanel(const Panel& panel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPanel = panel;
}

void amJvsSimBoard::setOverlay(const Overlay& overlay)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOverlay = overlay;
}

amJvsSimBoard::Overlay amJvsSimBoard::overlay() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOverlay;
}

amJvsSimBoard::Panel amJvsSimBoard::panel() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPanel;
}

void amJvsSimBoard::setSystem(uint8_t bits)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPanel.system = bits;
}

void amJvsSimBoard::setSwitchByte(size_t player, size_t byte, uint8_t bits)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (player < kAM_JVS_MAX_PLAYERS && byte < kAM_JVS_SWITCH_BYTES)
        mPanel.switches[player][byte] = bits;
}

void amJvsSimBoard::setAnalog(size_t channel, uint16_t value)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (channel < kAM_JVS_MAX_ANALOG)
        mPanel.analog[channel] = value;
}

void amJvsSimBoard::insertCoins(size_t slot, uint16_t count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Wraps at 14 bits, so one coin added to 0x3FFF gives 0. A larger count would run into the
    // condition bits of the coin report.
    if (slot < kAM_JVS_MAX_COIN_SLOTS)
        mCoins[slot] = uint16_t((mCoins[slot] + count) & 0x3FFF);
}

void amJvsSimBoard::setCoinCondition(size_t slot, uint8_t condition)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Only two bits fit beside the count in the coin report.
    if (slot < kAM_JVS_MAX_COIN_SLOTS)
        mCoinCondition[slot] = uint8_t(condition & 3);
}

// Returns a copy made under the lock, so a later write cannot change it in the caller's hands.
std::vector<uint8_t> amJvsSimBoard::lastOutput() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastOutput;
}

uint32_t amJvsSimBoard::outputWrites() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOutputWrites;
}

uint8_t amJvsSimBoard::address() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAddress;
}

// Counts the replies made by answer, spoiled ones included; the acknowledgement of an address is
// not among them.
uint32_t amJvsSimBoard::answered() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAnswered;
}

// Sets the number of coming replies to spoil instead of adding to it, so 0 cancels those still
// pending.
void amJvsSimBoard::injectBadSum(uint32_t count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBadSums = count;
}

// Also replaces the pending number. Each such reply is cut to half its bytes, rounded down, while
// the counter of answered requests still rises.
void amJvsSimBoard::injectCutReply(uint32_t count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCutReplies = count;
}
