#pragma once
// The story's ending after the final rival: the race just run replayed from the application's
// recording in the scenes the selector picks (race length 63.5 s, scenes of at least 6 s), filmed
// by the replay director, under the ending song and the staff roll, between two black bars of 96
// pixels. Steps: 0 nothing; 1 the analysis (10 ms of the microsecond clock a tick); 2 the race
// rebuilt on the recording's course, the song and the roll's clock started; 3 black for 3500 ms
// and until the course and cars are loaded; 4 the replay, which START (after 60 frames) or the
// song's end fades out; 5 32 ticks of fade, then the scene ends with 0.
//
// Step 2 carries the finished race's course, car models and texture combiner over into a race
// of session mode 11, so the replay needs no loading: the models keep their combined shapes and
// take the recording's car set-ups. A course of another code than the recording's (or none) is
// not carried: the course and the cars are then made anew and loaded during the black screen.
#include <cstdint>

#include "app/cPetitTask.h"
#include "car/cGhostSelector.h"
#include "seq/replay/cGhostCharacter.h"
#include "seq/replay/seqReplayBase.h"
#include "seq/story/cEndRollPlayer.h"

class cActor;
class cCarModel;
class cCourse;
class cGhostResource;
class cTextureCombiner;
class cSuperPlayCamera;

class seqStoryEnding : public seqReplayBase
{
public:
    static constexpr int32_t kRACE_LENGTH_MS = 63500;
    static constexpr int32_t kMIN_SCENE_MS = 6000;
    static constexpr int32_t kANALYSIS_BUDGET_US = 10000;
    static constexpr int32_t kBLACK_MS = 3500;
    static constexpr int32_t kSKIP_AFTER_FRAMES = 60;
    static constexpr int32_t kFADE_OUT_FRAMES = 30;
    static constexpr int32_t kFADE_STEP = 8;
    static constexpr float kBAR_HEIGHT = 96.0f;
    static constexpr uint32_t kSTRETCH_FLAG = 0x20;
    static constexpr uint32_t kLAMPS = 0x80;
    static constexpr const char* kSONG = "SONG:ENDING";
    // The race frame's replay source that keeps the application's recording.
    static constexpr int32_t kKEEP_RECORDING = 2;

    // A black full-window rectangle on scene manager 4 whose alpha steps by 8 a tick.
    class cTaskFadeBase : public cPetitTask
    {
    public:
        int32_t value;
        explicit cTaskFadeBase(int32_t start) : value(start) {}
        void onDraw() override;
    };
    class cTaskFadeIn : public cTaskFadeBase
    {
    public:
        cTaskFadeIn() : cTaskFadeBase(255) {}
        void onTick() override;
    };
    class cTaskFadeOut : public cTaskFadeBase
    {
    public:
        cTaskFadeOut() : cTaskFadeBase(0) {}
        void onTick() override;
    };

    // What the finished race hands over, owned here until the rebuilt race takes it.
    struct GSBACK
    {
        cCourse* course = nullptr;
        cCarModel* models[kMAX_CARS] = {nullptr, nullptr};
        cTextureCombiner* combiner = nullptr;
        bool ownsCombiner = false; // the finished race made it
        // The models' shapes are combined into the combiner's atlas: the rebuilt race draws
        // them so and does not combine again.
        bool combined = false;
    };

    int32_t step = 0;
    int32_t nextStep = 0;
    int32_t frames = 0;
    int32_t tStart = -1;
    cGhostResource* ghost = nullptr; // the application's
    cGhostSelector selector;
    cGhostCharacter characters[kMAX_CARS];
    cActor* actors[kMAX_CARS] = {nullptr, nullptr}; // the race's
    cSuperPlayCamera* camera = nullptr;             // the channel's once registered
    int32_t cameraSlot = -1;
    GSBACK gsback;
    cPetitTaskManager tasks;
    cEndRollPlayer roll;
    // Whether the rebuilt race's course and cars are loaded and the race set ready to start.
    bool loaded = false;
    // Scene cuts the selector made (the tests read them).
    int32_t cuts = 0;

    seqStoryEnding() = default;
    ~seqStoryEnding() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    int32_t recordedCars() const;
    // The music player's status as the replay reads it: 0 (stopped) without a player.
    static int32_t musicStatus();

private:
    void stepReplayClock();
    void tickAnalyze();
    void tickInitialize();
    bool tickLoad();
    void tickWait();
    void tickRace();
    void tickFadeOut();
    void stopMusic();
    void releaseRace();
    // Takes the course, the car models and the combiner from the session's race when its course
    // is the recording's, then destroys that race.
    void destroyGameSession();
    // The replay race on what was carried over (or made anew); false without one.
    bool createGameSession();
    // Frees whatever was carried over and not taken by the rebuilt race.
    void releaseCarried();
    bool _ended = false;
    bool combinedCarried = false;
    int32_t savedReplaySource = 0;
};
