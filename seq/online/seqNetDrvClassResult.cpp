/*
 * Applies the finished battle to the player's driver class and plays the change back on screen.
 * The first state reads race and rival, lets updateClass alter the player's record and picks one
 * of three tracks: class change, top-class pride or points gauge. A track is timed from t0, which
 * is restarted between steps, then arms dialogStep and waits for DIALOG_DONE. dispDialog runs
 * after the state's handler in onTick and moves dialogStep on. The tracks meet again in
 * STATE_WAIT, which holds for one second before the end.
 */
#include "seq/online/seqNetDrvClassResult.h"

#include "app/base/cTimer.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/DriverClassRules.h"
#include "seq/online/OnlineScreen.h"
#include "app/TextHelpers.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMessageDialog.h"

using namespace online_screen;

namespace {

constexpr const char* kLAYOUT = "Z000_class_m";
constexpr long kSCENE_MANAGER = 12;
constexpr long kMOMLIST_OUT = 3;
constexpr long kHEADLINE = 28;

// The trunk number picks the part of the layout: 0 driver panel, 1 pride counter, 2 emblem panel,
// 3 gauge, 4 promotion, 5 demotion. The caller owns the effect; release gives it back through
// destroyEffect.
cVeloEffect* makeEffect(long trunk)
{
    auto* effect = new cVeloEffect(VELO_GAMEPATH(kLAYOUT));
    effect->initialize(trunk);
    return effect;
}

// Panels are built together in tickInitialize but appear seconds later, so they are kept inactive
// and invisible until showIn.
void hide(cVeloEffect* effect)
{
    if (effect) {
        effect->active = 0;
        effect->visible = 0;
    }
}

// The in and out animations run from the switch on: a switch clears the values pushed before it
// and remakes the modules, so the values a panel shows are put after it (a queued switch would
// drop them the next frame).
void showIn(cVeloEffect* effect)
{
    if (!effect)
        return;
    select_screen::show(*effect);
    effect->swapMomlist(0, 0, 0, 1);
}

// This switch drops pushed values just as the one in showIn does, which is why callers write the
// panel's values again right after it.
void toOut(cVeloEffect* effect)
{
    if (effect)
        effect->swapMomlist(0, 0, kMOMLIST_OUT, 1);
}

} // namespace

seqNetDrvClassResult::~seqNetDrvClassResult()
{
    release();
}

void seqNetDrvClassResult::makeName()
{
    setName("NetDrvClassResult");
}

// Milliseconds since t0. The layout clock (tCreate) and the dialog clock (tDialog) are separate
// fields, so a state can restart t0 without disturbing them.
int32_t seqNetDrvClassResult::elapsed() const
{
    return cTimer::now() - t0;
}

void seqNetDrvClassResult::onCreate(void*)
{
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(kSCENE_MANAGER);
    background->setDefault();
    select_screen::show(*background);
    backEffect = new cVeloBackEffect;
    backEffect->initialize();
    backEffect->setSceneManager(kSCENE_MANAGER);
    select_screen::show(*backEffect);
    headLine = new cVeloHeadLine;
    headLine->initialize();
    headLine->setHeadName(kHEADLINE, false);
    dialogStep = DIALOG_UNARMED;
    tCreate = cTimer::now();
    changeState(STATE_INITIALIZE);
}

void seqNetDrvClassResult::onTick(void*)
{
    if (stateCount == 0)
        subStep = 0;
    switch (state) {
    case STATE_INITIALIZE: tickInitialize(); break;
    case STATE_CHANGE: tickChange(); break;
    case STATE_CHANGE_END: tickChangeEnd(); break;
    case STATE_GAUGE_IN: tickGaugeIn(); break;
    case STATE_GAUGE: tickGauge(); break;
    case STATE_PRIDE: tickPride(); break;
    case STATE_WAIT:
        if (stateCount == 0)
            t0 = cTimer::now();
        if (elapsed() > 999)
            changeState(STATE_END);
        break;
    case STATE_END:
        kill();
        break;
    default: break;
    }
    // The layouts run on one clock that starts in onCreate and goes on through state changes.
    // Panels the chosen track did not build are null and skipped.
    const float since = float(cTimer::now() - tCreate);
    for (cVeloEffect* effect : {driverInfo, eventBase, promote, gauge, pride})
        if (effect)
            effect->tick(since);
    // Comes after the handler, so a dialog armed in this tick is also handled in it, while the
    // track sees DIALOG_DONE one tick later at the earliest.
    if (state != STATE_END)
        dispDialog();
    ++stateCount;
}

