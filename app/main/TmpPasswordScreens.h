#pragma once
// The temporary web password at the end of a session with a card: the question (yes/no on the
// message dialog, 10 s limit, before the database update so that the update carries the new
// password) and, after a successful update, the panel that shows it (15 s limit, then 1000 ms of
// its closing). The session end runs tickQuery and tickShow from two of its states with its own
// step counter and draws the limit every frame.
//
// The password is a secret: it is drawn from the kernel's generator, handed to the player data
// manager for the update, shown only in the panel's counter, and never logged.
#include <cstdint>

#include "app/base/tSelecter.h"

class cPlayerDataManager;
class cVeloIssuePasswd;
class cVeloMessageDialog;
class cVeloTimeLeft;

class YNSelecter : public tSelecter<long>
{
public:
    enum : long { kYES = 0, kNO = 1 };
    // "はい" and "いいえ", both enabled; the cursor on "いいえ".
    YNSelecter();
};

class TmpPasswordScreens
{
public:
    static constexpr long kQUERY_SECONDS = 10;
    static constexpr long kSHOW_SECONDS = 15;
    static constexpr long kWARNING_SECONDS = 6;
    static constexpr int32_t kPANEL_CLOSE_MS = 1000;
    static constexpr uint32_t kQUERY_LAMPS = 0xC080; // Start, Right and Left
    static constexpr uint32_t kSHOW_LAMPS = 0x80;    // Start
    static constexpr uint32_t kREISSUE_BIT = 1u << 27;
    static constexpr uint32_t kMEMBER_LIMIT = 0x20000000;
    static constexpr int32_t kLOWEST = 1000;
    static constexpr int32_t kHIGHEST = 9999;

    // Whether a member status word asks the question: below 0x20000000 or bit 27 set.
    static bool wanted(uint32_t memberStatus);
    // Uniform over 1000..9999 from getrandom; 0 (none issued) when the generator fails.
    static int32_t drawPassword();

    // The selector lives only while the question is asked.
    static YNSelecter* selecter;

    uint32_t memberStatus = 0;
    int32_t password = 0;                  // 0: none issued
    cPlayerDataManager* players = nullptr; // gets the password for the update; may be null
    cVeloTimeLeft* timeLimit = nullptr;    // made by the question, kept for the panel
    cVeloIssuePasswd* panel = nullptr;
    int32_t closedAt = 0; // game clock when the panel's close began

    TmpPasswordScreens() = default;
    ~TmpPasswordScreens();
    TmpPasswordScreens(const TmpPasswordScreens&) = delete;
    TmpPasswordScreens& operator=(const TmpPasswordScreens&) = delete;

    // One tick of each screen; step is the caller's step within its state (0 on entry). True
    // once the screen is over: the question goes on to the update, the panel to the card write.
    bool tickQuery(int32_t& step);
    bool tickShow(int32_t& step);
    void draw();
    // The limit, the panel and the selector, also when a screen was cut short.
    void dispose();

private:
    static cVeloMessageDialog* dialog();
    // Closed: the dialog's closing has ended, or there is no dialog and the close was asked.
    bool dialogClosed() const;
    bool closeAsked = false;
};
