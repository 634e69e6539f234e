/*
 * Lets two paired cabinets agree on course, direction, weather, time and boost for an in-shop
 * race, then builds that race. The player with actor index 1 chooses, and the other cabinet
 * follows the packets it receives. Each tick runs preamble, which handles the end, the match
 * progress and a lost opponent, and then the handler of the current state. Selections leave
 * through sendSelection and arrive through takeSelection, while the match interface confirms
 * readiness and the final course through matchStep. The states share one deadline field, which is
 * set again as they hand over. The sequence ends with EXIT_READY or EXIT_OPPONENT_LOST.
 */
#include "seq/versus/seqVSCondSelect.h"

#include <algorithm>

#include "app/TextHelpers.h"
#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cNetTolvaCarSender.h"
#include "car/cNetworkCar.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "net/cMatchInterface.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "seq/battle/PeerSilence.h"
#include "seq/battle/RaceClock.h"
#include "seq/battle/cBattlePacketWatchers.h"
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

// Selects the text in show; MSG_GONE is served by its default branch.
enum : int { MSG_INFO, MSG_FIXED, MSG_GONE };

int32_t vsNow()
{
    return int32_t(cTimer::now());
}

// Strictly later: for time 1000 it is false at 1000 and true from 1001 on.
bool vsPast(int32_t time)
{
    return int32_t(cTimer::now() - time) > 0;
}

// Null while the layouts do not exist. The dialog helpers below treat that as a dialog that is
// already closed, so no state waits for it forever.
cVeloMessageDialog* vsDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

cVeloEntryPack* csEntry()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

// Null if any link of the chain is missing: the pack manager, the entry pack or its matching part.
cVeloMatchingSubPack* csSubPack()
{
    cVeloEntryPack* entry = csEntry();
    return entry ? entry->getMatching() : nullptr;
}

const char* const kPROFILE_TEXT_JA[] = {"この対戦相手と店内対戦でバトルします。"};
const char* const kPROFILE_TEXT = "You will have an In-store Battle against this opponent.";

} // namespace

// The converted text is a function static, made on the first call, so the returned pointer stays
// valid after the function returns.
const char* seqVSCondSelect::profileCaption()
{
    static const SjisTexts<1> japanese(kPROFILE_TEXT_JA);
    return isLanguageJapanese() ? japanese[0] : kPROFILE_TEXT;
}

// Hooks that replace the network. With intake set no watcher is created and takeSelection asks the
// hook; with outlet set sendSelection hands over the structure instead of sending bytes.
seqVSCondSelect::Intake seqVSCondSelect::intake = nullptr;
seqVSCondSelect::Outlet seqVSCondSelect::outlet = nullptr;

// Covers the case that onExit has not run. onExit sets each pointer it deletes to null, so nothing
// is freed twice when both run.
seqVSCondSelect::~seqVSCondSelect()
{
    dropWatcher();
    delete courseList;
    delete dirList;
    delete weatherList;
    delete timeList;
    delete bgmSelect;
    if (courseSelect) {
        courseSelect->destroy();
        delete courseSelect;
    }
    if (timeLeft)
        disposeTimeLeft(timeLeft);
}

void seqVSCondSelect::makeName()
{
    setName("VSCondSelect");
}

// Looked up at each use instead of being kept, since the session owns the interface and may
// release it.
cMatchInterface* seqVSCondSelect::match() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getMatchInterface() : nullptr;
}

// Splits the two roles. Without a session this cabinet counts as the waiter.
bool seqVSCondSelect::isChooser() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->getPlayerActorIndex() == 1;
}

// Packs the cursor positions of the lists made so far. A list that does not exist yet leaves the
// default of its field, so the code is valid from the first choice on and fills up step by step.
uint32_t seqVSCondSelect::rebuildChoice() const
{
    battle::sCourseChoice c;
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (courseList && courseList->getSize() > 0 && courses) {
        // The record's index: it is the list position whenever the hidden records come last.
        const int32_t index = courseRecord[courseList->getCursor()];
        if (const cCourseData* record = courses->get(index)) {
            c.course = uint8_t(index);
            // Only the low 4 bits of the course type go into the choice.
            c.courseType = uint8_t(uint32_t(record->courseType) & 0xFu);
        }
    }
    if (dirList && dirList->getSize() > 0)
        c.direction = uint8_t(dirList->getCursor());
    if (weatherList && weatherList->getSize() > 0)
        c.weather = uint8_t(weatherList->getCursor());
    if (timeList && timeList->getSize() > 0)
        c.time = uint8_t(timeList->getCursor());
    return battle::packCourseChoice(c);
}

// Puts the members back to their start values and begins loading the course screen; tickLoad waits
// for that load to finish.
void seqVSCondSelect::onCreate(void*)
{
    matchStep = MATCH_NONE;
    profilePage = 0;
    player = opponent = nullptr;
    loadingStarted = dialogOpen = opponentLost = false;
    // Boost is on for both sides until a held brake says otherwise.
    ownBoost = opponentBoost = true;
    courseCode = battle::kNO_CHOICE;
    phase = battle::PHASE_NONE;
    timeLeft = createTimeLeft(true);
    courseSelect = new cVeloCourseSelectTA;
    courseSelect->initialize();
    courseSelect->requestLoad();
    bgmSelect = new cVeloBGMSelect;
    // -1 until a packet from the chooser brings its music.
    receivedBgm = -1;
    guide.load();
    // Goes to the watcher with every packet taken. Without a course database it keeps its default.
    if (const cCourseDB* courses = cCourseDB::_pInstance)
        offer = battle::sSelectionOffer::fromCourseDB(*courses);
    changeState(STATE_LOAD);
}

