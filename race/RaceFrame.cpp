// The race frame: what tick, update and draw do in each state, the start (ready, countdown, go,
// music), the wrong-way warning, the night headlight switch, the car order, the restart and the
// end of a race.
#include "race/RaceFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/base/cMicroTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cTextureCombiner.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseRain.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caPlay.h"
#include "net/cMatchInterface.h"
#include "platform/soundkit/CueKit.h"
#include "player/cCharacter.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceContext.h"
#include "race/RaceLiveCast.h"
#include "race/RaceSound.h"
#include "race/effect/cEffStartCount.h"
#include "race/effect/cEffTimeExtended.h"
#include "race/iRaceHud.h"
#include "race/sDemoScenarioHooks.h"
#include "race/sRaceRivalHooks.h"
#include "render/cRenderer.h"

// Other code reaches the cRace methods here through two hook tables, which installRaceFrame fills
// and uninstallRaceFrame empties. Race time steers the flow: it is negative during the countdown,
// and reaching zero moves the race from START_WAIT to RACE. The tick advances the cars and copies
// their path positions into the progress records, which the wrong-way detector, the ranking and
// the rain then read. Update passes the results to the renderer, the live link and the ghost
// recorder, and draw puts out the course before the cars. The onStartReady method changes renderer
// and scene settings that exit puts back.
sRaceHudHooks g_raceHudHooks;
sRaceRivalHooks g_raceRivalHooks;
sDemoScenarioHooks g_demoScenarioHooks;

namespace race_ctx {
// Both clocks are read through these pointers, so a replacement installed here reaches each place
// in this code that asks for the time.
uint32_t (*systemTime)() = &_sSystem::getTime;
int64_t (*microTime)() = &cMicroTimer::current;
} // namespace race_ctx

