/*
 * Presents a finished time-attack run: points count up beside the section times while the player's
 * car turns and up to two characters comment. onCreate works out bonuses, rank and scene from the
 * session, the race and seqTimeAttackMode::run; then onTick drives the states. STATE_RESULT runs
 * count-up and comment; STATE_AFTER waits out the closing motion, then ends the sequence or opens
 * the rank-in screen, which leaves through STATE_RANK_IN_CLOSING. onUpdate and onDraw use
 * whichever objects exist at the time, so pointers are nulled when an object goes. The car model
 * is borrowed from the race's actor and handed back in onExit.
 */
#include "seq/timeattack/seqTAResult.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/ShiftJisText.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/model/cCourseModel.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/node/sTree.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoCharacter.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cPellCamera.h"
#include "race/record/cTimeRecord.h"
#include "render/characters/cCharacterModel.h"
#include "render/cRenderer.h"
#include "render/characters/cRivalScene.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/timeattack/TACommentTable.h"
#include "seq/timeattack/TimeAttackRules.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/layout/cVeloData.h"
#include "ui/race/cVeloResultTABalloon.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloObject.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"

namespace {

bool resultPast(int32_t time)
{
    // Tests the sign of the difference. At exactly the given time the answer is still false.
    return int32_t(cTimer::now() - time) > 0;
}

cRace* resultRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

cPlayerData* resultRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

// The course index is the low byte of the run's course code: 0x0103 gives course 3. The race is
// only tested for presence; without one there is no course, and the callers fall back to defaults.
const cCourseData* resultCourse(const cRace* race)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    return courses && race ? courses->get(int32_t(seqTimeAttackMode::run.courseCode & 0xFFu)) : nullptr;
}

void setMusicVolume(int32_t level)
{
    caPlayADX* music = g_caAppAudio.musicPlayer;
    // Without an open music handle there is nothing to set, so the level is dropped silently.
    if (music && music->handle)
        ADXT_SetOutVol(static_cast<AdxtHandle>(music->handle), caUtil::volumeOf(level));
}

} // namespace

seqTAResult::EngineClock seqTAResult::engineClock = nullptr;
// Flips between 0 and 1 in each onExit. Being static it outlives the sequence, so the next result
// asks the comment table with the other index.
int32_t seqTAResult::rivalSelectIndex = 0;
const float seqTAResult::defaultCarPos[3] = {-0.4f, -0.1f, -5.5f};
// In radians, since carRotation passes it to cos and sin: about 10 degrees.
const float seqTAResult::defaultCarAng = 0.1745329f;
const float seqTAResult::defaultCamPos[3] = {0.0f, 0.0f, 0.0f};
const float seqTAResult::defaultCamIntPos[3] = {0.0f, 0.0f, -5.0f};
const char* const seqTAResult::voicePath = ta_comment::kVOICE_PREFIX;
uint8_t seqTAResult::bEnglish = 0;

uint32_t seqTAResult::engineNow()
{
    // A clock set in engineClock replaces the engine's time for the limited ticks; the deadlines
    // based on cTimer do not follow it.
    return engineClock ? engineClock() : _sSystem::getTime();
}

seqTAResult::~seqTAResult()
{
    // onExit nulls the stage, layout and rankUp pointers after freeing them, so after a normal
    // exit these deletions find nothing left to do.
    termRivalCharacter();
    delete stage;
    if (layout) {
        layout->destroy();
        delete layout;
    }
    if (rankUp) {
        rankUp->destroy();
        delete rankUp;
    }
    destroyEffect(background);
}

void seqTAResult::makeName()
{
    setName("TAResult");
}

int32_t seqTAResult::sectionsOf(const cCourseData& course)
{
    // Sections lie between checkpoints: 5 checkpoints give 4 sections. On a lap course they repeat
    // for each lap, so 3 checkpoints and 2 laps give (3 - 1) * 2 = 4. A course without checkpoints
    // would give -1 and is raised to 0; the upper cap bounds the loops over sectionTime.
    int32_t sections = course.checkpointCount - 1;
    if (course.courseType == cCourseData::kCOURSE_TYPE_LAPS)
        sections *= course.lapCount;
    if (sections < 0)
        return 0;
    return sections > cRace::kMAX_SECTIONS ? cRace::kMAX_SECTIONS : sections;
}