// Only records the result. The sequence is killed by preamble on the next tick, when it finds
// STATE_END.
void seqVSCondSelect::finish(int32_t code)
{
    result = code;
    changeState(STATE_END);
}

void seqVSCondSelect::show(int which)
{
    // Cleared even when there is no dialog, because tickWaitInfo and tickRivalLeft read the flag
    // as a request to close the dialog now shown.
    closeAsked = false;
    cVeloMessageDialog* dialog = vsDialog();
    if (!dialog)
        return;
    switch (which) {
    case MSG_INFO: dialog->set(rscDialogMessages::betrieve_opponent()); break;
    case MSG_FIXED: dialog->set(rscDialogMessages::coursefix()); break;
    default: dialog->set(rscDialogMessages::opponent_vs_rival_gone()); break;
    }
    dialog->start();
}

// The flag is set without a dialog too. Together with dialogClosed, which is then true, this lets
// the waiting states go on.
void seqVSCondSelect::askClose()
{
    closeAsked = true;
    if (cVeloMessageDialog* dialog = vsDialog())
        dialog->end();
}

bool seqVSCondSelect::dialogClosed() const
{
    const cVeloMessageDialog* dialog = vsDialog();
    return !dialog || dialog->isEnd();
}

void seqVSCondSelect::showLimit(bool shown)
{
    if (!timeLeft)
        return;
    timeLeft->active = shown ? 1 : 0;
    timeLeft->visible = shown ? 1 : 0;
}

void seqVSCondSelect::limitSeconds()
{
    const int32_t left = deadline - vsNow();
    // Whole seconds, rounded down and never negative: 1999 ms left shows 1, 999 ms shows 0.
    if (timeLeft)
        timeLeft->shownSeconds = left > 0 ? left / 1000 : 0;
}

// Player and opponent are null until tickWaitInfo has fetched them, and the opponent stays null if
// the cast there fails.
void seqVSCondSelect::updateDriverProfile()
{
    if (cVeloMatchingSubPack* sub = csSubPack())
        sub->update(profilePage, player ? &player->data : nullptr, opponent ? &opponent->data : nullptr,
                    courseCode);
}

// Registers a listener for the paired cabinet's selection packets. Any failure is logged and
// leaves watcher null; takeSelection then returns nothing and the silence checks end the wait.
void seqVSCondSelect::createWatcher()
{
    // The old watcher must go first, as it would still hold the tag that the new one needs.
    dropWatcher();
    if (intake)
        return;
    cUDPClient* client = cUDPClient::_pInstance;
    const cGameSession* session = cGameSession::_pInstance;
    battle::sBattlePeer peer;
    if (!client || !battle::battlePeerFor(match(), client->getPeerHost(), session ? session->getSeat() : 0, &peer)) {
        nuvo::Platform::printf("[seqVSCondSelect] no paired cabinet to hear: its choices cannot arrive\n");
        return;
    }
    watcher = new battle::cCourseSelectWatcher(peer);
    if (!client->addWatcher(watcher)) {
        nuvo::Platform::printf("[seqVSCondSelect] the course selection tag is taken: no packets\n");
        // A refused watcher was not registered, so it is deleted here and not through dropWatcher.
        delete watcher;
        watcher = nullptr;
    }
}

// May be called at any time and repeatedly, since a null watcher returns at once. Several states
// call it as soon as they stop listening, and the destructor calls it again.
void seqVSCondSelect::dropWatcher()
{
    if (!watcher)
        return;
    // Unregistered before the delete below, so the client is not left with a pointer to a dead
    // watcher.
    if (cUDPClient* client = cUDPClient::_pInstance)
        client->removeWatcher(watcher);
    const battle::sIntakeCounts& counts = watcher->counts;
    if (counts.droppedHeader.load() != 0 || counts.droppedBody.load() != 0)
        nuvo::Platform::printf("[seqVSCondSelect] course selection packets: %u offered, %u refused by "
                               "sender, %u by content\n", counts.offered.load(), counts.droppedHeader.load(),
                               counts.droppedBody.load());
    delete watcher;
    watcher = nullptr;
}

// Gives one packet per call and false when none is left. Callers loop until false, so the newest
// packet wins and no backlog builds up.
bool seqVSCondSelect::takeSelection(battle::sCourseSelection* out)
{
    if (intake)
        return intake(out);
    return watcher && watcher->takeSelection(match(), offer, out);
}

