#pragma once
// The first scene of a paid session: asks for the licence card, reads and classifies it, brings
// its record together with the database server's and ends with what the session plays with:
//   1 without a card, 2 no card inserted (offer a new one), 3 without a card after a branch for
//   the card could not be run, 4 with the card's record.
// Card and database errors go through states 68 to 74: a card error gets the card out as its
// kind allows and starts over or resumes; a database error ends with the card's own record,
// offline for the rest of the session (session flag bit 31).
//
// Every card request runs on the session's card job, every server request on the scene's own
// server job; the scene polls both once per frame and reads a job's data only once it is done.
// A card without writes left is offered the renewal (states 13 to 35): paid, voided and
// ejected, its data written to a new card from the stock and the server told which card
// replaced which; from the void until the new card is written the old image stays in the
// backup's save-failure store. An older card is offered the version up (states 52 to 67):
// converted, brought up to date at the server and written. Either is given back unchanged
// (exit 3) when declined or offline. A card whose last save broke off is recovered from the
// server's copy with the attendant's help (states 36 to 42); an interim card is reissued when
// the server has the application (states 43 to 51).
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "player/sErrorMsg.h"
#include "ui/screens/sDialogMsg.h"
#include "seq/entry/EntrySupport.h"

class cVeloCardDialog;
class cVeloCardEntry;
class cVeloEffect;
class cVeloErrorDialog;
class cVeloTimeLeft;
class cVeloURLQR;
struct cPlayerData;