void seqTAResult::onCreate(void*)
{
    musicLevel = race_sound::musicLevel();
    setMusicVolume(musicLevel);
    seq_common::playMusic("SONG:RESULT01");

    cGameSession* session = cGameSession::_pInstance;
    cRace* race = resultRace();
    const cGameDB* rules = cGameDB::_pInstance;
    const sGameSetting* setting = rules ? rules->setting.get() : nullptr;
    const sTimeAttackRun& run = seqTimeAttackMode::run;
    const int32_t player = session ? session->getPlayerActorIndex() : 0;
    const cActor* actor = race ? race->getActor(player) : nullptr;
    raceBonus = setting ? setting->raceBonus : 0;
    // The finish bonus depends on the actor's own condition in the race, while the record bonus
    // below depends on the flag the run left behind. Without settings all three bonuses are 0.
    finishBonus = setting && actor && actor->condition == cActor::ACTOR_CONDITION_GOAL ? setting->taFinishBonus : 0;
    recordBonus = setting && run.newRecord ? setting->taRecordBonus : 0;
    earned = int64_t(raceBonus) + finishBonus + recordBonus;
    const cPlayerData* record = resultRecord();
    // The count starts from the points the player already has. The record itself keeps the old
    // amount until tickResult stores the total.
    countUp.begin(record ? record->points : 0, earned, cTimer::now() + kCOUNT_START_MS);

    const cCourseData* course = resultCourse(race);
    sectionCount = course ? sectionsOf(*course) : 0;
    const cRace::sActorRecord* times = race ? race->getActorRecord(player) : nullptr;
    int64_t sum = 0;
    for (int32_t i = 0; i < sectionCount && times; ++i) {
        // One section without a time makes the whole sum 0: 30000, 31000, 0 is ranked as 0, not as
        // 61000. This strict sum serves the rank only, because refresh() at the end of onCreate
        // overwrites runTime with the plain sum.
        if (times->sectionTime[i] == 0) {
            sum = 0;
            break;
        }
        sum += times->sectionTime[i];
    }
    runTime = sum > INT32_MAX || !times ? 0 : int32_t(sum);
    const int32_t index = ta_rules::thresholdIndex(run.courseCode);
    // The two thresholds of one index lie four entries apart: index 1 compares with rankTimes[1]
    // and rankTimes[5]. Without a course the rank is 2.
    rank = course ? ta_rules::runRank(runTime, course->rankTimes[index], course->rankTimes[4 + index]) : 2;

    // Must come after the rank is known, because the rank takes part in choosing the comment. It
    // also sets up the car.
    initRivalCharacter();
    layout = new cVeloEffect(VELO_GAMEPATH("T050_result_m"));
    layout->initialize(0);
    select_screen::show(*layout);
    layout->pushMomlistSwap(0, 0, 0);
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(12);
    background->setCarMode();
    select_screen::show(*background);
    const cSystem* machine = cSystem::_pInstance;
    english = !machine || machine->isEnglish();

    // Starts the limited pace now, so the first limited tick comes more than kTICK_MS from here.
    lastTick = engineNow();
    changeState(STATE_RESULT);
    rankInDeadline = -1;
    offline = false;
    seq_common::setLamps(kLAMP_MASK);
    if (session && (session->getOption() == 1 || session->getOption() == 2))
        session->setOption(cGameSession::GAME_OPTION_NONE);
    // Clears a balloon left from an earlier onCreate. Setting balloonShown to -1 makes the first
    // speaker count as a change.
    delete balloon;
    balloon = new cVeloResultTABalloon;
    balloon->initialize();
    balloonShown = -1;
    refresh();
}

bool seqTAResult::limitedTick()
{
    const uint32_t now = engineNow();
    // Frames before the period has passed skip the limited work: the same pace, no spinning.
    if (now - lastTick <= uint32_t(kTICK_MS))
        return false;
    // The real time since the last limited tick, which can be longer than kTICK_MS after a slow
    // frame. The count-up receives it; the excess is not carried over, as lastTick becomes now.
    tickElapsed = int32_t(now - lastTick);
    lastTick = now;
    return true;
}

void seqTAResult::onTick(void*)
{
    tickState();
    ++stateCount;
}

