/*
 * Decides whether a player's start is acceptable, records it in one process-wide list whether
 * accepted or refused, and on acceptance replaces the player's source. The list has its own lock,
 * and readers get a copy of it.
 */
#include "platform/soundkit/StartLog.h"

#include "platform/soundkit/PlaySource.h"
#include "platform/soundkit/TestHooks.h"

#include <mutex>
#include <utility>

namespace soundkit {
namespace {

struct Log
{
    std::mutex mutex;
    std::vector<test::StartCall> calls;
};

Log& log()
{
    static Log instance;
    return instance;
}

} // namespace

bool logStart(test::Player player, const void* handle, PlaySource* source, const char* path,
              bool range, int32_t firstSector, int32_t sectorCount, bool loop)
{
    // Sector numbers count only for a range form; a range of 0 sectors is accepted here.
    const bool acceptable = source != nullptr && path != nullptr && path[0] != '\0'
                            && (!range || (firstSector >= 0 && sectorCount >= 0));
    test::StartCall call;
    call.player = player;
    call.handle = handle;
    call.path = path != nullptr ? path : "";
    call.range = range;
    call.firstSector = range ? firstSector : 0;
    call.sectorCount = range ? sectorCount : 0;
    call.loop = loop;
    call.accepted = acceptable;

    // The new source is built and the call recorded before *source changes, so an exception from
    // an allocation leaves the player as it was. Copying first also allows path to point into the
    // old source's own string.
    PlaySource next;
    if (acceptable) {
        next.path = call.path;
        next.range = range;
        next.firstSector = call.firstSector;
        next.sectorCount = call.sectorCount;
        next.loop = loop;
    }
    {
        Log& calls = log();
        std::lock_guard<std::mutex> lock(calls.mutex);
        calls.calls.push_back(std::move(call));
    }
    if (acceptable) {
        *source = std::move(next);
    }
    return acceptable;
}

namespace test {

std::vector<StartCall> startCalls()
{
    Log& calls = log();
    std::lock_guard<std::mutex> lock(calls.mutex);
    return calls.calls;
}

void clearStartCalls()
{
    Log& calls = log();
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.calls.clear();
}

} // namespace test
} // namespace soundkit
