#pragma once
// The battle race's start screen: both drivers' blocks of the start layout (the player's
// elements 100 to 111, the rival's 200 to 211), written every tick from the two player records,
// and the module list its branch 1 starts on (1 when both drivers are of one team). The figures
// are the online battle record's, in-shop versus and online alike.
//
//     battle::sStartWrites w = battle::startWrites(player, rival, japanese);
//     battle::applyStartWrites(*pack->getVeloStart(), w);
//
// The rival's record comes from the other cabinet: its texts need not end within their fields,
// its class may lie outside 0..16 and its counts may be anything, so every figure is bounded
// here before it reaches the layout.
#include <cstdint>

struct cPlayerData;
class cVeloStart;
namespace _sSerial {
class _sTexture;
}

namespace battle {

// Classes 1 to 16 show emblems 0 to 15, class 0 shows 17; a class outside 0..16 takes its
// nearest bound.
int32_t classEmblem(int32_t driverClass);
// The win rate in tenths of a percent: the integer quotient wins x 10000 / battles, divided by
// 100 and multiplied by 10 in floating point, truncated; 0 without battles. In 64 bits, since
// wins x 10000 leaves 32 bits from 429,497 wins. More wins than battles shows 100 %.
int32_t winRateTenths(uint32_t battles, uint32_t wins);

// One driver's block, bounded and terminated.
struct sStartDriver
{
    static constexpr int32_t kTOP_CLASS = 16;
    static constexpr int32_t kTOP_PATTERN = 15;
    static constexpr uint32_t kCOUNT_MAX = INT32_MAX; // the layout's counters are signed 32-bit

    static constexpr int kNAME_SIZE = 32; // the record's name and team name fields
    static constexpr int kSTORE_SIZE = 64; // its shop name field

    char name[kNAME_SIZE] = {};
    char team[kNAME_SIZE] = {};
    char store[kSTORE_SIZE] = {};
    int32_t emblem = 17;
    int32_t topPattern = 0; // the special layer's pattern: 15 for the top class, else 0
    bool topLayer = false;  // drawn only for the top class
    _sSerial::_sTexture* avatar = nullptr;
    _sSerial::_sTexture* sticker = nullptr;
    int32_t winRate = 0; // tenths of a percent
    int32_t battles = 0;
    int32_t wins = 0;
    int32_t losses = 0; // battles - wins, 0 for a record with more wins than battles
};

// The block of a record. Its store name is the record's unless `blankStore` (the player's
// own block without Japanese text), which shows a blank " ".
sStartDriver startDriver(const cPlayerData& record, bool blankStore);

// The module list branch 1 of the start layout starts on: 1 when both records name one team
// (the word after the home area, neither 0 nor -1), else 0.
int32_t startMomlist(const cPlayerData& player, const cPlayerData& rival);
constexpr unsigned long kSTART_BRANCH = 1;

enum StartWriteKind : int32_t {
    WRITE_TEXT = 0,       // setOlfText(code, text)
    WRITE_RIVAL_NAME = 1, // setRivalName(text): the layout's own long-name forms
    WRITE_PATTERN = 2,    // setPatternList(code, 0, value)
    WRITE_LAYER = 3,      // setLayerDraw(code, 0, value) and setLayerDrawEnable(code, enabled)
    WRITE_TEXTURE = 4,    // setPrimitiveDrawTexture(code, texture); nothing without a texture
    WRITE_COUNTER = 5,    // setCounterDraw(code, value)
};

struct sStartWrite
{
    long code = 0;
    StartWriteKind kind = WRITE_TEXT;
    long value = 0;
    bool enabled = false;
    const char* text = nullptr; // into the sStartWrites' own blocks
    _sSerial::_sTexture* texture = nullptr;
};

// One tick's writes: the player's block, then the rival's when there is one, each as name (+0),
// team (+1), emblem (+10), special layer (+11), avatar (+4), sticker (+3), store name (+2), win
// rate (+5), battles (+8), wins (+7), losses (+6). Not copyable: its texts point into its own
// blocks.
struct sStartWrites
{
    static constexpr int kPER_DRIVER = 11;
    static constexpr long kPLAYER_BASE = 100;
    static constexpr long kRIVAL_BASE = 200;

    sStartDriver drivers[2];
    sStartWrite writes[2 * kPER_DRIVER];
    int count = 0;

    sStartWrites() = default;
    sStartWrites(const sStartWrites&) = delete;
    sStartWrites& operator=(const sStartWrites&) = delete;
};

// The writes of the player's record and the rival's (none for a null rival); `japanese`: the
// player's own store name is shown (the rival's always is).
void startWrites(const cPlayerData& player, const cPlayerData* rival, bool japanese, sStartWrites* out);
void applyStartWrites(cVeloStart& start, const sStartWrites& writes);

// The race sequences' two steps, on the session's player and opponent (the paired cabinet's
// record as the match interface received it; no rival block when the opponent is no player) and
// the cabinet's language. On entry: branch 1 of start (when there is one) switched at once to
// its module list; the list, or -1 without a session player. Every tick: the writes made into
// out and applied to start; false without a session player (nothing written).
int32_t enterStartScreen(cVeloStart* start);
bool fillStartScreen(cVeloStart* start, sStartWrites* out);

} // namespace battle