void seqTAResult::onUpdate(void*)
{
    if (characterScene)
        characterScene->update();
    if (carModel)
        carModel->update(&carState);
    if (stage)
        stage->update();
}

void seqTAResult::onDraw(void*)
{
    // The comment's people (the rank-in screen has ended them), then the car and its stage.
    if (characterScene)
        characterScene->draw(kCHARACTER_SCENE_MANAGER);
    // With a stage present the car stays hidden until the stage is created, so it is not seen in
    // an empty scene. If there is no stage at all it is drawn alone.
    if (carModel && (!stage || stage->isCreated()))
        carModel->draw(nullptr);
    if (stage)
        stage->draw();
    if (balloon)
        balloon->draw();
}

void seqTAResult::tickState()
{
    switch (state) {
    case STATE_RESULT:
        // Fade, car, comment and count-up advance at the limited pace, but the texts are renewed
        // on every tick in this state.
        if (limitedTick())
            tickResult();
        refresh();
        break;
    case STATE_AFTER: tickAfter(); break;
    case STATE_RANK_IN:
        // Presses are gathered on every tick because the limited tick skips some: a key reported
        // only in a skipped tick would otherwise be lost.
        skippedPresses |= seq_common::pressedKeys() & (cUi::KEY_START | cUi::KEY_GAS);
        if (limitedTick())
            tickRankIn();
        break;
    case STATE_RANK_IN_CLOSING:
        refresh();
        refreshRankIn();
        if (resultPast(leaveTime))
            kill();
        break;
    default: break;
    }
}

void seqTAResult::tickResult()
{
    if (musicLevel > kMUSIC_FLOOR) {
        // Lowers the music one step per limited tick and clamps at the floor, so a step that does
        // not divide the distance evenly cannot pass it.
        musicLevel = musicLevel - kMUSIC_STEP < kMUSIC_FLOOR ? kMUSIC_FLOOR : musicLevel - kMUSIC_STEP;
        setMusicVolume(musicLevel);
    }
    const bool startHeld = (seq_common::heldKeys() & cUi::KEY_START) != 0;
    const int32_t now = cTimer::now();
    // The comment moves before the balloon, since tickBalloon asks the voices whether they are
    // playing and should see this tick's state.
    tickRivalCharacter();
    tickMyCar();
    tickBalloon();
    if (countUp.tick(now, tickElapsed, startHeld))
        seq_common::playEffect("SE:TIME_EXTEND_COUNTER");
    // The count-up must be finished in every case. Holding the start key waives only the wait for
    // the demo phase, so a player cannot leave with half-counted points.
    if (!countUp.done || !(demoPhase == 2 || startHeld))
        return;
    seq_common::lampsOff();
    if (cPlayerData* record = resultRecord())
        record->points = int32_t(countUp.clampedTotal());
    layout->pushMomlistSwap(0, 0, 3);
    // Gives the closing motion started above its time; tickAfter does nothing but refresh until
    // then.
    leaveTime = now + kLEAVE_MS;
    changeState(STATE_AFTER);
}

void seqTAResult::tickAfter()
{
    refresh();
    if (!resultPast(leaveTime))
        return;
    const cGameSession* session = cGameSession::_pInstance;
    const sTimeAttackRun& run = seqTimeAttackMode::run;
    const bool card = session && session->getCardMode() != cGameSession::CARD_MODE_NONE;
    // Ranks concern recorded runs alone: without a card, or with an end reason the rules reject,
    // the sequence ends here.
    if (!card || !ta_rules::isRecordedRun(card, run.endReason)) {
        kill();
        return;
    }
    const bool pending = session && (session->getFlags() & 0x80000000u) != 0;
    // Decided once for the whole rank-in screen: the same value later picks its closing motion and
    // suppresses the network rank text.
    offline = pending || !cRankingUpdater::currentLinks().network;
    cPlayerData* record = resultRecord();
    const cRecordData* best = record ? cTimeRecord(record).getRecord(run.courseCode) : nullptr;
    // The ranks are stored with the player's best time, so they belong to this run only if the
    // times match. With a best of 180000 and a run of 181000 neither rank is taken over.
    if (best && best->time == run.record.time) {
        netRank = offline ? -1 : best->netRank;
        shopRank = best->shopRank;
    }
    // A negative rank means none. Offline, the matching branch above has set netRank to -1, so the
    // shop rank alone decides whether the screen opens.
    if (netRank < 0 && shopRank < 0) {
        kill();
        return;
    }
    // The comment ends before the new screen opens. characterScene becomes null, which makes
    // onUpdate and onDraw skip it.
    termRivalCharacter();
    rankUp = new cVeloEffect(VELO_GAMEPATH("T100_rank_up_m"));
    rankUp->initialize(0);
    select_screen::show(*rankUp);
    rankUp->pushMomlistSwap(0, 0, offline ? 1 : 0);
    rankInDeadline = cTimer::now() + kRANK_IN_MS;
    // Set directly instead of through changeState, so that tickRankIn below already runs as the
    // first tick of the new state. It lights the lamps when stateCount is 0, and onTick raises the
    // count right afterwards.
    state = nextState = STATE_RANK_IN;
    stateCount = 0;
    skippedPresses = seq_common::pressedKeys() & (cUi::KEY_START | cUi::KEY_GAS);
    tickRankIn();
}

