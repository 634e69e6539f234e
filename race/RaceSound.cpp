/*
 * Puts the race's cues on the application's shared players, looking up the sheet, player and level
 * at each call so that nothing is cached here.
 */
#include "race/RaceSound.h"

#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/adx_talk.h"
#include "race/base/cRace.h"

namespace race_sound {

void play(caPlayADX* player, const char* cue, uint8_t level, bool loop)
{
    caCueSheetADX* sheet = g_caAppAudio.adxCueSheet;
    if (sheet == nullptr || player == nullptr || player->handle == nullptr)
        return;
    // The volume is set before the cue starts, so its first samples do not sound at the previous
    // cue's level.
    ADXT_SetOutVol(static_cast<AdxtHandle>(player->handle), caUtil::volumeOf(level));
    sheet->play(player, cue, loop);
}

// An index other than 0 or 1 gives null, which play() ignores.
caPlayADX* effectPlayer(int index)
{
    return index >= 0 && index < 2 ? g_caAppAudio.effectPlayers[index] : nullptr;
}

void playAlternating(cRace& race, const char* cue, uint8_t level)
{
    // nextEffectPlayer picks the player, so two cues in a row need not cut each other off.
    play(effectPlayer(race.nextEffectPlayer()), cue, level);
}

uint8_t effectLevel()
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_EFFECT);
}

uint8_t musicLevel()
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_MUSIC);
}

uint8_t environmentLevel()
{
    return g_caAppAudio.modeVol(caAppAudio::kVOL_ENVIRONMENT);
}

uint8_t alertLevel()
{
    return g_caAppAudio.alertVol();
}

// Does nothing when the music player or its handle is missing.
void stopMusic()
{
    caPlayADX* music = g_caAppAudio.musicPlayer;
    if (music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
}

} // namespace race_sound