class seqUserEntry : public cSequence
{
public:
    enum STATE : int32_t {
        ClearFontCache = 0,
        Initialize = 1,
        OnCloseTime = 2,
        InsertWait = 4,
        ReadCheck = 5,
        WaitCancelCard = 6,
        CreateDB4OfflineCard = 7,
        CreateDB4OfflineCard_2 = 8,
        UpdateDB4Supplement = 9,
        GetUserInfo = 10,
        GetUserInfoDone = 11,
        GetUserInfoRetry = 12,
        RenewCardCheckDB = 13,
        RenewCardEntry = 14,
        RenewCardCreateDB = 15,
        RenewCardUpdateDB = 16,
        RenewCardExplain = 17,
        RenewCardSelect = 18,
        RenewCardPayment = 19,
        RenewCardSetup = 20,
        RenewCardSetupEject = 21,
        RenewCardCopyEntry = 22,
        RenewCardCopyEntryResume = 23,
        RenewCardCopyEntryRetry = 24,
        RenewCardCopyRead = 25,
        RenewCardCopyWrite = 26,
        RenewCardNotify = 27,
        RenewCardEmpty = 28,
        RenewCardFailed = 29,
        RenewCancel = 30,
        RenewOffline = 31,
        RenewCardShutterError = 32,
        RenewCardFeedError = 33,
        RenewCardReadError = 34,
        RenewCardWriteError = 35,
        DisparityCardEntry = 36,
        DisparityCardOffline = 37,
        DisparityCardStart = 38,
        DisparityCardExec = 39,
        DisparityCardSuccess = 40,
        DisparityCardFailed = 41,
        DisparityCardEject = 42,
        InterimCardEntry = 43,
        InterimCardOffline = 44,
        InterimCardExplain = 46,
        InterimCardInProgress = 47,
        InterimCardExpired = 48,
        InterimCardCancelled = 49,
        InterimCardExec = 50,
        InterimCardDone = 51,
        CardVersionUpCheckDB = 52,
        CardVersionUpEntry = 53,
        CardVersionUpSelect = 54,
        CardVersionUpCreateDB = 55,
        CardVersionUpCreateDB_2 = 56,
        CardVersionUpUpdateDBSuppl = 57,
        CardVersionUpUpdateDB_2 = 58,
        CardVersionUpUpdateDB_3 = 59,
        CardVersionUpNormal = 60,
        CardVersionUpNormal_2 = 61,
        CardVersionUpDone = 62,
        CardVersionUpOffline = 63,
        CardVersionUpCancel = 64,
        CardVersionUpCardError = 65,
        CardVersionUpCardErrorEject = 66,
        CardVersionUpFailed = 67,
        CardErrorEntry = 68,
        CardErrorReEject = 69,
        CardErrorResume = 70,
        CardErrorStop = 71,
        CardErrorHold = 72,
        DBAccessError = 73,
        DBAccessError2 = 74,
        NoCardPlay = 75,
        End = 76,
    };
    enum EXIT : int32_t {
        EXIT_NO_CARD_PLAY = 1,
        EXIT_NEW_CARD = 2,
        EXIT_BRANCH_DECLINED = 3,
        EXIT_CARD_PLAY = 4,
    };
    static constexpr int32_t kPHASE_MODE = 0x20000;      // phase 2 (game), mode 0 (entry)
    static constexpr int32_t kALIVE_CHECK_FRAME = 6;
    static constexpr long kINSERT_SECONDS = 30;
    static constexpr long kINSERT_WARN = 6;
    static constexpr int32_t kCLOSE_MINUTES = 20;
    static constexpr int32_t kCLOSE_NOTICE_MS = 5000;
    static constexpr int32_t kSTART_ARM_MS = 500;
    static constexpr int32_t kSERVER_LIMIT_MS = 10000;
    static constexpr int32_t kNET_ERROR_MS = 3000;
    static constexpr int32_t kOFFLINE_NOTICE_MS = 5000;
    static constexpr int32_t kSERVER_RETRIES = 3; // repeats after the first failure
    static constexpr uint32_t kINSERT_LAMPS = 128;
    static constexpr uint32_t kERROR_LAMPS = 192;
    static constexpr long kNET_ERROR_SERVER = 5;  // a failed server request
    static constexpr long kNET_ERROR_TIMEOUT = 4; // no answer within the limit, or a network error
    static constexpr int32_t kERROR_OFFLINE = 6010;
    static constexpr int32_t kSERVER_RESULT_OFFLINE = 14; // no request made: the cabinet is offline
    static constexpr uint32_t kCRC_CHECKED = 0x8000;
    static constexpr long kRENEW_SECONDS = 10;
    static constexpr long kPAYMENT_SECONDS = 15;
    static constexpr int32_t kRENEW_STEP_MS = 500;
    static constexpr int32_t kPAID_MS = 1000;
    static constexpr int32_t kRELOAD_LIMIT_MS = 15000;
    static constexpr int32_t kRELOAD_PAUSE_MS = 1500;
    static constexpr int32_t kRESUME_MS = 5000;
    static constexpr int32_t kWRITE_ERROR_ARM_MS = 1000;
    static constexpr int32_t kRENEW_TRIES = 3; // write, read or reload tries before giving up
    static constexpr int32_t kCARD_DIALOG_MS = 500;
    static constexpr int32_t kCOPY_WRITE_LIMIT_MS = 30000; // from the write's start
    static constexpr int32_t kERR_UNIT_TIMEOUT = 420;
    static constexpr int32_t kERR_RENEW_REQUEST = 400; // a void or inherit request that failed
    static constexpr int32_t kERR_NOT_NEW = 407;
    static constexpr int32_t kERROR_INHERIT_REFUSED = 6011;
    static constexpr int32_t kUNIT_INTERIM_STATE = 4;
    enum : uint32_t { kLAMPS_RENEW_EXPLAIN = 128, kLAMPS_RENEW_CHOICE = 49280, kLAMPS_EMPTY = 64 };
    static constexpr long kCHOICE_SECONDS = 30;
    static constexpr int32_t kRECOVER_ARM_MS = 500;
    static constexpr int32_t kRECOVERED_MS = 3000;
    static constexpr int32_t kREISSUED_MS = 3000;
    static constexpr long kINTERIM_SECONDS = 10;
    static constexpr uint32_t kRECOVER_SYNC_FLAGS = 62;
    static constexpr unsigned long kRECOVER_WRITE_FLAGS = 65;
    static constexpr unsigned long kREISSUE_WRITE_FLAGS = 9;
    static constexpr long kCHOICE_WARN = 6;
    static constexpr int32_t kLAYOUT_MS = 1000;      // the choice layout's animations
    static constexpr int32_t kFINISHED_MS = 3000;
    static constexpr int32_t kVERSION_UP_ARM_MS = 500;
    static constexpr int32_t kVERSION_UP_TRIES = 3;  // retry prompts before the scene stops
    static constexpr uint32_t kRETRY_LAMPS = 128;
    static constexpr int32_t kRESULT_WRONG_REPLY = 5; // the user-version update: unusable card
    // Card and server error numbers the scene sets itself.
    enum : int32_t {
        kERR_UNKNOWN_CARD = 400, kERR_WRONG_SIDE = 409, kERR_MERGE_SERVER = 410,
        kERR_MERGE_CREATED = 411, kERR_UNKNOWN_ID = 412, kERR_UNKNOWN_VERSION = 413,
        kERR_NEW_CARD = 414, kERR_UNIT = 417, kERR_INTERRUPTED = 422, kERR_CLOSED_ACCOUNT = 424,
        kERR_DISPARITY = 425, kERR_CARD_CLASS = 429, kERR_LOC_TEST = 430, kERR_VOID = 408,
    };

