#pragma once
// The race frame's headless bench: a course database of the test's own (a straight road or a
// ring, points 2 m apart) with its time table, a game session in a chosen mode, one or two
// participants driven by scripted controllers along the centre path, the frame clock stepped by
// the test, the application's sound players on an archive cue sheet whose cues name their own
// files (so the kit's start record reads as the cue log), and a HUD that records its calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/base/sVolumeTables.h"
#include "app/cPathUtil.h"
#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "net/cMatchInterface.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/iRaceHud.h"
#include "tests/course/CourseRecords.h"

namespace race_harness {

// A match interface that counts the leaves and aborts asked of it, at the progress the test sets.
class RecordingMatch : public cMatchInterface
{
public:
    int progress = 0;
    int aborts = 0;
    int leaves = 0;
    int initialize() override { return 0; }
    void cleanup() override {}
    int entry() override { return 0; }
    int leave() override { return ++leaves, 0; }
    int requestOpponentInfo() override { return 0; }
    int getProgress() override { return progress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return 0; }
    void abort() override { ++aborts; }
};

// Drives its car along the centre path: step path points per tick (negative: backwards), once
// the participant races (or always when free), at a speed that follows from the step.
class ScriptedProgram : public cCarProgram
{
public:
    float pathPos = 0.0f;
    float step = 0.0f;
    bool free = false; // moves in any condition
    int32_t condition = 0;
    // Applied to the car state at the end of each tick, when set.
    std::function<void(cCarState&)> pose;

    void init(unsigned long) override
    {
        cCarState* s = getCarState();
        const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
        if (s != nullptr && centre != nullptr)
            pathPos = centre->searchPointEx(s->position, 0, 1);
    }
    void changeCondition(long c) override { condition = int32_t(c); }
    void tick(unsigned long clockMs) override
    {
        cCarProgram::tick(clockMs);
        cCarState* s = getCarState();
        const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
        if (s == nullptr || centre == nullptr)
            return;
        const bool moves = free || condition == cActor::ACTOR_CONDITION_RACE;
        if (moves)
            pathPos += step;
        s->position = centre->getPointEx(pathPos);
        // Points are 2 m apart, 60 ticks a second, km/h.
        s->speed = moves ? std::fabs(step) * 2.0f * 60.0f * 3.6f : 0.0f;
        if (pose)
            pose(*s);
    }
};

class Character : public cCharacter
{
public:
    // A rival's kind: the records that read a player's data take only its names.
    explicit Character(uint32_t id = 1) : cCharacter(KIND_RIVAL), charaId(id) { spec.init(); }
    uint32_t getCharaID() override { return charaId; }
    cCarSpec* getCurrentCar() override { return &spec; }
    const char* getName() override { return "DRIVER"; }
    const char* getTeamName() override { return "TEAM"; }
    uint32_t charaId;
    cCarSpec spec;
};

// The race HUD, recording.
class Hud : public iRaceHud
{
public:
    long timeLeft = -1, totalTime = -1;
    int lapTimeCalls = 0;
    bool lapTime = false;
    long sections[4] = {-1, -1, -1, -1};
    float advantage = 0.0f;
    bool wrongWay = false;
    std::vector<std::pair<long, long>> passedSections; // (section, ms)
    bool opponentLight = false;
    long face = -1;
    bool automatic = false;
    float tacho = 0.0f, speed = 0.0f;
    int32_t gear = 0;
    int calls = 0;

    void setTimeLeft(long s) override { timeLeft = s, ++calls; }
    void setTotalTime(long ms) override { totalTime = ms, ++calls; }
    void isLapTime(bool lap) override { lapTime = lap, ++lapTimeCalls, ++calls; }
    void setSectionTime(long s, long ms) override
    {
        if (s >= 0 && s < 4)
            sections[s] = ms;
        ++calls;
    }
    void setAdvantage(float d) override { advantage = d, ++calls; }
    void setWrongWay(bool on) override { wrongWay = on, ++calls; }
    void updateSectionTime(long ms, long s) override { passedSections.emplace_back(s, ms), ++calls; }
    void setEnableOpponentHeadLight(bool on) override { opponentLight = on, ++calls; }
    void setRivalFace(long f) override { face = f, ++calls; }
    void setTacho(bool a, float t, float s, int32_t g) override
    {
        automatic = a, tacho = t, speed = s, gear = g, ++calls;
    }
};

// The application's stream players and archive sheet; every race cue names a file of its own
// name, so the kit's start record is the cue log.
class Sound
{
public:
    static constexpr const char* kCUES[] = {
        "SE:START_SIGNAL_3_2_1", "SE:START_SIGNAL_GO", "SE:CHECK_POINT", "SE:TIME_EXTEND_COUNTER",
        "SE:TIME_ALERT",         "SE:MISS",
    };