// Sends this cabinet's view of the selection. The chooser packs its lists afresh each time, while
// the waiter sends back the course code it last took over, along with its own phase and brake
// vote.
void seqVSCondSelect::sendSelection()
{
    if (isChooser())
        courseCode = rebuildChoice();
    battle::sCourseSelection s;
    s.frameTime = uint32_t(vsNow());
    s.choice = courseCode;
    s.phase = phase;
    s.boost = ownBoost;
    // -1 stands for no music selection.
    s.music = bgmSelect ? int32_t(bgmSelect->getBGMIndex()) : -1;
    ++sentPackets;
    if (outlet) {
        outlet(s);
        return;
    }
    cUDPClient* client = cUDPClient::_pInstance;
    if (!client)
        return;
    uint8_t bytes[battle::kCOURSE_SELECT_BUFFER];
    battle::writeCourseSelection(s, bytes);
    // The buffer has its own size constant; the number of bytes sent is kCOURSE_SELECT_BYTES.
    battle::sendBattlePacket(bytes, battle::kCOURSE_SELECT_BYTES, match(), client, client->getPeerHost());
}

// Runs before the state's handler in every tick. False means the state has just been left or ended
// and its handler must not run in this tick.
bool seqVSCondSelect::preamble()
{
    if (state == STATE_END) {
        kill();
        return false;
    }
    cMatchInterface* m = match();
    const int32_t progress = m ? m->getProgress() : 0;
    // Only these two progress values move matchStep; any other leaves it as it was. While the
    // progress stays at one of them the step is written again each tick, also over a value that a
    // handler has set.
    if (progress == kPROGRESS_PEER_READY)
        matchStep = MATCH_PEER_READY;
    else if (progress == kPROGRESS_COURSE_AGREED)
        matchStep = MATCH_COURSE_AGREED;
    if (state != STATE_RIVAL_LEFT && m && m->getResult() == kRESULT_ENDED)
        lose("the in-shop match server ended the match", 0);
    if (state != STATE_RIVAL_LEFT && opponentLost) {
        // dialogOpen marks the information dialog, which has no other way to close once the
        // opponent is lost. The closing takes several ticks, and the state's handler keeps running
        // until the dialog is gone.
        if (dialogOpen) {
            dialogOpen = false;
            askClose();
        }
        // The notice about the lost opponent uses the same dialog, so the change of state waits
        // until the earlier message is closed.
        if (dialogClosed()) {
            deadline = vsNow() + kLOST_MS;
            changeState(STATE_RIVAL_LEFT);
            return false;
        }
    }
    return true;
}

// Only marks and logs the loss; preamble makes the change of state later. The first reason is
// kept, and later calls return without a log line, so callers may repeat the call every tick.
void seqVSCondSelect::lose(const char* why, int32_t ms)
{
    if (opponentLost)
        return;
    opponentLost = true;
    // On the host clock, comparable with the paired cabinet's log when both run on one machine.
    nuvo::Platform::printf("[seqVSCondSelect] %s (%d ms) in state %d at host %u ms, the longest "
                           "frame of the state %d ms: the opponent counts as lost\n",
                           why, int(ms), int(state), unsigned(cTimer::_nFrameHost),
                           int(longestFrame));
}

void seqVSCondSelect::onTick(void*)
{
    const int32_t frameStart = vsNow();
    // A negative loggedState means no tick has run yet, so there is no earlier frame to measure
    // from.
    if (loggedState >= 0)
        longestFrame = std::max(longestFrame, frameStart - lastFrame);
    lastFrame = frameStart;
    // Comes after the measurement above, so the frame that led to the change still counts for the
    // old state. The maximum then starts again for the new one.
    if (state != loggedState) {
        if (loggedState >= 0)
            nuvo::Platform::printf("[seqVSCondSelect] state %d to %d at host %u ms, the longest "
                                   "frame of state %d %d ms\n", int(loggedState), int(state),
                                   unsigned(cTimer::_nFrameHost), int(loggedState),
                                   int(longestFrame));
        loggedState = state;
        longestFrame = 0;
    }
    if (preamble())
        tickState();
    ++stateCount;
    // Runs after the state's handler, so the screen shows the course code of this tick. It is left
    // out while the resources are still loading.
    if (state != STATE_LOAD && courseSelect)
        courseSelect->update(courseCode);
}

void seqVSCondSelect::tickState()
{
    switch (state) {
    case STATE_LOAD: tickLoad(); break;
    case STATE_WAIT_INFO: tickWaitInfo(); break;
    case STATE_PROFILE: tickProfile(); break;
    case STATE_COURSE:
    case STATE_DIRECTION:
    case STATE_WEATHER:
    case STATE_TIME:
        // Handler first, then the packet, so that a choice made in this tick goes out in the same
        // tick.
        tickChoice();
        sendSelection();
        break;
    case STATE_CHOOSER_FIXED:
        tickChooserFixed();
        sendSelection();
        break;
    case STATE_CHOOSER_BOOST:
        tickChooserBoost();
        sendSelection();
        break;
    case STATE_WAIT_COURSE: tickWaitCourse(); break;
    case STATE_WAITER_FIXED:
        tickWaiterFixed();
        sendSelection();
        break;
    case STATE_WAITER_BOOST:
        // Here the packet goes first, so it carries the brake vote read in the previous tick, or
        // the initial true on the first one.
        sendSelection();
        tickWaiterBoost();
        break;
    case STATE_BOOST_DECIDED:
        tickBoostDecided();
        // The waiter may still be in its boost state, where missing packets count as a lost
        // opponent. The chooser therefore keeps sending after its own decision, while the waiter
        // can stop.
        if (isChooser())
            sendSelection();
        break;
    case STATE_FADE:
        tickFade();
        if (isChooser())
            sendSelection();
        break;
    case STATE_BUILD: tickBuild(); break;
    case STATE_WAIT_MODELS: tickWaitModels(); break;
    case STATE_RIVAL_LEFT: tickRivalLeft(); break;
    default: break;
    }
}

