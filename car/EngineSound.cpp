// Engine sound (see EngineSound.h): the four engine tables, the player's and the other cars'
// engine loops, squeal, turbo and road noise, and the other car's distance, Doppler and pan.
#include "car/EngineSound.h"

#include "app/base/sVolumeTables.h"
#include "app/cPathUtil.h"
#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "engine/scene/math/sRandom.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "race/base/cRace.h"

#include <algorithm>
#include <cmath>

namespace {

// Row stems and volumes (loop A, loop B, turbo) of the four tables.
constexpr const char* kSTEMS[EngineSound::kTABLE_ROWS] = {
    "kr16", "kr15", "vexa", "vanta", "gzr",     "dalia", "lynx",     "halcyon",
    "rv",   "myra", "pax_px8", "kobo", "kr21kai", "pax_pxbf", "hq1", "helix",
};

// Base volumes of one row, 0..1; the engine volume and, for a scaled sound, externalVolume are
// multiplied in at play time.
struct Volumes
{
    float a, b, turbo;
};

constexpr Volumes kRIVAL_LOUD = {0.77f, 0.82f, 1.0f};
constexpr Volumes kPLAIN = {0.48f, 0.52f, 0.33f};
constexpr Volumes kSOFT = {0.44f, 0.48f, 0.33f};
constexpr Volumes kKR15 = {0.52f, 0.56f, 0.33f};

// Rows 0..15 of each table.
constexpr Volumes kTABLE_VOLUMES[EngineSound::kTABLES][EngineSound::kTABLE_ROWS] = {
    // eiv_rival_muf
    {kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD,
     kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD,
     kPLAIN, kPLAIN},
    // eiv_rival_normal
    {kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD,
     kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD, kRIVAL_LOUD,
     kPLAIN, kPLAIN},
    // eiv_muf
    {kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN,
     kPLAIN, kPLAIN, kPLAIN, kPLAIN},
    // eiv_normal
    {kSOFT, kKR15, kPLAIN, kPLAIN, kSOFT, kSOFT, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN, kPLAIN,
     kPLAIN, kPLAIN, kPLAIN, kPLAIN},
};

EngineSound::Row makeRow(int table, int row)
{
    const Volumes& v = kTABLE_VOLUMES[table][row];
    return EngineSound::Row{kSTEMS[row], v.a, v.b, v.turbo};
}

// Joins stems and volumes once at program start, so tableRow can return references that stay
// valid.
struct Rows
{
    EngineSound::Row rows[EngineSound::kTABLES][EngineSound::kTABLE_ROWS];
    Rows()
    {
        for (int t = 0; t < EngineSound::kTABLES; ++t)
            for (int r = 0; r < EngineSound::kTABLE_ROWS; ++r)
                rows[t][r] = makeRow(t, r);
    }
};

const Rows kROWS;

// A control value of the engine: negative ones are 0.
int32_t engineControl(int32_t c) { return std::min(1000, std::max(0, c)); }

// A control of the squeal and road noise: taken as unsigned, so a negative one is at the top.
int32_t unsignedControl(int32_t c) { return int32_t(std::min<uint32_t>(uint32_t(c), 1000u)); }

// The caller owns the sheet; EngineSound deletes its sheets in the destructor.
caCueSheetAudio* loadSheet(caManager* manager, const std::string& path, int players)
{
    auto* sheet = new caCueSheetAudio(manager);
    sheet->load(path.c_str(), players);
    return sheet;
}

} // namespace

// ---- tables ----

int32_t EngineSound::rowOf(int32_t kind) { return std::min(kTABLE_ROWS - 1, std::max(0, kind)); }

int32_t EngineSound::tableOf(bool isOtherCar, bool customMuffler)
{
    if (isOtherCar)
        return customMuffler ? TABLE_RIVAL_MUF : TABLE_RIVAL_NORMAL;
    return customMuffler ? TABLE_MUF : TABLE_NORMAL;
}

// Both indices are clamped, so any number gives a row: -1 reads row 0 and 20 reads row 15.
const EngineSound::Row& EngineSound::tableRow(int32_t tableIndex, int32_t rowIndex)
{
    return kROWS.rows[std::min(kTABLES - 1, std::max(0, tableIndex))][rowOf(rowIndex)];
}