namespace {

constexpr int32_t kSONGS = 17;
constexpr const char* kSONG_CUES[kSONGS] = {
    "SONG:TRACK00", "SONG:TRACK01", "SONG:TRACK02", "SONG:TRACK03", "SONG:TRACK04",
    "SONG:TRACK05", "SONG:TRACK06", "SONG:TRACK07", "SONG:TRACK08", "SONG:TRACK09",
    "SONG:TRACK10", "SONG:TRACK11", "SONG:TRACK12", "SONG:TRACK13", "SONG:TRACK14",
    "SONG:TRACK15", "SONG:TRACK16",
};

constexpr uint32_t kSESSION_FLAG_AVATAR_SLOT = 1u << 16;
// The count starts at 0 on the first reversed tick and must exceed 180, so the warning comes on at
// the 182nd counted tick.
constexpr int32_t kWRONG_WAY_FRAMES = 180;
// The warning goes off on the ninth forward tick, when the count first exceeds 8.
constexpr int32_t kRECOVERY_FRAMES = 8;
constexpr float kSTOPPED_SPEED = 0.1f;
// Compared with "greater than", so the button must be held for a full 2000 ms.
constexpr uint32_t kHEADLIGHT_OFF_HOLD_MS = 1999;
// The cars' static shadow bias, and where their post parts draw: after the post effect on a wet
// course (the rain lies over the frame), else in the main frame.
constexpr signed char kSTATIC_SHADOW_BIAS = 127;
constexpr float kSTATIC_SHADOW_RATE = 0.5208333f;
constexpr unsigned long kSCENE_MANAGER_POST_EFFECT = 6;

bool raceSoundsOn(const cRace& race)
{
    return race.isRaceSoundsOn();
}

// An empty slot is ignored, so callers can pass getActor's result unchecked.
void setCondition(cActor* actor, int32_t condition, int32_t time)
{
    if (actor != nullptr)
        actor->setCondition(cActor::ACTOR_CONDITION(condition), time);
}

void setAllConditions(cRace& race, int32_t condition, int32_t time)
{
    for (int32_t slot = 0; slot < cRace::kMAX_ACTORS; ++slot)
        setCondition(race.getActor(slot), condition, time);
}

// Clears this one bit and keeps the other session flags. It runs both when a race is set up and
// when it is restarted.
void clearSessionAvatarFlag()
{
    if (cGameSession* s = cGameSession::_pInstance)
        s->setFlags(s->getFlags() & ~kSESSION_FLAG_AVATAR_SLOT);
}

// The rival's record of a story race: the other actor's character id has the high byte 0xFF.
const cRivalData* storyRival(const cRace& race)
{
    // An id of -1 means there is no rival. Callers must handle null, and both of them keep a
    // fallback value for it.
    const int32_t id = race.getRivalCharaID();
    if (id == -1 || cRivalDB::_pInstance == nullptr)
        return nullptr;
    return cRivalDB::_pInstance->getById(uint32_t(id));
}

// The player's path position as whole points for the rain; a car without a position, or one
// beyond any course, stands at a bounded point.
long rainPathIndex(const cActor* own)
{
    const float position = own != nullptr ? own->pathPosition : 0.0f;
    // Converting a NaN or an infinity to an integer is undefined in C++, so these become 0 before
    // the cast.
    if (!std::isfinite(position))
        return 0;
    // One thousand million fits even a 32-bit long, so the cast below cannot overflow. Truncation
    // goes toward zero: 12.7 gives 12 and -12.7 gives -12.
    constexpr float kLIMIT = 1.0e9f;
    return long(std::trunc(position < -kLIMIT ? -kLIMIT : (position > kLIMIT ? kLIMIT : position)));
}

cCourseModel* courseModel(const cRace& race)
{
    const cCourse* course = race.getCourse();
    return course != nullptr ? course->getModel() : nullptr;
}

// The lapShot member is left alone here, as it needs the course: raceReady initializes it and
// onStartWait starts it.
void clearProgressValues(cCourseProgress& progress)
{
    progress.ulRaceWord = 0;
    progress.nLap = 0;
    progress.fRaceRatio = 0.0f;
    progress.fSectionRatio = 0.0f;
    progress.fPrevSectionRatio = 0.0f;
    progress.nCheckpoint = 0;
    progress.fPathPos = 0.0f;
    progress.fPrevPathPos = 0.0f;
    progress.fDistanceToGo = 0.0f;
    progress.fTripDistance = 0.0f;
}

// ---- Hooks of the race frame and the session's factory ----

void frameInit(cRace* race)
{
    // The specular maps of both indices start switched off, provided a renderer exists.
    if (cRenderer* r = race_ctx::renderer()) {
        r->setEnableDrawSpecularMap(0, false);
        r->setEnableDrawSpecularMap(1, false);
    }
    const int32_t mode = race_ctx::sessionMode();
    // Without a given combiner the race makes and owns its own.
    if (race->getTextureCombiner() == nullptr) {
        cTextureCombiner* combiner = new cTextureCombiner();
        combiner->initialize();
        // The true marks the combiner as owned by the race, which is what makes frameDestroy
        // delete it.
        race->setTextureCombiner(combiner, true);
    }
    // This flag later decides whether abort and checkIncomingMatch also abort the match.
    race->setNetworkBattle(mode == cGameSession::SESSION_MODE_STORE_VERSUS
                           || mode == cGameSession::SESSION_MODE_ONLINE_BATTLE);
    // Both effects' textures before the first frame: a notice drawn without one is a blank quad.
    if (!cEffTimeExtended::isLoaded())
        cEffTimeExtended::loadResource();
    if (!cEffStartCount::isLoaded())
        cEffStartCount::loadResource();
    race->initGhostPlay();
    race->setGhostFrame(0);
    race->setHeadlightButtonTime(race_ctx::systemTime());
    race->timeLimit().alertSeconds = cRace::kALERT_SECONDS;
    clearSessionAvatarFlag();
}

// Tears down in dependency order: the rival hook runs while the race is still whole, and the
// effect tasks end before the textures they draw with are unloaded.
void frameDestroy(cRace* race)
{
    if (g_raceRivalHooks.pOnDestroy != nullptr)
        g_raceRivalHooks.pOnDestroy(race);
    race_live::close(*race);
    race->effectTasks().terminate();
    if (cEffStartCount::isLoaded())
        cEffStartCount::unloadResource();
    if (cEffTimeExtended::isLoaded())
        cEffTimeExtended::unloadResource();
    race->setGhost(nullptr);
    // The rain goes before the course.
    if (cCourseRain* rain = race->getCourseRain()) {
        rain->terminate();
        // The race's pointer is cleared before the delete, so it never refers to freed rain.
        race->setCourseRain(nullptr);
        delete rain;
    }
    // The shapes get their own textures back before the cars go; a given combiner is its giver's.
    if (race->ownsTextureCombiner()) {
        // Kept in a local because the race's own pointer is cleared before the object is deleted.
        cTextureCombiner* combiner = race->getTextureCombiner();
        race->splitTexture();
        race->setTextureCombiner(nullptr, false);
        delete combiner;
    }
}

cRace* sessionCreate(long courseCode, cTextureCombiner* combiner)
{
    cRace* race = new cRace(courseCode);
    race->init(combiner);
    const int32_t mode = race_ctx::sessionMode();
    // Sounds are off only for the modes from GHOST_REPLAY to STORY_ENDING, both included. The test
    // relies on the order of the enum values, so a mode added between them is silent too.
    race->setRaceSounds(mode < cGameSession::SESSION_MODE_GHOST_REPLAY
                        || mode > cGameSession::SESSION_MODE_STORY_ENDING);
    return race;
}

} // namespace

// The array has six paths and a closing null, so index 6 yields no file name.
const char* const gstDoviName[7] = {
    "./data/GHOST/doviBorunLake.gst", "./data/GHOST/doviTervo.gst",
    "./data/GHOST/doviOndra.gst",     "./data/GHOST/doviBorun.gst",
    "./data/GHOST/doviWenrozaka.gst", "./data/GHOST/doviKarvelo.gst",
    nullptr,
};
int32_t gstDoviIndex = 0;

