/*
 * Runs the search screen from the request for an opponent to the exit code. onCreate enters the
 * search through the session's match interface, onUpdate turns the deadline into the countdown,
 * and onTick steps through load, search, not found, found and notice. The states share one
 * deadline, and also one message dialog with its dialogClosing flag: where a step has to wait for
 * the dialog, it asks for closing and moves on once dialogClosed agrees. The paths into
 * STATE_FINISH set result beforehand, because that state ends the sequence.
 */
#include "seq/online/seqNetMatchingSelect.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "net/cMatchInterface.h"
#include "net/cNetStatMonitor.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/OnlineScreen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMatchingSubPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr long kHEADLINE_MATCHING = 25;

} // namespace

using namespace online_screen;

void seqNetMatchingSelect::makeName()
{
    setName("NetMatchingSelect");
}

int32_t seqNetMatchingSelect::challengeNotice(int32_t challengeState, int32_t classNo, bool inEnglish,
                                              char* line1, char* line2, long size)
{
    // Unusable buffers give kind 0 with nothing written. Past this point both lines are at least
    // empty strings, also when there is no challenge.
    if (line1 == nullptr || line2 == nullptr || size <= 0)
        return 0;
    line1[0] = line2[0] = '\0';
    const size_t n = size_t(size);
    // The text names the class the player would move to: with classNo 3 a promotion shows the
    // letter of class 4, a demotion that of class 2.
    if (challengeState == cDriverClass::STATE_PROMOTION) {
        std::snprintf(line1, n, "%s", inEnglish ? "Target to Promote!" : "走り屋クラス昇格を狙え！");
        std::snprintf(line2, n, inEnglish ? "Win Next Battle and Promote to Class %s"
                                          : "今回のバトルに勝利すると %s クラスに昇格します。",
                      cDriverClass::static_getClassLetter(classNo + 1));
        return 4;
    }
    if (challengeState == cDriverClass::STATE_DEMOTION) {
        std::snprintf(line1, n, "%s", inEnglish ? "Avoid to Demote!" : "走り屋クラス降格を阻止しろ！");
        std::snprintf(line2, n, inEnglish ? "Win Next Battle or Demote to Class %s"
                                          : "今回のバトルに敗北すると %s クラスに降格します。",
                      cDriverClass::static_getClassLetter(classNo - 1));
        return 3;
    }
    return 0;
}

void seqNetMatchingSelect::onCreate(void*)
{
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
        monitor->requestCheckDBServer(1);
        monitor->requestCheckMatchServer(1);
    }
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    driverClass = player ? &player->data.driverClass : nullptr;

    cVeloPackManager* packs = cVeloPackManager::get();
    // With no pack current, the entry pack, its back effect and the music are started here.
    // Otherwise the screen goes on with what is already running.
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->initialize();
            entry->startBackEffect();
        }
        seq_common::playMusic("SONG:SELECT02");
    }
    if (cVeloEntryPack* entry = entryPack()) {
        entry->setHeadLineName(kHEADLINE_MATCHING, false);
        entry->startMatching();
    }
    timeLeft = createTimeLeft(false);
    shownSeconds = 15;
    if (timeLeft)
        timeLeft->shownSeconds = shownSeconds;

    cMatchInterface* match = session ? session->getMatchInterface() : nullptr;
    // Without an interface the screen still runs: no match can come in through it, so the
    // countdown ends on the road for no opponent.
    if (match == nullptr) {
        nuvo::Platform::printf("[seqNetMatchingSelect] no match interface: no opponent can be found\n");
    } else {
        match->initialize();
        session->incMatchingLostCounterForeground();
        session->setFlags(session->getFlags() | kPLAY_FLAG_MATCHING);
        if (match->entry() == 0)
            nuvo::Platform::printf("[seqNetMatchingSelect] the match server's entry was refused "
                                   "(progress %d): no opponent can be found\n", match->getProgress());
        // With the allowance used up the search is left at once; the screen still runs its course.
        if (!session->isEnableRematching()) {
            nuvo::Platform::printf("[seqNetMatchingSelect] the rematch allowance is used up: the "
                                   "search is left\n");
            match->leave();
        }
    }
    // A first value only; onUpdate pushes it forward for as long as the layout is loading.
    deadline = cTimer::now() + kSEARCH_MS;
    // STATE_LOAD polls for the end of this load before it starts the waiting screen.
    if (cVeloMatchingSubPack* sub = matchingPack())
        sub->requestLoadMatchingWait();
    changeState(STATE_LOAD);
}