// Drives the load one step per tick, and only then asks for the opponent's information and opens
// the dialog for that wait.
void seqVSCondSelect::tickLoad()
{
    if (courseSelect && !courseSelect->isCompletedLoad()) {
        courseSelect->updateLoadResource();
        return;
    }
    if (courseSelect)
        courseSelect->createEffect();
    changeState(STATE_WAIT_INFO);
    if (cMatchInterface* m = match())
        m->requestOpponentInfo();
    // Shortest time the information dialog stays up, even if the opponent's data is there at once.
    // opponentDeadline below is the longest wait for that data.
    deadline = vsNow() + kINFO_DIALOG_MS;
    courseCode = battle::kNO_CHOICE;
    if (cVeloEntryPack* entry = csEntry())
        entry->setHeadLineName(kHEADLINE_WAIT, false);
    cVeloPackManager* packs = cVeloPackManager::get();
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack())
            entry->initialize();
    }
    show(MSG_INFO);
    // Tells preamble that this dialog has to be closed if the opponent is lost.
    dialogOpen = true;
    opponentDeadline = vsNow() + kINFO_WAIT_MS;
}

// Goes through three steps, written here from last to first. Once the dialog has had its minimum
// time and the information is there, the players are fetched and the ready message is sent. When
// the peer is ready too, the dialog is asked to close. When it has closed, the two roles part: the
// chooser goes to the profile, the waiter to the wait for the course.
void seqVSCondSelect::tickWaitInfo()
{
    if (vsPast(opponentDeadline))
        lose("the opponent's information did not come", kINFO_WAIT_MS);
    // Must stay ahead of the handshake below. preamble can set MATCH_PEER_READY again while the
    // dialog closes, and without this branch the sound would play a second time.
    if (vsPast(deadline) && closeAsked) {
        if (!dialogClosed())
            return;
        dialogOpen = false;
        closeAsked = false;
        if (cVeloEntryPack* entry = csEntry()) {
            entry->setHeadLineName(kHEADLINE_MATCHED, false);
            entry->startMatching();
        }
        if (cVeloMatchingSubPack* sub = csSubPack())
            sub->startDriverProfile(profileCaption(), isChooser());
        // Created once per match for both roles, before either of them reaches a state that
        // listens.
        createWatcher();
        if (isChooser()) {
            if (courseSelect)
                courseSelect->startYouSelectCrs();
            phase = battle::PHASE_CHOOSING;
            deadline = vsNow() + kPROFILE_MS;
            warning.restart();
            showLimit(true);
            changeState(STATE_PROFILE);
        } else {
            if (cVeloMatchingSubPack* sub = csSubPack())
                sub->startWaitCrsSelection();
            // The waiter has nothing to decide yet, so it sees no countdown until the boost vote.
            showLimit(false);
            changeState(STATE_WAIT_COURSE);
            phase = battle::PHASE_WAITER;
        }
        return;
    }
    cMatchInterface* m = match();
    if (!vsPast(deadline) || !m || m->getProgress() < kPROGRESS_INFO)
        return;
    // Entered once, because matchStep leaves MATCH_NONE at the end of the branch.
    if (matchStep == MATCH_NONE) {
        cGameSession* session = cGameSession::_pInstance;
        player = session ? session->getPlayer() : nullptr;
        // The session's opponent need not be a cPlayer; the cast then gives null and the profile
        // goes without its data.
        opponent = session ? dynamic_cast<cPlayer*>(session->getOpponent()) : nullptr;
        if (opponent) {
            opponent->data.setupAvatar();
            cGarage& garage = opponent->data.garage;
            // Selects the first car of the received garage, or -1 when the garage is empty.
            garage.currentCar = int16_t(garage.carCount > 0 ? 0 : -1);
            opponent->createUserTeamSticker();
            opponent->createAvatar();
        }
        m->sendCourseSelectReady();
        matchStep = MATCH_READY_SENT;
    } else if (matchStep == MATCH_PEER_READY) {
        matchStep = MATCH_SELECTING;
        seq_common::playEffect("SE:KETTEI_NORM");
        askClose();
    }
}

