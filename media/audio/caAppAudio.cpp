/*
 * Holds the one shared sound state and ends sounds through it: streams are stopped but keep their
 * kit handles, while the car players' handles are destroyed and nulled.
 */
#include "media/audio/caAppAudio.h"

#include "media/audio/caPlay.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/adx_talk.h"

caAppAudio g_caAppAudio;

namespace {

void stopStream(caPlayADX* player)
{
    if (player != nullptr && player->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(player->handle));
}

} // namespace

void caAppAudio::stopStreams()
{
    stopStream(musicPlayer);
    stopStream(voicePlayer);
    stopStream(effectPlayers[0]);
    stopStream(effectPlayers[1]);
    stopStream(creditPlayer);
}

void caAppAudio::destroyCarPlayers()
{
    caPlayAudio** players = carPlayers();
    // Indices 0 to 11 here are sePlayers[2] to [13], so rain and afterfire keep theirs.
    for (int i = 0; i < kCAR_PLAYERS; ++i) {
        caPlayAudio* player = players[i];
        if (player == nullptr || player->handle == nullptr)
            continue;
        criAuPly_Destroy(player->handle);
        player->handle = nullptr;
    }
}
