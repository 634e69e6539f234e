#pragma once
// The purchase of an interim licence card from the attract loop, without a game: the database
// server is asked whether interim cards may be issued, the card and the member service are
// explained, the payment taken, a blank card drawn from the stocker, registered with the server,
// written and printed as an interim card and given out. Card errors are shown and cleared as
// the card error table allows; network trouble and a disabled service end with a message. The
// result is always 0.
//
// Both jobs are waited for before the sequence goes, also when it is cut short.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "player/sErrorMsg.h"

class cVeloBackEffect;
class cVeloBackGround;
class cVeloCardDialog;
class cVeloCardEject;
class cVeloEffect;
class cVeloErrorDialog;
class cVeloOpInst;
class cVeloTimeLeft;
class cVeloURLQR;
struct sDialogMsg;
struct sMsgLangSet;

class seqIssueInterimCard : public cSequence
{
public:
    enum STATE : int32_t {
        Initialize = 0,
        IssueInterimCardEnable = 1,
        IssueInterimCardInform = 2,
        IssueInterimCardPayment = 3,
        IssueInterimCardExec0 = 4,
        IssueInterimCardExec1 = 5,
        IssueInterimCardEject = 6,
        Cancel = 7,
        NetOfflineEntry = 8,
        NetErrorEntry = 9,
        InterimNowDisabled = 10,
        CardErrorEntry = 11,
        CardErrorReEject = 12,
        CardErrorResume = 13,
        CardErrorStop = 14,
        CardEmpty = 15,
        Exit = 16,
    };
    static constexpr int32_t kVALUES = 16;
    static constexpr int32_t kCONFIG_MS = 5000;
    static constexpr int32_t kCONFIG_MARK_INDEX = 4; // -1 in a configuration record
    static constexpr int32_t kCONFIG_INTERIM_INDEX = 3;
    static constexpr int32_t kINFORM_MS = 3000;
    static constexpr int32_t kDB_CHECK_MS = 5000;
    static constexpr long kPAYMENT_SECONDS = 15;
    static constexpr long kWARNING_SECONDS = 6;
    static constexpr int32_t kCANCEL_MS = 2000;
    static constexpr int32_t kNOTICE_MS = 5000;
    static constexpr int32_t kCARD_DIALOG_MS = 500;
    static constexpr long kCOINS_COUNTER = 1;
    static constexpr long kPURCHASE_TRUNK = 10;
    static constexpr int32_t kNO_STATE = -1;

    cJobDesc cardJob;
    cJobDesc serverJob;
    long values[kVALUES] = {};
    long secondBlock[kVALUES] = {};
    int32_t deadline = 0;
    int32_t coinsSeen = 0;
    int32_t errorCode = -1;
    int32_t resumeState = kNO_STATE;
    int32_t errorKind = 0;
    sErrorMsg errorMessage;

    cVeloURLQR* urlPanel = nullptr;
    cVeloCardEject* ejectPanel = nullptr;
    cVeloEffect* purchasePanel = nullptr;
    cVeloOpInst* guidePanel = nullptr;
    cVeloCardDialog* cardDialog = nullptr;
    cVeloTimeLeft* timeLimit = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    cVeloBackGround* backgrounds[2] = {};
    cVeloBackEffect* backEffect = nullptr;
    bool cardDialogOpened = false;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

private:
    void tickInitialize();
    void tickIssueInterimCardEnable();
    void tickIssueInterimCardInform();
    void tickIssueInterimCardPayment();
    void tickIssueInterimCardExec0();
    void tickIssueInterimCardExec1();
    void tickIssueInterimCardEject();
    void tickCancel();
    void tickNetOfflineEntry();
    void tickNetErrorEntry();
    void tickInterimNowDisabled();
    void tickCardErrorEntry();
    void tickCardErrorReEject();
    void tickCardErrorResume();
    void tickCardEmpty();

    void openCardDialog(const sMsgLangSet& message);
    void closeCardDialog();
    void openMessage(const sDialogMsg& message);
    void closeMessage();
    bool messageClosed() const;
    // A notice that closes after kNOTICE_MS or on Start, then Exit.
    void tickNotice(const sDialogMsg& message);
    // The card error road of the write and print steps: back to the registration once cleared.
    void cardErrorRoad(int32_t resume);
    void resume();
    void setCoinsCounter();

    bool closeAsked = false;
    bool startSeen = false;
};
