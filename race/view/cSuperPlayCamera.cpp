/*
 * Directs a replay by choosing from a table of shot objects and letting the chosen one film the
 * first car. initialize must come first: it loads side paths and corners, lines up the cars and
 * fills the table. Each update then locates the cars on the centre path, counts down the distance
 * to go, looks for the corner ahead, and picks a mode from the race state and those results. A
 * changed mode ends the old shot, starts the new one and flags a cut.
 */
#include "race/view/cSuperPlayCamera.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "car/cActor.h"
#include "course/cCourse.h"
#include "engine/scene/math/sRandom.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// ---- Tables ----

const int32_t cSuperPlayCamera::camMode_almighty[4] = {MODE_FIX_LINEAR, MODE_PATH_FRONT,
                                                       MODE_PATH_REAR, MODE_PATH_BIRDVIEW};
const int32_t cSuperPlayCamera::camMode_corner[4] = {MODE_CORNER_FIX_IN, MODE_CORNER_FIX_OUT,
                                                     MODE_CORNER_IN2OUT, MODE_CORNER_ON_PATH};
const int32_t cSuperPlayCamera::camMode_cornerLong[3] = {MODE_CORNER_FIX_IN, MODE_CORNER_FIX_OUT,
                                                         MODE_CORNER_ON_PATH};

// mode, first point, last point, flags (bit 0 forward only, bit 1 reverse only).
const cSuperPlayCamera::FORBIDDEN_AREA cSuperPlayCamera::forbiddenBorunLake[7] = {
    {3, 0, 64, 2},       {4, 0, 64, 2},       {5, 0, 64, 2},   {3, 1428, 1492, 1},
    {4, 1428, 1492, 1},  {5, 1428, 1492, 1},  {-1, -1, -1, 0},
};
// isForbidden stops at the entry with mode -1, so every list must end with one. Flags 0 close the
// zone in both directions.
const cSuperPlayCamera::FORBIDDEN_AREA cSuperPlayCamera::forbiddenWenrozaka[7] = {
    {5, 2408, 2469, 0}, {7, 1653, 1675, 0}, {7, 1783, 1817, 0}, {7, 1819, 1838, 0},
    {7, 1839, 1870, 0}, {7, 1870, 1891, 0}, {-1, -1, -1, 0},
};
// id, name, camera inset, camera lift, forbidden zones.
const cSuperPlayCamera::COURSE_DEF cSuperPlayCamera::courseDefTbl[7] = {
    {0, "BorunLake", 2.0f, 0.0f, forbiddenBorunLake},
    {1, "Tervo", 1.75f, 0.0f, nullptr},
    {2, "Ondra", 1.25f, 0.0f, nullptr},
    {3, "Borun", 2.0f, 0.25f, nullptr},
    {4, "Wenrozaka", 0.5f, 0.0f, forbiddenWenrozaka},
    {5, "Karvelo", 1.25f, 0.0f, nullptr},
    {-1, nullptr, 1.5f, 0.0f, nullptr},
};
// Shared by all directors: the last initialize sets the course values for every instance.
const cSuperPlayCamera::COURSE_DEF* cSuperPlayCamera::pCourseDef = nullptr;

namespace {

// Index of the unnamed last row of courseDefTbl; a row added before it moves this number too.
constexpr int kEND_ENTRY = 6;

// A float path position as a point index, truncated toward zero; positions beyond any path count
// as 0.
int32_t truncIndex(float position)
{
    if (!std::isfinite(position) || std::fabs(position) > 1e9f)
        return 0;
    return int32_t(position);
}

int32_t pointsOf(const cPathUtil* path)
{
    return path != nullptr ? path->pointCount : 0;
}

} // namespace

// ---- Life cycle ----

cSuperPlayCamera::cSuperPlayCamera()
{
    kind = KIND_REPLAY_DIRECTOR;
}

cSuperPlayCamera::~cSuperPlayCamera()
{
    terminate();
}

