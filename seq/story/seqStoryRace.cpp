/*
 * Steps the race held by the session through start presentation, standing start, driving and
 * outcome: onTick calls one handler per state and then ticks the race itself. The handlers read
 * the race's state and clock, set endTime for the next wait and change state; the waiting ones
 * return until the race clock has passed endTime. The camera slots, viewCount and startAura are
 * shared by the handlers, the view code and onExit. tickInitialize has to come before any view
 * change because it creates the cameras, and onExit takes cameras, aura and pack down again.
 */
#include "seq/story/seqStoryRace.h"

#include <cstdio>
#include <cstring>

#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/cRival.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "seq/common/ModeScreen.h"
#include "seq/common/RaceStart.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryMode.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

cCameraChannel* raceChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

cGameConfig* raceConfig()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getGameConfig() : nullptr;
}

// A negative index, or no race, falls back to 0, so the result can go straight to getActor.
// Callers find the other actor as 1 minus this value, which holds only for a race of two: player 0
// gives rival 1, player 1 gives rival 0.
int32_t playerIndexOf(const cRace* race)
{
    return race && race->getPlayerIndex() >= 0 ? race->getPlayerIndex() : 0;
}

} // namespace

void seqStoryRace::makeName()
{
    setName("StoryRace");
}

int32_t seqStoryRace::raceClock() const
{
    return race ? race->getActorClock() : 0;
}

// Looked up on every call instead of being kept, since the pack manager owns the pack and onExit
// destroys it. The cast yields null when the current pack is of another type, so each caller tests
// the result.
cVeloGamePack* seqStoryRace::pack() const
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? dynamic_cast<cVeloGamePack*>(packs->getCurrent(cVeloPackManager::AP_GAME))
                 : nullptr;
}

// Rank counts from 0, so anything but rank 0 is a loss. A missing race or actor is a loss too,
// which keeps a win from being recorded without a player to show for it.
bool seqStoryRace::playerLost() const
{
    const cActor* player = race ? race->getActor(playerIndexOf(race)) : nullptr;
    return !player || player->rank != 0;
}

// The cast on the actor's character fails when that driver is not a cRival; the session's opponent
// is then tried with the same test. Null remains possible, and both rivalKey and fillStart handle
// it.
const cRival* seqStoryRace::rival() const
{
    const cActor* other = race ? race->getActor(1 - playerIndexOf(race)) : nullptr;
    if (const auto* driver = other ? dynamic_cast<const cRival*>(other->character) : nullptr)
        return driver;
    const cGameSession* session = cGameSession::_pInstance;
    return session ? dynamic_cast<const cRival*>(session->getOpponent()) : nullptr;
}

const char* seqStoryRace::rivalKey() const
{
    const cRival* opponent = rival();
    return opponent ? opponent->data.sectionName : "";
}

// The outcome is kept in recorded even when the session has no player record. The log reads the
// result back after setResult, so it shows what the record now holds, or -1 without a record.
void seqStoryRace::record(bool won)
{
    recorded = won ? 1 : 0;
    cPlayerData* player = seqStoryMode::playerRecord();
    if (player)
        player->rivalBattle.setResult(rivalKey(), won);
    nuvo::Platform::printf("[seqStoryRace] %s against %s, result %ld\n",
                           won                                                        ? "won"
                           : race && story_rules::raceAborted(race->getAbortReason()) ? "time up"
                                                                                      : "lost",
                           rivalKey(), player ? player->rivalBattle.getResult(rivalKey()) : -1L);
}

// The race is borrowed from the session: nothing here creates or deletes it. If there is none, the
// first onTick ends the screen with 0 before any state handler can touch the pointer.
void seqStoryRace::onCreate(void*)
{
    onboardSlot = chaseSlot = -1;
    viewCount = 0;
    endTime = 0;
    startAura = race_start::sStartAura{};
    const cGameSession* session = cGameSession::_pInstance;
    race = session ? session->getRace() : nullptr;
    race_sound::stopMusic();
    changeState(STATE_INITIALIZE);
}

void seqStoryRace::onTick(void*)
{
    if (!race) {
        result = 0;
        kill();
        return;
    }
    switch (state) {
    case STATE_INITIALIZE:
        tickInitialize();
        break;
    case STATE_BEFORE_START:
        tickBeforeStart();
        break;
    case STATE_STANDING:
        tickStanding();
        break;
    case STATE_RACE:
        tickRace();
        break;
    case STATE_ABORT:
        tickAbort();
        break;
    case STATE_GOAL:
        tickGoal();
        break;
    case STATE_RESULT_MUSIC:
        tickResultMusic();
        break;
    default:
        break;
    }
    // The race ticks after the handler, so a change of race state made in this tick is first seen
    // by the handlers in the next one.
    ++stateCount;
    race->tick();
}

