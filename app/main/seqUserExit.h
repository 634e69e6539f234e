#pragma once
// The end of a player's session. With a card: the record to the database server (three
// attempts; otherwise the card is marked to catch up), the temporary web password, the card
// write, the cheat counters, the print when due and the eject with its bell; without a card the
// game-over screen alone. Every road closes the play in the bookkeeping and clears the font
// caches before it ends with result 0.
//
// The session's card job belongs to the caller; the server and counter jobs are its own and are
// waited for before it goes, also when it is cut short.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "app/main/TmpPasswordScreens.h"
#include "player/sErrorMsg.h"

class cVeloCardEject;
class cVeloEffect;
class cVeloErrorDialog;
class cVeloMessageDialog;
class cVeloProgressBar;
struct sDialogMsg;

class seqUserExit : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        WaitCard = 1,
        QueryTmpPassword = 2,
        UpdateDB = 3,
        UpdateDBError = 4,
        ShowTmpPassword = 5,
        CardUpdate = 6,
        CardUpdateErrorEntry = 7,
        CardUpdateErrorResume = 8,
        DecPowerCheatCounter = 9,
        CardPrint = 10,
        CardPrintError = 11,
        CardEject = 12,
        CardEjectError = 13,
        GameOver = 14,
        ClearFontCache = 15,
    };
    static constexpr int32_t kGAME_OVER_MS = 3000;
    static constexpr int32_t kUPDATE_WAIT_MS = 2000;
    static constexpr int32_t kUPDATE_ATTEMPTS = 3;
    static constexpr long kUPDATE_NET_ERROR = 5;
    static constexpr int32_t kOFFLINE_NOTICE_MS = 5000;
    static constexpr int32_t kWRITE_ERROR_MS = 3000;
    static constexpr int32_t kERROR_ARM_MS = 500;
    static constexpr unsigned long kWRITE_FLAGS = 4;
    static constexpr int kPRINT_LEFT_AT_MOST = 9;
    static constexpr int32_t kTHERMAL_ERROR = 416;
    static constexpr uint32_t kERROR_LAMPS = 0xC0; // Start and View Change
    static constexpr uint8_t kBELL_LEVEL = 110;
    static constexpr int32_t kFONT_CACHE_TICKS = 5;
    static constexpr const char* kGAME_OVER_STEM = "GOV020_gameover_l";

    cJobDesc* sessionJob = nullptr; // the caller's
    cJobDesc serverJob;
    cJobDesc counterJob;
    int32_t bellCount = 0;
    int32_t bellStart = 0;
    int32_t leftCount = -1;
    int32_t updateRetries = 0;
    int32_t errorCode = 0;
    int32_t frameCounter = 0;
    bool updateFailed = false;
    TmpPasswordScreens password; // member status word, the password, its limit and panel
    cVeloProgressBar* progressBar = nullptr;
    cVeloCardEject* ejectPanel = nullptr;
    cVeloEffect* gameOver = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    sErrorMsg errorMessage;

    explicit seqUserExit(cJobDesc* cardJob);
    ~seqUserExit() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // Start held and View Change pressed this frame, or Start pressed and View Change held.
    static bool startAndViewChange();

private:
    void tickInitialize();
    void tickWaitCard();
    void tickQueryTmpPassword();
    void tickUpdateDB();
    void tickUpdateDBError();
    void tickShowTmpPassword();
    void tickCardUpdate();
    void tickCardUpdateErrorEntry();
    void tickCardUpdateErrorResume();
    void tickDecPowerCheatCounter();
    void tickCardPrint();
    void tickCardPrintError();
    void tickCardEject();
    void tickCardEjectError();
    void tickGameOver();
    void tickClearFontCache();

    void startGameOver();
    void openMessage(const sDialogMsg& message);
    void closeMessage();
    // The close was asked and the dialog has played it (at once without a dialog).
    bool messageClosed() const;
    void showError(int32_t code, const sErrorMsg* replacement);
    void setPending(bool pending);
    static cVeloMessageDialog* messageDialog();
    static int32_t sinceMark(int32_t mark);

    bool closeAsked = false;
    bool waitingCheck = false;
};