// Row 0 of TABLE_RIVAL_MUF gives "./data/SOUND/vmr/rivcar_kr16_muf.qko"; row 1 of TABLE_NORMAL
// gives "./data/SOUND/vmr/kr15.qko".
std::string EngineSound::sheetPath(int32_t tableIndex, int32_t rowIndex)
{
    const int32_t t = std::min(kTABLES - 1, std::max(0, tableIndex));
    std::string path = "./data/SOUND/vmr/";
    if (t == TABLE_RIVAL_MUF || t == TABLE_RIVAL_NORMAL)
        path += "rivcar_";
    path += tableRow(t, rowIndex).stem;
    if (t == TABLE_RIVAL_MUF || t == TABLE_MUF)
        path += "_muf";
    return path + ".qko";
}

// Returns 0 while the application's audio is not set up or for an entry out of range. setVolume
// later raises such a 0 to kMIN_VOLUME.
uint8_t EngineSound::modeVolume(int entry)
{
    const caAppAudio& app = g_caAppAudio;
    if (app.volumes == nullptr || app.getModeVol == nullptr || entry < 0
        || entry >= sVolumeTables::kMODE_ENTRIES)
        return 0;
    const sVolumeTables& v = *app.volumes;
    return app.getModeVol(v.attract[entry], v.story[entry], v.other[entry]);
}

uint8_t EngineSound::engineVolume()
{
    const caAppAudio& app = g_caAppAudio;
    if (app.volumes == nullptr || app.getModeVol == nullptr)
        return 0;
    const sVolumeTables& v = *app.volumes;
    // A factor of 1 means no ducking and 0 full ducking; one that is not finite counts as 0.
    const float duck = std::isfinite(app.duckingFactor) ? std::min(1.0f, std::max(0.0f, app.duckingFactor)) : 0.0f;
    // Runs in a straight line between the two story entries: 200 and 100 with factor 0.5 give 150.
    // The attract and other entries are passed on unducked.
    const float ducked = float(v.story[kENTRY_ENGINE_DUCKED])
                         + float(int(v.story[kENTRY_ENGINE]) - int(v.story[kENTRY_ENGINE_DUCKED])) * duck;
    return app.getModeVol(v.attract[kENTRY_ENGINE], uint8_t(int(ducked)), v.other[kENTRY_ENGINE]);
}

// The result is never below kMIN_VOLUME. Infinity takes the minimum like a NaN, not 1.
float EngineSound::clampVolume(float v)
{
    if (!std::isfinite(v))
        return kMIN_VOLUME;
    return std::min(1.0f, std::max(kMIN_VOLUME, v));
}

// ---- life cycle ----

EngineSound::EngineSound(caManager* manager, int32_t kind, bool customMuffler, bool wet,
                         bool isOtherCar, int32_t turbo, bool isScaled)
{
    otherCar = isOtherCar ? 1 : 0;
    scaled = isScaled ? 1 : 0;
    // Another car gets no turbo loop whatever was asked for, and an unknown type counts as none.
    // The sheet choice below and start both go by this value.
    turboType = isOtherCar || turbo < TURBO_NONE || turbo > TURBO_SUPERCHARGER ? TURBO_NONE : turbo;
    table = tableOf(isOtherCar, customMuffler);
    row = rowOf(kind);
    const Row& r = tableRow(table, row);
    volumes[0] = r.volumeA;
    volumes[1] = r.volumeB;
    volumes[2] = r.turbo;
    engineSheet = loadSheet(manager, sheetPath(table, row), 2);
    // Another car has the engine sheet alone. start and the destructor still read the other sheet
    // pointers, so they have to be null from their declaration.
    if (isOtherCar)
        return;
    squealSheet = loadSheet(manager, wet ? "./data/SOUND/vmr/squeal_wet.qko" : "./data/SOUND/vmr/squeal_dry.qko", 2);
    if (turboType == TURBO_TURBO)
        turboSheet = loadSheet(manager, "./data/SOUND/vmr/turbo.qko", 1);
    else if (turboType == TURBO_SUPERCHARGER)
        turboSheet = loadSheet(manager, "./data/SOUND/vmr/supercharger.qko", 1);
    roadSheet = loadSheet(manager, "./data/SOUND/vmr/roadnoise.qko", 1);
}

EngineSound::~EngineSound()
{
    // The players come from the sheets, so they are stopped and forgotten before the sheets go.
    stop();
    delete engineSheet;
    delete squealSheet;
    delete turboSheet;
    delete roadSheet;
}

