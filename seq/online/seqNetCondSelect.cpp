/*
 * Takes two matched players from the opponent's profile to a fully built race. onTick first lets
 * checksAtTop handle the end, the server's progress and a lost opponent, then tickState runs the
 * current step. The player with actor index 1 chooses course, direction, weather and time and
 * sends them in packets; the other follows through the watcher, and both vote on the boost. The
 * chooser then reports the result to the server, and both sides build from the server's answer,
 * not from their local copy. Most steps run against the shared deadline, which each step must set
 * anew for the next.
 */
#include "seq/online/seqNetCondSelect.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cNetTolvaCarSender.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "player/cDriverClass.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "seq/battle/RaceClock.h"
#include "seq/battle/cBattlePacketWatchers.h"
#include "seq/online/OnlineScreen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloBGMSelect.h"
#include "ui/screens/cVeloCourseSelectTA.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMatchingSubPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr long kHEADLINE_COURSE = 19;
constexpr long kHEADLINE_WAIT = 25;
constexpr long kHEADLINE_MATCHED = 27;
constexpr int32_t kPROFILE_PAGES = 4;

void setCountdownShown(cVeloTimeLeft* countdown, bool shown)
{
    if (!countdown)
        return;
    countdown->active = shown ? 1 : 0;
    countdown->visible = shown ? 1 : 0;
}

} // namespace

const char* seqNetCondSelect::profileCaption()
{
    // Static, so the pointer handed to the matching sub pack stays valid after the call.
    static const char* const kUTF8[] = {"この対戦相手と全国対戦でバトルします。"};
    static const SjisTexts<1> caption(kUTF8);
    return caption[0];
}

using namespace online_screen;

seqNetCondSelect::seqNetCondSelect(long entry) : entryCode(int32_t(entry)) {}

// Repeats the cleanup of onExit for an object destroyed without it. onExit nulls each pointer it
// frees, so after a normal exit nothing is freed twice here.
seqNetCondSelect::~seqNetCondSelect()
{
    dropWatcher();
    delete courseSel;
    delete dirSel;
    delete weatherSel;
    delete timeSel;
    delete bgmSelect;
    if (courseSelect) {
        courseSelect->destroy();
        delete courseSelect;
    }
    if (countdown)
        disposeTimeLeft(countdown);
}

void seqNetCondSelect::makeName()
{
    setName("NetCondSelect");
}

// Without a session the answer is false, so the screen takes the waiter's side.
bool seqNetCondSelect::isChooser() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session != nullptr && session->getPlayerActorIndex() == 1;
}

// The list leaves hidden courses out, so a cursor position is not a database index; courseRecord
// translates between them. Returns null until the chooser's list exists and has entries.
const cCourseData* seqNetCondSelect::currentCourse() const
{
    const cCourseDB* db = cCourseDB::_pInstance;
    if (!db || !courseSel || courseSel->getSize() == 0)
        return nullptr;
    return db->get(courseRecord[courseSel->getCursor()]);
}

// A list that has not been built yet leaves its field at the default of sCourseChoice, so a choice
// can be packed and sent from the course step on, before direction, weather and time are known.
uint32_t seqNetCondSelect::rebuildChoice() const
{
    battle::sCourseChoice c;
    if (const cCourseData* course = currentCourse()) {
        c.course = uint8_t(courseRecord[courseSel->getCursor()]);
        // Only the low four bits of the type go into the packed choice: 0x12 would be sent as 2.
        c.courseType = uint8_t(uint32_t(course->courseType) & 0xFu);
    }
    if (dirSel && dirSel->getSize() > 0)
        c.direction = uint8_t(dirSel->getCursor());
    if (weatherSel && weatherSel->getSize() > 0)
        c.weather = uint8_t(weatherSel->getCursor());
    if (timeSel && timeSel->getSize() > 0)
        c.time = uint8_t(timeSel->getCursor());
    return battle::packCourseChoice(c);
}

void seqNetCondSelect::onCreate(void*)
{
    dropWatcher();
    matchStep = MATCH_NONE;
    profilePage = 0;
    player = opponent = nullptr;
    loadingStarted = false;
    dialogOpen = false;
    // Both votes start as "on", so a peer whose packets never arrive counts as wanting the boost.
    ownBoost = peerBoost = true;
    choice = battle::kNO_CHOICE;
    phase = battle::PHASE_NONE;
    countdown = createTimeLeft(true);
    courseSelect = new cVeloCourseSelectTA;
    courseSelect->initialize();
    courseSelect->requestLoad();
    bgmSelect = new cVeloBGMSelect;
    peerBgm = -1;
    // Built from this machine's own course database and passed to takeSelection with every packet
    // read.
    if (const cCourseDB* db = cCourseDB::_pInstance)
        offer = battle::sSelectionOffer::fromCourseDB(*db);
    changeState(STATE_LOADING);
}

