// One frame of the main camera channel on scene manager 12 as a race's replay runs it: the chase
// camera current and blending toward the on-board camera (both following a car), the replay
// director in a corner shot filming two cars on coursegen's 2,500-point camera course, and the
// channel's default camera; against building the same number of look-at matrices directly, in
// plain float code. Both sides alternate within each iteration; the counters are medians of the
// per-iteration times: ours_us, reference_us, ratio (ours / the reference's; the aim is within
// 3x) and frame_share (ours over a 60 Hz frame; the aim is under 0.5%). The director's search of
// the centre path for both cars (half the path around each car's last position, as the shots
// need it every frame) is part of ours; argument 0 runs the frame without the director.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/base/cTimer.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "car/cActor.h"
#include "core/nuvoset/HostFile.h"
#include "course/cCourse.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "race/view/cSuperPlayCamera.h"
#include "tools/coursegen/CourseGen.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// The look-at rule in plain float code: Z = normalize(eye - at), X = normalize(up x Z),
// Y = Z x X, rows (A, -A . eye).
void plainLookAt(float out[3][4], const float eye[3], const float at[3])
{
    float z[3] = {eye[0] - at[0], eye[1] - at[1], eye[2] - at[2]};
    float l = 1.0f / std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (float& v : z)
        v *= l;
    float x[3] = {z[2], 0.0f, -z[0]}; // (0, 1, 0) x Z
    l = 1.0f / std::sqrt(x[0] * x[0] + x[2] * x[2]);
    x[0] *= l;
    x[2] *= l;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                        z[0] * x[1] - z[1] * x[0]};
    const float* rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = rows[r][c];
        out[r][3] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    return nuvo::HostFile::replace(path.c_str(), bytes.data(), bytes.size(), false)
           == nuvo::HostFile::RESULT_OK;
}

void BM_MainChannelFrameVsPlainLookAts(benchmark::State& state)
{
    benchstats::BenchFolder folder("race_camera_bench");
    const coursegen::CameraCourse generated = coursegen::cameraCourse("Wenrozaka");
    cCourseData record;
    std::snprintf(record.sectionName, sizeof record.sectionName, "Wenrozaka");
    char* names[4] = {record.centerPath, record.sidePathL, record.sidePathR, record.cornerSegment};
    int k = 0;
    for (const coursegen::NamedBytes& file : coursegen::cameraCourseFiles(generated)) {
        const std::string path = folder.path() + "/" + file.name;
        if (folder.path().empty() || !writeFile(path, file.bytes)) {
            state.SkipWithError("the camera course could not be written");
            return;
        }
        std::snprintf(names[k++], 128, "%s", path.c_str());
    }
    std::snprintf(record.recordPath, sizeof record.recordPath, "%s", record.centerPath);
    record.courseType = cCourseData::kCOURSE_TYPE_LAPS;
    record.lapCount = 3;
    record.checkpointCount = 2;
    record.checkpoints[0] = 2496.0f;
    record.checkpoints[1] = 4.0f;
    cCourseDB db;
    db.records.push_back(record);
    db.count = 1;
    cCourseDB::_pInstance = &db;

    cTimer pool;
    cTimer::_pInstance = &pool;
    _sSceneManager manager;
    _sCamera engineCamera;
    if (!manager.initialize(12)) {
        state.SkipWithError("scene manager 12 is taken");
        return;
    }
    manager.attachCamera(&engineCamera);

    g_raceActorHooks = {};
    cGameSession session;
    cGameSession::_pInstance = &session;
    cRace race(1);
    race.init(nullptr);
    race.createCourse(0, false);
    cActor first(nullptr, nullptr), second(nullptr, nullptr);
    first.currentCarState = &first.carState;
    second.currentCarState = &second.carState;
    race.addActor(0, &first);
    race.addActor(1, &second);
    race.setState(cRace::RACE_STATE_RACE);
    session.setRace(&race);
    const cPathUtil& centre = *race.getCourse()->getCenterPath();
    auto place = [&](cCarState& car, float at) {
        const _sVector3d p = centre.getPointEx(at), q = centre.getPointEx(at + 0.5f);
        car.position = p;
        car.yaw = std::atan2(q.x - p.x, q.z - p.z);
        car.pitch = car.roll = 0.0f;
        car.updateMatrix();
    };

    cCameraChannel channel(12, 4.0f / 3.0f);
    channel.initialize();
    auto* chase = new cBackViewCamera;
    chase->target = &first.currentCarState;
    auto* onboard = new cOnboardCamera;
    onboard->target = &first.currentCarState;
    // Argument 0: the director is left out, to show the channel and race cameras alone.
    const bool withDirector = state.range(0) != 0;
    auto* director = new cSuperPlayCamera;
    director->initialize(race.getCourse(), &first, &second);
    const long chaseSlot = channel.add(chase);
    const long onboardSlot = channel.add(onboard);
    if (withDirector)
        channel.add(director);
    channel.setCurrent(chaseSlot);
    // A corner ahead of the first car, the shot on it: the inner fixed camera.
    float position = 285.0f;
    place(first.carState, position);
    place(second.carState, position - 4.0f);
    for (int f = 0; f < 4; ++f) {
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16);
        channel.update(false);
    }
    director->newShotRequest = true;
    channel.update(false);
    // A blend that runs for the whole benchmark.
    channel.interpolate(onboardSlot, 1000000000L);
    const int lookAts = withDirector ? 5 : 4; // default, chase, on-board, director, blend

    // The cars rock back and forth before the corner, so that the shot stays on it.
    int frame = 0;
    float matrices[5][3][4];
    float eye[5][3], at[5][3];
    double sink = 0;
    // The cars are posed outside the timed parts: that is the cars' work, not the cameras'.
    std::vector<double> ourTimes, referenceTimes;
    for (auto _ : state) {
        position = 285.0f + 0.5f * std::sin(0.05f * float(++frame));
        place(first.carState, position);
        place(second.carState, position - 4.0f);
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16);
        const auto t0 = benchstats::Clock::now();
        channel.update(false);
        sink += engineCamera.mView.m[0][3];
        const auto t1 = benchstats::Clock::now();
        for (int i = 0; i < lookAts; ++i) {
            eye[i][0] = position + float(i);
            eye[i][1] = 2.0f;
            eye[i][2] = 5.0f - float(i);
            at[i][0] = position;
            at[i][1] = 0.5f;
            at[i][2] = float(i);
            plainLookAt(matrices[i], eye[i], at[i]);
            sink += matrices[i][0][3];
        }
        const auto t2 = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(t0, t1));
        referenceTimes.push_back(benchstats::secondsBetween(t1, t2));
    }
    const benchstats::PairedSeconds t{benchstats::median(std::move(ourTimes)),
                                      benchstats::median(std::move(referenceTimes))};
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(matrices);
    if ((withDirector && director->currentMode < cSuperPlayCamera::MODE_CORNER_FIX_IN)
        || !channel.isInterpolating())
        state.SkipWithError("the director left its corner shot or the blend ended");
    state.counters["ours_us"] = t.ours * 1e6;
    state.counters["reference_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0;
    state.counters["frame_share_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    state.counters["mode"] = director->currentMode;

    if (!withDirector)
        delete director;
    session.setRace(nullptr);
    cGameSession::_pInstance = nullptr;
    manager.attachCamera(nullptr);
    manager.terminate();
    cTimer::_pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
}

} // namespace

BENCHMARK(BM_MainChannelFrameVsPlainLookAts)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