// Starts only the loops that have a sheet and no player yet, so it can be called again without
// doubling a sound.
void EngineSound::start()
{
    struct Loop
    {
        int player;
        caCueSheetAudio* sheet;
        unsigned long cue;
    };
    // Loops A and B are cues 0 and 1 of one sheet, as are left and right squeal. A null sheet
    // marks a loop this car does not have.
    const Loop loops[kPLAYERS] = {
        {LOOP_A, engineSheet, 0}, {LOOP_B, otherCar ? nullptr : engineSheet, 1},
        {SQUEAL_L, squealSheet, 0}, {SQUEAL_R, squealSheet, 1},
        {ROAD, roadSheet, 0},       {TURBO, turboType != TURBO_NONE ? turboSheet : nullptr, 0},
    };
    for (const Loop& loop : loops) {
        if (loop.sheet == nullptr || players[loop.player] != nullptr)
            continue;
        // Without a free player the slot stays null: the setters skip it and a later start tries
        // again.
        caPlayAudio* p = loop.sheet->getFreeHandle();
        if (p == nullptr)
            continue;
        loop.sheet->play(p, loop.cue);
        players[loop.player] = p;
        // The loop begins at control 0 and minimum volume; the per-frame calls bring it up.
        criAuPly_SetControl(p->handle, 0);
        criAuPly_SetVolume(p->handle, kMIN_VOLUME);
        // What the new player holds now.
        if (loop.player == LOOP_A || loop.player == LOOP_B)
            lastControl = 0;
        else if (loop.player == SQUEAL_L || loop.player == SQUEAL_R)
            lastSkidControl[loop.player - SQUEAL_L] = 0;
    }
}

void EngineSound::stop()
{
    // Taken by reference so that the null goes into the array. Afterwards every setter does
    // nothing until start fills the slots again.
    for (caPlayAudio*& p : players) {
        if (p != nullptr && p->handle != nullptr)
            criAuPly_Stop(p->handle);
        p = nullptr;
    }
}

// ---- player calls ----

void EngineSound::setControl(int player, int32_t control)
{
    // The control is passed on unlimited; bringing it into range is the caller's part.
    if (players[player] != nullptr)
        criAuPly_SetControl(players[player]->handle, control);
}

void EngineSound::setVolume(int player, float volume)
{
    if (players[player] != nullptr)
        criAuPly_SetVolume(players[player]->handle, clampVolume(volume));
}

void EngineSound::setPitch(int player, int32_t value)
{
    if (players[player] != nullptr)
        criAuPly_SetPitch(players[player]->handle, value);
}

// ---- engine ----

void EngineSound::accel_rival(int32_t, int32_t control)
{
    const int32_t c = engineControl(control);
    float v = float(engineVolume()) / 255.0f * volumes[0];
    if (scaled)
        v *= externalVolume;
    // Written before the early returns, so it is current even when nothing is sent to the player.
    currentVolume = v;
    if (players[LOOP_A] == nullptr)
        return;
    // The phase runs 0, 1, 2, so at most one call in three reaches the player.
    if (++enginePhase == 3)
        enginePhase = 0;
    // An unchanged control holds back volume and pitch as well; a new distance is heard only with
    // the next control change. The random 0..3 that execute adds makes such changes frequent.
    if (enginePhase != 0 || c == lastControl)
        return;
    setControl(LOOP_A, c);
    setVolume(LOOP_A, v);
    if (scaled)
        setPitch(LOOP_A, pitch);
    lastControl = c;
}

