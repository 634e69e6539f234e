#pragma once
// The JVS I/O bus protocol of the platform system library: framing (sync, escape, length, 8-bit
// sum), the command codes the game uses, and the parsers of the replies it reads. Every reply is
// outside input: a frame is refused, and counted, when its sum, its length or its escapes are
// wrong or it is cut short, and every count a reply carries is bounded by the tables below.
//
//     uint8_t wire[kAM_JVS_MAX_FRAME];
//     int size = amJvsEncode(1, payload, payloadSize, wire, sizeof wire);
//     amJvsFrame frame;
//     size_t used;
//     if (amJvsDecode(reply, replySize, &frame, &used, &counters) == AM_JVS_DECODE_OK) ...
//
// On the wire a frame is: sync 0xE0, node, length (data bytes + 1), data, sum, where the sum is
// node + length + data modulo 256. After the sync, 0xD0 followed by a byte b stands for b + 1;
// the writer sends 0xE0 and 0xD0 so and nothing else, so a sync on the wire always starts a
// frame, and the reader takes any escaped byte but a sync.
#include <cstddef>
#include <cstdint>

constexpr uint8_t kAM_JVS_SYNC = 0xE0;
constexpr uint8_t kAM_JVS_ESCAPE = 0xD0;
constexpr uint8_t kAM_JVS_NODE_MASTER = 0x00;
constexpr uint8_t kAM_JVS_NODE_BROADCAST = 0xFF;
// The length byte counts the data and the sum, so a frame carries at most 254 data bytes.
constexpr size_t kAM_JVS_MAX_DATA = 254;
// Sync, then node, length, data and sum, each of which may be escaped into two bytes.
constexpr size_t kAM_JVS_MAX_FRAME = 1 + 2 * (2 + kAM_JVS_MAX_DATA + 1);

// Bounds of what the game reads from one node; a node reporting more is read up to these.
constexpr size_t kAM_JVS_MAX_PLAYERS = 4;
constexpr size_t kAM_JVS_SWITCH_BYTES = 4; // bytes per player in the node record
constexpr size_t kAM_JVS_MAX_COIN_SLOTS = 4;
constexpr size_t kAM_JVS_MAX_ANALOG = 8;
constexpr size_t kAM_JVS_MAX_OUTPUT_BYTES = 16;
constexpr size_t kAM_JVS_ID_SIZE = 100; // the identification text, NUL included

enum amJvsCommand : uint8_t {
    AM_JVS_CMD_RESET = 0xF0,         // + 0xD9; broadcast, no reply
    AM_JVS_CMD_SET_ADDRESS = 0xF1,   // + address
    AM_JVS_CMD_READ_ID = 0x10,       // reply: NUL-terminated text
    AM_JVS_CMD_CMD_REVISION = 0x11,  // reply: BCD byte
    AM_JVS_CMD_JVS_REVISION = 0x12,  // reply: BCD byte
    AM_JVS_CMD_COMM_VERSION = 0x13,  // reply: BCD byte
    AM_JVS_CMD_FEATURES = 0x14,      // reply: 4-byte entries ending with code 0
    AM_JVS_CMD_READ_SWITCHES = 0x20, // + players, bytes per player; reply: system byte, data
    AM_JVS_CMD_READ_COINS = 0x21,    // + slots; reply: 2 bytes a slot
    AM_JVS_CMD_READ_ANALOG = 0x22,   // + channels; reply: 2 bytes a channel, big endian
    AM_JVS_CMD_WRITE_OUTPUT = 0x32,  // + byte count, bytes; reply: report only
};
constexpr uint8_t kAM_JVS_RESET_ARG = 0xD9;

// The first data byte of a reply.
enum amJvsStatus : uint8_t {
    AM_JVS_STATUS_NORMAL = 1,
    AM_JVS_STATUS_UNKNOWN_COMMAND = 2,
    AM_JVS_STATUS_SUM_ERROR = 3,
    AM_JVS_STATUS_OVERFLOW = 4,
};
// The byte before each command's answer in a reply.
enum amJvsReport : uint8_t {
    AM_JVS_REPORT_NORMAL = 1,
    AM_JVS_REPORT_PARAMETER_ERROR = 2,
    AM_JVS_REPORT_BUSY = 3,
};
// Feature codes of the feature report.
enum amJvsFeature : uint8_t {
    AM_JVS_FEATURE_END = 0x00,
    AM_JVS_FEATURE_SWITCHES = 0x01,       // players, switches per player
    AM_JVS_FEATURE_COINS = 0x02,          // slots
    AM_JVS_FEATURE_ANALOG = 0x03,         // channels, bits
    AM_JVS_FEATURE_GENERAL_OUTPUT = 0x12, // output count
};

