#include "media/audio/caCueSheetADX.h"

#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"

#include <cstring>

void caCueSheetADX::addCue(const char* name, const char* path, int32_t firstSector,
                           int32_t sectorCount)
{
    if (name == nullptr || path == nullptr)
        return;
    Cue cue{name, path, firstSector, sectorCount};
    for (Cue& existing : _cues) {
        if (existing.name == name) {
            existing = std::move(cue);
            return;
        }
    }
    _cues.push_back(std::move(cue));
}

const caCueSheetADX::Cue* caCueSheetADX::find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const Cue& cue : _cues)
        if (std::strcmp(cue.name.c_str(), name) == 0)
            return &cue;
    return nullptr;
}

caPlayADX* caCueSheetADX::play(caPlayADX* player, const char* name, bool loop)
{
    const Cue* cue = find(name);
    if (player == nullptr || player->handle == nullptr || cue == nullptr)
        return player;
    AdxtHandle talk = static_cast<AdxtHandle>(player->handle);
    if (cue->firstSector < 0) {
        if (loop)
            ADXT_StartFnameLp(talk, cue->path.c_str());
        else
            ADXT_StartFname(talk, cue->path.c_str());
    } else if (loop) {
        ADXT_StartFnameRangeLp(talk, cue->path.c_str(), cue->firstSector, cue->sectorCount);
    } else {
        ADXT_StartFnameRange(talk, cue->path.c_str(), cue->firstSector, cue->sectorCount);
    }
    player->owner = this;
    return player;
}