// Only records the code; checksAtTop calls kill() on the next tick. The result is therefore set
// before the sequence ends.
void seqNetCondSelect::finish(int32_t code)
{
    result = code;
    changeState(STATE_END);
}

bool seqNetCondSelect::deadlinePassed() const
{
    return past(deadline);
}

// Clearing dialogClosing arms the close step of the new dialog; the steps that wait for a dialog
// use that flag to close it just once.
void seqNetCondSelect::openDialog(const sDialogMsg& message)
{
    dialogClosing = false;
    if (cVeloMessageDialog* dialog = layoutDialog()) {
        dialog->set(message);
        dialog->start();
    }
}

// Shows whole seconds rounded down and never below zero: 4999 ms left shows 4, 999 ms shows 0. The
// warning gets the raw remainder, which can be negative.
void seqNetCondSelect::countdownRules()
{
    const int32_t left = deadline - cTimer::now();
    if (countdown)
        countdown->shownSeconds = left > 0 ? left / 1000 : 0;
    if (warning.tick(left))
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

void seqNetCondSelect::createWatcher()
{
    dropWatcher();
    cUDPClient* client = cUDPClient::_pInstance;
    const cGameSession* session = cGameSession::_pInstance;
    battle::sBattlePeer peer;
    // The peer is worked out from the match, the client's peer host and the own seat. If that
    // fails no watcher exists, so every reader of packets tests the pointer first.
    if (!client || !battle::battlePeerFor(match(), client->getPeerHost(), session ? session->getSeat() : 0, &peer)) {
        nuvo::Platform::printf("[seqNetCondSelect] no matched peer to hear: its choices cannot arrive\n");
        return;
    }
    watcher = new battle::cCourseSelectWatcher(peer);
    // A refused watcher was not taken over by the client, so it is deleted here.
    if (client->addWatcher(watcher) == nullptr) {
        nuvo::Platform::printf("[seqNetCondSelect] the course selection tag is taken: no packets\n");
        delete watcher;
        watcher = nullptr;
    }
}

// Does nothing without a watcher, so each way out of the screen can call it regardless of what ran
// before.
void seqNetCondSelect::dropWatcher()
{
    if (!watcher)
        return;
    // Taken out of the client before it is deleted, so the client does not keep a pointer to a
    // freed object. The counts are read in between, while the watcher still exists.
    if (cUDPClient* client = cUDPClient::_pInstance)
        client->removeWatcher(watcher);
    const battle::sIntakeCounts& counts = watcher->counts;
    if (counts.droppedHeader.load() != 0 || counts.droppedBody.load() != 0)
        nuvo::Platform::printf("[seqNetCondSelect] course selection packets: %u offered, %u refused by "
                               "sender, %u by content\n", counts.offered.load(), counts.droppedHeader.load(),
                               counts.droppedBody.load());
    delete watcher;
    watcher = nullptr;
}

// The chooser packs its lists anew for each packet. The waiter sends back the last choice it
// received, so its packets matter for the boost vote.
void seqNetCondSelect::sendSelection()
{
    if (isChooser())
        choice = rebuildChoice();
    battle::sCourseSelection s;
    s.frameTime = uint32_t(cTimer::now());
    s.choice = choice;
    s.phase = phase;
    s.boost = ownBoost;
    // -1 stands for no music selection.
    s.music = bgmSelect ? int32_t(bgmSelect->getBGMIndex()) : -1;
    uint8_t bytes[battle::kCOURSE_SELECT_BUFFER];
    battle::writeCourseSelection(s, bytes);
    cUDPClient* client = cUDPClient::_pInstance;
    if (!client)
        return;
    // Counts only packets for which the send reported more than zero.
    if (battle::sendBattlePacket(bytes, battle::kCOURSE_SELECT_BYTES, match(), client, client->getPeerHost()) > 0)
        ++sentCount;
}

// Returns false when the current step must not run in this tick: the screen is ending or has just
// switched to the lost opponent.
bool seqNetCondSelect::checksAtTop()
{
    if (state == STATE_END) {
        kill();
        return false;
    }
    cMatchInterface* m = match();
    const int32_t progress = m ? m->getProgress() : 0;
    // The server's "both ready" counts once, after ours went: read again each frame, it would
    // close the fetch's dialog anew every frame, and a dialog closed anew never ends.
    if (progress == kPROGRESS_PEER_READY && matchStep == MATCH_READY_SENT)
        matchStep = MATCH_PEER_READY;
    else if (progress == kPROGRESS_FIXED)
        matchStep = MATCH_FIXED;
    // The state test keeps the loss from being handled twice. An open fetch dialog is closed once,
    // and the state changes only after it has ended; until then true is returned and the current
    // step keeps running.
    if (state != STATE_OPPONENT_LOST && m && m->getResult() == kRESULT_LOST) {
        if (dialogOpen) {
            dialogOpen = false;
            closeLayoutDialog();
        }
        if (dialogEnded()) {
            deadline = cTimer::now() + kMESSAGE_MS;
            changeState(STATE_OPPONENT_LOST);
            return false;
        }
    }
    return true;
}

void seqNetCondSelect::onTick(void*)
{
    if (checksAtTop())
        tickState();
    ++stateCount;
    // Runs even in a tick where checksAtTop skipped the step. During loading the course screen is
    // left alone, because tickLoading is still feeding it its resources.
    if (state != STATE_LOADING && courseSelect)
        courseSelect->update(choice);
}

void seqNetCondSelect::tickState()
{
    switch (state) {
    case STATE_LOADING: tickLoading(); break;
    case STATE_PROFILE_FETCH: tickFetch(); break;
    case STATE_PROFILE_MISSING: tickProfileMissing(); break;
    case STATE_CHOOSER_PROFILE: tickChooserProfile(); break;
    case STATE_WAITER_PROFILE: tickWaiterProfile(); break;
    case STATE_COURSE: tickCourse(); break;
    case STATE_DIRECTION:
    case STATE_WEATHER:
    case STATE_TIME: {
        // The three lists have different types but share tSelecter as their base, which lets one
        // method serve all three steps.
        tSelecter<char*>* list = state == STATE_DIRECTION ? static_cast<tSelecter<char*>*>(dirSel)
                                 : state == STATE_WEATHER ? static_cast<tSelecter<char*>*>(weatherSel)
                                                          : static_cast<tSelecter<char*>*>(timeSel);
        tickListStep(list, state == STATE_TIME);
        // Sent after the list step, so the packet holds this tick's cursor. When the time is
        // confirmed, this same packet already carries PHASE_COURSE_DECIDED.
        sendSelection();
        if (bgmSelect)
            bgmSelect->tick(seq_common::pressedKeys());
        break;
    }
    case STATE_WAITER_FIXED:
    case STATE_CHOOSER_FIXED: tickFixed(); break;
    case STATE_WAITER_BOOST: tickWaiterBoost(); break;
    case STATE_CHOOSER_BOOST: tickChooserBoost(); break;
    case STATE_BOOST_DECIDED: tickDecided(); break;
    case STATE_FADE: tickFade(); break;
    case STATE_BUILD: tickBuild(); break;
    case STATE_WAIT_MODELS: tickModels(); break;
    case STATE_OPPONENT_LOST: tickOpponentLost(); break;
    default: break;
    }
}

void seqNetCondSelect::tickLoading()
{
    cGameSession* session = cGameSession::_pInstance;
    if (stateCount == 0) {
        const cPlayer* own = session ? session->getPlayer() : nullptr;
        const cDriverClass* cls = own ? &own->data.driverClass : nullptr;
        if (cls && cls->state != cDriverClass::STATE_NORMAL) {
            char line1[cVeloMessageDialog::kTEXT_BYTES];
            char line2[cVeloMessageDialog::kTEXT_BYTES];
            const bool promotion = cls->state == cDriverClass::STATE_PROMOTION;
            // The letter is that of the class at stake, one above the current class for promotion
            // and one below for demotion: class number 3 gives the letter of 4 or of 2.
            const char* letter = cDriverClass::static_getClassLetter(cls->classNo + (promotion ? 1 : -1));
            if (promotion) {
                std::snprintf(line1, sizeof line1, "%s", english() ? "Target promotion!" : "走り屋クラス昇格を狙え！");
                std::snprintf(line2, sizeof line2, english() ? "Win this battle to promote to class %s"
                                                             : "今回のバトルに勝利すると %s クラスに昇格します。", letter);
            } else {
                std::snprintf(line1, sizeof line1, "%s", english() ? "Avoid demotion!" : "走り屋クラス降格を阻止しろ！");
                std::snprintf(line2, sizeof line2, english() ? "Lose this battle to demote to class %s."
                                                             : "今回のバトルに敗北すると %s クラスに降格します。", letter);
            }
            if (cVeloMessageDialog* dialog = layoutDialog()) {
                dialog->set(promotion ? 4 : 3, false, line1, line2, nullptr, nullptr);
                dialog->start();
            }
        }
    }
    // Loads a part per tick and stays in this state until all of it is there; the class message,
    // if one was opened, remains up for that time.
    if (courseSelect && !courseSelect->isCompletedLoad()) {
        courseSelect->updateLoadResource();
        return;
    }
    closeLayoutDialog();
    if (courseSelect)
        courseSelect->createEffect();
    // The opponent's data is requested only after loading. choice is cleared again because onTick
    // passes it to the course screen from the next state on.
    changeState(STATE_PROFILE_FETCH);
    if (cMatchInterface* m = match())
        m->requestOpponentInfo();
    deadline = cTimer::now() + kFETCH_MS;
    choice = battle::kNO_CHOICE;
    cVeloPackManager* packs = cVeloPackManager::get();
    // The condition select can be entered with no pack current; the entry pack is then set up
    // here, since the steps below draw their headlines in it.
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack())
            entry->initialize();
    }
    if (cVeloEntryPack* entry = entryPack())
        entry->setHeadLineName(kHEADLINE_WAIT, false);
    openDialog(rscDialogMessages::betrieve_opponent());
    // Marks the fetch dialog as one checksAtTop has to close if the opponent is lost while it is
    // up.
    dialogOpen = true;
}

