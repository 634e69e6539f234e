#pragma once
// What the game does in the engine's three hooks. The program defines the hooks
// (_sSystem::userInitialize, userExecute, userTerminate) as calls of these, so that the steps can
// be run on their own.
#include <cstdint>

class cSettingFile;

// The window and frame settings taken from the settings file at start-up.
struct sStartupSettings
{
    static constexpr uint32_t kDEFAULT_WIDTH = 800;
    static constexpr uint32_t kDEFAULT_HEIGHT = 600;

    bool loaded = false; // the file was read: full screen
    uint32_t width = kDEFAULT_WIDTH;
    uint32_t height = kDEFAULT_HEIGHT;
    uint32_t interval = 0; // vertical blanks per frame; 0: no frame wait
    uint32_t frameStepMs = 0; // the frame clock's step a frame; 0: the host clock
    uint32_t frameLogEvery = 0; // frames between two frame-count lines of the log; 0: none
    bool cueLog = false;        // every sound cue asked for by name goes to the log
};

// [Graphics] Width (640 to 1600, a multiple of 8, else 800) and, only when Width is present,
// Height (400 to 1200, a multiple of 8, else 600); [DebugSetting] SYNCMODE (0 to 4; absent or
// outside: 1); [DebugSetting] FRAME_STEP_MS (0 to 1000; absent or outside: 0); [DebugSetting]
// FRAME_LOG (0 to 1,000,000; absent or outside: 0); [DebugSetting] CUE_LOG (1: on; anything
// else: off). No file (null: it did not load) gives 800 by
// 600, windowed, interval 0, the host clock, no frame or cue log.
sStartupSettings readStartupSettings(const cSettingFile* file);

// The engine's version word handed to its start-up.
constexpr unsigned long kENGINE_VERSION = 0x04112904;
constexpr const char* kWINDOW_TITLE = "Torvane Next";
constexpr const char* kFIX_FONT_FOLDER = "./data/FONT/";

// Command line, settings, engine start-up, debug overlay, then the application's create (only
// when the engine started).
void userInitializeGame();
// Clears the debug text and runs the application's frame; asks the engine to end when it is over.
void userExecuteGame();
void userTerminateGame();
