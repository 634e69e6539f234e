/*
 * Runs the continue screen as a small state machine: onCreate picks the first state, onTick passes
 * each frame to the handler of the current one, and the handlers move on with changeState. The
 * normal path goes from the yes/no question through the credit wait, which is skipped when the
 * continue costs nothing, to the choice of what to play next. Both a refusal and a choice end in
 * leave(), which stores the code and lets STATE_LEAVING publish it after a short delay. The
 * closing-time notice ends the screen by itself. One countdown, timeLeft, is shared by the three
 * interactive states and restarted between them.
 */
#include "seq/timeattack/seqTAContinue.h"

#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cQuarnetWrapper.h"
#include "player/cGameSession.h"
#include "seq/common/ContinueSelecters.h"
#include "seq/common/ModeScreen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kTA_LEFT = cUi::KEY_LEFT_SELECT;
constexpr uint32_t kTA_RIGHT = cUi::KEY_RIGHT_SELECT;
constexpr uint32_t kTA_DECIDE = cUi::KEY_START | cUi::KEY_GAS;

cCredit* taCredit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

void taSetCreditMode(int32_t mode)
{
    if (cCredit* c = taCredit())
        c->_nCreditMode = mode;
}

// A missing credit object gives a cost of 0, which tickYesNo treats like a free continue.
int32_t taCoinCost(bool stillMissing, int32_t mode)
{
    cCredit* c = taCredit();
    return c ? c->getCoinCost(stillMissing, cCredit::CREDIT_MODE(mode)) : 0;
}

cVeloMessageDialog* taMessageDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

// Comparing the signed difference with zero, not the two times with each other, keeps the test
// right across a wrap of the clock: with time at -5 and now at 5 the difference is 10, so the time
// has passed.
bool taPast(int32_t time)
{
    return int32_t(cTimer::now() - time) >= 0;
}

// Cursor moves held at the ends; true when the cursor changed.
template <class Selecter>
bool taMoveCursor(Selecter* list, long step)
{
    // A missing or empty list reports no move, so the callers play no cursor sound.
    if (!list || list->getSize() == 0)
        return false;
    const long before = list->getCursor();
    list->setCursor(before + step);
    // The cursor is read back because setCursor may hold it: a step left from the first item
    // leaves it where it was and returns false.
    return list->getCursor() != before;
}

} // namespace

// onExit frees the same objects and nulls its pointers, so after a normal exit nothing is left
// here. This covers a screen that is destroyed with its objects still in place.
seqTAContinue::~seqTAContinue()
{
    delete yesNo;
    delete modeChoice;
    delete dialog;
    if (background)
        background->destroy(); // its layout tree; deletion alone keeps it
    delete background;
    if (backEffect)
        backEffect->destroy();
    delete backEffect;
    if (timeLeft)
        disposeTimeLeft(timeLeft);
}

void seqTAContinue::makeName()
{
    setName("TAContinue");
}

void seqTAContinue::onCreate(void*)
{
    const cSystem* machine = cSystem::_pInstance;
    // Neither the background nor the dialog exists on this path. choice is still 0, so
    // STATE_LEAVING ends with the no-continue code and books nothing.
    if (machine && machine->_config._nContinueEnable <= 0) {
        timer = cTimer::now(); // already passed: the first tick ends the screen
        changeState(STATE_LEAVING);
        return;
    }
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(12);
    background->setDefault();
    select_screen::show(*background);
    backEffect = new cVeloBackEffect;
    backEffect->initialize();
    backEffect->setSceneManager(12);
    select_screen::show(*backEffect);
    const int32_t minutes = machine ? machine->getMinutesTillCloseTime() : cSystem::kCLOSE_TIME_OFF;
    // The closing notice needs only the backgrounds. dialog, timeLeft and both selecters stay
    // null, which is why the code shared with this path tests them.
    if (minutes <= kCLOSING_MINUTES) {
        timer = cTimer::now() + kCLOSING_MESSAGE_MS;
        changeState(STATE_CLOSING);
        return;
    }
    dialog = new cVeloContinueDialog;
    dialog->initialize(true);
    timeLeft = createTimeLeft(false);
    if (cVeloMessageDialog* message = taMessageDialog())
        message->startOperationGuide();
    timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    timer = cTimer::now() + 10;
    coinsSeen = 0;
    yesNo = new ContinueYNSelecter;
    yesNo->addItem("yes", nullptr, true);
    yesNo->addItem("no", nullptr, true);
    yesNo->setCursor(ContinueYNSelecter::ITEM_YES);
    // The dialog's highlighted side and the selecter's cursor are separate states that must agree:
    // yes is the left item and the cursor starts on ITEM_YES. Later moves change both together.
    dialog->startDialog(cVeloContinueDialog::TYPE_CONTINUE);
    dialog->setLeftItem();
    changeState(STATE_YES_NO);
}

// Without a countdown the limit never expires.
bool seqTAContinue::limitExpired() const
{
    return timeLeft && timeLeft->isExpired();
}