void seqNetCondSelect::tickFetch()
{
    cGameSession* session = cGameSession::_pInstance;
    cMatchInterface* m = match();
    // Tested before the deadline, so a missing record ends the fetch at once. The error is also
    // counted in the bookkeeping and the backup is updated.
    if (m && m->getResult() == kRESULT_NO_RECORD) {
        if (cSystem* machine = cSystem::_pInstance) {
            if (cBookKeeping* record = machine->getBookKeeping())
                record->incNetError(kNET_ERROR_NO_RECORD);
            if (cBackup* backup = machine->getBackup())
                backup->update();
        }
        seq_common::playEffect("SE:MISS");
        changeState(STATE_PROFILE_MISSING);
        return;
    }
    // The deadline is a minimum here, not a limit: it keeps the dialog up for at least kFETCH_MS
    // even when the answer arrives sooner.
    if (!deadlinePassed())
        return;
    const int32_t progress = m ? m->getProgress() : 0;
    if (progress >= kPROGRESS_RECORD) {
        // matchStep makes this a one-time exchange. The first pass prepares the opponent and sends
        // "ready"; checksAtTop moves the step on when the server reports the peer ready, and only
        // then does the second branch close the dialog.
        if (matchStep == MATCH_NONE && session) {
            player = session->getPlayer();
            // The cast gives null for an opponent that is not a cPlayer; the later steps then show
            // the profile without opponent data.
            opponent = dynamic_cast<cPlayer*>(session->getOpponent());
            if (opponent) {
                opponent->data.setupAvatar();
                cGarage& garage = opponent->data.garage;
                // The first car becomes current, or -1 when the garage is empty.
                garage.currentCar = int16_t(garage.carCount > 0 ? 0 : -1);
                opponent->createUserTeamSticker();
                opponent->createAvatar();
            }
            if (m)
                m->sendCourseSelectReady();
            matchStep = MATCH_READY_SENT;
        } else if (matchStep == MATCH_PEER_READY) {
            matchStep = MATCH_BOTH_READY;
            seq_common::playEffect("SE:KETTEI_NORM");
            dialogClosing = true;
            closeLayoutDialog();
        }
    }
    // The closing may take several ticks; the profile starts only when the dialog is gone.
    if (!dialogClosing || !dialogEnded())
        return;
    dialogOpen = false;
    dialogClosing = false;
    if (cVeloEntryPack* entry = entryPack()) {
        entry->setHeadLineName(kHEADLINE_MATCHED, false);
        entry->startMatching();
    }
    if (cVeloMatchingSubPack* sub = matchingPack())
        sub->startDriverProfile(profileCaption(), isChooser());
    // Both roles listen from here on, though the waiter sends nothing before its boost step.
    createWatcher();
    // The roles part here. The chooser gets a deadline and a countdown; the waiter has neither and
    // moves on when the chooser's packet says so.
    if (isChooser()) {
        if (courseSelect)
            courseSelect->startYouSelectCrs();
        phase = battle::PHASE_CHOOSING;
        deadline = cTimer::now() + kPROFILE_MS;
        warning.restart();
        setCountdownShown(countdown, true);
        changeState(STATE_CHOOSER_PROFILE);
    } else {
        if (cVeloMatchingSubPack* sub = matchingPack())
            sub->startWaitCrsSelection();
        setCountdownShown(countdown, false);
        phase = battle::PHASE_WAITER;
        changeState(STATE_WAITER_PROFILE);
    }
}