    cJobDesc* cardJob = nullptr; // the session's
    cJobDesc serverJob;
    int32_t deadline = 0;
    int32_t retryCount = 0;
    int32_t startFrameCount = 0;
    int32_t errorCode = 0;
    int32_t returnState = -1;
    int32_t errorKind = -1;
    bool crcCheckWanted = false;
    uint32_t crcWord = 0;
    bool serverDone = false;
    int32_t cardReadState = 0; // 0 pending, 1 done, -1 failed
    int32_t versionUpKind = 0;
    // Whether the server request of state 10 was made (false: it reads done with result 14).
    bool serverRequested = false;
    cPlayerData* secondRecord = nullptr; // owned
    // The version up: -1 undecided, 0 version up, 1 decline; retry prompts shown; the two parts
    // of state 56 (0 pending, 1 done, -1 failed).
    int32_t versionUpChoice = -1;
    int32_t versionUpErrorTries = 0;
    int32_t versionUpServerState = 0;
    int32_t versionUpCardState = 0;
    int32_t versionUpServerStep = 0; // state 56: 0 garage, 1 record
    cVeloEffect* versionUpLayout = nullptr;
    // The renewal: the panel's three screens (explanation, choice and payment, old card out),
    // its text, the choice (0 play without renewing, 1 renew), the old card's values and
    // image, its save-failure slot, the write and server parts of the copy (0 pending, 1 done,
    // -1 failed) and the tries of the new card.
    cVeloEffect* renewPanel[3] = {};
    char renewText[256] = {};
    int32_t coinsSeen = 0;
    uint8_t renewCursor = 0;
    uint32_t oldCardId = 0;
    uint32_t oldStamp = 0;
    uint32_t oldGeneration = 0;
    uint32_t oldFlags = 0;
    uint8_t oldImage[1808] = {};
    int32_t saveFailureSlot = -1;
    int32_t renewWriteState = 0;
    int32_t renewServerState = 0;
    int32_t renewWriteTries = 0;
    // The card was renewed or reissued in this entry: its record fetch needs no second read;
    // a reissued card takes the team sticker instead of the merge.
    bool renewed = false;
    bool reissued = false;
    cPlayerData* workRecord = nullptr; // owned; the server's recovery or reissue copy
    unsigned long inheritUserId = 0;  // the inherit request's arguments, alive while it runs
    unsigned long inheritOldCard = 0;
    cVeloCardDialog* cardDialog = nullptr;
    sErrorMsg errorMessage;

    cVeloCardEntry* cardEntry = nullptr;
    cVeloTimeLeft* timeLimit = nullptr;
    cVeloErrorDialog* errorDialog = nullptr;
    cVeloURLQR* urlPanel = nullptr;
    entry_support::MessageDialog message;

    explicit seqUserEntry(cJobDesc* sessionCardJob);
    ~seqUserEntry() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // Minutes till the shop's closing time; the machine's schedule unless a test sets another.
    static int32_t (*minutesTillClose)();

