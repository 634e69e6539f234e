#include "course/cLapShot.h"

#include <cmath>

#include "app/cPathUtil.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "player/database/cCourseDB.h"

void cLapShot::initialize(cCourse* course)
{
    _pCourse = course;
    for (int32_t& entry : _anCheckPoint)
        entry = kNO_ENTRY;
    _nTotal = 0;
    _fTrip = 0.0f;
    _nLastPosition = 0;
    _nLastIndex = 0;
    _nNextIndex = 1;
    _bCheckPointPassed = false;
    _bGoalPassed = false;
    _bWrongWay = false;
}

void cLapShot::start(float startPosition)
{
    const cCourseData* record = _pCourse ? _pCourse->getCourseData() : nullptr;
    if (!record) {
        nuvo::Platform::printf("[cLapShot] no course to measure on; not started\n");
        return;
    }
    const cPathUtil* centre = _pCourse->getCenterPath();
    const int32_t lapLength = centre ? centre->pointCount : 0;
    const bool laps = record->courseType == cCourseData::kCOURSE_TYPE_LAPS;
    // The start reference and at least one target must fit the entries.
    const int32_t last = laps ? record->lapCount : record->checkpointCount - 1;
    if (last < 1 || last >= kMAX_ENTRIES) {
        nuvo::Platform::printf("[cLapShot] %d %s do not fit %d entries; not started\n", last,
                               laps ? "laps" : "sections", kMAX_ENTRIES);
        return;
    }
    // A lap course steps over its line by the lap length, which needs a centre path and must
    // keep seven laps inside 32 bits.
    if (laps && (lapLength <= 0 || lapLength > kMAX_PATH_POINT)) {
        nuvo::Platform::printf("[cLapShot] a lap of %d points cannot be measured; not started\n",
                               lapLength);
        return;
    }

    _nLapLength = lapLength;
    const int32_t s = toPathPoint(startPosition + 0.5f);
    for (int32_t& entry : _anCheckPoint)
        entry = kNO_ENTRY;
    _nLastIndex = last;
    if (laps) {
        const int32_t third = (2 * lapLength) / 3;
        int32_t sign = 1;
        int32_t relative = s;
        if (isReverse())
            sign = -1;
        else if (s > third)
            relative = s - lapLength; // standing before the line: the first pass is no lap
        _anCheckPoint[0] = -relative;
        for (int32_t i = 1; i <= last; ++i)
            _anCheckPoint[i] = _anCheckPoint[i - 1] + sign * lapLength;
    } else {
        for (int32_t i = 0; i <= last; ++i)
            _anCheckPoint[i] = toPathPoint(_pCourse->getCheckpoint(i)) - s;
    }
    _nLastTarget = _anCheckPoint[last];
    _nState = kSTATE_MEASURING;
    _nLastPosition = s;
    _nTotal = 0;
    _fTrip = 0.0f;
    _nNextIndex = 1;
    _bCheckPointPassed = false;
    _bGoalPassed = false;
    _bWrongWay = false;
}

void cLapShot::tick(float pathPosition)
{
    if (_nState != kSTATE_MEASURING)
        return;
    const int32_t p = toPathPoint(pathPosition);
    // A clamped or non-finite position keeps no fraction.
    const bool inRange = std::fabs(pathPosition) < float(kMAX_PATH_POINT);
    const float fraction = inRange ? pathPosition - float(p) : 0.0f;
    int32_t step = p - _nLastPosition;
    const bool laps = _pCourse && _pCourse->getCourseData()
                      && _pCourse->getCourseData()->courseType == cCourseData::kCOURSE_TYPE_LAPS;
    if (laps) {
        // A jump of more than two thirds of the lap is the wrap at the start line.
        const int32_t third = (2 * _nLapLength) / 3;
        if (step > third)
            step -= _nLapLength;
        else if (step < -third)
            step += _nLapLength;
    }

    _bCheckPointPassed = false;
    _bGoalPassed = false;
    const bool reverse = isReverse();
    if (step != 0) {
        const int32_t old = _nTotal;
        _nTotal = old + step;
        // Past the goal the next index points beyond the last entry: nothing more to report.
        const bool hasTarget =
            _nNextIndex >= 1 && _nNextIndex <= _nLastIndex && _nNextIndex < kMAX_ENTRIES;
        const int32_t target = hasTarget ? _anCheckPoint[_nNextIndex] : 0;
        bool reached = false;
        if (!reverse) {
            _bWrongWay = step < 0;
            reached = step > 0 && hasTarget && _nTotal >= target && old < target;
        } else {
            _bWrongWay = step > 0;
            reached = step < 0 && hasTarget && _nTotal <= target - 1 && old > target - 1;
        }
        if (reached) {
            _bCheckPointPassed = true;
            if (_nNextIndex == _nLastIndex)
                _bGoalPassed = true;
            ++_nNextIndex;
        }
        _nLastPosition = p;
    }
    // The position less the start in both directions, as the crossings are judged: with one
    // point more in reverse the distance to go would reach 0 a point before the goal's crossing
    // and then grow again.
    _fTrip = fraction + float(_nTotal);
}

float cLapShot::getTripDistance() const
{
    const float distance = _fTrip * 2.0f;
    return isReverse() ? -distance : distance;
}

float cLapShot::getDistanceToGo() const
{
    return std::fabs((float(_nLastTarget) - _fTrip) * 2.0f);
}

int32_t cLapShot::toPathPoint(float position)
{
    if (std::isnan(position))
        return 0;
    if (position >= float(kMAX_PATH_POINT))
        return kMAX_PATH_POINT;
    if (position <= -float(kMAX_PATH_POINT))
        return -kMAX_PATH_POINT;
    return int32_t(position);
}

bool cLapShot::isReverse() const
{
    return _pCourse && (_pCourse->getCourseCode() >> 28) != 0;
}
