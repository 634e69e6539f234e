// The physics car's test bench (see CarHarness.h).
#include "tests/car/CarHarness.h"

#include "app/base/cTimer.h"
#include "app/base/tInterfaceSupport.h"
#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "app/base/sVolumeTables.h"
#include "core/morvane/Object.h"
#include "car/CarSoundCues.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/TestHooks.h"
#include "player/cGameSession.h"
#include "player/database/cRivalDB.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/cuegen/CueGen.h"
#include "tools/gamedbgen/GameDbGen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace car_harness {

namespace {

namespace fs = std::filesystem;
using _sSerial::_sVector3d;

// One record shared by all the static Data methods. setUp sets ready as its very last step, so the
// reuse branch and tearDown act only on a set-up that ran to the end.
struct DataState
{
    bool ready = false;
    std::string folder;
    std::string previousFolder;
    cCourseDB_Dynamic* courseDb = nullptr;
    cCourseDB* previousCourseDb = nullptr;
    cCarDB_CSV* carDb = nullptr;
    cCarDB* previousCarDb = nullptr;
    cRivalDB_Dynamic* rivalDb = nullptr;
    cRivalDB* previousRivalDb = nullptr;
    // built and sections run in parallel: sections[i] names the course in built[i]. centreLength
    // relies on this, so push to and clear both together.
    std::vector<coursegen::Course> built;
    std::vector<std::string> sections;
};

DataState& data()
{
    // Never destroyed: the remover below runs at exit after function statics may have gone.
    static DataState* s = new DataState;
    return *s;
}

// A small car's geometry: half track, (unused), axle distances, half widths, lengths from the
// body centre, tyre radii, body height; then the suspension arm values.
constexpr float kCAR_GEOMETRY[14] = {0.75f, 0.75f, 1.3f,  1.3f,  0.85f, 0.85f, 2.1f,
                                     2.1f,  0.31f, 0.31f, 0.2f,  0.02f, 0.04f, 0.02f};

void putFloat(std::string& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(char((bits >> (8 * i)) & 0xFF));
}

// A stand-in guide path for a course direction coursegen wrote none for: the centre line
// densified to a point every kGUIDE_STEP metres from a little behind the grid, laps repeated on
// a circuit until the block is nearly full, then the empty tail.
std::string guidePath(const coursegen::Course& course, bool reverse, int gridPoint)
{
    std::vector<_sVector3d> centre;
    for (const PATH_POINT& p : course.centre)
        centre.push_back(_sVector3d(p.x, p.y, p.z));
    if (reverse)
        std::reverse(centre.begin(), centre.end());
    const int n = int(centre.size());
    // gridPoint counts along the unreversed list, so it is mirrored once the list is turned round:
    // with 100 points, point 10 becomes 89.
    const int first = reverse ? n - 1 - gridPoint : gridPoint;
    // The added half rounds to the nearest whole number, so a float quotient just under it is not
    // cut down. Steps of 2 m and 0.25 m give 8 guide points per segment.
    const int perSegment = int(coursegen::kSTEP / kGUIDE_STEP + 0.5f);
    // Whole laps only, with at least 400 points kept free for the tail. A circuit of 500 centre
    // points takes 4000 guide points a lap, so a block of 10400 would get (10400 - 400) / 4000 = 2
    // laps.
    const int laps = course.description.closed ? (kOTHER_CAR_PATH_POINTS - 400) / (n * perSegment) : 1;
    // A circuit's last point joins its first, giving n segments a lap; an open course has one
    // fewer, as its last point leads nowhere.
    const int segments = course.description.closed ? laps * n : n - 1 - 0;
    std::string out;
    long written = 0;
    // Start 12 centre points (24 m) behind the grid.
    for (int s = 0; s < segments && written < kOTHER_CAR_PATH_POINTS - 1; ++s) {
        // On an open course the segments before point 0 are skipped: with first at 5, s = 0 to 6
        // give -7 to -1 and write nothing, so the path begins at the course's own start.
        int i0 = first - 12 + s;
        if (!course.description.closed && (i0 < 0 || i0 + 1 >= n))
            continue;
        // The second modulo handles negative indices, which C++ leaves negative: with n = 100, -3
        // stays -3, becomes 97 and remains 97.
        i0 = ((i0 % n) + n) % n;
        const _sVector3d a = centre[size_t(i0)];
        const _sVector3d b = centre[size_t((i0 + 1) % n)];
        // Heading 0 points along -z and a quarter turn positive along -x. It is taken once per
        // segment, so the points of a segment share it.
        const float heading = std::atan2(-(b.x - a.x), -(b.z - a.z));
        for (int k = 0; k < perSegment; ++k) {
            // t stops short of 1 (at 7/8 with eight steps), so b is written once, as the next
            // segment's a. Each point is seven floats: position, heading, two zeros and the
            // constant 0.25 / 40 = 0.00625.
            const float t = float(k) / float(perSegment);
            putFloat(out, a.x + (b.x - a.x) * t);
            putFloat(out, a.y + (b.y - a.y) * t);
            putFloat(out, a.z + (b.z - a.z) * t);
            putFloat(out, heading);
            putFloat(out, 0.0f);
            putFloat(out, 0.0f);
            putFloat(out, kGUIDE_STEP / 40.0f);
            ++written;
        }
    }
    // The block has a fixed size: this pads a short path with zero bytes and cuts one that ran
    // over, which can happen because the outer loop checks the limit per segment, not per point.
    out.resize(kOTHER_CAR_PATH_BYTES, '\0');
    return out;
}

} // namespace

