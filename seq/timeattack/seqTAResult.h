#pragma once
// The time attack's result: the section and total times, the run's rank against the course's
// two thresholds, the points of the run counted onto the player's total and, for a run whose
// record the ranking checks placed, the rank-in screen with the national and in-shop ranks.
// Beside the times one or two of the course's rivals comment on the run (ta_comment's scene of
// the course, the rank and the rival variant, which alternates from one result to the next):
// their talk and voice, then their loop; the screen may leave once the loop has played through
// (phase 2). A course without comments, or a character or file that does not load, skips the
// comment (phase 2 at once, logged).
//
// Exit code: always 0.
#include <cstdint>

#include "app/cSequence.h"
#include "carmodel/state/cCarState.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "seq/common/ModeScreen.h"

class cCarModel;
class cCourseModel;
class cDemoCharacter;
class cPellCamera;
class cRivalScene;
class cVeloBackGround;
namespace ta_comment {
struct Scene;
struct Line;
}
class cVeloEffect;
class cVeloResultTABalloon;
class cCourseData;

class seqTAResult : public cSequence
{
public:
    enum : int32_t { STATE_RESULT = 1, STATE_AFTER = 2, STATE_RANK_IN = 3, STATE_RANK_IN_CLOSING = 4 };
    static constexpr int32_t kTICK_MS = 33;
    static constexpr int32_t kCOUNT_START_MS = 3000;
    static constexpr int32_t kLEAVE_MS = 500;
    static constexpr int32_t kRANK_IN_MS = 10000;
    static constexpr int32_t kMUSIC_FLOOR = 100;
    static constexpr int32_t kMUSIC_STEP = (176 - 100) / 30; // the two fixed levels, over 30 ticks
    static constexpr uint32_t kLAMP_MASK = 0x80; // START
    static constexpr int32_t kTEXT_BYTES = 32;

    // The texts the layouts show, as last refreshed.
    struct Texts
    {
        char sections[4][kTEXT_BYTES];
        char total[kTEXT_BYTES];
        char points[5][kTEXT_BYTES]; // race, finish, record bonus, earned, shown total
        char rankRun[kTEXT_BYTES];
        char rankNet[kTEXT_BYTES];
        char rankShop[kTEXT_BYTES];
    };

    int32_t raceBonus = 0;
    int32_t finishBonus = 0;
    int32_t recordBonus = 0;
    int64_t earned = 0;
    seq_common::PointCountUp countUp;
    int32_t rank = 2;
    int32_t runTime = 0;
    int32_t sectionCount = 0;
    int32_t netRank = -1;
    int32_t shopRank = -1;
    int32_t leaveTime = 0;
    int32_t rankInDeadline = -1;
    bool offline = false;
    int32_t musicLevel = 0;
    uint32_t lastTick = 0; // engine clock
    int32_t tickElapsed = 0; // ms between the last two limited ticks
    // START and GAS pressed on frames whose limited work was skipped: a press shows on one frame
    // only, and the next limited tick must still see it.
    uint32_t skippedPresses = 0;
    int32_t demoPhase = 2; // the comment's phase; 2: may leave
    bool english = true;
    cVeloEffect* layout = nullptr;
    cVeloEffect* rankUp = nullptr;
    cVeloBackGround* background = nullptr;
    Texts texts{};

