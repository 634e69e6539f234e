/*
 * Carries commands between the game and the baseboard through the blocks of a bcRegion. A block
 * goes from free to posted in post, to done in bcBaseboard::service, and back to free in collect,
 * or in abandon or a later post when its answer is unwanted. Each side fills in its fields first
 * and changes the state last, which hands the block over. With an in-process baseboard, post runs
 * service itself, so the answer is ready when it returns.
 */
#include "platform/baseboard/bcCmd.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/baseboard/JvsSimBoard.h"

namespace {

// The state word is the only field both sides change; the rest of a block belongs to whoever
// the state hands it to, so acquire/release on it orders the other fields.
uint32_t loadState(bcCmdBlock& block)
{
    return std::atomic_ref<uint32_t>(block.ulState).load(std::memory_order_acquire);
}

void storeState(bcCmdBlock& block, bcCmdState state)
{
    std::atomic_ref<uint32_t>(block.ulState).store(state, std::memory_order_release);
}

bool validBlock(int block)
{
    // The sign is tested before the cast, so the -1 of a failed post is refused by collect and
    // ignored by abandon.
    return block >= 0 && size_t(block) < kBC_BLOCKS;
}

} // namespace

void bcCmdInitRegion(bcRegion* region)
{
    // Zeroing also frees every block, since BC_STATE_FREE is 0.
    std::memset(static_cast<void*>(region), 0, sizeof *region);
    region->ulMagic = kBC_REGION_MAGIC;
    region->ulVersion = kBC_REGION_VERSION;
    region->ulBlockCount = kBC_BLOCKS;
    region->ulDataSize = kBC_DATA_SIZE;
}

bool bcCmdCheckRegion(const bcRegion* region)
{
    return region && region->ulMagic == kBC_REGION_MAGIC && region->ulVersion == kBC_REGION_VERSION
           && region->ulBlockCount == kBC_BLOCKS && region->ulDataSize == kBC_DATA_SIZE;
}

bcBaseboard::bcBaseboard(amJvsSimBoard* board) : mBoard(board) {}

void bcBaseboard::setPushSwitches(uint32_t bits)
{
    // Relaxed ordering is enough: the word stands alone and publishes no other data.
    std::atomic_ref<uint32_t>(mPushSwitches).store(bits, std::memory_order_relaxed);
}

uint32_t bcBaseboard::pushSwitches() const
{
    return std::atomic_ref<const uint32_t>(mPushSwitches).load(std::memory_order_relaxed);
}

int bcBaseboard::service(bcRegion* region, bool* stopped)
{
    if (!bcCmdCheckRegion(region))
        return -1;
    int answered = 0;
    // Blocks are answered in index order, whatever their ulSequence says.
    for (size_t i = 0; i < kBC_BLOCKS; ++i) {
        bcCmdBlock& block = region->aBlocks[i];
        if (loadState(block) != BC_STATE_POSTED)
            continue;
        // Clears what an earlier command left in the block, so each case sets only what differs.
        block.usResult = BC_RESULT_OK;
        block.ulReplySize = 0;
        block.ulValue = 0;
        // Read into a local, so the size that is checked is also the size handed to the board.
        const uint32_t requestSize = block.ulRequestSize;
        switch (block.usCommand) {
        case BC_CMD_JVS_TRANSFER: {
            if (requestSize == 0 || requestSize > kBC_DATA_SIZE) {
                block.usResult = BC_RESULT_BAD_ARGUMENT;
                break;
            }
            const size_t reply = mBoard ? mBoard->exchange(region->aucRequest[i], requestSize,
                                                           region->aucReply[i], kBC_DATA_SIZE)
                                        : 0;
            block.ulReplySize = uint32_t(reply);
            if (reply == 0)
                block.usResult = BC_RESULT_NO_REPLY;
            break;
        }
        case BC_CMD_PUSHSW_READ:
            block.ulValue = pushSwitches();
            break;
        case BC_CMD_STOP:
            // Only raises the flag; the loop goes on, and the remaining posted blocks are still
            // answered.
            if (stopped)
                *stopped = true;
            break;
        default:
            block.usResult = BC_RESULT_UNKNOWN;
            break;
        }
        // Must come last: once the block is done, the game may read the result and reuse the
        // block.
        storeState(block, BC_STATE_DONE);
        ++answered;
    }
    return answered;
}