    // The server job's result as the states read it: 14 when no request was made.
    int32_t serverResult() const;

private:
    void tickClearFontCache();
    void tickInitialize();
    void tickOnCloseTime();
    void tickInsertWait();
    void tickReadCheck();
    void tickWaitCancelCard();
    void tickCreateDB4OfflineCard();
    void tickCreateDB4OfflineCard_2();
    void tickUpdateDB4Supplement();
    void tickGetUserInfo();
    void tickGetUserInfoDone();
    void tickGetUserInfoRetry();
    void tickDisparityCardEntry();
    void tickDisparityCardOffline();
    void tickDisparityCardStart();
    void tickDisparityCardExec();
    void tickDisparityCardSuccess();
    void tickDisparityCardFailed();
    void tickDisparityCardEject();
    void tickInterimCardEntry();
    void tickInterimCardRefused();
    void tickInterimCardExec();
    void tickInterimCardDone();
    void prepareWorkRecord();
    // The progress values and rival results a record written back to a card starts without.
    static void clearProgress(cPlayerData& record);
    void tickRenewCardCheckDB();
    void tickRenewCardEntry();
    void tickRenewCardCreateDB();
    void tickRenewCardUpdateDB();
    void tickRenewCardExplain();
    void tickRenewCardSelect();
    void tickRenewCardPayment();
    void tickRenewCardSetup();
    void tickRenewCardSetupEject();
    void tickRenewCardCopyEntry();
    void tickRenewCardCopyEntryResume();
    void tickRenewCardCopyEntryRetry();
    void tickRenewCardCopyRead();
    void tickRenewCardCopyWrite();
    void tickRenewCardNotify();
    void tickRenewCardEmpty();
    void tickRenewCardFailed();
    void tickRenewGiveUp(bool offline);
    void tickRenewCardShutterError();
    void tickRenewCardFeedError();
    void tickRenewCardReadError();
    void tickRenewCardWriteError();
    void openCardDialog(const sMsgLangSet& message);
    void closeCardDialog();
    bool cardDialogClosed() const;
    void showRenewChoice(uint32_t momlist);
    void setRenewText(long poolText);
    // Counts a try of the new card; past the limit the renewal fails (29) through the card
    // error path and true is returned.
    bool renewTryExhausted();
    void destroyRenewPanel();
    void tickCardVersionUpCheckDB();
    void tickCardVersionUpEntry();
    void tickCardVersionUpSelect();
    void tickCardVersionUpCreateDB();
    void tickCardVersionUpCreateDB_2();
    void tickCardVersionUpUpdateDBSuppl();
    void tickCardVersionUpUpdateDB_2();
    void tickCardVersionUpWrite(int32_t self);
    void tickCardVersionUpNormal();
    void tickCardVersionUpDone();
    void tickCardVersionUpEject(bool offline);
    void tickCardVersionUpCardError();
    void tickCardVersionUpCardErrorEject();
    void tickCardVersionUpFailed();
    void tickCardErrorHold();
    // The converted image unpacked into `record` (null: the working record).
    void convertAndUnpack(cPlayerData* record);
    void setUpPlayerAvatar();
    bool serverFailed() const;
    void destroyVersionUpLayout();
    void tickCardErrorEntry();
    void tickCardErrorReEject();
    void tickCardErrorResume();
    void tickCardErrorStop();
    void tickDBAccessError();
    void tickDBAccessError2();
    void tickNoCardPlay();

    // What onExit releases; also run by the destructor for a scene deleted without its exit.
    void releaseScreens();
    void normalEntry(int32_t kind);
    void cardError(int32_t code, int32_t resume);
    void requestServerRecord();
    void resetCardJob();
    void goOffline();
    // Counts one failed server request (network error type 5).
    void countServerFailure();
    // Ends the error path at `next`: -1 (no state to resume) starts the entry over.
    void resumeAt(int32_t next);
    bool closeErrorDialog();
    bool errorDialogEnded() const;
    void warningCue();
    static bool cardFailed();
    static int32_t cardErrorNumber();

    bool waitingCheck = false;
    bool errorClosing = false;
};
