#pragma once
// What the rival's monologue reads of the race and tells it, and the sound it plays through.
// The race implements the first over its own state (the player's progress record, its time at
// the last checkpoint, the cars' programs, the HUD pack), the application the second over its
// music and voice players and the voice cue sheet; the tests put recording fakes in.
#include <cstdint>

struct caPlayADX;

class cMonologueRace
{
public:
    virtual ~cMonologueRace() = default;
    // Race time in ms (negative before the go) and the race's state (cRace::RACE_STATE).
    virtual int32_t getRaceTime() const = 0;
    virtual int32_t getRaceState() const = 0;
    // The car distance: positive while the player is ahead.
    virtual float getDifference() const = 0;
    // The player's laps and checkpoints passed, and its race time at the last checkpoint.
    virtual int32_t getPlayerLaps() const = 0;
    virtual int32_t getPlayerCheckpoints() const = 0;
    virtual int32_t getPlayerCheckpointTime() const = 0;
    // Distance to go of the player's (0) or the other car's (1) progress record.
    virtual float getDistanceToGo(int32_t which) const = 0;
    virtual unsigned long getCourseCode() const = 0;
    // The rival car program's event word and the player car's status byte of this frame.
    virtual uint32_t getRivalEvents() const = 0;
    virtual uint32_t getPlayerStatus() const = 0;
    // Sets bits in the player's physics car's flag word; other controllers ignore it.
    virtual void setPlayerCarFlags(uint32_t bits) = 0;
    // The rival's face picture in the HUD pack; nothing without a pack.
    virtual void setRivalFace(long face) = 0;
};

class cMonologueAudio
{
public:
    static constexpr int32_t kSTATUS_PLAYEND = 5;

    virtual ~cMonologueAudio() = default;
    // The application's level bytes (0 to 255): music, ducked music, cut-scene voice, and the
    // voice level the application chooses for the current scene.
    virtual int32_t getMusicLevel() const = 0;
    virtual int32_t getDuckedMusicLevel() const = 0;
    virtual int32_t getCutSceneVoiceLevel() const = 0;
    virtual int32_t getVoiceLevel() const = 0;
    // Output volumes (the kit's attenuation) of the music and of the voice player.
    virtual void setMusicOutVol(int32_t volume) = 0;
    virtual void setVoiceOutVol(int32_t volume) = 0;
    // Plays a voice cue on the application's voice player from its cue sheet; the player in
    // use, or null when there is no sheet or player.
    virtual caPlayADX* playVoice(const char* cue) = 0;
    virtual void stop(caPlayADX* player) = 0;
    virtual int32_t getStatus(caPlayADX* player) = 0;
    virtual int32_t getOutVol(caPlayADX* player) = 0;
    virtual void setOutVol(caPlayADX* player, int32_t volume) = 0;
};
