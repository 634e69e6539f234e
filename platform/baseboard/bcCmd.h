#pragma once
// The baseboard's command interface: 32-byte command blocks in a memory region shared with the
// baseboard, which drives the JVS bus on the game's behalf. The game posts a block (a JVS frame
// to send, or a read of the baseboard's push switches) and collects it once the baseboard has
// marked it done; collecting never waits. The region is outside input to both sides: every
// length and index in it is checked before it is used.
//
//     bcBaseboard board(&ioBoard);             // the baseboard model, with its JVS bus
//     bcMemoryTransport transport(&board);     // in-process: a post is answered at once
//     int slot = transport.post(BC_CMD_JVS_TRANSFER, frame, frameSize);
//     ... later ...
//     if (transport.collect(slot, &result, reply, sizeof reply, &replySize)) ...
//
// A transport over a region the baseboard services from elsewhere (another process, over System
// V shared memory: bcShmRegion) is the same class without an in-process board.
#include <cstddef>
#include <cstdint>

class amJvsSimBoard;

enum bcCmdCode : uint16_t {
    BC_CMD_NONE = 0,
    BC_CMD_JVS_TRANSFER = 1, // request data: one JVS frame; reply data: the bus's answer, if any
    BC_CMD_PUSHSW_READ = 2,  // value: push switches, bit 0 TEST, bit 1 SERVICE
    BC_CMD_STOP = 3,         // ends a baseboard service loop (the separate-process model)
};

enum bcCmdState : uint32_t {
    BC_STATE_FREE = 0,
    BC_STATE_POSTED = 1, // written by the game, not yet taken
    BC_STATE_DONE = 2,   // answered by the baseboard, not yet collected
};

enum bcCmdResult : uint16_t {
    BC_RESULT_OK = 0,
    BC_RESULT_NO_REPLY = 1, // nothing answered on the bus
    BC_RESULT_BAD_ARGUMENT = 2,
    BC_RESULT_UNKNOWN = 3,
};

// One command block; its layout is shared with the baseboard, so fixed-width fields only.
struct bcCmdBlock
{
    uint32_t ulState;       // bcCmdState, changed with acquire/release ordering
    uint32_t ulSequence;    // set by the game, echoed by the baseboard
    uint16_t usCommand;     // bcCmdCode
    uint16_t usResult;      // bcCmdResult
    uint32_t ulRequestSize; // bytes of this block's request data
    uint32_t ulReplySize;   // bytes of this block's reply data
    uint32_t ulValue;
    uint32_t aulReserved[2];
};
static_assert(sizeof(bcCmdBlock) == 32, "the baseboard's command blocks are 32 bytes");

constexpr uint32_t kBC_REGION_MAGIC = 0x42435247; // "BCRG"
constexpr uint32_t kBC_REGION_VERSION = 1;
constexpr size_t kBC_BLOCKS = 4;
constexpr size_t kBC_DATA_SIZE = 1024; // per block and direction; holds any escaped JVS frame

// The whole region: header, blocks, and each block's request and reply data.
struct bcRegion
{
    uint32_t ulMagic;
    uint32_t ulVersion;
    uint32_t ulBlockCount;
    uint32_t ulDataSize;
    bcCmdBlock aBlocks[kBC_BLOCKS];
    uint8_t aucRequest[kBC_BLOCKS][kBC_DATA_SIZE];
    uint8_t aucReply[kBC_BLOCKS][kBC_DATA_SIZE];
};

// Empties the region and writes its header.
void bcCmdInitRegion(bcRegion* region);
// True when the header is ours (magic, version, sizes).
bool bcCmdCheckRegion(const bcRegion* region);

// The game's side of the command interface.
class bcTransport
{
public:
    virtual ~bcTransport() = default;
    // Posts one command with its request data; returns the block's index, or -1 when no block is
    // free or the data do not fit.
    virtual int post(bcCmdCode command, const uint8_t* data, size_t size) = 0;
    // Takes the answer of a posted block when the baseboard has given it, without waiting: the
    // block's result and value, its reply data (at most `capacity` bytes, `replySize` the bytes
    // copied) and frees the block. False while the block is still outstanding (or not posted).
    virtual bool collect(int block, bcCmdBlock* answer, uint8_t* reply, size_t capacity,
                         size_t* replySize) = 0;
    // Gives up a posted block whose answer is no longer wanted; its block is freed when the
    // baseboard has answered.
    virtual void abandon(int block) = 0;
};

// The baseboard model: takes posted blocks from a region and answers them. Its JVS bus holds at
// most one I/O board (null: an empty bus).
class bcBaseboard
{
public:
    explicit bcBaseboard(amJvsSimBoard* board);

    void setPushSwitches(uint32_t bits);
    uint32_t pushSwitches() const;

    // Answers every posted block; returns how many, or -1 when the region's header is not ours.
    // A block asking BC_CMD_STOP sets `stopped`.
    int service(bcRegion* region, bool* stopped = nullptr);

private:
    amJvsSimBoard* mBoard;
    uint32_t mPushSwitches = 0;
};

// A transport over a region. With a baseboard, a post is serviced before it returns (the
// in-process stand-in answers at once); without one, the baseboard services the region on its
// own time and collect finds the answer at a later frame.
class bcMemoryTransport : public bcTransport
{
public:
    // Over a region of its own.
    explicit bcMemoryTransport(bcBaseboard* inProcess);
    // Over a region owned elsewhere (shared memory); the region must outlive the transport.
    bcMemoryTransport(bcRegion* region, bcBaseboard* inProcess);
    ~bcMemoryTransport() override;

    int post(bcCmdCode command, const uint8_t* data, size_t size) override;
    bool collect(int block, bcCmdBlock* answer, uint8_t* reply, size_t capacity,
                 size_t* replySize) override;
    void abandon(int block) override;

    bcRegion* region();
    // Posts and answers so far (for tests and the benchmark).
    uint32_t posted() const;

private:
    bcRegion* mRegion;
    bool mOwnsRegion;
    bcBaseboard* mInProcess;
    uint32_t mSequence = 0;
    bool mAbandoned[kBC_BLOCKS] = {};
};