void seqTAResult::tickRankIn()
{
    tickMyCar();
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    refreshRankIn();
    // Takes all presses gathered since the last limited tick and clears them, so each is used
    // once. Any one of them, or the deadline, closes the screen.
    const uint32_t pressed = skippedPresses;
    skippedPresses = 0;
    if (!pressed && !resultPast(rankInDeadline))
        return;
    leaveTime = cTimer::now() + kLEAVE_MS;
    seq_common::lampsOff();
    rankUp->pushMomlistSwap(0, 0, offline ? 4 : 3);
    changeState(STATE_RANK_IN_CLOSING);
}

void seqTAResult::refresh()
{
    const cRace* race = resultRace();
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t player = session ? session->getPlayerActorIndex() : 0;
    const cRace::sActorRecord* times = race ? race->getActorRecord(player) : nullptr;
    const cCourseData* course = resultCourse(race);
    layout->setOlfText(1, long(course && course->courseType == cCourseData::kCOURSE_TYPE_LAPS ? 3 : 2), false);
    int64_t shown = 0;
    // The layout has four section rows. With 6 sections the rows show the first four, and the loop
    // further down adds the other two to the total only. Rows beyond the section count are blanked
    // with a space.
    for (int32_t i = 0; i < 4; ++i) {
        char* text = texts.sections[i];
        if (i < sectionCount && times) {
            cVeloObject::createLapTimeString(long(times->sectionTime[i]), text);
            shown += times->sectionTime[i];
        } else {
            std::snprintf(text, kTEXT_BYTES, " ");
        }
        layout->setOlfText(4 + i, text, false);
    }
    for (int32_t i = 4; i < sectionCount && times; ++i)
        shown += times->sectionTime[i];
    // Summed in 64 bits and then clamped, so very large times cannot wrap to a negative total.
    // refreshRankIn shows this same value.
    runTime = shown > INT32_MAX ? INT32_MAX : int32_t(shown);
    const bool atGoal = seqTimeAttackMode::run.endReason == 0;
    // A run that did not reach the goal passes -1 instead of its partial sum; runTime itself keeps
    // the sum.
    cVeloObject::createLapTimeString(atGoal ? long(runTime) : -1, texts.total);
    layout->setOlfText(3, texts.total, false);
    // The order fixes the text slots: entry 0 goes to text 10, entry 4 to text 14. The last one is
    // the running count, which is why refresh has to be repeated while it climbs.
    const int64_t values[5] = {raceBonus, finishBonus, recordBonus, earned, countUp.shown};
    for (int32_t i = 0; i < 5; ++i) {
        char digits[kTEXT_BYTES];
        // The digits come right-aligned within the buffer: the text starts where it answers.
        std::snprintf(texts.points[i], kTEXT_BYTES, "%s",
                      cVeloObject::createPointString(long(values[i]), digits, sizeof digits));
        layout->setOlfText(10 + i, texts.points[i], false);
    }
}

