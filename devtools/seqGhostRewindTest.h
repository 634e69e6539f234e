#pragma once
// The ghost rewind test: with the cabinet keys the developer picks a course, a direction, a time
// of day, a weather and one of six fixed cars, then drives a race alone in a car that stores every
// frame (devtools/cRewindCar.h). The one-entry command menu, REWIND with a target second (left and
// right change it, decide fires it), puts the run back: the car restarts 5 seconds before the
// target, the stored run plays those 5 seconds as a lead-in under a 3-2-1 count, and the developer
// drives on from the target second. After the goal decide saves the run as a one-car ghost and a
// second decide replays it under the replay-camera director; view ends the tool instead. Decide
// and view held together abort the race. The tool has its own game session and race; it is
// started by -d 24 (no menu row). Escape ends it in any state.
//
// Input: the UI input's trigger and held words: bit 0 decide, 1 view, 7 left, 8 right, 11 up,
// 12 down. "now" is the frame clock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cPetitTask.h"
#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "devtools/cRewindCar.h"
#include "seq/replay/cSimpleCharacter.h"

class cActor;
class cBackViewCamera;
class cCourseData;
class cOnboardCamera;
class cRace;
class cSuperPlayCamera;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class seqResetYourLife : public cSequence
{
public:
    using cResetGhostCar = ::cResetGhostCar;

    enum STATE : int32_t {
        STATE_INITIALIZE = 0,
        STATE_COURSE_SELECT = 1,
        STATE_DIRECTION_SELECT = 2,
        STATE_TIME_SELECT = 3,
        STATE_WEATHER_SELECT = 4,
        STATE_CAR_SELECT = 5,
        STATE_INIT_RACE = 6,
        STATE_LOAD_RESOURCE = 7,
        STATE_WAIT_RESOURCE = 8,
        STATE_BEFORE_START = 9,
        STATE_STANDING = 10,
        STATE_RACE = 11,
        STATE_WAIT_GOAL = 12,
        STATE_ABORT = 13,
        STATE_SAVE = 14,
        STATE_INIT_REPLAY = 15,
        STATE_REPLAY = 16,
    };
    static constexpr uint32_t kKEY_DECIDE = 1u << 0;
    static constexpr uint32_t kKEY_VIEW = 1u << 1;
    static constexpr uint32_t kKEY_LEFT = 1u << 7;
    static constexpr uint32_t kKEY_RIGHT = 1u << 8;
    static constexpr uint32_t kKEY_UP = 1u << 11;
    static constexpr uint32_t kKEY_DOWN = 1u << 12;
    static constexpr uint32_t kKEY_EXIT = 1u << 3;

    static constexpr uint32_t kDRIVER_ID = 0xFEFFFFFFu;
    static constexpr int32_t kSESSION_MODE_TEST = 1;
    static constexpr int32_t kPACK_MODE = 3;
    static constexpr int32_t kLOADING_RACE_TIME = -200000;
    static constexpr int32_t kSTANDING_RACE_TIME = -4000;
    static constexpr int32_t kEND_WAIT_MS = 5000;
    // A rewind restarts this many frames before the target and plays them as the lead-in.
    static constexpr int32_t kLEAD_IN_FRAMES = 300;
    static constexpr int32_t kFRAMES_PER_SECOND = 60;
    static constexpr float kPROGRESS_STEP = 0.003f;
    static constexpr const char* kCAPTION = "巻き戻しテスト";
    static constexpr const char* kLOADING_PICTURES[2] = {"./data/ADVERTISE/RewindLoading1.efo",
                                                         "./data/ADVERTISE/RewindLoading2.efo"};

    // ---- Selections ----
    struct cSelectee
    {
        char name[64] = {};
        cSelectee(const char* text);
        virtual ~cSelectee() = default;
    };
    struct cIntegerSelectee : cSelectee
    {
        int32_t value;
        cIntegerSelectee(const char* text, int32_t v) : cSelectee(text), value(v) {}
    };
    struct cCourseSelectee : cSelectee
    {
        const cCourseData* course;
        cCourseSelectee(const char* text, const cCourseData* c) : cSelectee(text), course(c) {}
    };
    struct sCarSpecRow;
    struct cCarSelectee : cSelectee
    {
        const sCarSpecRow* row;
        cCarSelectee(const char* text, const sCarSpecRow* r) : cSelectee(text), row(r) {}
    };
    class cSelector
    {
    public:
        int32_t cursor = 0;
        int32_t chosen = -1; // -1 until decided
        std::vector<std::unique_ptr<cSelectee>> items;

