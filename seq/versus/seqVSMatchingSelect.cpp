/*
 * Takes the matching through entry, search, found, notice or error, and leave, with one deadline
 * that the steps set anew. A step closes its dialog in two moves: askClose() sets closeAsked and
 * asks the dialog to end, and a later tick goes on once dialogClosed() agrees; the time-attack and
 * error exits do not wait for that. to() clears closeAsked, so the flag belongs to the current
 * step. An incoming match turns the search or the notice towards STATE_FOUND, a path that leaves
 * the result as it was; the other ways out write it before tickLeave() ends the sequence.
 */
#include "seq/versus/seqVSMatchingSelect.h"

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "net/cMatchInterface.h"
#include "net/cStoreMonitor.h"
#include "player/cGameSession.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/cPlayerCarViewer.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

enum : int { MSG_SEARCH, MSG_FOUND, MSG_NOT_FOUND, MSG_ERROR };

int32_t vmNow()
{
    return int32_t(cTimer::now());
}

// A time counts as past from the millisecond after it: for a deadline of 5000, now 5000 gives 0
// and false, 5001 gives 1 and true.
bool vmPast(int32_t time)
{
    return int32_t(cTimer::now() - time) > 0;
}

cVeloMessageDialog* vmDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

cVeloEntryPack* vmEntryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

cMatchInterface* vmMatch()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getMatchInterface() : nullptr;
}

bool vmIncoming()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->isIncomingMatch();
}

bool vmTimeAttackOffered()
{
    const cSystem* machine = cSystem::_pInstance;
    // The configuration's defaults offer it.
    return !machine || machine->isTimeAttackEnabled();
}

} // namespace

bool seqVSMatchingSelect::s_bCreateViewer = true;

void seqVSMatchingSelect::makeName()
{
    setName("VSMatchingSelect");
}

// Truncation decides what the player sees: the search limit of 15999 ms starts at 15, turns to 14
// with 14999 ms left and shows 0 through the last 999 ms.
int32_t seqVSMatchingSelect::shownSeconds(int32_t msLeft)
{
    return msLeft > 0 ? msLeft / 1000 : 0;
}

void seqVSMatchingSelect::onCreate(void*)
{
    cVeloPackManager* packs = cVeloPackManager::get();
    // The entry pack and its music are started here when no pack is current; one that is already
    // current is kept, and the music is not started again.
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->initialize();
            entry->startBackEffect();
        }
        seq_common::playMusic("SONG:SELECT02");
    }
    if (cVeloEntryPack* entry = vmEntryPack()) {
        entry->setHeadLineName(kHEADLINE_MATCHING, false);
        entry->startMatching();
    }
    cMatchInterface* match = vmMatch();
    cGameSession* session = cGameSession::_pInstance;
    if (match)
        match->initialize();
    if (session)
        session->incMatchingLostCounterForeground();
    if (match) {
        match->entry();
        if (session && !session->isEnableRematching())
            match->leave();
    }
    deadline = vmNow() + kENTRY_MS;
    changeState(STATE_INIT);
}

void seqVSMatchingSelect::to(int32_t next)
{
    closeAsked = false;
    changeState(next);
}

// Later calls in the same step stop at the flag, so the dialog is told to end once. With no dialog
// the flag is still set and dialogClosed() answers true, so the step moves on instead of hanging.
void seqVSMatchingSelect::askClose()
{
    if (closeAsked)
        return;
    closeAsked = true;
    if (cVeloMessageDialog* dialog = vmDialog())
        dialog->end();
}

bool seqVSMatchingSelect::dialogClosed() const
{
    const cVeloMessageDialog* dialog = vmDialog();
    return !dialog || dialog->isEnd();
}

// The flag is cleared even when there is no dialog, so the step still runs until its own deadline.
// MSG_ERROR takes the default branch.
void seqVSMatchingSelect::show(int which)
{
    closeAsked = false;
    cVeloMessageDialog* dialog = vmDialog();
    if (!dialog)
        return;
    switch (which) {
    case MSG_SEARCH: dialog->set(rscDialogMessages::search_opponent()); break;
    case MSG_FOUND: dialog->set(rscDialogMessages::found_opponent()); break;
    case MSG_NOT_FOUND: dialog->set(rscDialogMessages::notfound_publicbattle()); break;
    default: dialog->set(rscDialogMessages::opponent_vs_rival_gone()); break;
    }
    dialog->start();
}

void seqVSMatchingSelect::onTick(void*)
{
    switch (state) {
    case STATE_INIT: tickInit(); break;
    case STATE_SEARCH: tickSearch(); break;
    case STATE_WAIT_MODE: tickWaitMode(); break;
    case STATE_FOUND: tickFound(); break;
    case STATE_ERROR: tickError(); break;
    case STATE_LEAVE: tickLeave(); break;
    default: break;
    }
    ++stateCount;
}

