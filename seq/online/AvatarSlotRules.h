#pragma once
// The avatar-parts slot machine's rules, apart from its screen: the prize and reel draws, where
// the prize goes on the avatar, the reel's motion (spin, slow-down, stop on the prize row) with
// its drum clicks, the closet bits, and the service status the scene reads.
#include <cstdint>

struct cAvatarData;
struct cPlayerData;

namespace avatar_slot {

// ---- Draws (on cAvatarItem's lottery, after its set) ----
constexpr int kPRIZE_DRAWS = 3;  // a prize the avatar wears is drawn again, the third stands
constexpr int kREEL_REDRAWS = 3; // a reel row equal to the row before is drawn again
constexpr int kREEL_ROWS = 6;    // row 0 is the prize
struct sDraw
{
    int32_t reel[kREEL_ROWS] = {};
    bool alreadyOwned = false;
};
// owned: whether the player has a part id (null: nothing owned).
using Owned = bool (*)(const void* context, int32_t id);
sDraw draw(Owned owned, const void* context);

// ---- Placement ----
// The prize takes the first of the seven positions that is empty (id 0) or holds an unusable id
// (part number below 0), or that holds a part of the prize's part number; that part is replaced
// (0 for an empty or unusable position). No match leaves the list unchanged and -1 is returned.
// partNo: an item's part number (cAvatarItem::getidxpartno).
using PartNo = int (*)(int id);
int32_t place(int32_t parts[7], int32_t prize, PartNo partNo);

// ---- The closet: part ids 1 to 399; ids below 384 in the record's item bytes, 384 to 399 in
// the low half of the word after them, as the card stores it ----
constexpr int32_t kCLOSET_IDS = 400;
bool closetBit(const cPlayerData& record, int32_t id);
// False (nothing changed) for an id outside 1..399.
bool setClosetBit(cPlayerData& record, int32_t id, bool on);

// ---- Service status word ----
constexpr bool charged(uint32_t status) { return (status & 0x80000000u) != 0; }
constexpr bool member(uint32_t status) { return (status & 0xE0000000u) != 0; }
constexpr bool registered(uint32_t status) { return (status & 0xF0000000u) != 0; }

// ---- The reel: a 16-bit position, 65,536 two turns; 0 and 32,768 face the prize row ----
constexpr int32_t kSPIN_STEP = 1280;
constexpr int32_t kSLOW_MIN_STEP = 256;
constexpr int32_t kSTOP_MAX_STEP = 256;
constexpr int32_t kCOUNT_IN_OFFSET_MS = 570;
constexpr int32_t kCOUNT_IN_START_MS = 2899; // the start cue once the three counts are played
constexpr int32_t kSTOP_EARLIEST_MS = 4000;
constexpr int32_t kHINT_MS = 9000;
constexpr int32_t kSPIN_MAX_MS = 14000;
constexpr int32_t kSLOW_MS = 2000;
constexpr uint32_t kSLOW_END_POSITION = 0xF000;
constexpr int32_t kDRUM_CLICK = 16384;
// The slow-down's step e ms after the stop press: 1280 down to 256 over one second, then 256.
int32_t slowStep(int32_t elapsed);
// The slow-down ends after 2 s once the position is at least 0xF000.
bool slowDone(int32_t elapsed, uint32_t position);
// The stop's step: half the way to the next turn, at most 256.
int32_t stopStep(uint32_t position);
// The reel rests: within 1024 of the prize row's turn.
bool resting(uint32_t position);

struct sReel
{
    uint32_t position = 0; // 0..65535
    int32_t drum = 0;      // travel since the last click
    // Advances by step; true when the drum clicks ("SE:START"), after which the drum keeps its
    // magnitude modulo 16,384 with its sign.
    bool advance(int32_t step);
};

} // namespace avatar_slot
