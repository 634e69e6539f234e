#pragma once
// The loop over every course and car: for each car of the car database in turn, the 48
// conditions of the six first courses (each direction, dry and wet, by day and by night) are
// loaded one after another; for each, the car's model is built and driven along the course's
// centre path from one end to the other under a following camera, then course and car are
// released. It runs without input until Escape, which ends it once nothing is loading.
//
// Conditions whose course the course database lacks are skipped, and so are makers without
// cars; when none of the six courses exists the loop stops in its error state.
#include <cstdint>
#include <string>

#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"

class cCarModel;
class cCourse;
class cCourseRain;
class cTextureCombiner;
class cXsiCamera;
struct cCarState;

class seqLoopAllCourseAndCar : public cSequence
{
public:
    enum STATE : int32_t {
        STATE_INIT = 0,
        STATE_COURSE_LOAD_START = 1,
        STATE_COURSE_LOAD_WAIT = 2,
        STATE_CAR_LOAD_START = 3,
        STATE_CAR_LOAD_WAIT = 4,
        STATE_SHOW = 5,
        STATE_DESTROY = 6,
        STATE_KILL = 7,
        STATE_ERROR = 8,
    };
    static constexpr int32_t kCOURSES = 6;
    static constexpr int32_t kCONDITIONS = kCOURSES * 8;
    // Port 1's Escape.
    static constexpr uint32_t kPORT_ESCAPE = 0x10;
    // The combined texture atlas of the car.
    static constexpr unsigned short kATLAS_WIDTH = 960;
    static constexpr unsigned short kATLAS_HEIGHT = 728;
    static constexpr unsigned short kATLAS_MARGIN = 2;
    static constexpr unsigned long kSCENE_WET = 6;
    static constexpr unsigned long kSCENE_DRY = 12;
    // The car rides this high over the centre path; the camera follows 8 behind and 3 above,
    // looking 5 ahead.
    static constexpr float kCAR_HEIGHT = 0.31f;
    static constexpr float kCAMERA_BEHIND = 8.0f;
    static constexpr float kCAMERA_HEIGHT = 3.0f;
    static constexpr float kLOOK_AHEAD = 5.0f;
    static constexpr const char* kNO_COURSE = "コースインスタンス作成失敗";
    static constexpr const char* kNO_CAR = "クルマインスタンス作成失敗";
    static constexpr const char* kNO_COMBINER = "テクスチャコンバイナ作成失敗";

    cXsiCamera* camera = nullptr;
    long cameraSlot = -1; // in the current camera channel; -1: the tool owns the camera
    cCourse* course = nullptr;
    cCourseRain* courseRain = nullptr;
    int32_t conditionCounter = 0;
    uint32_t courseCode = 0;
    int32_t pathPoint = 0;
    int32_t startPoint = 0;
    int32_t endPoint = 0;
    int32_t carMakerCounter = 0;
    int32_t carCounter = 0;
    uint16_t carId = 0x0000;
    cCarModel* carModel = nullptr;
    cTextureCombiner* textureCombiner = nullptr;
    cCarState* carState = nullptr;
    cCarSpec carSpec{}; // the model's, kept for its lifetime
    std::string errorText;
    // The car's last heading, kept where two path points coincide.
    float heading[3] = {0.0f, 0.0f, 1.0f};

    seqLoopAllCourseAndCar();
    ~seqLoopAllCourseAndCar() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // One tick with Escape given or not.
    void tick(bool escape);

    // The course code of condition n (0 to 47): bit 0 of n the direction, bit 1 the weather,
    // bit 2 the time of day, n / 8 the course index.
    static uint32_t codeOf(int32_t condition);
    static bool isWet(uint32_t code) { return ((code >> 24) & 0xF) == 1; }
    static bool isNight(uint32_t code) { return ((code >> 20) & 0xF) == 1; }
    static bool isReverse(uint32_t code) { return code > 0x0FFFFFFF; }
    // 0 dry day, 1 wet day, 2 dry night, 3 wet night.
    static int32_t lightingOf(uint32_t code) { return (isNight(code) ? 2 : 0) + (isWet(code) ? 1 : 0); }

private:
    void tickInit();
    void tickCourseLoadStart();
    void tickCourseLoadWait();
    void tickCarLoadStart();
    void tickCarLoadWait();
    void tickShow();
    void tickDestroy();
    void tickKill();
    void fail(const char* text);
    // The car counters onto a maker with cars (from the current one, cyclically); false when no
    // maker has any.
    bool settleOnCar();
    void advanceCar();
    void releaseCourseAndCar();
};
