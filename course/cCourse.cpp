/*
 * Builds a course from one database record and answers race queries from that record, the course
 * code and the centre path. create comes first: it stores the code and the borrowed record that
 * the queries read, then makes the paths before the model, whose creation hook takes them as
 * arguments. waitCreateAsyncModel is then polled until it returns true. During the race
 * isCheckPointPassed refreshes a car's progress record from its lap tracker and advances the
 * counters. The course holds no per-car state, so one course serves several cars. A refused record
 * leaves the course empty, with queries answering zero or false.
 */
#include "course/cCourse.h"

#include <cmath>

#include "app/cPathUtil.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourseCollision.h"
#include "course/cCourseLight.h"
#include "course/cCourseModelHooks.h"
#include "engine/scene/math/sVector3d.h"
#include "player/database/cCourseDB.h"

// The table starts with null hooks. A course created before it is filled gets no model, and
// waitCreateAsyncModel then reports completion at once.
cCourseModelHooks g_courseModelHooks = {};

namespace {

using _sSerial::_sVector3d;

// A path of the record's, loaded; null when the name is empty. A path that does not load stays
// made (and empty), as the callers expect of the centre and record paths.
cPathUtil* makePath(const char* name, const char* what)
{
    // The caller owns the returned path; the course deletes those it keeps in its destructor.
    cPathUtil* path = new cPathUtil;
    if (!path->load(name))
        nuvo::Platform::printf("[cCourse] %s \"%s\" not loaded; the path is empty\n", what, name);
    return path;
}

// Horizontal unit direction, or zero for a zero-length one (an empty centre path).
_sVector3d flatDirection(const _sVector3d& v)
{
    _sVector3d flat(v.x, 0.0f, v.z);
    // Without the length test a zero vector would be divided by 0, and the resulting NaN would
    // spread into the start position and rotation.
    const float length = flat.length();
    return length > 0.0f ? flat / length : _sVector3d::zero;
}

} // namespace

cCourse::~cCourse()
{
    for (cPathUtil*& path : _apTreePath) {
        delete path;
        path = nullptr;
    }
    delete _pRecordPath;
    _pRecordPath = nullptr;
    delete _pCenterPath;
    _pCenterPath = nullptr;
    delete _pCollision;
    _pCollision = nullptr;
    if (_pLight) {
        _pLight->destroy();
        delete _pLight;
        _pLight = nullptr;
    }
    if (_pModel) {
        if (_pDeleteModel)
            _pDeleteModel(_pModel);
        else
            nuvo::Platform::printf("[cCourse] the course model has no delete; left alive\n");
        _pModel = nullptr;
    }
}

// Returns the first failed rule as text for the log. Later code leans on these limits: at least
// two checkpoints keep the modulus in getCheckpoint at 1 or more, the upper limit keeps the last
// index inside the table, and a lap count of at least 1 can be divided by in getProgress. The lap
// rule covers circuits only, since the lap count is not read for other courses here.
const char* cCourse::refusal(const cCourseData& record)
{
    if (record.checkpointCount < kMIN_CHECKPOINTS)
        return "fewer than 2 checkpoints";
    if (record.checkpointCount > cCourseData::kMAX_CHECKPOINTS)
        return "more than 8 checkpoints";
    if (record.courseType == cCourseData::kCOURSE_TYPE_LAPS
        && (record.lapCount < 1 || record.lapCount > kMAX_LAPS))
        return "a circuit of 0 or more than 7 laps";
    return nullptr;
}