    Sound()
    {
        _saved = g_caAppAudio;
        for (const char* cue : kCUES)
            sheet.addCue(cue, cue);
        for (int i = 0; i <= 16; ++i)
            sheet.addCue(raceSongCue(i), raceSongCue(i));
        for (int i = 0; i < 4; ++i)
            players[i].handle = &talks[i];
        g_caAppAudio.adxCueSheet = &sheet;
        g_caAppAudio.musicPlayer = &players[0];
        g_caAppAudio.voicePlayer = &players[1];
        g_caAppAudio.effectPlayers[0] = &players[2];
        g_caAppAudio.effectPlayers[1] = &players[3];
        g_caAppAudio.volumes = &volumes;
        g_caAppAudio.getModeVol = [](uint8_t, uint8_t, uint8_t other) { return other; };
        soundkit::test::reset();
    }
    ~Sound() { g_caAppAudio = _saved; }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The cues started so far, in order, with the player each went to (0 music .. 3 effect 2).
    struct Played
    {
        std::string cue;
        int player;
    };
    std::vector<Played> played() const
    {
        std::vector<Played> out;
        for (const soundkit::test::StartCall& call : soundkit::test::startCalls())
            for (int i = 0; i < 4; ++i)
                if (call.handle == &talks[i])
                    out.push_back({call.path, i});
        return out;
    }
    std::vector<std::string> cues() const
    {
        std::vector<std::string> out;
        for (const Played& p : played())
            out.push_back(p.cue);
        return out;
    }
    int count(const std::string& cue) const
    {
        int n = 0;
        for (const Played& p : played())
            n += p.cue == cue ? 1 : 0;
        return n;
    }
    void clear() { soundkit::test::clearStartCalls(); }

    caCueSheetADX sheet;
    _adx_talk talks[4];
    caPlayADX players[4];
    sVolumeTables volumes;

private:
    caAppAudio _saved;
};

struct Options
{
    int32_t mode = cGameSession::SESSION_MODE_TIME_ATTACK;
    int cars = 1;
    int points = 400;    // of the centre path
    bool ring = false;   // a closed ring with laps
    int32_t laps = 2;    // on a ring
    std::vector<float> checkpoints = {10.0f, 110.0f, 210.0f, 310.0f}; // the grid stands before the first
    uint32_t codeBits = 0; // time of day (bits 20-23), weather (24-27)
    int32_t timeTable[4] = {60, 10, 20, 30};
    int32_t rivalIndex = -1; // the other car's driver is this rival (story)
    int32_t rivalTable[4] = {45, 5, 6, 7};
    int32_t rivalSong = 7;
    float steps[2] = {0.5f, 0.4f};
    bool raceSounds = true;
    bool player = false; // the session makes its player (and its record) first
};

class Rig
{
public:
    explicit Rig(const Options& o = Options()) : options(o)
    {
        if (s_rigs++ == 0)
            installRaceFrame();
        _previousSession = cGameSession::_pInstance;
        cGameSession::_pInstance = &session;
        if (o.player)
            session.initialize();
        session.setMode(cGameSession::SESSION_MODE(o.mode));
        _previousGameDB = cGameDB::_pInstance;
        gameDB.setting = std::make_unique<sGameSetting>();
        gameDB.setting->courseTimes.resize(size_t(sGameSetting::kCONDITIONS) * 8);
        for (sCourseTimeSetting& t : gameDB.setting->courseTimes)
            for (int i = 0; i < 4; ++i)
                t.timeTable[i] = o.timeTable[i];
        cGameDB::_pInstance = &gameDB;
        _previousRivalDB = cRivalDB::_pInstance;
        if (o.rivalIndex >= 0) {
            rivalDB.records.resize(size_t(o.rivalIndex) + 1);
            cRivalData& rival = rivalDB.records[size_t(o.rivalIndex)];
            for (int i = 0; i < 4; ++i)
                rival.timeTable[i] = o.rivalTable[i];
            rival.raceBgmIndex = o.rivalSong;
            rivalDB.recordCount = int32_t(rivalDB.records.size());
        }
        cRivalDB::_pInstance = &rivalDB;
        savedTime = race_ctx::systemTime;
        savedMicros = race_ctx::microTime;
        race_ctx::systemTime = [] { return s_systemTime; };
        race_ctx::microTime = [] { return s_micros; };
        s_systemTime = 500000;
        s_micros = 1000000;

        const std::vector<PATH_VERTEX> centre =
            o.ring ? course_records::ring(o.points) : course_records::straight(o.points);
        const int32_t index = db.add("RACE", centre, o.checkpoints, o.ring ? o.laps : 0);
        clock = 100000;
        cTimer::advanceFrame(clock);
        race = static_cast<cRace*>(nullptr);
        session.createRace(long(course_records::code(index) | o.codeBits),
                           cGameSession::SESSION_MODE(o.mode), cGameSession::GAME_OPTION_NONE,
                           nullptr);
        // A null race fails the tests' first assertion.
        race = session.getRace();
        if (race == nullptr)
            return;
        race->setRaceSounds(o.raceSounds);
        race->createCourse(course_records::code(index) | o.codeBits, false);
        for (int i = 0; i < o.cars && i < 2; ++i) {
            const uint32_t id = i == 1 && o.rivalIndex >= 0 ? 0xFF000000u | uint32_t(o.rivalIndex) : 1u + uint32_t(i);
            characters[i] = std::make_unique<Character>(id);
            programs[i] = new ScriptedProgram();
            programs[i]->step = o.steps[i];
            actors[i] = new cActor(characters[i].get(), programs[i]);
            race->addActor(i, actors[i]);
        }
        race->initCarProgram();
        race->createCourseCore();
        race->raceReady();
        _hudSaved = g_raceHudHooks;
        s_hud = &hud;
        g_raceHudHooks.pGetGamePack = [] { return static_cast<iRaceHud*>(s_hud); };
    }