bcMemoryTransport::bcMemoryTransport(bcBaseboard* inProcess)
    : mRegion(new bcRegion), mOwnsRegion(true), mInProcess(inProcess)
{
    bcCmdInitRegion(mRegion);
}

// The header is not written here, so post returns -1 until the region's owner has initialised it.
bcMemoryTransport::bcMemoryTransport(bcRegion* region, bcBaseboard* inProcess)
    : mRegion(region), mOwnsRegion(false), mInProcess(inProcess)
{}

bcMemoryTransport::~bcMemoryTransport()
{
    if (mOwnsRegion)
        delete mRegion;
}

int bcMemoryTransport::post(bcCmdCode command, const uint8_t* data, size_t size)
{
    if (!bcCmdCheckRegion(mRegion) || size > kBC_DATA_SIZE || (size && !data))
        return -1;
    int chosen = -1;
    for (size_t i = 0; i < kBC_BLOCKS && chosen < 0; ++i) {
        bcCmdBlock& block = mRegion->aBlocks[i];
        const uint32_t state = loadState(block);
        // An abandoned block comes back once its late answer has arrived.
        if (state == BC_STATE_DONE && mAbandoned[i]) {
            // The flag is dropped along with the old answer; if it stayed set, collect would
            // refuse the answer to the block's next command.
            mAbandoned[i] = false;
            storeState(block, BC_STATE_FREE);
        }
        if (loadState(block) == BC_STATE_FREE)
            chosen = int(i);
    }
    if (chosen < 0)
        return -1;
    bcCmdBlock& block = mRegion->aBlocks[chosen];
    if (size)
        std::memcpy(mRegion->aucRequest[chosen], data, size);
    // Counts only commands that got a block, so the first one posted carries 1.
    block.ulSequence = ++mSequence;
    block.usCommand = command;
    block.usResult = BC_RESULT_OK;
    block.ulRequestSize = uint32_t(size);
    block.ulReplySize = 0;
    block.ulValue = 0;
    // The release store publishes the request data and fields written above, so nothing in the
    // block may be changed after it.
    storeState(block, BC_STATE_POSTED);
    if (mInProcess)
        mInProcess->service(mRegion);
    return chosen;
}

bool bcMemoryTransport::collect(int block, bcCmdBlock* answer, uint8_t* reply, size_t capacity,
                                size_t* replySize)
{
    // An abandoned block stays closed to collect even when its late answer has arrived.
    if (!validBlock(block) || mAbandoned[block])
        return false;
    bcCmdBlock& slot = mRegion->aBlocks[block];
    if (loadState(slot) != BC_STATE_DONE)
        return false;
    // This copy keeps the baseboard's own ulReplySize, which may exceed what is copied below;
    // replySize gives the bytes really copied.
    if (answer)
        *answer = slot;
    // The baseboard's size is outside input: never beyond the block's data or the caller's room.
    const size_t size = std::min<size_t>({slot.ulReplySize, kBC_DATA_SIZE, capacity});
    if (size && reply)
        std::memcpy(reply, mRegion->aucReply[block], size);
    if (replySize)
        *replySize = reply ? size : 0;
    // Freed only after everything is copied out, because the next post may overwrite the block.
    storeState(slot, BC_STATE_FREE);
    return true;
}

void bcMemoryTransport::abandon(int block)
{
    if (!validBlock(block))
        return;
    bcCmdBlock& slot = mRegion->aBlocks[block];
    // A posted block still belongs to the baseboard and is only marked. If the answer arrives just
    // after this load, the mark still holds, and a later post frees the block when its search
    // reaches it.
    const uint32_t state = loadState(slot);
    if (state == BC_STATE_DONE)
        storeState(slot, BC_STATE_FREE);
    else if (state == BC_STATE_POSTED)
        mAbandoned[block] = true;
}

bcRegion* bcMemoryTransport::region()
{
    return mRegion;
}

uint32_t bcMemoryTransport::posted() const
{
    return mSequence;
}