void cCourse::create(unsigned long code, bool withNavimap)
{
    // A second call must stop here: the assignments below would overwrite the pointers to the
    // existing parts and leak them.
    if (isCreated()) {
        nuvo::Platform::printf("[cCourse] course %08lx: already created as %08x; refused\n", code,
                               _ulCourseCode);
        return;
    }
    // Only the low 32 bits count, whatever the width of unsigned long. A code of 0x10000005 gives
    // course index 5 and direction 1, which is reverse.
    const uint32_t word = uint32_t(code);
    const int32_t index = int32_t(word & kINDEX_MASK);
    const cCourseData* record = cCourseDB::_pInstance ? cCourseDB::_pInstance->get(index) : nullptr;
    if (!record) {
        nuvo::Platform::printf("[cCourse] course %08x: no course %d in the database; refused\n",
                               word, index);
        return;
    }
    if (const char* why = refusal(*record)) {
        nuvo::Platform::printf("[cCourse] course %08x (%s): %s; refused\n", word,
                               record->sectionName, why);
        return;
    }
    // The lap tracker counts whole laps on a circuit: more checkpoints than the shared start and
    // finish line would count laps at the wrong crossings.
    if (record->courseType == cCourseData::kCOURSE_TYPE_LAPS
        && record->checkpointCount > kMIN_CHECKPOINTS)
        nuvo::Platform::printf("[cCourse] course %08x (%s): a circuit of %d checkpoints; laps are"
                               " counted at the start line only\n",
                               word, record->sectionName, record->checkpointCount);

    // The code must be stored before startPoint is worked out, because isReverse reads it; the
    // empty code has nonzero top bits and would count as reverse. From here on isCreated is true,
    // even if a path, the road or the lights then fail to load.
    _ulCourseCode = word;
    _pCourseData = record;

    _pCollision = new cCourseCollision;
    _pCollision->load(record->collision, record->sidePathL, record->sidePathR);
    _pCollision->setRoadDirection(long(word >> kDIRECTION_SHIFT));

    _pCenterPath = makePath(record->centerPath, "centre path");
    _pRecordPath = makePath(record->recordPath, "record path");
    for (int i = 0; i < 2; ++i) {
        if (record->treePaths[i][0] != '\0')
            _apTreePath[i] = makePath(record->treePaths[i], "tree path");
    }

    // In reverse the race starts at the far end of the table: of four checkpoints, entry 3 instead
    // of entry 0.
    const int32_t last = record->checkpointCount - 1;
    const long startPoint =
        cLapShot::toPathPoint(isReverse() ? record->checkpoints[last] : record->checkpoints[0]);
    const cCourseModelHooks& hooks = g_courseModelHooks;
    if (hooks.pCreate) {
        _pModel = hooks.pCreate(record, _pCenterPath, _apTreePath, word, startPoint, withNavimap);
        if (_pModel)
            _pDeleteModel = hooks.pDelete;
    }

    // The light object is made even without a light file, so getLight is not null once create has
    // succeeded.
    _pLight = new cCourseLight;
    _pLight->initialize();
    if (record->lightSetting[0] != '\0' && !_pLight->deserialize(record->lightSetting))
        nuvo::Platform::printf("[cCourse] light file \"%s\" not read; no lights\n",
                               record->lightSetting);
}

// The answer latches: once it has been true, the polling hook is not called again.
bool cCourse::waitCreateAsyncModel()
{
    if (_bModelCreated)
        return true;
    // Nothing to wait for without a model; a polling hook that went away cannot finish it.
    const cCourseModelHooks& hooks = g_courseModelHooks;
    if (!_pModel || !hooks.pCreatePolling || hooks.pCreatePolling(_pModel))
        _bModelCreated = true;
    return _bModelCreated;
}

bool cCourse::isCircuit() const
{
    return _pCourseData && _pCourseData->courseType == cCourseData::kCOURSE_TYPE_LAPS;
}

int32_t cCourse::checkpointCount() const
{
    // create checked the record; this keeps every query inside its table should it change.
    if (!_pCourseData || refusal(*_pCourseData))
        return 0;
    return _pCourseData->checkpointCount;
}

