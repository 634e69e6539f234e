#include "platform/soundkit/adx_talk.h"

#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

void ADXT_StartFname(AdxtHandle talk, const char* path)
{
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, false);
}

void ADXT_StartFnameLp(AdxtHandle talk, const char* path)
{
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, true);
}

void ADXT_StartFnameRange(AdxtHandle talk, const char* path, int32_t firstSector,
                          int32_t sectorCount)
{
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, false);
}

void ADXT_StartFnameRangeLp(AdxtHandle talk, const char* path, int32_t firstSector,
                            int32_t sectorCount)
{
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, true);
}