void seqTAResult::refreshRankIn()
{
    if (!rankUp)
        return;
    cVeloObject::createLapTimeString(long(runTime), texts.rankRun);
    rankUp->setOlfText(1, texts.rankRun, false);
    seq_common::rankText(netRank, english, texts.rankNet, kTEXT_BYTES);
    if (!offline)
        rankUp->setOlfText(2, texts.rankNet, false);
    seq_common::rankText(shopRank, english, texts.rankShop, kTEXT_BYTES);
    // The shop rank is set in both cases; only the network text depends on being online.
    rankUp->setOlfText(6, texts.rankShop, false);
}

void seqTAResult::onExit(void*)
{
    delete balloon;
    balloon = nullptr;
    balloonShown = -1;
    termRivalCharacter();
    // The slot is -1 when no camera was added, and is reset after removal so that a second exit
    // does not remove another camera's slot.
    if (demoCameraSlot >= 0) {
        if (cCameraInterface* cameras = cCameraInterface::_pInstance)
            if (cCameraChannel* channel = cameras->getMainChannel())
                channel->remove(demoCameraSlot);
        demoCameraSlot = -1;
    }
    delete stage;
    stage = nullptr;
    releaseMyCar();
    rivalSelectIndex ^= 1;
    if (layout) {
        layout->destroy();
        delete layout;
        layout = nullptr;
    }
    destroyEffect(background);
    if (rankUp) {
        rankUp->destroy();
        delete rankUp;
        rankUp = nullptr;
    }
}

// ---- The rivals' comment ----

seqTAResult::DemoStep seqTAResult::stepDemoClock(int32_t& counter, int32_t frameCount,
                                                 int32_t& phase, int32_t& shown)
{
    // The shown frame is the counter held inside the animation. With 100 frames, a counter of -10
    // shows frame 0 for the whole lead-in, and 99 shows the last frame; the step after that
    // reaches 100 and restarts at 0. An empty animation shows frame 0.
    shown = counter < 0
                ? 0
                : (counter > frameCount - 1 ? (frameCount > 0 ? frameCount - 1 : 0) : counter);
    ++counter;
    if (counter < frameCount)
        return DEMO_STEP_NONE;
    counter = 0;
    // The talk plays once, then the loop. The end of the first loop sets DEMO_LOOPED, and later
    // loops leave the phase there.
    if (phase == DEMO_TALK) {
        phase = DEMO_FIRST_LOOP;
        return DEMO_STEP_TALK_ENDED;
    }
    phase = DEMO_LOOPED;
    return DEMO_STEP_LOOP_ENDED;
}

bool seqTAResult::loadSpeaker(int32_t speaker, const ta_comment::Line& line)
{
    auto* person = new cDemoCharacter;
    // Stored before anything can fail, so that after a false return the caller's
    // termRivalCharacter finds and frees the half-loaded person.
    characters[speaker] = person;
    if (!person->initialize(characterScene, line.character.c_str())) {
        nuvo::Platform::printf("[seqTAResult] the character %s is not in the character table\n",
                               line.character.c_str());
        return false;
    }
    if (!person->loadAnimation(line.talkAnim.c_str(), line.talkFace.c_str())) {
        nuvo::Platform::printf("[seqTAResult] the talk of %s does not load (%s, %s)\n",
                               line.character.c_str(), line.talkAnim.c_str(),
                               line.talkFace.c_str());
        return false;
    }
    if (person->model) {
        person->model->setEnableVisible(true);
        person->model->setEnableDrawShadow(false);
        if (_sTree* tree = person->model->getTree()) {
            const float c = std::cos(line.yaw), s = std::sin(line.yaw);
            // Rotation about the vertical axis with the position in the fourth column. At yaw 0 it
            // is a pure shift; at a quarter turn the model's z axis points along x. The copy below
            // relies on the root matrix storing rows of four floats.
            const float rows[3][4] = {
                {c, 0.0f, s, line.x}, {0.0f, 1.0f, 0.0f, line.y}, {-s, 0.0f, c, line.z}};
            std::memcpy(tree->mRootMatrix.m, rows, sizeof rows);
        }
    }
    if (!voices[speaker].initialize(line.voice.c_str(), voicePath)) {
        nuvo::Platform::printf("[seqTAResult] the voice track %s does not load\n",
                               line.voice.c_str());
        return false;
    }
    return true;
}

