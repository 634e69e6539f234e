#pragma once
// One race of one or two participants on one course: its state, its clock, the distance between
// the two cars, the participants, the player's index, the course, and what the race frame keeps
// from frame to frame (time limit, sections, wrong way, headlights, drawing flags, live cast,
// ghost, effect tasks). The cars read the race through this header; the participants sit above
// this library, so the race reaches them through g_raceActorHooks, which the participant fills.
// The race frame (tick, update, draw, the HUD figures and the operations that need the car
// models, the renderer, the sound and the network) lives in race/ above the cars; the virtual
// passes here reach it through g_raceFrameHooks (race/RaceFrame.h installs them). Without them a
// race keeps its state and clock and its passes do nothing, as the cars' tests need.
//
// Race clock, signed 32-bit milliseconds: race time = frame clock - start time - time offset,
// the frame clock being the game clock (cTimer::now: the pause time while paused). After init the
// start time is 0 and the offset 9,000,000, so the race time is far negative until the owner
// sets the clock. Participants are ticked with frame clock - start time.
#include <cstdint>

#include "app/cPetitTask.h"
#include "course/cCourse.h"

class cActor;
class cCarModel;
class cCharacter;
class cCourseRain;
class cGhostResource;
class cHostEntry;
class cTextureCombiner;
class cUDPSocket;
struct cCarState;
struct caPlayAudio;

// Per start slot, the participant's current-state reference (the address of its pointer to its
// live car state); null while the slot is empty. The race clears both at init, the
// participant's init fills its slot, and controllers read the other slot's.
extern cCarState** g_pCarStateRef[2];

// What the race calls of its participants. An entry left null is skipped.
struct sRaceActorHooks
{
    void (*pSetCourse)(cActor* actor, cCourse* course);
    void (*pInit)(cActor* actor, long slot, long raceClock);
    void (*pInitCarProgram)(cActor* actor, unsigned long raceClockMs);
    cCharacter* (*pGetCharacter)(cActor* actor);
    int32_t (*pGetCondition)(const cActor* actor);
    void (*pDelete)(cActor* actor);
};

// Process-wide, zero at start; main thread only.
extern sRaceActorHooks g_raceActorHooks;

class cRace;

// The race frame above the cars. Null entries: the pass does nothing.
struct sRaceFrameHooks
{
    void (*pTick)(cRace* race);
    void (*pUpdate)(cRace* race);
    void (*pDraw)(cRace* race);
    void (*pDrawVelo2D)(cRace* race);
    // Releases what the frame made for the race (combiner, sockets, effect textures), before
    // the participants and the course go.
    void (*pDestroy)(cRace* race);
    // The frame's part of init (combiner, effect textures, ghost, headlight clock).
    void (*pInit)(cRace* race);
};

// Process-wide, zero at start; main thread only.
extern sRaceFrameHooks g_raceFrameHooks;

class cRace
{
public:
    enum RACE_STATE : int32_t {
        RACE_STATE_NONE = 0,       // constructed, not started
        RACE_STATE_READY = 2,      // ready requested by the owner
        RACE_STATE_START_WAIT = 3, // mirror warm-up and countdown
        RACE_STATE_RACE = 4,
        RACE_STATE_GOAL = 5,
        RACE_STATE_END = 6, // time up, aborted or an incoming match
    };
    enum ABORT_REASON : int32_t {
        ABORT_REASON_NONE = -1,
        ABORT_REASON_GOAL = 0,
        ABORT_REASON_TIME_UP = 1,
        ABORT_REASON_INCOMING_MATCH = 3,
        ABORT_REASON_OPPONENT_LOST = 6,
    };

    static constexpr int32_t kMAX_ACTORS = 2;
    static constexpr int32_t kINITIAL_TIME_OFFSET = 9000000;
    // Participant conditions the car distance looks at: goal and abort.
    static constexpr int32_t kCONDITION_GOAL = 5;
    static constexpr int32_t kCONDITION_ABORT = 6;
    // The section-time table of each participant.
    static constexpr int32_t kMAX_SECTIONS = 8;
    static constexpr int32_t kMUSIC_CHOOSE = -2;
    static constexpr int32_t kMUSIC_STOP = -1;
    static constexpr int32_t kALERT_SECONDS = 10;

    // Per participant: the course progress, the race time at its last checkpoint, its section
    // times and the running time of the section it drives.
    struct sActorRecord
    {
        int32_t lastCheckpointTime = 0;
        uint32_t sectionTime[kMAX_SECTIONS] = {};
        int32_t runningSectionTime = 0;
    };

