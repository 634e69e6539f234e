#pragma once
// Helpers of the race view tests: car states posed by hand or along a path, a race in the game
// session over a course of the test's own database (with the participants' hooks quiet, so the
// scripted cars need no controller or model), and the camera courses of tools/coursegen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "tests/course/CourseRecords.h"
#include "tools/coursegen/CourseGen.h"

namespace viewtest {

using _sSerial::_sVector3d;

// The car at p heading yaw (forward (sin yaw, 0, cos yaw)), with pitch and roll; its matrices
// derived as the race derives them.
inline void pose(cCarState& state, const _sVector3d& p, float yaw, float pitch = 0.0f,
                 float roll = 0.0f)
{
    state.position = p;
    state.yaw = yaw;
    state.pitch = pitch;
    state.roll = roll;
    state.updateMatrix();
}

// The car on a path at a fractional position, heading along it in the given direction.
inline void poseOnPath(cCarState& state, const cPathUtil& path, float position, int direction)
{
    const _sVector3d p = path.getPointEx(position);
    const _sVector3d q = path.getPointEx(position + float(direction) * 0.5f);
    pose(state, p, std::atan2(q.x - p.x, q.z - p.z));
}

// A race of the game session on a course record of the test's own, its participants scripted:
// the race's participant hooks are quiet while it lives, so adding them runs nothing of theirs,
// and the test moves their car states.
class RaceRig
{
public:
    struct Options
    {
        std::string section = "Wenrozaka";
        uint32_t direction = 0; // 0 forward, 1 reverse
        bool laps = true;       // a lap course of three laps, else point to point
        int cars = 2;
        bool sidePaths = true;
        bool corners = true;
    };

    explicit RaceRig(const Options& options) : _options(options)
    {
        _savedHooks = g_raceActorHooks;
        g_raceActorHooks = {};
        _previousSession = cGameSession::_pInstance;
        cGameSession::_pInstance = &session;

        const coursegen::CameraCourse generated = coursegen::cameraCourse(options.section);
        std::vector<PATH_VERTEX> centre;
        for (const PATH_POINT& p : generated.centre)
            centre.push_back(path_files::vertex(p.x, p.y, p.z));
        const int n = int(centre.size());
        const std::vector<float> checkpoints =
            options.laps ? std::vector<float>{float(n - 4), 4.0f}
                         : std::vector<float>{20.5f, float(n / 2) + 0.5f, float(n - 20) + 0.5f};
        const int32_t index = db.add(options.section.c_str(), centre, checkpoints,
                                     options.laps ? 3 : 0);
        cCourseData& record = db.at(index);
        for (const coursegen::NamedBytes& file : coursegen::cameraCourseFiles(generated)) {
            if (file.name == "side_l.pth" && options.sidePaths)
                course_records::setName(record.sidePathL, db.writeBytes(file.bytes, "side_l"));
            if (file.name == "side_r.pth" && options.sidePaths)
                course_records::setName(record.sidePathR, db.writeBytes(file.bytes, "side_r"));
            if (file.name == "corner.seg" && options.corners)
                course_records::setName(record.cornerSegment, db.writeBytes(file.bytes, "corner"));
        }
        race = std::make_unique<cRace>(1);
        race->init(nullptr);
        race->createCourse(course_records::code(index, options.direction), false);
        for (int i = 0; i < options.cars; ++i) {
            actors[i] = new cActor(nullptr, nullptr);
            actors[i]->currentCarState = &actors[i]->carState;
            race->addActor(i, actors[i]);
        }
        session.setRace(race.get());
    }
    ~RaceRig()
    {
        session.setRace(nullptr);
        race.reset();
        for (cActor*& actor : actors) {
            delete actor;
            actor = nullptr;
        }
        cGameSession::_pInstance = _previousSession;
        g_raceActorHooks = _savedHooks;
    }
    RaceRig(const RaceRig&) = delete;
    RaceRig& operator=(const RaceRig&) = delete;

    cCourse& course() { return *race->getCourse(); }
    const cPathUtil& centre() { return *course().getCenterPath(); }
    int direction() const { return _options.direction == 0 ? 1 : -1; }
    cCarState& state(int i) { return actors[i]->carState; }
    // Car i on the centre path at a fractional position, heading the way of the race.
    void place(int i, float position) { poseOnPath(state(i), centre(), position, direction()); }

    course_records::TestCourseDB db;
    cGameSession session;
    std::unique_ptr<cRace> race;
    cActor* actors[2] = {nullptr, nullptr};

private:
    Options _options;
    sRaceActorHooks _savedHooks = {};
    cGameSession* _previousSession = nullptr;
};

} // namespace viewtest
