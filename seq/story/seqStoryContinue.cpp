/*
 * Asks the player whether play goes on and turns the answer into an exit code. onCreate picks the
 * first state from the query mode, the continue setting and the time left to closing. onTick then
 * runs one handler per state, from yes or no through the coin wait to the final choice, and an
 * answer finishes in end(), which stores the code and kills the sequence. The handlers share the
 * dialog, the countdown and two static selecter lists, which onCreate builds and onExit releases.
 * The credit unit is switched to its continue mode just for the coin wait.
 */
#include "seq/story/seqStoryContinue.h"

#include "app/base/cTimer.h"
#include "app/cPrimitive.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sSceneManager.h"
#include "net/cQuarnetWrapper.h"
#include "player/cGameSession.h"
#include "render/cRenderer.h"
#include "seq/common/ContinueSelecters.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/StoryRules.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kLEFT = cUi::KEY_LEFT_SELECT;
constexpr uint32_t kRIGHT = cUi::KEY_RIGHT_SELECT;
constexpr uint32_t kDECIDE = cUi::KEY_START | cUi::KEY_GAS;

cCredit* scCredit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

void scSetCreditMode(int32_t mode)
{
    if (cCredit* c = scCredit())
        c->_nCreditMode = mode;
}

int32_t scCoinCost(bool stillMissing, int32_t mode)
{
    cCredit* c = scCredit();
    return c ? c->getCoinCost(stillMissing, cCredit::CREDIT_MODE(mode)) : 0;
}

// Free on three grounds: no credit unit, free play, or a continue price of 0.
bool scContinueFree()
{
    cCredit* c = scCredit();
    return !c || c->isFreePlay() || scCoinCost(false, cCredit::CREDIT_MODE_CONTINUE) == 0;
}

cVeloMessageDialog* scMessageDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

// Held at the ends; true when the cursor changed.
template <class Selecter>
bool scMoveCursor(Selecter* list, long step)
{
    if (!list || list->getSize() == 0)
        return false;
    const long before = list->getCursor();
    const long after = before + step;
    // The cursor does not wrap: with two items, a step of +1 from 1 gives 2 and is refused.
    if (after < 0 || after >= list->getSize())
        return false;
    list->setCursor(after);
    // Read back from the list and not assumed, so the cursor sound follows what the list accepted.
    return list->getCursor() != before;
}

} // namespace

// One pair of lists serves the whole class. Constructing or destroying any instance frees both, so
// two questions must not be alive at the same time.
ContinueYNSelecter* seqStoryContinue::s_pYNSelecter = nullptr;
ContinueModeSelecter* seqStoryContinue::s_pModeSelecter = nullptr;

seqStoryContinue::seqStoryContinue(int32_t mode) : queryMode(mode)
{
    deleteSelecters();
}

// onExit sets both pointers to null, so the dialog and countdown are released here only when the
// sequence goes away without its exit having run.
seqStoryContinue::~seqStoryContinue()
{
    if (dialog) {
        dialog->destroy();
        delete dialog;
    }
    if (timeLeft)
        disposeTimeLeft(timeLeft);
    deleteSelecters();
}

void seqStoryContinue::deleteSelecters()
{
    delete s_pYNSelecter;
    s_pYNSelecter = nullptr;
    delete s_pModeSelecter;
    s_pModeSelecter = nullptr;
}

void seqStoryContinue::makeName()
{
    setName("StoryContinue");
}

