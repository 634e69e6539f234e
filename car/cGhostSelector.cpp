/*
 * Walks a recorded ghost along its course's centre path, notes the race times at which the first
 * car passes corner starts, and turns those passings into the times a replay jumps to. The
 * selector drives this one step per analyze() call: the handle from beginAnalysis goes through
 * continueAnalysis until that reports the end, then selectScene picks from its hits and the handle
 * is released. During playback hookRaceTime swaps the clock for the next scene's time. Without
 * scenes the clock passes through unchanged until the race length. The race time searches are
 * separate scans that need no handle.
 */
#include "car/cGhostSelector.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/math/sRandom.h"
#include "player/database/cCourseDB.h"

using _sSerial::_sVector3d;

namespace {

_sVector3d firstCarAt(const cGhostResource& g, int32_t frame)
{
    const RECORD* r = g.record(frame, 0);
    return r != nullptr ? _sVector3d(r->pos[0], r->pos[1], r->pos[2]) : _sVector3d(0.0f, 0.0f, 0.0f);
}

// The time searches dereference record() without a null test, so the vector must really hold
// frameCount x carsPerFrame records; the state alone is not enough.
bool complete(const cGhostResource& g)
{
    return g.state == cGhostResource::STATE_COMPLETE && g.frameCount >= 1 && g.carsPerFrame >= 1
           && g.frames.size() >= size_t(g.frameCount) * size_t(g.carsPerFrame);
}

bool racing(const cGhostResource& g, int32_t frame)
{
    const RECORD* r = g.record(frame, 0);
    return r != nullptr && (r->flags & RECORD::kFLAG_RACING) != 0;
}

int32_t clampTime(int64_t t)
{
    return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- The analysis ----

cGhostResource::cAnalysisHandle* cGhostResource::beginAnalysis() const
{
    if (!complete(*this))
        return nullptr;
    const cCourseDB* db = cCourseDB::_pInstance;
    const cCourseData* course = db != nullptr ? db->get(int32_t(header.courseCode & 0xFF)) : nullptr;
    if (course == nullptr)
        return nullptr;
    auto* h = new cAnalysisHandle;
    if (!h->path.load(course->centerPath) || !h->corners.load(course->cornerSegment) || h->corners.count <= 0) {
        delete h;
        return nullptr;
    }
    h->cornerCount = h->corners.count;
    h->hits.assign(size_t(h->cornerCount), cAnalysisHandle::HIT{0, 0});
    const bool reverse = (header.courseCode >> 28) != 0;
    h->direction = reverse ? -1 : 1;
    const _sVector3d start = firstCarAt(*this, 0);
    const long startPoint = reverse ? h->path.searchPoint(start, h->path.pointCount - 1, -1) : h->path.searchPoint(start, 0, 1);
    // A position too far off for any path point to be measured (searchPoint's -1) places
    // nothing: such a start gives no analysis, such a frame is passed over.
    if (startPoint < 0) {
        delete h;
        return nullptr;
    }
    h->lastPoint = int32_t(startPoint);
    h->currentCorner = -1;
    // Picks the first corner strictly ahead in the driving direction, which relies on the corners
    // being listed by rising start. With starts 10, 40, 80 and the car at point 60, forward takes
    // index 2 and reverse index 1.
    if (!reverse) {
        for (int32_t k = 0; k < h->cornerCount && h->currentCorner < 0; ++k)
            if (h->corners.corners[k].start > startPoint)
                h->currentCorner = k;
    } else {
        for (int32_t k = h->cornerCount - 1; k >= 0 && h->currentCorner < 0; --k)
            if (h->corners.corners[k].start < startPoint)
                h->currentCorner = k;
    }
    if (h->currentCorner < 0) {
        delete h;
        return nullptr;
    }
    h->nextFrame = 1;
    return h;
}

bool cGhostResource::continueAnalysis(cAnalysisHandle* h) const
{
    if (h == nullptr || h->nextFrame >= frameCount)
        return true;
    if (h->currentCorner < 0 || h->currentCorner >= h->cornerCount || h->hitCount >= h->cornerCount)
        return true;
    // Starting one point behind lastPoint keeps a car still standing there from being skipped
    // below as not having moved.
    long s = long(h->lastPoint) - h->direction;
    for (int32_t frame = h->nextFrame; frame < frameCount; ++frame) {
        const long p = h->path.searchPoint(firstCarAt(*this, frame), s, h->direction);
        // s stays at the last usable point, so the next frame's stretch also covers the frames
        // passed over.
        if (p == s || p < 0)
            continue;
        const long lo = std::min(s, p), hi = std::max(s, p);
        const long cornerStart = h->corners.corners[h->currentCorner].start;
        // The stretch excludes its lower end and includes its upper one. Forward from 40 to 43
        // passes a start at 42 or 43; in reverse a car that stops exactly on 40 passes that start
        // only once it drops below it.
        if (lo < cornerStart && cornerStart <= hi) {
            const RECORD* r = record(frame, 0);
            h->hits[size_t(h->hitCount)] = {r->time, int32_t(p)};
            ++h->hitCount;
            h->currentCorner += h->direction;
            h->lastPoint = int32_t(p);
            // The same frame is tested against the next corner in the next step.
            h->nextFrame = frame;
            const bool cornersLeft = h->currentCorner >= 0 && h->currentCorner < h->cornerCount;
            return !cornersLeft;
        }
        s = p;
    }
    h->nextFrame = frameCount;
    return true;
}

void cGhostResource::endAnalysis(cAnalysisHandle* handle) { delete handle; }

// Later switches overwrite earlier ones here, while searchStartRaceTime and searchEndRaceTime stop
// at the first. With the flag on at 5 s, off at 20 s, on at 30 s and off at 60 s, this gives 30
// and 60, the other two 5 and 20. A flag already set in frame 0 is no switch, so start stays 0.
void cGhostResource::searchStartEndRaceTime(int32_t& start, int32_t& end) const
{
    start = 0;
    end = 0;
    if (!complete(*this))
        return;
    end = record(frameCount - 1, 0)->time;
    for (int32_t i = 1; i < frameCount; ++i) {
        const bool before = racing(*this, i - 1), now = racing(*this, i);
        if (!before && now)
            start = record(i, 0)->time;
        else if (before && !now)
            end = record(i, 0)->time;
    }
}

int32_t cGhostResource::searchFirstMoveTime() const
{
    if (!complete(*this) || frameCount < 2)
        return 0;
    // Distance is measured between neighbouring frames, not from the start, so a slower creep
    // never counts as a move.
    for (int32_t i = 1; i < frameCount; ++i) {
        const RECORD* a = record(i - 1, 0);
        const RECORD* b = record(i, 0);
        const double dx = double(b->pos[0]) - a->pos[0], dy = double(b->pos[1]) - a->pos[1], dz = double(b->pos[2]) - a->pos[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.01)
            return b->time;
    }
    return 0;
}

int32_t cGhostResource::searchStartRaceTime() const
{
    if (!complete(*this))
        return 0;
    for (int32_t i = 1; i < frameCount; ++i)
        if (!racing(*this, i - 1) && racing(*this, i))
            return record(i, 0)->time;
    return 0;
}

int32_t cGhostResource::searchEndRaceTime() const
{
    if (!complete(*this))
        return 0;
    for (int32_t i = 1; i < frameCount; ++i)
        if (racing(*this, i - 1) && !racing(*this, i))
            return record(i, 0)->time;
    return record(frameCount - 1, 0)->time;
}

// ---- The selector ----

cGhostSelector::~cGhostSelector() { terminate(); }

void cGhostSelector::initialize(cGhostResource* ghostResource, int32_t raceLengthMs, int32_t minimumSceneMs)
{
    cGhostResource::endAnalysis(handle);
    ghost = ghostResource;
    handle = nullptr;
    raceLength = raceLengthMs;
    minimumScene = minimumSceneMs;
    state = STATE_NOT_STARTED;
    sceneCount = 0;
    sceneTimes.clear();
}

int32_t cGhostSelector::analyze()
{
    switch (state) {
    case STATE_NOT_STARTED:
        if (ghost == nullptr || handle != nullptr) {
            state = STATE_NOTHING;
        } else {
            handle = ghost->beginAnalysis();
            state = STATE_ANALYSING;
        }
        return 0;
    case STATE_ANALYSING:
        // A null handle counts as finished and leads to no scenes. The ghost test covers
        // terminate() during the walk, which clears the ghost but keeps the state.
        if (ghost == nullptr || ghost->continueAnalysis(handle))
            state = STATE_ANALYSED;
        return 1;
    case STATE_ANALYSED:
        selectScene();
        cGhostResource::endAnalysis(handle);
        handle = nullptr;
        state = STATE_CHOSEN;
        return STATE_CHOSEN;
    default:
        return state;
    }
}

void cGhostSelector::selectScene()
{
    if (handle == nullptr)
        return;
    sceneTimes.clear();
    sceneCount = 0;
    if (raceLength <= 0 || minimumScene <= 0)
        return;
    // 90,000 ms with scenes of 10,000 ms gives 4 scenes.
    const int64_t count = int64_t(raceLength) / (2 * int64_t(minimumScene));
    std::vector<cGhostResource::cAnalysisHandle::HIT> valid;
    const int32_t found = std::min(handle->hitCount, int32_t(handle->hits.size()));
    // Zero marks an unused entry, so a passing at path point 0 is dropped too.
    for (int32_t k = 0; k < found; ++k)
        if (handle->hits[size_t(k)].time > 0 && handle->hits[size_t(k)].point > 0)
            valid.push_back(handle->hits[size_t(k)]);
    // Scene times are passing times taken in order, so they cannot rise strictly with more
    // scenes than passings.
    if (valid.empty() || count < 1 || (count >= 2 && count > int64_t(valid.size())))
        return;
    const int64_t first = valid.front().time, last = valid.back().time;
    const int64_t c = (last - first) / count, half = c / 2, quarter = c / 4;
    std::vector<int32_t> times(size_t(count), 0);
    const size_t lastValid = valid.size() - 1;
    size_t cursor = 0;
    for (int64_t l = 0; l < count; ++l) {
        // The window is the middle half of the scene's share. With passings from 10,000 to 90,000
        // and 4 scenes, c is 20,000 and the first window runs from 15,000 to 25,000.
        const int64_t e = first + l * c + half - quarter, f = e + half;
        while (cursor < lastValid && valid[cursor].time < e)
            ++cursor;
        size_t m = 0;
        while (cursor + m <= lastValid && valid[cursor + m].time <= f)
            ++m;
        // With no passing in the window, the next later one is taken, or the last of all.
        size_t pick = cursor;
        if (m > 1)
            pick = cursor + (_sRandom::getRandMT_U32() & 0x7FFF) % m;
        times[size_t(l)] = clampTime(int64_t(valid[pick].time) - minimumScene / 2);
    }
    // Neighbouring scenes can pick the same passing, because the cursor does not move beyond a
    // pick. One such pair discards the whole set.
    for (size_t l = 1; l < times.size(); ++l)
        if (times[l] <= times[l - 1])
            return;
    sceneTimes = std::move(times);
    sceneCount = int32_t(count);
}

int32_t cGhostSelector::hookRaceTime(int32_t raceTime)
{
    // lastJump starts far below zero, so the first call normally jumps at once. After a jump to
    // 13,000 with a 10,000 ms minimum, the next one comes when the clock exceeds 23,000.
    if (!sceneTimes.empty() && nextScene >= 0 && nextScene < sceneCount
        && int64_t(raceTime) - lastJump > minimumScene) {
        raceTime = sceneTimes[size_t(nextScene)];
        lastJump = raceTime;
        ++nextScene;
    }
    return raceTime;
}

bool cGhostSelector::isEndRaceTime(int32_t raceTime) const
{
    if (!sceneTimes.empty())
        return int64_t(raceTime) >= int64_t(sceneTimes.back()) + minimumScene;
    return raceTime >= raceLength;
}

void cGhostSelector::terminate()
{
    cGhostResource::endAnalysis(handle);
    handle = nullptr;
    ghost = nullptr;
    sceneTimes.clear();
    sceneCount = 0;
}
