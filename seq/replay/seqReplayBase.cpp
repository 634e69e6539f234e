/*
 * Supplies the steps a replay sequence goes through around a race it is handed: session, loading
 * screen, cameras, effects and fades. Effects are set up by initEffect, advanced by updateEffect
 * after the race's update, drawn through drawReplay and ended by termEffect while the race still
 * exists. Cameras are handled by slot number in the main camera channel, where -1 means none. Most
 * steps check for a missing race, channel or manager, and the release steps clear what they free,
 * so the different ways out of a sequence may repeat them.
 */
#include "seq/replay/seqReplayBase.h"

#include <cmath>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "course/cCourse.h"
#include "media/audio/caAppAudio.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cSuperPlayCamera.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/cVeloEffectBox.h"
#include "ui/race/cVeloReplay2D.h"

namespace {

// Looked up afresh on each call and null when there is no camera interface, so every user checks
// the result.
cCameraChannel* activeChannel()
{
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras != nullptr ? cameras->getMainChannel() : nullptr;
}

} // namespace

seqReplayBase::~seqReplayBase()
{
    for (cVeloEffectBox*& box : effectBoxes) {
        if (box == nullptr)
            continue;
        box->destroy();
        delete box;
        box = nullptr;
    }
    releaseOverlay();
    particles.terminate();
}

void seqReplayBase::initEffect(cRace* r, cCourse* course)
{
    if (r == nullptr)
        return;
    particles.initialize(r);
    const uint32_t code = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
    const int32_t cars = r->getActorCount() < kMAX_CARS ? r->getActorCount() : kMAX_CARS;
    for (int32_t i = 0; i < cars; ++i) {
        // A repeated call replaces the old box instead of leaking it.
        if (effectBoxes[i] != nullptr) {
            effectBoxes[i]->destroy();
            delete effectBoxes[i];
        }
        auto* box = new cVeloEffectBox;
        // Without a course the code is 0, which reads as neither wet nor night. A code of
        // 0x01100000 is both: bits 20 to 23 and bits 24 to 27 each hold 1.
        box->initialize(r->getActor(i), isWet(code), isNight(code));
        box->isPlayerCar = i == r->getPlayerIndex();
        box->setEnableAuraEffect(false);
        effectBoxes[i] = box;
    }
}

void seqReplayBase::updateEffect(cRace* r)
{
    particles.update();
    if (r == nullptr)
        return;
    // Since the race last computed its race time: now - (start time + offset + race time).
    // 32-bit clock arithmetic wraps, as the race's does.
    const uint32_t computed =
        uint32_t(r->getStartTime()) + uint32_t(r->getTimeOffset()) + uint32_t(r->getLastRaceTime());
    // With start 1000, offset 0 and race time 500, a clock of 1516 gives 16 ms. The cast back to
    // signed keeps a clock slightly behind the race as a small negative number instead of about
    // four billion.
    const float frameMs = float(int32_t(uint32_t(cTimer::now()) - computed));
    const int32_t cars = r->getActorCount() < kMAX_CARS ? r->getActorCount() : kMAX_CARS;
    for (int32_t i = 0; i < cars; ++i) {
        cActor* actor = r->getActor(i);
        cVeloEffectBox* box = effectBoxes[i];
        // A box is null until initEffect has run. seqLiveRace already updates while its models
        // load, so that case does occur.
        if (actor == nullptr || actor->currentCarState == nullptr || box == nullptr)
            continue;
        const cCarState& s = *actor->currentCarState;
        box->setEnableDrawHeadLightGlare((s.flags & 1u) != 0);
        for (long w = 0; w < long(cVeloEffectBox::kWHEELS); ++w) {
            box->setTireSpeed(w, s.speed);
            box->setDensity(w, cVeloEffectBox::SMOKE_MODE_2, s.skidSmoke[w]);
            box->setDensity(w, cVeloEffectBox::SMOKE_MODE_1, s.skidDust[w]);
        }
        box->update(frameMs);
    }
}

void seqReplayBase::drawEffect(cRace* r)
{
    // A trail drawn across a cut would join the old shot to the new one.
    const cCameraChannel* channel = activeChannel();
    if (const cCamera* camera = channel != nullptr ? channel->getCurrent() : nullptr) {
        const bool director =
            camera->kind == cCamera::KIND_REPLAY_DIRECTOR || camera->kind == cCamera::KIND_LIVE;
        // The cast is valid only because the kind was checked first; a kind added to that test
        // must belong to a class derived from cSuperPlayCamera.
        if (director && static_cast<const cSuperPlayCamera*>(camera)->cutFlag)
            particles.resetLocus();
    }
    particles.draw();
    if (r == nullptr)
        return;
    const int32_t cars = r->getActorCount() < kMAX_CARS ? r->getActorCount() : kMAX_CARS;
    for (int32_t i = 0; i < cars; ++i)
        if (effectBoxes[i] != nullptr)
            effectBoxes[i]->draw();
}

