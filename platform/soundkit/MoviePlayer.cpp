#include "platform/soundkit/MoviePlayer.h"

#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

void mwPlyStartFname(MwPlyHandle player, const char* path)
{
    soundkit::startPlayer(soundkit::test::Player::Movie, player, path, false, 0, 0, false);
}

void mwPlyStartFnameLp(MwPlyHandle player, const char* path)
{
    soundkit::startPlayer(soundkit::test::Player::Movie, player, path, false, 0, 0, true);
}

void mwPlyStartFnameRange(MwPlyHandle player, const char* path, int32_t firstSector,
                          int32_t sectorCount)
{
    soundkit::startPlayer(soundkit::test::Player::Movie, player, path, true, firstSector,
                          sectorCount, false);
}

void mwPlyStartFnameRangeLp(MwPlyHandle player, const char* path, int32_t firstSector,
                            int32_t sectorCount)
{
    soundkit::startPlayer(soundkit::test::Player::Movie, player, path, true, firstSector,
                          sectorCount, true);
}
