#pragma once
// The rival's monologue in a story race: frame by frame it decides when a line is due and to
// which situation (row) it belongs, picks a fitting line of that row's lines file, plays the
// line's voice parts one after another, ducks the music and the engine sounds while the rival
// speaks and shows the rival's face in the HUD. It needs a race of two cars, the player and the
// rival; the owner calls initialize before the race's ready step, execute once per frame and
// terminate at the end.
//
// Rows: 0 start, 1 the rival leads, 2 the player leads, 3 the rival takes the lead, 4 the player
// takes it, 5 a checkpoint with the rival ahead, 6 a checkpoint with the player ahead.
#include <cstdint>

#include "race/rival/cMonologueCondition.h"
#include "race/rival/cMonologueResource.h"

struct caPlayADX;
class cMonologueAudio;
class cMonologueRace;
class cRivalData;
class cRivalSceneHelper;

// One part of a line being played.
class cMonologueVoice
{
public:
    static constexpr const char* kCUE_PREFIX = "VC:RACE:";
    static constexpr int kCUE_SIZE = 8 + MONOLOGUE::VOICEPART::kCUE_SIZE;

    const MONOLOGUE::VOICEHEADER* entry = nullptr;

    // Plays part k on the application's voice player at the voice level; the player in use, or
    // null when the line has no such part or nothing plays.
    caPlayADX* play(cMonologueAudio& audio, long part) const;
    // "VC:RACE:" and the part's name with its first '_' turned into ':'.
    static void cueName(const char* name, char (&cue)[kCUE_SIZE]);
};

class cMonologue
{
public:
    static constexpr int kROWS = 7;
    enum ROW : int32_t {
        ROW_START = 0, ROW_LEADER = 1, ROW_BEHIND = 2, ROW_STRIDE = 3, ROW_TAKEN = 4,
        ROW_PASS_LEADER = 5, ROW_PASS_BEHIND = 6,
    };
    enum STATE : int32_t {
        STATE_INIT = 0, STATE_START = 1, STATE_WAIT = 2, STATE_RACE = 3, STATE_CHECKPOINT = 4,
        STATE_CHECKPOINT_WAIT = 5, STATE_ALMOST_GOAL = 6, STATE_GOAL = 7, STATE_ABORT = 8,
    };
    enum SIDE : int32_t { SIDE_UNDECIDED = 0, SIDE_RIVAL = 1, SIDE_PLAYER = 2 };

    static const int32_t startWaitTime;
    static const int32_t startSilentTime;
    static const float goalModeThreshold;
    static const float overtakeTolerance;
    static const int32_t voiceOffsetTime;
    static const int32_t voicePeriod;
    static const int32_t checkPointTime;
    static const int32_t checkPointSilentTime;
    static const int32_t requestLifeTime;
    static const int32_t overtakeRequestLifeTime;
    static const int32_t bgmVolFadeOutRatio;
    static const int32_t bgmVolFadeInRatio;
    static const uint32_t distanceFlagTbl[7];
    // Replaced by the rival's ranges at every initialize.
    static float middleThoreshld;
    static float farThreshold;

    // Frames of silence after a line; the level a line may start at; the abort's fade per frame.
    static constexpr int32_t kLINE_GAP = 180;
    static constexpr int32_t kDUCKED_LEVEL = 15;
    static constexpr int32_t kABORT_FADE = 5;
    static constexpr int32_t kFACE_HOLD = 3000;
    static constexpr uint32_t kFLAG_RIVAL_LEADS = 0x40000000u;
    static constexpr uint32_t kFLAG_PLAYER_LEADS = 0x80000000u;

    cMonologue() = default;
    ~cMonologue() { terminate(); }
    cMonologue(const cMonologue&) = delete;
    cMonologue& operator=(const cMonologue&) = delete;