float cCourse::getCheckpoint(long n) const
{
    const long c = checkpointCount();
    // A nonzero count proves that _pCourseData is set and has passed refusal, so the table read
    // below needs no further check.
    if (c == 0)
        return 0.0f;
    const long m = isCircuit() ? c - 1 : c;
    // The remainder takes the sign of n, hence the correction. With four checkpoints and no
    // circuit, n = -1 gives k = 3: entry 3 going forward, entry 0 in reverse. On a circuit of two,
    // m is 1, so any n gives entry 0 forward and entry 1 in reverse.
    long k = n % m;
    if (k < 0)
        k += m;
    return _pCourseData->checkpoints[isReverse() ? c - 1 - k : k];
}

long cCourse::getStartPosition(long slot, _sSerial::_sVector3d& position,
                               _sSerial::_sVector3d& rotation) const
{
    position = _sVector3d::zero;
    rotation = _sVector3d::zero;
    const int32_t c = checkpointCount();
    if (c == 0 || !_pCenterPath)
        return 0;
    const bool reverse = isReverse();
    // The car stands one path point before the start line as seen in its direction of travel: for
    // a line at point 100, point 99 going forward and 101 in reverse.
    const long i = reverse ? cLapShot::toPathPoint(_pCourseData->checkpoints[c - 1]) + 1
                           : cLapShot::toPathPoint(_pCourseData->checkpoints[0]) - 1;
    const float s = reverse ? -1.0f : 1.0f;

    position = _pCenterPath->getPoint(i);
    const _sVector3d ahead = _pCenterPath->getPoint(i + 1);
    const _sVector3d behind = _pCenterPath->getPoint(i - 1);
    // d points against the direction of travel.
    const _sVector3d d = flatDirection((behind - ahead) * s);
    const _sVector3d up = _sVector3d::unitPY;
    // Slot 0 is moved 1.8 one way and any other slot number 1.8 the other way, so there are two
    // places, 3.6 apart. If the path gives no direction, lateral is zero and both fall on the
    // centre point.
    const _sVector3d lateral = flatDirection(d.cross(up));
    position += lateral * (kSTART_SLOT_OFFSET * (slot == 0 ? 1.0f : -1.0f));

    // The yaw is that of d, so it is measured from the backward direction. With up along the y
    // axis, pitch and roll come out as 0 even on a slope.
    const float yaw = std::atan2(d.x, d.z);
    const float sinYaw = std::sin(yaw);
    const float cosYaw = std::cos(yaw);
    const float pitch = std::atan2(up.x * sinYaw + up.z * cosYaw, up.y);
    const float roll = std::atan2(-(up.x * cosYaw - up.z * sinYaw), up.y);
    rotation.set(pitch, yaw, roll);
    return i;
}

void cCourse::getProgress(float pathPos, long lap, float& ratio, float& distanceToGo) const
{
    // Both outputs are set before any early return. A distance of 0 alone therefore does not mean
    // that the goal is reached; it is also the answer without a course or with a negative lap.
    ratio = 0.0f;
    distanceToGo = 0.0f;
    if (checkpointCount() == 0)
        return;
    if (isCircuit()) {
        const int32_t n = _pCenterPath ? _pCenterPath->pointCount : 0;
        if (lap < 0 || n <= 0)
            return;
        const float laps = float(_pCourseData->lapCount);
        // One lap is the n points of the centre path. With n = 1000, two laps, pathPos 250 and lap
        // 1, f is 0.25 and ratio 0.125 + 0.5 = 0.625, leaving 0.375 * 1000 * 2 points, or 1500 m.
        // Only the distance is clamped; ratio can pass 1 after the last lap.
        float f = pathPos / float(n);
        if (isReverse())
            f = 1.0f - f;
        ratio = f / laps + float(lap) / laps;
        const float left = std::fmin(std::fmax(1.0f - ratio, 0.0f), 1.0f);
        distanceToGo = left * float(n) * laps * kPOINT_METRES;
        return;
    }
    const int32_t last = checkpointCount() - 1;
    const float first = _pCourseData->checkpoints[0];
    const float final = _pCourseData->checkpoints[last];
    // From here lap plays no part. With S = 100, G = 600 and pathPos 350 the ratio is 0.5 and 500
    // m remain. The division is left to positions strictly between S and G, so two checkpoints on
    // one point do not divide by zero.
    if (!isReverse()) {
        const float S = first;
        const float G = final;
        if (pathPos <= S) {
            distanceToGo = (G - S) * kPOINT_METRES;
        } else if (pathPos >= G) {
            ratio = 1.0f;
        } else {
            ratio = (pathPos - S) / (G - S);
            distanceToGo = (G - pathPos) * kPOINT_METRES;
        }
        return;
    }
    // In reverse the start is the higher position: from 600 down to 100, pathPos 500 gives ratio
    // 0.2 and 800 m to go.
    const float S = final;
    const float G = first;
    if (pathPos >= S) {
        distanceToGo = (S - G) * kPOINT_METRES;
    } else if (pathPos <= G) {
        ratio = 1.0f;
    } else {
        ratio = (S - pathPos) / (S - G);
        distanceToGo = (pathPos - G) * kPOINT_METRES;
    }
}

