#pragma once
// Sells and issues a new licence card: explains it, asks whether the player buys one, takes the
// coins unless the cabinet is on free play, gets any card out of the slot, draws a blank card
// out of the stock and checks it, then lets the player choose an avatar, enter a name and
// choose a home area before the first write. Exit 1: no new card (card mode 0); exit 2: a new
// card was issued and its first data queued for writing (card mode 1).
//
// An empty stock shows the restock message (View Change gives up); a failed draw-out shows the
// unit's error and is retried after Start; a unit that reports the card as unusable, or a new
// card that does not check, shows error 407 and stops for the attendant.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "player/sErrorMsg.h"
#include "seq/entry/EntrySupport.h"

class cAvatarSelect;
class cHomeAreaSelect;
class cVeloCardEntry;
class cVeloCardInput;
class cVeloErrorDialog;
class cVeloTimeLeft;
struct cPlayerData;
namespace _sSerial {
class _sTexture;
}

class seqCreateCard : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        CardExplain = 1,
        BuyQuestion = 2,
        CoinPayment = 3,
        EjectCard = 4,
        DrawOut = 5,
        CheckNewCard = 6,
        LoadCardInput = 7,
        NameEntry = 8,
        Avatar = 9,
        HomeArea = 10,
        DrawOutError = 12,
        IssueError = 13,
        StockEmpty = 14,
        End = 15,
    };
    enum EXIT : int32_t { EXIT_NO_CARD = 1, EXIT_NEW_CARD = 2 };
    enum KEY : uint32_t {
        KEY_START = 0x1, KEY_VIEW_CHANGE = 0x2, KEY_GAS = 0x10, KEY_LEFT = 0x80,
        KEY_RIGHT = 0x100, KEY_UP = 0x800, KEY_DOWN = 0x1000,
    };
    static constexpr int kAVATAR_PARTS = 7;
    static constexpr int kAVATAR_SETS = 6;
    // Rows 0-2 male, 3-5 female; one draw r picks male row r and female row 3 + r.
    static const long default_avatar_parts[kAVATAR_SETS][kAVATAR_PARTS];
    static constexpr long kPART_ID_LIMIT = 400; // ids below it set a bit of the parts bitmap
    static constexpr int kPARTS_BITMAP_BYTES = 50;
    static constexpr int kNAME_BYTES = 12;
    static constexpr unsigned long kPRE_WRITE_FLAGS = 17;
    static constexpr int32_t kUNUSABLE_CARD_STATE = 4; // the unit's card state after a draw-out
    static constexpr int32_t kISSUE_ERROR = 407;
    static constexpr int32_t kQUESTION_ARM_MS = 500;
    static constexpr int32_t kCOIN_DELAY_MS = 1000;
    static constexpr int32_t kAVATAR_HOLD_MS = 1000;
    static constexpr int32_t kNAME_HOLD_MS = 2000;
    static constexpr int32_t kHOME_HOLD_MS = 2000;
    static constexpr int32_t kERROR_ARM_MS = 500;
    static constexpr int32_t kERROR_CLOSE_MS = 500;
    static constexpr uint32_t kFEMALE_FLAG = 1u; // bit 0 of the record's flag word
    enum : uint32_t {
        kLAMPS_EXPLAIN = 128, kLAMPS_CHOICE = 49280, kLAMPS_NAME = 49347, kLAMPS_HOME = 131,
        kLAMPS_EMPTY_GIVE_UP = 128, kLAMPS_EMPTY = 64,
    };
    enum : long {
        kHEAD_LINE_NAME = 4, kHEAD_LINE_AVATAR = 5, kHEAD_LINE_HOME = 6, kHEAD_LINE_DONE = 9,
    };

    int32_t deadline = 0;
    int32_t coinStart = 0;
    int32_t lastCoins = 0;
    int32_t errorNext = 0;
    bool naming = false;
    char name[kNAME_BYTES + 1] = {};
    bool avatarDecided = false;
    bool homeDecided = false;
    bool nameDone = false;
    bool errorClosing = false;
    cVeloCardEntry* cardEntry = nullptr;
    cVeloCardInput* cardInput = nullptr;
    cVeloTimeLeft* timeLimit = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    _sSerial::_sTexture* maleTexture = nullptr;
    long maleParts[kAVATAR_PARTS] = {};
    _sSerial::_sTexture* femaleTexture = nullptr;
    long femaleParts[kAVATAR_PARTS] = {};
    cJobDesc* job = nullptr; // the session's
    entry_support::MessageDialog message;

    // The lists, held by the class while their step runs.
    static cAvatarSelect* avatarList;
    static cHomeAreaSelect* homeList;
    // The random draw of the default avatar sets; std::rand unless a test sets another.
    static int (*randomSource)();
    // The cabinet's own home area (the network service's region), the home list's first cursor.
    static long cabinetHomeArea();

    explicit seqCreateCard(cJobDesc* sessionJob);
    ~seqCreateCard() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // Packs the record into the card image, clears the card's three status words and queues
    // the first write on the job.
    void startCardPreWrite();
    // Copies a Shift-JIS name into out within kNAME_BYTES bytes, never splitting a character.
    static void copyName(char (&out)[kNAME_BYTES + 1], const char* entered);
    // Sets the bit of every id 0 < id < 400 in the 50-byte parts bitmap (the record's 48 item
    // bytes and the two low bytes of the word after them) after clearing it and the next word.
    static void setPartsBitmap(cPlayerData& record, const long (&ids)[kAVATAR_PARTS]);

private:
    void tickInitialize();
    void tickCardExplain();
    void tickBuyQuestion();
    void tickCoinPayment();
    void tickEjectCard();
    void tickDrawOut();
    void tickCheckNewCard();
    void tickLoadCardInput();
    void tickNameEntry();
    void tickAvatar();
    void tickHomeArea();
    void tickDrawOutError();
    void tickIssueError();
    void tickStockEmpty();

    // What onExit releases; also run by the destructor for a scene deleted without its exit.
    void releaseScreens();
    void declined();
    void countIssuedCard();
    void warningCue();
    static bool decision();
};