// Indices 0 to 16 give a cue name. Any other value, such as the -1 used for "no song", gives null,
// which onStartWait reports instead of playing.
const char* raceSongCue(int32_t index)
{
    return index >= 0 && index < kSONGS ? kSONG_CUES[index] : nullptr;
}

void installRaceFrame()
{
    g_raceFrameHooks.pTick = [](cRace* r) { r->frameTick(); };
    g_raceFrameHooks.pUpdate = [](cRace* r) { r->frameUpdate(); };
    g_raceFrameHooks.pDraw = [](cRace* r) { r->frameDraw(); };
    g_raceFrameHooks.pDrawVelo2D = [](cRace* r) { r->frameDrawVelo2D(); };
    g_raceFrameHooks.pDestroy = &frameDestroy;
    g_raceFrameHooks.pInit = &frameInit;
    g_gameSessionRaceHooks.create = &sessionCreate;
    g_gameSessionRaceHooks.destroy = [](cRace* r) { delete r; };
    g_gameSessionRaceHooks.setPlayerActorIndex = [](cRace* r, int32_t i) { r->setPlayerIndex(i); };
    g_gameSessionRaceHooks.getEndCode = [](const cRace* r) { return int32_t(r->getAbortReason()); };
    g_gameSessionRaceHooks.getCourseCode = [](const cRace* r) { return race_ctx::courseCode(*r); };
    // An empty slot reports 0, the same value the leading car has, so a caller cannot tell the two
    // apart by rank alone.
    g_gameSessionRaceHooks.getPlayerRank = [](const cRace* r, int32_t index) {
        const cActor* actor = r->getActor(index);
        return actor != nullptr ? actor->rank : 0;
    };
}

void uninstallRaceFrame()
{
    // Assigning an empty value clears the whole table at once, so a hook added to installRaceFrame
    // later needs no extra line here. The rival and demo hooks are not touched.
    g_raceFrameHooks = {};
    g_gameSessionRaceHooks = {};
}

// ---- tick ----

void cRace::frameTick()
{
    // The state is read once per tick, so a state set by a handler gets its own case only on the
    // next tick. The code after the switch already sees the new state.
    switch (getState()) {
    case RACE_STATE_READY:
        onStartReady();
        break;
    case RACE_STATE_START_WAIT:
        if (cCourseModel* model = courseModel(*this))
            model->setNavimapVisible(true);
        onStartWait();
        break;
    case RACE_STATE_RACE:
        // The test mode runs without section checks and without a time limit.
        if (race_ctx::sessionMode() != cGameSession::SESSION_MODE_TEST) {
            checkSection();
            checkTimeLeft();
        }
        break;
    case RACE_STATE_END: {
        const int32_t r = getRaceTime();
        for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
            cActor* actor = getActor(slot);
            // A car already in the ABORT condition is skipped, so the end time is handed over once
            // and not again on each later tick.
            if (actor != nullptr && actor->condition != cActor::ACTOR_CONDITION_ABORT)
                setCondition(actor, cActor::ACTOR_CONDITION_ABORT, r);
        }
        break;
    }
    default:
        break;
    }

    const uint32_t clock = uint32_t(getActorClock());
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr)
            continue;
        // The car moves first, so the path position copied below belongs to this tick.
        actor->tick(clock);
        if (getCourse() == nullptr)
            continue;
        cCourseProgress* progress = getProgress(slot);
        // The old position must be saved before the next line overwrites it. Afterwards the pair
        // spans exactly one tick of movement.
        progress->fPrevPathPos = progress->fPathPos;
        progress->fPathPos = actor->pathPosition;
        progress->lapShot.tick(progress->fPathPos);
    }
    // Runs after the loop so that both cars' progress is from the same tick.
    updateDifference();
    // Headlights, then the wrong-way detector on the player.
    const uint32_t t = race_ctx::systemTime();
    cUi* ui = cUi::pInstance;
    // Trigger is used for the moment of the press and status for the button being down. Without a
    // UI both are false, and the headlights stay as they are.
    const bool pressed = ui != nullptr && (ui->_ulTrigger & cUi::KEY_START) != 0;
    const bool held = ui != nullptr && (ui->_ulStatus & cUi::KEY_START) != 0;
    // The press time is stored in daylight too; only the lamp switch below is limited to night.
    if (pressed)
        setHeadlightButtonTime(t);
    cActor* own = race_ctx::player(*this);
    if (race_ctx::isNight(*this) && own != nullptr) {
        uint32_t& flags = own->carState.flags;
        // A press lights the lamps at once, while putting them out takes a hold. With a press at
        // 5000 ms the lamps are still on at 6999 and go out at 7000. The button must then be
        // pressed anew to light them. The difference is unsigned, so it stays right when the clock
        // wraps.
        if ((flags & cCarState::kFLAG_HEADLAMP) != 0) {
            if (held && t - getHeadlightButtonTime() > kHEADLIGHT_OFF_HOLD_MS)
                flags &= ~cCarState::kFLAG_HEADLAMP;
        } else if (pressed) {
            flags |= cCarState::kFLAG_HEADLAMP;
        }
    }
    // Must follow the car loop, whose lapShot ticks supply the direction tested here.
    checkWrongWay();
    if (cCourseRain* rain = getCourseRain(); rain != nullptr && race_ctx::isWet(*this))
        rain->tick(rainPathIndex(own));
    effectTasks().tick();
    // The state is read again here, so the hook already runs in the tick that enters the ready
    // state's successor.
    if (g_raceRivalHooks.pOnTick != nullptr && getState() >= RACE_STATE_READY)
        g_raceRivalHooks.pOnTick(this);
    // Has to stay at the end of the tick: onStartWait compares the current time with the stored
    // one to notice that a countdown second has passed.
    setLastRaceTimes(getRaceTime(), getLastRaceTime());
}

