#include "platform/soundkit/adx_talk.h"

#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

namespace {

void start(AdxtHandle talk, char const* path, bool range, int32_t firstSector, int32_t sectorCount, bool loop)
{
    soundkit::PlaySource* source = talk != nullptr ? &talk->source : nullptr;
    if (soundkit::logStart(soundkit::test::Player::Stream, talk, source, path, range, firstSector, sectorCount,
                           loop)) {
        ++talk->starts;
    }
}

}  // namespace

void ADXT_StartFname(AdxtHandle talk, char const* path)
{
    start(talk, path, false, 0, 0, false);
}

void ADXT_StartFnameLp(AdxtHandle talk, char const* path)
{
    start(talk, path, false, 0, 0, true);
}

void ADXT_StartFnameRange(AdxtHandle talk, char const* path, int32_t firstSector, int32_t sectorCount)
{
    start(talk, path, true, firstSector, sectorCount, false);
}

void ADXT_StartFnameRangeLp(AdxtHandle talk, char const* path, int32_t firstSector, int32_t sectorCount)
{
    start(talk, path, true, firstSector, sectorCount, true);
}
