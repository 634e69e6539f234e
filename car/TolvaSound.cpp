// The physics car's sounds: the engine sound's road noise, accelerator, turbo and squeal; the
// one-shot collision and surface cues and the area, wall, wind and tyre loops on the
// application's car players; the driving events with their cues. Runs after each physics step.
#include "car/cTolvaCar.h"

#include "app/base/sVolumeTables.h"
#include "car/EngineSound.h"
#include "car/PhysicsTables.h"
#include "car/cActor.h"
#include "car/sActorHooks.h"
#include "carmodel/state/cCarState.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

#include <algorithm>
#include <cmath>

namespace {

// Floor for both volume helpers: an entry byte of 0 gives 0.001, not true silence. Loops are
// silenced by destroying the player instead.
constexpr float kMIN_TOLVA_VOLUME = 0.001f;
// Below this car-state speed no surface loop starts and no hard wall is held.
constexpr float kSURFACE_KMH = 20.0f;

// Turns the entry's byte into a player volume: 255 gives 1.0, 128 about 0.5, and 0 is lifted to
// the floor.
float entryVolume(int entry)
{
    const float v = float(EngineSound::modeVolume(entry)) / 255.0f;
    return v > 1.0f ? 1.0f : std::max(v, kMIN_TOLVA_VOLUME);
}

// Level bytes of the loops: the entry's byte x level / 255 / 255.
float loopVolume(int entry, int32_t level)
{
    // Byte and level each scale 0 to 255 onto 0 to 1: byte 200 at level 80 gives 200 x 80 / 65025,
    // about 0.25.
    const float v = float(EngineSound::modeVolume(entry)) * float(level) / 255.0f / 255.0f;
    return std::min(1.0f, std::max(kMIN_TOLVA_VOLUME, v));
}

// Keeps the low byte of the attribute, so the wall bit 0x8000 is dropped. No hit and code 0 look
// the same to callers.
uint32_t codeOf(const cCrsColliResult& r) { return r.bHit ? (r.ulAttribute & 0xFFu) : 0u; }

// The range is 32 to 47 in decimal. The drop codes 32, 43, 46 and 47 lie inside it, so a caller
// that tells the two apart must test for a drop first.
bool inGutter(uint32_t code) { return code >= 0x20 && code <= 0x2F; }

int32_t sndClampi(int32_t v, int32_t low, int32_t high) { return std::min(high, std::max(low, v)); }

// Any non-finite value, plus infinity included, becomes the low bound. The integer casts that
// follow rely on this, because casting a NaN or an out-of-range float is undefined.
float sndClamp(float v, float low, float high)
{
    if (!std::isfinite(v))
        return low;
    return std::min(high, std::max(low, v));
}

} // namespace

// ---- tables ----

const char* cTolvaCar::blowOffCue(uint32_t carId)
{
    // Ids are decimal here; 1025, for example, is 0x0401. An id without a case gets null, and
    // eventSounds then plays no blow-off cue.
    switch (carId) {
    case 0: case 1: case 2: return "blowoff_kr16tb_kr15tb";
    case 256: case 257: return "blowoff_gzr";
    case 258: case 259: case 260: case 1792: return "blowoff_dalia_dlpd";
    case 768: return "blowoff_rw";
    case 769: return "blowoff_rv";
    case 1025: return "blowoff_paxon";
    case 1280: return "blowoff_lynx3";
    case 1281: case 1282: return "blowoff_lynx4";
    case 1536: return "blowoff_kobo";
    default: return nullptr;
    }
}

// Null means the car has no alert; eventSounds still counts its steps on the limiter but starts
// nothing.
const char* cTolvaCar::revAlertCue(uint32_t carId)
{
    switch (carId) {
    case 768: return "fc_rpm_red_aleat";
    case 769: return "rv_rpm_red_aleat";
    case 1025: return "pax_rpm_red_aleat";
    default: return nullptr;
    }
}