// Shown to the chooser only. It stays until START is pressed or the time is up, then builds the
// course list and opens the course choice.
void seqVSCondSelect::tickProfile()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_PROFILE);
    const uint32_t keys = seq_common::pressedKeys();
    if (!vsPast(deadline) && (keys & cUi::KEY_START) == 0) {
        if (warning.tick(deadline - vsNow()))
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        // Steps through the profile pages and returns to page 0 after the last one.
        if (keys & cUi::KEY_VIEW_CHANGE)
            profilePage = (profilePage + 1) % kPROFILE_PAGES;
        updateDriverProfile();
        limitSeconds();
        return;
    }
    if (cVeloMatchingSubPack* sub = csSubPack())
        sub->endDriverProfile();
    if (cVeloEntryPack* entry = csEntry())
        entry->endMatching();
    delete courseList;
    courseList = new VSCourseSelecter;
    long items = 0;
    if (const cCourseDB* courses = cCourseDB::_pInstance) {
        // Stops after 256 listed courses, however many records there are.
        for (size_t i = 0; i < courses->records.size() && items < 256; ++i) {
            const cCourseData& record = courses->records[i];
            if (record.courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
                continue;
            // A course whose first model file name is empty is listed but disabled.
            // selectFirstEnable below therefore puts the cursor on the first one that can be
            // played.
            courseList->addItem(record.name, nullptr, record.modelSets[0].files[0][0] != '\0');
            // Keeps the record index for each list position, since hidden records make the two
            // differ. With record 1 hidden, record 2 lands at position 1, and courseRecord[1] is
            // 2.
            courseRecord[items++] = int32_t(i);
        }
    }
    courseList->selectFirstEnable();
    deadline = vsNow() + kCOURSE_MS;
    warning.restart();
    changeState(STATE_COURSE);
    seq_common::playEffect("SE:KETTEI_NORM");
    if (timeLeft)
        timeLeft->shownSeconds = 0;
}

// Null outside the four choice states, which makes tickChoice ignore the cursor keys.
tSelecter<char*>* seqVSCondSelect::currentList() const
{
    switch (state) {
    case STATE_COURSE: return courseList;
    case STATE_DIRECTION: return dirList;
    case STATE_WEATHER: return weatherList;
    case STATE_TIME: return timeList;
    default: return nullptr;
    }
}

// Serves all four choices. A tick either moves the cursor, decides, or sounds the warning for the
// time running out, in that order of precedence.
void seqVSCondSelect::tickChoice()
{
    const int32_t now = vsNow();
    if (stateCount == 0) {
        seq_common::setLamps(kLAMP_CHOICE);
        if (state == STATE_COURSE) {
            if (cVeloEntryPack* entry = csEntry())
                entry->setHeadLineName(kHEADLINE_COURSE, false);
            showLimit(true);
            if (cVeloEntryPack* entry = csEntry())
                entry->startCourseSelect();
            if (courseSelect)
                courseSelect->start();
            if (bgmSelect)
                bgmSelect->start(0);
            // Holds back the decision for a moment after the course list opens, so a START press
            // that closed the profile does not pick a course as well.
            inputLock = now + kDECIDE_LOCK_MS;
        }
    }
    limitSeconds();
    if (state == STATE_COURSE && courseSelect)
        courseSelect->endYouSelectCrs();
    const uint32_t keys = seq_common::pressedKeys();
    tSelecter<char*>* list = currentList();
    // The cursor stops moving once the time is up, so the expired deadline decides on the entry
    // last shown. Up wins when both keys arrive together.
    if (!vsPast(deadline) && list && (keys & (cUi::KEY_UP | cUi::KEY_DOWN))) {
        if (keys & cUi::KEY_UP)
            list->prev();
        else
            list->next();
        seq_common::playEffect("SE:CURSOR_MOVE");
        const cCourseDB* courses = cCourseDB::_pInstance;
        // The record of the chosen course, whichever list is being moved, because the music
        // depends on it in the time choice as well.
        const cCourseData* record =
            courses && courseList && courseList->getSize() > 0 ? courses->get(courseRecord[courseList->getCursor()]) : nullptr;
        if (state == STATE_COURSE) {
            // Moving the cursor lifts the opening lock: vsPast(now) turns true one millisecond
            // later.
            inputLock = now;
            if (bgmSelect && record)
                bgmSelect->changePreset(record->songForDay);
        } else if (state == STATE_TIME && bgmSelect && record) {
            // The time list holds day at position 0 and night at 1, and each has its own song.
            bgmSelect->changePreset(list->getCursor() == 0 ? record->songForDay : record->songForNight);
        }
        return;
    }
    const bool decide = (keys & (cUi::KEY_START | cUi::KEY_GAS)) || vsPast(deadline);
    // The lock applies to the course choice only, and it holds back an expired deadline as well as
    // a key.
    if (decide && (state != STATE_COURSE || vsPast(inputLock))) {
        decideChoice();
        return;
    }
    if (warning.tick(deadline - now))
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

// Takes the cursor position of the current list as decided and builds the next list. Nothing is
// stored separately: rebuildChoice reads the cursors, so the earlier lists must stay alive.
void seqVSCondSelect::decideChoice()
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record =
        courses && courseList && courseList->getSize() > 0 ? courses->get(courseRecord[courseList->getCursor()]) : nullptr;
    seq_common::playEffect("SE:KETTEI_NORM");
    switch (state) {
    case STATE_COURSE:
        delete dirList;
        dirList = new VSCourseDirSelecter;
        // The position in the list is the direction value in the packed choice: the first name
        // gives 0, the second 1. Both are added even without a record, so the value stays in
        // range.
        dirList->addItem(record ? record->dirNames[0] : "", nullptr, true);
        dirList->addItem(record ? record->dirNames[1] : "", nullptr, true);
        changeState(STATE_DIRECTION);
        if (cVeloEntryPack* entry = csEntry())
            entry->startRoute();
        if (courseSelect)
            courseSelect->startRoute();
        break;
    case STATE_DIRECTION:
        delete weatherList;
        weatherList = new VSWeatherSelecter;
        // The order sets the packed value, dry 0 and rain 1; the same holds for day 0 and night 1
        // below.
        weatherList->addItem("dry", nullptr, true);
        weatherList->addItem("rain", nullptr, true);
        changeState(STATE_WEATHER);
        if (cVeloEntryPack* entry = csEntry())
            entry->startWeather();
        if (courseSelect)
            courseSelect->startWeather();
        break;
    case STATE_WEATHER:
        delete timeList;
        timeList = new VSTimeSelecter;
        timeList->addItem("day", nullptr, true);
        timeList->addItem("night", nullptr, true);
        changeState(STATE_TIME);
        if (cVeloEntryPack* entry = csEntry())
            entry->startTime();
        if (courseSelect)
            courseSelect->startTime();
        break;
    default: // the time
        // This phase goes out with the next packet and is what takes the waiter out of its wait
        // for the course.
        phase = battle::PHASE_COURSE_DECIDED;
        deadline = vsNow() + kFIXED_MS;
        changeState(STATE_CHOOSER_FIXED);
        // Returns past the common deadline below, which would replace the kFIXED_MS just set with
        // kSTEP_MS.
        return;
    }
    deadline = vsNow() + kSTEP_MS;
    warning.restart();
}

