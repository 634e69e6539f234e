// A whole time-attack race of the physics car through the race frame, headless: the generated
// circuit (tools/gamedbgen, tools/coursegen) with its guide paths, the scripted driver on the
// simulated I/O board, the stepped 60 Hz frame clock; from the ready through the countdown and
// the laps to the goal. Run twice in one process the traces are equal bit for bit and equal to
// the short golden trace kept beside this file; the race's ghost, saved to a file and loaded,
// replays in a ghost-replay race at the recorded positions.
#include "tests/race/frame/RaceHarness.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/base/cTimer.h"
#include "car/cGhostCar.h"
#include "car/cGhostResource.h"
#include "car/cTolvaCar.h"
#include "course/cCourse.h"
#include "race/RaceFrame.h"
#include "tests/car/CarHarness.h"

namespace whole_race_test {

using car_harness::Data;

// One frame of the race, after its passes.
struct Row
{
    int32_t raceTime;
    int32_t state;
    int32_t condition;
    int32_t lap;
    int32_t checkpoint;
    float position[3];
    float angles[3]; // pitch, yaw, roll
    float speed;
    float pathPosition;
    float raceRatio;
    int32_t timeLeft;
    int32_t gear;
    float revs;
};

// What one race gave.
struct RaceRun
{
    std::vector<Row> rows;
    int32_t readyFrame = -1; // the frame whose tick readied the race
    int32_t goFrame = -1;    // the first frame in state 4
    int32_t goalFrame = -1;  // the first frame in state 5
    int32_t endTime = 0;
    int32_t abortReason = -1;
    int32_t laps = 0;
    int32_t checkpoints = 0;
    int32_t daySong = -1;
    std::vector<uint32_t> sections;
    std::vector<std::pair<long, long>> hudSections; // (section, ms) as the HUD got them
    std::vector<std::string> cues;
    std::vector<RECORD> ghost; // the recording's records, closed at the exit
    int32_t ghostFrames = 0;
    std::string ghostFile;
    bool saved = false;
};

constexpr int32_t kFRAME_LIMIT = 20000;
// The first tick (the ready) at race time -3100: the mirror's warm-up takes the next two, and
// the countdown's three seconds follow.
constexpr int32_t kREADY_TIME = -3100;
constexpr uint32_t kCLOCK_BASE = 100000;

// The application's ghost and replay source for one race, put back at its end.
struct AppGhost
{
    cGhostResource* saved = cGhostResource::pApplication;
    int32_t savedSource = g_raceReplaySource;
    explicit AppGhost(cGhostResource* ghost, int32_t source = 0)
    {
        cGhostResource::pApplication = ghost;
        g_raceReplaySource = source;
    }
    ~AppGhost()
    {
        cGhostResource::pApplication = saved;
        g_raceReplaySource = savedSource;
    }
    AppGhost(const AppGhost&) = delete;
    AppGhost& operator=(const AppGhost&) = delete;
};

// The session, the race frame and the HUD for one race.
class Stage
{
public:
    explicit Stage(int32_t mode)
    {
        installRaceFrame();
        _previous = cGameSession::_pInstance;
        cGameSession::_pInstance = &session;
        session.setMode(cGameSession::SESSION_MODE(mode));
        _hudSaved = g_raceHudHooks;
        s_hud = &hud;
        g_raceHudHooks.pGetGamePack = [] { return static_cast<iRaceHud*>(s_hud); };
        _gameDB = cGameDB::_pInstance;
        cGameDB::_pInstance = nullptr; // the limit is the bonus alone
    }
    ~Stage()
    {
        session.destroyRace();
        g_raceHudHooks = _hudSaved;
        s_hud = nullptr;
        cGameDB::_pInstance = _gameDB;
        cGameSession::_pInstance = _previous;
        uninstallRaceFrame();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The session's race on the circuit with one participant driven by program.
    cRace* makeRace(cCarProgram* program)
    {
        const unsigned long code = (unsigned long)uint32_t(Data::courseIndex(car_harness::kCIRCUIT));
        cTimer::advanceFrame(clock);
        if (!session.createRace(long(code), session.getMode(), cGameSession::GAME_OPTION_NONE, nullptr))
            return nullptr;
        race = session.getRace();
        race->createCourse(code, false);
        actor = new cActor(&driver, program);
        race->addActor(0, actor);
        race->initCarProgram();
        race->createCourseCore();
        race->raceReady();
        race->setTimeLimitBonus(600000);
        return race;
    }
    // State 2, the race time at kREADY_TIME on the next tick.
    void ready()
    {
        race->setState(cRace::RACE_STATE_READY);
        const int32_t next = int32_t(nextClock());
        race->setClock(int32_t(clock), next - int32_t(clock) - kREADY_TIME);
    }
    // 60 Hz on whole milliseconds: 16 or 17 ms, 1000 every 60 frames.
    uint32_t nextClock() const { return kCLOCK_BASE + uint32_t((uint64_t(frames + 1) * 1000u) / 60u); }
    // One frame as the sequence manager runs the race: the clock, the cabinet's input, the passes.
    void frame(const car_harness::Controls& controls)
    {
        clock = nextClock();
        ++frames;
        cTimer::advanceFrame(clock);
        inputs.set(controls.gas, controls.brake, controls.steer);
        inputs.poll(clock);
        race->tick();
        race->update();
        race->draw();
        race->drawVelo2D();
    }
    Row row() const
    {
        const cCarState& s = *actor->currentCarState;
        const cCourseProgress& p = *race->getProgress(0);
        Row r = {};
        r.raceTime = race->getRaceTime();
        r.state = int32_t(race->getState());
        r.condition = actor->condition;
        r.lap = p.nLap;
        r.checkpoint = p.nCheckpoint;
        r.position[0] = s.position.x;
        r.position[1] = s.position.y;
        r.position[2] = s.position.z;
        r.angles[0] = s.pitch;
        r.angles[1] = s.yaw;
        r.angles[2] = s.roll;
        r.speed = s.speed;
        r.pathPosition = actor->pathPosition;
        r.raceRatio = p.fRaceRatio;
        r.timeLeft = race->timeLimit().timeLeft;
        if (actor->carProgram != nullptr && actor->carProgram->kind == cCarProgram::KIND_TOLVA) {
            const sCarPhysics& physics = static_cast<const cTolvaCar*>(actor->carProgram)->physics();
            r.gear = physics.gear;
            r.revs = physics.revs;
        }
        return r;
    }

    car_harness::Inputs inputs;
    cGameSession session;
    race_harness::Hud hud;
    car_harness::TestCharacter driver{car_harness::kTEST_CAR};
    cRace* race = nullptr;
    cActor* actor = nullptr; // owned by the race
    uint32_t clock = kCLOCK_BASE;
    uint32_t frames = 0;
    static inline race_harness::Hud* s_hud = nullptr;

private:
    cGameSession* _previous = nullptr;
    cGameDB* _gameDB = nullptr;
    sRaceHudHooks _hudSaved;
};

class WholeRace : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    // The databases and the folder go: the other suites of this program keep their own.
    static void TearDownTestSuite() { Data::tearDown(); }