void seqNetDrvClassResult::onDraw(void*)
{
    // Counts drawn frames, not ticks; tickGauge passes the count to the blink.
    if (state == STATE_GAUGE)
        ++drawFrames;
}

// Must run for one tick only, and the three branches at its end all leave the state: updateClass
// changes the points, so a second pass would count the battle twice.
void seqNetDrvClassResult::tickInitialize()
{
    seq_common::playMusic("SONG:RESULT01");
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    const cRace* race = session ? session->getRace() : nullptr;
    int32_t rank = 1;
    if (race && g_gameSessionRaceHooks.getPlayerRank)
        rank = g_gameSessionRaceHooks.getPlayerRank(race, session->getPlayerActorIndex());
    // Without a race the battle counts as lost.
    const int32_t battle = race ? driver_class::outcome(int32_t(race->getAbortReason()), rank, race->isOpponentLost())
                                : int32_t(cDriverClass::LOST);
    // Points into the player's own data, so updateClass changes the record itself. Old class and
    // points are copied before that call, or the animation would have no start value. Without a
    // player nothing is applied and the values stay 0.
    driverClass = player ? &player->data.driverClass : nullptr;
    if (driverClass) {
        oldClass = driverClass->classNo;
        oldPoints = driverClass->points;
        const cPlayer* rival = session ? dynamic_cast<const cPlayer*>(session->getOpponent()) : nullptr;
        int32_t rivalClass = rival ? rival->data.driverClass.classNo : 0;
        // The match server's value: a class outside the table takes its nearest bound.
        rivalClass = rivalClass < 0 ? 0 : rivalClass > cDriverClass::kTOP_CLASS ? cDriverClass::kTOP_CLASS : rivalClass;
        classResult = int32_t(driverClass->updateClass(rivalClass, battle));
        newClass = driverClass->classNo;
        newPoints = driverClass->points;
    }
    driverInfo = makeEffect(0);
    driverInfo->swapMomlist(0, 0, 0, 1);
    applyTexts();
    // The result code is tested before the class number, so a top-class driver who is demoted gets
    // the ladder and not the pride counter. Only without a change of class does oldClass choose
    // between pride and gauge.
    if (classResult == cDriverClass::PROMOTED || classResult == cDriverClass::DEMOTED) {
        eventBase = makeEffect(2);
        promote = makeEffect(classResult == cDriverClass::PROMOTED ? 4 : 5);
        hide(eventBase);
        hide(promote);
        changeState(STATE_CHANGE);
    } else if (oldClass == cDriverClass::kTOP_CLASS) {
        pride = makeEffect(1);
        changeState(STATE_PRIDE);
    } else {
        eventBase = makeEffect(2);
        gauge = makeEffect(3);
        hide(eventBase);
        hide(gauge);
        changeState(STATE_GAUGE_IN);
    }
    // tickGaugeIn counts its one and two seconds from here, as it does not set t0 itself.
    t0 = cTimer::now();
}

void seqNetDrvClassResult::applyTexts()
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    if (!driverInfo || !player)
        return;
    // A null name or team name is skipped, and that text is then not written at all.
    if (const char* playerName = player->getName())
        driverInfo->setOlfText(1, playerName, true);
    if (const char* team = player->getTeamName())
        driverInfo->setOlfText(2, team, true);
    driverInfo->setPrimitiveDrawTexture(3, player->getTeamStickerTexture(), true);
}

void seqNetDrvClassResult::applyEmblem(int32_t driverClassNo)
{
    // Recorded even when eventBase is null, so the field does not prove that a panel shows the
    // emblem.
    shownEmblem = driver_class::eventEmblem(driverClassNo);
    if (eventBase)
        eventBase->setPatternList(8, 0, shownEmblem, true);
}

// Draws from promoteValue, which therefore has to be set before the first call.
void seqNetDrvClassResult::applyLadder()
{
    if (!promote)
        return;
    const driver_class::sLadder l = driver_class::ladder(promoteValue);
    promote->setLayerDrawEnable(5, true);
    for (int32_t i = 0; i < driver_class::sLadder::kSTEPS; ++i)
        promote->setLayerDraw(5, i, l.step[i], true);
    promote->setTransMatrixSoftRow(6, l.markerRow);
    promote->setPatternList(7, 0, l.markerPattern, true);
}