void EngineSound::accel_player(int32_t state, int32_t control)
{
    const int32_t c = engineControl(control);
    const float e = float(engineVolume()) / 255.0f;
    float vA = e * volumes[0], vB = e * volumes[1];
    if (scaled) {
        vA *= externalVolume;
        vB *= externalVolume;
    }
    currentVolume = vA;
    // The crossfade needs both loops; with one missing neither is touched.
    if (players[LOOP_A] == nullptr || players[LOOP_B] == nullptr)
        return;
    // blend 4 is all loop A and 0 all loop B. A nonzero state moves it by that amount within 0..4;
    // state 0 jumps to an end, from 0..3 to 4 and from 4 to 0.
    if (state != 0)
        blend = std::min(4, std::max(0, blend + state));
    else
        blend = blend < 4 ? 4 : 0;
    const int32_t s = blend;
    // blend 1 gives loop A 0.25 and loop B 0.75 of their volumes.
    const float share = float(s) / 4.0f;
    enginePhase = (enginePhase + 1) % 3;
    auto controlLoop = [&](int player) {
        setControl(player, c);
        if (scaled)
            setPitch(player, pitch);
    };
    // A changed blend sets both volumes at once, whatever the phase, so no step of the fade is
    // skipped.
    if (s != prevBlend) {
        setVolume(LOOP_A, vA * share);
        setVolume(LOOP_B, vB * (1.0f - share));
        // At an end one loop carries the sound, and it gets its control without waiting. Phase 1
        // puts the next regular update two calls later.
        if (s == 0 || s == 4) {
            controlLoop(s == 0 ? LOOP_B : LOOP_A);
            enginePhase = 1;
            lastControl = c;
        } else if (enginePhase == 0) {
            // In mid-fade both loops are heard, so both must follow the engine, though only at
            // phase 0.
            controlLoop(LOOP_A);
            controlLoop(LOOP_B);
            lastControl = c;
        }
    } else if (enginePhase == 0) {
        // With a steady blend, a loop whose share is 0 is left alone.
        if (c != lastControl) {
            if (s != 4)
                setControl(LOOP_B, c);
            if (s != 0)
                setControl(LOOP_A, c);
            lastControl = c;
        }
        // Volume is sent even when the control stands still, so ducking and distance get through
        // here, unlike in accel_rival.
        if (s != 0) {
            setVolume(LOOP_A, vA * share);
            if (scaled)
                setPitch(LOOP_A, pitch);
        }
        if (s != 4) {
            setVolume(LOOP_B, vB * (1.0f - share));
            if (scaled)
                setPitch(LOOP_B, pitch);
        }
    }
    prevBlend = s;
}

// ---- road, squeal, turbo ----

void EngineSound::roadnoise(int32_t control, int32_t level)
{
    if (players[ROAD] == nullptr)
        return;
    // level is the whole volume on a 0..255 scale; neither the mode volume nor externalVolume is
    // applied. A control of -1 becomes 1000.
    setVolume(ROAD, float(level) / 255.0f);
    setControl(ROAD, unsignedControl(control));
}

void EngineSound::skid_l(int32_t control, int32_t level, int32_t skidPitch)
{
    skid(0, control, level, skidPitch);
}

void EngineSound::skid_r(int32_t control, int32_t level, int32_t skidPitch)
{
    skid(1, control, level, skidPitch);
}

void EngineSound::skid(int channel, int32_t control, int32_t level, int32_t skidPitch)
{
    // Channel 0 is left and 1 right; SQUEAL_R has to follow SQUEAL_L directly.
    const int player = SQUEAL_L + channel;
    if (players[player] == nullptr)
        return;
    // While the control stays the same only a new pitch is passed on; the level is not looked at
    // and the phase does not move.
    if (control == lastSkidControl[channel]) {
        if (skidPitch != lastSkidPitch[channel]) {
            if (lastSkidControl[channel] != 0)
                setPitch(player, skidPitch);
            lastSkidPitch[channel] = skidPitch;
        }
        return;
    }
    // Silence comes through the volume and at once, not at the next phase 0.
    if (control == 0) {
        setVolume(player, kMIN_VOLUME);
        return;
    }
    // 65025 is 255 * 255, which brings the product of two 0..255 values to 0..1: 255 and 128 give
    // 0.502.
    float v = float(modeVolume(kENTRY_SKID)) * float(level) / 65025.0f;
    if (scaled)
        v *= externalVolume;
    setVolume(player, v);
    // Volume follows each call that gets here, the control one in four. lastSkidControl changes
    // only when the control is sent, so a waiting change keeps coming back here.
    if (skidPhase[channel] == 0) {
        setControl(player, unsignedControl(control));
        lastSkidControl[channel] = control;
        if (skidPitch != lastSkidPitch[channel]) {
            setPitch(player, skidPitch);
            lastSkidPitch[channel] = skidPitch;
        }
    }
    skidPhase[channel] = (skidPhase[channel] + 1) % 4;
}

