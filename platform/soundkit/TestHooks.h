#pragma once
// Hooks of the sound kit for tests: shape how reads end, and look at what the kit was asked.
// Settings hold for the whole process until changed or reset.

#include <cstdint>
#include <string>
#include <vector>

namespace soundkit::test {

// Reads started from now on report their end only after this many further pumps that find
// the transfer complete (0, the default: at the first such pump).
void setCompletionDelay(uint32_t pumps);

// The next `count` reads started end in ADXF_STAT_ERROR with nothing transferred.
void injectReadErrors(uint32_t count);

// Makes the medium slow: the file worker waits this long before each step of 32 sectors
// (0, the default: no wait).
void setChunkPause(uint32_t microseconds);

// Holds the medium: the file worker transfers at most `chunks` more steps of 32 sectors and
// then waits until given more (a stop or close still ends the read). -1, the default: no limit.
void setChunkBudget(int32_t chunks);

// Handles whose status is ADXF_STAT_READING.
int readsInFlight();

// Reads started (accepted by ADXF_ReadNw) since the last reset.
uint64_t readsStarted();

// Handles open now.
int openHandles();

// Waits until the file worker has no transfer queued or running: every read started so far has
// been transferred (or abandoned), though its status still moves only when pumped. False when
// the time ran out first.
bool waitForTransfers(uint32_t milliseconds);

// Which player a start was made on.
enum class Player { Stream, Movie };

// One call of a player's start function, in the order made.
struct StartCall
{
    Player player = Player::Stream;
    const void* handle = nullptr; // the player object passed
    std::string path;             // the path passed ("" for null)
    bool range = false;           // a Range form
    int32_t firstSector = 0;      // range forms only
    int32_t sectorCount = 0;
    bool loop = false;     // an Lp form
    bool accepted = false; // false: refused for a bad argument
};

std::vector<StartCall> startCalls();
void clearStartCalls();

// ---- the cue layer ----

// The calls of the cue layer (CueKit.h), one kind each.
enum class CueCallKind {
    HeapCreate, HeapDestroy, Setup, Initialize, Finalize, EffectParameter,
    SheetCreate, SheetLoad, SheetDestroy,
    PlayerCreate, PlayCue, Stop, Status, PlayerDestroy,
    Control, Volume, Pitch, WetSend, PanOffset,
};

// One call of the cue layer, in the order made. value: the size of a heap or image, the cue of
// a play, the status read, the control, volume, pitch, send or pan set, the players of a set-up.
struct CueCall
{
    CueCallKind call = CueCallKind::PlayCue;
    const void* target = nullptr; // the player, sheet or heap named (the new one for a create)
    double value = 0.0;
    bool accepted = false; // false: refused (unknown handle, bad image, cue the sheet lacks)
    const void* sheet = nullptr; // the sheet a play names
};

// What a live player holds now; false for an unknown handle.
struct CuePlayerView
{
    const void* sheet = nullptr;
    int32_t cue = -1;
    int32_t status = 0;
    int32_t control = 0;
    float volume = 0.0f;
    int32_t pitch = 0;
    float wet = 0.0f;
    float pan = 0.0f;
};
bool cuePlayer(const void* player, CuePlayerView* out);

std::vector<CueCall> cueCalls();
// The calls of one kind made on one target (any target when null).
std::vector<CueCall> cueCalls(CueCallKind kind, const void* target = nullptr);
void clearCueCalls();
// Off: calls are no longer recorded (benchmarks). The record also stops growing at a million
// calls; the calls left out are counted.
void setCueRecording(bool on);
uint64_t droppedCueCalls();
// The next `count` sheet loads are refused as if their image were bad.
void failNextSheetLoads(uint32_t count);
int liveCuePlayers();
int liveCueSheets();
// criAu_ExecuteMain steps run since the last reset.
uint64_t cueSteps();

// ---- the stream player's controls ----

enum class AdxtCallKind { SetOutVol, GetOutVol, Stop, GetStat };

// One control call of a stream player (adx_talk.h), in the order made. value: the volume set or
// read, the status read.
struct AdxtCall
{
    AdxtCallKind call = AdxtCallKind::SetOutVol;
    const void* handle = nullptr;
    int32_t value = 0;
};
std::vector<AdxtCall> adxtCalls();
void clearAdxtCalls();
// A play started from now on reports ADXT_STAT_PLAYEND at its pumps-th status read (0: never).
void setPlayEndAfter(uint32_t pumps);

// ---- the mixer ----

// On: the mixer thread renders nothing; blocks come only from renderBlocks (and the stepped
// frame clock), so a test sees every sample in order. Off, the default: a block every 10 ms.
void setManualPacing(bool on);
// Renders n blocks of 10 ms now and writes them to the output device (if open).
void renderBlocks(uint32_t n);
// Blocks rendered and written to the device since the process started.
uint64_t blocksRendered();
uint64_t blocksWritten();
bool outputOpen();
// The next n archive partition loads fail (status 4); the next n players of any kind are
// refused at their creation.
void failNextPartitionLoads(uint32_t n);
void failNextPlayers(uint32_t n);

// Completion delay 0, no injected errors, no chunk pause, no chunk budget, counters 0, no recorded
// starts, stream controls or cue calls, plays that never end, recording on, no failing loads. Live cue objects stay.
void reset();

} // namespace soundkit::test