// Timeline in ms from t0: 1000 emblem panel, 2000 ladder, 4000 emblem of the new class, 5000 next
// state. The tests are not else-branches, so after a long frame, say from 900 to 4100, the three
// steps still run in order within one tick.
void seqNetDrvClassResult::tickChange()
{
    const int32_t e = elapsed();
    if (stateCount == 0) {
        applyEmblem(oldClass);
        t0 = cTimer::now();
        timelineMarks[0] = timelineMarks[1] = timelineMarks[2] = false;
        // e was measured against the previous t0; going on with it could set off the marks at
        // once.
        return;
    }
    // The marks make a step happen once. Without them showIn would restart the animation on the
    // following ticks.
    if (e >= 1000 && !timelineMarks[0]) {
        timelineMarks[0] = true;
        showIn(eventBase);
    }
    // A rise from class 3 to 4 takes newClass and a fall from 4 to 3 takes oldClass, so both draw
    // the ladder for 4.
    if (e >= 2000 && !timelineMarks[1]) {
        timelineMarks[1] = true;
        // The higher of the two classes.
        promoteValue = classResult == cDriverClass::PROMOTED ? newClass : oldClass;
        showIn(promote);
        applyLadder();
    }
    if (e >= 4000 && !timelineMarks[2]) {
        timelineMarks[2] = true;
        applyEmblem(newClass);
    }
    if (e >= 5000)
        changeState(STATE_CHANGE_END);
}

void seqNetDrvClassResult::tickChangeEnd()
{
    // Arms only from DIALOG_UNARMED, so a dialog that is already showing or done is not opened a
    // second time.
    if (stateCount == 0 && dialogStep == DIALOG_UNARMED)
        dialogStep = DIALOG_ARMED;
    if (dialogStep != DIALOG_DONE)
        return;
    toOut(promote);
    applyLadder();
    toOut(eventBase);
    applyEmblem(newClass);
    toOut(driverInfo);
    applyTexts();
    changeState(STATE_WAIT);
}

void seqNetDrvClassResult::tickGaugeIn()
{
    if (stateCount == 0) {
        applyEmblem(oldClass);
        if (gauge) {
            gauge->setPatternList(1, 0, driver_class::gaugePatternTop(oldClass), true);
            gauge->setPatternList(3, 0, driver_class::gaugePatternBottom(oldClass), true);
        }
    }
    const int32_t e = elapsed();
    // Uses the same mark as tickChange without clearing it. One sequence runs only one of the two
    // tracks, so the mark is still false from construction.
    if (e >= 1000 && !timelineMarks[0]) {
        timelineMarks[0] = true;
        showIn(eventBase);
    }
    // Needs no mark of its own, because it leaves the state.
    if (e >= 2000) {
        showIn(gauge);
        if (gauge)
            gauge->setLayerDrawEnable(4, true);
        changeState(STATE_GAUGE);
    }
}

void seqNetDrvClassResult::writeGauge(int32_t points)
{
    shownPoints = points;
    if (!gauge)
        return;
    gauge->setLayerDrawV(4, 0, driver_class::gaugeV(points));
    gauge->setLayerDrawColorID(4, 0, static_cast<unsigned long>(driver_class::gaugeColour(oldClass)));
}

// Sub-step 1 moves the points from old to new for 3.5 s, 2 blinks the result for 1 s and arms the
// dialog, 3 waits for the dialog. p starts as newPoints, so sub-step 3 shows the final value
// without setting it.
void seqNetDrvClassResult::tickGauge()
{
    if (stateCount == 0) {
        t0 = tSound = cTimer::now();
        drawFrames = 0;
        subStep = 1;
    }
    const int32_t now = cTimer::now();
    const int32_t e = elapsed();
    int32_t p = newPoints;
    if (subStep == 1) {
        p = driver_class::gaugePoints(oldPoints, newPoints, e);
        if (now - tSound >= kSOUND_EVERY_MS) {
            if (newPoints != oldPoints)
                seq_common::playEffect("SE:RANK_LEVELGAUGE");
            // Adds the fixed interval instead of taking now, so late frames do not add up: a sound
            // at 320 ms leaves tSound at 300, and the next is due at 600, not 620.
            tSound += kSOUND_EVERY_MS;
        }
        if (e > 3499) {
            t0 = now;
            // Only a full or an empty gauge gets a cue; values in between end silently.
            if (newPoints == 100)
                seq_common::playEffect("SE:RANKUP_SE");
            else if (newPoints == 0)
                seq_common::playEffect("SE:RANKDOWN_SE");
            subStep = 2;
        }
    } else if (subStep == 2) {
        p = driver_class::blinkingPoints(newPoints, e, drawFrames);
        if (e > 999) {
            if (dialogStep == DIALOG_UNARMED)
                dialogStep = DIALOG_ARMED;
            subStep = 3;
        }
    } else if (dialogStep == DIALOG_DONE) {
        toOut(eventBase);
        applyEmblem(oldClass);
        toOut(driverInfo);
        applyTexts();
        changeState(STATE_WAIT);
    }
    writeGauge(p);
}