    // Prepares a race: music at the ducked level, the voice player at the cut-scene level, the
    // seven rows' lines files of the rival (a missing one is an empty row), its ranges and the
    // condition facts. race and audio are not owned and must outlive the race; without either
    // nothing is prepared and execute does nothing.
    void initialize(cMonologueRace* race, cMonologueAudio* audio, const cRivalData& rival,
                    const cRivalSceneHelper& helper);
    void execute();
    // Music back to its level, the engine sounds at full volume, a playing part stopped, the
    // line sets freed.
    void terminate();

    // ---- The steps, public for their callers' tests ----
    void execInit();
    void execStart();
    void execWait();
    void execRace();
    void execCheckpoint();
    void execCheckpointWait();
    void execAlmostGoal();
    void execGoal() {}
    void execAbort();
    void getBattle(float difference);
    bool isJustChecked();
    const MONOLOGUE::VOICEHEADER* requestVoice(long row);
    const MONOLOGUE::VOICEHEADER* getVoice(long row);
    void manageVoiceRequest();
    void manageFace();
    bool startDucking();
    bool endDucking();
    bool doDucking();
    void notifyOvertakeStatus(long side);
    // Races show no balloon.
    void startBalloon(MONOLOGUE::VOICEHEADER*, long, long) {}

    // ---- Reads ----
    int32_t getState() const { return _nState; }
    int32_t getDistanceClass() const { return _nDistanceClass; }
    int32_t getLeadSide() const { return _nLeadSide; }
    bool isLeadChanged() const { return _bLeadChanged; }
    int32_t getLastPeriod() const { return _nLastPeriod; }
    const MONOLOGUE::VOICEHEADER* getPendingLine() const { return _pPending; }
    int32_t getPendingRow() const { return _nPendingRow; }
    int32_t getRequestLife() const { return _nRequestLife; }
    const MONOLOGUE::VOICEHEADER* getCurrentLine() const { return _pCurrent; }
    int32_t getCurrentRow() const { return _nCurrentRow; }
    int32_t getPartIndex() const { return _nPartIndex; }
    caPlayADX* getVoicePlayer() const { return _pVoicePlayer; }
    int32_t getDuckingLevel() const { return _nDuckingLevel; }
    int32_t getDuckingStep() const { return _nDuckingStep; }
    int32_t getShownFace() const { return _nShownFace; }
    int32_t getRequestedFace() const { return _nRequestedFace; }
    cMonologueResource& getLines(long row) { return _lines[row]; }
    cMonologueCondition& getCondition() { return _condition; }

private:
    int32_t raceTime() const;
    int32_t raceState() const;
    // The phase, distance and condition tests of getVoice.
    bool fits(const MONOLOGUE::VOICEHEADER* entry) const;
    void startPart(caPlayADX* player);
    void endLine();
    void dropPending();
    int32_t checkpointElapsed() const;

    cMonologueResource _lines[kROWS];
    cMonologueCondition _condition;
    int32_t _nState = STATE_INIT;
    cMonologueRace* _pRace = nullptr;
    cMonologueAudio* _pAudio = nullptr;
    int32_t _nDistanceClass = 3;
    int32_t _nLeadSide = SIDE_UNDECIDED;
    int32_t _nLeadChangeTime = 0;
    int32_t _nLastPeriod = -1;
    bool _bLeadChanged = false;
    int32_t _nSeenLaps = 0;
    int32_t _nSeenCheckpoints = 0;
    int32_t _nRequestLife = 0;
    MONOLOGUE::VOICEHEADER* _pPending = nullptr;
    int32_t _nPendingRow = -1;
    const MONOLOGUE::VOICEHEADER* _pCurrent = nullptr;
    caPlayADX* _pVoicePlayer = nullptr;
    int32_t _nCurrentRow = -1;
    int32_t _nPartIndex = -1;
    int32_t _nGap = 0;
    int32_t _nDuckingLevel = 255;
    int32_t _nDuckingStep = 0;
    int32_t _nShownFace = 0;
    int32_t _nRequestedFace = 0;
    int32_t _nLastFaceChange = -100000;
    bool _bFaceForced = false;
};
