/*
 * Edits single curves of the recorded input over a caret range, fills the clip image frame by
 * frame and paces the tick. The range edits share one path: clip() cuts the range to the
 * recording, get() and set() touch single frames, and newly computed values are bounded before
 * set(), which keeps just the low byte. Wavelet smoothing is beginWavelet() followed by
 * endWavelet() on the same cWavelet, with the window start carried between them. For a clip,
 * clearClip() must come before the captures, since it wipes the whole image.
 */
#include "devtools/PartReplayData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "app/base/cWavelet.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/HostFile.h"

namespace partreplay {

namespace {

// The first distance between the range's ends that is refused: 255 still passes and fills 256
// samples.
constexpr int32_t kMAX_WAVELET_SPAN = 256;

int32_t saturate32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The range clipped to the recording; false when nothing of it is left.
bool clip(int32_t start, int32_t end, int32_t& from, int32_t& to)
{
    if (start > end)
        return false;
    from = std::max<int32_t>(start, 0);
    to = std::min<int32_t>(end, kLAST_FRAME);
    // Carets at 950 and 1200 give 950 to 959; carets at -20 and -5 give 0 to -5, which is nothing.
    return from <= to;
}

// A float sample to a curve value: truncated toward zero, clamped; NaN gives the low bound.
long sampleValue(long curve, float v)
{
    const float lo = float(curveMin(curve)), hi = float(curveMax(curve));
    // Negated so that NaN, which fails every comparison, is caught here and never reaches the cast
    // below, where it would be undefined.
    if (!(v >= lo))
        return long(lo);
    if (v > hi)
        return long(hi);
    return long(v);
}

void putU32(uint8_t* p, uint32_t v)
{
    // Low byte first whatever the host's byte order: 960 (0x3C0) is stored as C0 03 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void putMatrix(uint8_t* p, const _sSerial::_sMatrix34& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            uint32_t bits;
            std::memcpy(&bits, &m.m[r][c], 4);
            putU32(p + 4 * (r * 4 + c), bits);
        }
}

class SteadyClock : public PaceClock
{
public:
    uint64_t nowUs() override
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    void sleepUntilUs(uint64_t deadline) override
    {
        // The deadline counts from the same epoch as nowUs(), and is converted because the clock's
        // own tick need not be a microsecond.
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::microseconds(deadline))));
    }
};

} // namespace

int32_t curveMin(long curve)
{
    return curve == CURVE_STEER ? -127 : 0;
}

int32_t curveMax(long curve)
{
    return curve == CURVE_ACCEL || curve == CURVE_BRAKE ? 255 : curve == CURVE_STEER ? 127 : 0;
}

long clampValue(long curve, long value)
{
    return std::clamp<long>(value, curveMin(curve), curveMax(curve));
}

int32_t clampFrame(int64_t frame)
{
    return int32_t(std::clamp<int64_t>(frame, 0, kLAST_FRAME));
}

long get(const InputFrame* frames, long curve, long frame)
{
    if (frame < 0 || frame > kLAST_FRAME)
        return 0;
    const InputFrame& n = frames[frame];
    switch (curve) {
    case CURVE_ACCEL: return n.accel;
    case CURVE_BRAKE: return n.brake;
    case CURVE_STEER: return n.steer;
    default: return 0;
    }
}

void set(InputFrame* frames, long curve, long frame, long value)
{
    if (frame < 0 || frame > kLAST_FRAME)
        return;
    InputFrame& n = frames[frame];
    switch (curve) {
    case CURVE_ACCEL: n.accel = uint8_t(value); break;
    case CURVE_BRAKE: n.brake = uint8_t(value); break;
    // A steer of -1 is stored as 0xFF and reads back as -1, but 200 would read back as -56, so a
    // new value has to be clamped before it gets here.
    case CURVE_STEER: n.steer = int8_t(uint8_t(value)); break;
    default: break;
    }
}

void setRange(InputFrame* frames, long curve, int32_t start, int32_t end, long value)
{
    int32_t from, to;
    if (!clip(start, end, from, to))
        return;
    const long v = clampValue(curve, value);
    for (int32_t i = from; i <= to; ++i)
        set(frames, curve, i, v);
}

