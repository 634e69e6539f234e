/*
 * Chooses the volume that applies to the current scene, and overwrites part of the story and
 * other-mode tables from constant profile rows.
 */
#include "app/base/sVolumeTables.h"

#include <algorithm>

namespace {

// One row per profile level; variant columns where the entry depends on it.
struct Profile
{
    uint8_t story01;
    uint8_t other0;
    uint8_t other1[2];
    uint8_t story45678[5];
    // Entries 4, 5, 7 and 8 in that order; entry 6 has its own field because it depends on the
    // variant.
    uint8_t other4578[4];
    uint8_t other6[2];
};

constexpr Profile kPROFILES[3] = {
    {85, 85, {85, 85}, {90, 80, 80, 52, 128}, {90, 80, 52, 128}, {80, 80}},
    {170, 170, {170, 65}, {105, 110, 110, 75, 230}, {105, 110, 75, 240}, {110, 80}},
    {200, 180, {180, 70}, {105, 120, 120, 80, 255}, {105, 180, 80, 255}, {120, 80}},
};
// Monologue voices (story 2 and other 2) by variant, whatever the level.
constexpr uint8_t kMONOLOGUE[2] = {0, 245};

} // namespace

uint8_t sVolumeTables::getModeVol(int32_t sceneKind, int32_t playMode, bool attractSound,
                                  uint8_t attractVol, uint8_t storyVol, uint8_t otherVol)
{
    // The attract switch has no effect within a player session.
    if (sceneKind == kSCENE_PLAYER_SESSION)
        return playMode == kPLAY_MODE_STORY ? storyVol : otherVol;
    return attractSound ? attractVol : 0;
}

void sVolumeTables::setVolumeProfile(int level, int variant)
{
    // Out-of-range arguments take the nearest row or column: level 5 with variant 1 uses the last
    // row and sets other[1] to 70 and other[6] to 80.
    level = std::clamp(level, 0, 2);
    variant = std::clamp(variant, 0, 1);
    const Profile& p = kPROFILES[level];
    story[0] = story[1] = p.story01;
    other[0] = p.other0;
    other[1] = p.other1[variant];
    std::copy(p.story45678, p.story45678 + 5, story + 4);
    other[4] = p.other4578[0];
    other[5] = p.other4578[1];
    other[7] = p.other4578[2];
    other[8] = p.other4578[3];
    other[6] = p.other6[variant];
    story[2] = other[2] = kMONOLOGUE[variant];
}