// Shows the course-fixed message for its time, then opens the boost vote. The packets sent
// meanwhile repeat the decided phase, so the waiter can miss some of them and still learn of it.
void seqVSCondSelect::tickChooserFixed()
{
    if (stateCount == 0) {
        seq_common::lampsOff();
        show(MSG_FIXED);
    }
    if (!vsPast(deadline))
        return;
    changeState(STATE_CHOOSER_BOOST);
    deadline = vsNow() + kBOOST_MS;
    if (cVeloEntryPack* entry = csEntry())
        entry->endCourseSelect();
    if (courseSelect) {
        courseSelect->end();
        // courseCode is up to date here, because sendSelection has packed it again in each tick of
        // the choice.
        courseSelect->startBoost(courseCode, player, opponent);
    }
    askClose();
}

// Collects both brake votes until the deadline and then sends course and boost to the match
// interface. The chooser's clock ends the vote; the waiter follows when the course is agreed.
void seqVSCondSelect::tickChooserBoost()
{
    const int32_t now = vsNow();
    if (stateCount == 0) {
        if (cVeloEntryPack* entry = csEntry())
            entry->setHeadLineName(kHEADLINE_WAIT, false);
        // The silence is measured from the start of this state, because the chooser took no
        // packets while it was choosing.
        lastPacket = now;
        if (bgmSelect)
            bgmSelect->setDecided(cVeloBGMSelect::MODE_PLAIN, 0);
    }
    battle::sCourseSelection s;
    while (takeSelection(&s)) {
        opponentBoost = s.boost;
        lastPacket = now;
    }
    if (battle::peerSilent(battle::LISTEN_CHOOSER_BOOST, now, lastPacket))
        lose("no course selection packet", now - lastPacket);
    const cUi* ui = cUi::pInstance;
    // Holding the brake to kBRAKE_VOTE or beyond votes against boost. Without cabinet controls the
    // vote is for it.
    ownBoost = !ui || ui->getBrake() < kBRAKE_VOTE;
    if (courseSelect)
        courseSelect->updateBoost(ownBoost, opponentBoost, false);
    limitSeconds();
    if (!vsPast(deadline))
        return;
    cMatchInterface* m = match();
    // Off only when both hold the brake.
    if (m) {
        m->sendCourseNumber(courseCode, ownBoost || opponentBoost);
        // From here the number held by the match interface counts, not the local one.
        courseCode = m->getCourseNumber();
    }
    phase = battle::PHASE_SENT_TO_SERVER;
    // The vote is closed and no more packets are read, but the chooser goes on sending with the
    // new phase.
    dropWatcher();
    showLimit(false);
    seq_common::playEffect("SE:KETTEI_NORM");
    deadline = now + kDECIDED_MS;
    changeState(STATE_BOOST_DECIDED);
}

// Follows the chooser's packets for as long as it takes to choose. There is no deadline of its
// own: the state ends when the chooser reports a decided course or falls silent.
void seqVSCondSelect::tickWaitCourse()
{
    const int32_t now = vsNow();
    if (stateCount == 0) {
        seq_common::setLamps(kLAMP_PROFILE);
        lastPacket = now;
    }
    battle::sCourseSelection s;
    while (takeSelection(&s)) {
        courseCode = s.choice;
        // Kept in a member, so the phase of the last packet still counts in ticks without one.
        reportedPhase = s.phase;
        receivedBgm = s.music;
        lastPacket = now;
    }
    if (battle::peerSilent(battle::LISTEN_WAIT_COURSE, now, lastPacket))
        lose("no course selection packet", now - lastPacket);
    if (seq_common::pressedKeys() & cUi::KEY_VIEW_CHANGE)
        profilePage = (profilePage + 1) % kPROFILE_PAGES;
    updateDriverProfile();
    if (reportedPhase == battle::PHASE_COURSE_DECIDED) {
        deadline = now + kFIXED_MS;
        changeState(STATE_WAITER_FIXED);
    }
}

