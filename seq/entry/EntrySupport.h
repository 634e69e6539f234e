#pragma once
// What the card scenes (entry, update, creation) share: the session and its services looked up
// on every use (each may be missing in a test), the keys as the scenes read them, the lamps, the
// message dialog with its close handshake, the job waits and the cues.
#include <cstdint>

#include "app/cJobDesc.h"

class cBookKeeping;
class cCredit;
class cGameSession;
class cPlayer;
class cPlayerDataManager;
class cVeloEntryPack;
class cVeloMessageDialog;
struct sDialogMsg;

namespace entry_support {

// The cue hook: when set, every cue the card scenes play is handed to it first (tests record
// them); the cue still plays.
extern void (*g_cueRecorder)(const char* cue);
// "SE:" cues on the effect players in turn, "SONG:" cues on the music player.
void playCue(const char* cue);

cGameSession* session();
cPlayer* player();
cPlayerDataManager* players();
cBookKeeping* bookKeeping();
cVeloEntryPack* entryPack();
// The session's card mode (0 no card, 1 made in this session, 2 a card in play).
void setCardMode(int32_t mode);
cCredit* credit();
// Writes the machine's backup (bookkeeping and stores).
void saveBackup();
// Counts a network error of the bookkeeping type and saves the backup.
void countNetError(long type);

// Link up, no network error, the shop network confirmed, the network service authorised and
// the database server usable.
bool isOnline();

// Start pressed in this frame.
bool startPressed();
bool pressed(uint32_t keys);
bool held(uint32_t keys);
// One of Start and View Change pressed in this frame while the other is held.
bool startAndViewChange();
// The test switch held with the service panel's first push switch on.
bool attendantGesture();

void lamps(uint32_t first, bool restart);
void lampsOff();

// The job is idle, cancelled or done.
bool isJobSettled(const cJobDesc& job);
bool isJobDone(const cJobDesc& job);
// A queued or running server job is cancelled or asked to stop, then waited for, at most
// kSETTLE_CHECKS checks kSETTLE_SLEEP_MS apart.
constexpr int kSETTLE_CHECKS = 99;
constexpr int kSETTLE_SLEEP_MS = 100;
void settleQueueJob(cJobDesc& job);
// Cancels a card job still in flight (the unit's cancel) and waits likewise.
void settleCardJob(cJobDesc& job);

// The layout manager's message dialog with the scene's close handshake: closed() is true once
// a close was asked and the dialog has played it out (at once without a dialog).
class MessageDialog
{
public:
    void open(const sDialogMsg& message);
    void close();
    bool closed() const;
    bool isOpen() const { return opened && !closeAsked; }

private:
    static cVeloMessageDialog* dialog();
    bool opened = false;
    bool closeAsked = false;
};

// ms passed since the clock time `mark` (signed, so the wrap costs nothing).
int32_t since(int32_t mark);
int32_t now();

} // namespace entry_support