void seqTAResult::initRivalCharacter()
{
    // Starts as if the comment had already run out. The talk phase is set only at the very end, so
    // each early return leaves a result that does not wait for a comment.
    demoPhase = DEMO_LOOPED;
    demoScene = nullptr;
    if (cCameraInterface* cameras = cCameraInterface::_pInstance)
        if (cCameraChannel* channel = cameras->getMainChannel()) {
            auto* camera = new cPellCamera;
            camera->position = {defaultCamPos[0], defaultCamPos[1], defaultCamPos[2]};
            camera->interest = {defaultCamIntPos[0], defaultCamIntPos[1], defaultCamIntPos[2]};
            camera->fov = kCAMERA_FOV;
            camera->projectionChanged = true;
            demoCameraSlot = int32_t(channel->add(camera));
            // A camera the channel refuses still belongs to this method and is deleted here. An
            // accepted one becomes current and stays registered under its slot until onExit.
            if (demoCameraSlot < 0) {
                delete camera;
            } else {
                demoCamera = camera;
                channel->setCurrent(demoCameraSlot);
            }
        }
    // Done before the comment is looked up, so the car appears even when the course has no
    // comment.
    initMyCar();
    const cCourseData* course = resultCourse(resultRace());
    const ta_comment::CourseEntry* entry =
        course ? ta_comment::courseOf(course->sectionName) : nullptr;
    demoScene = entry ? ta_comment::sceneOf(*entry, rank, rivalSelectIndex) : nullptr;
    commentScene = demoScene ? demoScene->number : 0;
    if (!demoScene) {
        nuvo::Platform::printf(
            "[seqTAResult] no comment for the course %s; the result goes on without it\n",
            course ? course->sectionName : "(none)");
        return;
    }
    characterScene = new cRivalScene;
    characterScene->initialize(kCHARACTER_SETTINGS);
    characterScene->deserializeEdgeTransparency(kEDGE_FILE);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setLightScatteringLightVector({0.0f, 0.0f, -1.0f});
    const ta_comment::Line* speakers[2] = {demoScene->first, demoScene->second};
    // A scene may have a single speaker, and the missing one is skipped. One speaker that fails to
    // load cancels the whole comment, including a partner already loaded.
    for (int32_t i = 0; i < 2; ++i) {
        if (!speakers[i])
            continue;
        if (!loadSpeaker(i, *speakers[i])) {
            nuvo::Platform::printf(
                "[seqTAResult] the comment TA%03d does not play; the result goes on without it\n",
                demoScene->number);
            termRivalCharacter();
            demoScene = nullptr;
            return;
        }
    }
    if (!speakers[1])
        voices[1].terminate();
    if (!initStage()) {
        termRivalCharacter();
        demoScene = nullptr;
        return;
    }
    const cSystem* machine = cSystem::_pInstance;
    bEnglish = !machine || machine->isEnglish() ? 1 : 0;
    // Counting from a negative frame holds the first pose for kDEMO_LEAD_TICKS ticks before the
    // talk moves.
    demoFrame = -kDEMO_LEAD_TICKS;
    // The first speaker's animation sets the length for both, so a scene needs a first speaker.
    demoFrameCount = characters[0]->getFrameCount();
    demoPhase = DEMO_TALK;
}

void seqTAResult::tickRivalCharacter()
{
    if (!demoScene || !characters[0])
        return;
    int32_t shown = 0;
    const DemoStep step = stepDemoClock(demoFrame, demoFrameCount, demoPhase, shown);
    // Both people and their voices get the same frame number, which keeps motion and sound
    // together.
    for (int32_t i = 0; i < 2; ++i) {
        if (!characters[i])
            continue;
        characters[i]->update(shown, -100.0f);
        voices[i].execute(shown);
    }
    if (step != DEMO_STEP_TALK_ENDED)
        return;
    // The loop follows the talk; a voice longer than the talk ends with it.
    const ta_comment::Line* speakers[2] = {demoScene->first, demoScene->second};
    // A loop that fails to load is only logged; the result carries on. The frame count is read
    // again afterwards, because the loop has its own length.
    for (int32_t i = 0; i < 2; ++i)
        if (characters[i] && speakers[i]
            && !characters[i]->loadAnimation(speakers[i]->loopAnim.c_str(),
                                             speakers[i]->loopFace.c_str()))
            nuvo::Platform::printf("[seqTAResult] the loop %s does not load\n",
                                   speakers[i]->loopAnim.c_str());
    demoFrameCount = characters[0]->getFrameCount();
    for (cDemoAudioPlayer& voice : voices)
        voice.terminate();
}

