// Fuzz target: the partial replay editor's curve edits on a recording of 960 frames. Input:
// the first 4800 bytes fill the recording (5 bytes a frame; a shorter input leaves the rest 0),
// then operations of 16 bytes: an operation byte (mod 8: set, add, linear, shift, wavelet,
// wavelet raised by a delta, one value written, one frame read), a curve byte (mod 5, so curves
// 3 and 4 are unknown), a wavelet support byte (0 to 255; 0 is refused by the wavelet), a spare
// byte, caret start and end (signed 32-bit: anywhere, far outside the recording too), and a
// 32-bit argument: the value, the delta or the shift as an integer, the wavelet's delta as a
// float (NaN and infinities included).
// Checked after every operation: frames outside the ones the operation may touch keep their
// bytes; a range edit leaves the touched frames of its curve inside the curve's bounds; a
// wavelet over 256 frames or more is refused and changes nothing; the caret ends move only by a
// shift, by exactly its amount unless saturated; reads outside the recording give 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "devtools/PartReplayData.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;
namespace pr = partreplay;

constexpr size_t kOP_BYTES = 16;
constexpr size_t kMAX_OPS = 512;

int32_t readI32(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t out;
    std::memcpy(&out, &v, 4);
    return out;
}

// Which frames an operation may touch: lo..hi (inclusive), clamped to the recording.
void touched(int32_t start, int32_t end, int64_t extraLo, int64_t extraHi, int32_t& lo, int32_t& hi)
{
    lo = pr::clampFrame(std::min<int64_t>(start, extraLo));
    hi = pr::clampFrame(std::max<int64_t>(end, extraHi));
}

bool sameOutside(const pr::InputFrame* a, const pr::InputFrame* b, int32_t lo, int32_t hi)
{
    for (int32_t f = 0; f < pr::kFRAMES; ++f)
        if ((f < lo || f > hi) && std::memcmp(&a[f], &b[f], sizeof(pr::InputFrame)) != 0)
            return false;
    return true;
}

bool othersKept(const pr::InputFrame* a, const pr::InputFrame* b, long curve)
{
    for (int32_t f = 0; f < pr::kFRAMES; ++f)
        for (long c = 0; c < 3; ++c)
            if (c != curve && pr::get(a, c, f) != pr::get(b, c, f))
                return false;
    for (int32_t f = 0; f < pr::kFRAMES; ++f)
        if (a[f].shift != b[f].shift || a[f].flags != b[f].flags)
            return false;
    return true;
}

void inBounds(const pr::InputFrame* frames, long curve, int32_t from, int32_t to)
{
    if (curve < 0 || curve > 2 || from > to)
        return;
    for (int32_t f = std::max(from, 0); f <= std::min(to, pr::kLAST_FRAME); ++f) {
        const long v = pr::get(frames, curve, f);
        check(v >= pr::curveMin(curve) && v <= pr::curveMax(curve));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static pr::InputFrame frames[pr::kFRAMES];
    static pr::InputFrame before[pr::kFRAMES];
    std::memset(frames, 0, sizeof frames);
    const size_t fill = std::min(size, sizeof frames);
    if (fill > 0)
        std::memcpy(frames, data, fill);
    size_t at = fill;
    for (size_t op = 0; op < kMAX_OPS && at + kOP_BYTES <= size; ++op, at += kOP_BYTES) {
        const uint8_t* p = data + at;
        const int kind = p[0] % 8;
        const long curve = p[1] % 5;
        int32_t start = readI32(p + 4);
        int32_t end = readI32(p + 8);
        const int32_t arg = readI32(p + 12);
        std::memcpy(before, frames, sizeof frames);
        const int32_t s0 = start, e0 = end;
        int32_t lo = 0, hi = -1;
        switch (kind) {
        case 0:
            pr::setRange(frames, curve, start, end, arg);
            touched(start, end, start, end, lo, hi);
            if (start <= end)
                inBounds(frames, curve, start, end);
            break;
        case 1:
            pr::addRange(frames, curve, start, end, arg);
            touched(start, end, start, end, lo, hi);
            break;
        case 2:
            pr::linearize(frames, curve, start, end);
            touched(start, end, start, end, lo, hi);
            break;
        case 3:
            pr::shift(frames, curve, start, end, arg);
            if (s0 <= e0 && arg != 0) {
                touched(s0, e0, int64_t(s0) + arg, int64_t(e0) + arg, lo, hi);
                const int64_t ws = int64_t(s0) + arg, we = int64_t(e0) + arg;
                const int64_t lim = std::numeric_limits<int32_t>::max(), low = std::numeric_limits<int32_t>::min();
                check(start == int32_t(std::clamp<int64_t>(ws, low, lim)));
                check(end == int32_t(std::clamp<int64_t>(we, low, lim)));
            } else {
                check(start == s0 && end == e0);
            }
            break;
        case 4:
        case 5: {
            float delta;
            std::memcpy(&delta, p + 12, 4);
            const long support = p[2];
            const pr::WaveletResult r = pr::wavelet(frames, curve, start, end, support, kind == 5, delta);
            int32_t n, w;
            pr::waveletWindow(start, end, n, w);
            check((int64_t(end) - int64_t(start) >= 256) == (n == 0));
            if (r != pr::WAVELET_DONE) {
                check(std::memcmp(frames, before, sizeof frames) == 0);
            } else {
                check(n >= 1 && n <= 256 && (n & (n - 1)) == 0);
                touched(start, end, start, end, lo, hi);
                inBounds(frames, curve, start, end);
            }
            break;
        }
        case 6:
            pr::set(frames, curve, start, arg);
            lo = hi = start;
            if (start < 0 || start > pr::kLAST_FRAME)
                hi = -1, lo = 0;
            break;
        default:
            if (start < 0 || start > pr::kLAST_FRAME || curve > 2)
                check(pr::get(frames, curve, start) == 0);
            break;
        }
        if (kind != 3)
            check(start == s0 && end == e0);
        if (kind <= 2 && start <= end && curve <= 2)
            inBounds(frames, curve, start, end);
        if (hi < lo)
            check(std::memcmp(frames, before, sizeof frames) == 0);
        else
            check(sameOutside(frames, before, lo, hi));
        check(othersKept(frames, before, curve));
    }
    return 0;
}