void seqStoryRace::tickInitialize()
{
    if (cVeloPackManager* packs = cVeloPackManager::get())
        packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* game = pack();
    const char* key = rivalKey();
    const cRivalDB* db = cRivalDB::_pInstance;
    // Stays -1 when no record has the rival's key, and that value is passed on to setRival. With
    // duplicate keys the first record wins.
    int32_t rivalIndex = -1;
    for (size_t i = 0; db && i < db->records.size(); ++i)
        if (std::strcmp(db->records[i].sectionName, key) == 0) {
            rivalIndex = int32_t(i);
            break;
        }
    const cCourse* course = race->getCourse();
    const cCourseDB* courses = cCourseDB::_pInstance;
    const uint32_t code = course ? uint32_t(course->getCourseCode()) : 0;
    const cCourseData* courseRecord = courses ? courses->get(int32_t(code & 0xFFu)) : nullptr;
    if (game) {
        game->setRival(rivalIndex);
        game->initialize(2);
        // Sections are the gaps between checkpoints, so one fewer than the checkpoints; a lap
        // course repeats them on each lap. With 4 checkpoints and 2 laps this gives 3 * 2 = 6,
        // without laps 3. No course record gives 0.
        long sections = courseRecord ? courseRecord->checkpointCount - 1 : 0;
        if (courseRecord && courseRecord->courseType == cCourseData::kCOURSE_TYPE_LAPS)
            sections *= courseRecord->lapCount;
        game->initRace(sections);
    }
    cActor* player = race->getActor(playerIndexOf(race));
    if (cCameraChannel* channel = raceChannel()) {
        auto* chase = new cBackViewCamera;
        auto* onboard = new cOnboardCamera;
        if (player) {
            // Both cameras point into the player's actor instead of copying its state, so they
            // must not be used after the actor is gone. onExit removes them from the channel
            // before it calls race->exit().
            chase->target = &player->currentCarState;
            onboard->target = &player->currentCarState;
        }
        chase->collision = onboard->collision = course ? course->getCollision() : nullptr;
        chaseSlot = int32_t(channel->add(chase));
        // A negative slot means the channel did not take the camera, so it is still ours to
        // delete. The slot stays negative, and onChangeView and onExit then leave that camera
        // alone.
        if (chaseSlot < 0)
            delete chase;
        onboardSlot = int32_t(channel->add(onboard));
        if (onboardSlot < 0)
            delete onboard;
        if (chaseSlot >= 0)
            channel->setCurrent(chaseSlot);
    }
    // The offset puts the start far ahead of the present clock while the start presentation plays.
    // tickBeforeStart sets the clock again with the much shorter standing time once the start
    // camera is done.
    race->setClock(race->getStartTime(), raceClock() + kSTART_CAMERA_OFFSET);
    race->setState(cRace::RACE_STATE_READY);
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
    if (player && player->carModel)
        player->carModel->setEnableDrawBackMirrorModel(false);
    race->raceReady();
    race->setEnableUseSameSpecularMap(true);
    if (cSystem* machine = cSystem::_pInstance) {
        if (cBookKeeping* books = machine->getBookKeeping())
            books->incChooseCourseST(long(code & 0xFFu), long(race->getRivalCharaID() & 0xFF));
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }
    if (game) {
        const int32_t rivalActor = 1 - playerIndexOf(race);
        const cGameSession* session = cGameSession::_pInstance;
        // Remembers whether either car has an aura: the player's answer comes from the pack, the
        // rival's from the story rules. One playAura call then serves both, and startAura keeps
        // what fadeAura and stopAura need later.
        bool aura =
            game->setEnableDrawAura(playerIndexOf(race), session ? session->getPlayer() : nullptr);
        if (story_rules::isAuraRival(key)) {
            game->setAuraRank(rivalActor, cVeloGamePack::AURA_1);
            game->setEnableDrawAura(rivalActor, true);
            aura = true;
        } else {
            game->setEnableDrawAura(rivalActor, false);
        }
        if (aura)
            race_start::playAura(*race, startAura);
        if (game->rightBlock && session && session->getPlayer()) {
            cPlayer* driver = session->getPlayer();
            race_start::fillDriverBlock(*game->rightBlock, *driver, driver->getCurrentCar(),
                                        driver->data.driverClass.classNo);
        }
        // The computer rival has no driver class; its emblem stays the classless one.
        if (game->rightBlock && session && session->getOpponent())
            race_start::fillRivalBlock(*game->rightBlock, *session->getOpponent(), 0, "");
        game->onBeforeStart();
    }
    changeState(STATE_BEFORE_START);
}