void seqReplayBase::termEffect()
{
    // May be called repeatedly, as a parent signal followed by onExit does; the boxes are null
    // after the first call.
    particles.terminate();
    for (cVeloEffectBox*& box : effectBoxes) {
        if (box == nullptr)
            continue;
        box->destroy();
        delete box;
        box = nullptr;
    }
}

void seqReplayBase::releaseOverlay()
{
    if (overlay == nullptr)
        return;
    overlay->terminate();
    delete overlay;
    overlay = nullptr;
}

void seqReplayBase::setAttractLamp(bool on)
{
    // Only this lamp's bit is changed, so the other lamps in the mask keep their state.
    if (on)
        cUi::lightPatternMask[1] |= kATTRACT_LAMP;
    else
        cUi::lightPatternMask[1] &= ~kATTRACT_LAMP;
}

void seqReplayBase::beginSession()
{
    // Anything still pointing into the earlier session, its race included, is invalid after this
    // line. Deleting null is harmless when there was none.
    delete cGameSession::_pInstance;
    auto* session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    session->setPlayerActorIndex(0);
}

void seqReplayBase::endSession()
{
    delete cGameSession::_pInstance;
    // Cleared because other code tests this pointer to learn whether a session exists.
    cGameSession::_pInstance = nullptr;
}

void seqReplayBase::startLoadingScreen()
{
    if (cVeloManager* manager = cVeloManager::get())
        manager->startLoadingScreen(false);
}

void seqReplayBase::stopLoadingScreen()
{
    // The check lets exit paths call this without knowing whether the screen is still up.
    if (cVeloManager* manager = cVeloManager::get(); manager && manager->isLoadingScreen())
        manager->stopLoadingScreen();
}

int32_t seqReplayBase::registerCamera(cCamera* camera)
{
    cCameraChannel* channel = activeChannel();
    const long slot = channel != nullptr ? channel->add(camera) : -1;
    // On -1 the caller must not use its camera pointer again. On success the camera belongs to the
    // channel and is given up through removeCamera.
    if (slot < 0)
        delete camera;
    return int32_t(slot);
}

void seqReplayBase::showCamera(int32_t slot)
{
    if (cCameraChannel* channel = activeChannel(); channel && slot >= 0)
        channel->setCurrent(slot);
}

bool seqReplayBase::isShown(int32_t slot)
{
    const cCameraChannel* channel = activeChannel();
    return channel != nullptr && slot >= 0 && channel->currentSlot == slot;
}

void seqReplayBase::removeCamera(int32_t& slot)
{
    if (cCameraChannel* channel = activeChannel(); channel && slot >= 0)
        channel->remove(slot);
    // The caller's variable is reset even when no channel was found, so a second call with it does
    // nothing.
    slot = -1;
}

int32_t seqReplayBase::musicLevel()
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_MUSIC);
}

void seqReplayBase::addFadeOut(int32_t durationMs)
{
    if (race == nullptr)
        return;
    // Both fades are tasks on the race, so the race must stay alive and running for their whole
    // duration. The music level is read once here, when the task is made.
    race->effectTasks().addTail(new cFadeOutTask(durationMs));
    race->effectTasks().addTail(new cBgmFadeOutTask(durationMs, musicLevel()));
}

void seqReplayBase::drawReplay(bool drawRace)
{
    if (race == nullptr)
        return;
    race->drawingFlags().lightScatteringFromPlayer = false;
    const cCourse* course = race->getCourse();
    const cCameraChannel* channel = activeChannel();
    const cCamera* camera = channel != nullptr ? channel->getCurrent() : nullptr;
    cRenderer* renderer = cRenderer::_pInstance;
    if (course != nullptr && isNight(uint32_t(course->getCourseCode())) && camera && renderer) {
        // The vector is the negated third row of the view matrix, tilted by 0.2 down the y axis. A
        // row of (0, 0, 1) gives (0, -0.2, -1), normalized to about (0, -0.196, -0.981).
        const float* row = camera->view.m[2];
        _sSerial::_sVector3d v(-row[0], -0.2f - row[1], -row[2]);
        // A row of (0, -0.2, 0) cancels to a zero vector, which has no direction to normalize. In
        // that case, or with a non-finite matrix, the renderer keeps its previous vector.
        if (v.length() > 0.0f && std::isfinite(v.length()))
            renderer->setLightScatteringLightVector(v.normalized());
    }
    // A caller passing false has to draw the race itself, as seqLiveRace::onDraw does.
    if (drawRace)
        race->draw();
    drawEffect(race);
    if (overlay != nullptr)
        overlay->draw();
}