// One-time set-up on the way from READY to START_WAIT. It prepares the time limit, the lamps,
// shadows and post pass of each car, and the ghost recording.
void cRace::onStartReady()
{
    // These two flags ask onStartWait for the mirror warm-up, which holds back the countdown code
    // until it is done.
    drawingFlags().mirrorWarmUpPending = true;
    drawingFlags().mirrorWarmUpDrawn = false;
    setState(RACE_STATE_START_WAIT);
    // The car-state senders stamp their packets with the timer's time since the race became
    // ready.
    if (cMicroTimer* timer = cMicroTimer::_pInstance)
        timer->restart();
    setReadyMicros(race_ctx::microTime());

    const int32_t mode = race_ctx::sessionMode();
    // Stays 0 when no rival record or course table is found, and the time limit is then the bonus
    // alone.
    int32_t base = 0;
    if (mode == cGameSession::SESSION_MODE_STORY) {
        if (const cRivalData* rival = storyRival(*this))
            base = rival->timeTable[0];
    } else if (cGameDB::_pInstance != nullptr) {
        if (const sCourseTimeSetting* table =
                cGameDB::_pInstance->getCourseTimeSetting(race_ctx::courseCode(*this)))
            base = table->timeTable[0];
    }
    // The table's seconds come from a settings file: the sum is held within the counter's range.
    const int64_t left = int64_t(base) * 1000 + int64_t(timeLimit().bonus);
    timeLimit().timeLeft = int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));

    const int32_t r = getRaceTime();
    setAllConditions(*this, cActor::ACTOR_CONDITION_STANDING, r);

    // The mirror warm-up draws over the main frame: no colour clear there until exit.
    if (_sSceneManager* frame = _sSceneManager::get(race_ctx::kSCENE_MANAGER_FRAME))
        frame->setViewportClearMode(false, frame->isEnableClearDepth(), frame->getBackgroundColor());

    const bool night = race_ctx::isNight(*this);
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr)
            continue;
        if (night) {
            // At night each car's shadow map index is its slot number. The frameUpdate method
            // reads the index back from the model to place the shadow caster.
            if (actor->carModel != nullptr)
                actor->carModel->postCommand(cCarModel::kCOMMAND_ID_SET_SHADOW_MAP_INDEX,
                                             uint32_t(slot), 0);
            actor->carState.flags |= cCarState::kFLAG_HEADLAMP;
        } else {
            actor->carState.flags &= ~cCarState::kFLAG_HEADLAMP;
        }
    }
    // A button held since before the start counts only from here, so the lamps just lit do not go
    // out at once.
    setHeadlightButtonTime(race_ctx::systemTime());
    if (iRaceHud* hud = getRaceHud())
        hud->isLapTime(race_ctx::isCircuit(*this));
    const bool dayWet = !night && race_ctx::isWet(*this);
    const unsigned long postManager =
        race_ctx::isWet(*this) ? kSCENE_MANAGER_POST_EFFECT : race_ctx::kSCENE_MANAGER_FRAME;
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->carModel == nullptr)
            continue;
        actor->carModel->setStaticShadowDepthBias(kSTATIC_SHADOW_BIAS, kSTATIC_SHADOW_RATE, 0.0f);
        actor->carModel->setPostSceneManager(postManager);
        // On a wet course by day the clip shadow takes the place of the drawn one; at night the
        // car's shadow settings are left alone.
        if (dayWet) {
            actor->carModel->setEnableClipShadow(true);
            actor->carModel->setEnableDrawShadow(false);
        }
    }

    // Another range test on the enum order: it spans TIME_ATTACK to ONLINE_BATTLE, both included.
    const bool played = mode >= cGameSession::SESSION_MODE_TIME_ATTACK
                        && mode <= cGameSession::SESSION_MODE_ONLINE_BATTLE;
    if (race_ctx::gameOption() == 0 && played && cSystem::_pInstance != nullptr) {
        cGameSession* s = cGameSession::_pInstance;
        cActor* own = race_ctx::player(*this);
        cCharacter* character = own != nullptr ? own->character : nullptr;
        cCarSpec* car = character != nullptr ? character->getCurrentCar() : nullptr;
        // The car choice is counted only when the player's current car is known, with 1 for a new
        // card and 0 otherwise. The backup update below does not depend on it.
        if (cBookKeeping* books = cSystem::_pInstance->getBookKeeping(); books != nullptr && car != nullptr)
            books->incChooseCarType(s != nullptr && s->isNewCard() ? 1 : 0, car->carId);
        if (cBackup* backup = cSystem::_pInstance->getBackup())
            backup->update();
    }
    timeLimit().alertSeconds = kALERT_SECONDS;
    // Only these two modes record a ghost. The frame counter is reset either way.
    if (mode == cGameSession::SESSION_MODE_TIME_ATTACK || mode == cGameSession::SESSION_MODE_STORY)
        initGhostRecord();
    setGhostFrame(0);
}

