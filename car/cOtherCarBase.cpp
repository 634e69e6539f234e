/*
 * Derives effects for cars that have a pose but no physics: speed, slip and skid come from how far
 * the body matrix moved since the last call. initCollyAndEffect must run first to set the corners
 * and the previous position; tickCollyAndEffect then runs once per frame, since its factors assume
 * one call per frame. The sound methods work apart from that, on the state's flags and the engine
 * sound the car owns.
 */
#include "car/cOtherCarBase.h"

#include "car/EngineSound.h"
#include "car/cActor.h"
#include "car/sActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "player/database/cCarData.h"
#include "race/base/cRace.h"

#include <algorithm>
#include <cmath>

void cOtherCarBase::initCollyAndEffect()
{
    const uint16_t carId = carSpec != nullptr ? carSpec->carId : 0;
    const cCarData* record = cActor::findCarRecord(carId);
    // Without a record, or for values that are not finite, the geometry falls back to 0, which
    // puts the corners at the body origin.
    float g[13] = {};
    if (record != nullptr)
        for (int i = 0; i < 13; ++i)
            g[i] = std::isfinite(record->parameters[i]) ? record->parameters[i] : 0.0f;
    const float h = -(g[9] + g[12]);
    const float corners[4][3] = {
        {g[4], h, g[6]}, {-g[4], h, g[6]}, {g[5], h, -g[7]}, {-g[5], h, -g[7]},
    };
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            corner[i][k] = corners[i][k];
    // The first step is therefore measured from the world origin and is normally thrown out as a
    // jump.
    prevPos[0] = prevPos[1] = prevPos[2] = 0.0f;
}

void cOtherCarBase::tickCollyAndEffect()
{
    cCarState* cs = getCarState();
    if (cs == nullptr)
        return;
    const auto& m = cs->bodyMatrix.m;
    const _sSerial::_sVector3d T = cs->bodyMatrix.getTranslation();
    const float d[3] = {T.x - prevPos[0], T.y - prevPos[1], T.z - prevPos[2]};
    // Projects the step onto a column of the body matrix: 0 is the sideways axis, 2 the forward
    // one.
    auto dotAxis = [&](int axis) { return m[0][axis] * d[0] + m[1][axis] * d[1] + m[2][axis] * d[2]; };
    // 1. and 2. the frame's step along the body and across it
    const float f = dotAxis(2);
    // A forward step of 0.5 m gives 108 km/h, and backward motion gives a negative speed. NaN
    // fails both comparisons, so the old values stay.
    if (f > -kJUMP && f < kJUMP) {
        cs->speed = f * kFRAME_KMH;
        // Sideways motion up to 0.1 m a frame gives no slip. 0.2 m gives s = 0.2 and slip 0.48;
        // from 0.35 m on it stays at 1.2.
        const float s = (std::fabs(dotAxis(0)) - 0.1f) * 2.0f;
        const float slip = s < 0.0f ? 0.0f : (s > 0.5f ? 1.2f : s * 2.0f * 1.2f);
        for (int w = 0; w < 4; ++w) {
            cs->tireTravel[w] = f;
            cs->skidSmoke[w] = slip;
            cs->skidDust[w] = slip;
        }
    }
    // 3. skid from braking at speed: (km/h x brake - 20) / 40 with the frame step at 216
    const float c = (cs->tireTravel[0] * cs->brake - 0.09259259f) / 0.18518518f;
    // The first tyre's value is the running total; all four are written back equal.
    float skid = cs->brakeHeat[0];
    if (!std::isfinite(skid))
        skid = 0.0f;
    // With the brake at 1, a step of 0.5 m gives c = 2.2 and the full gain of 1/30, so skid fills
    // in 30 frames. A step of 0.2 m gives c = 0.58 and a gain of about 0.019. Otherwise it fades
    // from full in about 67 frames.
    if (c > 1.0f)
        skid = std::min(1.0f, skid + 1.0f / 30.0f);
    else if (c > 0.0f)
        skid = std::min(1.0f, skid + c / 30.0f);
    else
        skid = std::max(0.0f, skid - 0.015f);
    for (float& v : cs->brakeHeat)
        v = skid;
    // 4. the course under the body, at the corners and under the tyres
    cCourseCollision* colli = course != nullptr ? course->getCollision() : nullptr;
    // Without course collision the earlier results stay in the state.
    if (colli != nullptr) {
        colli->check(&cs->colliResult[cCarState::kCOLLI_BODY], T);
        for (int i = 0; i < 4; ++i) {
            const _sSerial::_sVector3d local(corner[i][0], corner[i][1], corner[i][2]);
            const _sSerial::_sVector3d world = cs->bodyMatrix.transformPoint(local);
            colli->checkWall(&cs->colliResult[cCarState::kCOLLI_CORNER + i], world, T);
        }
        for (int i = 0; i < 4; ++i)
            colli->check(&cs->colliResult[cCarState::kCOLLI_TIRE + i],
                         cs->tireMatrix[i].getTranslation());
    }
    // 5.
    prevPos[0] = T.x;
    prevPos[1] = T.y;
    prevPos[2] = T.z;
}

void cOtherCarBase::tickSE()
{
    const EngineSound* sound = engineSound;
    const cCarState* cs = getCarState();
    if (sound == nullptr || cs == nullptr)
        return;
    const float volume = EngineSound::clampVolume(sound->currentVolume);
    const float pan = std::min(30.0f, std::max(-30.0f, sound->panAngle / 30.0f));
    const char* cue = nullptr;
    // Misfire wins when both flags are set. No flag is remembered between calls, so the cue is
    // played on each call that finds one set.
    if (cs->flags & cCarState::kFLAG_MISFIRE_SOUND)
        cue = "missfiresys_rival";
    else if (cs->flags & cCarState::kFLAG_AFTERFIRE)
        cue = "afterfire";
    caAppAudio& app = g_caAppAudio;
    caPlayAudio* player = app.sePlayers[caAppAudio::kOTHER_AFTERFIRE];
    if (cue == nullptr || app.seCueSheet == nullptr || player == nullptr)
        return;
    app.seCueSheet->play(player, cue);
    if (player->handle == nullptr)
        return;
    criAuPly_SetVolume(player->handle, volume);
    criAuPly_Set3dPanOffset(player->handle, pan);
}

void cOtherCarBase::makeOtherCarEngineSound(cRace* race)
{
    if (!engineSoundWanted)
        return;
    bool muffler = false;
    // The muffler is found through the actor that drives this controller, so the actor must be
    // bound before this call; otherwise the sound is made without one.
    if (race != nullptr && g_actorHooks.pIsCustomMufflerOwn != nullptr)
        for (long s = 0; s < cRace::kMAX_ACTORS; ++s) {
            const cActor* actor = race->getActor(s);
            if (actor != nullptr && actor->carProgram == this && actor->carModel != nullptr)
                muffler = g_actorHooks.pIsCustomMufflerOwn(actor->carModel);
        }
    delete engineSound;
    // Cleared at once so that no dangling pointer remains if creating the new sound throws.
    engineSound = nullptr;
    auto* sound = new cEngineSoundOtherCar(g_caAppAudio.manager, engineSoundKind, muffler, false, true,
                                           EngineSound::TURBO_NONE, true);
    sound->clearHistory();
    engineSound = sound;
}
