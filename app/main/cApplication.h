#pragma once
// The application: the one object `gApp` that the engine's hooks drive. `create` builds the
// game's services in a fixed order, `run` is one frame, `destroy` tears the services down in the
// reverse order. The build order is one table (kCreateSteps in cApplication.cpp), each row a
// numbered step with its build and its tear-down, so the two orders cannot drift apart; a
// service that is not in the program yet has no row. The application keeps a record of the
// steps it ran both ways, which tests read.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/base/sVolumeTables.h"
#include "car/cGhostResource.h"

class caCueSheetAudio;
class caCueSheetADX;
class caPlaySFD;
class caManager;
class cJobThread;
class cMicroTimer;
class cScriptControls;
class cScriptPlayer;
class cSequenceManager;
class cSettingFile;
class cTimer;
class _sCamera;
class _sLight;
class _sSceneManager;

// The debug text switch of the debug keys; on at start.
extern bool g_useFix;

class cApplication
{
public:
    static constexpr int kSETTING_NAME_SIZE = 260; // 259 characters and the terminator
    static constexpr int kSTEP_COUNT = 26;         // the numbered steps of create
    // The ghost goes after the backup and the cut-scene database (steps 25 and 26) and before
    // the layout managers and the databases, while the scene its avatar textures live in stands.
    static constexpr int32_t kGHOST_CLEARED_BELOW = 25;
    static constexpr const char* kDEFAULT_SETTING_FILE = "torvane.ini";
    static constexpr const char* kCOURSE_ARCHIVE = "./data/COURSE.xaf";
    static constexpr const char* kCOURSE_VOLUME = "COURSE";
    static constexpr const char* kDATA_FOLDER = "./data"; // the databases' tables

    // Fatal error codes; any non-zero one makes the root sequence show the error display.
    enum : int32_t {
        ERROR_NO_IO_BOARD = 11,
        ERROR_IO_BOARD_INPUT = 12,
        ERROR_NETWORK_LINK_LOST = 520,
    };

    // Debug keys on input port 1: a held bit and a newly pressed bit each.
    enum : uint32_t {
        KEY_PAUSE_HELD = 0x80,       // Control
        KEY_STEP_HELD = 0x100,       // Shift
        KEY_PAUSE_PRESSED = 0x10000, // Home
        KEY_FIX_HELD = 0x800,        // Alt
        KEY_FIX_PRESSED = 0x2000,    // Delete
    };

    struct CreateStep
    {
        int32_t number; // the step's place in the build order, 1 to kSTEP_COUNT
        const char* name;
        // False when the step could not build its service; create then stops and destroy tears
        // down what was built.
        bool (*build)(cApplication& app);
        void (*tearDown)(cApplication& app); // null: the step leaves nothing to tear down
    };
    static const CreateStep kCreateSteps[];
    static const int32_t kCreateStepCount;

    // ---- Data ----
    time_t startTime = 0;
    bool testMode = false;
    // -d: the developer menu before the game flow (only where the program has it), and the id
    // it decides at once (-d N), or -1.
    bool developerMode = false;
    int32_t developerId = -1;
    static constexpr int32_t kDEVELOPER_ID_MAX = 99;
    // The words after the id (-d N WORD WORD), for the tool it starts: at most two, each of at
    // most kDEVELOPER_WORD_MAX characters; they end at a word beginning with '-'.
    static constexpr size_t kDEVELOPER_WORDS = 2;
    static constexpr size_t kDEVELOPER_WORD_MAX = 255;
    std::vector<std::string> developerWords;
    bool paused = false;
    bool stepOneFrame = false;
    char settingFileName[kSETTING_NAME_SIZE];
    int32_t playMode = 0;
    // The frame clock's step a frame in ms ([ DebugSetting ] FRAME_STEP_MS), so that runs repeat
    // frame for frame; 0: the host clock.
    int32_t frameStepMs = 0;
    // Every this many frames the log gets "[cApplication] frame N" ([ DebugSetting ] FRAME_LOG;
    // 0: never), so that a script driving a stepped run from outside can measure its waits in
    // frames, the pace of what it waits for, rather than in the host's time.
    uint32_t frameLogEvery = 0;
    uint32_t framesRun = 0;
    // Counts a frame run and logs the count when it is due.
    void countFrame();
    // Milliseconds of the stepped clock not yet rendered as 10 ms sound blocks.
    uint32_t soundStepCarry = 0;
    // The host clock when the last stepped frame's hold ended (holdSteppedFrame).
    uint32_t steppedFrameStart = 0;
    int32_t sceneKind = 0;
    int32_t errorCode = 0; // set at most once per run (setError)
    int32_t rootSlot = -1;
    // What the in-shop monitor's job asks of the game flow from its worker thread (its hooks):
    // whether the game is in its start-up scene (scene kind 0) and whether the root sequence runs
    // the attract loop (its attract state), where a live cast of the paired cabinet may be
    // watched. The game thread publishes both after every frame's sequence pass.
    std::atomic<bool> inStartupScene{true};
    std::atomic<bool> inAttractLoop{false};
    sVolumeTables volumes;
    // The ghost kept for the whole run: the race records into it and the replays play it, both
    // through cGhostResource::pApplication, which create points at it. Its car set-ups start as
    // the defaults; destroy clears it once the steps from kGHOST_CLEARED_BELOW on are torn down.
    cGhostResource ghostResource;
    const char* courseArchive = kCOURSE_ARCHIVE;
    const char* dataFolder = kDATA_FOLDER;