// Builds the contact bits of one step from the collision results. The bits are levels, set for as
// long as the contact lasts; collisionSounds finds the moment each one begins.
uint32_t cTolvaCar::surfaceFlags(const cCarState& cs, int32_t courseIndex, bool finished,
                                 bool carContact, bool landed)
{
    uint32_t flags = 0;
    // Corners: only hits on a wall triangle count; a marked stretch is a guard rail.
    bool guard[4], wall[4];
    // Index 0 and 2 feed the L bits, 1 and 3 the R bits; 0 with 1 and 2 with 3 form the pairs that
    // raise a C bit. A corner is guard or wall, not both.
    for (int i = 0; i < 4; ++i) {
        const cCrsColliResult& r = cs.colliResult[cCarState::kCOLLI_CORNER + i];
        const bool hit = r.bHit && (r.ulAttribute & 0x8000u) != 0;
        guard[i] = hit && r.bMarkedWall;
        wall[i] = hit && !r.bMarkedWall;
    }
    // A C bit comes together with its L and R bits, since both corners of a pair are touching.
    // Whoever picks a cue must therefore test C before the sides.
    if ((guard[0] && guard[1]) || (guard[2] && guard[3]))
        flags |= SOUND_GUARD_C;
    if (guard[0] || guard[2])
        flags |= SOUND_GUARD_L;
    if (guard[1] || guard[3])
        flags |= SOUND_GUARD_R;
    if ((wall[0] && wall[1]) || (wall[2] && wall[3]))
        flags |= SOUND_WALL_C;
    if (wall[0] || wall[2])
        flags |= SOUND_WALL_L;
    if (wall[1] || wall[3])
        flags |= SOUND_WALL_R;
    if (carContact && !finished)
        flags |= SOUND_CAR;
    uint32_t wheel[4];
    for (int i = 0; i < 4; ++i)
        wheel[i] = codeOf(cs.colliResult[cCarState::kCOLLI_TIRE + i]);
    const uint32_t body = codeOf(cs.colliResult[cCarState::kCOLLI_BODY]);
    // This speed test gates leaves and rumble only. Drains, puddles, walls and landings set their
    // bits at any speed.
    const bool fast = cs.speed >= kSURFACE_KMH;
    if (fast && (body == 18 || wheel[0] == 50 || wheel[1] == 50 || wheel[2] == 50 || wheel[3] == 50))
        flags |= SOUND_LEAVES;
    if (fast && body == 21)
        flags |= SOUND_RUMBLE;
    // Drains, per side: a drop code, else a cap ('0'), else (not on course 3) the gutter.
    const bool course3 = courseIndex == 3;
    // Course 3 takes code 32 as a drop where the other courses take 43; 46 and 47 count on both.
    auto drop = [&](uint32_t c) {
        return course3 ? (c == 32 || c == 46 || c == 47) : (c == 43 || c == 46 || c == 47);
    };
    for (int side = 0; side < 2; ++side) {
        const uint32_t a = wheel[side], b = wheel[side + 2];
        if (drop(a) || drop(b))
            flags |= side == 0 ? SOUND_DROP_L : SOUND_DROP_R;
        else if (a == 48 || b == 48)
            flags |= side == 0 ? SOUND_CAP_L : SOUND_CAP_R;
        else if (!course3 && (inGutter(a) || inGutter(b)))
            flags |= side == 0 ? SOUND_DRAIN_L : SOUND_DRAIN_R;
        // Tested outside the chain above, so a puddle can join a drain on the same side: code 40
        // (0x28) is in the gutter range and also ends in 8. Codes 8, 24 and 56 are puddles without
        // a gutter.
        if ((a & 0xF) == 8 || (b & 0xF) == 8)
            flags |= side == 0 ? SOUND_PUDDLE_L : SOUND_PUDDLE_R;
    }
    if (landed)
        flags |= SOUND_LANDED;
    return flags;
}