    // A time-attack race of the physics car from the ready to the goal, its ghost closed at the
    // exit and saved as file.
    static RaceRun race(const std::string& file)
    {
        RaceRun run;
        race_harness::Sound sound;
        cGhostResource ghost;
        AppGhost app(&ghost);
        Stage stage(cGameSession::SESSION_MODE_TIME_ATTACK);
        cRace* race = stage.makeRace(new cTolvaCar(CAR_DRIVE_PLAYER, nullptr));
        if (race == nullptr)
            return run;
        car_harness::ScriptedDriver driver;
        const cTolvaCar& car = *static_cast<const cTolvaCar*>(stage.actor->carProgram);
        // A second standing before the ready.
        for (int i = 0; i < 60; ++i)
            stage.frame({});
        stage.ready();
        for (int32_t f = 0; f < kFRAME_LIMIT; ++f) {
            const int32_t before = int32_t(race->getState());
            stage.frame(driver.drive(car, *stage.actor->currentCarState));
            run.rows.push_back(stage.row());
            const int32_t now = run.rows.back().state;
            if (before == cRace::RACE_STATE_READY)
                run.readyFrame = f;
            if (now == cRace::RACE_STATE_RACE && run.goFrame < 0)
                run.goFrame = f;
            if (now >= cRace::RACE_STATE_GOAL) {
                run.goalFrame = f;
                break;
            }
        }
        run.endTime = race->getEndTime();
        run.abortReason = int32_t(race->getAbortReason());
        if (const cCourseData* data = race->getCourse()->getCourseData()) {
            run.laps = data->lapCount;
            run.checkpoints = data->checkpointCount;
            run.daySong = data->songForDay;
        }
        for (uint32_t t : race->getActorRecord(0)->sectionTime)
            run.sections.push_back(t);
        run.hudSections = stage.hud.passedSections;
        run.cues = sound.cues();
        race->exit();
        run.ghostFrames = ghost.frameCount;
        for (int32_t f = 0; f < ghost.frameCount; ++f)
            if (const RECORD* r = ghost.record(f, 0))
                run.ghost.push_back(*r);
        run.ghostFile = file;
        run.saved = ghost.save(file.c_str(), uint32_t(race->getCourse()->getCourseCode()), stage.actor, nullptr, nullptr);
        return run;
    }

