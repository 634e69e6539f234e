/*
 * Mixes the registered voices into fixed blocks and hands each block to ALSA, with one mutex
 * guarding the voices and the device. threadMain renders and writes a block, then sleeps until an
 * absolute deadline with the mutex released; under manual pacing it idles and renderBlocks does
 * the same work on the caller's thread. startup opens the device before it starts the thread, and
 * shutdown joins the thread before it closes the device. Methods ending in Locked expect the
 * caller to hold the mutex.
 */
#include "platform/soundkit/Mixer.h"

#include "core/nuvoset/Platform.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace soundkit {

namespace {

// ALSA's own messages while the device opens, folded into the one line logged on failure.
std::string g_alsaMessages;

__attribute__((format(printf, 5, 6))) void captureAlsa(const char*, int, const char*, int,
                                                        const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Tested before appending, so the text may pass 1024 by one separator and one line of up to
    // 255 characters.
    if (g_alsaMessages.size() < 1024) {
        if (!g_alsaMessages.empty())
            g_alsaMessages += "; ";
        g_alsaMessages += line;
    }
}

void addNanoseconds(timespec& t, long ns)
{
    t.tv_nsec += ns;
    // Carries into seconds: 995 ms plus 10 ms becomes 1 s and 5000000 ns.
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

Mixer& Mixer::instance()
{
    // Never destroyed: voices may be let go from static destructors.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

// The increment is the rate ratio times the pitch ratio: a 22050 Hz clip at 0 cents gives 0.5,
// stored as 2147483648, and 1200 cents doubles that. A clip rate of 0 counts as the mixing rate.
// The position is left alone, so the pitch can change while the voice plays.
void Mixer::setPitch(Voice& voice, int32_t cents)
{
    const double rate = voice.clip.rate != 0 ? double(voice.clip.rate) : double(kMIX_RATE);
    const double factor = rate / double(kMIX_RATE) * std::pow(2.0, double(cents) / 1200.0);
    // At most 16 clip frames per output frame; below 1/65536 the voice stands still.
    const double bounded = std::min(16.0, std::max(1.0 / 65536.0, factor));
    voice.increment = uint64_t(std::llround(bounded * 4294967296.0));
}

// Leaves framesReady, complete and the gains as they were, so the caller sets them before
// releasing the mutex.
void Mixer::start(Voice& voice, const ClipView& clip, bool loop, int32_t cents)
{
    voice.clip = clip;
    voice.position = 0;
    voice.loop = loop;
    voice.active = true;
    voice.ended = false;
    setPitch(voice, cents);
}

float Mixer::gainOf(int32_t tenthsOfDb)
{
    if (tenthsOfDb <= -960)
        return 0.0f;
    // Tenths of a decibel over 200 is dB / 20, the exponent for amplitude: -200 gives 0.1, and
    // values above 0 are held at full volume.
    return float(std::pow(10.0, double(std::min(tenthsOfDb, 0)) / 200.0));
}

void Mixer::setGains(Voice& voice, float gain, float pan)
{
    // A pan that is not finite falls back to the centre and such a gain to silence. Pan 0.5 at
    // gain 1 gives left 0.5 and right 1.
    const float p = std::isfinite(pan) ? std::min(1.0f, std::max(-1.0f, pan)) : 0.0f;
    const float g = std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f;
    // Balance: the centre keeps both sides whole, a side fades the other one out.
    voice.gainLeft = g * std::min(1.0f, 1.0f - p);
    voice.gainRight = g * std::min(1.0f, 1.0f + p);
}

void Mixer::renderLocked(int16_t* out)
{
    _accumulator.assign(size_t(kBLOCK_FRAMES) * 2, 0.0f);
    float* acc = _accumulator.data();
    for (Voice* v : _voices) {
        if (!v->active)
            continue;
        const ClipView& c = v->clip;
        const bool stereo = c.channels == 2;
        for (uint32_t f = 0; f < kBLOCK_FRAMES; ++f) {
            uint64_t index = v->position >> 32;
            if (index >= v->framesReady) {
                // The position stays put while starved, so the voice resumes at the same frame
                // once more data is ready.
                if (!v->complete)
                    break; // starved: the rest of the data is still on its way
                if (!v->loop || c.frames == 0) {
                    v->active = false;
                    v->ended = true;
                    break;
                }
                // Takes off whole passes and keeps the fraction: with 100 frames, position 250.5
                // becomes 50.5.
                v->position -= (v->position >> 32) / c.frames * (uint64_t(c.frames) << 32);
                index = v->position >> 32;
            }
            const uint32_t i = uint32_t(index);
            uint32_t next = i + 1;
            // Past the ready data there is no frame to blend towards: a loop blends its last frame
            // into frame 0, otherwise the frame is blended with itself.
            if (next >= v->framesReady)
                next = v->loop && v->complete && next >= c.frames ? 0 : i;
            const float frac = float(uint32_t(v->position & 0xFFFFFFFFu)) * (1.0f / 4294967296.0f);
            const float l0 = clipSample(c, i, 0);
            const float l1 = clipSample(c, next, 0);
            const float left = frac == 0.0f ? l0 : l0 + (l1 - l0) * frac;
            float right = left;
            if (stereo) {
                const float r0 = clipSample(c, i, 1);
                const float r1 = clipSample(c, next, 1);
                right = frac == 0.0f ? r0 : r0 + (r1 - r0) * frac;
            }
            acc[2 * f] += left * v->gainLeft;
            acc[2 * f + 1] += right * v->gainRight;
            v->position += v->increment;
        }
    }
    // Limiting happens only on the finished sum, and before the cast, which would be undefined for
    // a value outside int16_t.
    for (uint32_t s = 0; s < kBLOCK_FRAMES * 2; ++s) {
        const float r = std::nearbyint(acc[s]);
        out[s] = int16_t(std::min(32767.0f, std::max(-32768.0f, r)));
    }
    _blocks.fetch_add(1);
}

void Mixer::setDevice(const char* device)
{
    std::lock_guard<std::mutex> lock(mutex);
    _device = device != nullptr && device[0] != '\0' ? device : "default";
    // Reopening under the mutex keeps the mixer thread from writing to a handle that is being
    // closed.
    if (_running) {
        closeLocked();
        openLocked();
    }
}

void Mixer::openLocked()
{
    if (_device == "none")
        return;
    g_alsaMessages.clear();
    snd_lib_error_set_handler(&captureAlsa);
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, _device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err >= 0) {
        err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                 kMIX_RATE, 1, 50000);
        if (err < 0) {
            snd_pcm_close(pcm);
            pcm = nullptr;
        }
    }
    snd_lib_error_set_handler(nullptr);
    if (err < 0) {
        const bool more = !g_alsaMessages.empty();
        nuvo::Platform::printf("[soundkit] no sound device \"%s\": %s%s%s%s; sound is dropped\n",
                               _device.c_str(), snd_strerror(err), more ? " (" : "",
                               g_alsaMessages.c_str(), more ? ")" : "");
        return;
    }
    _pcm = pcm;
}

void Mixer::closeLocked()
{
    if (_pcm == nullptr)
        return;
    snd_pcm_t* pcm = static_cast<snd_pcm_t*>(_pcm);
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    _pcm = nullptr;
}

void Mixer::writeLocked(const int16_t* block)
{
    if (_pcm == nullptr)
        return;
    snd_pcm_t* pcm = static_cast<snd_pcm_t*>(_pcm);
    snd_pcm_uframes_t left = kBLOCK_FRAMES;
    const int16_t* at = block;
    // A write may take only part of the block, and a recovered error uses up a try, so the loop is
    // bounded at four. Only a block that went out whole counts in _written.
    for (int tries = 0; left > 0 && tries < 4; ++tries) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, at, left);
        if (n < 0) {
            // An underrun (or a suspend) recovers; anything else drops the block.
            if (snd_pcm_recover(pcm, int(n), 1) < 0)
                return;
            continue;
        }
        left -= snd_pcm_uframes_t(n);
        at += size_t(n) * 2;
    }
    if (left == 0)
        _written.fetch_add(1);
}