// Picks one area loop, or 0 for none; the first match wins, so leaves under one wheel beat a
// gutter under another. The result indexes the cue table in collisionSounds, and the two must
// change together.
int32_t cTolvaCar::areaKind(const cCarState& cs)
{
    // Written as a negated comparison so that a NaN speed also ends here with no loop.
    if (!(cs.speed >= kSURFACE_KMH))
        return 0;
    uint32_t wheel[4];
    for (int i = 0; i < 4; ++i)
        wheel[i] = codeOf(cs.colliResult[cCarState::kCOLLI_TIRE + i]);
    const uint32_t body = codeOf(cs.colliResult[cCarState::kCOLLI_BODY]);
    auto anyWheel = [&](uint32_t c) { return wheel[0] == c || wheel[1] == c || wheel[2] == c || wheel[3] == c; };
    if (body == 18 || anyWheel(50))
        return 1;
    if (body == 20 || body == 21)
        return 2;
    if (body == 25 || anyWheel(57))
        return 3;
    for (uint32_t c : wheel)
        if (inGutter(c))
            return 4;
    return 0;
}

// ---- the engine sound ----

void cTolvaCar::makeEngineSound()
{
    // Leaving here keeps an engine sound made earlier; it is neither replaced nor deleted.
    const cGameSession* session = cGameSession::_pInstance;
    if (session == nullptr || !engineSoundWanted)
        return;
    sCarPhysics& p = *_pPhysics;
    // The player's car model answers for its muffler.
    bool muffler = false;
    // The muffler stays false if the race, its player's actor, that actor's model or the hook is
    // absent.
    const cRace* race = session->getRace();
    const cActor* own = race != nullptr ? race->getActor(race->getPlayerIndex()) : nullptr;
    if (own != nullptr && own->carModel != nullptr && g_actorHooks.pIsCustomMufflerOwn != nullptr)
        muffler = g_actorHooks.pIsCustomMufflerOwn(own->carModel);
    p.customMuffler = muffler;
    const caAppAudio& app = g_caAppAudio;
    const bool scaledSound = app.scene() == 2 && app.mode() == 1;
    // The old sound goes before the new one is built, so two never exist at once.
    delete engineSound;
    auto* sound = new EngineSound(app.manager, engineSoundKind, muffler, p.wet, false, p.exhaustType,
                                  scaledSound);
    sound->externalVolume = 1.0f;
    engineSound = sound;
}