void addRange(InputFrame* frames, long curve, int32_t start, int32_t end, long delta)
{
    int32_t from, to;
    if (!clip(start, end, from, to))
        return;
    // The delta is bounded first so that the sum cannot overflow.
    const long d = std::clamp<long>(delta, -1024, 1024);
    // The bound of 1024 loses nothing: a curve spans 255 at most, so such a delta already drives
    // each frame to its limit.
    for (int32_t i = from; i <= to; ++i)
        set(frames, curve, i, clampValue(curve, get(frames, curve, i) + d));
}

void linearize(InputFrame* frames, long curve, int32_t start, int32_t end)
{
    int32_t from, to;
    // A single frame is already its own line, and would make the step below divide by zero.
    if (!clip(start, end, from, to) || from == to)
        return;
    // Both ends are read before the loop writes over them. From 10 to 0 across four frames the
    // values are 10, 7, 4, 0.
    const long a = get(frames, curve, from), b = get(frames, curve, to);
    for (int32_t i = from; i <= to; ++i)
        set(frames, curve, i, clampValue(curve, a + long(i - from) * (b - a) / long(to - from)));
}

void shift(InputFrame* frames, long curve, int32_t& start, int32_t& end, long n)
{
    if (n == 0 || start > end)
        return;
    // A shift beyond the recording moves everything out; larger ones change nothing more.
    n = std::clamp<long>(n, -(1L << 40), 1L << 40);
    // The loops below run over i of the range but touch frames clamp(i) only; walking the
    // clamped bounds does the same writes in the same order, and stays bounded.
    const int64_t s = start, e = end;
    int32_t from, to;
    if (!clip(start, end, from, to)) {
        // A range wholly outside the recording holds no frame: only the carets move (the
        // clamped steps below would copy an end frame of the recording onto another).
    } else if (n > 0) {
        // Last frame first, so each value is read before a moved copy lands on it. Values 1, 2, 3
        // on frames 10 to 12 moved by 2 go to 12 to 14, and 10 and 11 then repeat the 1. Copies
        // that would pass frame 959 all land on it, and the earliest frame's value is the one that
        // stays.
        for (int32_t f = clampFrame(e); f >= clampFrame(s); --f)
            set(frames, curve, std::min<int64_t>(int64_t(f) + n, kLAST_FRAME), get(frames, curve, f));
        const long first = get(frames, curve, clampFrame(s + n));
        // A shift longer than the range fills the gap too: frames 10 to 12 moved by 5 land on 15
        // to 17, and 10 to 14 are filled.
        for (int32_t f = clampFrame(s); f <= clampFrame(s + n - 1); ++f)
            set(frames, curve, f, first);
    } else {
        // The mirror image: first frame first, with copies that would fall below 0 landing on
        // frame 0.
        for (int32_t f = clampFrame(s); f <= clampFrame(e); ++f)
            set(frames, curve, clampFrame(int64_t(f) + n), get(frames, curve, f));
        const long last = get(frames, curve, clampFrame(e + n));
        for (int32_t f = clampFrame(e); f >= clampFrame(e + n + 1); --f)
            set(frames, curve, f, last);
    }
    // The carets move by the full n even where the values stopped at the edge, so a range can
    // leave the recording.
    start = saturate32(s + n);
    end = saturate32(e + n);
}

void waveletWindow(int32_t start, int32_t end, int32_t& samples, int32_t& windowStart)
{
    const int64_t d = int64_t(end) - int64_t(start);
    if (d >= kMAX_WAVELET_SPAN) {
        samples = 0;
        windowStart = 0;
        return;
    }
    // The smallest power of two that holds the range, roughly centred on it: frames 100 to 109
    // give 16 samples from 96. An end before the start still gives one sample.
    samples = 1;
    if (d > 0)
        while (samples < d + 1)
            samples *= 2;
    windowStart = saturate32((int64_t(start) + int64_t(end)) / 2 - samples / 2);
}