void cSuperPlayCamera::initialize(cCourse* filmed, cActor* first, cActor* second)
{
    course = filmed;
    direction = course != nullptr && course->isReverse() ? -1 : 1;
    centerPath = course != nullptr ? course->getCenterPath() : nullptr;

    const cCourseData* record = course != nullptr ? course->getCourseData() : nullptr;
    // Unloaded up front, so a course without a record or with empty names keeps nothing from the
    // one before.
    cameraPathA.unload();
    cameraPathB.unload();
    cornerTable.assign(nullptr, 0);
    if (record != nullptr) {
        if (record->sidePathL[0] != '\0')
            cameraPathA.load(record->sidePathL);
        if (record->sidePathR[0] != '\0')
            cameraPathB.load(record->sidePathR);
        if (record->cornerSegment[0] != '\0')
            cornerTable.load(record->cornerSegment);
    }
    checkCorners();
    // Left and right are as seen in the driving direction, so the two paths trade places on a
    // reversed course.
    leftPath = direction == 1 ? &cameraPathA : &cameraPathB;
    rightPath = direction == 1 ? &cameraPathB : &cameraPathA;
    // It may point into the corner table that was just replaced.
    currentCorner = nullptr;

    // A course the table does not name films with the end entry's values.
    pCourseDef = &courseDefTbl[kEND_ENTRY];
    for (const COURSE_DEF& def : courseDefTbl) {
        if (def.name == nullptr)
            break;
        if (record != nullptr && std::strcmp(def.name, record->sectionName) == 0) {
            pCourseDef = &def;
            break;
        }
    }

    actors[0] = first;
    actors[1] = second;
    carCount = 0;
    for (int i = 0; i < 2; ++i) {
        carStateRef[i] = actors[i] != nullptr ? &actors[i]->currentCarState : nullptr;
        carCount += carStateRef[i] != nullptr;
    }
    // With only a second actor, it is the car filmed.
    if (carStateRef[0] == nullptr && carStateRef[1] != nullptr) {
        // Slot 0 must hold the filmed car, because carCount is 1 here and carState refuses any
        // index from there up.
        carStateRef[0] = carStateRef[1];
        actors[0] = actors[1];
        carStateRef[1] = nullptr;
        actors[1] = nullptr;
    }

    // The order must match the MODE values, which index this table.
    cMode* const all[kMODES] = {&fixMode,         &fixLinearMode,   &fixAroundCarMode,
                                &pathFrontMode,   &pathRearMode,    &pathBirdviewMode,
                                &pathEjectMode,   &cornerFixInMode, &cornerFixOutMode,
                                &cornerIn2OutMode, &cornerOnPathMode};
    for (int i = 0; i < kMODES; ++i) {
        modes[i] = all[i];
        modes[i]->director = this;
    }
    currentMode = nextMode = MODE_PATH_REAR;
    pathPositions[0] = pathPositions[1] = 0.0f;
    if (carState(0) != nullptr)
        modes[currentMode]->init();
}

void cSuperPlayCamera::terminate()
{
    cameraPathA.unload();
    cameraPathB.unload();
    leftPath = rightPath = nullptr;
    cornerTable.assign(nullptr, 0);
    currentCorner = nullptr;
}

// Keeps corners with a side of 0 or 1 and 0 <= start <= apex <= end < point count, whichever way
// the race runs. Without a centre path the count is 0 and none survive.
void cSuperPlayCamera::checkCorners()
{
    const int32_t n = pointsOf(centerPath);
    std::vector<cCornerSegment::CORNER> kept;
    for (int32_t i = 0; i < cornerTable.count; ++i) {
        const cCornerSegment::CORNER& c = cornerTable.corners[i];
        const bool sound = (c.side == 0 || c.side == 1) && c.start >= 0 && c.start <= c.apex
                           && c.apex <= c.end && c.end < n;
        if (sound)
            kept.push_back(c);
    }
    cornerTable.assign(kept.data(), int32_t(kept.size()));
}

// ---- What the shots read ----

const cCarState* cSuperPlayCamera::carState(int i) const
{
    if (i < 0 || i >= 2 || i >= carCount)
        return nullptr;
    return racecam::poseOf(carStateRef[i]);
}

const _sMatrix34& cSuperPlayCamera::firstCarMatrix() const
{
    const cCarState* state = carState(0);
    return state != nullptr ? state->bodyMatrix : _sMatrix34::unit;
}

const cSuperPlayCamera::COURSE_DEF& cSuperPlayCamera::courseDef() const
{
    return pCourseDef != nullptr ? *pCourseDef : courseDefTbl[kEND_ENTRY];
}

bool cSuperPlayCamera::hasCameraPaths() const
{
    return pointsOf(leftPath) >= cPathUtil::kMIN_POINTS
           && pointsOf(rightPath) >= cPathUtil::kMIN_POINTS;
}