        virtual ~cSelector() = default;
        int32_t count() const { return int32_t(items.size()); }
        // Up and down move the cursor round the items; decide takes the one under it. True on
        // decide. Nothing on no items.
        virtual bool tick(uint32_t trigger);
        virtual void draw() {}
        const cSelectee* chosenItem() const;
    };
    using cIntegerSelector = cSelector;
    using cCourseSelector = cSelector;
    using cCarSelector = cSelector;

    // ---- The command menu ----
    struct cMenuCmd
    {
        char name[64] = {};
        bool active = false;
        explicit cMenuCmd(const char* text);
        virtual ~cMenuCmd() = default;
        virtual void onEnter() {}
        virtual void onLeft() {}
        virtual void onRight() {}
        virtual void onIdle() {}
        virtual void onDraw(long, long, bool) {}
    };
    struct cMenuCmdRewind : cMenuCmd
    {
        static constexpr int32_t kDEFAULT_TARGET = 30;
        int32_t target = kDEFAULT_TARGET; // seconds, at least 1
        cMenuCmdRewind() : cMenuCmd("REWIND") {}
        void onLeft() override { target = target - 1 < 1 ? 1 : target - 1; }
        void onRight() override { ++target; }
    };

    struct sCarSpecRow
    {
        const char* name; // null ends the table
        cCarSpec spec;
    };
    static const sCarSpecRow carSpecTbl[7];
    // The picture the next run shows is the other one.
    static int32_t loadingId;

    std::unique_ptr<cSelector> courseSelector, directionSelector, timeSelector, weatherSelector,
        carSelector;
    cRace* race = nullptr;
    cActor* actor = nullptr; // owned by the race
    cResetGhostCar* car = nullptr; // owned by the actor
    cBackViewCamera* backView = nullptr;
    cOnboardCamera* onboard = nullptr;
    cSuperPlayCamera* director = nullptr;
    long backViewSlot = -1, onboardSlot = -1, directorSlot = -1;
    int32_t stepWord = 0;
    std::unique_ptr<cPetitTaskManager> tasks;
    cSimpleCharacter character;
    _sSerial::_sSceneDatabase* loadingPicture = nullptr;
    _sSerial::_sTexture* loadingTexture = nullptr;
    float progress = 0.0f, progressStep = 0.0f;
    std::vector<std::unique_ptr<cMenuCmd>> commands;
    int32_t menuCursor = 0;
    uint32_t courseCode = 0;
    // What the run did, for the developer and the tests: the start-count digits added (3 to 0)
    // with the frame counter at each, the last ghost file and whether it was written.
    struct sDigit
    {
        int32_t digit;
        int32_t frame; // the tool's tick count when added
    };
    std::vector<sDigit> digits;
    int32_t tickCount = 0;
    std::string ghostPath;
    bool ghostSaved = false;
    std::string message; // the last failure shown
    bool ended = false;  // asked to end; nothing more runs

    seqResetYourLife();
    ~seqResetYourLife() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    cMenuCmdRewind* rewindCommand() const;
    // The course code of a record and the decided direction, time and weather.
    static uint32_t makeCourseCode(const cCourseData& course, int32_t direction, int32_t time,
                                   int32_t weather);
    // The start-count digit of a lead-in countdown, or -1: 3, 2, 1 and 0 at 181, 121, 61, 1.
    static int32_t countDigit(int32_t countdown);
    // The rewind of a target second on a car: false (nothing done) when the target lies at or
    // past the recorded run.
    static bool rewind(cResetGhostCar& car, int32_t targetSeconds);
    // The run of a car as a one-car ghost; false with nothing recorded or the file not written.
    static bool saveGhost(const cResetGhostCar& car, uint32_t courseCode, std::string* path);
    // The loading picture of an index (0 or 1) and the bar from the start; without the file no
    // picture (a message) and the loading screen draws nothing.
    void loadLoadingPicture(int32_t index);
    // The loading screen of states 7 and 8: the picture, the bar's frame and the bar, which then
    // swings between 0.6 and 0.98.
    void drawLoading();
    // One step of the loading bar: up by the step; past 0.98 it stops there and turns, below 0.6
    // likewise.
    static void stepProgress(float& progress, float& step);

private:
    void tickInitialize();
    void tickSelect(std::unique_ptr<cSelector>& selector, STATE next);
    void tickInitRace();
    void tickLoadResource();
    void tickWaitResource();
    void tickBeforeStart();
    void tickStanding();
    void tickRace();
    void tickWaitGoal();
    void tickAbort();
    void tickSave();
    void tickInitReplay();
    void tickReplay();
    void toggleView();
    void abortRace();
    void releaseLoadingPicture();
    void end();
    void fail(const char* text);
    void setRaceTime(int32_t raceTime);
    uint32_t trigger() const;
    uint32_t held() const;
};
