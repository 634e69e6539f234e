#pragma once
// The course show: loads the six courses one after another (forward, dry, by day), flies a
// camera along each course's centre path, releases the course, waits five seconds of the frame
// clock, asks the platform to reclaim memory and starts the next course. Escape ends it once no
// course is loading or held (it deletes a shown course first), so the menu gets its row back.
#include <cstdint>

#include "app/cSequence.h"

class cCourse;
class cCourseData;
class cXsiCamera;

class seqShowCourse : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_INIT = 0,
        STATE_START_LOAD = 1,
        STATE_WAIT_LOAD = 2,
        STATE_SHOW = 3,
        STATE_DESTROY = 4,
        STATE_WAIT = 5,
    };
    static constexpr int kCOURSES = 6;
    static constexpr uint32_t kWAIT_MS = 5000;
    static constexpr int kRECLAIMS = 128;
    static constexpr long kRECLAIM_AMOUNT = 0x4000;
    // The end of the flight lies this many points before the centre path's last.
    static constexpr int32_t kEND_MARGIN = 10;
    static constexpr float kCAMERA_HEIGHT = 3.0f;
    static constexpr int32_t kLOOK_AHEAD = 5;

    int32_t current = -1;
    int32_t next = STATE_INIT;
    cCourse* course = nullptr;
    int32_t courseIndex = -1;
    uint32_t courseCode = 0;
    cXsiCamera* camera = nullptr;
    long cameraSlot = -1; // in the camera interface's main channel; -1: the tool owns the camera
    int32_t pathPoint = 0;
    int32_t startPoint = 0;
    int32_t endPoint = 1;
    int32_t waitStart = 0;
    int32_t loopCounter = 0;
    bool leaving = false;
    // The reclaim calls made and what the last one gave (-1: no library).
    int32_t reclaimCalls = 0;
    long lastReclaim = 0;

    seqShowCourse() = default;
    ~seqShowCourse() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // One tick with Escape given (the UI input's exit key or port 1's Escape).
    void tick(bool escape);
    // The flight of a course: from its first checkpoint (truncated, within the path) to the
    // centre path's point count less kEND_MARGIN; 0 to 1 without a record or a path.
    static void flightRange(const cCourseData* record, int32_t pointCount, int32_t* start, int32_t* end);

private:
    void tickInit();
    void tickStartLoad();
    void tickWaitLoad();
    void tickShowCourse();
    void tickDestroyCourse();
    void tickWait();
};