// Runs once per tick while waiting. The first call shows the mirror off screen, the second puts it
// back and goes on to the countdown, and the call that finds the race time at zero or above starts
// the race.
void cRace::onStartWait()
{
    sDrawingFlags& drawing = drawingFlags();
    if (drawing.mirrorWarmUpPending) {
        cRenderer* r = race_ctx::renderer();
        if (!drawing.mirrorWarmUpDrawn) {
            // The mirror is drawn once off screen so that its first real frame does not stall.
            if (r != nullptr)
                r->setEnableDrawBackMirror(true);
            // Set even when there is no renderer or mirror scene, so the warm-up cannot hold up
            // the start.
            drawing.mirrorWarmUpDrawn = true;
            if (_sSceneManager* mirror = _sSceneManager::get(race_ctx::kSCENE_MANAGER_MIRROR)) {
                uint32_t x = 0, y = 0, w = 0, h = 0;
                mirror->getViewport(&x, &y, &w, &h);
                // Moves the view up by its own height. A height of 120 gives -120, which the
                // unsigned parameter carries as 4294967176.
                mirror->setViewport(x, uint32_t(-int32_t(h)), w, h);
            }
            // Leaves the state as it is so that a draw can take place before the next tick undoes
            // the warm-up.
            return;
        }
        if (r != nullptr) {
            r->setEnableDrawBackMirror(false);
            r->resetBackMirrorViewport();
        }
        drawing.mirrorWarmUpPending = false;
    }

    const int32_t r = getRaceTime();
    const int32_t mode = race_ctx::sessionMode();
    const bool effects = mode >= cGameSession::SESSION_MODE_TIME_ATTACK
                         && mode <= cGameSession::SESSION_MODE_ONLINE_BATTLE;
    // Tested as "zero or above" because a tick seldom falls exactly on zero.
    if (r >= 0) {
        setState(RACE_STATE_RACE);
        setAllConditions(*this, cActor::ACTOR_CONDITION_RACE, r);
        if (raceSoundsOn(*this))
            race_sound::playAlternating(*this, "SE:START_SIGNAL_GO", race_sound::effectLevel());
        // The value 0 is the "go" sign; the countdown below uses 3, 2 and 1.
        if (effects)
            effectTasks().addTail(new cEffStartCount(0));
        if (mode != cGameSession::SESSION_MODE_STORY_ENDING) {
            int32_t song = getMusicIndex();
            // An explicit stop silences the music, while any other value except CHOOSE is used
            // directly as a song index.
            if (song == kMUSIC_STOP) {
                race_sound::stopMusic();
            } else {
                if (song == kMUSIC_CHOOSE) {
                    const cCourseData* data = getCourse() != nullptr ? getCourse()->getCourseData() : nullptr;
                    const cRivalData* rival = mode == cGameSession::SESSION_MODE_STORY ? storyRival(*this) : nullptr;
                    // A story rival's own song comes first. Without one the course decides, and a
                    // story race then takes the day song even at night. With no course data the -1
                    // leads to no music.
                    if (rival != nullptr)
                        song = rival->raceBgmIndex;
                    else if (data == nullptr)
                        song = -1;
                    else if (mode != cGameSession::SESSION_MODE_STORY && race_ctx::isNight(*this))
                        song = data->songForNight;
                    else
                        song = data->songForDay;
                }
                const char* cue = raceSongCue(song);
                if (cue != nullptr)
                    race_sound::play(g_caAppAudio.musicPlayer, cue, race_sound::musicLevel());
                else
                    std::printf("[race] song %d is not in the song list; no music\n", int(song));
            }
        }
        cActor* own = race_ctx::player(*this);
        if (own != nullptr && own->character != nullptr)
            if (cCarSpec* car = own->character->getCurrentCar())
                ++car->raceCounter;
        // Lap measuring starts from where each car stands at the go, so it has to wait until this
        // moment.
        for (int32_t slot : {playerSlot(), otherSlot()}) {
            cActor* actor = getActor(slot);
            if (actor != nullptr && getCourse() != nullptr)
                getProgress(slot)->lapShot.start(actor->pathPosition);
        }
        return;
    }
    if (r > -3000) {
        // Truncation toward zero: -2999..-2000 is second -2, and so on.
        if (r / 1000 != getLastRaceTime() / 1000) {
            // Entered once per second. From -3010 to -2990 the quotient goes from -3 to -2, and
            // the effect below gets 1 + 2 = 3. Crossing -2000 gives 2 and crossing -1000 gives 1.
            if (raceSoundsOn(*this))
                race_sound::playAlternating(*this, "SE:START_SIGNAL_3_2_1", race_sound::effectLevel());
            if (effects)
                effectTasks().addTail(new cEffStartCount(1 - r / 1000));
        }
    }
    caPlayAudio* rain = getRainPlayer();
    if (rain != nullptr && rain->handle != nullptr && r >= -3000 && r <= -1001) {
        // Fades the rain over two seconds with integer arithmetic: -3000 gives 255, and -2000
        // gives 255 - 127 = 128. The floor of 40 is reached at about -1300, so the rain stays
        // faintly audible in the race.
        int32_t level = 255 - (255 * r + 765000) / 2000;
        level = level < 40 ? 40 : (level > 255 ? 255 : level);
        // The fade is scaled by the environment level, and dividing by 255 again brings the result
        // to the 0 to 1 range the player takes.
        float volume = float(level * int32_t(race_sound::environmentLevel()) / 255) / 255.0f;
        volume = volume < 0.001f ? 0.001f : (volume > 1.0f ? 1.0f : volume);
        criAuPly_SetVolume(rain->handle, volume);
    }
}