// Holds the old points for 1 s, spins for 6 s, then shows newPoints for 1 s before arming the
// dialog, so the dialog comes after 8 s at the earliest.
void seqNetDrvClassResult::tickPride()
{
    const int32_t now = cTimer::now();
    if (stateCount == 0) {
        shownPride = oldPoints;
        showIn(pride);
        t0 = now;
        subStep = 1;
    }
    const int32_t e = elapsed();
    if (subStep == 1) {
        if (e > 999) {
            t0 = tSound = now;
            subStep = 2;
        }
    } else if (subStep == 2) {
        // A fixed step per tick, not per millisecond: the numbers passing by depend on the tick
        // rate and mean nothing. Sub-step 3 replaces them with newPoints.
        shownPride += driver_class::kPRIDE_SPIN;
        if (now - tSound >= kSOUND_EVERY_MS) {
            seq_common::playEffect("SE:RANK_LEVELGAUGE");
            tSound += kSOUND_EVERY_MS;
        }
        if (e > 5999) {
            t0 = now;
            seq_common::playEffect(newPoints > oldPoints ? "SE:RANKUP_SE" : "SE:RANKDOWN_SE");
            subStep = 3;
        }
    } else {
        shownPride = newPoints;
        if (e > 999 && dialogStep == DIALOG_UNARMED)
            dialogStep = DIALOG_ARMED;
    }
    if (pride)
        pride->setCounterDraw(1, shownPride);
    if (subStep == 3 && dialogStep == DIALOG_DONE) {
        toOut(pride);
        toOut(driverInfo);
        applyTexts();
        // The switch in toOut cleared the counter written a few lines above, so it is written once
        // more.
        if (pride)
            pride->setCounterDraw(1, shownPride);
        changeState(STATE_WAIT);
    }
}

void seqNetDrvClassResult::dispDialog()
{
    if (dialogStep == DIALOG_ARMED) {
        const driver_class::sClassDialog d = driver_class::dialogFor(classResult);
        dialogStep = DIALOG_SHOWING;
        tDialog = cTimer::now();
        // A result without a dialog goes straight to done; the tracks wait only for that value and
        // need not know the difference.
        if (!d.waits) {
            dialogStep = DIALOG_DONE;
            return;
        }
        cVeloMessageDialog* dialog = layoutDialog();
        if (d.record) {
            if (dialog)
                dialog->set(*d.record);
        } else {
            // Without a ready-made record the two lines are built here from the result and the new
            // class. Both buffers have the same size, so one sizeof serves for both.
            char line1[cVeloMessageDialog::kTEXT_BYTES];
            char line2[cVeloMessageDialog::kTEXT_BYTES];
            driver_class::challengeTexts(classResult, newClass, !isLanguageJapanese(), line1, line2, sizeof line1);
            if (dialog)
                dialog->set(d.literalKind, true, line1, line2, nullptr, nullptr);
        }
        if (dialog)
            dialog->start();
        if (d.cue)
            seq_common::playEffect(d.cue);
        return;
    }
    if (dialogStep != DIALOG_SHOWING)
        return;
    // Once the two seconds are over, closing is requested on each tick until the dialog reports
    // its end, and only then may the track go on.
    if (cTimer::now() - tDialog < kDIALOG_MS)
        return;
    closeLayoutDialog();
    if (dialogEnded())
        dialogStep = DIALOG_DONE;
}

void seqNetDrvClassResult::release()
{
    destroyEffect(pride);
    destroyEffect(promote);
    destroyEffect(gauge);
    destroyEffect(eventBase);
    destroyEffect(driverInfo);
    // release runs from onExit and again from the destructor, so these pointers are nulled after
    // the delete and the second pass skips them.
    if (background) {
        background->destroy();
        delete background;
        background = nullptr;
    }
    if (backEffect) {
        backEffect->destroy();
        delete backEffect;
        backEffect = nullptr;
    }
    if (headLine) {
        headLine->destroy();
        delete headLine;
        headLine = nullptr;
    }
}

void seqNetDrvClassResult::onExit(void*)
{
    release();
}