int32_t seqTAResult::balloonSpeaker() const
{
    if (!demoScene)
        return -1;
    // When both voices play at once the first speaker has priority.
    if (voices[0].isPlaying() && demoScene->first)
        return 0;
    if (voices[1].isPlaying() && demoScene->second)
        return 1;
    return -1;
}

// Null exactly when balloonSpeaker finds nobody; otherwise the two entries read by tickBalloon, in
// the language fixed when the comment was set up.
const char* const* seqTAResult::balloonLines() const
{
    const int32_t i = balloonSpeaker();
    if (i < 0)
        return nullptr;
    const ta_comment::Line* speaker = i == 0 ? demoScene->first : demoScene->second;
    return bEnglish ? speaker->english : speaker->japanese;
}

void seqTAResult::tickBalloon()
{
    if (!balloon)
        return;
    const int32_t speaker = balloonSpeaker();
    // Opens a balloon only on a change of speaker, not on each tick of the same voice. Silence
    // stores -1 below, so the sequence 0, -1, 0 opens the first speaker's balloon twice.
    if (speaker >= 0 && speaker != balloonShown) {
        const char* const* lines = balloonLines();
        for (int l = 0; l < 2; ++l) {
            // A line without a Shift-JIS form shows nothing rather than mojibake.
            if (!lines[l]
                || shiftjis::fromUtf8(balloonText[l], int(kBALLOON_LINE_BYTES), lines[l]) < 0)
                balloonText[l][0] = '\0';
        }
        balloon->openBalloon(balloonOf(speaker, demoScene->second != nullptr), balloonText[0],
                             balloonText[1]);
    }
    balloonShown = speaker;
    balloon->tick();
}

// Can be called repeatedly: a failed load, the rank-in screen, onExit and the destructor all come
// here. The people go before the scene they were initialized with. demoScene stays set, so
// tickRivalCharacter also checks characters[0].
void seqTAResult::termRivalCharacter()
{
    for (cDemoCharacter*& person : characters) {
        if (person)
            person->terminate();
        delete person;
        person = nullptr;
    }
    if (characterScene) {
        characterScene->destroy();
        delete characterScene;
        characterScene = nullptr;
    }
    for (cDemoAudioPlayer& voice : voices)
        voice.terminate();
}

void seqTAResult::carRotation(float tilt, float yaw, float (&rows)[3][3])
{
    const float ct = std::cos(tilt), st = std::sin(tilt), cy = std::cos(yaw), sy = std::sin(yaw);
    // Yaw about the vertical axis first, then tilt about the x axis. The middle column (0, ct, st)
    // does not contain the yaw, so the car spins about a fixed, leaning axis instead of wobbling:
    // at 10 degrees it is about (0, 0.985, 0.174).
    const float r[3][3] = {{cy, 0.0f, sy}, {st * sy, ct, -st * cy}, {-ct * sy, st, ct * cy}};
    std::memcpy(rows, r, sizeof r);
}