void seqStoryContinue::onCreate(void*)
{
    now = cTimer::now();
    cSystem* machine = cSystem::_pInstance;
    // The result is stored directly and STATE_END kills the sequence at its first tick. No dialog
    // or countdown exists on this path, which is why onDraw and onExit test for null.
    if (machine && machine->_config._nContinueEnable <= 0) {
        result = story_rules::continueOffCode(queryMode);
        changeState(STATE_END);
        return;
    }
    // Set up ahead of the closing check, so that this mode's closing notice has the background
    // too. entryPackOwned records that the entry pack was really started, and onExit undoes it
    // only then.
    if (queryMode == QUERY_CONQUERED) {
        cVeloPackManager* packs = cVeloPackManager::get();
        if (packs) {
            packs->setCurrent(cVeloPackManager::AP_ENTRY);
            if (cVeloEntryPack* entry = packs->getEntryPack()) {
                entry->initialize();
                entry->startBackEffect();
                entryPackOwned = true;
            }
        }
        seq_common::playMusic("SONG:RESULT01");
    }
    // A challenge is asked whatever the closing time. For the other modes 20 minutes left is
    // already too late, while 21 still lets the question appear.
    if (queryMode != QUERY_CHALLENGE) {
        const int32_t minutes = machine ? machine->getMinutesTillCloseTime()
                                        : cSystem::kCLOSE_TIME_OFF;
        if (minutes <= kCLOSING_MINUTES) {
            timer = now + kCLOSING_MESSAGE_MS;
            changeState(STATE_CLOSING);
            return;
        }
    }
    dialog = new cVeloContinueDialog;
    dialog->initialize(false);
    timeLeft = createTimeLeft(false);
    if (cVeloMessageDialog* message = scMessageDialog())
        message->startOperationGuide();
    timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    timer = now + 10;
    coinsSeen = 0;
    // After a lost race this list is built now although yes or no is asked first, so that
    // tickChoice finds it once the continue is granted. The won and conquered modes end with code
    // 6 before any choice and need no such list.
    if (queryMode == QUERY_LOST || queryMode == QUERY_CHALLENGE) {
        s_pModeSelecter = new ContinueModeSelecter;
        s_pModeSelecter->addItem(queryMode == QUERY_LOST ? "再戦する" : "挑戦を受ける", nullptr, true);
        s_pModeSelecter->addItem("遠征する", nullptr, true);
        s_pModeSelecter->setCursor(ContinueModeSelecter::ITEM_FIRST);
    }
    // A challenge skips yes or no and the coin wait, so its yes/no list stays null and tickYesNo
    // must not run for it.
    if (queryMode == QUERY_CHALLENGE) {
        dialog->startDialog(cVeloContinueDialog::TYPE_2);
        dialog->setLeftItem();
        changeState(STATE_CHOICE);
        return;
    }
    s_pYNSelecter = new ContinueYNSelecter;
    s_pYNSelecter->addItem("はい", nullptr, true);
    s_pYNSelecter->addItem("いいえ", nullptr, true);
    s_pYNSelecter->setCursor(ContinueYNSelecter::ITEM_YES);
    dialog->startDialog(cVeloContinueDialog::TYPE_CONTINUE);
    dialog->setLeftItem();
    changeState(STATE_YES_NO);
}

// Without a countdown nothing ever expires.
bool seqStoryContinue::limitExpired() const
{
    return timeLeft && timeLeft->isExpired();
}

bool seqStoryContinue::limitRinging()
{
    return timeLeft && timeLeft->isSoundRinging();
}

void seqStoryContinue::restartLimit()
{
    if (timeLeft)
        timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    timer = now + 10;
}

void seqStoryContinue::hideLimit()
{
    if (timeLeft)
        timeLeft->eraseTimer();
}

// The code is stored before the kill. Control comes back to the handler, so callers return
// straight after it.
void seqStoryContinue::end(int32_t code)
{
    result = code;
    kill();
}

void seqStoryContinue::onTick(void*)
{
    // Refreshed before the handlers, which compare their deadlines with it.
    now = cTimer::now();
    switch (state) {
    case STATE_END: kill(); break;
    case STATE_CLOSING: tickClosing(); break;
    case STATE_YES_NO: tickYesNo(); break;
    case STATE_CREDIT: tickCredit(); break;
    case STATE_CHOICE: tickChoice(); break;
    case STATE_LEAVING:
        // Leaves the decided dialog on show for kLEAVE_MS, 500 ms, before the code chosen in
        // tickYesNo is returned.
        if (int32_t(now - timer) >= 0)
            end(pendingCode);
        break;
    default: break;
    }
    ++stateCount;
}

// The first tick starts the message, the deadline of 3000 ms asks it to end, and the sequence ends
// when the message reports that it has. Without a message dialog the second tick ends it at once.
void seqStoryContinue::tickClosing()
{
    cVeloMessageDialog* message = scMessageDialog();
    if (stateCount == 0) {
        if (message) {
            message->set(rscDialogMessages::closing_continue());
            message->start();
        }
        return;
    }
    if (!message || message->isEnd()) {
        end(story_rules::continueClosingCode(queryMode));
        return;
    }
    // The ending flag keeps the request from being repeated while the message closes.
    if (int32_t(now - timer) > 0 && !message->ending)
        message->end();
}