void seqNetCondSelect::tickProfileMissing()
{
    if (stateCount == 0) {
        openDialog(rscDialogMessages::opponent_info_missing());
        deadline = cTimer::now() + kMESSAGE_MS;
    }
    // dialogClosing lets the close run once, after which the method just waits for the dialog to
    // end. The loss is added to the lost counter before the exit.
    if (deadlinePassed() && !dialogClosing) {
        dialogClosing = true;
        closeLayoutDialog();
    }
    if (!dialogClosing || !dialogEnded())
        return;
    if (cGameSession* session = cGameSession::_pInstance)
        session->incMatchingLostCounterBackground();
    finish(EXIT_PROFILE_MISSING);
}

void seqNetCondSelect::tickChooserProfile()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_PROFILE);
    const uint32_t keys = seq_common::pressedKeys();
    // While time is left and start is not pressed, this only shows the profile. Either event falls
    // through to the course list below, so running out of time acts like the button.
    if (!deadlinePassed() && (keys & cUi::KEY_START) == 0) {
        countdownRules();
        // Wraps after the last of the four pages: 3 is followed by 0.
        if ((keys & cUi::KEY_VIEW_CHANGE) != 0)
            profilePage = (profilePage + 1) % kPROFILE_PAGES;
        if (cVeloMatchingSubPack* sub = matchingPack())
            sub->update(profilePage, player ? &player->data : nullptr, opponent ? &opponent->data : nullptr, choice);
        return;
    }
    if (cVeloMatchingSubPack* sub = matchingPack())
        sub->endDriverProfile();
    if (cVeloEntryPack* entry = entryPack())
        entry->endMatching();
    delete courseSel;
    courseSel = new NetCourseSelecter;
    long items = 0;
    if (const cCourseDB* db = cCourseDB::_pInstance) {
        for (size_t i = 0; i < db->records.size() && i < size_t(cCourseDB::kMAX_COURSES); ++i) {
            const cCourseData& record = db->records[i];
            if (record.courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
                continue;
            // A course whose first model file name is empty stays in the list but is disabled,
            // which is why the cursor is then put on the first enabled item.
            courseSel->addItem(record.name, nullptr, record.modelSets[0].files[0][0] != '\0');
            // Stores the database index next to the list position. With records 0, 1 (hidden) and
            // 2 the list has two items and courseRecord holds 0 and 2, so cursor 1 means record 2.
            // The loop bound limits it to kMAX_COURSES entries.
            courseRecord[items++] = int32_t(i);
        }
    }
    courseSel->selectFirstEnable();
    deadline = cTimer::now() + kCOURSE_MS;
    warning.restart();
    seq_common::playEffect("SE:KETTEI_NORM");
    if (countdown)
        countdown->shownSeconds = 0;
    changeState(STATE_COURSE);
}