// Feeds the engine sound from the physics values of this step. Without an engine sound it returns
// before the turbo level is touched, so that level stands still meanwhile.
void cTolvaCar::engineSounds()
{
    auto* sound = static_cast<EngineSound*>(engineSound);
    if (sound == nullptr)
        return;
    const sCarPhysics& p = *_pPhysics;
    const cCarState* cs = state();
    // 1. road noise, peaking in each gear's band of the revs ratio
    const int32_t R = sndClampi(int32_t(sndClamp(p.speedRatio * 1200.0f, 0.0f, 1000.0f)), 0, 1000);
    // The mask holds the row index within 0 to 7 whatever the gear value. A row holds the low end,
    // the peak and the high end of the band.
    const float* row = p.gearCount == 5 ? RoadNoiseTbl5[p.gear & 7] : RoadNoiseTbl6[p.gear & 7];
    const float d = p.revsRatio - row[0];
    // A triangle over the band: rising from row[0] to row[1], falling to row[2], 0 outside. With a
    // row of 0.4, 0.6, 0.8, a ratio of 0.5 and one of 0.7 both give 0.5, hence level 40 of 80.
    const float l = row[1] - row[0] > d ? d / (row[1] - row[0]) : (row[2] - row[0] - d) / (row[2] - row[1]);
    float level = l < 0.0f ? 0.0f : (l > 1.0f ? 80.0f : l * 80.0f);
    // Below 8 % of the speed ratio the peak of 80 shrinks to 24.
    if (p.speedRatio < 0.08f)
        level *= 0.3f;
    // The finite test catches a NaN, which passes through both comparisons above and must not
    // reach the cast. Almost at a standstill the level is 0.
    sound->roadnoise(R, p.speedRatio < 0.001f || !std::isfinite(level) ? 0 : int32_t(level));
    // 2. accelerator
    float t = sndClamp((1.05f * p.needle * 1.19f / 1.2319f - 866.0f) / 7.17f, 0.0f, 1000.0f);
    // Holds the value at 1 instead of 0 while the tachometer shows revs. The formula above is 0 up
    // to a needle of about 854, reaches 586 at 5000 and tops out near 7923.
    if (t == 0.0f && cs != nullptr && cs->tacho > 0.0f)
        t = 1.0f;
    int32_t blendState;
    // On the limiter the state is 4 in a step where the shown revs rose by at least 1, else 0.
    // This needs the previous step's value, which tickSound stores only after everything has run.
    if (p.limiter)
        blendState = p.shownRevs - _sound.prevShownRevs >= 1.0f ? 4 : 0;
    else
        blendState = (p.speedRatio > 0.69f && p.throttle == 1.0f) || p.revsRate > -1.0f ? 1 : -1;
    sound->accel_player(blendState, int32_t(t));
    // 3. turbo
    const float u = sndClamp(p.revs - shiftRowOf(p.carIndex).turboRevs, 0.0f, 4000.0f);
    // The level drops to the target at once but climbs by a tenth of the gap per step: from 0
    // toward 2000 it goes 200, 380, 542.
    if (_fTurboLevel > u)
        _fTurboLevel = u;
    _fTurboLevel += (u - _fTurboLevel) * 0.1f;
    if (p.throttle < 0.1f) {
        // Lifting the throttle empties the level, so the next press builds up from 0 again.
        _fTurboLevel = 0.0f;
        sound->turbo(0);
    } else
        sound->turbo(int32_t(sndClamp(_fTurboLevel * 0.25f, 0.0f, 1000.0f)));
    // 4. squeal
    int32_t volume = 0, pitchByte = 0, left = 0, right = 0;
    bool played = false;
    // Outside racing, or after the finish, the zeros above go to both skid channels and quiet
    // them.
    if (_bRacing && !_bFinished) {
        const float w = sndClamp(p.slipRatio, 0.0f, 1.0f);
        // From 0.04 slip this case claims the step, though its volume stays 0 up to 0.08, so the
        // later cases cannot sound in between. At slip 0.2 the pitch is already capped at 255, the
        // side value is 160 and the volume 130.
        if (w >= 0.04f) {
            pitchByte = int32_t(sndClamp((w - 0.04f) * 8.0f * 255.0f, 0.0f, 255.0f));
            const int32_t m = int32_t(std::min(w * 800.0f, 700.0f));
            // The sides get opposite signs, swapped by the steering direction; the size is capped
            // at 700.
            left = p.steering < 0.0f ? -m : m;
            right = -left;
            volume = int32_t(sndClamp((w - 0.08f) * 1000.0f / 0.92f, 0.0f, 1000.0f));
            played = true;
        } else if (p.launchRevs > 500.0f && p.gear == 1) {
            // 3000 launch revs give 500 and 9000 give 1500, so this volume may pass 1000; the high
            // bound only keeps the cast in range.
            volume = int32_t(sndClamp(p.launchRevs / 6000.0f * 1000.0f, 0.0f, 1.0e6f));
            pitchByte = 255;
            left = right = 500;
            played = true;
        }
        if (!played && p.revs > 10000.0f) {
            // Starts from 0 at the threshold: 12000 revs give 100.
            volume = int32_t(std::min((p.revs - 10000.0f) / 20.0f, 1000.0f));
            pitchByte = 255;
            left = right = 700;
            played = true;
        }
        if (!played && p.brake > 0.8f && p.speedRatio > 0.2f) {
            // Rises from 0 at a speed ratio of 0.2 to 500 at 0.6 and 1000 at 1.0.
            volume = int32_t(sndClamp((p.speedRatio - 0.2f) * 1250.0f, 0.0f, 1000.0f));
            pitchByte = 255;
            left = right = -100;
            played = true;
        }
        if (!played && _fCornerComplement < 0.4f && p.speedRatio > 0.2f) {
            // A complement just under 0.4 gives about 1180 and 0 gives 1580, so this case starts
            // louder than the 1000 that caps the slip and brake cases.
            const int32_t v = int32_t((1.0f - _fCornerComplement) * 1000.0f + 580.0f);
            volume = v;
            pitchByte = 255;
            left = right = -v;
            played = true;
        }
    }
    if (!played)
        volume = pitchByte = left = right = 0;
    sound->skid_l(volume, pitchByte, left);
    sound->skid_r(volume, pitchByte, right);
}