void Mixer::startup()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (_running)
        return;
    _running = true;
    _quit = false;
    openLocked();
    // The new thread waits for the mutex held here, so the device has been dealt with before its
    // first block.
    _thread = std::thread(&Mixer::threadMain, this);
}

void Mixer::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!_running)
            return;
        _quit = true;
    }
    _wake.notify_all();
    // Joined with the mutex free, since the thread has to take it to see _quit.
    _thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    closeLocked();
    // ALSA keeps its parsed configuration for the process otherwise.
    snd_config_update_free_global();
    _running = false;
}

void Mixer::threadMain()
{
    std::vector<int16_t> block(size_t(kBLOCK_FRAMES) * 2);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::unique_lock<std::mutex> lock(mutex);
    while (!_quit) {
        if (_manual.load()) {
            _wake.wait_for(lock, std::chrono::milliseconds(5));
            // Moves the deadline along, so that leaving manual pacing does not release a burst of
            // overdue blocks.
            clock_gettime(CLOCK_MONOTONIC, &next);
            continue;
        }
        renderLocked(block.data());
        writeLocked(block.data());
        addNanoseconds(next, long(kBLOCK_MS) * 1000000L);
        lock.unlock();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Deadlines build on the previous deadline, so render time does not add up as drift. Up to
        // 200 ms behind, blocks follow without sleep until caught up: 150 ms late means about 15
        // in a row.
        timespec late = next;
        addNanoseconds(late, 200L * 1000000L);
        if (before(late, now))
            next = now; // far behind (a stopped process): start the clock afresh
        else
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        lock.lock();
    }
}

void Mixer::setManualPacing(bool on)
{
    _manual.store(on);
    _wake.notify_all();
}

void Mixer::renderBlocks(uint32_t n)
{
    std::vector<int16_t> block(size_t(kBLOCK_FRAMES) * 2);
    std::lock_guard<std::mutex> lock(mutex);
    for (uint32_t i = 0; i < n; ++i) {
        renderLocked(block.data());
        writeLocked(block.data());
    }
}

bool Mixer::deviceOpen()
{
    std::lock_guard<std::mutex> lock(mutex);
    return _pcm != nullptr;
}

std::string Mixer::deviceName()
{
    std::lock_guard<std::mutex> lock(mutex);
    return _device;
}

} // namespace soundkit

namespace soundkit {

namespace {
std::atomic<uint32_t> g_failPlayers{0};
} // namespace

void failNextPlayers(uint32_t n)
{
    g_failPlayers.store(n);
}

bool takePlayerFailure()
{
    uint32_t left = g_failPlayers.load();
    while (left > 0)
        if (g_failPlayers.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

} // namespace soundkit