// The folder goes with the program.
struct DataRemover
{
    // Runs while the program's statics are destroyed. tearDown returns at once if no set-up was
    // completed or it was already torn down, so an explicit call earlier does no harm.
    ~DataRemover() { Data::tearDown(); }
} g_remover;

// The first call writes the files, enters the folder, installs the databases and then writes the
// guide paths, which need those databases. error is written without a check, so it must not be
// null.
bool Data::setUp(std::string* error)
{
    DataState& s = data();
    // Later calls keep the files and databases. previousFolder is taken afresh for the next leave,
    // but the previous database instances stay those of the first call, which tearDown puts back.
    if (s.ready) {
        s.previousFolder = fs::current_path().string();
        fs::current_path(s.folder);
        // A suite in between may have put fakes of its own in their place.
        cCourseDB::_pInstance = s.courseDb;
        cCarDB::_pInstance = s.carDb;
        cRivalDB::_pInstance = s.rivalDb;
        return true;
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char stem[] = "/tmp/car_harness_XXXXXX";
    if (::mkdtemp(stem) == nullptr) {
        *error = "no temporary folder";
        return false;
    }
    s.folder = stem;
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    if (!gamedbgen::writeDataFolder(model, s.folder + "/data", error))
        return false;
    if (!coursegen::writeCourseFiles(model, s.folder + "/data", error))
        return false;
    // The cue sheets are object streams: a program without the object system plays nothing.
    if (morvane::Object::getObjectSystem() != nullptr && !cuegen::writeSoundFolder(s.folder + "/data", error))
        return false;
    s.previousFolder = fs::current_path().string();
    // The databases below are given no path to the new folder, so the working folder must change
    // before they are prepared.
    fs::current_path(s.folder);
    s.courseDb = new cCourseDB_Dynamic;
    s.courseDb->prepare();
    s.previousCourseDb = cCourseDB::_pInstance;
    cCourseDB::_pInstance = s.courseDb;
    s.carDb = new cCarDB_CSV;
    s.carDb->setTableFolder(cCarDB_CSV::kFOLDER_JAPANESE);
    s.carDb->prepare();
    s.previousCarDb = cCarDB::_pInstance;
    cCarDB::_pInstance = s.carDb;
    // gamedbgen's rivals, read against the databases above.
    s.rivalDb = new cRivalDB_Dynamic;
    s.rivalDb->prepare();
    s.previousRivalDb = cRivalDB::_pInstance;
    cRivalDB::_pInstance = s.rivalDb;
    // The cars driven here keep a small car's measurements whatever the tables say (the tables'
    // first car measures the same; the generated-car suite drives the tables' own).
    for (uint16_t id : {kTEST_CAR, kOTHER_CAR}) {
        const cCarData* record = s.carDb->getCar(id);
        if (record == nullptr) {
            *error = "the car database lacks the test cars";
            return false;
        }
        // Overwrites the first 56 bytes (14 floats) of parameters in the database's own record, so
        // whoever reads this record later gets these values. The array must be at least that long.
        std::memcpy(const_cast<cCarData*>(record)->parameters, kCAR_GEOMETRY, sizeof(kCAR_GEOMETRY));
    }
    // Guide paths for every course of the set with tables (course index 0..5), both directions.
    fs::create_directories(s.folder + "/data/PATH");
    for (const gamedbgen::CourseModel& record : model.courses) {
        // Courses dropped here never reach built, so centreLength answers 0 for them. Those
        // dropped by the index check further down are already in it and do have a length.
        if (record.checkpoints.size() < 2)
            continue;
        s.built.push_back(coursegen::buildCourse(record));
        s.sections.push_back(record.section);
        const int32_t index = courseIndex(record.section.c_str());
        if (index < 0 || index >= 6)
            continue;
        // Where the grid stands: the centre point the course answers for slot 0.
        long grid[2] = {0, 0};
        for (uint32_t direction : {0u, 1u}) {
            cCourse c;
            // The course code carries the index in its low bits and the direction from bit 28:
            // index 3 in direction 1 is 0x10000003. A course that could not be created leaves its
            // grid point at 0.
            c.create((unsigned long)(uint32_t(index) | direction << 28), false);
            _sVector3d pos, rot;
            grid[direction] = c.isCreated() ? c.getStartPosition(0, pos, rot) : 0;
        }
        for (int direction = 0; direction < 2; ++direction) {
            // Each course has two entries in the file table, direction 1 on the even one and
            // direction 0 on the odd: index 2 uses 5 for direction 0 and 4 for direction 1.
            const int cd = index * 2 + (direction == 0 ? 1 : 0);
            // tools/coursegen's own, when it wrote them.
            if (fs::exists(FileTableH[cd]))
                continue;
            const std::string bytes = guidePath(s.built.back(), direction != 0, int(grid[direction]));
            if (!coursegen::writeWhole(FileTableH[cd], bytes, error))
                return false;
        }
    }
    s.ready = true;
    return true;
}

// Only the working folder changes; the databases stay installed. The error code overload keeps a
// vanished folder from throwing.
void Data::leave()
{
    DataState& s = data();
    std::error_code ignored;
    if (s.ready && !s.previousFolder.empty())
        fs::current_path(s.previousFolder, ignored);
}

// The instance pointers are put back before the databases are deleted, so they never point at
// freed objects, and the working folder is left before it is removed. A later setUp then builds
// everything anew.
void Data::tearDown()
{
    DataState& s = data();
    if (!s.ready)
        return;
    cCourseDB::_pInstance = s.previousCourseDb;
    cCarDB::_pInstance = s.previousCarDb;
    cRivalDB::_pInstance = s.previousRivalDb;
    delete s.courseDb;
    delete s.carDb;
    delete s.rivalDb;
    s.rivalDb = nullptr;
    s.courseDb = nullptr;
    s.carDb = nullptr;
    std::error_code ignored;
    fs::current_path(s.previousFolder, ignored);
    fs::remove_all(s.folder, ignored);
    s.ready = false;
    s.built.clear();
    s.sections.clear();
}

// The index is the record's distance from the start of the records vector, which works because
// find returns a pointer into it. With no database, before setUp or after tearDown, the answer is
// -1 too.
int32_t Data::courseIndex(const char* section)
{
    const cCourseDB_Dynamic* db = data().courseDb;
    const cCourseData* record = db ? db->find(section) : nullptr;
    return record ? int32_t(record - db->records.data()) : -1;
}

// 500 centre points 2 m apart measure 1000 m on a circuit but 998 m on an open course, which has
// one segment fewer. An unknown section gives 0.
float Data::centreLength(const char* section)
{
    const DataState& s = data();
    for (size_t i = 0; i < s.sections.size(); ++i)
        if (s.sections[i] == section) {
            const coursegen::Course& c = s.built[i];
            const float n = float(c.centre.size());
            return (c.description.closed ? n : n - 1.0f) * coursegen::kSTEP;
        }
    return 0.0f;
}

const std::string& Data::folder() { return data().folder; }

// ---- characters ----

TestCharacter::TestCharacter(uint16_t carId, uint16_t tuning, uint32_t id)
    : cCharacter(KIND_PLAYER), charaId(id)
{
    spec.init();
    spec.carId = carId;
    spec.tuning = tuning;
}

// ---- the race ----

Rig::Rig(const char* section, uint32_t direction, std::vector<CarSetup> cars, uint32_t codeBits,
         std::vector<ProgramFactory> programs)
{
    _race = std::make_unique<cRace>(1);
    _race->init(nullptr);
    const int32_t index = Data::courseIndex(section);
    // Same code layout as in Data::setUp, with codeBits merged in on top. The section must be one
    // the database knows, as -1 would set every bit.
    _race->createCourse((unsigned long)((uint32_t(index) | direction << 28) | codeBits), false);
    _clockBase = 100000;
    _clock = _clockBase;
    cTimer::advanceFrame(_clock);
    _race->setClock(int32_t(_clock), 0);
    // The session's race, as the cars find it in init.
    if (cGameSession* session = cGameSession::_pInstance)
        session->setRace(_race.get());
    for (size_t slot = 0; slot < cars.size() && slot < 2; ++slot) {
        // Only the low eight bits of the rival number are kept: rival 5 drives as 0xFF000005,
        // while a physics car's driver has id 1.
        const uint32_t id = cars[slot].rival >= 0 ? 0xFF000000u | uint32_t(cars[slot].rival & 0xFF) : 1u;
        _characters.push_back(std::make_unique<TestCharacter>(cars[slot].carId, cars[slot].tuning, id));
    }
    // A second loop, because slot 0's program needs slot 1's driver to exist already. Set-ups
    // beyond the second are ignored.
    for (size_t slot = 0; slot < cars.size() && slot < 2; ++slot) {
        cCharacter* opponent = cars.size() > 1 ? _characters[1 - slot].get() : nullptr;
        cCarProgram* program = nullptr;
        // A factory for the slot wins over its rival number, and a rival number wins over the
        // drive mode.
        if (slot < programs.size() && programs[slot])
            program = programs[slot](_characters[slot].get(), opponent);
        else if (cars[slot].rival >= 0)
            program = new cTolvaOther;
        else
            program = new cTolvaCar(cars[slot].mode, opponent);
        auto* actor = new cActor(_characters[slot].get(), program);
        _actors.push_back(actor);
        _race->addActor(long(slot), actor);
    }
    _race->initCarProgram();
    for (size_t slot = 0; slot < _actors.size(); ++slot) {
        cCourseProgress* p = _race->getProgress(long(slot));
        p->lapShot.initialize(&course());
    }
}

// The actors exit while the race that owns them still exists. The session's race is cleared only
// if it is still this one, so a rig made later keeps its place.
Rig::~Rig()
{
    for (cActor* a : _actors)
        a->exit();
    if (cGameSession* session = cGameSession::_pInstance)
        if (session->getRace() == _race.get())
            session->setRace(nullptr);
    _race.reset();
}

void Rig::setCondition(int slot, cActor::ACTOR_CONDITION condition)
{
    actor(slot).setCondition(condition, 0);
}

// Every car has been through standing before any is set racing, which is why there are two loops.
// The lap tracker starts from where each car is at that moment, and the race state changes last.
void Rig::start()
{
    for (size_t slot = 0; slot < _actors.size(); ++slot) {
        setCondition(int(slot), cActor::ACTOR_CONDITION_RACE);
        setCondition(int(slot), cActor::ACTOR_CONDITION_STANDING);
    }
    for (size_t slot = 0; slot < _actors.size(); ++slot) {
        setCondition(int(slot), cActor::ACTOR_CONDITION_RACE);
        _race->getProgress(long(slot))->lapShot.start(actor(int(slot)).pathPosition);
    }
    _race->setState(cRace::RACE_STATE_RACE);
}

void Rig::frame(const Controls& controls)
{
    // 60 Hz on whole milliseconds: 16 or 17 ms, 1000 every 60 frames.
    const uint32_t next = _clockBase + uint32_t((uint64_t(_frames + 1) * 1000u) / 60u);
    // The target is counted from the clock base, not from the last frame, so rounding does not
    // build up: the first frames end at 16, 33 and 50 ms, in steps of 16, 17 and 17.
    frameAfter(next - _clock, controls);
}

// The order matters: the clock moves first, then the hook and the inputs run, so the cars act on
// this frame's time and controls. Progress is read only after every car has moved.
void Rig::frameAfter(uint32_t elapsedMs, const Controls& controls)
{
    _clock += elapsedMs;
    ++_frames;
    cTimer::advanceFrame(_clock);
    if (beforeFrame)
        beforeFrame();
    _inputs.set(controls.gas, controls.brake, controls.steer);
    _inputs.poll(_clock);
    const unsigned long actorClock = (unsigned long)uint32_t(_race->getActorClock());
    // Several races may stand side by side (the benchmark's pairs): this race's cars see each
    // other.
    for (size_t slot = 0; slot < _actors.size(); ++slot)
        g_pCarStateRef[slot] = &_actors[slot]->currentCarState;
    // All cars tick before any of them updates, so no car's update comes ahead of the other's
    // tick.
    for (cActor* a : _actors)
        a->tick(actorClock);
    for (cActor* a : _actors)
        a->update();
    for (size_t slot = 0; slot < _actors.size(); ++slot) {
        cCourseProgress* p = _race->getProgress(long(slot));
        // The old position is saved before the new one is stored, so the progress record holds
        // both ends of this frame's move when it is handed to the checkpoint check.
        p->fPrevPathPos = p->fPathPos;
        p->fPathPos = _actors[slot]->pathPosition;
        p->lapShot.tick(_actors[slot]->pathPosition);
        if (course().isCheckPointPassed(p))
            _actors[slot]->onCheckpoint(0, p->nCheckpoint);
    }
    _race->updateDifference();
}

// The cast is unchecked: the slot must hold a physics car, not a rival or a factory's controller
// of another type. The same goes for traceRow, which calls this; rival needs a slot with a
// cTolvaOther.
cTolvaCar& Rig::car(int slot) { return *static_cast<cTolvaCar*>(_actors[size_t(slot)]->carProgram); }
cTolvaOther& Rig::rival(int slot) { return *static_cast<cTolvaOther*>(_actors[size_t(slot)]->carProgram); }
cActor& Rig::actor(int slot) { return *_actors[size_t(slot)]; }
cCarState& Rig::state(int slot) { return *_actors[size_t(slot)]->currentCarState; }
cCourse& Rig::course() { return *_race->getCourse(); }
cCourseProgress& Rig::progress(int slot) { return *_race->getProgress(slot); }

TraceRow Rig::traceRow(int slot)
{
    const cCarState& s = state(slot);
    const sCarPhysics& p = car(slot).physics();
    TraceRow row = {};
    row.position[0] = s.position.x;
    row.position[1] = s.position.y;
    row.position[2] = s.position.z;
    row.angles[0] = s.pitch;
    row.angles[1] = s.yaw;
    row.angles[2] = s.roll;
    row.speed = s.speed;
    row.revs = p.revs;
    row.gear = p.gear;
    return row;
}

// found is written only when the answer is false and must not be null then. The text tells a miss
// (hit 0) from a triangle whose 0x8000 bit marks it as no road.
bool Rig::overRoad(int slot, std::string* found)
{
    cCrsColliResult r;
    const bool hit = course().getCollision()->check(&r, state(slot).position);
    if (hit && (r.ulAttribute & 0x8000u) == 0)
        return true;
    char text[96];
    std::snprintf(text, sizeof(text), "hit %d attribute 0x%x at (%.2f, %.2f, %.2f)", int(hit),
                  unsigned(r.ulAttribute), double(state(slot).position.x),
                  double(state(slot).position.y), double(state(slot).position.z));
    *found = text;
    return false;
}

// ---- sound ----

bool Audio::story = true;

namespace {

uint8_t testModeVol(uint8_t attract, uint8_t storyVol, uint8_t other)
{
    (void)attract;
    return Audio::story ? storyVol : other;
}

} // namespace

// Leftovers of an earlier Audio are dropped first, then the manager is made before the sheet that
// plays through it. The session goes in as the current one, and the call record is cleared last so
// that set-up does not count.
Audio::Audio(int32_t sessionMode)
{
    soundkit::test::reset();
    caManager::forgetManagerForTests();
    volumes = std::make_unique<sVolumeTables>();
    manager = std::make_unique<caManager>(50, 25165824, 6, 0, nullptr, true);
    effects = std::make_unique<caCueSheetAudio>(manager.get());
    effects->load("./data/SOUND/vmr/se.qko", caAppAudio::kRESERVED);
    caAppAudio& app = g_caAppAudio;
    app = caAppAudio{};
    app.manager = manager.get();
    app.seCueSheet = effects.get();
    effects->reserveHandles(1, app.sePlayers + caAppAudio::kRAIN);
    effects->reserveHandles(1, app.sePlayers + caAppAudio::kOTHER_AFTERFIRE);
    effects->reserveHandles(caAppAudio::kCAR_PLAYERS, app.sePlayers + caAppAudio::kCAR_FIRST);
    app.volumes = volumes.get();
    app.getModeVol = &testModeVol;
    // The application audio gets the addresses of these members, so a test can change sceneKind or
    // playMode later without setting anything up again.
    app.sceneKind = &sceneKind;
    app.playMode = &playMode;
    story = true;
    session = std::make_unique<cGameSession>();
    session->setMode(cGameSession::SESSION_MODE(sessionMode));
    cGameSession::_pInstance = session.get();
    soundkit::test::clearCueCalls();
}

// g_caAppAudio holds bare pointers to the manager, sheet and volumes, so it is emptied before they
// are freed. The sheet goes before the manager it was built on.
Audio::~Audio()
{
    if (cGameSession::_pInstance == session.get())
        cGameSession::_pInstance = nullptr;
    session.reset();
    g_caAppAudio = caAppAudio{};
    effects.reset();
    manager.reset();
    caManager::forgetManagerForTests();
    soundkit::test::reset();
}

// The initializer notes the current session before the body replaces it. Nested scopes must
// therefore end in reverse order, each putting back the one it found.
ModeSession::ModeSession(int32_t sessionMode)
    : _session(std::make_unique<cGameSession>()), _previous(cGameSession::_pInstance)
{
    _session->setMode(cGameSession::SESSION_MODE(sessionMode));
    cGameSession::_pInstance = _session.get();
}

// The old pointer is back in place before the _session member is destroyed, which happens after
// this body.
ModeSession::~ModeSession()
{
    cGameSession::_pInstance = _previous;
}

std::string Audio::effectName(int32_t cue)
{
    const int32_t count = int32_t(sizeof(kCAR_SOUND_CUES) / sizeof(kCAR_SOUND_CUES[0]));
    return cue >= 0 && cue < count ? kCAR_SOUND_CUES[cue].name : "";
}

// Names come in the order the kit recorded the calls, repeats included, and calls it did not
// accept are left out.
std::vector<std::string> Audio::effectsPlayed(const void* kitPlayer) const
{
    std::vector<std::string> names;
    for (const soundkit::test::CueCall& c : soundkit::test::cueCalls(soundkit::test::CueCallKind::PlayCue))
        // Only the effect sheet's: the engine sheets play numbers of their own.
        if (c.accepted && c.sheet == effects->sheet && (kitPlayer == nullptr || c.target == kitPlayer))
            names.push_back(effectName(int32_t(c.value)));
    return names;
}

// A row is nine 4-byte values with no padding, so 36 bytes each, and comparing the strings is
// exact to the bit: even 0.0 and -0.0 differ.
std::string traceBytes(const std::vector<TraceRow>& rows)
{
    std::string out(rows.size() * sizeof(TraceRow), '\0');
    if (!rows.empty())
        std::memcpy(out.data(), rows.data(), out.size());
    return out;
}

} // namespace car_harness