// A small state machine with hysteresis: a long count of reversed ticks switches the warning on,
// and a short count of forward ticks switches it off.
void cRace::checkWrongWay()
{
    cActor* own = race_ctx::player(*this);
    if (own == nullptr)
        return;
    const bool reverse = getProgress(playerSlot())->lapShot.isWrongWay();
    const float speed = own->carState.speed;
    sWrongWay& w = wrongWay();
    // The -1 means that no reversed tick has been counted. The recovery count is not reset here
    // because it is set to 0 when the warning comes on.
    auto clear = [&w] {
        w.on = false;
        w.lastWarningTime = 0;
        w.reverseFrames = -1;
        w.progressMark = 0.0f;
    };
    const bool stopped = speed < kSTOPPED_SPEED; // a NaN speed counts as moving
    if (!w.on) {
        if (!reverse)
            return;
        // A car standing the wrong way round starts its count afresh, so only movement leads to a
        // warning.
        if (stopped) {
            clear();
            return;
        }
        // Forward ticks return before this line and leave the count as it stands.
        w.reverseFrames = w.reverseFrames == -1 ? 0 : w.reverseFrames + 1;
        if (w.reverseFrames > kWRONG_WAY_FRAMES) {
            w.on = true;
            w.recoveryFrames = 0;
            // Remembers how far the player had got when the warning came on.
            w.progressMark = getProgress(playerSlot())->fRaceRatio;
        }
        return;
    }
    // While the warning shows, a reversed car ends it only by stopping. If it moves on, the
    // warning and the recovery count are kept.
    if (reverse) {
        if (stopped)
            clear();
        return;
    }
    if (++w.recoveryFrames > kRECOVERY_FRAMES)
        clear();
}

// ---- update ----

void cRace::frameUpdate()
{
    cRenderer* r = race_ctx::renderer();
    if (r != nullptr) {
        // When the time of day is 0 only the player's car moves a shadow caster; otherwise each
        // car with a model does.
        const bool day = race_ctx::timeOfDay(*this) == 0;
        for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
            cActor* actor = getActor(slot);
            if (actor == nullptr || actor->carModel == nullptr || (day && slot != playerSlot()))
                continue;
            r->setShadowCasterPosition(actor->carModel->getShadowMapIndex(), actor->carState.position);
        }
    }
    if (cCourseModel* model = courseModel(*this))
        model->update();
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor == nullptr)
            continue;
        // The race places the specular camera itself.
        cCarModel* model = actor->carModel;
        // The flag is lowered just for the car's own update and then restored, so the model's
        // setting survives the frame.
        const bool follow = model != nullptr && model->enableSpecularCamera;
        if (model != nullptr)
            model->enableSpecularCamera = false;
        actor->update();
        if (model != nullptr)
            model->enableSpecularCamera = follow;
    }
    // Before READY only the shadow casters, the course and the cars are updated; the live link,
    // mirror, ranking, ghost and effects wait.
    if (getState() < RACE_STATE_READY)
        return;
    race_live::send(*this);
    updateBackMirrorAndSpecular();
    // Ranks change only during the race itself, so the order stays fixed once the race has ended.
    if (getState() == RACE_STATE_RACE)
        checkRank();
    cGhostResource* ghost = getGhost();
    if (ghost != nullptr && ghost->state == cGhostResource::STATE_RECORDING) {
        const int32_t t = getRaceTime();
        // All cars are stored under the same frame number and race time, and the number advances
        // only after the loop. This keeps the cars in step within the recording.
        for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot)
            if (const cActor* actor = getActor(slot))
                ghost->set(slot, getGhostFrame(), t, int32_t(getState()), actor->carState);
        setGhostFrame(getGhostFrame() + 1);
    }
    effectTasks().update();
}