void seqNetCondSelect::tickWaiterProfile()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_PROFILE);
    battle::sCourseSelection s;
    bool decided = false;
    // Takes all packets that have arrived; the last one sets the choice, phase and music. decided
    // is kept apart, so a "decided" packet counts even when a later packet in the same tick has
    // another phase.
    while (watcher && watcher->takeSelection(match(), offer, &s)) {
        choice = s.choice;
        phase = s.phase;
        peerBgm = s.music;
        decided = decided || s.phase == battle::PHASE_COURSE_DECIDED;
    }
    if ((seq_common::pressedKeys() & cUi::KEY_VIEW_CHANGE) != 0)
        profilePage = (profilePage + 1) % kPROFILE_PAGES;
    if (cVeloMatchingSubPack* sub = matchingPack())
        sub->update(profilePage, player ? &player->data : nullptr, opponent ? &opponent->data : nullptr, choice);
    if (decided) {
        deadline = cTimer::now() + kFIXED_MS;
        changeState(STATE_WAITER_FIXED);
    }
}

void seqNetCondSelect::tickCourse()
{
    if (stateCount == 0) {
        seq_common::setLamps(kLAMP_COURSE);
        setCountdownShown(countdown, true);
        if (cVeloEntryPack* entry = entryPack()) {
            entry->startCourseSelect();
            entry->setHeadLineName(kHEADLINE_COURSE, false);
        }
        if (courseSelect)
            courseSelect->start();
        if (bgmSelect)
            bgmSelect->start(0);
        // Blocks a decision for the first moments of the step, so the press that left the profile
        // does not also confirm the first course.
        moveGuard = cTimer::now() + kMOVE_GUARD_MS;
    }
    if (courseSelect)
        courseSelect->endYouSelectCrs();
    countdownRules();
    const uint32_t keys = seq_common::pressedKeys();
    if (courseSel && (keys & (cUi::KEY_UP | cUi::KEY_DOWN)) != 0) {
        const long before = courseSel->getCursor();
        if ((keys & cUi::KEY_UP) != 0)
            courseSel->prev();
        else
            courseSel->next();
        if (courseSel->getCursor() != before) {
            // A move ends the opening delay by setting the guard to the present.
            moveGuard = cTimer::now();
            seq_common::playEffect("SE:CURSOR_MOVE");
            // The time of day is chosen later, so the preview uses the day song until the time
            // step.
            if (const cCourseData* course = currentCourse())
                if (bgmSelect)
                    bgmSelect->changePreset(course->songForDay);
        }
    }
    const bool decide = (keys & (cUi::KEY_START | cUi::KEY_GAS)) != 0 || deadlinePassed();
    // The guard holds back a button press and an expired deadline alike. Both confirm the course
    // under the cursor.
    if (decide && past(moveGuard)) {
        delete dirSel;
        dirSel = new NetCourseDirSelecter;
        const cCourseData* course = currentCourse();
        // Without a course record the list still gets two entries, with empty names, so the
        // direction step has something to select.
        dirSel->addItem(course ? course->dirNames[0] : "", nullptr, true);
        dirSel->addItem(course ? course->dirNames[1] : "", nullptr, true);
        changeState(STATE_DIRECTION);
        if (cVeloEntryPack* entry = entryPack())
            entry->startRoute();
        if (courseSelect)
            courseSelect->startRoute();
        seq_common::playEffect("SE:KETTEI_NORM");
        deadline = cTimer::now() + kSTEP_MS;
        warning.restart();
    }
    // Sent on every tick, also the one that confirms the course, so a lost packet is made good by
    // the next.
    sendSelection();
    if (bgmSelect)
        bgmSelect->tick(keys);
}