    ~Rig()
    {
        g_raceHudHooks = _hudSaved;
        s_hud = nullptr;
        session.destroyRace();
        cGameSession::_pInstance = _previousSession;
        cGameDB::_pInstance = _previousGameDB;
        cRivalDB::_pInstance = _previousRivalDB;
        race_ctx::systemTime = savedTime;
        race_ctx::microTime = savedMicros;
        // Rigs may stand side by side: the last one takes the frame away.
        if (--s_rigs == 0)
            uninstallRaceFrame();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // State 2 with the race time at -3000 + lead ms on the first tick (lead > 0 starts later).
    void ready(int32_t raceTimeAtFirstTick = -3016)
    {
        race->setState(cRace::RACE_STATE_READY);
        const int32_t start = int32_t(clock);
        // The first tick comes one frame later.
        const int32_t nextFrame = int32_t(clock + 16);
        race->setClock(start, nextFrame - start - raceTimeAtFirstTick);
    }

    // One frame of the clock (ms) and of the system clock, then the passes.
    void frame(uint32_t ms = 16)
    {
        clock += ms;
        s_systemTime += ms;
        s_micros += int64_t(ms) * 1000;
        cTimer::advanceFrame(clock);
        race->tick();
        race->update();
        race->draw();
        race->drawVelo2D();
    }
    // Frames until the predicate holds or the limit runs out; whether it held.
    template <class F>
    bool runUntil(F done, int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    // Ready, then frames until the go (state 4).
    void startRace()
    {
        ready();
        ASSERT_TRUE(runUntil([&] { return race->getState() == cRace::RACE_STATE_RACE; }, 400));
    }

    // The go, half a second forward, then car 0 backing along the path at half a point a tick:
    // the start of every wrong-way case.
    void startThenTurnBack()
    {
        startRace();
        for (int i = 0; i < 30; ++i)
            frame();
        program(0).step = -0.5f;
    }

    cActor& actor(int i) { return *actors[i]; }
    ScriptedProgram& program(int i) { return *programs[i]; }

    Options options;
    course_records::TestCourseDB db;
    cGameSession session;
    cGameDB_Dynamic gameDB;
    cRivalDB_Dynamic rivalDB;
    Hud hud;
    cRace* race = nullptr;
    std::unique_ptr<Character> characters[2];
    ScriptedProgram* programs[2] = {nullptr, nullptr}; // owned by the actors
    cActor* actors[2] = {nullptr, nullptr};         // owned by the race
    uint32_t clock = 0;

    static inline uint32_t s_systemTime = 0;
    static inline int64_t s_micros = 0;
    static inline Hud* s_hud = nullptr;
    static inline int s_rigs = 0;

private:
    uint32_t (*savedTime)() = nullptr;
    int64_t (*savedMicros)() = nullptr;
    cGameSession* _previousSession = nullptr;
    cGameDB* _previousGameDB = nullptr;
    cRivalDB* _previousRivalDB = nullptr;
    sRaceHudHooks _hudSaved;
};

} // namespace race_harness