// Raises the blow-off when the throttle eases after more than 20 steps of unchanged throttle and
// gear, with revs above the turbo threshold. The test must come before the counter update, because
// the same easing of the throttle resets the counter to 0.
void cTolvaCar::blowOffEvent()
{
    sCarPhysics& p = *_pPhysics;
    if (p.revs > shiftRowOf(p.carIndex).turboRevs && p.throttle < p.prevThrottle && p.blowOff > 20
        && p.exhaustType == 1)
        eventFlags |= kEVENT_BLOW_OFF;
    if (p.throttle != p.prevThrottle || p.gear != p.prevGear)
        p.blowOff = 0;
    else if (p.blowOff < 1000000)
        ++p.blowOff;
}

// ---- the application's car players ----

caPlayAudio* cTolvaCar::playCue(int seat, const char* cue, int entry)
{
    // Starts a cue on one of the application's players and sets its volume. Null means there was
    // no cue sheet or no player in that seat.
    caAppAudio& app = g_caAppAudio;
    caPlayAudio* player = app.carPlayers()[seat];
    if (app.seCueSheet == nullptr || player == nullptr)
        return nullptr;
    app.seCueSheet->play(player, cue);
    // The handle is looked at after play, not before, because destroyPlayer leaves it null between
    // uses.
    if (player->handle != nullptr)
        criAuPly_SetVolume(player->handle, entryVolume(entry));
    return player;
}

// Ends a seat's sound by destroying the handle; the player object itself stays in its seat for the
// next playCue.
void cTolvaCar::destroyPlayer(int seat)
{
    caPlayAudio* player = g_caAppAudio.carPlayers()[seat];
    if (player == nullptr || player->handle == nullptr)
        return;
    criAuPly_Destroy(player->handle);
    // Nulling marks the seat idle: a second call returns early instead of destroying the handle
    // twice, and the loops in windAndTyres read null as a need to restart.
    player->handle = nullptr;
}