void cSuperPlayCamera::getPathPoint(float pathPosition, float offset, float side, float up,
                                    float along, _sVector3d& out) const
{
    const int32_t n = pointsOf(centerPath);
    if (n < cPathUtil::kMIN_POINTS)
        return;
    const float s = float(direction);
    float i = pathPosition + s * offset;
    // Written negated so that NaN also lands on 1. Staying between 1 and n - 2 keeps the neighbour
    // i + s on the path either way: with 100 points driven forward, position 97.5 plus offset 5 is
    // cut to 98 and looks on to 99.
    if (!(i >= 1.0f))
        i = 1.0f;
    else
        i = std::fmin(i, float(n - 2));
    const _sVector3d p0 = centerPath->getPointEx(i);
    const _sVector3d p1 = centerPath->getPointEx(i + s);
    const _sVector3d d = racecam::normalizedOr(p1 - p0, _sVector3d::unitPZ);
    out = p0 + _sVector3d{d.z, 0.0f, -d.x} * side + _sVector3d::unitPY * up + d * along;
}

// ---- Picks ----

long cSuperPlayCamera::isForbidden(long mode, long first, long last) const
{
    const FORBIDDEN_AREA* zone = courseDef().forbidden;
    if (zone == nullptr)
        return 0;
    for (; zone->mode >= 0; ++zone) {
        if (zone->flags != 0) {
            const bool applies = ((zone->flags & 1) && direction == 1)
                                 || ((zone->flags & 2) && direction == -1);
            if (!applies)
                continue;
        }
        if (zone->mode != mode)
            continue;
        // A negative last tests the single point first, both zone ends included. Otherwise the
        // range is tested for overlap: against zone 1653 to 1675, a corner from 1600 to 1653 only
        // touches the start and passes, while 1600 to 1654 and 1675 to 1700 are refused.
        bool forbidden;
        if (last < 0)
            forbidden = zone->first <= first && first <= zone->last;
        else
            forbidden = first < zone->first ? zone->first < last : first <= zone->last;
        if (forbidden)
            return 1;
    }
    return 0;
}

// Starts at a random entry and walks the list cyclically to the first mode not forbidden for the
// given stretch. When the walk comes round without success it settles for MODE_FIX_LINEAR, which
// is not checked against the zones at that point.
long cSuperPlayCamera::findNextMode(const int32_t* list, long n, long first, long last)
{
    if (list == nullptr || n <= 0)
        return MODE_FIX_LINEAR;
    long k = long(_sRandom::getRandMT_U32() & 0x7FFF) % n;
    long m = list[k];
    const FORBIDDEN_AREA* zones = courseDef().forbidden;
    if (zones == nullptr || zones->mode < 0)
        return m;
    for (long tries = 1;; ++tries) {
        if (!isForbidden(m, first, last))
            return m;
        if (tries > n)
            return MODE_FIX_LINEAR;
        k = (k + 1) % n;
        m = list[k];
    }
}

// Distance is counted in path points: 1000 points and 3 laps give 3000, other courses the span
// between first and last checkpoint. It starts out non-negative in both directions.
void cSuperPlayCamera::initPathIndexToGo()
{
    const cCourseData* record = course != nullptr ? course->getCourseData() : nullptr;
    if (record == nullptr)
        return;
    if (record->courseType == cCourseData::kCOURSE_TYPE_LAPS) {
        remainingDistance = int32_t(int64_t(pointsOf(centerPath)) * record->lapCount);
    } else {
        const int32_t count = record->checkpointCount;
        const int32_t last = truncIndex(course->getCheckpoint(count - 1));
        const int32_t first = truncIndex(course->getCheckpoint(0));
        remainingDistance = std::abs(last - first);
    }
    lastPathIndex = firstPathIndex();
}

void cSuperPlayCamera::calcPathIndexToGo()
{
    // Both values negative mark a count not yet begun. Beginning it takes the current index as the
    // baseline, so the step below is 0 that time.
    if (lastPathIndex < 0 && remainingDistance < 0)
        initPathIndexToGo();
    const cCourseData* record = course != nullptr ? course->getCourseData() : nullptr;
    int32_t step = firstPathIndex() - lastPathIndex;
    if (record != nullptr && record->courseType == cCourseData::kCOURSE_TYPE_LAPS) {
        const int32_t n = pointsOf(centerPath);
        // Crossing the lap line makes the index jump by nearly a lap. With 1000 points, going from
        // 998 to 2 gives -996, corrected to 4; in reverse, 2 to 998 gives 996, corrected to -4.
        if (step > n - 5)
            step -= n;
        else if (step < 5 - n)
            step += n;
    }
    if (step == 0)
        return;
    remainingDistance = direction == 1 ? remainingDistance - step : remainingDistance + step;
    lastPathIndex = firstPathIndex();
}