void seqVSMatchingSelect::tickInit()
{
    cMatchInterface* match = vmMatch();
    // Acceptance is tested before the deadline, so an entry that passes the progress mark on the
    // last tick still counts. Without a match interface the deadline alone ends this step, in
    // STATE_ERROR.
    if (match && match->getProgress() > kENTERED_PROGRESS) {
        if (!viewer && s_bCreateViewer) {
            viewer = new cPlayerCarViewer;
            const cGameSession* session = cGameSession::_pInstance;
            viewer->create(session ? session->getPlayer() : nullptr);
        }
        deadline = vmNow() + kSEARCH_MS;
        if (!timeLeft)
            timeLeft = createTimeLeft(false);
        to(STATE_SEARCH);
        return;
    }
    if (vmPast(deadline))
        to(STATE_ERROR);
}

void seqVSMatchingSelect::tickSearch()
{
    if (stateCount == 0)
        show(MSG_SEARCH);
    // The limit matters while no close has been asked. Once an incoming match has closed the
    // dialog, the step just waits for it to end and goes to STATE_FOUND, however long that takes.
    if (!closeAsked) {
        if (vmPast(deadline)) {
            askClose();
            if (vmTimeAttackOffered()) {
                // The mode select follows while this dialog is still closing.
                result = RESULT_CHOOSE_MODE;
                to(STATE_LEAVE);
                return;
            }
            deadline = vmNow() + kWAIT_NOTICE_MS;
            seq_common::playEffect("SE:SELECT_A");
            to(STATE_WAIT_MODE);
        }
    } else if (dialogClosed()) {
        deadline = vmNow() + kFOUND_MS;
        to(STATE_FOUND);
    }
    // After to() the next state differs while this one can still read STATE_SEARCH, so both are
    // tested; otherwise a match coming in on the leaving tick would set closeAsked again.
    if (state == STATE_SEARCH && nextState == STATE_SEARCH && vmIncoming())
        askClose();
}

void seqVSMatchingSelect::tickWaitMode()
{
    if (stateCount == 0)
        show(MSG_NOT_FOUND);
    if (!closeAsked) {
        if (vmIncoming() || vmPast(deadline))
            askClose();
    } else if (dialogClosed()) {
        // The incoming test is repeated because the close may have come from the deadline: a match
        // that arrives while the dialog is closing still leads to STATE_FOUND and not to the
        // story.
        if (vmIncoming()) {
            deadline = vmNow() + kFOUND_FROM_NOTICE_MS;
            to(STATE_FOUND);
        } else {
            result = RESULT_STORY;
            to(STATE_LEAVE);
        }
    }
}

void seqVSMatchingSelect::tickFound()
{
    if (stateCount == 0) {
        show(MSG_FOUND);
        if (timeLeft)
            timeLeft->visible = 0;
    }
    // This holds on a tick after the deadline made askClose() run: 2000 ms after a search, 4000 ms
    // when the match broke into the notice.
    if (closeAsked && dialogClosed()) {
        seq_common::playEffect("SE:RIVAL_FOUND");
        deadline = vmNow() + kLEAVE_MS;
        to(STATE_LEAVE);
        return;
    }
    if (vmPast(deadline))
        askClose();
}

void seqVSMatchingSelect::tickError()
{
    if (stateCount == 0) {
        show(MSG_ERROR);
        deadline = vmNow() + kERROR_MS;
    }
    if (!vmPast(deadline))
        return;
    askClose();
    if (cMatchInterface* match = vmMatch())
        match->leave();
    if (cStoreMonitor* monitor = cStoreMonitor::_pInstance)
        monitor->setEnableStoreMatchMode(false);
    result = RESULT_FAILED;
    to(STATE_LEAVE);
}

void seqVSMatchingSelect::tickLeave()
{
    if (cVeloEntryPack* entry = vmEntryPack())
        entry->startBackEffect();
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->FadeIn(kFADE_FRAMES);
    kill();
}

void seqVSMatchingSelect::onUpdate(void*)
{
    if (state == STATE_SEARCH && timeLeft)
        timeLeft->shownSeconds = shownSeconds(deadline - vmNow());
}

void seqVSMatchingSelect::onDraw(void*)
{
    if (viewer)
        viewer->draw();
}

void seqVSMatchingSelect::onExit(void*)
{
    disposeTimeLeft(timeLeft);
    timeLeft = nullptr;
    if (cVeloEntryPack* entry = vmEntryPack())
        entry->endMatching();
    if (cVeloMessageDialog* dialog = vmDialog())
        dialog->end();
    delete viewer;
    viewer = nullptr;
}