// One step of the direction, weather or time list. Returns true when the step was confirmed, by
// start, gas or the deadline, and the state has moved on.
bool seqNetCondSelect::tickListStep(tSelecter<char*>* list, bool musicFollows)
{
    countdownRules();
    const uint32_t keys = seq_common::pressedKeys();
    if (list && (keys & (cUi::KEY_UP | cUi::KEY_DOWN)) != 0) {
        const long before = list->getCursor();
        if ((keys & cUi::KEY_UP) != 0)
            list->prev();
        else
            list->next();
        if (list->getCursor() != before) {
            seq_common::playEffect("SE:CURSOR_MOVE");
            const cCourseData* course = currentCourse();
            // Only the time list sets musicFollows: entry 0 is day and entry 1 is night, matching
            // the order in which the items were added.
            if (musicFollows && course && bgmSelect)
                bgmSelect->changePreset(list->getCursor() == 0 ? course->songForDay : course->songForNight);
        }
    }
    if ((keys & (cUi::KEY_START | cUi::KEY_GAS)) == 0 && !deadlinePassed())
        return false;
    seq_common::playEffect("SE:KETTEI_NORM");
    // The time is the last list, so this branch returns before the code below that builds the next
    // one. state is still the step just confirmed, because changeState comes after each test.
    if (state == STATE_TIME) {
        // The waiter leaves its profile on this phase. The chooser keeps it through its boost
        // step, so the message is repeated there until the course goes to the server.
        phase = battle::PHASE_COURSE_DECIDED;
        deadline = cTimer::now() + kFIXED_MS;
        changeState(STATE_CHOOSER_FIXED);
        return true;
    }
    if (state == STATE_DIRECTION) {
        delete weatherSel;
        weatherSel = new NetWeatherSelecter;
        weatherSel->addItem(english() ? "F" : "晴", nullptr, true);
        weatherSel->addItem(english() ? "R" : "雨", nullptr, true);
        changeState(STATE_WEATHER);
        if (cVeloEntryPack* entry = entryPack())
            entry->startWeather();
        if (courseSelect)
            courseSelect->startWeather();
    } else {
        delete timeSel;
        timeSel = new NetTimeSelecter;
        timeSel->addItem(english() ? "D" : "昼", nullptr, true);
        timeSel->addItem(english() ? "N" : "夜", nullptr, true);
        changeState(STATE_TIME);
        if (cVeloEntryPack* entry = entryPack())
            entry->startTime();
        if (courseSelect)
            courseSelect->startTime();
    }
    deadline = cTimer::now() + kSTEP_MS;
    warning.restart();
    return true;
}

// Shared by both roles: holds the "course fixed" message until the deadline, then clears each
// role's own panels and opens the boost vote.
void seqNetCondSelect::tickFixed()
{
    if (stateCount == 0) {
        seq_common::lampsOff();
        openDialog(rscDialogMessages::coursefix());
    }
    if (!deadlinePassed())
        return;
    // Only the chooser's boost step acts on this deadline; the waiter leaves when the server
    // reports the course as fixed.
    deadline = cTimer::now() + kBOOST_MS;
    if (state == STATE_WAITER_FIXED) {
        setCountdownShown(countdown, true);
        if (cVeloMatchingSubPack* sub = matchingPack()) {
            sub->endDriverProfile();
            sub->endWaitCrsSelection();
        }
        if (cVeloEntryPack* entry = entryPack())
            entry->endMatching();
        changeState(STATE_WAITER_BOOST);
    } else {
        if (cVeloEntryPack* entry = entryPack())
            entry->endCourseSelect();
        if (courseSelect)
            courseSelect->end();
        changeState(STATE_CHOOSER_BOOST);
    }
    // Uses the choice the two sides agreed on: the chooser's own, or the last one the waiter
    // received.
    if (courseSelect)
        courseSelect->startBoost(choice, player, opponent);
    closeLayoutDialog();
}