bool seqTAContinue::limitRinging()
{
    return timeLeft && timeLeft->isSoundRinging();
}

void seqTAContinue::restartLimit()
{
    if (timeLeft)
        timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    timer = cTimer::now() + 10;
}

// Only stores the code and starts the delay. The result is published by STATE_LEAVING once
// kLEAVE_MS has gone by, so the decided dialog stays visible for half a second.
void seqTAContinue::leave(int32_t code)
{
    choice = code;
    timer = cTimer::now() + kLEAVE_MS;
    if (timeLeft)
        timeLeft->eraseTimer();
    changeState(STATE_LEAVING);
}

void seqTAContinue::onTick(void*)
{
    tickState();
    // A state's first frame is the one with a zero count; the manager zeroes it on a change.
    ++stateCount;
}

void seqTAContinue::tickState()
{
    switch (state) {
    case STATE_CLOSING: tickClosing(); break;
    case STATE_YES_NO: tickYesNo(); break;
    case STATE_CREDIT: tickCredit(); break;
    case STATE_CHOICE: tickChoice(); break;
    case STATE_LEAVING:
        if (!taPast(timer))
            break;
        // A continue is booked here, at the very end, and only for a real choice. Declining,
        // running out of time and disabled continues all arrive with 0 and leave the books alone.
        if (choice != 0) {
            if (cSystem* machine = cSystem::_pInstance) {
                if (cBookKeeping* record = machine->getBookKeeping())
                    record->inGameModeContinue();
                if (cBackup* backup = machine->getBackup())
                    backup->update();
            }
        }
        result = choice;
        kill();
        break;
    default:
        break;
    }
}

void seqTAContinue::tickClosing()
{
    cVeloMessageDialog* message = taMessageDialog();
    // The first frame only starts the message. Testing isEnd() in that same frame would ask about
    // a message that has not been started yet.
    if (stateCount == 0) {
        if (message) {
            message->set(rscDialogMessages::closing_continue());
            message->start();
        }
        return;
    }
    // The screen ends when the message has finished closing, not when the timer runs out. With no
    // message dialog there is nothing to wait for and it ends on the second frame.
    if (!message || message->isEnd()) {
        result = -1;
        kill();
        return;
    }
    // The ending flag keeps end() from being called again on each frame while the message closes.
    if (taPast(timer) && !message->ending)
        message->end();
}

void seqTAContinue::tickYesNo()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    // Cursor keys are handled before the decision, so a direction and START pressed in the same
    // frame decide the item just moved to. If both directions are pressed, left wins.
    const uint32_t pressed = seq_common::pressedKeys();
    bool moved = false;
    if (pressed & kTA_LEFT) {
        dialog->setLeftItem();
        moved = taMoveCursor(yesNo, -1);
    } else if (pressed & kTA_RIGHT) {
        dialog->setRightItem();
        moved = taMoveCursor(yesNo, +1);
    }
    if (moved)
        seq_common::playEffect("SE:CURSOR_MOVE");
    const bool expired = limitExpired();
    if (!(pressed & kTA_DECIDE) && !expired) {
        if (limitRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        // The limit must have run for kSHORTEN_AFTER seconds first: with 10 seconds at the start,
        // VIEW CHANGE works from 7 seconds left downwards.
        if ((pressed & cUi::KEY_VIEW_CHANGE) && timeLeft
            && timeLeft->getLeftTime() <= kLIMIT_SECONDS - kSHORTEN_AFTER)
            timeLeft->decTimer();
        return;
    }
    seq_common::lampsOff();
    // Running out of time counts as no, wherever the cursor stood. Dialog and selecter are both
    // moved so that the picture matches the answer.
    if (expired) {
        dialog->setRightItem();
        yesNo->setCursor(ContinueYNSelecter::ITEM_NO);
    }
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    if (cVeloMessageDialog* message = taMessageDialog())
        message->endOperationGuide();
    if (yesNo->getCursor() == ContinueYNSelecter::ITEM_NO) {
        leave(0);
        return;
    }
    cCredit* c = taCredit();
    // With nothing to pay the credit state is skipped. openChoice() has to run before the state
    // change, because tickChoice uses modeChoice without a null test.
    if (!c || c->isFreePlay() || taCoinCost(false, cCredit::CREDIT_MODE_CONTINUE) == 0) {
        dialog->setLeftItem();
        taSetCreditMode(cCredit::CREDIT_MODE_NONE);
        openChoice();
        changeState(STATE_CHOICE);
        return;
    }
    // The mode is set before the cost is shown, since tickCredit reads it back from the credit
    // object and passes it to the cost query on each frame.
    taSetCreditMode(cCredit::CREDIT_MODE_CONTINUE);
    dialog->startDialog(cVeloContinueDialog::TYPE_CREDIT);
    dialog->setCoinLeft(taCoinCost(true, cCredit::CREDIT_MODE_CONTINUE));
    restartLimit();
    changeState(STATE_CREDIT);
}