    // The wrong-way detector of the player's car.
    struct sWrongWay
    {
        float progressMark = 0.0f;
        int32_t reverseFrames = -1; // -1 idle
        int32_t recoveryFrames = 0;
        int32_t lastWarningTime = 0;
        bool on = false;
    };

    // The time limit: time left, the extension being counted in, the alert threshold.
    struct sTimeLimit
    {
        bool extensionRunning = false;
        int32_t lastExtendedCheckpoint = -1;
        int32_t extensionFrames = 0;
        int32_t timeLeft = 0;
        int32_t pendingExtension = 0;
        int32_t bonus = 0; // set by the owner before the start
        int32_t alertSeconds = kALERT_SECONDS;
    };

    // Drawing flags of the frame.
    struct sDrawingFlags
    {
        bool lightScatteringFromPlayer = true;
        bool sameSpecularMap = false;
        bool mirrorWarmUpPending = false;
        bool mirrorWarmUpDrawn = false;
        uint8_t savedSpecularMap[kMAX_ACTORS] = {};
    };

    explicit cRace(long id);
    cRace(const cRace&) = delete;
    cRace& operator=(const cRace&) = delete;
    // What the frame made (through g_raceFrameHooks), the participants (through the hooks) and
    // the course.
    virtual ~cRace();

    // ---- The passes of a frame (race/RaceFrame.cpp) ----
    virtual void tick();
    virtual void update();
    virtual void draw();
    virtual void drawVelo2D();

    // Clears the car-state references, the clock (start 0, offset 9,000,000), the participants,
    // the car distance, the player index and the progress records; the given combiner is kept
    // (owned by its giver).
    void init(cTextureCombiner* combiner);

    // ---- Participants ----
    // Counts the actor; a third is refused with -1 and nothing stored. Otherwise gives it the
    // course, runs its init with frame clock - start time and stores it in slot (0 or 1; another
    // slot is refused with -1 and not counted). The race owns it from then on.
    long addActor(long slot, cActor* actor);
    // The controllers' init with frame clock - start time.
    void initCarProgram();
    cActor* getActor(long slot) const { return slot >= 0 && slot < kMAX_ACTORS ? _apActor[slot] : nullptr; }
    int32_t getActorCount() const { return _nActorCount; }
    int32_t getPlayerIndex() const { return _nPlayerIndex; }
    void setPlayerIndex(int32_t index) { _nPlayerIndex = index; }
    // The slot of the player's car (0 or 1) and of the other.
    int32_t playerSlot() const { return _nPlayerIndex == 1 ? 1 : 0; }
    int32_t otherSlot() const { return 1 - playerSlot(); }
    // With exactly two participants: the other one's character id when its high byte is 0xFF
    // (a rival), else -1; -1 with one participant or none in the other slot.
    int32_t getRivalCharaID() const;

    // ---- Course ----
    // Makes and owns the course and creates it for code; camera path point and direction set.
    void createCourse(unsigned long code, bool async);
    cCourse* getCourse() const { return _pCourse; }
    // Hands the course to the caller, who owns it from then on; the race is left without one.
    cCourse* takeCourse();
    // Owns a course made elsewhere (the one taken from a finished race) in place of its own.
    void adoptCourse(cCourse* course);
    // Progress record of a slot (0 or 1), or null.
    cCourseProgress* getProgress(long slot) { return slot >= 0 && slot < kMAX_ACTORS ? &_aProgress[slot] : nullptr; }
    const cCourseProgress* getProgress(long slot) const { return slot >= 0 && slot < kMAX_ACTORS ? &_aProgress[slot] : nullptr; }
    sActorRecord* getActorRecord(long slot) { return slot >= 0 && slot < kMAX_ACTORS ? &_aRecord[slot] : nullptr; }
    const sActorRecord* getActorRecord(long slot) const { return slot >= 0 && slot < kMAX_ACTORS ? &_aRecord[slot] : nullptr; }