// The waiter's counterpart of tickChooserFixed. It reads no packets here; tickWaiterBoost starts
// the silence count anew.
void seqVSCondSelect::tickWaiterFixed()
{
    if (stateCount == 0) {
        seq_common::lampsOff();
        show(MSG_FIXED);
    }
    if (!vsPast(deadline))
        return;
    // The first countdown the waiter gets to see, now that it has a vote of its own.
    showLimit(true);
    deadline = vsNow() + kBOOST_MS;
    changeState(STATE_WAITER_BOOST);
    // The waiter still has its profile and waiting text on screen, and both must go before the
    // boost screen starts.
    if (cVeloMatchingSubPack* sub = csSubPack()) {
        sub->endDriverProfile();
        sub->endWaitCrsSelection();
        if (cVeloEntryPack* entry = csEntry())
            entry->endMatching();
    }
    if (courseSelect)
        courseSelect->startBoost(courseCode, player, opponent);
    askClose();
}

// Votes like the chooser but does not close the vote itself. The countdown may stand at 0 while
// the state waits for the match to report the course as agreed.
void seqVSCondSelect::tickWaiterBoost()
{
    const int32_t now = vsNow();
    if (stateCount == 0) {
        if (cVeloEntryPack* entry = csEntry())
            entry->setHeadLineName(kHEADLINE_WAIT, false);
        lastPacket = now;
        // Shows the music from the chooser's last packet, or -1 if none came.
        if (bgmSelect)
            bgmSelect->setDecided(cVeloBGMSelect::MODE_DECIDED, receivedBgm);
    }
    battle::sCourseSelection s;
    while (takeSelection(&s)) {
        // The chooser's packets after it sent the course to the server change nothing.
        if (battle::takesChoice(battle::LISTEN_WAITER_BOOST, s)) {
            courseCode = s.choice;
            opponentBoost = s.boost;
        }
        // Each packet taken shows that the chooser is still there, even if its choice was not
        // used.
        lastPacket = now;
    }
    if (battle::peerSilent(battle::LISTEN_WAITER_BOOST, now, lastPacket))
        lose("no course selection packet", now - lastPacket);
    const cUi* ui = cUi::pInstance;
    ownBoost = !ui || ui->getBrake() < kBRAKE_VOTE;
    if (courseSelect)
        courseSelect->updateBoost(ownBoost, opponentBoost, false);
    limitSeconds();
    if (matchStep != MATCH_COURSE_AGREED)
        return;
    dropWatcher();
    showLimit(false);
    seq_common::playEffect("SE:KETTEI_NORM");
    deadline = now + kDECIDED_MS;
    changeState(STATE_BOOST_DECIDED);
}

// Shows the outcome for kDECIDED_MS. The boost value comes from the match interface and not from
// the votes counted here, and it is false when there is no match.
void seqVSCondSelect::tickBoostDecided()
{
    cMatchInterface* m = match();
    const bool boost = m && m->isBoostEnable();
    if (stateCount == 0) {
        if (cGameSession* session = cGameSession::_pInstance)
            session->setBoostEnable(boost);
        if (courseSelect)
            courseSelect->startDecidedEffect(boost);
    }
    if (courseSelect)
        courseSelect->updateBoost(boost, boost, true);
    if (!vsPast(deadline))
        return;
    changeState(STATE_FADE);
    if (courseSelect)
        courseSelect->endBoost();
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->FadeOut(kFADE_FRAMES);
    askClose();
    if (bgmSelect)
        bgmSelect->fadeOut();
}

// Takes at least two ticks: one puts up the loading screen, and the next changes to the build, so
// the screen is started before the race is put together.
void seqVSCondSelect::tickFade()
{
    if (loadingStarted) {
        changeState(STATE_BUILD);
        return;
    }
    cVeloManager* layouts = cVeloManager::get();
    // The chooser can get here before the match has confirmed the course, and must not build until
    // it has. The waiter already had that confirmation when it left the boost vote.
    if ((layouts && !layouts->isFadeFinish()) || matchStep != MATCH_COURSE_AGREED)
        return;
    if (bgmSelect)
        bgmSelect->stop();
    if (cVeloEntryPack* entry = csEntry())
        entry->endMatching();
    if (cVeloPackManager* packs = cVeloPackManager::get())
        packs->destroyCurrent();
    if (layouts)
        layouts->startLoadingScreen(false);
    loadingStarted = true;
}

// Builds the race from what the match holds: clock, course and the two cars. The race itself was
// created by the parent before this sequence started.
void seqVSCondSelect::tickBuild()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    cMatchInterface* m = match();
    if (!race || !m) {
        // Sets the flag directly, as the line above has already logged the reason. preamble moves
        // on to the lost state from there.
        nuvo::Platform::printf("[seqVSCondSelect] no race or no match to build: the opponent counts as lost\n");
        opponentLost = true;
        return;
    }
    // The clock origin comes from the match's time offset, so that the race runs on the time
    // shared with the paired cabinet.
    race->setClock(race->getStartTime(), battle::raceClockOrigin(m->getSyncTimeOffset()));
    courseCode = m->getCourseNumber();
    race->createCourse(courseCode, true);
    const int32_t own = session->getPlayerActorIndex() == 1 ? 1 : 0;
    // The two actor places are 0 and 1, and the opponent gets the one left over: own 1 gives (1 +
    // 1) % 2 = 0, own 0 gives 1.
    const int32_t other = (own + 1) % 2;
    cCharacter* rival = session->getOpponent();
    // The own car gets the sender towards the rival, and the rival's place gets the network car.
    // Without a rival that car is given the id -1.
    race->addActor(own, new cActor(session->getPlayerCharacter(), new cNetTolvaCarSender(rival)));
    race->addActor(other, new cActor(rival, new cNetworkCar(rival ? uint32_t(other) : uint32_t(-1))));
    race->initCarProgram();
    modelDeadline = vsNow() + kMODEL_WAIT_MS;
    changeState(STATE_WAIT_MODELS);
}