void cRace::checkRank()
{
    cActor* a0 = getActor(0);
    cActor* a1 = getActor(1);
    // A single car may sit in either slot and is always first, with rank 0.
    if (getActorCount() == 1) {
        if (cActor* only = a0 != nullptr ? a0 : a1)
            only->rank = 0;
        return;
    }
    if (a0 == nullptr || a1 == nullptr)
        return;
    // The car with the larger race ratio leads: 0.52 against 0.50 gives slot 0 rank 0. On equal
    // ratios the difference is not above zero, so slot 1 gets rank 0.
    const bool firstLeads = getProgress(0)->fRaceRatio - getProgress(1)->fRaceRatio > 0.0f;
    a0->rank = firstLeads ? 0 : 1;
    a1->rank = firstLeads ? 1 : 0;
}

// ---- draw ----

void cRace::frameDraw()
{
    // Drawing starts one state later than updating, so nothing is drawn until onStartReady has
    // run.
    if (getState() <= RACE_STATE_READY)
        return;
    // The course first: the drawing state then overrides its blender with the headlights'.
    if (cCourseModel* model = courseModel(*this))
        model->draw();
    updateCourseDrawingState();
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot)
        if (cActor* actor = getActor(slot))
            actor->draw();
    iRaceHud* hud = getRaceHud();
    cActor* own = race_ctx::player(*this);
    sWrongWay& w = wrongWay();
    if (own != nullptr && own->condition == cActor::ACTOR_CONDITION_RACE) {
        const int32_t t = getRaceTime();
        // Blinks off for 256 ms of every 1024.
        if (hud != nullptr)
            hud->setWrongWay(w.on && (t & 0x300) != 0);
        if (w.on) {
            // Sound is limited to the second half of each 1024 ms. The stored time keeps a frame
            // drawn again at an unchanged race time from sounding twice.
            if ((t & 0x200) != 0 && w.lastWarningTime < t) {
                w.lastWarningTime = t;
                if (raceSoundsOn(*this))
                    race_sound::playAlternating(*this, "SE:MISS", race_sound::alertLevel());
            }
        } else {
            w.lastWarningTime = 0;
        }
    } else if (hud != nullptr) {
        // A player who is absent or not in the RACE condition never keeps a warning on the
        // display.
        hud->setWrongWay(false);
    }
    if (cCourseRain* rain = getCourseRain(); rain != nullptr && race_ctx::isWet(*this))
        rain->draw();
    effectTasks().draw();
}

// ---- start, restart, end ----

void cRace::createCourseCore()
{
    // The bits above the direction shift select the way round: any value but zero sets the camera
    // path to run backwards.
    setCameraPath(0, (race_ctx::courseCode(*this) >> cCourse::kDIRECTION_SHIFT) != 0 ? -1 : 1);
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor != nullptr && actor->carModel != nullptr)
            actor->carModel->updateAttachedMaterial();
    }
    if (race_ctx::isWet(*this) && getCourse() != nullptr) {
        cCourseRain* rain = getCourseRain();
        // Rain that already exists is reused and initialized again for the current course, so a
        // second call does not leak the first object.
        if (rain == nullptr) {
            rain = new cCourseRain();
            setCourseRain(rain);
        }
        rain->initialize(getCourse());
    }
}

void cRace::raceReady()
{
    race_live::prepare(*this);
    if (getCourse() != nullptr) {
        getProgress(playerSlot())->lapShot.initialize(getCourse());
        // The second record is prepared only for a race of two cars.
        if (getActorCount() == 2)
            getProgress(otherSlot())->lapShot.initialize(getCourse());
    }
    const int32_t mode = race_ctx::sessionMode();
    const bool playing = mode != cGameSession::SESSION_MODE_NONE
                         && mode != cGameSession::SESSION_MODE_STORY_ENDING;
    // The looped ambience needs a wet course, a mode that is really played and a loaded cue sheet.
    if (race_ctx::isWet(*this) && playing && g_caAppAudio.audioCueSheet != nullptr) {
        caPlayAudio* rain = g_caAppAudio.audioCueSheet->play(g_caAppAudio.envPlayer, "rain");
        if (rain != nullptr && rain->handle != nullptr) {
            float volume = float(race_sound::environmentLevel()) / 255.0f;
            volume = volume < 0.001f ? 0.001f : (volume > 1.0f ? 1.0f : volume);
            criAuPly_SetVolume(rain->handle, volume);
        }
        // The race keeps the player so that onStartWait can fade it and exit can destroy its
        // handle.
        setRainPlayer(rain);
    }
}

