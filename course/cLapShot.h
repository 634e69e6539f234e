#pragma once
// How far one car has come along the course since the start, in points of the centre path, and,
// tick by tick, when it reaches its next checkpoint (on a lap course: the next pass of the start
// line), when it reaches the goal, and whether it moves against the course direction. It sees
// only the car's path position; the course reads its members to derive sections, distances and
// laps.
#include <cstdint>

class cCourse;

class cLapShot
{
public:
    static constexpr int32_t kSTATE_IDLE = 0;
    static constexpr int32_t kSTATE_MEASURING = 1;
    // Entry 0 is the start reference, entries 1 to n the targets: at most 8 checkpoints on a
    // course, at most 7 laps on a lap course.
    static constexpr int32_t kMAX_ENTRIES = 8;
    static constexpr int32_t kNO_ENTRY = -1;
    // Path positions are clamped to this before they become whole points, so that no cast from
    // float overflows and sums of points stay far inside 32 bits.
    static constexpr int32_t kMAX_PATH_POINT = 1 << 24;

    int32_t _nState = kSTATE_IDLE;
    cCourse* _pCourse = nullptr;
    int32_t _nLapLength = 0;  // points of the centre path
    int32_t _nLastTarget = 0; // the goal's entry: path points from the start to the goal
    int32_t _nTotal = 0;      // whole points travelled since start, negative in reverse
    float _fTrip = 0.0f;      // _nTotal and the fraction of the current position
    int32_t _nLastPosition = 0;
    int32_t _anCheckPoint[kMAX_ENTRIES] = {kNO_ENTRY, kNO_ENTRY, kNO_ENTRY, kNO_ENTRY,
                                           kNO_ENTRY, kNO_ENTRY, kNO_ENTRY, kNO_ENTRY};
    int32_t _nLastIndex = 0; // the goal's entry index n
    int32_t _nNextIndex = 0; // the entry to reach next; 1 after initialize and start
    // Set only in the tick in which the next entry, or the last, was reached.
    bool _bCheckPointPassed = false;
    bool _bGoalPassed = false;
    // Left as it is by a tick without movement.
    bool _bWrongWay = false;

    cLapShot() = default;
    virtual ~cLapShot() = default;

    // Binds the course and forgets any measurement; the state stays as it is.
    void initialize(cCourse* course);
    // Fills the entries from the car's path position at the start signal and begins measuring.
    // Refused, logged and still idle, when the bound course is missing or not created, or its
    // checkpoints or laps do not fit the entries.
    void start(float startPosition);
    // One measuring step; nothing unless measuring.
    void tick(float pathPosition);

    // Distance travelled, positive in both directions.
    float getTripDistance() const;
    float getDistanceToGo() const;
    bool isCheckPointPassed() const { return _bCheckPointPassed; }
    bool isGoalPassed() const { return _bGoalPassed; }
    bool isWrongWay() const { return _bWrongWay; }
    void debugDraw(long, long, long) {}

    // Truncation toward zero of a path position clamped to +-kMAX_PATH_POINT; a NaN is 0.
    static int32_t toPathPoint(float position);

private:
    bool isReverse() const;
};