void seqStoryContinue::tickYesNo()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    const uint32_t pressed = seq_common::pressedKeys();
    bool moved = false;
    // Left is tested first, so both keys in one tick count as left.
    if (pressed & kLEFT) {
        dialog->setLeftItem();
        moved = scMoveCursor(s_pYNSelecter, -1);
    } else if (pressed & kRIGHT) {
        dialog->setRightItem();
        moved = scMoveCursor(s_pYNSelecter, +1);
    }
    if (moved)
        seq_common::playEffect("SE:CURSOR_MOVE");
    const bool expired = limitExpired();
    if (!(pressed & kDECIDE) && !expired) {
        if (limitRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        // Allowed from 10 - 3 = 7 seconds left, so a press in the first three seconds does not
        // shorten the countdown.
        if ((pressed & cUi::KEY_VIEW_CHANGE) && timeLeft
            && timeLeft->getLeftTime() <= kLIMIT_SECONDS - kSHORTEN_AFTER)
            timeLeft->decTimer();
        return;
    }
    // A time-out becomes a decided No: dialog and cursor are moved first, and the code below then
    // takes the ordinary No path.
    if (expired) {
        dialog->setRightItem();
        s_pYNSelecter->setCursor(ContinueYNSelecter::ITEM_NO);
    }
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    if (cVeloMessageDialog* message = scMessageDialog())
        message->endOperationGuide();
    // The code is fixed now and handed over by STATE_LEAVING, so the player sees the decision
    // before the screen goes.
    if (s_pYNSelecter->getCursor() != ContinueYNSelecter::ITEM_YES) {
        pendingCode = story_rules::continueNegativeCode(queryMode);
        hideLimit();
        timer = now + kLEAVE_MS;
        changeState(STATE_LEAVING);
        return;
    }
    const bool free = scContinueFree();
    // The won and conquered modes are finished once the continue is granted; a lost race still has
    // to choose between its two items.
    if (queryMode != QUERY_LOST && free) {
        end(6);
        return;
    }
    if (free) {
        dialog->inCredit(false);
        dialog->startDialog(cVeloContinueDialog::TYPE_3);
        dialog->setLeftItem();
        restartLimit();
        changeState(STATE_CHOICE);
        return;
    }
    // Set before the wait begins, because tickCredit reads the mode back from the credit unit to
    // price the missing coins.
    scSetCreditMode(cCredit::CREDIT_MODE_CONTINUE);
    dialog->startDialog(cVeloContinueDialog::TYPE_CREDIT);
    dialog->setCoinLeft(scCoinCost(true, cCredit::CREDIT_MODE_CONTINUE));
    restartLimit();
    changeState(STATE_CREDIT);
}

void seqStoryContinue::tickCredit()
{
    if (stateCount == 0)
        seq_common::lampsOff();
    cCredit* c = scCredit();
    const int32_t mode = c ? c->_nCreditMode : cCredit::CREDIT_MODE_NONE;
    // Tested ahead of the credit, so on a tick where both hold the time-out decides.
    if (limitExpired()) {
        dialog->decideDialog();
        dialog->setCoinLeft(scCoinCost(true, mode));
        scSetCreditMode(cCredit::CREDIT_MODE_NONE);
        end(story_rules::continueNegativeCode(queryMode));
        return;
    }
    if (c && c->isEnough()) {
        // The mode returns to NONE on both ways out of the wait, paid or timed out.
        scSetCreditMode(cCredit::CREDIT_MODE_NONE);
        if (queryMode != QUERY_LOST) {
            hideLimit();
            end(6);
            return;
        }
        dialog->inCredit(false);
        dialog->setCoinLeft(0);
        dialog->startDialog(cVeloContinueDialog::TYPE_3);
        dialog->setLeftItem();
        restartLimit();
        changeState(STATE_CHOICE);
        return;
    }
    const int32_t coins = c ? c->getCoins() : 0;
    // A new coin gives the full 10 seconds again. coinsSeen starts at 0, so one coin already
    // inserted restarts the limit on the first tick (1 > 0) and not on the next (1 > 1).
    if (coins > coinsSeen)
        restartLimit();
    coinsSeen = coins;
    dialog->setCoinLeft(scCoinCost(true, mode));
    const uint32_t pressed = seq_common::pressedKeys();
    // START has nothing to confirm here, so it shortens the wait as the view key does, from 6
    // seconds left.
    if ((pressed & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE)) && timeLeft
        && timeLeft->getLeftTime() <= kWARNING_SECONDS)
        timeLeft->decTimer();
    if (limitRinging())
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