// Compares this step's contacts with the last step's: one-shots sound when a contact begins, loops
// follow its duration.
void cTolvaCar::collisionSounds()
{
    const cCarState* cs = state();
    if (cs == nullptr)
        return;
    const sCarPhysics& p = *_pPhysics;
    SoundState& s = _sound;
    s.flags = surfaceFlags(*cs, _nCourse, _bFinished, p.carContact, _bLanded);
    s.area = areaKind(*cs);
    // The side bits are enough here, since a C bit brings L and R with it.
    s.hardWall = cs->speed >= kSURFACE_KMH
                 && (s.flags & (SOUND_GUARD_L | SOUND_GUARD_R | SOUND_WALL_L | SOUND_WALL_R)) != 0;
    // Bits set now but not in the last step: 0b01 then 0b11 leaves 0b10. Scraping along a wall
    // therefore gives one impact, not one per step.
    const uint32_t raised = s.flags & ~s.prevFlags;
    // The signs are dropped before adding, so pushes of 0.1 and -0.1 make 0.2 and count as strong.
    // The same measure picks the landing and puddle cues below.
    const bool light = std::fabs(p.wallPush[0]) + std::fabs(p.wallPush[1]) <= 0.175f;
    constexpr int kENTRY = 1;
    auto oneShot = [&](const char* cue) {
        // Takes the next seat in the ring before playing. eventSounds advances the same index, so
        // both share one rotation of seats.
        s.lastOneShot = (s.lastOneShot + 1) % PLAYER_ONE_SHOTS;
        playCue(PLAYER_ONE_SHOT + s.lastOneShot, cue, kENTRY);
    };
    // 1. hits, at most one round every four steps
    if (s.cooldown > 0)
        --s.cooldown;
    else {
        bool hit = false;
        auto sound = [&](const char* cue) {
            oneShot(cue);
            hit = true;
        };
        // One cue for a car or a centre hit; only without these do the sides sound, and then left
        // and right may both play. Wall goes before guard rail on each side.
        if (raised & SOUND_CAR)
            sound("collision_car_strong_c");
        else if (raised & SOUND_WALL_C)
            sound(light ? "collision_wall_light_c" : "collision_wall_strong_c");
        else if (raised & SOUND_GUARD_C)
            sound(light ? "collision_guard_light_c" : "collision_guard_strong_c");
        else {
            if (raised & SOUND_WALL_L)
                sound(light ? "collision_wall_light_l" : "collision_wall_strong_l");
            else if (raised & SOUND_GUARD_L)
                sound(light ? "collision_guard_light_l" : "collision_guard_strong_l");
            if (raised & SOUND_WALL_R)
                sound(light ? "collision_wall_light_r" : "collision_wall_strong_r");
            else if (raised & SOUND_GUARD_R)
                sound(light ? "collision_guard_light_r" : "collision_guard_strong_r");
        }
        // A round at step 0 sets 4; steps 1 to 4 only count down, so step 5 is the first that can
        // sound again. The flags are still stored meanwhile, so a hit that begins during the
        // countdown is not played late.
        if (hit)
            s.cooldown = 4;
    }
    // 2. to 5. landings and surfaces
    if (raised & SOUND_LANDED)
        oneShot(light ? "car_landing_light" : "car_landing_heavy");
    // One cue per side, with the rarer drop before cap and drain; the right side is decided on its
    // own.
    if (raised & SOUND_DROP_L)
        oneShot("mizootoshi_l");
    else if (raised & SOUND_CAP_L)
        oneShot("roadside_drain_cap_stomp_l");
    else if (raised & SOUND_DRAIN_L)
        oneShot("roadside_drain_stomp_l");
    if (raised & SOUND_DROP_R)
        oneShot("mizootoshi_r");
    else if (raised & SOUND_CAP_R)
        oneShot("roadside_drain_cap_stomp_r");
    else if (raised & SOUND_DRAIN_R)
        oneShot("roadside_drain_stomp_r");
    if (raised & SOUND_PUDDLE_L)
        oneShot(light ? "puddle_stomp_norm_l" : "puddle_stomp_l");
    if (raised & SOUND_PUDDLE_R)
        oneShot(light ? "puddle_stomp_norm_r" : "puddle_stomp_r");
    if (raised & SOUND_RUMBLE)
        oneShot("gensokutai");
    // The flag rises from 20 but the cue needs more than 40 in the same step. Passing 40 while
    // already among the leaves plays nothing, as the bit is no longer new.
    if ((raised & SOUND_LEAVES) && cs->speed > 40.0f)
        oneShot("branch_leaf_colision");
    // 6. the area loop
    if (s.area != s.prevArea) {
        static const char* const kAREA[5] = {nullptr, "col_reaf_area_lp", "col_suppression_area_lp",
                                             "col_glass_area_lp", "col_road_gutter_lp"};
        // A change between two kinds starts the new cue in the same seat; only kind 0 destroys the
        // player.
        if (s.area > 0 && s.area < 5)
            playCue(PLAYER_AREA, kAREA[s.area], kENTRY);
        else
            destroyPlayer(PLAYER_AREA);
    }
    // 7. the hard-wall loop: held four to eight steps past the contact
    if (s.hardWall) {
        // A contact while the counter is negative brings it back to 0, so the loop starts in this
        // very step.
        if (s.hardWallCounter < 0)
            s.hardWallCounter = 0;
        if (s.hardWallCounter == 0) {
            // Starts at 4 and grows to 8 with lasting contact, then counts down once the wall is
            // left. A touch of one step ends four steps later, a long scrape eight.
            s.hardWallCounter = 4;
            playCue(PLAYER_HARD_WALL, "col_hard_wall_lp", kENTRY);
        } else if (s.hardWallCounter < 8)
            ++s.hardWallCounter;
    } else if (s.hardWallCounter > 0) {
        if (--s.hardWallCounter == 0) {
            destroyPlayer(PLAYER_HARD_WALL);
            s.hardWallCounter = -4;
        }
    } else if (s.hardWallCounter < 0)
        ++s.hardWallCounter;
    // 8.
    s.prevFlags = s.flags;
    // Must stay last: the edges and the loop change above compare against the previous step.
    s.prevArea = s.area;
}