void seqNetCondSelect::tickWaiterBoost()
{
    sendSelection();
    if (stateCount == 0) {
        if (cVeloEntryPack* entry = entryPack())
            entry->setHeadLineName(kHEADLINE_WAIT, false);
        // Shows the music index from the chooser's packets, or -1 if none came.
        if (bgmSelect)
            bgmSelect->setDecided(cVeloBGMSelect::MODE_DECIDED, peerBgm);
    }
    battle::sCourseSelection s;
    while (watcher && watcher->takeSelection(match(), offer, &s)) {
        // The chooser's packets after it sent the course to the server change nothing.
        if (s.phase == battle::PHASE_SENT_TO_SERVER)
            continue;
        // The choice is still followed during the vote, so a later packet corrects what the waiter
        // shows.
        choice = s.choice;
        peerBoost = s.boost;
    }
    const cUi* ui = cUi::pInstance;
    // Holding the brake at kBRAKE_VOTE or more votes against the boost. Without the cabinet input
    // the vote stays on.
    ownBoost = !ui || ui->getBrake() < kBRAKE_VOTE;
    if (courseSelect)
        courseSelect->updateBoost(ownBoost, peerBoost, false);
    // matchStep is set by checksAtTop from the server's progress, so the waiter moves on by the
    // server's word, not by the chooser's packets.
    if (matchStep == MATCH_FIXED) {
        dropWatcher();
        setCountdownShown(countdown, false);
        seq_common::playEffect("SE:KETTEI_NORM");
        changeState(STATE_BOOST_DECIDED);
    }
}

void seqNetCondSelect::tickChooserBoost()
{
    if (stateCount == 0) {
        if (cVeloEntryPack* entry = entryPack())
            entry->setHeadLineName(kHEADLINE_WAIT, false);
        if (bgmSelect)
            bgmSelect->setDecided(cVeloBGMSelect::MODE_PLAIN, 0);
    }
    battle::sCourseSelection s;
    // Only the vote is taken from the waiter's packets; its choice is an echo of the one made
    // here.
    while (watcher && watcher->takeSelection(match(), offer, &s))
        peerBoost = s.boost;
    const cUi* ui = cUi::pInstance;
    ownBoost = !ui || ui->getBrake() < kBRAKE_VOTE;
    if (courseSelect)
        courseSelect->updateBoost(ownBoost, peerBoost, false);
    // The phase test makes sure the course number is sent to the server once.
    if (deadlinePassed() && phase != battle::PHASE_SENT_TO_SERVER) {
        // Off only when both hold the brake.
        if (cMatchInterface* m = match())
            m->sendCourseNumber(choice, ownBoost || peerBoost);
        phase = battle::PHASE_SENT_TO_SERVER;
        dropWatcher();
        setCountdownShown(countdown, false);
        seq_common::playEffect("SE:KETTEI_NORM");
        changeState(STATE_BOOST_DECIDED);
    }
    // In the tick that reports to the server this sends PHASE_SENT_TO_SERVER, which tells the
    // waiter to ignore the packet's choice and vote.
    sendSelection();
}

void seqNetCondSelect::tickDecided()
{
    cMatchInterface* m = match();
    // The server's answer replaces both local votes, so the two machines show the same outcome
    // even if vote packets were lost.
    const bool boost = m != nullptr && m->isBoostEnable();
    if (stateCount == 0) {
        deadline = cTimer::now() + kDECIDED_MS;
        if (courseSelect)
            courseSelect->startDecidedEffect(boost);
    }
    if (courseSelect)
        courseSelect->updateBoost(boost, boost, true);
    if (!deadlinePassed())
        return;
    changeState(STATE_FADE);
    if (courseSelect)
        courseSelect->endBoost();
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->FadeOut(30);
    closeLayoutDialog();
    if (bgmSelect)
        bgmSelect->stop();
}

void seqNetCondSelect::tickFade()
{
    // Takes effect one tick after the loading screen was started, so that screen is already up
    // when the build begins.
    if (loadingStarted) {
        changeState(STATE_BUILD);
        return;
    }
    cVeloManager* layouts = cVeloManager::get();
    // Waits for the fade and also for the server: the chooser can get here before its course
    // number is confirmed, and tickBuild reads that number from the match.
    if ((layouts && !layouts->isFadeFinish()) || matchStep != MATCH_FIXED)
        return;
    if (cVeloEntryPack* entry = entryPack()) {
        entry->endMatching();
        entry->stopHeadLineName();
    }
    if (layouts)
        layouts->startLoadingScreen(false);
    loadingStarted = true;
}