struct amJvsFrame
{
    uint8_t node = 0;
    uint8_t count = 0; // data bytes
    uint8_t data[kAM_JVS_MAX_DATA] = {};
};

// Refusals of the decoder and the parsers, for diagnosis and tests; only ever incremented.
struct amJvsCounters
{
    uint32_t frames = 0; // good frames decoded
    uint32_t badSum = 0;
    uint32_t badLength = 0; // a length byte of 0
    uint32_t badEscape = 0; // an escape followed by a sync
    uint32_t truncated = 0; // a frame cut short by the end of the bytes or by a new sync
    uint32_t noise = 0;     // bytes before a sync, skipped
    uint32_t badReply = 0;  // a good frame whose content does not fit the request
    uint32_t noReply = 0;   // a request nothing answered (or not in time)
};

enum amJvsDecodeResult {
    AM_JVS_DECODE_OK,
    AM_JVS_DECODE_NO_FRAME, // no sync in the bytes
    AM_JVS_DECODE_TRUNCATED,
    AM_JVS_DECODE_BAD_LENGTH,
    AM_JVS_DECODE_BAD_SUM,
    AM_JVS_DECODE_BAD_ESCAPE,
};

// 8-bit sum of node, length byte and data, as sent.
uint8_t amJvsSum(uint8_t node, const uint8_t* data, size_t count);

// Writes one frame for the node; returns its size on the wire, or -1 (nothing meaningful
// written) when count is 0 or above kAM_JVS_MAX_DATA, or the frame does not fit in capacity.
int amJvsEncode(uint8_t node, const uint8_t* data, size_t count, uint8_t* out, size_t capacity);

// Decodes the first frame of the bytes. Bytes before its sync are skipped. `consumed` (never
// null) receives how many bytes were used, so that a caller can go on with the rest: after a
// refused frame it is the position of the next sync or the end. `counters` may be null.
amJvsDecodeResult amJvsDecode(const uint8_t* in, size_t size, amJvsFrame* frame, size_t* consumed,
                              amJvsCounters* counters);

// What one node reports of itself (feature report and the answers before it).
struct amJvsFeatures
{
    uint8_t players = 0;
    uint8_t switchesPerPlayer = 0;
    uint8_t coinSlots = 0;
    uint8_t analogChannels = 0;
    uint8_t analogBits = 0;
    uint8_t generalOutputs = 0;
};

// Parses the data of a reply to a lone feature request: status, report, 4-byte entries up to the
// end code. False for a status or report that is not normal, or entries without their end.
bool amJvsParseFeatures(const uint8_t* data, size_t count, amJvsFeatures* features);

// Parses the data of a reply to a lone identification request into a NUL-terminated text of at
// most kAM_JVS_ID_SIZE - 1 characters (a longer text is cut). False when status or report is not
// normal.
bool amJvsParseId(const uint8_t* data, size_t count, char (&text)[kAM_JVS_ID_SIZE]);

// One frame's input request to a node, each part left out when its count is 0. Counts are
// bounded by the tables above when the request is built.
struct amJvsPollLayout
{
    uint8_t players = 0;
    uint8_t switchBytes = 0; // bytes per player
    uint8_t coinSlots = 0;
    uint8_t analogChannels = 0;
    uint8_t outputCount = 0; // general-output bytes sent with the request
};

struct amJvsInputs
{
    uint8_t system = 0;
    uint8_t switches[kAM_JVS_MAX_PLAYERS][kAM_JVS_SWITCH_BYTES] = {};
    uint16_t coins[kAM_JVS_MAX_COIN_SLOTS] = {};        // count, 14 bits
    uint8_t coinCondition[kAM_JVS_MAX_COIN_SLOTS] = {}; // the top two bits of a slot
    uint16_t analog[kAM_JVS_MAX_ANALOG] = {};
    bool outputAcknowledged = false;
};

// Writes the request data for the layout (output bytes from `outputs`); returns its size, or -1
// when a count is above its bound or the data do not fit.
int amJvsBuildPoll(const amJvsPollLayout& layout, const uint8_t* outputs, uint8_t* data,
                   size_t capacity);

// Parses the data of a reply to amJvsBuildPoll's request. False, `inputs` unchanged, when the
// layout is out of bounds, the status or a report is not normal, or the data are shorter or
// longer than the layout asks.
bool amJvsParsePoll(const amJvsPollLayout& layout, const uint8_t* data, size_t count,
                    amJvsInputs* inputs);