// Gathers this step's driving events as bits, publishes them and plays cues for those that have
// just begun.
void cTolvaCar::eventSounds()
{
    const cCarState* cs = state();
    const sCarPhysics& p = *_pPhysics;
    SoundState& s = _sound;
    uint32_t events = 0;
    if (p.limiter)
        events |= EVENT_LIMITER;
    // Without a car state just the limiter and blow-off events remain possible.
    if (cs != nullptr) {
        if (cs->flags & 0x1u)
            events |= EVENT_LIGHT;
        if (cs->flags & 0x2u)
            events |= EVENT_AFTERFIRE;
        if (cs->flags & 0x40u)
            events |= EVENT_SPECIAL_AFTERFIRE;
        // Shift cues are for manual gears only; an automatic change raises no event.
        if (p.manual && cs->gearChange == 1)
            events |= EVENT_SHIFT_UP;
        if (p.manual && cs->gearChange == -1)
            events |= EVENT_SHIFT_DOWN;
    }
    if (eventFlags & kEVENT_BLOW_OFF) {
        events |= EVENT_BLOW_OFF;
        eventFlags &= kEVENT_BLOW_OFF;
    }
    // Publishes the levels, not the edges: an event that lasts stays set here step after step.
    _ulEventFlagsOut = events;
    // The chain below plays at most one cue per step, lamp first. An event that loses to another
    // is not played later, since it counts as old in the next step.
    const uint32_t raised = events & ~s.prevEvents;
    constexpr int kENTRY = 0;
    auto oneShot = [&](const char* cue) {
        s.lastOneShot = (s.lastOneShot + 1) % PLAYER_ONE_SHOTS;
        playCue(PLAYER_ONE_SHOT + s.lastOneShot, cue, kENTRY);
    };
    // The lamp sounds both ways.
    if ((events ^ s.prevEvents) & EVENT_LIGHT)
        oneShot("retractable_light");
    else if (raised & EVENT_AFTERFIRE)
        oneShot("afterfire");
    else if (raised & EVENT_SPECIAL_AFTERFIRE)
        oneShot("missfiresys_player");
    else if (raised & EVENT_SHIFT_DOWN)
        oneShot("shift_type_a");
    else if (raised & EVENT_SHIFT_UP)
        oneShot("shift_type_b");
    // Outside the chain, so a blow-off can sound in the same step as a shift.
    if (raised & EVENT_BLOW_OFF)
        if (const char* cue = blowOffCue(_ulCarId))
            oneShot(cue);
    // The rev alert, after 32 steps on the limiter.
    if (events & EVENT_LIMITER) {
        // The equality makes the cue start once per stay on the limiter, not on each step after
        // it.
        if (++s.revAlert == 33)
            if (const char* cue = revAlertCue(_ulCarId))
                playCue(PLAYER_REV_ALERT, cue, kENTRY);
        // The cap lies far above 33, so a long stay neither overflows the count nor starts the cue
        // again.
        s.revAlert = std::min(s.revAlert, 1000);
    } else {
        // Also runs after a stay too short for the alert; destroyPlayer ignores an idle seat.
        if (s.revAlert > 0)
            destroyPlayer(PLAYER_REV_ALERT);
        s.revAlert = 0;
    }
    s.prevEvents = events;
}