void seqNetCondSelect::tickBuild()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    cMatchInterface* m = match();
    // Shares the way out with a real disconnect, so the controller drops the match and searches
    // again.
    if (!race || !m) {
        nuvo::Platform::printf("[seqNetCondSelect] no race or no match to build: the opponent counts as lost\n");
        deadline = cTimer::now() + kMESSAGE_MS;
        changeState(STATE_OPPONENT_LOST);
        return;
    }
    race->setClock(race->getStartTime(), battle::raceClockOrigin(m->getSyncTimeOffset()));
    // The number held by the match replaces the local choice, so both machines build the same
    // course.
    choice = m->getCourseNumber();
    race->createCourse(choice, true);
    const int32_t own = session->getPlayerActorIndex() == 1 ? 1 : 0;
    battle::sBattlePeer peer;
    cUDPClient* client = cUDPClient::_pInstance;
    // A failure is only logged: the cars are still built, with the sender id that peer has by
    // default.
    if (!client || !battle::battlePeerFor(m, client->getPeerHost(), session->getSeat(), &peer))
        nuvo::Platform::printf("[seqNetCondSelect] no matched peer: the opponent's car hears nobody\n");
    cCharacter* rival = session->getOpponent();
    // The own car takes the player's index and the rival the other one: index 1 puts the own car
    // at 1 and the rival at 0. With the opposite index on the other machine, each car has the same
    // number on both.
    race->addActor(own, new cActor(session->getPlayerCharacter(), new cNetTolvaCarSender(rival)));
    race->addActor(1 - own, new cActor(rival, new cNetTolvaCarReceiver(peer.senderId)));
    race->initCarProgram();
    modelDeadline = cTimer::now() + kMODEL_WAIT_MS;
    changeState(STATE_WAIT_MODELS);
}

void seqNetCondSelect::tickModels()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    // The time limit keeps a model that never finishes from holding the player here. A race that
    // has gone away takes the same path.
    if (!race || past(modelDeadline)) {
        nuvo::Platform::printf("[seqNetCondSelect] the race's models did not load within %d ms: the "
                               "opponent counts as lost\n", kMODEL_WAIT_MS);
        deadline = cTimer::now() + kMESSAGE_MS;
        changeState(STATE_OPPONENT_LOST);
        return;
    }
    cCourse* course = race->getCourse();
    cCourseModel* model = course ? course->getModel() : nullptr;
    if (model && !model->createPolling())
        return;
    // One unfinished car ends the tick, and the next tick starts over from the first. An actor
    // without a model is passed over and does not hold up the race.
    for (long i = 0; i < race->getActorCount(); ++i) {
        const cActor* actor = race->getActor(i);
        cCarModel* carModel = actor ? actor->carModel : nullptr;
        if (!carModel)
            continue;
        carModel->update(nullptr);
        // Loaded is not enough: commands still waiting in the model must also be worked off.
        if (!carModel->isCompletedLoading() || carModel->getUnprocessedCommandNumber() != 0)
            return;
    }
    // Reached only when the course and all car models are complete, since the combining works on
    // their finished data.
    race->combineTexture();
    race->combineCarObject();
    finish(EXIT_READY);
}

void seqNetCondSelect::tickOpponentLost()
{
    if (stateCount == 0)
        openDialog(rscDialogMessages::disconnect());
    // As in tickProfileMissing, the flag lets the close happen once and the later ticks wait for
    // its end.
    if (deadlinePassed() && !dialogClosing) {
        dialogClosing = true;
        closeLayoutDialog();
    }
    if (!dialogClosing || !dialogEnded())
        return;
    dialogOpen = false;
    // The loss can come during the build, with the loading screen already up.
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    // Ends the panels of the role that was active: the chooser's course selection, or the waiter's
    // profile and waiting notice.
    if (isChooser()) {
        if (cVeloEntryPack* entry = entryPack())
            entry->endCourseSelect();
    } else if (cVeloMatchingSubPack* sub = matchingPack()) {
        sub->endDriverProfile();
        sub->endWaitCrsSelection();
    }
    dropWatcher();
    // Counted here because the controller's handling of this exit does not touch the counter.
    if (cGameSession* session = cGameSession::_pInstance)
        session->incMatchingLostCounterBackground();
    finish(EXIT_OPPONENT_LOST);
}

void seqNetCondSelect::onExit(void*)
{
    seq_common::lampsOff();
    if (countdown) {
        disposeTimeLeft(countdown);
        countdown = nullptr;
    }
    dropWatcher();
    // The entry pack does not outlive this screen; after the reset no pack is current until
    // someone sets one.
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    race_sound::stopMusic();
    cGameSession* session = cGameSession::_pInstance;
    // The selected music is passed to the race before bgmSelect is deleted. With no selection
    // screen the index is -1.
    if (cRace* race = session ? session->getRace() : nullptr)
        race->setMusicIndex(bgmSelect ? int32_t(bgmSelect->getBGMIndex()) : -1);
    delete bgmSelect;
    bgmSelect = nullptr;
    delete courseSel;
    delete dirSel;
    delete weatherSel;
    delete timeSel;
    // Nulled because the destructor deletes the same pointers again.
    courseSel = nullptr;
    dirSel = nullptr;
    weatherSel = nullptr;
    timeSel = nullptr;
    if (courseSelect) {
        courseSelect->destroy();
        delete courseSelect;
        courseSelect = nullptr;
    }
}
