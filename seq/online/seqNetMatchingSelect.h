#pragma once
// The first screen of every search for an online opponent: starts the matching job through the
// session's match interface, shows the search with a 16-second countdown, and ends with 0 (an
// opponent found: the interface is at progress 12 or later), 2 (none found, time attack not
// offered: the player waits in the story) or 3 (none found, time attack offered: the player picks
// a mode). The search goes on in the interface after a 2 or 3; a later opponent arrives as an
// incoming match during the background game.
//
// A failed search takes the "not found" road; the log names its cause (entry refused, rematch
// allowance used up, no match interface).
#include <cstdint>

#include "app/cSequence.h"

class cVeloTimeLeft;
struct cDriverClass;

class seqNetMatchingSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_LOAD = 1,
        STATE_SEARCH = 2,
        STATE_NOT_FOUND = 3,
        STATE_FOUND = 4,
        STATE_NOTICE = 5,
        STATE_FINISH = 7,
    };
    enum : int32_t { EXIT_FOUND = 0, EXIT_WAIT_STORY = 2, EXIT_CHOOSE_MODE = 3 };
    static constexpr int32_t kSEARCH_MS = 15999;   // shown as 15 .. 0: sixteen seconds
    static constexpr int32_t kNOT_FOUND_MS = 5000;
    static constexpr int32_t kFOUND_MS = 2000;
    static constexpr int32_t kFOUND_NO_CHALLENGE_MS = 4000;
    static constexpr int32_t kNOTICE_MS = 2000;
    static constexpr uint32_t kPLAY_FLAG_MATCHING = 0x20000000u;

    int32_t deadline = 0;
    cDriverClass* driverClass = nullptr;
    cVeloTimeLeft* timeLeft = nullptr;
    // The countdown as the screen shows it (its display when it has one).
    int32_t shownSeconds = 15;
    bool dialogOpened = false;
    bool dialogClosing = false;

    seqNetMatchingSelect() = default;
    ~seqNetMatchingSelect() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The class-challenge notice's texts for a challenge state (1 promotion, 2 demotion) and the
    // current class: the kind (4 promotion, 3 demotion; 0 none), and the two lines into line1 and
    // line2 (each of `size` bytes, cut and terminated).
    static int32_t challengeNotice(int32_t challengeState, int32_t classNo, bool english, char* line1,
                                   char* line2, long size);

private:
    bool incomingMatch() const;
    // The message-dialog pattern: the dialog opens on a step's first tick, is told to close on
    // an event, and the step moves on once it reports closed.
    void openDialog(const struct sDialogMsg& message);
    void closeDialog();
    bool dialogClosed() const;
};