void EngineSound::turbo(int32_t input)
{
    if (players[TURBO] == nullptr)
        return;
    float v = float(engineVolume()) / 255.0f * volumes[2];
    if (scaled)
        v *= externalVolume;
    if (turboType == TURBO_TURBO) {
        // Input up to 400 aims at 0. A rising input adds five times its rise: 520 after 500 aims
        // at 620. A steady or falling one aims at half the present spool, but at least 300.
        int32_t target = 0;
        if (input > 400)
            target = input > lastTurboInput ? std::min(6 * input - 5 * lastTurboInput, 1000)
                                            : std::max(spool / 2, 300);
        lastTurboInput = input;
        // Moves half the gap a call, at most 100 up and 30 down, so the turbo spins up faster than
        // it runs down: from 0 toward 620 it gains 100, from 800 toward 400 it loses 30.
        spool += std::min(100, std::max(-30, (target - spool) / 2));
        // spool moves on each call, but the player hears of it on one call in four.
        if (turboPhase == 0) {
            if (spool != 0) {
                if (v != lastTurboVolume) {
                    setVolume(TURBO, v);
                    lastTurboVolume = v;
                }
                setControl(TURBO, std::min(spool, 1000));
            } else if (lastTurboVolume != 0.0f) {
                setVolume(TURBO, kMIN_VOLUME);
                lastTurboVolume = 0.0f;
            }
        }
    } else if (turboType == TURBO_SUPERCHARGER) {
        // No spool here: the input itself, limited to 0..1000, is the control.
        if (turboPhase == 0) {
            if (input != 0) {
                setVolume(TURBO, v);
                setControl(TURBO, std::min(std::max(input, 0), 1000));
            } else
                setVolume(TURBO, kMIN_VOLUME);
        }
        lastTurboInput = input;
    }
    turboPhase = (turboPhase + 1) % 4;
}

void EngineSound::setWetLevel(float level)
{
    // The road loop is left out and keeps its wet send level.
    for (int player : {LOOP_A, LOOP_B, SQUEAL_L, SQUEAL_R, TURBO})
        if (players[player] != nullptr)
            criAuPly_SetWetSendLevel(players[player]->handle, level);
}

// ---- the other car ----

cEngineSoundOtherCar::cEngineSoundOtherCar(caManager* manager, int32_t kind, bool customMuffler,
                                           bool wet, bool isOtherCar, int32_t turbo, bool isScaled)
    : EngineSound(manager, kind, customMuffler, wet, isOtherCar, turbo, isScaled)
{
}

// The averages in execute build up from zero again afterwards. Pitch, pan and externalVolume are
// not reset.
void cEngineSoundOtherCar::clearHistory()
{
    for (History& h : history)
        h = History{};
    historyIndex = 0;
}

