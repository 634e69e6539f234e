// The story rival's monologue run through a race, and the records of the player's goal.
#include "race/RaceRival.h"

#include <memory>

#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "car/cTolvaCar.h"
#include "car/cTolvaOther.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cRivalDB.h"
#include "race/RaceContext.h"
#include "race/base/cRace.h"
#include "race/iRaceHud.h"
#include "race/record/cTimeRecord.h"
#include "race/rival/cMonologue.h"
#include "race/rival/cRivalSceneHelper.h"
#include "race/sRaceRivalHooks.h"

namespace {

// The single-level byte of cut-scene voices in the application's volume tables.
constexpr int kSINGLE_CUT_SCENE_VOICE = 4;

// The kind tag is compared before the cast, as the program may be of another class. Null means no
// actor, no program or a program that is not the physics car.
cTolvaCar* physicsCar(const cActor* actor)
{
    cCarProgram* program = actor != nullptr ? actor->carProgram : nullptr;
    return program != nullptr && program->kind == cTolvaCar::kKIND
               ? static_cast<cTolvaCar*>(program)
               : nullptr;
}

// Lets callers test one value for both a missing player and a player without a handle.
AdxtHandle talkOf(caPlayADX* player)
{
    return player != nullptr ? static_cast<AdxtHandle>(player->handle) : nullptr;
}

// One story race's monologue with the views it reads through; made at the race's first tick
// from the ready on, ended at its exit.
struct sActiveMonologue
{
    // The monologue is initialised with the addresses of race and audio, so this object must not
    // move; the unique_ptr keeps it in place. The monologue is declared last and is therefore
    // destroyed first, while both views still exist.
    explicit sActiveMonologue(cRace& r) : owner(&r), race(r) {}

    // Serves only as an identity, compared when a race ends.
    cRace* owner;
    cRaceMonologueRace race;
    cAppMonologueAudio audio;
    cMonologue monologue;
};

// One monologue at a time for the whole program, not one per race.
std::unique_ptr<sActiveMonologue> s_active;
sRaceGoalRecord s_goalRecord;

const cRivalData* lineRival(const cRace& race)
{
    // Both cars must be present, so a story race gets no lines until its second actor is added.
    if (race_ctx::sessionMode() != cGameSession::SESSION_MODE_STORY || race.getActorCount() != 2)
        return nullptr;
    const int32_t id = race.getRivalCharaID();
    // Valid ids have 0xFF as their top byte and are negative as int32_t, so only -1 itself may be
    // taken as no rival.
    if (id == -1 || cRivalDB::_pInstance == nullptr)
        return nullptr;
    return cRivalDB::_pInstance->getById(uint32_t(id));
}

// Creates the monologue on the first tick that finds a rival, and looks again on each tick until
// then. An existing monologue is run without comparing its owner, so one race must end before the
// next one ticks.
void monologueTick(cRace* race)
{
    if (s_active == nullptr) {
        const cRivalData* rival = lineRival(*race);
        cGameSession* session = cGameSession::_pInstance;
        const cRivalSceneHelper* helper = session != nullptr ? session->getSceneHelper() : nullptr;
        if (rival == nullptr)
            return;
        s_active = std::make_unique<sActiveMonologue>(*race);
        // Without the session's helper the condition facts come from an empty one.
        static const cRivalSceneHelper s_emptyHelper;
        // Runs once per monologue and before its first execute. The empty helper is static, so a
        // reference to it stays valid after this call.
        s_active->monologue.initialize(&s_active->race, &s_active->audio, *rival,
                                       helper != nullptr ? *helper : s_emptyHelper);
    }
    s_active->monologue.execute();
}

// Hooked to both exit and destruction; the second call finds nothing left. The owner test keeps a
// late destruction from ending the monologue of a newer race.
void monologueEnd(cRace* race)
{
    // The ticks of the ended state have faded the lines; the exit stops them and gives the
    // music its level back.
    if (s_active != nullptr && s_active->owner == race)
        s_active.reset();
}

// Fills a local record in full and publishes it at the end. The early returns leave the record of
// the previous goal in place, so a valid record need not come from the latest race.
void recordPlayerGoal(cRace* race, int32_t time)
{
    if (race_ctx::sessionMode() != cGameSession::SESSION_MODE_TIME_ATTACK)
        return;
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session != nullptr ? session->getPlayer() : nullptr;
    if (player == nullptr)
        return;
    cPlayerData& data = player->data;
    sRaceGoalRecord goal;
    goal.courseCode = race_ctx::courseCode(*race);
    goal.record.init();
    const cCarSpec* car = data.garage.getCar(data.garage.currentCar);
    // Without a current car the record is still made, with kNO_CAR and the manual bit clear.
    goal.record.carId = car != nullptr ? car->carId : cRecordData::kNO_CAR;
    // Bit 0 marks a night race and bit 1 a manual car: a manual car at night gives 0x03.
    goal.record.flags = uint8_t((race_ctx::isNight(*race) ? 0x01 : 0)
                                | (car != nullptr && car->isManual() ? 0x02 : 0));
    // A negative time would turn into a huge unsigned value, so it is stored as 0.
    goal.record.setTime(uint64_t(time > 0 ? time : 0));
    const cRace::sActorRecord* sections = race->getActorRecord(race->playerSlot());
    for (int i = 0; i < cRecordData::kNUM_DETAILS; ++i)
        goal.record.setDetail(i, sections->sectionTime[i]);
    // Only compared: the time-attack race stores the run itself, and its new-record answer
    // starts the ranking checks, which a record stored here first would find equal.
    goal.newBest = cTimeRecord(&data).isBetter(goal.courseCode, &goal.record);
    goal.entry.setDefaultData();
    goal.entry.flags = 0;
    // The entry is built from the record, so the car, flags, time and section times must be set
    // before this.
    goal.entry.set(&data, &goal.record);
    goal.valid = true;
    s_goalRecord = goal;
}

} // namespace

