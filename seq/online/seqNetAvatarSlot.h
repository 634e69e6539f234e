#pragma once
// After an online result whose avatar gauge wrapped: a slot machine that awards one avatar part.
// The prize is drawn on creation (a part the player owns is drawn again, the third draw stands)
// and the reel always comes to rest on it. A new part enters the closet; the player may put it on
// the avatar at once (yes by default, 10 s to choose). Everything changes only the session's
// player record: the closet bits, the avatar's parts and its changed flag, and, for a player who
// is not a member of the web service, the replaced part leaves the closet. At exit bit 16 of the
// session's flag word tells the tuning shop a part may have changed.
//
// The service status is the record's flag word (bit 31 charged, 29-31 member, 28-31 registered),
// which the card stores as it is.
//
// Always ends with 0; the controller goes on to the continue.
#include <cstdint>

#include "app/cSequence.h"
#include "player/card/cAvatarItem.h"
#include "seq/online/AvatarSlotRules.h"

class cVeloAvatarDiag;
class cVeloAvatarSlot;
class cVeloBackEffect;
class cVeloBackGround;
class cVeloHeadLine;
namespace _sSerial {
class _sTexture;
}

class seqNetAvatarSlot : public cSequence
{
public:
    enum : int32_t {
        STATE_SHOW = 0,
        STATE_START = 1,
        STATE_STOP = 2,
        STATE_GET_IT = 3,
        STATE_ALREADY_HAVE = 4,
        STATE_CHANGE = 5,
        STATE_NO_CHANGE = 6,
        STATE_EXIT = 7,
        STATE_END = 8,
    };
    static constexpr uint32_t kSESSION_FLAG = 0x10000; // the tuning shop reads it
    static constexpr int32_t kNAME_BYTES = 256;
    static constexpr int32_t kCHOICE_MS = 10000;
    static constexpr int32_t kWARNINGS = 6;
    static constexpr int32_t kMESSAGE_MS = 5000;
    static constexpr int32_t kSAME_PART_MS = 3000;
    static constexpr int32_t kADVERT_MS = 8000;
    static constexpr long kHEADLINE = 30;
    static constexpr long kSCENE_MANAGER = 12;

    struct sReelEntry
    {
        uint16_t id = 0;
        char name[kNAME_BYTES] = {};
    };

    cVeloAvatarSlot* slot = nullptr;     // owned
    cVeloAvatarDiag* diag = nullptr;     // owned
    cVeloHeadLine* headLine = nullptr;   // owned
    cVeloBackGround* bg = nullptr;       // owned
    cVeloBackEffect* bgEffect = nullptr; // owned
    bool hintShown = false;
    bool choice = true;
    bool member = false;
    bool charged = false;
    bool registered = false;
    bool alreadyOwned = false;
    bool dialogClosing = false;
    int32_t tCreate = 0;
    int32_t t0 = 0;
    int32_t tStop = 0;
    int32_t deadline = 0;
    int32_t countdown = 0;
    int32_t warnLeft = 0;
    int32_t subStep = 0;
    int32_t oldParts[7] = {};
    int32_t newParts[7] = {};
    int32_t replacedPart = 0;
    bool placed = false; // the prize found a position on the avatar
    sReelEntry reel[avatar_slot::kREEL_ROWS];
    avatar_slot::sReel motion; // the reel's position and drum travel; the slot layout follows it
    _sSerial::_sTexture* newAvatarTexture = nullptr; // owned

    seqNetAvatarSlot() = default;
    ~seqNetAvatarSlot() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    int32_t prize() const { return reel[0].id; }

private:
    void drawPrize();
    void tickStart();
    void tickStop();
    void tickGetIt();
    void tickAlreadyHave();
    void tickChange();
    void tickNoChange();
    void tickExit();
    void advance(int32_t step);
    bool messageWait(int32_t ms);
    void release();
};