void seqStoryRace::fillStart(cVeloStart& start) const
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayer* player = session ? session->getPlayer() : nullptr;
    if (player) {
        const cSystem* machine = cSystem::_pInstance;
        race_start::fillPlayerStart(start, player->data, machine && !machine->isEnglish());
    }
    const cRival* opponent = rival();
    if (!opponent)
        return;
    const cRivalData& entry = opponent->data;
    // One byte longer than the name field, because a full field carries no terminating zero. The
    // precision in the format stops the read at the field's end, and snprintf always terminates
    // the copy.
    char text[sizeof entry.name + 1] = {};
    // The rival table's texts may fill their fields; the copies end within them.
    std::snprintf(text, sizeof text, "%.*s", int(sizeof entry.name), entry.name);
    start.setRivalName(text);
    std::snprintf(text, sizeof text, "%.*s", int(sizeof entry.team), entry.team);
    start.setOlfText(201, text, false);
    start.setRivalAvatorVIRA(long(cRivalData::courseOf(entry.rivalId)),
                             long(cRivalData::positionOf(entry.rivalId)));
    // The buffer was refilled after the name was set, so it holds the team text here; moving this
    // call above the second snprintf would pass the name instead.
    start.setRivalStickerVIRA(text);
}

// Refills the start layout on every tick while the start camera runs. Without a pack there is no
// camera to wait for, and the standing start begins at once.
void seqStoryRace::tickBeforeStart()
{
    cVeloGamePack* game = pack();
    if (game && game->getVeloStart())
        fillStart(*game->getVeloStart());
    if (game && !game->isStartCameraDead())
        return;
    race->setClock(race->getStartTime(), raceClock() + kSTANDING_MS);
    const cGameConfig* config = raceConfig();
    if (game) {
        game->onDrawStanding(config && config->getDisplayMode() == 1);
        for (long i = 0; i < race->getActorCount(); ++i)
            game->setEnableDrawAura(i, false);
    }
    // The view saved in the game config is applied with no blend, so the standing start opens
    // directly on the chosen camera. Only later toggles blend.
    viewCount = config ? int32_t(config->getView()) : 0;
    onChangeView(viewCount, 0);
    changeState(STATE_STANDING);
}

// A press during a running blend is dropped, not queued, so the camera finishes one move before it
// can start another. viewCount just counts up; its lowest bit selects the view, so counts 1, 3 and
// 5 all mean the in-car camera.
void seqStoryRace::toggleView()
{
    const cCameraChannel* channel = raceChannel();
    if (!(seq_common::pressedKeys() & cUi::KEY_VIEW_CHANGE)
        || (channel && channel->isInterpolating()))
        return;
    ++viewCount;
    onChangeView(viewCount, kVIEW_BLEND_MS);
}

void seqStoryRace::tickStanding()
{
    cVeloGamePack* game = pack();
    const cGameSession* session = cGameSession::_pInstance;
    if (game && game->rightBlock && session && session->getPlayer())
        game->rightBlock->setDriverAvator(session->getPlayer()->data.avatarTexture);
    race_start::fadeAura(startAura);
    // Milliseconds left to the start, counted down from kSTANDING_MS. The lamps and the view
    // toggle come on at 2999 or less, one millisecond into the wait, and the race state follows at
    // 0 or below.
    const int32_t toStart = race->getTimeOffset() - raceClock();
    if (toStart <= kSTANDING_LAMPS_MS) {
        if (!standingLamps) {
            standingLamps = true;
            seq_common::setLamps(0, 0x40);
        }
        toggleView();
    }
    if (toStart <= 0)
        changeState(STATE_RACE);
}

void seqStoryRace::tickRace()
{
    const cGameConfig* config = raceConfig();
    const uint32_t pressed = seq_common::pressedKeys();
    const uint32_t held = seq_common::heldKeys();
    // True on the tick that completes the chord: one key newly pressed while the other is held, in
    // either order. Holding both does not trigger it again.
    const bool together = ((pressed & cUi::KEY_VIEW_CHANGE) && (held & cUi::KEY_START))
                          || ((pressed & cUi::KEY_START) && (held & cUi::KEY_VIEW_CHANGE));
    if (config && config->getRaceOption() && together && race->getState() == cRace::RACE_STATE_RACE)
        race->timeLimit().timeLeft = -1; // ends as a time-up
    const cGameSession* session = cGameSession::_pInstance;
    if (session && session->getOption() != cGameSession::GAME_OPTION_NONE)
        race->checkIncomingMatch();
    cVeloGamePack* game = pack();
    if (race->getState() == cRace::RACE_STATE_END) {
        // An incoming match and a time-up both reach the race's end state, so the session's flag
        // tells them apart. It picks the shorter wait and clears the HUD for a match, or shows
        // result 2 with its music for a time-up.
        if (session && session->isIncomingMatch()) {
            endTime = raceClock() + kINCOMING_END_MS;
            if (game)
                game->clear2D(race);
        } else {
            endTime = raceClock() + kTIME_UP_END_MS;
            if (game)
                game->onResult(2, race);
            seq_common::playMusic("SONG:TIME_UP");
        }
        changeState(STATE_ABORT);
        seq_common::lampsOff();
        return;
    }
    if (race->getState() == cRace::RACE_STATE_GOAL) {
        endTime = raceClock() + kGOAL_WAIT_MS;
        // Only a winner gets the finish display here; a loser sees nothing new until tickGoal
        // shows the result after the wait.
        if (!playerLost() && game)
            game->onFinish(race);
        changeState(STATE_GOAL);
        seq_common::lampsOff();
        return;
    }
    toggleView();
}