void seqStoryContinue::tickChoice()
{
    if (stateCount == 0) {
        seq_common::setLamps(kLAMP_MASK);
        // onExit sends the billing request only when this is set.
        continueBought = true;
    }
    const uint32_t pressed = seq_common::pressedKeys();
    bool moved = false;
    if (pressed & kLEFT) {
        dialog->setLeftItem();
        moved = scMoveCursor(s_pModeSelecter, -1);
    } else if (pressed & kRIGHT) {
        dialog->setRightItem();
        moved = scMoveCursor(s_pModeSelecter, +1);
    }
    if (moved)
        seq_common::playEffect("SE:CURSOR_MOVE");
    // Unlike the yes/no question, a time-out here takes the item under the cursor, which starts on
    // the first one.
    if (!(pressed & kDECIDE) && !limitExpired()) {
        if (limitRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        return;
    }
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    dialog->endDialog();
    const bool first = !s_pModeSelecter
                       || s_pModeSelecter->getCursor() == ContinueModeSelecter::ITEM_FIRST;
    // The same two positions give different codes: 4 or 5 for a challenge, 1 or 2 after a lost
    // race.
    if (queryMode == QUERY_CHALLENGE)
        end(first ? 4 : 5);
    else
        end(first ? 1 : 2);
}

void seqStoryContinue::drawBackdrop()
{
    cRenderer* renderer = cRenderer::_pInstance;
    _sSceneManager* screen = _sSceneManager::get(cRenderer::kSCENE_MANAGER_SCREEN);
    _sSerial::_sTexture* snapshot = renderer ? renderer->getSnapshotTexture() : nullptr;
    if (!screen || !snapshot)
        return;
    uint32_t x = 0, y = 0, w = 0, h = 0;
    screen->getViewport(&x, &y, &w, &h);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(0);
    cPrimitive::enableAlphaBlend(false);
    cPrimitive::setColor(_sSerial::_sColor8(255, 255, 255, 255));
    cPrimitive::setTexture(snapshot);
    // The corners run in zigzag order. The last coordinate is 1 at y 0 and 0 at y h, so the
    // snapshot is read against the direction of the screen's y.
    cPrimitive::setVertex(0.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    cPrimitive::setVertex(float(w), 0.0f, 1.0f, 1.0f, 1.0f);
    cPrimitive::setVertex(0.0f, float(h), 1.0f, 0.0f, 0.0f);
    cPrimitive::setVertex(float(w), float(h), 1.0f, 1.0f, 0.0f);
    cPrimitive::end(screen);
}

void seqStoryContinue::onDraw(void*)
{
    if (state == STATE_YES_NO || state == STATE_CREDIT)
        if (cCredit* c = scCredit())
            c->displayCreditInfo(static_cast<unsigned long>(uint32_t(now)), true);
    // The conquered mode keeps the entry pack's back effect visible, which the opaque snapshot
    // would cover.
    if (queryMode != QUERY_CONQUERED)
        drawBackdrop();
    if (timeLeft)
        timeLeft->updateTimer();
}

void seqStoryContinue::onExit(void*)
{
    seq_common::lampsOff();
    const cGameSession* session = cGameSession::_pInstance;
    // Needs a session played with a card as well as the mark set in tickChoice.
    if (continueBought && session && session->getCardMode() != cGameSession::CARD_MODE_NONE)
        if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
            service->sendBillingRequest(QUARNET_ID_BILLING_NORMALGAME_CONTINUE, 1);
    if (timeLeft) {
        timeLeft->eraseTimer();
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    if (dialog) {
        dialog->endDialog();
        dialog->destroy();
        delete dialog;
        dialog = nullptr;
    }
    deleteSelecters();
    if (queryMode == QUERY_CONQUERED && entryPackOwned) {
        cVeloPackManager* packs = cVeloPackManager::get();
        if (cVeloEntryPack* entry = packs ? packs->getEntryPack() : nullptr)
            entry->stopBackEffect();
        if (packs) {
            packs->destroyCurrent();
            packs->resetCurrent();
        }
    }
    // Only the yes/no path ends the guide that onCreate started; a challenge arrives here with it
    // still running.
    if (cVeloMessageDialog* message = scMessageDialog())
        message->destroyOperationGuide();
}
