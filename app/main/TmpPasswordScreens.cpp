/*
 * Runs two screens as step machines ticked by the caller: a yes/no question, then a panel showing
 * the drawn number. Each must be entered with step 0, where it makes the objects its later steps
 * use without a null check. A Yes leaves the number in password, which tickShow then displays.
 * Both screens treat an expired limit like a button press. The panel reuses the question's timer,
 * and dispose frees what is left.
 */
#include "app/main/TmpPasswordScreens.h"

#include <sys/random.h>

#include <cerrno>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "player/cPlayerDataManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenCues.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloIssuePasswd.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

long yesValue = YNSelecter::kYES;
long noValue = YNSelecter::kNO;

bool pressedNow(uint32_t keys)
{
    const cUi* input = cUi::pInstance;
    return input && input->checkTrg(keys);
}

void setLamps(uint32_t first)
{
    cUi::lightPatternMask[0] = first;
    cUi::lightPatternMask[1] = 0;
    cUi::restartLightPattern();
}

// The gas pedal or Start this frame, or the limit run out.
bool answered(cVeloTimeLeft* limit)
{
    return pressedNow(cUi::KEY_GAS | cUi::KEY_START) || (limit && limit->isExpired());
}

void warnIfDue(cVeloTimeLeft* limit)
{
    if (limit && limit->isSoundRinging())
        screen_cues::play("SE:TIME_ALEAT_LIGHT");
}

} // namespace

YNSelecter::YNSelecter()
{
    addItem("はい", &yesValue, true);
    addItem("いいえ", &noValue, true);
    // The cursor starts on No, so a player who touches nothing is issued no password when the
    // limit runs out.
    if (getSize() > 1)
        setCursor(kNO);
}

// Static, so shared by all instances: only one question can run at a time, and disposing of any
// instance deletes the selector.
YNSelecter* TmpPasswordScreens::selecter = nullptr;

bool TmpPasswordScreens::wanted(uint32_t memberStatus)
{
    // 0x20000000 itself does not ask, but 0x28000000 does, because bit 27 is set.
    return memberStatus < kMEMBER_LIMIT || (memberStatus & kREISSUE_BIT) != 0;
}

int32_t TmpPasswordScreens::drawPassword()
{
    constexpr uint32_t span = uint32_t(kHIGHEST - kLOWEST + 1);
    // The largest multiple of the span that fits: draws at or above it are thrown away, so every
    // value is equally likely.
    constexpr uint32_t accepted = 0xFFFFFFFFu / span * span;
    // With a span of 9000, words from 4294962000 up are redrawn, about one in 800,000. The bound
    // keeps the loop finite; running out gives 0, as a generator error does.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint32_t word = 0;
        const ssize_t got = getrandom(&word, sizeof word, 0);
        if (got != ssize_t(sizeof word)) {
            // An interrupted call uses up one attempt; another error or a short read gives up at
            // once.
            if (got < 0 && errno == EINTR)
                continue;
            return 0;
        }
        // A word of 9005 leaves remainder 5 and gives 1005.
        if (word < accepted)
            return kLOWEST + int32_t(word % span);
    }
    return 0;
}

TmpPasswordScreens::~TmpPasswordScreens()
{
    dispose();
}

cVeloMessageDialog* TmpPasswordScreens::dialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

bool TmpPasswordScreens::dialogClosed() const
{
    const cVeloMessageDialog* shown = dialog();
    // Without a dialog there is no closing to wait for, so the question ends on the same tick as
    // its answer.
    return shown ? closeAsked && shown->isEnd() : closeAsked;
}

