#pragma once
// One course of a race, built from its course code: the road collision with its side paths, the
// centre and record paths, the tree paths, the course model and the lights. During the race it
// answers what is not road geometry: the start slots, where checkpoint n lies, how far a car has
// come, and whether a car has passed a checkpoint or the goal.
//
// Course code: bits 0 to 7 the course index in the course database, 20 to 23 the time of day,
// 24 to 27 the weather, 28 to 31 the direction (0 forward; the checkpoint, start and progress
// queries take any other value as reverse). A course not created holds kEMPTY_CODE, and then
// every query answers 0 or false.
#include <cstdint>

#include "course/cLapShot.h"

namespace _sSerial {
struct _sVector3d;
}
class cCourseCollision;
class cCourseData;
class cCourseLight;
class cCourseModel;
class cPathUtil;

// The race's progress record of one car; the course refreshes it from the car's lap tracker.
struct cCourseProgress
{
    uint32_t ulRaceWord = 0;        // the race's own; never touched by the course
    int32_t nLap = 0;               // laps completed (circuits)
    float fRaceRatio = 0.0f;        // trip over goal distance, both in path points
    float fSectionRatio = 0.0f;     // part of the current section covered
    float fPrevSectionRatio = 0.0f; // fSectionRatio of the previous refresh
    int32_t nCheckpoint = 0;        // last checkpoint passed, within the lap on circuits
    float fPathPos = 0.0f;          // written by the race each tick
    float fPrevPathPos = 0.0f;      // written by the race each tick
    float fDistanceToGo = 0.0f;     // from the lap tracker
    float fTripDistance = 0.0f;     // from the lap tracker
    cLapShot lapShot;
};

class cCourse
{
public:
    static constexpr uint32_t kEMPTY_CODE = 0xFFFF00FF;
    static constexpr uint32_t kINDEX_MASK = 0xFF;
    static constexpr int kDIRECTION_SHIFT = 28;
    static constexpr int32_t kMIN_CHECKPOINTS = 2; // a start and a goal
    static constexpr int32_t kMAX_LAPS = 7;        // the lap tracker's entries past the start
    // Slots stand this far to either side of the centre line.
    static constexpr float kSTART_SLOT_OFFSET = 1.8f;
    // Path points are 2 m apart: distances are points times this.
    static constexpr float kPOINT_METRES = 2.0f;

    cCourse() = default;
    cCourse(const cCourse&) = delete;
    cCourse& operator=(const cCourse&) = delete;
    // Deletes the tree paths, the record path, the centre path, the collision, the lights and the
    // model, in that order.
    virtual ~cCourse();

    // Builds the course for code; withNavimap goes to the course model. Refused, logged and the
    // course left empty, when the database has no record at the code's index, the record holds
    // fewer than 2 or more than 8 checkpoints, or a circuit 0 or more than 7 laps; also when the
    // course was created before.
    void create(unsigned long code, bool withNavimap);
    // One step of the model's creation; true once complete, and at once without a model.
    bool waitCreateAsyncModel();

    // The path position of checkpoint n; n wraps, a negative n too. On a circuit the start and
    // the finish share one line, so the last entry is never given going forward and the first
    // never going backward.
    float getCheckpoint(long n) const;
    // Start position and rotation (pitch, yaw, roll) of a slot; the centre point index used.
    long getStartPosition(long slot, _sSerial::_sVector3d& position,
                          _sSerial::_sVector3d& rotation) const;
    void getProgress(float pathPos, long lap, float& ratio, float& distanceToGo) const;
    float getProgress(float pathPos, long lap) const;
    // Refreshes the progress record from its lap tracker and counts a checkpoint the tracker
    // reported this tick (on a circuit: a lap).
    bool isCheckPointPassed(cCourseProgress* progress) const;
    bool isGoalPassed(const cCourseProgress* progress) const;

    // The parts, for the race, the cars and the cameras; null while not made.
    unsigned long getCourseCode() const { return _ulCourseCode; }
    const cCourseData* getCourseData() const { return _pCourseData; }
    cCourseCollision* getCollision() const { return _pCollision; }
    cPathUtil* getCenterPath() const { return _pCenterPath; }
    cPathUtil* getRecordPath() const { return _pRecordPath; }
    cPathUtil* getTreePath(unsigned long i) const { return i < 2 ? _apTreePath[i] : nullptr; }
    cCourseModel* getModel() const { return _pModel; }
    cCourseLight* getLight() const { return _pLight; }
    bool isModelCreated() const { return _bModelCreated; }
    bool isCreated() const { return _pCourseData != nullptr; }
    bool isReverse() const { return (_ulCourseCode >> kDIRECTION_SHIFT) != 0; }
    bool isCircuit() const;

private:
    // Steps of isCheckPointPassed: the refresh, then the count.
    void _checkProgress(cCourseProgress* progress) const;
    bool _checkSectionPassed(cCourseProgress* progress) const;
    // Why the record cannot make a course, or null.
    static const char* refusal(const cCourseData& record);
    int32_t checkpointCount() const;

    uint32_t _ulCourseCode = kEMPTY_CODE;
    const cCourseData* _pCourseData = nullptr; // borrowed from the course database
    cCourseCollision* _pCollision = nullptr;
    cPathUtil* _pCenterPath = nullptr;
    cPathUtil* _pRecordPath = nullptr;
    cPathUtil* _apTreePath[2] = {nullptr, nullptr};
    cCourseModel* _pModel = nullptr;
    cCourseLight* _pLight = nullptr;
    bool _bModelCreated = false;
    // The delete of the hook table that made _pModel: the table may be cleared before the course
    // goes.
    void (*_pDeleteModel)(cCourseModel*) = nullptr;
};
