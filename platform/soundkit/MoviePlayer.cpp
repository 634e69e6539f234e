#include "platform/soundkit/MoviePlayer.h"

#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

namespace {

void start(MwPlyHandle player, char const* path, bool range, int32_t firstSector, int32_t sectorCount, bool loop)
{
    soundkit::PlaySource* source = player != nullptr ? &player->source : nullptr;
    if (soundkit::logStart(soundkit::test::Player::Movie, player, source, path, range, firstSector, sectorCount,
                           loop)) {
        ++player->starts;
    }
}

}  // namespace

void mwPlyStartFname(MwPlyHandle player, char const* path)
{
    start(player, path, false, 0, 0, false);
}

void mwPlyStartFnameLp(MwPlyHandle player, char const* path)
{
    start(player, path, false, 0, 0, true);
}

void mwPlyStartFnameRange(MwPlyHandle player, char const* path, int32_t firstSector, int32_t sectorCount)
{
    start(player, path, true, firstSector, sectorCount, false);
}

void mwPlyStartFnameRangeLp(MwPlyHandle player, char const* path, int32_t firstSector, int32_t sectorCount)
{
    start(player, path, true, firstSector, sectorCount, true);
}
