#pragma once
// The cut of a ghost replay: the attract loop (90 s, scenes of 10 s) and the story ending
// (63.5 s, scenes of 6 s) jump from corner to corner instead of playing the race from its start.
// The analysis walks the ghost along the course's centre path in small steps (callers give it
// about 10 ms a frame) and notes when the first car passes each corner's start; the selector
// spreads the scenes over those passings and, during the replay, moves the race clock to the next
// scene's start.
#include <cstdint>
#include <vector>

#include "app/base/cCornerSegment.h"
#include "app/cPathUtil.h"
#include "car/cGhostResource.h"

struct cGhostResource::cAnalysisHandle
{
    struct HIT
    {
        int32_t time;  // race time of the frame
        int32_t point; // path point of the first car then
    };

    cPathUtil path;
    cCornerSegment corners;
    std::vector<HIT> hits; // one entry per corner, zeroed; the first hitCount are found
    int32_t cornerCount = 0;
    int32_t hitCount = 0;
    int32_t currentCorner = 0; // the next corner to pass
    int32_t nextFrame = 1;     // where the walk goes on
    int32_t lastPoint = 0;     // path point of the last frame analysed
    int32_t direction = 1;     // +1 forward, -1 reverse
};

class cGhostSelector
{
public:
    enum : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_ANALYSING = 1,
        STATE_ANALYSED = 2,
        STATE_CHOSEN = 3,
        STATE_NOTHING = 4,
    };
    static constexpr int32_t kNO_JUMP_YET = -1000000;

    cGhostResource* ghost = nullptr; // not owned
    cGhostResource::cAnalysisHandle* handle = nullptr; // owned while the analysis runs
    int32_t raceLength = 0;  // ms, the replay's full length
    int32_t minimumScene = 0; // ms
    int32_t state = STATE_NOT_STARTED;
    int32_t sceneCount = 0;
    std::vector<int32_t> sceneTimes; // race times at which the scenes start
    int32_t nextScene = 0;
    int32_t lastJump = kNO_JUMP_YET;

    cGhostSelector() = default;
    cGhostSelector(const cGhostSelector&) = delete;
    cGhostSelector& operator=(const cGhostSelector&) = delete;
    virtual ~cGhostSelector();

    // A new ghost and lengths: no handle or scenes, state 0. The next scene and the last jump
    // keep their values.
    void initialize(cGhostResource* ghostResource, int32_t raceLengthMs, int32_t minimumSceneMs);
    // One step: 0 starts the analysis (4 without a ghost), 1 walks on until finished, 2 chooses
    // the scenes and ends the analysis; 3 and 4 stay. Returns the state reached for 1 and 2's
    // steps (1, 3) and 0 for the first.
    int32_t analyze();
    // The scene times from the hits: race length / (2 x minimum scene) scenes spread over the
    // valid passings, each starting half a minimum scene before its passing; none when they would
    // not rise strictly, without a handle or valid hits, or with a length or minimum scene <= 0.
    void selectScene();
    // The replay clock after a possible jump to the next scene's start.
    int32_t hookRaceTime(int32_t raceTime);
    // After the last scene (or, without scenes, at the race length).
    bool isEndRaceTime(int32_t raceTime) const;
    // Forgets the ghost, ends the analysis, drops the scenes.
    void terminate();
};
