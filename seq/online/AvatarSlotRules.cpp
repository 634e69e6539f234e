/*
 * Draws a prize and the rows shown with it, puts the prize on the avatar, keeps ownership bits in
 * the player record and steps the reel. The free functions hold no state; the reel's position and
 * drum travel live in sReel. Its steps come from slowStep until slowDone, then from stopStep until
 * resting.
 */
#include "seq/online/AvatarSlotRules.h"

#include "player/cPlayerData.h"
#include "player/card/cAvatarItem.h"

namespace {

constexpr int32_t kSLOT_ITEM_BITS = cPlayerData::kNUM_AVATAR_ITEM_BYTES * 8;

} // namespace

namespace avatar_slot {

sDraw draw(Owned owned, const void* context)
{
    sDraw d;
    const auto has = [&](int32_t id) { return owned != nullptr && owned(context, id); };
    int32_t prize = cAvatarItem::getrandomitem();
    // At most two redraws: an owned third prize stands, and alreadyOwned reports it.
    for (int again = 1; again < kPRIZE_DRAWS && has(prize); ++again)
        prize = cAvatarItem::getrandomitem();
    d.reel[0] = prize;
    d.alreadyOwned = has(prize);
    for (int row = 1; row < kREEL_ROWS; ++row) {
        int32_t id = cAvatarItem::getrandomone();
        for (int again = 0; again < kREEL_REDRAWS && id == d.reel[row - 1]; ++again)
            id = cAvatarItem::getrandomone();
        d.reel[row] = id;
    }
    return d;
}

int32_t place(int32_t parts[7], int32_t prize, PartNo partNo)
{
    const int prizePart = partNo ? partNo(prize) : -1;
    for (int k = 0; k < 7; ++k) {
        const int32_t n = parts[k];
        const int part = n == 0 || !partNo ? -1 : partNo(n);
        // A null partNo makes every part -1, so the prize lands in position 0. Past this test part
        // is at least 0, so a prize numbered -1 matches nothing.
        if (n == 0 || part < 0) {
            parts[k] = prize;
            return 0;
        }
        if (part == prizePart) {
            parts[k] = prize;
            return n;
        }
    }
    return -1;
}

bool closetBit(const cPlayerData& record, int32_t id)
{
    if (id <= 0 || id >= kCLOSET_IDS)
        return false;
    // Id 10 is bit 2 of byte 1; id 390 is bit 6 of the word.
    if (id < kSLOT_ITEM_BITS)
        return (record.avatarItems[id / 8] & (1u << (id % 8))) != 0;
    return (record.avatarItemValue1 & (1u << (id - kSLOT_ITEM_BITS))) != 0;
}

bool setClosetBit(cPlayerData& record, int32_t id, bool on)
{
    if (id <= 0 || id >= kCLOSET_IDS)
        return false;
    if (id < kSLOT_ITEM_BITS) {
        uint8_t& byte = record.avatarItems[id / 8];
        const uint8_t bit = uint8_t(1u << (id % 8));
        byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
        return true;
    }
    const uint32_t bit = 1u << (id - kSLOT_ITEM_BITS);
    record.avatarItemValue1 = on ? record.avatarItemValue1 | bit : record.avatarItemValue1 & ~bit;
    return true;
}

int32_t slowStep(int32_t elapsed)
{
    const int32_t falling = (1000 - elapsed) * 1024 / 1000;
    return (falling > 0 ? falling : 0) + kSLOW_MIN_STEP;
}

bool slowDone(int32_t elapsed, uint32_t position)
{
    // From 0xF000 at most 4,096 units remain, 16 steps of 256, so the reel cannot jump over this
    // window.
    return elapsed > kSLOW_MS && position >= kSLOW_END_POSITION;
}

int32_t stopStep(uint32_t position)
{
    // Never more than half the remaining way, so the reel does not pass the turn: at 65,100 the
    // step is 218.
    const int32_t half = int32_t((65536u - position) / 2);
    return half < kSTOP_MAX_STEP ? half : kSTOP_MAX_STEP;
}

bool resting(uint32_t position)
{
    return position < 1024 || position > 65279;
}

bool sReel::advance(int32_t step)
{
    position = (position + uint32_t(step)) & 0xFFFFu;
    drum += step;
    if (drum <= kDRUM_CLICK - 1)
        return false;
    drum = drum % kDRUM_CLICK; // positive here; % keeps the sign of a negative drum
    return true;
}

} // namespace avatar_slot
