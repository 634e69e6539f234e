#pragma once
// The game's volume tables, held by the application object: per kind of sound one volume for the
// attract loop, one for the story mode and one for the other modes, a few single volumes and the
// movie volume, each 0 (silent) to 255. The kind indexes the three mode tables alike: 0 race
// music, 2 monologue voices, 3 race-start cues, 5 engine, 7 tyre skid, 9 race system cues.
#include <cstdint>

struct sVolumeTables
{
    static constexpr int kMODE_ENTRIES = 10;
    static constexpr int kSINGLE_ENTRIES = 7;
    // The scene and play-mode words the choice of table depends on.
    static constexpr int32_t kSCENE_PLAYER_SESSION = 2;
    static constexpr int32_t kPLAY_MODE_STORY = 2;

    uint8_t attract[kMODE_ENTRIES] = {80, 80, 128, 0, 0, 100, 100, 64, 64, 64};
    uint8_t story[kMODE_ENTRIES] = {180, 180, 245, 175, 105, 140, 140, 90, 64, 90};
    uint8_t other[kMODE_ENTRIES] = {160, 80, 245, 175, 105, 140, 80, 90, 64, 90};
    // 0 car-selection music, 1 time-left warning, 2 and 3 time-attack result.
    uint8_t single[kSINGLE_ENTRIES] = {210, 120, 176, 100, 245, 250, 180};
    uint8_t movie = 100;

    // The volume of the current scene out of one index's three entries: the story or other-mode
    // entry in a player session, else the attract entry, or 0 when attract sound is off.
    static uint8_t getModeVol(int32_t sceneKind, int32_t playMode, bool attractSound,
                              uint8_t attractVol, uint8_t storyVol, uint8_t otherVol);
    uint8_t getVolMovie(bool attractSound) const { return attractSound ? movie : 0; }
    // Rewrites the profile entries of the story and other-mode tables; level clamped to 0..2,
    // variant to 0..1. Entries 3 and 9 and the attract table stay.
    void setVolumeProfile(int level, int variant);
};