void cEngineSoundOtherCar::execute(cRace* race, const cCarState* carState)
{
    if (carState == nullptr)
        return;
    // The mask is right only for a kHISTORY that is a power of two. The slot still holds its
    // oldest values, which count in the sums below until overwritten.
    History& now = history[historyIndex & (kHISTORY - 1)];
    // 1. the engine control from the speed, smoothed over the history
    const float speed = std::isfinite(carState->speed) ? std::min(1.0e6f, std::max(-1.0e6f, carState->speed)) : 0.0f;
    // The limit on speed keeps the product far inside int32_t.
    int32_t h = int32_t(8.0f * speed);
    for (const History& e : history)
        h += e.control;
    // Fits eight records plus the new value. The records hold smoothed results, so at speed 100 an
    // empty history gives 88, then 98, and climbs toward 800.
    h /= 9;
    // Leaves room for the random 0..3, so the control ends at 1000 at most.
    if (h > 997)
        h = 997;
    if (h <= 2)
        h = 0;
    // Stored without the random part, which would otherwise feed back into the average.
    now.control = h;
    // 2. the random wobble
    const uint32_t r = _sRandom::getRandMT_U32();
    // 3. distance, Doppler and side
    float distanceFactor = 0.0f;
    // These defaults stand when an actor or its state is missing: the next call then gets volume
    // 0, no pitch shift and a centred pan.
    int32_t pitchValue = 0;
    float pan = 0.0f;
    const cActor* listener = race != nullptr ? race->getActor(0) : nullptr;
    const cActor* source = race != nullptr ? race->getActor(1) : nullptr;
    if (listener != nullptr && source != nullptr && listener->currentCarState != nullptr
        && source->currentCarState != nullptr) {
        const _sSerial::_sVector3d p0 = listener->currentCarState->position;
        const _sSerial::_sVector3d p1 = source->currentCarState->position;
        const float dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        float g = 1.0f;
        // From kHEARING on, distanceFactor stays 0. The lower bound keeps the division below from
        // blowing up.
        if (std::isfinite(dist) && dist > 0.001f && dist < kHEARING) {
            const float nx = dx / dist, ny = dy / dist, nz = dz / dist;
            // Movement since the kept state along the line from listener to source: positive means
            // closing in for the listener and drawing away for the source.
            auto approach = [&](const cActor* actor) {
                const cCarState* kept = actor->getHistory(0);
                if (kept == nullptr)
                    return 0.0f;
                const _sSerial::_sVector3d& a = actor->currentCarState->position;
                return nx * (a.x - kept->position.x) + ny * (a.y - kept->position.y)
                       + nz * (a.z - kept->position.z);
            };
            float listenerSum = approach(listener), sourceSum = approach(source);
            for (const History& e : history) {
                listenerSum += e.listenerApproach;
                sourceSum += e.sourceApproach;
            }
            now.listenerApproach = std::isfinite(listenerSum) ? listenerSum / 9.0f : 0.0f;
            now.sourceApproach = std::isfinite(sourceSum) ? sourceSum / 9.0f : 0.0f;
            // 1.5 acts as the speed of sound, in distance per step. A listener closing at 0.15 on
            // a still source gives g = 0.9, a pitch of about 60. A source nearly that fast takes 1
            // instead of a division by zero. As g stops at 1, the pitch is never lowered.
            const float below = 1.5f - now.sourceApproach;
            g = below <= 1.0e-4f ? 1.0f
                                 : std::min(1.0f, std::max(-1.0f, (1.5f - now.listenerApproach) / below));
            // Falls with the square of the distance: half of kHEARING still gives 0.75.
            distanceFactor = std::min(1.0f, std::max(0.0f, 1.0f - dist * dist / (kHEARING * kHEARING)));
        }
        // the side of the road the source is on
        const cCourse* course = race->getCourse();
        const cPathUtil* path = course != nullptr ? course->getCenterPath() : nullptr;
        float target = 0.0f;
        if (path != nullptr && path->pointCount >= 2) {
            const float pos = std::isfinite(source->pathPosition) ? source->pathPosition : 0.0f;
            const long p = long(std::floor(pos));
            const bool forward = ((course->getCourseCode() >> 28) & 0xF) == 0;
            // The segment runs in the driving direction, so that left and right keep their meaning
            // both ways.
            long first = p, second = p + 1;
            if (forward) {
                // At the end of the path the segment before is used, in the same direction: with
                // 100 points, p = 98 takes points 97 and 98.
                if (p + 1 >= long(path->pointCount) - 1) {
                    first = p - 1;
                    second = p;
                }
            } else {
                second = p - 1;
                if (p - 1 < 0) {
                    first = p + 1;
                    second = p;
                }
            }
            const _sSerial::_sVector3d a = path->getPoint(first), b = path->getPoint(second);
            // The segment's perpendicular in the ground plane; a segment along +z gives +x.
            float ax = b.z - a.z, az = -(b.x - a.x);
            const float len = std::sqrt(ax * ax + az * az);
            if (len > 1.0e-6f) {
                ax /= len;
                az /= len;
            }
            const float d = ax * (carState->position.x - a.x) + az * (carState->position.z - a.z);
            // Two strengths a side, changing 1.0 from the centre line: d = 0.4 gives -0.5 and d =
            // -3 gives 1.
            target = d > 1.0f ? -1.0f : (d > 0.0f ? -0.5f : (d > -1.0f ? 0.5f : 1.0f));
        }
        const float R = panAngle / 30.0f;
        // Covers 2% of the remaining way a call, so a change of side glides: from 0 toward 30 it
        // reads 0.6, then 1.19. Without a path the target is 0 and the pan drifts to the middle.
        pan = 30.0f * (R + (target - R) * 0.02f);
        pitchValue = int32_t((1.0f - g) * 600.0f);
    }
    // 4. the engine, with last frame's distance and pitch
    const int32_t control = h + int32_t(r & 3u);
    if (otherCar)
        accel_rival(0, control);
    else
        accel_player(0, control);
    // 5. this frame's distance, pitch and pan for the next call
    externalVolume = distanceFactor;
    pitch = std::min(600, std::max(-600, pitchValue));
    panAngle = std::isfinite(pan) ? std::min(30.0f, std::max(-30.0f, pan)) : 0.0f;
    // Pan goes to all running players at once, while the new volume and pitch wait for the next
    // call.
    for (caPlayAudio* p : players)
        if (p != nullptr)
            criAuPly_Set3dPanOffset(p->handle, panAngle);
    // 6.
    historyIndex = (historyIndex + 1) % kHISTORY;
}