void seqTAResult::initMyCar()
{
    carState.init();
    carTilt = defaultCarAng;
    carYaw = 0.0f;
    carState.position = {defaultCarPos[0], defaultCarPos[1], defaultCarPos[2]};
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = resultRace();
    const cActor* actor =
        race && session ? race->getActor(session->getPlayerActorIndex()) : nullptr;
    // Borrowed from the actor and never deleted here; releaseMyCar just lets go of it.
    carModel = actor ? actor->carModel : nullptr;
    const cPlayerData* player = resultRecord();
    const int32_t garageSlot = player ? player->garage.currentCar : -1;
    // Checks the slot before indexing the garage. Without a player, a valid slot or a database
    // record, the tire offsets stay as carState.init() left them.
    const cCarSpec* spec = garageSlot >= 0 && garageSlot < cGarage::kNUM_SLOTS
                               ? &player->garage.cars[garageSlot]
                               : nullptr;
    const cCarData* record =
        spec && cCarDB::_pInstance ? cCarDB::_pInstance->getCar(spec->carId) : nullptr;
    if (record) {
        const auto parameter = [&](int i) {
            // A parameter that is not a finite number becomes 0, so it cannot spread through the
            // tire matrices.
            return std::isfinite(record->parameters[i]) ? record->parameters[i] : 0.0f;
        };
        const float a = parameter(kFRONT_TREAD), b = parameter(kREAR_TREAD);
        const float c = parameter(kFRONT_AXLE), d = parameter(kREAR_AXLE);
        // Wheels come in pairs mirrored in x, front at +z and rear at -z. A front tread value of
        // 0.75 and front axle of 1.2 give (0.75, 0, 1.2) and (-0.75, 0, 1.2).
        carState.tireMountOffset[0] = {a, 0.0f, c};
        carState.tireMountOffset[1] = {-a, 0.0f, c};
        carState.tireMountOffset[2] = {b, 0.0f, -d};
        carState.tireMountOffset[3] = {-b, 0.0f, -d};
    }
    // After the offsets, because placing the car also updates the tire matrices.
    placeMyCar();
    if (!carModel)
        return;
    // These three settings have to be read before the calls below change them; releaseMyCar writes
    // them back.
    carShadow = carModel->enableDrawShadow;
    carClipShadow = carModel->isEnableClipShadow();
    carCombined = carModel->enableCombinedObject;
    carModel->updateAttachedMaterial();
    carModel->setEnableDrawHumanModel(false);
    carModel->setEnableCombinedObject(true);
    carModel->setEnableDrawShadow(false);
    carModel->setEnableClipShadow(false);
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, false);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableBlendFrame(false);
    }
}

void seqTAResult::tickMyCar()
{
    // Places first and turns afterwards, so the first tick still shows the car at its starting
    // yaw.
    placeMyCar();
    carYaw += kCAR_TURN_PER_TICK;
}

void seqTAResult::releaseMyCar()
{
    if (!carModel)
        return;
    // The human model is switched on unconditionally, while the other three return to their saved
    // values. Nulling the pointer stops later updates and draws, and makes a second call do
    // nothing.
    carModel->setEnableDrawHumanModel(true);
    carModel->setEnableDrawShadow(carShadow);
    carModel->setEnableClipShadow(carClipShadow);
    carModel->setEnableCombinedObject(carCombined);
    carModel = nullptr;
}

void seqTAResult::placeMyCar()
{
    float rows[3][3];
    carRotation(carTilt, carYaw, rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            carState.bodyMatrix.m[r][c] = rows[r][c];
    // The position fills the fourth column beside the rotation. The tires are updated last, when
    // the body matrix is complete.
    carState.bodyMatrix.m[0][3] = carState.position.x;
    carState.bodyMatrix.m[1][3] = carState.position.y;
    carState.bodyMatrix.m[2][3] = carState.position.z;
    carState.updateTireMatrix();
}

bool seqTAResult::initStage()
{
    delete stage;
    stage = nullptr;
    const cCourseDB* courses = cCourseDB::_pInstance;
    // Looks the stage up by section name and uses the first match. Without a course database the
    // loop does not run and the result is false.
    for (size_t i = 0; courses && i < courses->records.size(); ++i) {
        const cCourseData& record = courses->records[i];
        if (std::strcmp(record.sectionName, kSTAGE) != 0)
            continue;
        stage = new cCourseModel();
        // Builds a course code in the same form as the run's: the record's index in the low byte,
        // combined with the kSTAGE_REVERSE bits.
        stage->initialize(&record, nullptr, nullptr, (i & 0xFFu) | kSTAGE_REVERSE, 0, false);
        if (cRenderer* renderer = cRenderer::_pInstance) {
            // A missing file keeps the renderer's previous settings.
            const cCourseModelSet& files = record.modelSets[0];
            renderer->loadSorvelShaderSetting(files.files[kSET_SORVEL_SHADER]);
            renderer->loadLightScatteringSetting(files.files[kSET_LIGHT_SCATTERING]);
            renderer->loadCarFogSetting(files.files[kSET_CAR_FOG]);
            renderer->loadEffectShaderSetting(files.files[kSET_EFFECT_SHADER]);
        }
        return true;
    }
    nuvo::Platform::printf("[seqTAResult] no \"%s\" course record: no stage, no comment\n", kSTAGE);
    // On false, initRivalCharacter drops the people it has already loaded, while the car remains.
    return false;
}