    // The ghost file replayed in a ghost-replay race on the same clock: the rows of the ghost car.
    static std::vector<Row> replay(const std::string& file, int32_t frames, bool* loaded)
    {
        std::vector<Row> rows;
        cGhostResource ghost;
        *loaded = ghost.load(file.c_str());
        if (!*loaded)
            return rows;
        // Source 2: the race keeps the ghost the application holds.
        AppGhost app(&ghost, 2);
        Stage stage(cGameSession::SESSION_MODE_GHOST_REPLAY);
        cRace* race = stage.makeRace(new cGhostCar(&ghost, 0));
        if (race == nullptr)
            return rows;
        for (int i = 0; i < 60; ++i)
            stage.frame({});
        stage.ready();
        for (int32_t f = 0; f < frames; ++f) {
            stage.frame({});
            rows.push_back(stage.row());
        }
        race->exit();
        return rows;
    }
};

std::string hexOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char text[12];
    std::snprintf(text, sizeof text, "%08x", unsigned(bits));
    return text;
}

std::string rowText(const Row& r)
{
    std::ostringstream out;
    out << r.raceTime << ' ' << r.state << ' ' << r.condition << ' ' << r.lap << ' ' << r.checkpoint << ' '
        << r.gear << ' ' << r.timeLeft;
    for (float v : {r.position[0], r.position[1], r.position[2], r.angles[0], r.angles[1], r.angles[2],
                    r.speed, r.pathPosition, r.raceRatio, r.revs})
        out << ' ' << hexOf(v);
    return out.str();
}

// The whole trace as text, one line a frame.
std::string traceText(const RaceRun& run)
{
    std::string out;
    for (const Row& r : run.rows)
        out += rowText(r) + "\n";
    return out;
}

// The short golden trace: the events, then every 30th frame.
std::string goldenText(const RaceRun& run)
{
    std::ostringstream out;
    out << "ready " << run.readyFrame << " go " << run.goFrame << " goal " << run.goalFrame << " end "
        << run.endTime << " frames " << run.ghostFrames << "\n";
    out << "sections";
    for (uint32_t t : run.sections)
        out << ' ' << t;
    out << "\n";
    for (size_t f = 0; f < run.rows.size(); f += 30)
        out << f << ' ' << rowText(run.rows[f]) << "\n";
    out << run.rows.size() - 1 << ' ' << rowText(run.rows.back()) << "\n";
    return out.str();
}

