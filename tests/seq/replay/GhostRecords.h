#pragma once
// Recordings the replay tests make: one car standing, then driving along the test road, and a
// folder of the test's own whose ./data/GHOST holds the next demo recording the highlights race
// loads.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "car/cGhostResource.h"
#include "carmodel/spec/cCarSpec.h"
#include "race/RaceFrame.h"

namespace replay_rig {

constexpr int32_t kRECORD_MS = 16;
constexpr int32_t kSTILL_FRAMES = 51; // the car stands in frames 0 to 50

// One car standing for 51 frames, then driving 1 m a frame, racing from frame 50 on.
inline void record(cGhostResource& ghost, int32_t courseIndex, int32_t frames)
{
    ghost.clear();
    ghost.header = {};
    ghost.header.courseCode = uint32_t(courseIndex);
    ghost.header.frameCount = frames;
    ghost.header.carsPerFrame = 1;
    ghost.frames.assign(size_t(frames), RECORD{});
    for (int32_t i = 0; i < frames; ++i) {
        RECORD& r = ghost.frames[size_t(i)];
        r.time = i * kRECORD_MS;
        r.pos[2] = i < kSTILL_FRAMES ? 0.0f : float(i - kSTILL_FRAMES + 1);
        r.rot[3] = 1.0f;
        r.flags = i >= 50 ? RECORD::kFLAG_RACING : 0;
    }
    ghost.frameCount = frames;
    ghost.carsPerFrame = 1;
    ghost.highestFrame = frames - 1;
    ghost.state = cGhostResource::STATE_COMPLETE;
}

// The highlights race on the demo recordings, which the race loads into the application's ghost
// from ./data/GHOST: the test works in a folder of its own holding the next one.
class DemoFolder
{
public:
    explicit DemoFolder(int32_t courseIndex, int32_t frames)
    {
        _previous = std::filesystem::current_path();
        _dir = std::filesystem::temp_directory_path() / ("superplay_" + std::to_string(getpid()));
        std::filesystem::create_directories(_dir / "data" / "GHOST");
        std::filesystem::current_path(_dir);
        gstDoviIndex = 0;
        cGhostResource demo;
        record(demo, courseIndex, frames);
        saved =
            demo.save(gstDoviName[0], uint32_t(courseIndex), static_cast<const cCarSpec*>(nullptr),
                      static_cast<const cCarSpec*>(nullptr), nullptr);
    }
    ~DemoFolder()
    {
        std::filesystem::current_path(_previous);
        std::filesystem::remove_all(_dir);
        gstDoviIndex = 0;
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;
    bool saved = false;

private:
    std::filesystem::path _previous;
    std::filesystem::path _dir;
};

} // namespace replay_rig