    cJobThread* jobThread = nullptr;
    cTimer* timer = nullptr;
    cMicroTimer* microTimer = nullptr;
    cSequenceManager* sequenceManager = nullptr;
    _sSceneManager* sceneManager = nullptr;    // scene manager 1 of initScene
    _sCamera* mainCamera = nullptr;
    _sLight* light = nullptr;
    caManager* audioManager = nullptr;
    caCueSheetAudio* seCueSheet = nullptr; // the in-race effects; none in test mode
    caCueSheetADX* songCueSheet = nullptr;  // the named effects and music; none in test mode
    caPlaySFD* moviePlayer = nullptr;       // on songCueSheet; none in test mode

    // What create and destroy ran, by step number, in order.
    int32_t createdSteps[kSTEP_COUNT] = {};
    int32_t createdCount = 0;
    int32_t destroyedSteps[kSTEP_COUNT] = {};
    int32_t destroyedCount = 0;

    static cApplication* pInst;

    cApplication();
    ~cApplication();
    cApplication(const cApplication&) = delete;
    cApplication& operator=(const cApplication&) = delete;

    // ---- Operations ----
    // Reads the engine's command line: -t, -d and -i (see checkCmdLine(const char*)).
    void checkCmdLine();
    // The same on a given line. -t anywhere before a blank or the end sets testMode. The name
    // after the first -i (its blanks skipped, at most 259 characters) is taken only when the line
    // ends with ".ini" there; false when such a name cannot be opened as a regular file (missing,
    // a folder, a pipe, a device: the caller ends the process), true otherwise. An -i whose name
    // is not taken is reported with one line and changes nothing. -d as a word of its own before
    // any -i sets developerMode; a number of its own right after it (0 to kDEVELOPER_ID_MAX)
    // becomes developerId, another number is reported with one line and leaves it -1; the words
    // after such an id become developerWords (a longer word is reported and ends them).
    bool checkCmdLine(const char* line);

    // The settings file settingFileName names, read at the first call and kept for the life of
    // the application, so that the start-up and every service create builds take their sections
    // from one reading; null when it did not load. A file refused for what it is or for its size
    // is reported with one line, and so is each section header it holds that the reader takes
    // otherwise than written (see cSettingFile.h).
    const cSettingFile* settings();

    // Builds every service, in the table's order; true when every step built. Runs once; a
    // second call does nothing and returns false.
    bool create();
    // One frame; false ends the program.
    bool run();
    // Moves the frame clock by frameStepMs, or to the host clock.
    void advanceFrameClock() const;
    // The stepped clock runs as fast as frames are drawn, often ahead of the host's. Work on the
    // host's clock (jobs marked hostTimed) is timed by its owner on the frame clock, so while one
    // is in flight a stepped frame lasts at least its step on the host clock, as a frame of the
    // cabinet's 60 Hz display does. Waits the rest of the frame and returns the milliseconds
    // waited.
    uint32_t holdSteppedFrame();
    // The wait for a stepped frame of `stepMs` that has lasted `elapsedMs` on the host clock.
    static uint32_t steppedFrameHoldMs(int32_t stepMs, uint32_t elapsedMs, int32_t hostTimedJobs);
    // On the stepped clock the sound mixer follows it: paced by hand, it renders the frame's step
    // as 10 ms blocks (the rest carried), so a run's sound repeats block for block. On the host
    // clock the mixer's own thread paces it and this does nothing.
    void stepSound();
    // Tears down what create built, in reverse order, clearing the ghost on the way.
    void destroy();
    // The ghost back to its state at start: no frames, default car set-ups, no avatar textures.
    void clearGhost();

    void initScene();
    void termScene();

    // The debug keys of one frame from the held and newly pressed words of input port 1.
    void handleDebugKeys(uint32_t held, uint32_t pressed);
    // Sets errorCode when none is set yet.
    void setError(int32_t code);
    // inStartupScene and inAttractLoop from the scene kind and the root sequence's state.
    void publishFlowState();

    bool wasCreated() const { return created; }

private:
    // The -d option in line up to end (the -i option, or the line's end).
    void readDeveloperOption(const char* line, const char* end);
    bool created = false;
    bool settingsRead = false;
    cSettingFile* settingFile = nullptr; // owned; null until read, or when it did not load
    // The script of [Device] PLAY_SCRIPT and what it drives, owned; made at the first frame.
    cScriptPlayer* scriptPlayer = nullptr;
    cScriptControls* scriptControls = nullptr;
    bool scriptChecked = false;
    // Loads the script at the first call; false when it failed, which ends the program.
    bool stepScript();
};

// The application object, alive for the whole process.
extern cApplication gApp;
