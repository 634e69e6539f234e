#pragma once
// The play phase of a story cut scene: the cuts one after another on a clock of 29.97 frames per
// second of game time, an optional black fade-in (10 ticks black, then 20 ticks) and fade-out
// (20 ticks, then 10 ticks black) from 19 frames before the end of the last cut, and an early
// close on request. Without a fade-out the end asks the renderer for a snapshot and finishes on
// the next tick. A cut without data counts as 60 frames and is not played.
#include <cstdint>
#include <vector>

// What the play phase needs of a cut.
class cDemoPlayCut
{
public:
    virtual ~cDemoPlayCut() = default;
    virtual bool isValid() const = 0;
    virtual int32_t getFrameCount() const = 0;
    virtual void play(int32_t frame) = 0;
    virtual void activate() = 0;
    // Inactivates and unloads the cut with its balloons.
    virtual void finish() = 0;
    virtual void setFadeBlack() = 0;
    virtual void startFadeIn(int32_t ticks) = 0;
    virtual void startFadeOut(int32_t ticks) = 0;
    // 0 clear .. 255 black.
    virtual int32_t getFadeRate() const = 0;
    virtual void clearFade() = 0;
    virtual void stopAudio() = 0;
};

// Game time: the pause time while paused, else the frame time less the base offset.
struct cDemoGameClock
{
    float now = 0.0f;       // ms
    float frameTime = 0.0f; // ms this frame took, 0 while paused
};

class cDemoPlayback
{
public:
    static constexpr float kFPS = 29.97f;
    static constexpr int32_t kINVALID_FRAMES = 60;
    static constexpr int32_t kFADE_TICKS = 20;
    static constexpr int32_t kBLACK_TICKS = 10;
    static constexpr int32_t kFADE_OUT_LEAD = 19;

    static constexpr uint32_t kCUT_END = 0x1, kPLAY_END = 0x2, kBLACK = 0x4, kFINISHED = 0x8,
                              kCLOSE_REQUEST = 0x100, kCLOSING = 0x200, kSNAPSHOT = 0x400,
                              kHELD = 0x20000000, kACTIVE = 0x40000000, kPACK = 0x80000000;

    enum class Step { NONE, FIRST_FRAME, FADE_IN, FADE_OUT, BLACK_OUT, TOGGLE_CUT };

    std::vector<cDemoPlayCut*> cuts; // not owned
    int32_t cutIndex = 0;
    int32_t currentFrame = 0;
    int32_t previousFrame = 0;
    bool clockRunning = false;
    float startTime = 0.0f;
    Step prePlay = Step::NONE;
    int32_t counter = 0;
    uint32_t flags = 0;
    bool fadeIn = false;
    bool fadeOut = false;
    int32_t snapshots = 0; // snapshot requests made

    // Takes the cuts and the scenario's fade flags; play starts on the next tick.
    void begin(const std::vector<cDemoPlayCut*>& list, bool withFadeIn, bool withFadeOut);
    void tick(const cDemoGameClock& clock);
    void requestClose();
    bool isFinished() const { return (flags & kFINISHED) != 0; }
    cDemoPlayCut* current() const;
    // The frame of a clock time since the start, held inside 0 .. last.
    static int32_t frameAt(float elapsedMs, int32_t last, int32_t frameCount);

private:
    void runPrePlay(const cDemoGameClock& clock);
    void startClock(const cDemoGameClock& clock);
};
