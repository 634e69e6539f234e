// Fuzz target: the replay-camera director fed its outside input, corner records and side camera
// paths as their files, and a stream of the two cars' poses (NaN and huge values included),
// through its update and through each of its eleven shots, without GL; then the multi-view and
// around-car cameras on the same poses. Checked: the sanitizers find no read outside a table or
// path, the current mode is one of the eleven, and a view the director builds is finite.
//
// Input: byte 0 flags (bit 0 reverse, bit 1 a second car, bits 2-3 the course name: Wenrozaka,
// BorunLake, Tervo, or one the table lacks; bit 4 a lap course), then three blocks each led by a
// little-endian uint16 length (the corner file, side camera path A, side camera path B), then
// frames of 36 bytes: the race state, a request byte (bit 0 new shot, bit 1 skip, bit 2 swap),
// two bytes not read, and x, y, z, heading of each car as little-endian floats.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/base/cTimer.h"
#include "car/cActor.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/cCourse.h"
#include "fuzz/FuzzSupport.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/view/cAroundCarCamera.h"
#include "race/view/cLiveCamera.h"
#include "race/view/cMultiViewCamera.h"

namespace {

constexpr int kPOINTS = 300;
constexpr size_t kMAX_BLOCK = 8192;
constexpr size_t kFRAME_BYTES = 36;
constexpr size_t kMAX_FRAMES = 400;
const char* const kNAMES[4] = {"Wenrozaka", "BorunLake", "Tervo", "Elsewhere"};

using fuzzsupport::check;

bool finite(const _sSerial::_sMatrix34& m)
{
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f))
                return false;
    return true;
}

std::string tempFile(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/replay_director_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    return path;
}

// A ring course of kPOINTS centre points in a database of its own, once per process.
struct World
{
    cCourseDB db;
    std::string centre;
    cCourse courses[2][2]; // [lap course][reverse]
    cGameSession session;
    cRace race{1};
    cActor* actors[2];

    World()
    {
        std::string file(32 + kPOINTS * 16, '\0');
        std::memcpy(&file[0], "Path", 4);
        file[4] = 'P';
        nuvo::storeLE<uint32_t>(&file[8], uint32_t(kPOINTS * 16));
        nuvo::storeLE<uint32_t>(&file[12], uint32_t(kPOINTS));
        const double radius = 2.0 * kPOINTS / 6.283185307179586;
        for (int i = 0; i < kPOINTS; ++i) {
            const double a = 6.283185307179586 * i / kPOINTS;
            const float v[4] = {float(radius * std::cos(a)), 0.0f, float(radius * std::sin(a)), 0};
            for (int k = 0; k < 4; ++k) {
                uint32_t bits;
                std::memcpy(&bits, &v[k], 4);
                nuvo::storeLE<uint32_t>(&file[32 + size_t(i) * 16 + size_t(k) * 4], bits);
            }
        }
        centre = tempFile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        for (int laps = 0; laps < 2; ++laps) {
            cCourseData record;
            record.number = laps;
            std::snprintf(record.sectionName, sizeof record.sectionName, "%s", kNAMES[0]);
            std::snprintf(record.centerPath, sizeof record.centerPath, "%s", centre.c_str());
            record.courseType = laps ? cCourseData::kCOURSE_TYPE_LAPS : 0;
            record.lapCount = laps ? 2 : 0;
            record.checkpointCount = 2;
            record.checkpoints[0] = laps ? float(kPOINTS - 4) : 10.5f;
            record.checkpoints[1] = laps ? 4.0f : float(kPOINTS - 10) + 0.5f;
            db.records.push_back(record);
        }
        db.count = 2;
        cCourseDB::_pInstance = &db;
        for (int laps = 0; laps < 2; ++laps)
            for (int reverse = 0; reverse < 2; ++reverse)
                courses[laps][reverse].create((unsigned long)(uint32_t(laps) | uint32_t(reverse) << 28),
                                              false);
        g_raceActorHooks = {};
        cGameSession::_pInstance = &session;
        session.setRace(&race);
        for (cActor*& actor : actors) {
            actor = new cActor(nullptr, nullptr);
            actor->currentCarState = &actor->carState;
        }
        race.addActor(0, actors[0]);
        race.addActor(1, actors[1]);
        static cTimer pool;
        cTimer::_pInstance = &pool;
    }
    // The centre path's file goes with the process; each run made one.
    ~World()
    {
        if (!centre.empty())
            std::remove(centre.c_str());
    }
};