// The search rests after each change until framesSinceCorner exceeds kCORNER_RECHECK, then runs on
// every update until the corner differs. cornerChanged is true only in the update that found the
// change.
void cSuperPlayCamera::trackCorner()
{
    cornerChanged = false;
    if (framesSinceCorner <= kCORNER_RECHECK)
        return;
    const int32_t n = pointsOf(centerPath);
    long v = firstPathIndex();
    cCornerSegment::CORNER* found = nullptr;
    // Corners no longer than kSHORT_CORNER are passed over by searching again from just beyond
    // them. If the path ends or the skip limit is reached first, the last short corner is taken
    // after all.
    for (int skipped = 0;; ++skipped) {
        cCornerSegment::CORNER* c = cornerTable.getNextCorner(v, direction);
        found = c;
        if (c == nullptr)
            break;
        v = direction == 1 ? long(c->end) + 1 : long(c->start) - 1;
        if (direction == 1 ? v >= n : v < 0)
            break;
        if (skipped >= kMAX_SKIPPED_CORNERS)
            break;
        if (c->end - c->start > kSHORT_CORNER)
            break;
    }
    if (found != currentCorner) {
        currentCorner = found;
        cornerChanged = true;
        framesSinceCorner = 0;
    }
}

int32_t cSuperPlayCamera::pickMode()
{
    long next = -1;
    const int32_t p = firstPathIndex();
    // The corner shots need both side camera paths.
    if (currentCorner != nullptr && hasCameraPaths()) {
        const cCornerSegment::CORNER& c = *currentCorner;
        const int32_t entry = direction == 1 ? c.start : c.end;
        // The entry is the end met first in the driving direction. The distance counts on both
        // sides, so a corner just entered still qualifies.
        if (std::abs(entry - p) <= kCORNER_REACH) {
            const int32_t length = std::abs(c.end - c.start);
            if (length > kLONG_CORNER)
                next = findNextMode(camMode_cornerLong, 3, c.start, c.end);
            else
                next = findNextMode(camMode_corner, 4, c.start, c.end);
        }
    }
    if (next < 0)
        next = findNextMode(camMode_almighty, 4, p, -1);
    return int32_t(next);
}

int32_t cSuperPlayCamera::modeForRaceState(int32_t state)
{
    if (state < cRace::RACE_STATE_READY || state > cRace::RACE_STATE_END)
        return MODE_FIX;
    if (state <= cRace::RACE_STATE_START_WAIT)
        return MODE_PATH_FRONT;
    // calcPathIndexToGo has to run earlier in the frame, or a count not yet begun, being negative,
    // would pass for a finished race.
    if (remainingDistance <= 0)
        return MODE_FIX_AROUND_CAR;
    const bool cornerShot = currentMode >= MODE_CORNER_FIX_IN && currentMode <= MODE_CORNER_ON_PATH;
    // A corner shot holds until trackCorner reports another corner, however long that takes; the
    // others run on the frame count.
    const bool due = cornerShot ? cornerChanged : framesInMode > kSHOT_FRAMES;
    if (newShotRequest) {
        newShotRequest = false;
        return pickMode();
    }
    return due ? pickMode() : nextMode;
}

// ---- The frame ----

void cSuperPlayCamera::update(bool skip)
{
    if (skip)
        return;
    cutFlag = false;
    // Without a race or a first car to film the last view stays.
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session != nullptr ? session->getRace() : nullptr;
    if (race == nullptr || carState(0) == nullptr || modes[0] == nullptr)
        return;

    if (pointsOf(centerPath) >= cPathUtil::kMIN_POINTS) {
        for (int i = 0; i < carCount && i < 2; ++i) {
            const cCarState* state = carState(i);
            if (state == nullptr)
                continue;
            // The search starts from the car's last known position, so each car keeps its own
            // entry, which has to move along when the cars are swapped.
            pathPositions[i] = centerPath->searchPointEx(state->bodyMatrix.getTranslation(),
                                                         truncIndex(pathPositions[i]), 1);
        }
    }
    const int32_t state = race->getState();
    if (state > cRace::RACE_STATE_READY)
        calcPathIndexToGo();
    trackCorner();

    nextMode = modeForRaceState(state);
    if (nextMode < 0 || nextMode >= kMODES)
        nextMode = MODE_FIX_LINEAR;
    if (nextMode != currentMode) {
        // term must run while currentMode still names the old shot. The new shot is updated in the
        // same frame as its init, so the cut already shows its view.
        modes[currentMode]->term();
        currentMode = nextMode;
        modes[currentMode]->init();
        cutFlag = true;
        framesInMode = 0;
    }
    modes[currentMode]->update();
    ++framesInMode;
    // Stops at the largest value instead of overflowing on a long stretch without a new corner.
    if (framesSinceCorner < 0x7FFFFFFF)
        ++framesSinceCorner;
    cPellCamera::update(false);
}
