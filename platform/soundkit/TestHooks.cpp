/*
 * Lets tests steer the kit and look into it by passing each call on to the object that holds the
 * state: the mixer, the file server, the partition table or the cue server. The cue functions take
 * the cue server's lock themselves and return copies, so a result does not change while the kit
 * runs on.
 */
#include "platform/soundkit/TestHooks.h"

#include "platform/soundkit/CueServer.h"
#include "platform/soundkit/FileServer.h"
#include "platform/soundkit/Mixer.h"
#include "platform/soundkit/Partition.h"

namespace soundkit::test {

void setManualPacing(bool on)
{
    Mixer::instance().setManualPacing(on);
}

void renderBlocks(uint32_t n)
{
    Mixer::instance().renderBlocks(n);
}

uint64_t blocksRendered()
{
    return Mixer::instance().blocksRendered();
}

uint64_t blocksWritten()
{
    return Mixer::instance().blocksWritten();
}

bool outputOpen()
{
    return Mixer::instance().deviceOpen();
}

void failNextPartitionLoads(uint32_t n)
{
    PartitionTable::instance().failNextLoads(n);
}

void failNextPlayers(uint32_t n)
{
    // The qualified name is needed: unqualified, the call would find this very function and
    // recurse without end.
    soundkit::failNextPlayers(n);
}

void setCompletionDelay(uint32_t pumps)
{
    FileServer::instance().setCompletionDelay(pumps);
}

void injectReadErrors(uint32_t count)
{
    FileServer::instance().injectReadErrors(count);
}

void setChunkBudget(int32_t chunks)
{
    FileServer::instance().setChunkBudget(chunks);
}

void setChunkPause(uint32_t microseconds)
{
    FileServer::instance().setChunkPause(microseconds);
}

int readsInFlight()
{
    return FileServer::instance().readsInFlight();
}

uint64_t readsStarted()
{
    return FileServer::instance().readsStarted();
}

int openHandles()
{
    return FileServer::instance().openHandles();
}

bool waitForTransfers(uint32_t milliseconds)
{
    return FileServer::instance().waitForTransfers(milliseconds);
}

bool cuePlayer(const void* player, CuePlayerView* out)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The cast only makes a key for the lookup. The pointer is followed only after it was found
    // among the live players, so an unknown or destroyed one gives false without being read.
    auto found = s.players.find(static_cast<CuePlayer*>(const_cast<void*>(player)));
    if (found == s.players.end() || out == nullptr)
        return false;
    const CuePlayer& p = **found;
    out->sheet = p.sheet;
    out->cue = p.cue;
    out->status = p.status;
    out->control = p.control;
    out->volume = p.volume;
    out->pitch = p.pitch;
    out->wet = p.wet;
    out->pan = p.pan;
    return true;
}

std::vector<CueCall> cueCalls()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

std::vector<CueCall> cueCalls(CueCallKind kind, const void* target)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<CueCall> out;
    // Matches are copied in the order the calls were made.
    for (const CueCall& c : s.calls)
        if (c.call == kind && (target == nullptr || c.target == target))
            out.push_back(c);
    return out;
}

void clearCueCalls()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    // The count of left-out calls belongs to the record, so both start again together.
    s.dropped = 0;
}

void setCueRecording(bool on)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.recording = on;
}

uint64_t droppedCueCalls()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.dropped;
}

void failNextSheetLoads(uint32_t count)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The count replaces what was left of an earlier one rather than adding to it: 3 and then 1
    // leaves one failing load.
    s.failLoads = count;
}

int liveCuePlayers()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.players.size());
}

int liveCueSheets()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.sheets.size());
}

uint64_t cueSteps()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.steps;
}

// Clears the hooks and records one owner after the other. The cue server's lock is taken last,
// when the other calls have returned. Partitions already loaded keep their tables, since only
// their failure count is cleared, and no call here goes to the mixer, so manual pacing stays as
// the test set it.
void reset()
{
    FileServer::instance().resetHooks();
    clearStartCalls();
    clearAdxtCalls();
    setPlayEndAfter(0);
    PartitionTable::instance().reset();
    soundkit::failNextPlayers(0);
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.dropped = 0;
    s.recording = true;
    s.failLoads = 0;
    s.steps = 0;
}

} // namespace soundkit::test