// The caller chooses the state to end in. The end time is the race time at this moment, and in a
// network battle the match is aborted as well.
void cRace::abort(ABORT_REASON reason, RACE_STATE state)
{
    setState(state);
    setAbortReason(reason);
    setEndTime(getRaceTime());
    if (isNetworkBattle())
        if (cGameSession* s = cGameSession::_pInstance)
            if (cMatchInterface* match = s->getMatchInterface())
                match->abort();
}

void cRace::raceOver()
{
    race_live::end(*this);
}

bool cRace::checkIncomingMatch()
{
    cGameSession* s = cGameSession::_pInstance;
    cMatchInterface* match = s != nullptr ? s->getMatchInterface() : nullptr;
    if (match != nullptr && match->getProgress() != 0) {
        const int32_t option = race_ctx::gameOption();
        // Option 2 gives up the match past 75 percent of the race and option 1 past 99 percent.
        // Any other option does so as soon as the ratio is above 0. A state beyond RACE leaves it
        // in every case.
        const float threshold = option == 2 ? 0.75f : (option == 1 ? 0.99f : 0.0f);
        if (getProgress(playerSlot())->fRaceRatio > threshold || getState() > RACE_STATE_RACE)
            match->leave();
    }
    // Moving to END makes this condition false on the next call, so true is returned once, on the
    // call that ends the race.
    if (s != nullptr && s->isIncomingMatch() && getState() == RACE_STATE_RACE) {
        setState(RACE_STATE_END);
        setAbortReason(ABORT_REASON_INCOMING_MATCH);
        setEndTime(getRaceTime());
        if (isNetworkBattle() && match != nullptr)
            match->abort();
        return true;
    }
    return false;
}

void cRace::reset()
{
    // The owner combines again after the retry's set-up.
    splitTexture();
    // The clock goes back first, because the race time read below is what each car is initialized
    // with.
    setClock(0, kINITIAL_TIME_OFFSET);
    setDifference(0.0f);
    timeLimit().lastExtendedCheckpoint = -1;
    setCameraPath(0, 1);
    countRestart();
    setOpponentLost(false);
    const int32_t r = getRaceTime();
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot) {
        cActor* actor = getActor(slot);
        if (actor != nullptr)
            actor->init(slot, r);
        // Done for each slot, even one without a car, so no progress or record from the last run
        // remains.
        clearProgressValues(*getProgress(slot));
        *getActorRecord(slot) = sActorRecord{};
    }
    initCarProgram();
    setEndTime(0);
    if (!cEffStartCount::isLoaded())
        cEffStartCount::loadResource();
    setHeadlightButtonTime(race_ctx::systemTime());
    timeLimit().alertSeconds = kALERT_SECONDS;
    clearSessionAvatarFlag();
}

// Stops recording, the live link, cars and sound, then puts back the shared renderer and scene
// settings for whatever is drawn next. The rival hook comes last and sees the finished state.
void cRace::exit()
{
    termGhost();
    race_live::end(*this);
    for (int32_t slot = 0; slot < kMAX_ACTORS; ++slot)
        if (cActor* actor = getActor(slot))
            actor->exit();
    race_sound::stopMusic();
    if (caPlayAudio* rain = getRainPlayer()) {
        if (rain->handle != nullptr) {
            // The handle is destroyed and cleared before the race lets go of the player, so a
            // second call finds nothing to destroy.
            criAuPly_Destroy(rain->handle);
            rain->handle = nullptr;
        }
        setRainPlayer(nullptr);
    }
    const int32_t mode = race_ctx::sessionMode();
    // A race broken off for an incoming match does not count toward the player's total, nor does
    // the story ending.
    if (getAbortReason() != ABORT_REASON_INCOMING_MATCH && mode != cGameSession::SESSION_MODE_STORY_ENDING)
        if (cGameSession* s = cGameSession::_pInstance)
            if (cPlayer* p = s->getPlayer())
                p->data.countRace();
    race_live::close(*this);
    drawingFlags().sameSpecularMap = false;
    if (cRenderer* r = race_ctx::renderer()) {
        r->resetBackMirrorViewport();
        r->setEnableDrawBackMirror(false);
        r->setScreenBrightness(255);
    }
    // Turns the colour clear on again, which onStartReady had switched off, and passes the depth
    // setting and background colour through unchanged.
    if (_sSceneManager* frame = _sSceneManager::get(race_ctx::kSCENE_MANAGER_FRAME))
        frame->setViewportClearMode(true, frame->isEnableClearDepth(), frame->getBackgroundColor());
    if (g_raceRivalHooks.pOnExit != nullptr)
        g_raceRivalHooks.pOnExit(this);
}

void cRace::drawPlayerName()
{
    // A diagnostic hook: the names are read and nothing is shown.
    for (int32_t slot : {playerSlot(), otherSlot()}) {
        cActor* actor = getActor(slot);
        if (actor == nullptr || actor->character == nullptr)
            continue;
        (void)actor->character->getCurrentCar();
        (void)actor->character->getName();
        (void)actor->character->getTeamName();
    }
}