// ---- cRaceMonologueRace ----

int32_t cRaceMonologueRace::getRaceTime() const
{
    return _race.getRaceTime();
}

int32_t cRaceMonologueRace::getRaceState() const
{
    return int32_t(_race.getState());
}

float cRaceMonologueRace::getDifference() const
{
    return _race.getDifference();
}

// The progress record is read without a null test, so playerSlot() must name a valid slot.
int32_t cRaceMonologueRace::getPlayerLaps() const
{
    return _race.getProgress(_race.playerSlot())->nLap;
}

int32_t cRaceMonologueRace::getPlayerCheckpoints() const
{
    return _race.getProgress(_race.playerSlot())->nCheckpoint;
}

int32_t cRaceMonologueRace::getPlayerCheckpointTime() const
{
    return _race.getActorRecord(_race.playerSlot())->lastCheckpointTime;
}

// 0 asks for the player's car; any other value gives the other car.
float cRaceMonologueRace::getDistanceToGo(int32_t which) const
{
    return _race.getProgress(which == 0 ? _race.playerSlot() : _race.otherSlot())->fDistanceToGo;
}

unsigned long cRaceMonologueRace::getCourseCode() const
{
    return race_ctx::courseCode(_race);
}

// Returns 0 when the other car is missing or is not driven by the computer rival's program, since
// only cTolvaOther has these bits.
uint32_t cRaceMonologueRace::getRivalEvents() const
{
    const cActor* rival = race_ctx::other(_race);
    const cCarProgram* program = rival != nullptr ? rival->carProgram : nullptr;
    if (program == nullptr || program->kind != cTolvaOther::kKIND)
        return 0;
    return static_cast<const cTolvaOther*>(program)->eventBits();
}

uint32_t cRaceMonologueRace::getPlayerStatus() const
{
    // The low byte of the physics car's driving flags: its action bits of this race.
    const cTolvaCar* car = physicsCar(race_ctx::player(_race));
    // Flags of 0x1A3 give 0xA3; without a physics car the status is 0.
    return car != nullptr ? car->getDrivingFlags() & 0xFFu : 0;
}

// Only adds bits: the new ones are ORed into the current flags, and none can be cleared this way.
void cRaceMonologueRace::setPlayerCarFlags(uint32_t bits)
{
    if (cTolvaCar* car = physicsCar(race_ctx::player(_race)))
        car->setDrivingFlags(car->getDrivingFlags() | bits);
}