std::string goldenPath()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/') + 1) + "data/whole_race.trace";
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(WholeRace, CountdownLapsAndGoalTwiceAlikeAndTheGhostReplaysAtTheRecordedPositions)
{
    const std::filesystem::path dir = std::filesystem::path(Data::folder()) / "whole_race";
    std::filesystem::create_directories(dir);
    const RaceRun first = race((dir / "first.gst").string());
    ASSERT_GT(first.goalFrame, 0) << "no goal in " << kFRAME_LIMIT << " frames; at "
                                  << (first.rows.empty() ? std::string("nothing") : rowText(first.rows.back()));

    // The ready in the first tick; the countdown's three seconds at 1000/60 ms a frame: the go in
    // the first frame at race time 0 or more, standing until then, racing from it.
    EXPECT_EQ(first.readyFrame, 0);
    ASSERT_GT(first.goFrame, 0);
    EXPECT_EQ(first.rows[size_t(first.readyFrame)].state, cRace::RACE_STATE_START_WAIT);
    EXPECT_EQ(first.rows[size_t(first.readyFrame)].raceTime, kREADY_TIME);
    EXPECT_GE(first.rows[size_t(first.goFrame)].raceTime, 0);
    EXPECT_LT(first.rows[size_t(first.goFrame - 1)].raceTime, 0);
    EXPECT_LT(first.rows[size_t(first.goFrame)].raceTime, 17);
    for (int32_t f = 0; f < first.goFrame; ++f)
        ASSERT_EQ(first.rows[size_t(f)].condition, cActor::ACTOR_CONDITION_STANDING) << "frame " << f;
    EXPECT_EQ(first.rows[size_t(first.goFrame)].condition, cActor::ACTOR_CONDITION_RACE);
    const std::vector<std::string> start(first.cues.begin(), first.cues.begin() + std::min<size_t>(5, first.cues.size()));
    ASSERT_GE(first.daySong, 0);
    EXPECT_EQ(start, (std::vector<std::string>{"SE:START_SIGNAL_3_2_1", "SE:START_SIGNAL_3_2_1", "SE:START_SIGNAL_3_2_1",
                                               "SE:START_SIGNAL_GO", raceSongCue(first.daySong)}))
        << "the three digits, the go and the course's day song";
    // The time limit is the bonus alone (no time table), counting down from the go.
    EXPECT_EQ(first.rows[size_t(first.goFrame - 1)].timeLeft, 600000);

    // The laps: the lap count climbs one at a time to the course's laps, the last in the goal's
    // tick; the check works on the progress the frame before left, so the crossing time lies
    // between the race times of the two frames before the goal's.
    ASSERT_EQ(first.laps, 2) << "the small set's circuit";
    int32_t lap = 0;
    for (size_t f = 0; f <= size_t(first.goalFrame); ++f) {
        ASSERT_TRUE(first.rows[f].lap == lap || first.rows[f].lap == lap + 1) << "frame " << f;
        lap = first.rows[f].lap;
    }
    EXPECT_EQ(lap, first.laps);
    EXPECT_LT(first.rows[size_t(first.goalFrame - 1)].lap, first.laps);
    EXPECT_EQ(first.rows[size_t(first.goalFrame - 1)].state, cRace::RACE_STATE_RACE);
    const Row& goal = first.rows[size_t(first.goalFrame)];
    EXPECT_EQ(goal.state, cRace::RACE_STATE_GOAL);
    EXPECT_EQ(goal.condition, cActor::ACTOR_CONDITION_GOAL);
    EXPECT_EQ(first.abortReason, cRace::ABORT_REASON_GOAL);
    EXPECT_GE(first.endTime, first.rows[size_t(first.goalFrame - 2)].raceTime);
    EXPECT_LE(first.endTime, first.rows[size_t(first.goalFrame - 1)].raceTime);
    // The limit counts down by the race time from the go's frame on (no time table: no
    // extensions).
    EXPECT_EQ(first.rows[size_t(first.goalFrame - 1)].timeLeft,
              600000 - (first.rows[size_t(first.goalFrame - 1)].raceTime - first.rows[size_t(first.goFrame)].raceTime));
    // (checkpoints - 1) sections a lap, timed from the go, which add up to the end time; the HUD
    // is told each but the last as it is passed.
    const size_t sections = size_t((first.checkpoints - 1) * first.laps);
    ASSERT_GE(sections, 2u);
    ASSERT_LE(sections, first.sections.size());
    uint32_t total = 0;
    for (size_t s = 0; s < sections; ++s) {
        EXPECT_GT(first.sections[s], 0u) << "section " << s;
        total += first.sections[s];
    }
    for (size_t s = sections; s < first.sections.size(); ++s)
        EXPECT_EQ(first.sections[s], 0u) << "section " << s;
    EXPECT_EQ(total, uint32_t(first.endTime));
    ASSERT_EQ(first.hudSections.size(), sections - 1);
    for (size_t s = 0; s + 1 < sections; ++s)
        EXPECT_EQ(first.hudSections[s], std::make_pair(long(s), long(first.sections[s]))) << "section " << s;

    // Again in the same process: the same race bit for bit.
    const RaceRun second = race((dir / "second.gst").string());
    EXPECT_EQ(traceText(second), traceText(first));
    EXPECT_EQ(second.endTime, first.endTime);
    EXPECT_EQ(second.sections, first.sections);

    // The short golden trace; RC_WRITE_WHOLE_RACE_GOLDEN rewrites it.
    const std::string golden = goldenText(first);
    if (std::getenv("RC_WRITE_WHOLE_RACE_GOLDEN") != nullptr)
        std::ofstream(goldenPath(), std::ios::binary) << golden;
    EXPECT_EQ(golden, readText(goldenPath()));

    // The ghost: one record a frame from the ready to the goal, at the frame's race time and the
    // car's position, the racing flag in state 4 only.
    ASSERT_TRUE(first.saved);
    ASSERT_EQ(first.ghostFrames, first.goalFrame + 1);
    ASSERT_EQ(first.ghost.size(), size_t(first.ghostFrames));
    for (size_t f = 0; f < first.ghost.size(); ++f) {
        const RECORD& r = first.ghost[f];
        const Row& row = first.rows[f];
        ASSERT_EQ(r.time, row.raceTime) << "frame " << f;
        ASSERT_EQ(std::memcmp(r.pos, row.position, sizeof r.pos), 0) << "frame " << f;
        ASSERT_EQ((r.flags & RECORD::kFLAG_RACING) != 0, row.state == cRace::RACE_STATE_RACE) << "frame " << f;
    }
    // Loaded from the file and replayed on the same clock, the ghost car stands where the car
    // stood, frame by frame.
    bool loaded = false;
    const std::vector<Row> replayed = replay(first.ghostFile, first.ghostFrames, &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(replayed.size(), size_t(first.ghostFrames));
    for (size_t f = 0; f < replayed.size(); ++f) {
        ASSERT_EQ(replayed[f].raceTime, first.rows[f].raceTime) << "frame " << f;
        ASSERT_EQ(std::memcmp(replayed[f].position, first.rows[f].position, sizeof(Row::position)), 0)
            << "frame " << f << ": " << rowText(replayed[f]) << " recorded " << rowText(first.rows[f]);
    }
}

} // namespace whole_race_test