    // ---- State and clock ----
    RACE_STATE getState() const { return _eState; }
    void setState(RACE_STATE state) { _eState = state; }
    long getRaceID() const { return _nRaceID; }
    int32_t getStartTime() const { return _nStartTime; }
    int32_t getTimeOffset() const { return _nTimeOffset; }
    void setClock(int32_t startTime, int32_t timeOffset);
    // Frame clock - start time: what participants are ticked with.
    int32_t getActorClock() const;
    // Frame clock - start time - time offset, wrapping as 32-bit.
    int32_t getRaceTime() const;
    ABORT_REASON getAbortReason() const { return _eAbortReason; }
    void setAbortReason(ABORT_REASON reason) { _eAbortReason = reason; }
    int32_t getEndTime() const { return _nEndTime; }
    void setEndTime(int32_t time) { _nEndTime = time; }
    int32_t getLastRaceTime() const { return _nLastRaceTime; }
    int32_t getPrevRaceTime() const { return _nPrevRaceTime; }
    void setLastRaceTimes(int32_t last, int32_t previous)
    {
        _nLastRaceTime = last;
        _nPrevRaceTime = previous;
    }

    // ---- Car distance ----
    // The player's trip distance minus the other car's.
    float getDifference() const { return _fCarDistance; }
    void setDifference(float distance) { _fCarDistance = distance; }
    // The race's rule each tick: with exactly two participants, neither at goal or abort, the
    // player's trip distance minus the other's; with one of them at goal or abort, unchanged;
    // otherwise 0.
    void updateDifference();
    // Whether the versus catch-up may act.
    bool isCatchUpEnabled() const { return _bCatchUp; }
    void setCatchUpEnabled(bool on) { _bCatchUp = on; }
    bool isNetworkBattle() const { return _bNetworkBattle; }
    void setNetworkBattle(bool on) { _bNetworkBattle = on; }
    int32_t getRestartCounter() const { return _nRestartCounter; }

    // ---- Operations of the race frame (defined in race/, which the callers link) ----
    // The frame's passes, which the virtual ones reach through g_raceFrameHooks.
    void frameTick();
    void frameUpdate();
    void frameDraw();
    void frameDrawVelo2D();
    // Camera path and attached materials after the course was made.
    void createCourseCore();
    // Live-cast set-up, lap shots, the rain.
    void raceReady();
    void abort(ABORT_REASON reason, RACE_STATE state);
    void raceOver();
    bool checkIncomingMatch();
    void checkRank();
    void checkWrongWay();
    void reset();
    void exit();
    void drawPlayerName();
    // Checkpoints, sections, goal, time limit (the racing state).
    void checkSection();
    void checkTimeExtension(long actor, long checkpoint);
    int32_t getExtendTime(long n) const;
    void checkTimeLeft();
    // The cars' combining, after their models are loaded: every shape of every car model into
    // the texture combiner's atlas (960 x 728, margin 2), then each model's combined objects
    // with their shapes warmed up; splitTexture gives the textures back and frees the atlas.
    // Headless (no renderer) or without a combiner nothing is done.
    void combineTexture();
    void combineCarObject();
    void splitTexture();
    // Drawing state.
    void setEnableUseSameSpecularMap(bool same);
    // A car's shadow: clipped on a day course with wet weather, drawn otherwise.
    static void setEnableProcessShadow(cCarModel* model, bool enable, uint32_t timeOfDay,
                                       uint32_t weather);
    void updateCarDrawingState();
    // The back-mirror camera, the cars' drawing state and the specular maps (update, state 2 on).
    void updateBackMirrorAndSpecular();
    void updateCourseDrawingState();
    void onBeginDrawBackMirror();
    void onEndDrawBackMirror();
    static void _onBeginDrawBackMirror(void* race);
    static void _onEndDrawBackMirror(void* race);
    // Ghosts.
    void initGhostRecord();
    void initGhostPlay();
    void termGhost();
    // The steps of tick in states 2 and 3.
    void onStartReady();
    void onStartWait();