WaveletResult beginWavelet(const InputFrame* frames, long curve, int32_t start, int32_t end, long support,
                           cWavelet& wave, int32_t& windowStart)
{
    int32_t n, w;
    waveletWindow(start, end, n, w);
    if (n == 0)
        return WAVELET_BAD_RANGE;
    float* samples = wave.initialize(support, n);
    if (samples == nullptr)
        return WAVELET_REFUSED;
    // Window positions outside the recording repeat its nearest end frame, so the padding adds no
    // step to the curve.
    for (int32_t k = 0; k < n; ++k)
        samples[k] = float(get(frames, curve, clampFrame(int64_t(w) + k)));
    wave.transform();
    // Set on success only; endWavelet() needs this same value to map frames back to samples.
    windowStart = w;
    return WAVELET_DONE;
}

void endWavelet(InputFrame* frames, long curve, int32_t start, int32_t end, int32_t windowStart,
                cWavelet& wave)
{
    const int32_t n = wave.sampleCount;
    if (wave.buffer == nullptr || n <= 0)
        return;
    wave.synthesize();
    int32_t from, to;
    if (clip(start, end, from, to))
        for (int32_t i = from; i <= to; ++i) {
            // The range's last frame can lie one past the window: frames 0 and 1 give two samples
            // from -1, so frame 1 has index 2 and takes the last sample.
            const int64_t j = std::clamp<int64_t>(int64_t(i) - windowStart, 0, n - 1);
            set(frames, curve, i, sampleValue(curve, wave.buffer[j]));
        }
    // Reached for a range outside the recording too, so the wavelet is terminated even when
    // nothing was written.
    wave.terminate();
}

WaveletResult wavelet(InputFrame* frames, long curve, int32_t start, int32_t end, long support,
                      bool addDelta, float delta)
{
    cWavelet wave;
    int32_t w = 0;
    const WaveletResult result = beginWavelet(frames, curve, start, end, support, wave, w);
    if (result != WAVELET_DONE)
        return result;
    if (addDelta) {
        float* c = wave.getCoefficients();
        for (int32_t k = 0; k < wave.coefficientCount; ++k)
            c[k] += delta;
    }
    endWavelet(frames, curve, start, end, w, wave);
    return WAVELET_DONE;
}

void clearClip(uint8_t* image, int32_t startPathPoint)
{
    std::memset(image, 0, kCLIP_BYTES);
    putU32(image, uint32_t(kFRAMES));
    putU32(image + 8, uint32_t(startPathPoint));
}

void captureFrame(uint8_t* image, int32_t frame, const cCarState& state)
{
    if (frame < 0 || frame > kLAST_FRAME)
        return;
    // Frame 2 begins at 76 + 2 x 244 = 564. Within a frame the body takes 48 bytes, the tyres 192
    // and the flags the last 4.
    uint8_t* p = image + kCLIP_HEADER + kCLIP_FRAME * uint32_t(frame);
    putMatrix(p, state.bodyMatrix);
    for (int t = 0; t < 4; ++t)
        putMatrix(p + 48 + 48 * t, state.tireMatrix[t]);
    uint32_t flags = 0;
    if (state.flags & 0x1)
        flags |= 0x1;
    if (state.brake > 0.1f)
        flags |= 0x2;
    putU32(p + 240, flags);
}

bool writeClip(const char* path, const uint8_t* image)
{
    if (path == nullptr || path[0] == '\0' || image == nullptr)
        return false;
    return nuvo::HostFile::replace(path, image, kCLIP_BYTES, false) == nuvo::HostFile::RESULT_OK;
}

PaceClock& PaceClock::steady()
{
    static SteadyClock clock;
    return clock;
}

int64_t Pacer::periodUs(int32_t frameRate)
{
    if (frameRate <= 0)
        return 0;
    // Cut to whole milliseconds before scaling: a rate of 60 gives 16000, not 16666, and a rate
    // above 1000 gives 0.
    return int64_t(1000.0 / double(frameRate)) * 1000;
}

void Pacer::wait(PaceClock& clock, int32_t frameRate)
{
    const uint64_t deadline = _lastUs + uint64_t(periodUs(frameRate));
    uint64_t now = clock.nowUs();
    if (now < deadline) {
        clock.sleepUntilUs(deadline);
        now = clock.nowUs();
    }
    // Notes the actual time, not the deadline, so a late tick moves the following ones back
    // instead of shortening their waits.
    _lastUs = now;
}

} // namespace partreplay
