#pragma once
// The race's side of its records and of the story rival's lines: the monologue's view of a race
// (cRaceMonologueRace) and of the application's sound (cAppMonologueAudio), and the hooks that
// run one monologue through a story race with a rival and make the records at the player's goal.
// The application calls installRaceRival once at start-up, beside installRaceFrame; a race without
// a rival, or outside the story, runs without lines. Uninstall clears the hooks and the record.
#include <cstdint>

#include "cabinet/cRanker.h"
#include "carmodel/spec/cRecordData.h"
#include "race/rival/cMonologueRace.h"

class cMonologue;
class cRace;

// The monologue's readings of one race: the player's progress record and checkpoint time, the
// cars' programs (the physics car's driving flags, the computer rival's event bits), the HUD.
class cRaceMonologueRace final : public cMonologueRace
{
public:
    explicit cRaceMonologueRace(cRace& race) : _race(race) {}

    int32_t getRaceTime() const override;
    int32_t getRaceState() const override;
    float getDifference() const override;
    int32_t getPlayerLaps() const override;
    int32_t getPlayerCheckpoints() const override;
    int32_t getPlayerCheckpointTime() const override;
    float getDistanceToGo(int32_t which) const override;
    unsigned long getCourseCode() const override;
    uint32_t getRivalEvents() const override;
    uint32_t getPlayerStatus() const override;
    void setPlayerCarFlags(uint32_t bits) override;
    void setRivalFace(long face) override;

private:
    cRace& _race;
};

// The application's players and levels (g_caAppAudio) through the kit's stream calls; a player
// without a handle, or no sheet, plays and reports nothing.
class cAppMonologueAudio final : public cMonologueAudio
{
public:
    int32_t getMusicLevel() const override;
    int32_t getDuckedMusicLevel() const override;
    int32_t getCutSceneVoiceLevel() const override;
    int32_t getVoiceLevel() const override;
    void setMusicOutVol(int32_t volume) override;
    void setVoiceOutVol(int32_t volume) override;
    caPlayADX* playVoice(const char* cue) override;
    void stop(caPlayADX* player) override;
    int32_t getStatus(caPlayADX* player) override;
    int32_t getOutVol(caPlayADX* player) override;
    void setOutVol(caPlayADX* player, int32_t volume) override;
};

// What the player's goal made: the time record of the run and the ranking entry built from it,
// for the result screens to place on the boards.
struct sRaceGoalRecord
{
    bool valid = false;
    unsigned long courseCode = 0;
    cRecordData record{};
    // Whether the run beats the player's best time of the course (compared, not stored).
    bool newBest = false;
    cRanker entry{};
};

void installRaceRival();
void uninstallRaceRival();

// The monologue of the story race running now, or null.
const cMonologue* raceMonologue();
// The record of the last player goal in a time attack (valid false before one).
const sRaceGoalRecord& lastRaceGoalRecord();