void seqTAContinue::tickCredit()
{
    creditTime = cTimer::now();
    cCredit* c = taCredit();
    // The mode is copied first because the branches below reset it to CREDIT_MODE_NONE, while the
    // remaining cost must still be asked for the continue.
    const int32_t mode = c ? c->_nCreditMode : cCredit::CREDIT_MODE_NONE;
    if (limitExpired()) {
        dialog->decideDialog();
        dialog->setCoinLeft(taCoinCost(true, mode));
        taSetCreditMode(cCredit::CREDIT_MODE_NONE);
        leave(0);
        return;
    }
    if (c && c->isEnough()) {
        dialog->inCredit(false);
        dialog->setCoinLeft(0);
        if (timeLeft)
            timeLeft->eraseTimer();
        openChoice();
        taSetCreditMode(cCredit::CREDIT_MODE_NONE);
        changeState(STATE_CHOICE);
        return;
    }
    const int32_t coins = c ? c->getCoins() : 0;
    // A rise in the coin count gives the player the full limit again. A fall is only remembered:
    // going from 3 to 1 and then to 2 restarts the limit once, at the step to 2.
    if (coins > coinsSeen)
        restartLimit();
    coinsSeen = coins;
    dialog->setCoinLeft(taCoinCost(true, mode));
    const uint32_t pressed = seq_common::pressedKeys();
    // Here the keys shorten the limit only in its last kWARNING_SECONDS, later than in the yes/no
    // step, which leaves time to insert coins.
    if ((pressed & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE)) && timeLeft
        && timeLeft->getLeftTime() <= kWARNING_SECONDS)
        timeLeft->decTimer();
    if (limitRinging())
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

void seqTAContinue::tickChoice()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    const uint32_t pressed = seq_common::pressedKeys();
    bool moved = false;
    if (pressed & kTA_LEFT) {
        dialog->setLeftItem();
        moved = taMoveCursor(modeChoice, -1);
    } else if (pressed & kTA_RIGHT) {
        dialog->setRightItem();
        moved = taMoveCursor(modeChoice, +1);
    }
    if (moved)
        seq_common::playEffect("SE:CURSOR_MOVE");
    // Unlike the yes/no step, an expired limit keeps the cursor's item. By now the continue has
    // been granted, so running out of time picks between the two ways to go on.
    if (!(pressed & kTA_DECIDE) && !limitExpired()) {
        if (limitRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        return;
    }
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    seq_common::lampsOff();
    leave(modeChoice->getCursor() == ContinueModeSelecter::ITEM_FIRST ? 1 : 2);
}

// Prepares everything tickChoice needs, for both the free and the paid path. It also restarts the
// countdown, which the paid path has just erased, and marks the continue as granted for onExit.
void seqTAContinue::openChoice()
{
    restartLimit();
    delete modeChoice;
    modeChoice = new ContinueModeSelecter;
    modeChoice->addItem("retry", nullptr, true);
    modeChoice->addItem("new course", nullptr, true);
    modeChoice->setCursor(ContinueModeSelecter::ITEM_FIRST);
    dialog->startDialog(cVeloContinueDialog::TYPE_4);
    dialog->setLeftItem();
    continueBought = true;
    if (cVeloMessageDialog* message = taMessageDialog())
        message->startOperationGuide();
}

void seqTAContinue::onDraw(void*)
{
    // creditTime is taken by tickCredit, so the credit display uses the time of the last tick and
    // not that of the draw.
    if (state == STATE_CREDIT)
        if (cCredit* c = taCredit())
            c->displayCreditInfo(static_cast<unsigned long>(uint32_t(creditTime)), true);
    if (timeLeft)
        timeLeft->updateTimer();
}

void seqTAContinue::onExit(void*)
{
    const cGameSession* session = cGameSession::_pInstance;
    // The request is sent on exit, once per screen, and only if openChoice() was reached in a play
    // with a card.
    if (continueBought && session && session->getCardMode() != cGameSession::CARD_MODE_NONE)
        if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
            service->sendBillingRequest(QUARNET_ID_BILLING_NORMALGAME_CONTINUE, 1);
    if (timeLeft) {
        timeLeft->eraseTimer();
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    // The selecters are created only after the dialog, so a null dialog means there are none to
    // free. The pointers are cleared to keep the destructor from freeing them again.
    if (dialog) {
        dialog->endDialog();
        dialog->destroy();
        delete dialog;
        dialog = nullptr;
        delete yesNo;
        yesNo = nullptr;
        delete modeChoice;
        modeChoice = nullptr;
    }
    if (background)
        background->destroy(); // its layout tree; deletion alone keeps it
    delete background;
    background = nullptr;
    if (backEffect)
        backEffect->destroy();
    delete backEffect;
    backEffect = nullptr;
    if (cVeloMessageDialog* message = taMessageDialog())
        message->destroyOperationGuide();
}