    // ---- What the frame keeps ----
    int32_t getMusicIndex() const { return _nMusicIndex; }
    void setMusicIndex(int32_t index) { _nMusicIndex = index; }
    bool isOpponentLost() const { return _bOpponentLost; }
    void setOpponentLost(bool lost) { _bOpponentLost = lost; }
    bool isRaceSoundsOn() const { return _bRaceSounds; }
    void setRaceSounds(bool on) { _bRaceSounds = on; }
    sWrongWay& wrongWay() { return _wrongWay; }
    const sWrongWay& wrongWay() const { return _wrongWay; }
    sTimeLimit& timeLimit() { return _timeLimit; }
    const sTimeLimit& timeLimit() const { return _timeLimit; }
    void setTimeLimitBonus(int32_t ms) { _timeLimit.bonus = ms; }
    sDrawingFlags& drawingFlags() { return _drawing; }
    const sDrawingFlags& drawingFlags() const { return _drawing; }
    int32_t getCameraPathPoint() const { return _nCameraPathPoint; }
    int32_t getCameraPathDirection() const { return _nCameraPathDirection; }
    void setCameraPath(int32_t point, int32_t direction)
    {
        _nCameraPathPoint = point;
        _nCameraPathDirection = direction;
    }
    cTextureCombiner* getTextureCombiner() const { return _pTextureCombiner; }
    bool ownsTextureCombiner() const { return _bOwnsTextureCombiner; }
    void setTextureCombiner(cTextureCombiner* combiner, bool owned)
    {
        _pTextureCombiner = combiner;
        _bOwnsTextureCombiner = owned;
    }
    cPetitTaskManager& effectTasks() { return _effectTasks; }
    cGhostResource* getGhost() const { return _pGhost; }
    void setGhost(cGhostResource* ghost) { _pGhost = ghost; }
    int32_t getGhostFrame() const { return _nGhostFrame; }
    void setGhostFrame(int32_t frame) { _nGhostFrame = frame; }
    uint32_t getHeadlightButtonTime() const { return _ulHeadlightButtonTime; }
    void setHeadlightButtonTime(uint32_t t) { _ulHeadlightButtonTime = t; }
    cHostEntry* getLivePeer() const { return _pLivePeer; }
    cUDPSocket* getLiveSocket() const { return _pLiveSocket; }
    void setLiveCast(cHostEntry* peer, cUDPSocket* socket)
    {
        _pLivePeer = peer;
        _pLiveSocket = socket;
    }
    // The rain's environment player while it plays; not owned.
    caPlayAudio* getRainPlayer() const { return _pRainPlayer; }
    void setRainPlayer(caPlayAudio* player) { _pRainPlayer = player; }
    // The rain's ripples on a wet course: made by createCourseCore, owned and freed by the
    // frame; null on a dry course.
    cCourseRain* getCourseRain() const { return _pCourseRain; }
    void setCourseRain(cCourseRain* rain) { _pCourseRain = rain; }
    // Microseconds of the race timer at the ready.
    int64_t getReadyMicros() const { return _nReadyMicros; }
    void setReadyMicros(int64_t micros) { _nReadyMicros = micros; }
    // Which effect alternates next on the two effect players.
    int32_t nextEffectPlayer() { return (_nEffectToggle++) & 1; }
    // Restart count + 1, as the frame's reset does.
    void countRestart() { ++_nRestartCounter; }

private:
    static int32_t conditionOf(const cActor* actor);

    RACE_STATE _eState = RACE_STATE_NONE;
    int32_t _nRaceID = 0;
    int32_t _nStartTime = 0;
    int32_t _nTimeOffset = kINITIAL_TIME_OFFSET;
    float _fCarDistance = 0.0f;
    int32_t _nLastRaceTime = 0;
    int32_t _nPrevRaceTime = 0;
    cCourse* _pCourse = nullptr; // owned
    cActor* _apActor[kMAX_ACTORS] = {nullptr, nullptr}; // owned
    int32_t _nActorCount = 0;
    int32_t _nPlayerIndex = 0;
    int32_t _nEndTime = 0;
    int32_t _nRestartCounter = 0;
    int32_t _nMusicIndex = kMUSIC_CHOOSE;
    bool _bOpponentLost = false;
    ABORT_REASON _eAbortReason = ABORT_REASON_NONE;
    sWrongWay _wrongWay;
    bool _bNetworkBattle = false;
    bool _bCatchUp = true;
    sTimeLimit _timeLimit;
    cCourseProgress _aProgress[kMAX_ACTORS];
    sActorRecord _aRecord[kMAX_ACTORS];
    int32_t _nCameraPathPoint = 0;
    int32_t _nCameraPathDirection = 1;
    sDrawingFlags _drawing;
    cTextureCombiner* _pTextureCombiner = nullptr;
    bool _bOwnsTextureCombiner = false;
    cHostEntry* _pLivePeer = nullptr;  // owned while casting
    cUDPSocket* _pLiveSocket = nullptr; // owned while casting
    caPlayAudio* _pRainPlayer = nullptr;
    cCourseRain* _pCourseRain = nullptr; // the frame's
    cPetitTaskManager _effectTasks;
    cGhostResource* _pGhost = nullptr; // the application's, not owned
    int32_t _nGhostFrame = 0;
    uint32_t _ulHeadlightButtonTime = 0;
    int64_t _nReadyMicros = 0;
    int32_t _nEffectToggle = 0;
    bool _bRaceSounds = false;
};