bool TmpPasswordScreens::tickQuery(int32_t& step)
{
    cVeloMessageDialog* shown = dialog();
    if (step == 0) {
        step = 1;
        closeAsked = false;
        // Frees a selector left by a question that was cut short.
        delete selecter;
        selecter = new YNSelecter;
        if (!timeLimit)
            timeLimit = createTimeLeft(false);
        showEffect(timeLimit, true);
        timeLimit->startTimer(kQUERY_SECONDS, kWARNING_SECONDS);
        if (shown) {
            shown->set((memberStatus & kREISSUE_BIT) != 0 ? rscDialogMessages::issuepasswd0()
                                                          : rscDialogMessages::issuepasswd1());
            shown->start();
        }
        setLamps(kQUERY_LAMPS);
        return false;
    }
    if (!closeAsked) {
        // Kept to compare after both keys are read: a press that leaves the cursor where it was
        // makes no sound.
        const long before = selecter->getCursor();
        if (pressedNow(cUi::KEY_LEFT_SELECT)) {
            selecter->prevStop();
            if (shown)
                shown->setYes();
        }
        if (pressedNow(cUi::KEY_RIGHT_SELECT)) {
            selecter->nextStop();
            if (shown)
                shown->setNo();
        }
        if (selecter->getCursor() != before)
            screen_cues::play("SE:CURSOR_MOVE");
        // Checked after the select keys, so a move in the same frame still counts. An expired
        // limit confirms whatever the cursor is on, Yes included.
        if (answered(timeLimit)) {
            closeAsked = true;
            if (shown)
                shown->end();
            screen_cues::play("SE:KETTEI_NORM");
            showEffect(timeLimit, false);
        } else {
            warnIfDue(timeLimit);
        }
    }
    if (!dialogClosed())
        return false;
    // Reached once, after the dialog has closed, so a single number is drawn for each question.
    if (selecter->getCursor() == YNSelecter::kYES) {
        password = drawPassword();
        // A failed draw is not handed over; password stays 0, meaning none issued.
        if (password != 0 && players)
            players->setTempPassword(password);
    } else {
        showEffect(timeLimit, false);
        password = 0;
    }
    delete selecter;
    selecter = nullptr;
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
    closeAsked = false;
    return true;
}

bool TmpPasswordScreens::tickShow(int32_t& step)
{
    cVeloMessageDialog* shown = dialog();
    switch (step) {
    case 0:
        step = 1;
        closeAsked = false;
        if (!panel) {
            panel = new cVeloIssuePasswd;
            panel->initialize(cVeloIssuePasswd::kTRUNK);
        }
        showEffect(panel, true);
        panel->setCounterDraw(cVeloIssuePasswd::kPASSWORD_COUNTER, password);
        if (shown) {
            shown->set(rscDialogMessages::issuedpasswd());
            shown->start();
        }
        if (!timeLimit)
            timeLimit = createTimeLeft(false);
        showEffect(timeLimit, true);
        timeLimit->startTimer(kSHOW_SECONDS, kWARNING_SECONDS);
        setLamps(kSHOW_LAMPS);
        return false;
    case 1:
        panel->setCounterDraw(cVeloIssuePasswd::kPASSWORD_COUNTER, password);
        if (answered(timeLimit)) {
            cUi::lightPatternMask[0] = 0;
            cUi::lightPatternMask[1] = 0;
            if (shown)
                shown->end();
            panel->swapMomlist(0, 0, 1, 1);
            showEffect(timeLimit, false);
            // The start of the closing wait, which the default case measures from the next tick
            // on.
            closedAt = cTimer::now();
            step = 2;
        } else {
            warnIfDue(timeLimit);
        }
        return false;
    default:
        panel->setCounterDraw(cVeloIssuePasswd::kPASSWORD_COUNTER, password);
        // The unsigned subtraction survives a wrap of the clock: from 2147483600 to -2147482696
        // still counts as 1000 ms, which ends the wait.
        if (int32_t(uint32_t(cTimer::now()) - uint32_t(closedAt)) < kPANEL_CLOSE_MS)
            return false;
        showEffect(timeLimit, false);
        destroyEffect(panel);
        return true;
    }
}

void TmpPasswordScreens::draw()
{
    if (timeLimit)
        timeLimit->updateTimer();
}

void TmpPasswordScreens::dispose()
{
    if (timeLimit) {
        disposeTimeLeft(timeLimit);
        // Cleared because the destructor calls dispose again after an explicit call, and a later
        // screen makes a new timer only when this is null.
        timeLimit = nullptr;
    }
    destroyEffect(panel);
    delete selecter;
    selecter = nullptr;
}
