/*
 * Gives the card scenes one way to reach the session, the machine's services, the input and the
 * dialog, with a missing object answered by null, false or no action. Objects are looked up at
 * each call and not kept. The settle functions block the calling thread while they wait for a job,
 * whereas MessageDialog is polled: a scene opens it, asks it to close and goes on once closed() is
 * true. now() and since() are the clock for the scenes' delays.
 */
#include "seq/entry/EntrySupport.h"

#include <cstring>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "core/dravik/Thread.h"
#include "media/audio/caAppAudio.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/RaceSound.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/ScreenCues.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace entry_support {

void (*g_cueRecorder)(const char* cue) = nullptr;

void playCue(const char* cue)
{
    if (!cue)
        return;
    if (g_cueRecorder)
        g_cueRecorder(cue);
    // The five characters of the prefix decide; a cue with any other beginning goes to the effect
    // players.
    if (std::strncmp(cue, "SONG:", 5) == 0)
        race_sound::play(g_caAppAudio.musicPlayer, cue, race_sound::musicLevel());
    else
        screen_cues::play(cue);
}

cGameSession* session()
{
    return cGameSession::_pInstance;
}

cPlayer* player()
{
    cGameSession* s = session();
    return s ? s->getPlayer() : nullptr;
}

cPlayerDataManager* players()
{
    cGameSession* s = session();
    return s ? s->getPlayerDataManager() : nullptr;
}

cBookKeeping* bookKeeping()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getBookKeeping() : nullptr;
}

cVeloEntryPack* entryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

void setCardMode(int32_t mode)
{
    if (cGameSession* s = session())
        s->setCardMode(cGameSession::CARD_MODE(mode));
}

cCredit* credit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

void saveBackup()
{
    cSystem* machine = cSystem::_pInstance;
    if (cBackup* backup = machine ? machine->getBackup() : nullptr)
        backup->update();
}

void countNetError(long type)
{
    // Counted before the save, so that the backup written next already holds the new count.
    if (cBookKeeping* record = bookKeeping())
        record->incNetError(type);
    saveBackup();
}

bool isOnline()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    // The flags are read one after another while they may change, so the answer describes this
    // moment; ask again before the next request. No monitor counts as offline.
    return monitor && monitor->isLinkUp() && !monitor->bStoreNotConfirmed.load()
           && monitor->bStoreOk.load() && monitor->isQuarnetAuthorized()
           && monitor->bDBServerAlive.load();
}

bool pressed(uint32_t keys)
{
    const cUi* input = cUi::pInstance;
    return input && input->checkTrg(keys);
}

bool held(uint32_t keys)
{
    const cUi* input = cUi::pInstance;
    // All the given bits must be down: with keys 0x3 a status of 0x1 is not enough.
    return input && (input->_ulStatus & keys) == keys;
}

bool startPressed()
{
    return pressed(cUi::KEY_START);
}

bool startAndViewChange()
{
    // Either key may come first, so both orders are tested.
    return (held(cUi::KEY_START) && pressed(cUi::KEY_VIEW_CHANGE))
           || (pressed(cUi::KEY_START) && held(cUi::KEY_VIEW_CHANGE));
}

bool attendantGesture()
{
    // Button bit 11 with the service panel's first push switch (bit 16): a player alone at the
    // cabinet cannot release a card the unit holds for an attendant.
    return held((1u << 11) | (1u << 16));
}

void lamps(uint32_t first, bool restart)
{
    cUi::lightPatternMask[0] = first;
    // Cleared with each call, so a second pattern set earlier does not go on blinking beside the
    // new one.
    cUi::lightPatternMask[1] = 0;
    if (restart)
        cUi::restartLightPattern();
}

void lampsOff()
{
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
}

bool isJobSettled(const cJobDesc& job)
{
    // Idle counts as settled, so a job that was never handed out holds nobody up.
    const int32_t s = job.getState();
    return s == cJobDesc::STATE_IDLE || s == cJobDesc::STATE_CANCELLED
           || s == cJobDesc::STATE_DONE;
}

bool isJobDone(const cJobDesc& job)
{
    // Tells that the job ran to its end, not that it succeeded; the result is a separate question.
    return job.getState() == cJobDesc::STATE_DONE;
}

void settleQueueJob(cJobDesc& job)
{
    if (isJobSettled(job))
        return;
    if (cJobThread* queue = cJobThread::_pInstance)
        if (!queue->cancelJob(&job))
            queue->terminateJob(&job);
    // Waits 99 x 100 ms, about 9.9 s, at most. The job may still be running afterwards, so a
    // caller about to free or reuse it has to look at its state again.
    for (int check = 0; check < kSETTLE_CHECKS && !isJobSettled(job); ++check)
        dravik::sleep(long(kSETTLE_SLEEP_MS) * 1000L);
}

void settleCardJob(cJobDesc& job)
{
    if (isJobSettled(job))
        return;
    // The cancel names no job: it goes to the unit, not to this job alone. Without a unit the wait
    // below still runs its full time for an unsettled job.
    if (cCardIF* card = Card())
        card->reqCancel();
    for (int check = 0; check < kSETTLE_CHECKS && !isJobSettled(job); ++check)
        dravik::sleep(long(kSETTLE_SLEEP_MS) * 1000L);
}

cVeloMessageDialog* MessageDialog::dialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

void MessageDialog::open(const sDialogMsg& message)
{
    // Set even without a dialog, so a scene passes through the same open and close steps.
    opened = true;
    closeAsked = false;
    if (cVeloMessageDialog* d = dialog()) {
        d->set(message);
        d->start();
    }
}

void MessageDialog::close()
{
    // Set before the test, so that closed() can become true even if nothing was opened; the test
    // below keeps a second close from ending the dialog twice.
    closeAsked = true;
    if (!opened)
        return;
    opened = false;
    if (cVeloMessageDialog* d = dialog())
        d->end();
}

bool MessageDialog::closed() const
{
    const cVeloMessageDialog* d = dialog();
    return closeAsked && (!d || d->isEnd());
}

int32_t now()
{
    return cTimer::now();
}

int32_t since(int32_t mark)
{
    // Subtracted unsigned, so a clock that wraps between the two times still gives the true
    // distance: from 0x7FFFFFF0 to 0x80000010 is 32 ms. A mark in the future gives a negative
    // value, which the scenes use to wait for a deadline.
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark));
}

} // namespace entry_support
