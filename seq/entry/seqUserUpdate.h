#pragma once
// Stores the player's record before the game mode is chosen: creates the record on the database
// server for a card bought in this session or updates it (three tries), writes the card when it
// is new or a cheat penalty was applied, queues the card face's print and, after a penalty,
// clears the card's cheat counters and then raises its power-off counter. Without the server
// the data go to the card only (exit 2); otherwise the exit is 0.
//
// A card error of the kinds the player can clear (jam, write or shutter failure) is cleared with
// Start and View Change and the write repeated. For the others (the card unusable or a unit
// failure) the card image goes into the save-failure store of the backup and the scene ends
// with 2, so that the play's progress is kept for the next insertion.
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "player/sErrorMsg.h"
#include "seq/entry/EntrySupport.h"

class cVeloErrorDialog;

class seqUserUpdate : public cSequence
{
public:
    enum STATE : int32_t {
        UpdateDB = 1,
        UpdateCard = 2,
        ClearCardCheatCounter = 3,
        DelayUpdateOk = 4,
        UpdateDBError = 5,
        UpdateCardErrorEntry = 6,
        UpdateCardErrorReEject = 7,
        UpdateCardErrorResume = 8,
        SaveFailureEnd = 9,
    };
    enum EXIT : int32_t { EXIT_STORED = 0, EXIT_CARD_ONLY = 2 };
    static constexpr int32_t kUPDATE_TRIES = 3;
    static constexpr long kNET_ERROR_SERVER = 5;
    static constexpr unsigned long kNEW_CARD_WRITE_FLAGS = 35;
    static constexpr unsigned long kPENALTY_WRITE_FLAGS = 0;
    static constexpr int32_t kDONE_MS = 2000;
    static constexpr int32_t kOFFLINE_NOTICE_MS = 5000;
    // The cheat penalty level sits in the low bits of the player's server flags.
    static constexpr uint8_t kPENALTY_MASK = 0x7F;

    cJobDesc* cardJob = nullptr; // the session's
    cJobDesc serverJob;
    cJobDesc counterJob;
    int32_t deadline = 0;
    int32_t retryCount = 0;
    int32_t errorCode = 0;
    int32_t returnState = -1;
    int32_t errorKind = -1;
    // The save-failure slot the image went to after an error the player cannot clear; -1 none.
    int32_t saveFailureSlot = -1;
    // Whether a server request was made (false: nothing was to be sent).
    bool serverRequested = false;
    cVeloErrorDialog* errorDialog = nullptr;
    sErrorMsg errorMessage;
    entry_support::MessageDialog message;

    explicit seqUserUpdate(cJobDesc* sessionCardJob);
    ~seqUserUpdate() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The session player's cheat penalty level (0 none).
    static int32_t penaltyLevel();

private:
    void tickUpdateDB();
    void tickUpdateCard();
    void tickClearCardCheatCounter();
    void tickDelayUpdateOk();
    void tickUpdateDBError();
    void tickUpdateCardErrorEntry();
    void tickUpdateCardErrorReEject();
    void tickUpdateCardErrorResume();
    void tickSaveFailureEnd();

    // What onExit releases; also run by the destructor for a scene deleted without its exit.
    void releaseScreens();
    // Requests the create or the update; false when nothing is to be sent.
    bool requestServerUpdate();
    void writeCard(unsigned long flags);
    void storeSaveFailure();
    void closeErrorDialog();
};