    // ---- The rivals' comment ----
    enum : int32_t { DEMO_TALK = 0, DEMO_FIRST_LOOP = 1, DEMO_LOOPED = 2 };
    static constexpr int32_t kDEMO_LEAD_TICKS = 30; // the talk starts this many ticks late
    static constexpr float kCAMERA_FOV = 0.7853982f;
    static constexpr uint32_t kCHARACTER_SCENE_MANAGER = 6;
    static constexpr const char* kCHARACTER_SETTINGS = "./data/CHARACTER/CHARACTER_DATA.ini";
    static constexpr const char* kEDGE_FILE = "./data/CHARACTER/EdgeTransparency.dat";
    // The variant of the next comment: 0 or 1, toggled as each result screen ends.
    static int32_t rivalSelectIndex;
    static const float defaultCarPos[3];
    static const float defaultCarAng;
    static constexpr float kCAR_TURN_PER_TICK = 0.017453292f; // one degree a limited tick
    static constexpr const char* kSTAGE = "Selector";
    static constexpr uint32_t kSTAGE_REVERSE = 0x10000000u;
    // The renderer's settings files among a course's day-dry model files.
    static constexpr int kSET_LIGHT_SCATTERING = 14, kSET_CAR_FOG = 15, kSET_EFFECT_SHADER = 16,
                         kSET_SORVEL_SHADER = 17;
    // Car database parameters p0 to p3, the wheel layout: front and rear half treads, front and
    // rear axle distances (the car model's own wheels; 4 to 7 are the body's, wider and longer).
    static constexpr int kFRONT_TREAD = 0, kREAR_TREAD = 1, kFRONT_AXLE = 2, kREAR_AXLE = 3;
    static const float defaultCamPos[3];
    static const float defaultCamIntPos[3];
    static const char* const voicePath;
    static uint8_t bEnglish;
    const ta_comment::Scene* demoScene = nullptr; // the comment playing; null when none plays
    int32_t commentScene = 0; // the number of the scene chosen for the run; 0 none
    cRivalScene* characterScene = nullptr;
    cDemoCharacter* characters[2] = {nullptr, nullptr};
    cDemoAudioPlayer voices[2];
    cPellCamera* demoCamera = nullptr;
    int32_t demoCameraSlot = -1;
    int32_t demoFrame = -kDEMO_LEAD_TICKS;
    int32_t demoFrameCount = 0;
    // The stage (owned) and the player's car on it (the race's model, not owned).
    cCourseModel* stage = nullptr;
    cCarModel* carModel = nullptr;
    cCarState carState{};
    // The race's drawing switches of the car, given back on exit: a retry races the same model.
    bool carShadow = true, carClipShadow = false, carCombined = true;
    float carTilt = 0.0f;
    float carYaw = 0.0f;
    // The car's rotation on the stage: tilt t about the car's side axis after yaw y about the
    // vertical, rows (cos y, 0, sin y), (sin t sin y, cos t, -sin t cos y),
    // (-cos t sin y, sin t, cos t cos y).
    static void carRotation(float tilt, float yaw, float (&rows)[3][3]);
    // What one tick of the comment's clock did.
    enum DemoStep : int32_t {
        DEMO_STEP_NONE = 0,
        DEMO_STEP_TALK_ENDED = 1,
        DEMO_STEP_LOOP_ENDED = 2,
    };
    // The frame to show this tick (the counter within 0 and count - 1), then the counter's step:
    // at the count the talk ends (phase 1, counter 0) or a loop ends (phase 2, counter 0).
    static DemoStep stepDemoClock(int32_t& counter, int32_t frameCount, int32_t& phase,
                                  int32_t& shown);
    // The balloon's two lines of the speaker whose voice plays (null when none plays).
    const char* const* balloonLines() const;
    // The speaker whose voice plays, 0 or 1; -1 when none plays.
    int32_t balloonSpeaker() const;
    // The balloon a speaker talks in: a lone speaker's is the middle one (0), a pair speaks in
    // balloons 1 and 2 in their order.
    static int32_t balloonOf(int32_t speaker, bool pair) { return pair ? speaker + 1 : 0; }
    // The speakers' balloons (owned) and the lines they show, in Shift-JIS.
    static constexpr size_t kBALLOON_LINE_BYTES = 256;
    cVeloResultTABalloon* balloon = nullptr;
    int32_t balloonShown = -1;
    char balloonText[2][kBALLOON_LINE_BYTES] = {};
    // Opens the speaker's balloon when another speaker's voice starts, and fades the balloons:
    // once a limited tick of the result, the comment's pace.
    void tickBalloon();

    // The engine's millisecond clock (the limiter's); tests step it. Null: _sSystem::getTime.
    typedef uint32_t (*EngineClock)();
    static EngineClock engineClock;
    static uint32_t engineNow();

    seqTAResult() = default;
    ~seqTAResult() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The sections of a course: (checkpoints - 1), times the laps on a lap course, at most the
    // race's eight.
    static int32_t sectionsOf(const cCourseData& course);

private:
    void tickState();
    // True when 33 ms of engine time have passed since the last limited tick (which it marks).
    bool limitedTick();
    void tickResult();
    void tickAfter();
    void tickRankIn();
    void refresh();
    void refreshRankIn();
    void closeRankIn();
    // The comment's set-up for the run's rank; phase 2 at once when it cannot be played.
    void initRivalCharacter();
    void tickRivalCharacter();
    void termRivalCharacter();
    // The car on the stage: placed once, turned one degree each limited tick.
    void initMyCar();
    void tickMyCar();
    void placeMyCar();
    void releaseMyCar();
    bool initStage();
    bool loadSpeaker(int32_t speaker, const ta_comment::Line& line);
};