float cCourse::getProgress(float pathPos, long lap) const
{
    float ratio = 0.0f;
    float distanceToGo = 0.0f;
    getProgress(pathPos, lap, ratio, distanceToGo);
    return ratio;
}

// Call this once per tick for each car, after its lap tracker has been updated. The tracker's flag
// is read but not cleared here, so a second call would count the same checkpoint again and
// overwrite fPrevSectionRatio with the current value.
bool cCourse::isCheckPointPassed(cCourseProgress* progress) const
{
    if (!progress || checkpointCount() == 0)
        return false;
    _checkProgress(progress);
    return _checkSectionPassed(progress);
}

void cCourse::_checkProgress(cCourseProgress* progress) const
{
    const cLapShot& shot = progress->lapShot;
    progress->fPrevSectionRatio = progress->fSectionRatio;
    const float t = shot._fTrip;
    // The current section runs from the entry last reached to the next one; past the goal it is
    // covered, and before the start there is none.
    const int32_t k = shot._nNextIndex - 1;
    if (shot._nState != cLapShot::kSTATE_MEASURING || k < 0) {
        progress->fSectionRatio = 0.0f;
    } else if (k >= shot._nLastIndex) {
        progress->fSectionRatio = 1.0f;
    } else {
        // Trip and entries share one scale, so direction and laps need no handling here. With
        // entries 500 and 1000 and a trip of 750 the section ratio is 0.5.
        const int32_t from = shot._anCheckPoint[k];
        const int32_t to = shot._anCheckPoint[k + 1];
        // Two checkpoints on one point make a section already covered when reached.
        progress->fSectionRatio = to != from ? (t - float(from)) / float(to - from) : 1.0f;
    }
    // A goal distance of 0 would divide by zero, so the ratio stays 0 then. It is not clamped, and
    // a trip beyond the goal gives more than 1.
    const int32_t g = shot._nLastTarget;
    progress->fRaceRatio = g != 0 ? t / float(g) : 0.0f;
    progress->fDistanceToGo = shot.getDistanceToGo();
    progress->fTripDistance = shot.getTripDistance();
}

bool cCourse::_checkSectionPassed(cCourseProgress* progress) const
{
    if (!progress->lapShot._bCheckPointPassed)
        return false;
    // On a circuit the last entry is the start line again, so the lap closes when the count stands
    // at the entry before it. With two checkpoints that is 0: each pass adds a lap and nCheckpoint
    // stays 0. Off a circuit nCheckpoint just grows and nLap is left alone.
    if (isCircuit() && progress->nCheckpoint == checkpointCount() - 2) {
        progress->nLap += 1;
        progress->nCheckpoint = 0;
    } else {
        progress->nCheckpoint += 1;
    }
    return true;
}

bool cCourse::isGoalPassed(const cCourseProgress* progress) const
{
    return progress && _pCourseData && progress->lapShot._bGoalPassed;
}