void seqNetMatchingSelect::onUpdate(void*)
{
    // The sixteen seconds count from the start of the search, not from the load.
    if (state == STATE_LOAD || state == 0)
        deadline = cTimer::now() + kSEARCH_MS;
    if (state == STATE_SEARCH) {
        // Truncated to whole seconds: 15999 ms left shows 15, 14500 shows 14, and anything under
        // 1000 shows 0, so 0 stays up for the last second. A passed deadline is held at 0 and
        // never shows a negative number.
        const float left = float(deadline - cTimer::now()) / 1000.0f;
        shownSeconds = left > 0.0f ? int32_t(left) : 0;
        if (timeLeft)
            timeLeft->shownSeconds = shownSeconds;
    }
}

bool seqNetMatchingSelect::incomingMatch() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session != nullptr && session->isIncomingMatch();
}

void seqNetMatchingSelect::openDialog(const sDialogMsg& message)
{
    // Clearing dialogClosing makes dialogClosed answer false until closeDialog is called for this
    // new message, even if the previous dialog had already ended.
    dialogOpened = true;
    dialogClosing = false;
    if (cVeloMessageDialog* dialog = layoutDialog()) {
        dialog->set(message);
        dialog->start();
    }
}

void seqNetMatchingSelect::closeDialog()
{
    // Callers repeat the request on each tick while their condition holds; the flag passes only
    // the first one on to the dialog.
    if (dialogClosing)
        return;
    dialogClosing = true;
    if (cVeloMessageDialog* dialog = layoutDialog())
        dialog->end();
}

bool seqNetMatchingSelect::dialogClosed() const
{
    // A dialog nobody asked to close does not count as closed. After the request a missing dialog
    // counts as closed at once, so the steps also advance without layouts.
    if (!dialogClosing)
        return false;
    const cVeloMessageDialog* dialog = layoutDialog();
    return dialog == nullptr || dialog->isEnd();
}