World& world()
{
    static World w;
    return w;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool block(const uint8_t** out, size_t* length)
    {
        if (size - at < 2)
            return false;
        size_t n = nuvo::loadLE<uint16_t>(data + at);
        at += 2;
        n = std::min(n, std::min(size - at, kMAX_BLOCK));
        *out = data + at;
        *length = n;
        at += n;
        return true;
    }
    float f32(const uint8_t* p) const
    {
        float v;
        const uint32_t bits = nuvo::loadLE<uint32_t>(p);
        std::memcpy(&v, &bits, 4);
        return v;
    }
};

void poseCar(cCarState& state, float x, float y, float z, float yaw)
{
    state.position = {x, y, z};
    state.yaw = yaw;
    state.pitch = state.roll = 0.0f;
    state.updateMatrix();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    World& w = world();
    Reader in{data, size, 1};
    const uint8_t flags = data[0];
    const int reverse = flags & 1;
    const int laps = (flags >> 4) & 1;
    const bool two = (flags & 2) != 0;

    const uint8_t* blocks[3] = {nullptr, nullptr, nullptr};
    size_t lengths[3] = {0, 0, 0};
    std::string files[3];
    for (int b = 0; b < 3; ++b) {
        if (!in.block(&blocks[b], &lengths[b]))
            break;
        files[b] = tempFile(blocks[b], lengths[b]);
    }
    cCourseData& record = w.db.records[size_t(laps)];
    std::snprintf(record.sectionName, sizeof record.sectionName, "%s", kNAMES[(flags >> 2) & 3]);
    std::snprintf(record.cornerSegment, sizeof record.cornerSegment, "%s", files[0].c_str());
    std::snprintf(record.sidePathL, sizeof record.sidePathL, "%s", files[1].c_str());
    std::snprintf(record.sidePathR, sizeof record.sidePathR, "%s", files[2].c_str());

    cCourse& course = w.courses[laps][reverse];
    poseCar(w.actors[0]->carState, 0.0f, 0.0f, 95.0f, 0.0f);
    poseCar(w.actors[1]->carState, 0.0f, 0.0f, 95.0f, 0.0f);
    cLiveCamera director;
    director.initialize(&course, w.actors[0], two ? w.actors[1] : nullptr);
    for (const std::string& f : files)
        if (!f.empty())
            std::remove(f.c_str());
    check(director.cornerTable.count >= 0);
    for (int32_t i = 0; i < director.cornerTable.count; ++i) {
        const cCornerSegment::CORNER& c = director.cornerTable.corners[i];
        check(c.start >= 0 && c.start <= c.apex && c.apex <= c.end && c.end < kPOINTS);
        check(c.side == 0 || c.side == 1);
    }

    cMultiViewCamera multi;
    multi.course = &course;
    multi.carState = &w.actors[0]->carState;
    cAroundCarCamera around;

    size_t frames = 0;
    for (; size - in.at >= kFRAME_BYTES && frames < kMAX_FRAMES; in.at += kFRAME_BYTES, ++frames) {
        const uint8_t* f = data + in.at;
        w.race.setState(cRace::RACE_STATE(f[0] % 8));
        director.newShotRequest = (f[1] & 1) != 0;
        director.swapRequest = (f[1] & 4) != 0;
        for (int car = 0; car < 2; ++car) {
            const uint8_t* p = f + 4 + 16 * car;
            poseCar(w.actors[car]->carState, in.f32(p), in.f32(p + 4), in.f32(p + 8),
                    in.f32(p + 12));
        }
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16);
        director.update((f[1] & 2) != 0);
        check(director.currentMode >= 0 && director.currentMode < cSuperPlayCamera::kMODES);
        // Every shot on the same poses, the corner and its paths as the director has them.
        cSuperPlayCamera::cMode* mode = director.modes[frames % cSuperPlayCamera::kMODES];
        mode->init();
        mode->update();
        mode->term();
        multi.mode = int32_t(f[2] % 9);
        multi.update((f[1] & 2) != 0);
        around.heldButtons = f[3] & 0xF;
        around.pressedButtons = f[3] & 0x10;
        around.update(false);
        if (std::isfinite(director.position.x) && std::isfinite(director.interest.x)
            && std::isfinite(director.roll))
            check(finite(director.view));
    }
    return 0;
}