// Drives three loops whose volume follows the speed and the slip.
void cTolvaCar::windAndTyres()
{
    const sCarPhysics& p = *_pPhysics;
    SoundState& s = _sound;
    caAppAudio& app = g_caAppAudio;
    caPlayAudio** players = app.carPlayers();
    constexpr int kENTRY = 5;
    // One loop: started at a positive level on an idle player, following the level, destroyed at 0.
    auto loop = [&](int seat, bool& on, int32_t& last, int32_t level, const char* cue) -> caPlayAudio* {
        caPlayAudio* player = players[seat];
        if (player == nullptr || app.seCueSheet == nullptr)
            return nullptr;
        if (level > 0) {
            // Also restarts when the handle has gone while the flag was still on. The last level
            // becomes -1, which no positive level equals, so the volume is set right after the
            // start.
            if (!on || player->handle == nullptr) {
                playCue(seat, cue, kENTRY);
                on = true;
                last = -1;
            }
            if (level != last && player->handle != nullptr)
                criAuPly_SetVolume(player->handle, loopVolume(kENTRY, level));
            last = level;
            return player;
        }
        // The null result below tells the pan code that this loop is not playing.
        if (on)
            destroyPlayer(seat);
        on = false;
        last = 0;
        return nullptr;
    };
    // wind over 65 % of the top speed
    const float a = p.speedRatio - 0.65f;
    // The sine grows to its peak of 160 at a speed ratio of about 1.2 and falls beyond it; the top
    // speed itself, ratio 1.0, gives 134.
    const float angle = a < 0.0f ? 0.0f : (a > 1.0f ? 2.85f : a * 2.85f);
    const int32_t P = sndClampi(int32_t(sndClamp(std::sin(angle) * 160.0f, 0.0f, 250.0f)), 0, 250);
    loop(PLAYER_WIND, s.windOn, _anSoundLevel[0], P, "windpressure");
    // tyres, panned to the side the car slides toward
    float S = sndClamp((p.slipRatio - 0.04f) * 7.0f * 28.0f, 0.0f, 255.0f);
    if (p.speedRatio < 0.2f)
        S *= sndClamp(p.speedRatio, 0.0f, 1.0f);
    // Slip 0.55 gives 99 at speed. At a speed ratio of 0.1 the same slip is scaled by 0.1 and
    // gives 9.
    const int32_t level = int32_t(S);
    const float innerPan = p.slideRate > 0.0f ? -30.0f : 30.0f;
    // Read before the two calls, which change the flags. A freshly started loop needs its pan set
    // even when the side has not changed.
    const bool wasOn = s.innerOn && s.outerOn;
    caPlayAudio* inner = loop(PLAYER_TYRE_INNER, s.innerOn, _anSoundLevel[1], level, "tires_inside");
    caPlayAudio* outer = loop(PLAYER_TYRE_OUTER, s.outerOn, _anSoundLevel[2], level, "tires_outside");
    // The pans change only with the side of the slide.
    if (inner != nullptr && outer != nullptr && (!wasOn || innerPan != s.tyrePan)) {
        if (inner->handle != nullptr)
            criAuPly_Set3dPanOffset(inner->handle, innerPan);
        if (outer->handle != nullptr)
            criAuPly_Set3dPanOffset(outer->handle, -innerPan);
        s.tyrePan = innerPan;
    }
}

// Order matters: blowOffEvent raises the flag that eventSounds reads, and the shown revs are
// stored last because engineSounds compares against those of the step before.
void cTolvaCar::tickSound()
{
    engineSounds();
    blowOffEvent();
    collisionSounds();
    eventSounds();
    windAndTyres();
    _sound.prevShownRevs = _pPhysics->shownRevs;
}
