#pragma once
// What the cars read of the application's sound: the audio manager, the in-race effect sheet
// with its reserved players, the ducking factor, and the volume choice. The application fills
// g_caAppAudio at start-up (tests fill their own); every member may be unset, and a car then
// plays nothing of it.
//
// The reserved players, in order: the rain, the other car's afterfire, then the block of twelve
// that the physics car uses (four one-shots in turn, area loop, spare, hard-wall loop, rev alert,
// spare, inner tyre, outer tyre, wind).
#include <cstdint>

#include "app/base/sVolumeTables.h"

class caManager;
class caCueSheetAudio;
class caCueSheetADX;
class caPlaySFD;
struct caPlayADX;
struct caPlayAudio;

struct caAppAudio
{
    static constexpr int kRESERVED = 14;
    static constexpr int kRAIN = 0;
    static constexpr int kOTHER_AFTERFIRE = 1;
    static constexpr int kCAR_FIRST = 2;
    static constexpr int kCAR_PLAYERS = 12;

    caManager* manager = nullptr;
    caCueSheetAudio* seCueSheet = nullptr;
    caPlayAudio* sePlayers[kRESERVED] = {};
    // Set by the race's monologue: 0 at start, its ducking level / 255 while it ducks, 1 after.
    float duckingFactor = 0.0f;
    // The application's volume tables and its choice among a kind's attract, story and other
    // levels for the current scene (null: every level reads 0).
    const sVolumeTables* volumes = nullptr;
    uint8_t (*getModeVol)(uint8_t attract, uint8_t story, uint8_t other) = nullptr;
    // The application's scene words, as the sequences set them.
    const int32_t* sceneKind = nullptr;
    const int32_t* playMode = nullptr;

    // The application's archive cue sheet and its stream players (music, voice, the two effect
    // players the race alternates), its audio cue sheet and the environment player (the rain).
    caCueSheetADX* adxCueSheet = nullptr;
    caPlayADX* musicPlayer = nullptr;
    caPlayADX* voicePlayer = nullptr;
    caPlayADX* effectPlayers[2] = {};
    caPlayADX* creditPlayer = nullptr;
    // The application's movie player on the archive sheet (null in test mode) and the movie's
    // level: the attract movie level while the operator's attract sound is on, else 0.
    caPlaySFD* moviePlayer = nullptr;
    uint8_t (*getVolMovie)() = nullptr;
    uint8_t movieVol() const { return getVolMovie != nullptr ? getVolMovie() : 0; }
    // Which of the two effect players the next effect plays on; nextEffect toggles it.
    int effectIndex = 0;
    caPlayADX* nextEffect()
    {
        caPlayADX* player = effectPlayers[effectIndex];
        effectIndex ^= 1;
        return player;
    }
    caCueSheetAudio* audioCueSheet = nullptr;
    caPlayAudio* envPlayer = nullptr;
    // The engine sounds' volume factor, 1 normally; the monologue lowers it while it ducks.
    float engineVolumeFactor = 1.0f;

    // Positions of the mode tables.
    static constexpr int kVOL_MUSIC = 0;
    static constexpr int kVOL_VOICE = 2;
    static constexpr int kVOL_ENVIRONMENT = 3;
    static constexpr int kVOL_EFFECT = 9;
    // The level of a mode-table position for the current scene; 0 without tables or choice.
    uint8_t modeVol(int position) const
    {
        if (volumes == nullptr || getModeVol == nullptr || position < 0
            || position >= sVolumeTables::kMODE_ENTRIES)
            return 0;
        return getModeVol(volumes->attract[position], volumes->story[position],
                          volumes->other[position]);
    }
    // The time-left warning level and the music level while a rival speaks.
    uint8_t alertVol() const { return volumes != nullptr ? volumes->single[1] : 0; }
    uint8_t duckedMusicVol() const { return volumes != nullptr ? volumes->story[1] : 0; }

    caPlayAudio** carPlayers() { return sePlayers + kCAR_FIRST; }
    // Stops the five stream players: music, voice, the two effect players and the credit's.
    void stopStreams();
    // Destroys the kit players of the physics car's block of twelve; each gets a new one at its
    // next play.
    void destroyCarPlayers();
    int32_t scene() const { return sceneKind != nullptr ? *sceneKind : 0; }
    int32_t mode() const { return playMode != nullptr ? *playMode : 0; }
};

extern caAppAudio g_caAppAudio;
