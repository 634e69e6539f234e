/*
 * Builds, updates and tears down the race display: mirror frame, left and right blocks, tacho,
 * start and finish layouts, wrong-way sign and one effect box per car. initialize creates them
 * from the race, the course code and the player's car, largely hidden or inactive. onBeforeStart
 * and onDrawStanding then reveal them, and onFinish or onResult swap the 2D blocks for the finish
 * layout. Each frame onUpdate copies car state into the effect boxes before advancing them, and
 * onDraw draws them with the particles. The value setters test their target first, so they do
 * nothing once destroy has nulled it.
 */
#include "ui/race/cVeloGamePack.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/TextHelpers.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "car/cCarProgram.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cNavimap.h"
#include "ui/race/cVelo2DBackMirror.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DLensFlare.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloEffectBox.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"
#include "ui/screens/SjisTexts.h"

namespace {

// Added to the yaw in startMatrix, which turns the start layout to face against the car's heading.
constexpr float kHALF_TURN = 3.14159265358979323846f;
constexpr long kFINISH_TEXT = 0;
constexpr const char* kBEST_ENGLISH = "NEW PERSONAL BEST!";
constexpr const char* kBEST_JAPANESE_UTF8[] = {"自己ベストタイムを更新しました。"};

// Clamps instead of wrapping where long is 64 bits wide: 3000000000 becomes 2147483647. Where long
// is 32 bits the value passes through unchanged.
int32_t saturate(long value)
{
    return int32_t(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
}

// Null without a race, so callers can test the race and the player's car with one check.
cActor* playerActor(const cRace* race)
{
    return race != nullptr ? race->getActor(race->getPlayerIndex()) : nullptr;
}

// Sets both flags, because several effects here are created with just one of them cleared. A null
// effect is ignored, so callers need not test first.
void show(cVeloEffect* effect)
{
    if (!effect)
        return;
    effect->visible = 1;
    effect->active = 1;
}

void hide(cVeloEffect* effect)
{
    if (!effect)
        return;
    effect->visible = 0;
    effect->active = 0;
}

// Takes the pointer by reference so that the member itself becomes null. The methods that test the
// member then skip it, and a second call returns at once.
template <class T>
void stopAndDelete(T*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

// The aura looks by class 0 to 6; the first colour always has alpha 0, the second alpha 1.
constexpr cVeloGamePack::sAuraLook kAURAS[7] = {
    {{0.208955f, 0.485075f, 0.485075f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f},
    {{0.0f, 0.4f, 1.0f, 0.0f}, {0.1f, 0.5f, 1.0f, 1.0f}, 0.75f},
    {{0.1f, 0.69f, 0.81f, 0.0f}, {0.13f, 0.81f, 0.82f, 1.0f}, 0.75f},
    {{0.34f, 0.73f, 0.7f, 0.0f}, {0.57f, 0.89f, 0.71f, 1.0f}, 0.75f},
    {{0.57f, 0.85f, 0.66f, 0.0f}, {0.66f, 1.0f, 0.63f, 1.0f}, 0.75f},
    {{0.6f, 0.85f, 0.33f, 0.0f}, {0.69f, 1.0f, 0.36f, 1.0f}, 0.75f},
    {{0.98f, 0.93f, 0.33f, 0.0f}, {0.98f, 0.95f, 0.36f, 1.0f}, 0.75f},
};
// Used by auraLook for any class outside 0 to 6, negative ones included. Unlike the table rows,
// its first colour has alpha 1.
constexpr cVeloGamePack::sAuraLook kAURA_ABOVE = {
    {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f};

} // namespace

// The course model makes its map through the hooks while the race pack exists.
cVeloGamePack::cVeloGamePack()
{
    cNavimap::installHooks();
}

// The effects are torn down while the map hooks are still installed; the hooks go last, mirroring
// the constructor.
cVeloGamePack::~cVeloGamePack()
{
    destroy();
    cNavimap::removeHooks();
}

// Null when there is no pack manager. The static_cast makes no run-time check, so the manager's
// game pack must really be an iRaceHud.
iRaceHud* cVeloGamePack::currentHud()
{
    const cVeloPackManager* manager = cVeloPackManager::get();
    return manager != nullptr ? static_cast<iRaceHud*>(manager->getGamePack()) : nullptr;
}

// Computes out = Rz(rz) x Rx(rx) x Ry(ry + pi), so a column vector is turned by yaw first, then
// pitch, then roll. The translation column is zero: the result carries orientation and no
// position. With all three angles 0 the diagonal is -1, 1, -1, a half turn about the y axis.
void cVeloGamePack::startMatrix(float rx, float ry, float rz, float out[3][4])
{
    const float cx = std::cos(rx), sx = std::sin(rx);
    const float cy = std::cos(ry + kHALF_TURN), sy = std::sin(ry + kHALF_TURN);
    const float cz = std::cos(rz), sz = std::sin(rz);
    const float rzm[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const float rxm[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const float rym[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    float zx[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            zx[r][c] = rzm[r][0] * rxm[0][c] + rzm[r][1] * rxm[1][c] + rzm[r][2] * rxm[2][c];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = zx[r][0] * rym[0][c] + zx[r][1] * rym[1][c] + zx[r][2] * rym[2][c];
        out[r][3] = 0.0f;
    }
}

void cVeloGamePack::initialize(long raceMode)
{
    // A pack set up again without its tear-down would lose the previous race's effects.
    destroy();
    cVeloPack::initialize();
    initialised = 1;
    frameStep = 0.0f;
    elapsedFrames = 0.0f;
    headLightGlare = true;
    standingShown = false;
    wrongWayFlag = false;
    mode = int32_t(raceMode);

    cRace* race = hud::currentRace();
    const cActor* player = playerActor(race);
    // Without a player car the pack still counts as initialised, so a later destroy runs the base
    // tear-down as well.
    if (!player)
        return;
    const cCourse* course = race->getCourse();
    // Bits 24 to 27 hold the weather and bits 20 to 23 the time of day. For example 0x01100000
    // gives 1 and 1, a wet night for the effect boxes, while 0 and 0 is the one pair that gets a
    // lens flare. A missing course reads as code 0 and so also gets the flare.
    const uint32_t code = course ? uint32_t(course->getCourseCode()) : 0u;
    const uint32_t weather = (code >> 24) & 0xF;
    const uint32_t timeOfDay = (code >> 20) & 0xF;

    mirrorFrame = new cVelo2DBackMirror(VELO_GAMEPATH(cVelo2DBackMirror::kSTEM));
    mirrorFrame->initialize();
    mirrorFrame->visible = 0;

    leftBlock = new cVelo2DLeftBlock(VELO_GAMEPATH(cVelo2DLeftBlock::kSTEM));
    leftBlock->initialize(raceMode);
    leftBlock->active = 0;

    rightBlock = new cVelo2DRightBlock(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    // 1 - index picks the other of two cars, 0 for 1 and 1 for 0, so it relies on the player
    // sitting in one of the first two places.
    const cActor* opponent = race->getActorCount() >= 2 ? race->getActor(1 - race->getPlayerIndex())
                                                        : nullptr;
    // The opponent's lamp state and the course code are stored before the block's initialize, so
    // they are already in place when it runs.
    rightBlock->opponentLightAtStart =
        opponent != nullptr && (opponent->carState.flags & cCarState::kFLAG_HEADLAMP) != 0;
    rightBlock->courseCode = code;
    rightBlock->initialize(raceMode);
    rightBlock->active = 0;
    rightBlock->setRivalIndex(rivalIndex);
    if (raceMode == hud::kMODE_STORY || raceMode == hud::kMODE_DEVELOPER)
        rightBlock->initRivalFace();

    if (weather == 0 && timeOfDay == 0) {
        lensFlare = new cVelo2DLensFlare(cVelo2DLensFlare::kPATH);
        lensFlare->initialize();
    }

    tacho = new cVelo2DTacho(VELO_GAMEPATH(cVelo2DTacho::kSTEM));
    const cCarSpec* spec = player->carModel ? player->carModel->carSpec : nullptr;
    // A car without a model or spec gets flag word 0, again set ahead of initialize.
    tacho->specFlags = spec ? spec->carFlag : 0u;
    tacho->initialize();
    hide(tacho);

    initializeEffectBox(race, weather == 1, timeOfDay == 1, raceMode);

    start3D = new cVeloStart;
    start3D->initialize(raceMode, true);
    start3D->lifeTime = kSTART_FRAMES;
    start3D->autoRelease = 1;
    // startMatrix overwrites all twelve values of the unit matrix, so the 3D start layout takes
    // the player car's orientation at this moment and does not follow later turns.
    _sSerial::_sMatrix34 placement = _sSerial::_sMatrix34::unit;
    startMatrix(player->carState.pitch, player->carState.yaw, player->carState.roll, placement.m);
    start3D->setMatrix(placement);
    hide(start3D);

    start2D = new cVeloStart;
    start2D->initialize(raceMode, false);
    hide(start2D);
    start2D->lifeTime = kSTART_FRAMES;
    start2D->autoRelease = 1;

    particleManager.initialize(race);

    finish = new cVeloEffect(VELO_GAMEPATH(kFINISH_STEM));
    finish->initialize(0);
    hide(finish);

    naviMapLayout = new cVeloEffect(VELO_GAMEPATH(kNAVIMAP_STEM));
    naviMapLayout->initialize(0);
    hide(naviMapLayout);
    // The map stays off in the renderer until onDrawStanding passes on its showMap choice.
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawNavimap(false);

    wrongWay = new cVeloWrongWay;
    wrongWay->initialize();
    // permanent on the layout data and resident on the effect are set as a pair; destroy has to
    // clear both before it deletes the sign.
    if (cVeloData* data = wrongWay->getVeloData())
        data->permanent = 1;
    wrongWay->resident = 1;

    elapsedFrames = 0.0f;
}

// Guarded by initialised, so it can be called from initialize, from the destructor or twice in a
// row; only the first call after an initialize does the work.
void cVeloGamePack::destroy()
{
    if (!initialised)
        return;
    stopAndDelete(leftBlock);
    stopAndDelete(rightBlock);
    stopAndDelete(tacho);
    stopAndDelete(mirrorFrame);
    destroyEffectBox();
    stopAndDelete(start2D);
    stopAndDelete(start3D);
    particleManager.terminate();
    // Withdraws the two keep-alive flags set by initialize before the sign is destroyed, while its
    // layout data can still be reached through it.
    if (wrongWay) {
        if (cVeloData* data = wrongWay->getVeloData())
            data->permanent = 0;
        wrongWay->resident = 0;
        stopAndDelete(wrongWay);
    }
    stopAndDelete(finish);
    stopAndDelete(naviMapLayout);
    stopAndDelete(lensFlare);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawNavimap(false);
    cVeloPack::destroy();
    initialised = 0;
}

// Returns the base pack's step unchanged, and uses that same step for the effect boxes and the
// elapsed time. Without a race only the base update runs.
float cVeloGamePack::onUpdate()
{
    const float step = cVeloPack::onUpdate();
    const cRace* race = hud::currentRace();
    if (!race)
        return step;
    for (long slot = 0; slot < 2; ++slot) {
        cVeloEffectBox* box = effectBox[slot];
        const cActor* car = race->getActor(slot);
        if (!box || !car)
            continue;
        box->setEnableGushTest(false);
        box->setEnableDrawHeadLightGlare(headLightGlare);
        const cCarState& state = car->carState;
        // The wheel values must go in before box->update, so that the box works with this frame's
        // state. Skid dust feeds the mode 2 density and skid smoke the mode 1 density.
        for (long w = 0; w < long(cVeloEffectBox::kWHEELS); ++w) {
            box->setTireSpeed(w, state.tireTravel[w]);
            box->setDensity(w, cVeloEffectBox::SMOKE_MODE_2, state.skidDust[w]);
            box->setDensity(w, cVeloEffectBox::SMOKE_MODE_1, state.skidSmoke[w]);
        }
        box->update(step);
    }
    if (playerActor(race) && wrongWay) {
        wrongWay->report(wrongWayFlag);
        // Elapsed time still at zero marks the first update, which requests the fade-in. A step of
        // 0 leaves it at zero, so the next update requests the fade again; the first non-zero step
        // ends this.
        if (std::fabs(elapsedFrames) < 1.1920929e-07f) {
            if (cVeloManager* manager = cVeloManager::get())
                manager->FadeIn(kFADE_IN_FRAMES);
        }
        elapsedFrames += step;
        particleManager.update();
    }
    return step;
}

void cVeloGamePack::onDraw()
{
    for (cVeloEffectBox* box : effectBox)
        if (box)
            box->draw();
    particleManager.draw();
}

void cVeloGamePack::onBeforeStart()
{
    show(start3D);
    show(start2D);
}

// Works once per initialize: standingShown makes later calls return at once, even with another
// showMap value.
void cVeloGamePack::onDrawStanding(bool showMap)
{
    if (standingShown)
        return;
    if (leftBlock) {
        leftBlock->active = 1;
        if (rightBlock)
            rightBlock->active = 1;
    }
    show(tacho);
    // In story mode, auras that were switched on for the two cars before the start end here.
    if (mode == hud::kMODE_STORY) {
        setEnableDrawAura(0, false);
        setEnableDrawAura(1, false);
    }
    if (showMap)
        show(naviMapLayout);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawNavimap(showMap);
    standingShown = true;
}

// A missing layout counts as dead, so a caller waiting for the start camera is not held up.
// Otherwise any one of three things ends it: the layout is no longer registered, its animation has
// finished, or an auto-released layout has a lifeTime of practically 0.
bool cVeloGamePack::isStartCameraDead() const
{
    if (!start3D)
        return true;
    const bool timedOut = start3D->autoRelease && std::fabs(start3D->lifeTime) < 1.1920929e-07f;
    return !start3D->registered || start3D->CheckFinish() || timedOut;
}

void cVeloGamePack::initRace(long sections)
{
    if (leftBlock)
        leftBlock->setSectionCount(sections);
}

void cVeloGamePack::onFinish(cRace* race)
{
    if (finish) {
        show(finish);
        finish->swapMomlist(0, 0, 1, 1);
        // Blanks the message with a space. onResult does the same, so setBestTimeString has to be
        // called after them or its text is lost.
        finish->setOlfText(kFINISH_TEXT, " ", true);
    }
    clear2D(race);
}

void cVeloGamePack::onResult(long result, cRace* race)
{
    if (finish) {
        show(finish);
        // The list number is the result plus 2, which keeps it apart from list 1 used by onFinish.
        // A result outside the range leaves the current list in place but still shows the layout.
        if (result >= RESULT_WON && result <= RESULT_ABORTED)
            finish->swapMomlist(0, 0, static_cast<unsigned long>(result + 2), 1);
        finish->setOlfText(kFINISH_TEXT, " ", true);
    }
    clear2D(race);
}

// The mirror has two switches, the frame layout here and the image in the renderer, and both go
// off. A null race is accepted; then only the course model's map is left as it was.
void cVeloGamePack::clear2D(cRace* race)
{
    hide(leftBlock);
    hide(rightBlock);
    hide(naviMapLayout);
    hide(tacho);
    const cCourse* course = race ? race->getCourse() : nullptr;
    if (cCourseModel* model = course ? course->getModel() : nullptr)
        model->setNavimapVisible(false);
    if (mirrorFrame)
        mirrorFrame->visible = 0;
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawBackMirror(false);
}

void cVeloGamePack::setBestTimeString()
{
    if (!finish)
        return;
    // Built on the first call and kept for the rest of the program, so the text is not prepared
    // again on later calls.
    static const SjisTexts<1> japanese(kBEST_JAPANESE_UTF8);
    finish->setOlfText(kFINISH_TEXT, isLanguageJapanese() ? japanese[0] : kBEST_ENGLISH, true);
}

void cVeloGamePack::setTimeLeft(long seconds)
{
    if (leftBlock)
        leftBlock->timeLeft = saturate(seconds);
}

void cVeloGamePack::setTotalTime(long ms)
{
    if (leftBlock)
        leftBlock->totalTime = saturate(ms);
}

void cVeloGamePack::isLapTime(bool lap)
{
    if (leftBlock)
        leftBlock->lapTime = lap;
}

void cVeloGamePack::setSectionTime(long section, long ms)
{
    if (leftBlock)
        leftBlock->setSectionTime(section, ms);
}

void cVeloGamePack::setVictories(long victories)
{
    if (leftBlock)
        leftBlock->victories = saturate(victories);
}

void cVeloGamePack::setAdvantage(float metres)
{
    if (rightBlock)
        rightBlock->advantage = metres;
}

void cVeloGamePack::setEnableOpponentHeadLight(bool on)
{
    if (rightBlock)
        rightBlock->setEnableOpponentHeadLight(on);
}

void cVeloGamePack::updateSectionTime(long ms, long section)
{
    if (rightBlock)
        rightBlock->updateSectionTime(ms, section);
}

void cVeloGamePack::setTATimeTypeLeft()
{
    if (rightBlock)
        rightBlock->changeTATimeType(false);
}

void cVeloGamePack::setTATimeTypeRight()
{
    if (rightBlock)
        rightBlock->changeTATimeType(true);
}

void cVeloGamePack::setRivalFace(long face)
{
    if (rightBlock)
        rightBlock->rivalFacePattern = saturate(face);
}

// The face is loaded again only if the block accepts the index and its own mode is story or
// developer, the same two modes in which initialize loads it.
void cVeloGamePack::setRival(long index)
{
    if (!rightBlock || !rightBlock->setRivalIndex(index))
        return;
    if (rightBlock->blockMode == hud::kMODE_STORY || rightBlock->blockMode == hud::kMODE_DEVELOPER)
        rightBlock->initRivalFace();
}

void cVeloGamePack::setDriver(long value)
{
    if (rightBlock)
        rightBlock->driverWord = saturate(value);
}

// A slot outside 0 to kSECTIONS - 1 is ignored, which keeps the write inside the array;
// setDiffRecord follows the same rule.
void cVeloGamePack::setRecord(long slot, long value)
{
    if (rightBlock && slot >= 0 && slot < cVelo2DRightBlock::kSECTIONS)
        rightBlock->records[slot] = saturate(value);
}

void cVeloGamePack::setDiffRecord(long slot, long value)
{
    if (rightBlock && slot >= 0 && slot < cVelo2DRightBlock::kSECTIONS)
        rightBlock->diffRecords[slot] = saturate(value);
}

void cVeloGamePack::setWin(long slot, float value)
{
    if (start2D)
        start2D->setWin(slot, value);
}

// Switches the frame layout alone and leaves the renderer's mirror flag untouched; getMirror
// likewise reports just the frame.
void cVeloGamePack::setMirror(bool on)
{
    if (mirrorFrame)
        mirrorFrame->visible = on ? 1 : 0;
}

bool cVeloGamePack::getMirror() const
{
    return mirrorFrame && mirrorFrame->visible;
}

void cVeloGamePack::setTacho(bool automatic, float engineSpeed, float speed, int32_t gear)
{
    if (!tacho)
        return;
    tacho->indicator = automatic ? 1 : 0;
    tacho->engineSpeed = engineSpeed;
    tacho->speed = speed;
    tacho->gear = gear;
}

// Reverses the scale: driver class 16 gives aura 0 and class 10 gives aura 6. For any other class
// it returns false and leaves out unchanged.
bool cVeloGamePack::getAuraID(DRIVER_CLASS driverClass, AURA_CLASS_ID& out)
{
    if (driverClass < 10 || driverClass > 16)
        return false;
    out = AURA_CLASS_ID(16 - driverClass);
    return true;
}

cVeloGamePack::sAuraLook cVeloGamePack::auraLook(long auraClass)
{
    return auraClass >= 0 && auraClass <= 6 ? kAURAS[auraClass] : kAURA_ABOVE;
}

// Drops existing boxes first, so a repeated call does not leak them. A slot without a car keeps a
// null box, which the update and draw loops skip.
void cVeloGamePack::initializeEffectBox(cRace* race, bool wet, bool night, long raceMode)
{
    destroyEffectBox();
    if (!race)
        return;
    const cActor* player = playerActor(race);
    const cCarProgram* controller = player ? player->carProgram : nullptr;
    for (long slot = 0; slot < 2; ++slot) {
        cActor* car = race->getActor(slot);
        if (!car)
            continue;
        auto* box = new cVeloEffectBox;
        box->initialize(car, wet, night);
        // The box belongs to the player when its slot matches the slot of the player car's
        // program; without a program neither box is marked.
        box->isPlayerCar = controller != nullptr && controller->slot == slot;
        if (raceMode != hud::kMODE_STORY)
            box->setEnableAuraEffect(false);
        effectBox[slot] = box;
    }
}

void cVeloGamePack::destroyEffectBox()
{
    for (cVeloEffectBox*& box : effectBox) {
        if (!box)
            continue;
        box->destroy();
        delete box;
        box = nullptr;
    }
}

// Sets colours and size only; whether the aura is drawn is decided separately by
// setEnableDrawAura.
void cVeloGamePack::setAuraRank(long car, AURA_CLASS_ID auraClass)
{
    cVeloEffectBox* box = getEffectBox(car);
    if (!box)
        return;
    const sAuraLook look = auraLook(auraClass);
    box->setAuraColor({look.first[0], look.first[1], look.first[2], look.first[3]},
                      {look.second[0], look.second[1], look.second[2], look.second[3]});
    box->setAuraSizeFactor(look.sizeFactor);
}

void cVeloGamePack::setEnableDrawAura(long car, bool on)
{
    if (cVeloEffectBox* box = getEffectBox(car))
        box->setEnableAuraEffect(on);
}

// Chooses the look from the player's driver class and switches the aura on, returning true. A null
// player or a class outside 10 to 16 switches it off and returns false, so an earlier aura does
// not linger on that car.
bool cVeloGamePack::setEnableDrawAura(long car, const cPlayer* player)
{
    AURA_CLASS_ID auraClass = AURA_0;
    if (player && getAuraID(player->data.driverClass.classNo, auraClass)) {
        setAuraRank(car, auraClass);
        setEnableDrawAura(car, true);
        return true;
    }
    setEnableDrawAura(car, false);
    return false;
}

// Shortens a Shift-JIS text in place and ends it with the two-byte ellipsis 0x81 0x63. Texts of up
// to 2n bytes stay whole: with n = 10, 20 bytes are kept, while 21 single-byte characters become 8
// plus the mark, 10 bytes in all. The writes end at index n at the latest, inside the old text, so
// the buffer need not be larger.
void cVeloGamePack::lockStrLen(char* text, long n) const
{
    if (!text || n < 2)
        return;
    if (long(std::strlen(text)) <= 2 * n)
        return;
    long cut = n - 2;
    // Never inside a pair: walk the characters up to the cut.
    long at = 0;
    // With n = 10 the cut is 8. One single-byte character followed by pairs moves at through 1, 3,
    // 5 and 7; the next pair would end at 9, so the cut becomes 7 and the result is 9 bytes long.
    while (at < cut) {
        const long length = sjisIsLead(static_cast<unsigned char>(text[at])) ? 2 : 1;
        if (at + length > cut)
            break;
        at += length;
    }
    cut = at;
    text[cut] = '\x81';
    text[cut + 1] = '\x63';
    text[cut + 2] = '\0';
}
