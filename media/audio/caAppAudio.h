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

class caManager;
class caCueSheetAudio;
struct caPlayAudio;
struct sVolumeTables;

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

    caPlayAudio** carPlayers() { return sePlayers + kCAR_FIRST; }
    int32_t scene() const { return sceneKind != nullptr ? *sceneKind : 0; }
    int32_t mode() const { return playMode != nullptr ? *playMode : 0; }
};

extern caAppAudio g_caAppAudio;
