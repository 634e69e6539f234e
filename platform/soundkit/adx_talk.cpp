#include "platform/soundkit/adx_talk.h"

#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct ControlLog
{
    std::mutex mutex;
    std::vector<soundkit::test::AdxtCall> calls;
};

ControlLog& controlLog()
{
    static ControlLog instance;
    return instance;
}

std::atomic<uint32_t> g_playEndAfter{0};

void logControl(soundkit::test::AdxtCallKind kind, const void* handle, int32_t value)
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Bounded like the cue layer's record: a long run must not grow without end.
    if (log.calls.size() < 1000000)
        log.calls.push_back({kind, handle, value});
}

void started(AdxtHandle talk, uint32_t startsBefore)
{
    if (talk == nullptr || talk->starts == startsBefore)
        return;
    talk->status = ADXT_STAT_PLAYING;
    talk->statusReads = 0;
}

} // namespace

void ADXT_StartFname(AdxtHandle talk, const char* path)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, false);
    started(talk, before);
}

void ADXT_StartFnameLp(AdxtHandle talk, const char* path)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, true);
    started(talk, before);
}

void ADXT_StartFnameRange(AdxtHandle talk, const char* path, int32_t firstSector,
                          int32_t sectorCount)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, false);
    started(talk, before);
}

void ADXT_StartFnameRangeLp(AdxtHandle talk, const char* path, int32_t firstSector,
                            int32_t sectorCount)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, true);
    started(talk, before);
}

void ADXT_SetOutVol(AdxtHandle talk, int32_t volume)
{
    logControl(soundkit::test::AdxtCallKind::SetOutVol, talk, volume);
    if (talk != nullptr)
        talk->outVol = volume;
}

int32_t ADXT_GetOutVol(AdxtHandle talk)
{
    const int32_t volume = talk != nullptr ? talk->outVol : 0;
    logControl(soundkit::test::AdxtCallKind::GetOutVol, talk, volume);
    return volume;
}

void ADXT_Stop(AdxtHandle talk)
{
    logControl(soundkit::test::AdxtCallKind::Stop, talk, 0);
    if (talk != nullptr)
        talk->status = ADXT_STAT_STOP;
}

int32_t ADXT_GetStat(AdxtHandle talk)
{
    if (talk == nullptr) {
        logControl(soundkit::test::AdxtCallKind::GetStat, talk, ADXT_STAT_STOP);
        return ADXT_STAT_STOP;
    }
    if (talk->status == ADXT_STAT_PLAYING) {
        ++talk->statusReads;
        const uint32_t after = g_playEndAfter.load();
        if (after != 0 && talk->statusReads >= after)
            talk->status = ADXT_STAT_PLAYEND;
    }
    logControl(soundkit::test::AdxtCallKind::GetStat, talk, talk->status);
    return talk->status;
}

namespace soundkit::test {

std::vector<AdxtCall> adxtCalls()
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.calls;
}

void clearAdxtCalls()
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.calls.clear();
}

void setPlayEndAfter(uint32_t pumps)
{
    g_playEndAfter.store(pumps);
}

} // namespace soundkit::test
