#pragma once
// Internal: the kit's mixer. Every playing voice (cue players, streams, the movie's sound) is
// mixed into blocks of 10 ms of 44.1 kHz stereo s16 on a kit thread, paced by the monotonic
// clock, and written to the ALSA device when one is open; without a device the blocks are
// dropped on the same clock, so ends come on time and nothing waits.
//
// A voice's fields are read and written only under the mixer's lock. The owners of voices
// (cue layer, streams, movies) take their own lock first, then the mixer's, never the other way.
// A voice that runs out of data is marked ended; its owner turns that into its status at the
// next ADXM_ExecMain.
#include "platform/soundkit/Formats.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace soundkit {

inline constexpr uint32_t kMIX_RATE = 44100;
inline constexpr uint32_t kBLOCK_FRAMES = 441; // 10 ms
inline constexpr uint32_t kBLOCK_MS = 10;

struct Voice
{
    ClipView clip;           // the data; its samples stay valid while the voice is active
    uint32_t framesReady = 0; // of clip.frames that have arrived (streams fill it in steps)
    bool complete = true;     // every frame has arrived
    uint64_t position = 0;    // 32.32 fixed point, in clip frames
    uint64_t increment = 0;   // 32.32 fixed point clip frames per output frame
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool loop = false;
    bool active = false; // mixed
    bool ended = false;  // ran out of data; the owner's status moves at the next pump
};

class Mixer
{
public:
    static Mixer& instance();

    std::mutex mutex;

    // Under the lock.
    void add(Voice* voice) { _voices.insert(voice); }
    void remove(Voice* voice) { _voices.erase(voice); }
    // Starts a voice on a clip from its first frame at the given pitch (cents).
    static void start(Voice& voice, const ClipView& clip, bool loop, int32_t cents);
    static void setPitch(Voice& voice, int32_t cents);
    // Volume in 0.1 dB (0 full, -960 or less silent) and pan (-1 left to 1 right).
    static float gainOf(int32_t tenthsOfDb);
    static void setGains(Voice& voice, float gain, float pan);

    // The output device name; "none" opens nothing. Takes effect now when sound is up.
    void setDevice(const char* device);
    // Starts the mixer thread and opens the device (ADXLINUX_SetupSound); stops and closes.
    void startup();
    void shutdown();
    bool running() const { return _running; }

    // One block into out (kBLOCK_FRAMES x 2 samples), under the lock.
    void renderLocked(int16_t* out);

    // Test hooks.
    void setManualPacing(bool on);
    bool manualPacing() const { return _manual.load(); }
    // Renders and writes n blocks now (manual pacing), from the calling thread.
    void renderBlocks(uint32_t n);
    uint64_t blocksRendered() const { return _blocks.load(); }
    uint64_t blocksWritten() const { return _written.load(); }
    bool deviceOpen();
    std::string deviceName();

private:
    void threadMain();
    void openLocked();
    void closeLocked();
    void writeLocked(const int16_t* block);

    std::unordered_set<Voice*> _voices;
    std::vector<float> _accumulator;
    std::string _device = "default";
    void* _pcm = nullptr; // snd_pcm_t*
    bool _running = false;
    std::thread _thread;
    std::condition_variable _wake;
    bool _quit = false;
    std::atomic<bool> _manual{false};
    std::atomic<uint64_t> _blocks{0};
    std::atomic<uint64_t> _written{0};
};

} // namespace soundkit

namespace soundkit {
// Test hook: the next n player creations of any kind are refused.
void failNextPlayers(uint32_t n);
// True (and one fewer left) when this creation is to be refused.
bool takePlayerFailure();
} // namespace soundkit