// The exit code is settled on entry and then decides the ending: -1 closes the opponent message
// and records nothing, 0 records a loss. The race is declared over only after the wait, so its
// last picture stays up until then.
void seqStoryRace::tickAbort()
{
    if (stateCount == 0) {
        const cGameSession* session = cGameSession::_pInstance;
        if (session && session->isIncomingMatch()) {
            if (cVeloManager* layouts = cVeloManager::get())
                if (cVeloMessageDialog* message = layouts->messageDialog) {
                    message->set(rscDialogMessages::found_opponent());
                    message->start();
                }
            seq_common::playEffect("SE:RIVAL_FOUND");
            result = -1;
        } else {
            result = 0;
        }
    }
    if (raceClock() - endTime <= 0)
        return;
    race->raceOver();
    if (result == -1) {
        if (cVeloManager* layouts = cVeloManager::get())
            if (cVeloMessageDialog* message = layouts->messageDialog)
                message->end();
    } else {
        record(false);
    }
    kill();
}

// Waits out the goal delay, then plays the music and shows result 0 for a win or 1 for a loss. The
// outcome itself is recorded later, in tickResultMusic.
void seqStoryRace::tickGoal()
{
    if (raceClock() - endTime <= 0)
        return;
    cVeloGamePack* game = pack();
    if (!playerLost()) {
        seq_common::playMusic("SONG:WIN");
        if (game)
            game->onResult(0, race);
    } else {
        seq_common::playMusic("SONG:LOSE");
        if (game)
            game->onResult(1, race);
    }
    endTime = raceClock() + kRESULT_MUSIC_MS;
    changeState(STATE_RESULT_MUSIC);
}

void seqStoryRace::tickResultMusic()
{
    if (raceClock() - endTime <= 0)
        return;
    race->raceOver();
    record(!playerLost());
    result = 0;
    kill();
}

// The car's view and the pack's mirror follow the parity of view even when the camera cannot be
// switched. A blend time above 0 moves the camera over gradually, 0 cuts to it.
void seqStoryRace::onChangeView(int32_t view, int32_t blendMs)
{
    const bool inCar = (view & 1) != 0;
    if (race)
        race_start::applyView(*race, inCar);
    if (cVeloGamePack* game = pack())
        game->setMirror(inCar);
    cCameraChannel* channel = raceChannel();
    const int32_t cameraSlot = inCar ? onboardSlot : chaseSlot;
    if (!channel || cameraSlot < 0)
        return;
    if (blendMs > 0)
        channel->interpolate(cameraSlot, blendMs);
    else
        channel->setCurrent(cameraSlot);
}

void seqStoryRace::onUpdate(void*)
{
    if (!race)
        return;
    // Told before the update, so the actors are updated with the view that applies in this frame.
    race_start::tellActorView(*race, onboardSlot);
    race->update();
}

// Nothing is drawn until tickInitialize has run. The race's 2D layer stays hidden during the start
// presentation, and player names appear only while driving.
void seqStoryRace::onDraw(void*)
{
    if (!race || state == STATE_INITIALIZE)
        return;
    if (state == STATE_RACE)
        race->drawPlayerName();
    if (state != STATE_BEFORE_START)
        race->drawVelo2D();
    race->draw();
}

void seqStoryRace::onExit(void*)
{
    race_start::stopAura(startAura);
    if (cCameraChannel* channel = raceChannel()) {
        if (onboardSlot >= 0)
            channel->remove(onboardSlot);
        if (chaseSlot >= 0)
            channel->remove(chaseSlot);
    }
    // Saves the parity and not the count, so the next race opens in the view last used: a count of
    // 5 is stored as 1, a count of 4 as 0.
    if (cGameConfig* config = raceConfig())
        config->setView(uint32_t(viewCount & 1));
    if (race) {
        race->setEnableUseSameSpecularMap(false);
        race->exit();
    }
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
    }
}
