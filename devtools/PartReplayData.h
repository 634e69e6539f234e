#pragma once
// The partial replay editor's data without the tool around it: the recorded input frames, the
// curve edits on a caret range of them, the recorded-clip image captured from a car state during
// a playback pass, and the tick's real-time pacing on a clock that tests replace.
//
// Every edit reads and writes frames 0 to 959 only, whatever the caret range holds: ranges are
// clipped to the recording, and the shift that moves a range beyond it still never touches a
// frame outside it.
#include <cstddef>
#include <cstdint>

struct cCarState;
class cWavelet;

namespace partreplay {

constexpr int32_t kFRAMES = 960;
constexpr int32_t kLAST_FRAME = kFRAMES - 1;
constexpr int32_t kSLOTS = 4;

enum CURVE : int32_t { CURVE_ACCEL = 0, CURVE_BRAKE = 1, CURVE_STEER = 2 };

// One frame of driver input, 5 bytes packed.
#pragma pack(push, 1)
struct InputFrame
{
    uint8_t accel;
    uint8_t brake;
    int8_t steer;
    int8_t shift; // +1 shift up went down this frame, -1 shift down, 0 neither
    uint8_t flags; // bit 0: car 1's lights on
};
#pragma pack(pop)
static_assert(sizeof(InputFrame) == 5, "a recorded frame is 5 bytes");

constexpr uint8_t kNODE_LIGHTS = 0x1;

// Where and how a recording starts.
struct Start
{
    float position[3];
    float yaw;   // radians
    float speed; // km/h
    uint32_t seed;
};
static_assert(sizeof(Start) == 24, "a start record is 24 bytes");

struct Slot
{
    Start start;
    InputFrame frames[kFRAMES];
};
static_assert(sizeof(Slot) == 4824, "a slot is a start record and 960 frames");

// The seed every recording starts the standard generator with.
constexpr uint32_t kSEED = 57377510u; // 0x036B82E6

// Bounds of a curve's values: accel and brake 0..255, steer -127..127; another curve 0..0.
int32_t curveMin(long curve);
int32_t curveMax(long curve);
long clampValue(long curve, long value);
// Frame numbers clamped to 0..959.
int32_t clampFrame(int64_t frame);

// One curve of one frame; steer reads signed. Another curve, or a frame outside the recording,
// reads 0 and writes nothing. Writes store the value's low byte as given (no clamp).
long get(const InputFrame* frames, long curve, long frame);
void set(InputFrame* frames, long curve, long frame, long value);

// The range operations, on frames start..end inclusive clipped to 0..959; start after end is an
// empty range.
void setRange(InputFrame* frames, long curve, int32_t start, int32_t end, long value);
void addRange(InputFrame* frames, long curve, int32_t start, int32_t end, long delta);
// A straight line between the clipped range's end values, integer steps truncated toward zero,
// clamped like every edit (a recorded steer of -128 becomes -127).
void linearize(InputFrame* frames, long curve, int32_t start, int32_t end);
// Moves the range's values n frames later (earlier for n < 0), repeats the value left behind,
// and moves the caret ends by n (saturated to 32 bits). An empty range or n = 0: nothing; a
// range wholly outside the recording moves only its carets.
void shift(InputFrame* frames, long curve, int32_t& start, int32_t& end, long n);

// The wavelet smoothing: the range sampled into a cWavelet of the given support (knot spacing),
// fitted, optionally every coefficient raised by delta, synthesized and written back. false
// (and nothing changed) when the range spans 256 frames or more, or the wavelet cannot be made.
enum WaveletResult : int32_t { WAVELET_DONE = 0, WAVELET_BAD_RANGE = 1, WAVELET_REFUSED = 2 };
WaveletResult wavelet(InputFrame* frames, long curve, int32_t start, int32_t end, long support,
                      bool addDelta, float delta);
// The two halves: the range sampled into the wavelet and fitted (the window start noted), and
// the synthesis written back into the range of the curve, the wavelet terminated.
WaveletResult beginWavelet(const InputFrame* frames, long curve, int32_t start, int32_t end, long support,
                           cWavelet& wavelet, int32_t& windowStart);
void endWavelet(InputFrame* frames, long curve, int32_t start, int32_t end, int32_t windowStart,
                cWavelet& wavelet);
// The sample count and window start the wavelet of a range uses (n = 0: bad range).
void waveletWindow(int32_t start, int32_t end, int32_t& samples, int32_t& windowStart);

// ---- The recorded-clip image the export captures (the layout cAdvClip reads) ----
constexpr uint32_t kCLIP_HEADER = 76;
constexpr uint32_t kCLIP_FRAME = 244;
constexpr uint32_t kCLIP_BYTES = kCLIP_HEADER + kCLIP_FRAME * uint32_t(kFRAMES); // 234,316
constexpr const char* kCLIP_FILE = "partreplay.clp";

// A cleared image whose header counts 960 frames and names the start path point.
void clearClip(uint8_t* image, int32_t startPathPoint);
// Frame i of the image from the car state: body matrix, four tyre matrices, flags (bit 0 the
// lights, bit 1 the brake above 0.1). Nothing for a frame outside 0..959.
void captureFrame(uint8_t* image, int32_t frame, const cCarState& state);
// Writes the image whole (temporary file beside it, then renamed over it); false, and the file
// as it was, on any failure.
bool writeClip(const char* path, const uint8_t* image);

// ---- Pacing ----
// The tick waits on a monotonic clock until its period has passed since the previous tick.
class PaceClock
{
public:
    virtual ~PaceClock() = default;
    virtual uint64_t nowUs() = 0;
    // Returns at the time given or later; never spins.
    virtual void sleepUntilUs(uint64_t deadline) = 0;
    // The process's steady clock.
    static PaceClock& steady();
};

class Pacer
{
public:
    // The period is 1000 / frame rate milliseconds, truncated (a rate of 0 or less: no wait).
    static int64_t periodUs(int32_t frameRate);
    void start(PaceClock& clock) { _lastUs = clock.nowUs(); }
    // Sleeps until the period has passed since the previous wait, then notes the time.
    void wait(PaceClock& clock, int32_t frameRate);
    uint64_t last() const { return _lastUs; }

private:
    uint64_t _lastUs = 0;
};

} // namespace partreplay
