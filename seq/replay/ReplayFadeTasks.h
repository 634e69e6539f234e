#pragma once
// The fades of the replay sequences (the ghost replay, the live race, the demo race), run as
// petit tasks of the race: ticked and drawn with it, deleted by it once they end. A fade starts
// at its second tick (the start time is taken again then) and its progress rises from 0 to 255
// over its duration in frame-clock milliseconds, never past 255 even when the clock jumps.
//
//     race->petitTasks.addTail(new cFadeInTask(1000));     // from black over 1 s, then gone
//     race->petitTasks.addTail(new cBgmFadeOutTask(1500, level));
#include <cstdint>

#include "app/cPetitTask.h"

class cFadeTask : public cPetitTask
{
public:
    int32_t startTime = 0; // frame clock, ms
    int32_t duration = 1;  // ms, above 0
    int32_t phase = 0;     // 0, 1, then 2 while running
    int32_t progress = 0;  // 0 to 255

    explicit cFadeTask(int32_t durationMs) : duration(durationMs > 0 ? durationMs : 1) {}
    void onTick() override;
    virtual void customTick(long p) = 0;

    // Progress after elapsed ms of a fade of duration ms: 0 to 255.
    static int32_t progressOf(int32_t elapsedMs, int32_t durationMs);
};

// A full-screen black rectangle with the task's alpha over the 2D screen.
class cFadeScreenTask : public cFadeTask
{
public:
    static constexpr uint32_t kSCREEN_MANAGER = 4;
    static constexpr float kDEPTH = 0.9998f;
    static constexpr uint16_t kSORT_GROUP = 255;

    int32_t alpha = 0;

    using cFadeTask::cFadeTask;
    void onDraw() override;
};

// From black: ends itself once its progress reaches 255.
class cFadeInTask : public cFadeScreenTask
{
public:
    using cFadeScreenTask::cFadeScreenTask;
    void customTick(long p) override;
};

// To black, and black until the race deletes its tasks.
class cFadeOutTask : public cFadeScreenTask
{
public:
    using cFadeScreenTask::cFadeScreenTask;
    void customTick(long p) override;
};

// The music down from the level it had when the task was made, to silence.
class cBgmFadeOutTask : public cFadeTask
{
public:
    int32_t startLevel = 0; // 0 to 255

    cBgmFadeOutTask(int32_t durationMs, int32_t level) : cFadeTask(durationMs), startLevel(level) {}
    void customTick(long p) override;

    // The music level at progress p: (255 - p) x start level / 255, within 0 and 255.
    static int32_t levelOf(long p, int32_t startLevel);
    // Where the level goes; by default the application's music player.
    typedef void (*LevelSink)(int32_t level);
    static void setLevelSink(LevelSink sink);
};
