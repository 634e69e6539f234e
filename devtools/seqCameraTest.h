#pragma once
// The camera test: a one-car race on the first course that has model data, driven from the
// cabinet controls (or by a path trace car when the view button is held at the start), the view
// button blending between the chase and the in-car camera in 200 ms, the camera editor (F4) over
// both, and the frame clock beside a tool timer that End pauses and resumes. BackSpace or Escape
// ends it. Without a course that has model data it shows why and ends.
#include <cstdint>

#include "app/cSequence.h"

class cActor;
class cCameraEdit;
class cCourseDB;
class cGameSession;
class cRace;
class cSimpleCharacter;

class seqCameraTest : public cSequence
{
public:
    static constexpr int32_t kBLEND_MS = 200;
    static constexpr uint16_t kCAR_ID = 0x0300; // maker 3, car 0
    static constexpr int32_t kCHARA_ID = int32_t(0xFEFFFFFF);
    static constexpr const char* kNO_COURSE = "CameraTest: no course has model data";
    // The blocking load of the course ends within these polls, or the tool gives up on it.
    static constexpr int32_t kMAX_LOAD_POLLS = 1 << 20;

    int32_t timerSlot = -1;
    int32_t pausePresses = 0;
    cRace* race = nullptr;
    cActor* actor = nullptr;
    cSimpleCharacter* character = nullptr;
    long backViewSlot = -1;
    long onboardSlot = -1;
    long viewerSlot = -1;
    cCameraEdit* cameraEdit = nullptr;
    // The actor's view value: 0 chase, 2 in-car.
    int32_t view = 0;
    // True when the physics car drives, false for the path trace car.
    bool physicsCar = false;
    // The session the tool made, and the one it stood in for (given back at exit).
    bool ownsSession = false;
    cGameSession* previousSession = nullptr;
    // Why the tool ended on its own (empty when it did not).
    const char* failure = nullptr;

    seqCameraTest() = default;
    ~seqCameraTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The first record from index 0 on whose first model file is named, or -1.
    static int32_t firstCourseWithModel(const cCourseDB* db);
    // The code of record index: course type's low 4 bits in 16-19, the index in 0-7.
    static uint32_t courseCodeOf(int32_t courseType, int32_t index);

private:
    bool createRace();
    void createCameras();
    void takeDown();
};