// Polls the course model first and then each car, and returns at the first one that is not ready.
// A missing model is not waited for. Running past modelDeadline counts as a lost opponent.
void seqVSCondSelect::tickWaitModels()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    if (!race || vsPast(modelDeadline)) {
        nuvo::Platform::printf("[seqVSCondSelect] the race's models did not load within %d ms: the "
                               "opponent counts as lost\n", kMODEL_WAIT_MS);
        opponentLost = true;
        return;
    }
    cCourse* course = race->getCourse();
    cCourseModel* model = course ? course->getModel() : nullptr;
    if (model && !model->createPolling())
        return;
    for (long i = 0; i < race->getActorCount(); ++i) {
        const cActor* actor = race->getActor(i);
        cCarModel* carModel = actor ? actor->carModel : nullptr;
        if (!carModel)
            continue;
        // The model is updated by hand here, ahead of the two questions about its loading and its
        // open commands.
        carModel->update(nullptr);
        if (!carModel->isCompletedLoading() || carModel->getUnprocessedCommandNumber() != 0)
            return;
    }
    // Combining needs the finished models, so both calls come after the loop has passed every car.
    race->combineTexture();
    race->combineCarObject();
    finish(EXIT_READY);
}

// Shows the notice until the deadline set by preamble, asks it to close, waits for that, and only
// then leaves the match and ends. show clears closeAsked on entry, so an earlier request to close
// does not cut the notice short.
void seqVSCondSelect::tickRivalLeft()
{
    if (stateCount == 0)
        show(MSG_GONE);
    if (!closeAsked) {
        if (vsPast(deadline))
            askClose();
        return;
    }
    if (!dialogClosed())
        return;
    dialogOpen = false;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    if (cMatchInterface* m = match())
        m->leave();
    if (cStoreMonitor* monitor = cStoreMonitor::_pInstance)
        monitor->setEnableStoreMatchMode(false);
    // Each role closes the screen parts that belong to it: the chooser its course selection, the
    // waiter its profile and waiting text.
    if (isChooser()) {
        if (cVeloEntryPack* entry = csEntry())
            entry->endCourseSelect();
    } else if (cVeloMatchingSubPack* sub = csSubPack()) {
        sub->endDriverProfile();
        sub->endWaitCrsSelection();
    }
    dropWatcher();
    finish(EXIT_OPPONENT_LOST);
}

void seqVSCondSelect::onDraw(void*)
{
    // Relies on the four choice states having consecutive numbers, from STATE_COURSE to
    // STATE_TIME.
    if (state < STATE_COURSE || state > STATE_TIME)
        return;
    if (bgmSelect)
        bgmSelect->tick(seq_common::pressedKeys());
    if (state == STATE_COURSE) {
        // The course choice draws the upper half of the guide texture, v from 0 to 0.5, across the
        // full width.
        guide.draw(kGUIDE_X, kGUIDE_Y, kGUIDE_W, kGUIDE_H, 0.0f, 0.0f, 1.0f, 0.5f);
        return;
    }
    // The later choices put the guide together from two pieces: the left part from the upper half
    // of the texture, the rest from the lower half. Both meet at kGUIDE_SPLIT_U, so that value and
    // kGUIDE_LEFT_W belong together.
    guide.draw(kGUIDE_X, kGUIDE_Y, kGUIDE_LEFT_W, kGUIDE_H, 0.0f, 0.0f, kGUIDE_SPLIT_U, 0.5f);
    guide.draw(kGUIDE_X + kGUIDE_LEFT_W, kGUIDE_Y, kGUIDE_W - kGUIDE_LEFT_W, kGUIDE_H, kGUIDE_SPLIT_U,
               0.5f, 1.0f, 1.0f);
}

void seqVSCondSelect::onExit(void*)
{
    seq_common::lampsOff();
    if (timeLeft) {
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    guide.release();
    dropWatcher();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    const cGameSession* session = cGameSession::_pInstance;
    // Hands the selected music to the race, and must come before bgmSelect is deleted below. The
    // race gets -1 if there is no selection.
    if (cRace* race = session ? session->getRace() : nullptr)
        race->setMusicIndex(bgmSelect ? int32_t(bgmSelect->getBGMIndex()) : -1);
    delete bgmSelect;
    bgmSelect = nullptr;
    delete courseList;
    delete dirList;
    delete weatherList;
    delete timeList;
    // Set to null because the destructor deletes the same members again.
    courseList = nullptr;
    dirList = nullptr;
    weatherList = nullptr;
    timeList = nullptr;
    if (courseSelect) {
        courseSelect->destroy();
        delete courseSelect;
        courseSelect = nullptr;
    }
}
