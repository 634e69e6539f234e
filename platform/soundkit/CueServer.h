#pragma once
// Internal: the kit's cue layer state behind one lock: live heaps, sheets and players, the set-up
// record and the record of calls the tests read.
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/Mixer.h"
#include "platform/soundkit/TestHooks.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace soundkit {

// The bytes a cue player takes from its heap.
inline constexpr int32_t kCUE_PLAYER_BYTES = 4096;

struct Heap
{
    int32_t size = 0;
    int32_t used = 0; // by live players
};

struct CueSheet
{
    std::vector<uint32_t> lengths; // per cue, in steps; 0 loops
    std::vector<unsigned char> clipBytes; // the clips of the image, copied
    std::vector<ClipView> clips;          // per cue into clipBytes; no samples: silence
};

struct CuePlayer
{
    Heap* heap = nullptr;
    Voice voice; // a cue with a clip; under the mixer's lock
    const CueSheet* sheet = nullptr;
    int32_t cue = -1;
    int32_t status = CRIAUPLY_STATUS_STOP;
    uint32_t stepsLeft = 0; // of a cue with a length
    int32_t control = 0;
    float volume = 1.0f;
    int32_t pitch = 0;
    float wet = 0.0f;
    float pan = 0.0f;
};

class CueServer
{
public:
    static CueServer& instance();

    std::mutex mutex;
    std::unordered_set<Heap*> heaps;
    std::unordered_set<CueSheet*> sheets;
    std::unordered_set<CuePlayer*> players;
    CriAuInitRecord record = {};
    bool initialized = false;
    uint64_t steps = 0;
    // Test hooks
    std::vector<test::CueCall> calls;
    bool recording = true;
    uint64_t dropped = 0;
    uint32_t failLoads = 0;

    // Under the lock: the cues whose clips ran out end (ADXM_ExecMain).
    void pumpLocked();
    // Under the lock: the player's voice follows its volume, pitch and pan.
    static void applyControls(CuePlayer& player);
    // The same with the mixer's lock held.
    static void applyLocked(CuePlayer& player);

    // Under the lock.
    void log(test::CueCallKind kind, const void* target, double value, bool accepted,
             const void* sheet = nullptr);
};

// ADXM_ExecMain's step of the cue layer.
void pumpCues();

} // namespace soundkit