void cRaceMonologueRace::setRivalFace(long face)
{
    // The HUD is fetched on each call, and a race without one skips the face.
    if (iRaceHud* hud = getRaceHud())
        hud->setRivalFace(face);
}

// ---- cAppMonologueAudio ----

int32_t cAppMonologueAudio::getMusicLevel() const
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_MUSIC);
}

int32_t cAppMonologueAudio::getDuckedMusicLevel() const
{
    return g_caAppAudio.duckedMusicVol();
}

int32_t cAppMonologueAudio::getCutSceneVoiceLevel() const
{
    const sVolumeTables* volumes = g_caAppAudio.volumes;
    // Until the volume tables are set, the level reads as 0.
    return volumes != nullptr ? volumes->single[kSINGLE_CUT_SCENE_VOICE] : 0;
}

int32_t cAppMonologueAudio::getVoiceLevel() const
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_VOICE);
}

// Acts on the shared music player, so the change outlasts the monologue until something sets the
// level again.
void cAppMonologueAudio::setMusicOutVol(int32_t volume)
{
    if (AdxtHandle talk = talkOf(g_caAppAudio.musicPlayer))
        ADXT_SetOutVol(talk, volume);
}

void cAppMonologueAudio::setVoiceOutVol(int32_t volume)
{
    if (AdxtHandle talk = talkOf(g_caAppAudio.voicePlayer))
        ADXT_SetOutVol(talk, volume);
}

// Returns the shared voice player's play result, or null when the sheet or the handle is missing.
// Passing that null to getStatus gives kSTATUS_PLAYEND, so a voice that could not start reads as
// finished. The last argument turns looping off.
caPlayADX* cAppMonologueAudio::playVoice(const char* cue)
{
    caCueSheetADX* sheet = g_caAppAudio.adxCueSheet;
    caPlayADX* player = g_caAppAudio.voicePlayer;
    if (sheet == nullptr || talkOf(player) == nullptr)
        return nullptr;
    return sheet->play(player, cue, false);
}

void cAppMonologueAudio::stop(caPlayADX* player)
{
    if (AdxtHandle talk = talkOf(player))
        ADXT_Stop(talk);
}

int32_t cAppMonologueAudio::getStatus(caPlayADX* player)
{
    // A player without a handle has nothing playing: its part counts as finished.
    AdxtHandle talk = talkOf(player);
    return talk != nullptr ? ADXT_GetStat(talk) : kSTATUS_PLAYEND;
}

// Reports 0 without a handle, the same value as a silent player.
int32_t cAppMonologueAudio::getOutVol(caPlayADX* player)
{
    AdxtHandle talk = talkOf(player);
    return talk != nullptr ? ADXT_GetOutVol(talk) : 0;
}

void cAppMonologueAudio::setOutVol(caPlayADX* player, int32_t volume)
{
    if (AdxtHandle talk = talkOf(player))
        ADXT_SetOutVol(talk, volume);
}

// ---- Installation ----

void installRaceRival()
{
    g_raceRivalHooks.pOnTick = &monologueTick;
    g_raceRivalHooks.pOnExit = &monologueEnd;
    g_raceRivalHooks.pOnPlayerGoal = &recordPlayerGoal;
    // Covers a race destroyed without passing through its exit, which would leave the monologue
    // with a dangling race reference.
    g_raceRivalHooks.pOnDestroy = &monologueEnd;
}

// Ends a running monologue whichever race owns it. With the hooks cleared, no later tick can
// create another.
void uninstallRaceRival()
{
    s_active.reset();
    s_goalRecord = sRaceGoalRecord{};
    g_raceRivalHooks = {};
}

// The pointer is good only until the owning race exits or the hooks are uninstalled, so fetch it
// anew rather than keep it.
const cMonologue* raceMonologue()
{
    return s_active != nullptr ? &s_active->monologue : nullptr;
}

// Refers to the one stored record, which the next time-attack goal overwrites; copy it to keep it.
const sRaceGoalRecord& lastRaceGoalRecord()
{
    return s_goalRecord;
}