void seqNetMatchingSelect::onTick(void*)
{
    // Taken before the increment, so that a state can open its dialog exactly once.
    const bool firstTick = stateCount == 0;
    ++stateCount;
    switch (state) {
    case STATE_LOAD: {
        const cVeloMatchingSubPack* sub = matchingPack();
        // Headless (no layouts) there is nothing to wait for.
        if (sub != nullptr && !sub->isMatchingWaitAvaiable())
            return;
        if (cVeloEntryPack* entry = entryPack())
            entry->stopBackEffect();
        if (cVeloMatchingSubPack* waiting = matchingPack())
            waiting->startMatchingWait();
        openDialog(rscDialogMessages::search_opponent());
        changeState(STATE_SEARCH);
        return;
    }
    case STATE_SEARCH: {
        // Once an incoming match has started to close the dialog, the timeout no longer applies:
        // an opponent found in the last moment still leads to STATE_FOUND, even if the dialog
        // takes longer to close than the time left.
        if (!dialogClosing && past(deadline)) {
            closeDialog();
            const cSystem* machine = cSystem::_pInstance;
            // With time attack on offer the screen ends at once, without the notice that nobody
            // was found. A missing cSystem counts as not offered.
            if (machine && machine->isTimeAttackEnabled()) {
                result = EXIT_CHOOSE_MODE;
                changeState(STATE_FINISH);
                return;
            }
            deadline = cTimer::now() + kNOT_FOUND_MS;
            seq_common::playEffect("SE:SELECT_A");
            changeState(STATE_NOT_FOUND);
            return;
        }
        if (incomingMatch())
            closeDialog();
        if (dialogClosed()) {
            deadline = cTimer::now() + kFOUND_MS;
            changeState(STATE_FOUND);
        }
        return;
    }
    case STATE_NOT_FOUND: {
        if (firstTick)
            openDialog(rscDialogMessages::notfound_publicbattle());
        // Asked again on each tick, and the value from the tick in which the dialog is closed
        // decides. A match that arrives while the dialog is already closing after the timeout is
        // therefore still taken.
        const bool incoming = incomingMatch();
        if (incoming || past(deadline))
            closeDialog();
        if (!dialogClosed())
            return;
        if (incoming) {
            // An opponent found this late is announced for 2 s when a class challenge is pending
            // and for 4 s otherwise; no driver class counts as no challenge.
            const bool challenge = driverClass && driverClass->state != cDriverClass::STATE_NORMAL;
            deadline = cTimer::now() + (challenge ? kFOUND_MS : kFOUND_NO_CHALLENGE_MS);
            changeState(STATE_FOUND);
        } else {
            result = EXIT_WAIT_STORY;
            changeState(STATE_FINISH);
        }
        return;
    }
    case STATE_FOUND:
        if (firstTick) {
            openDialog(rscDialogMessages::found_opponent());
            if (timeLeft)
                timeLeft->visible = false;
        }
        if (past(deadline))
            closeDialog();
        // The sound and the notice wait for the dialog to close, since the notice may use the same
        // dialog for its own text.
        if (dialogClosed()) {
            seq_common::playEffect("SE:RIVAL_FOUND");
            deadline = cTimer::now() + kNOTICE_MS;
            changeState(STATE_NOTICE);
        }
        return;
    case STATE_NOTICE:
        if (firstTick) {
            if (cVeloMatchingSubPack* sub = matchingPack())
                sub->Matching();
            char line1[cVeloMessageDialog::kTEXT_BYTES];
            char line2[cVeloMessageDialog::kTEXT_BYTES];
            // Kind 0 means no notice is opened. Without a driver class the two buffers stay
            // unwritten, which is harmless because they are read only for another kind.
            const int32_t kind =
                driverClass ? challengeNotice(driverClass->state, driverClass->classNo, english(), line1,
                                              line2, long(sizeof line1))
                            : 0;
            // STATE_FOUND left the flag set, and this notice does not go through openDialog.
            // Without the reset, closeDialog below would return early and leave the notice open.
            dialogClosing = false;
            if (kind != 0) {
                if (cVeloMessageDialog* dialog = layoutDialog()) {
                    dialog->set(kind, false, line1, line2, nullptr, nullptr);
                    dialog->start();
                }
            }
        }
        // Runs for the full two seconds with or without a notice, and does not wait for the dialog
        // to finish closing.
        if (past(deadline)) {
            closeDialog();
            result = EXIT_FOUND;
            changeState(STATE_FINISH);
        }
        return;
    // Undoes what STATE_LOAD set up: the waiting screen ends and the back effect, stopped there,
    // starts again.
    case STATE_FINISH:
        if (cVeloMatchingSubPack* sub = matchingPack())
            sub->endMatchingWait();
        if (cVeloEntryPack* entry = entryPack())
            entry->startBackEffect();
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->FadeIn(30);
        kill();
        return;
    default:
        return;
    }
}

void seqNetMatchingSelect::onExit(void*)
{
    // Nulled after disposal, so a repeated exit does not dispose of it twice.
    if (timeLeft) {
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    if (cVeloEntryPack* entry = entryPack())
        entry->endMatching();
    // Calls end directly and not through closeDialog, so the dialog is told to close whatever
    // dialogClosing says.
    if (cVeloMessageDialog* dialog = layoutDialog())
        dialog->end();
}
