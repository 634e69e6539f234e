#pragma once
// The engine's spine: process start-up, the frame loop, the engine flag word, the clocks, the
// engine thread pool and the orderly shut-down. All members are static; main thread only.
#include <cstdint>

namespace dravik {
class ThreadPool;
}
struct _sSceneInitParam;

class _sSystem
{
public:
    // Bits of ulFlags.
    enum : uint32_t {
        kFLAG_INITIALIZED = 0x1,
        kFLAG_ABORTED = 0x2, // start-up failed, or the window manager asked to close
        kFLAG_TERMINATED = 0x4,
        kFLAG_TERMINATE_REQUEST = 0x8,
        kFLAG_SKIP_DRAW = 0x10,
        kFLAG_WINDOW_ACTIVE = 0x20, // X keyboard and mouse state may be used
        kFLAG_FULLSCREEN = 0x40,
        kFLAG_NO_FRAME_WAIT = 0x80,
        kFLAG_GRAPHICS_UP = 0x100,
        kFLAG_FIX_ACTIVE = 0x200,
        kFLAG_TRANSPARENT_PASS = 0x400,
        kFLAG_SOFT_WAIT_NO_SLEEP = 0x4000,
        kFLAG_NO_STENCIL = 0x10000,
        kFLAG_HIGH_PREC_CLOCK = 0x20000,
        kFLAG_NO_STENCIL_VISUAL = 0x80000,
        kFLAG_INI_DISABLED = 0x100000,
        kFLAG_XLIB_THREADS = 0x200000,
        kFLAG_TEXTURE_SHARING = 0x400000,
        kFLAG_DATABASE_REUSE = 0x800000,
        kFLAG_PRIMITIVE_RESTART = 0x1000000,
    };

    enum { kSCENE_MANAGERS = 48 };
    enum { kTITLE_SIZE = 256, kPATH_SIZE = 256, kCMDLINE_SIZE = 16384 };

    struct _sInitParam
    {
        _sSceneInitParam* pSceneInitParam;
    };

    // The game's three hooks. The program that brings the game defines them; the engine's entry
    // (library engine_main) hands them to main() through setUserHooks.
    static void userInitialize();
    static void userExecute();
    static void userTerminate();

    struct UserHooks
    {
        void (*pInitialize)();
        void (*pExecute)();
        void (*pTerminate)();
    };
    static void setUserHooks(const UserHooks& hooks);

    // The process entry: start-up, frame loop, shut-down; returns the exit status.
    static int main(int argc, char** argv);

    // Life cycle.
    static void create();
    static void initialize(_sInitParam* param, unsigned long version);
    static void execute();
    static void terminate();

    // Clocks, all 32 bits and wrapping.
    static uint32_t getTime();         // milliseconds from the time of day
    static uint32_t getTimeHighPrec(); // microseconds; millisecond resolution unless 0x20000
    static uint32_t getFrameTime();
    static uint32_t getFrameTimeHighPrec();
    static uint32_t getFPS();
    static void sleepMilliSec(uint32_t ms);

    // Engine thread pool.
    static bool createThreadPool();
    static void destroyThreadPool();

    // Settings file.
    static void enableIniFile(bool enable);
    static int loadInitializeFile(const char* path);

    // Strings and directories.
    static const char* getCommandLine();
    static const char* getWorkDirectory();
    // False, leaving the directory as it was, when the path does not fit.
    static bool setWorkDirectory(const char* path);
    static char* strcpy(char* dst, const char* src);
    static uint32_t strlen(const char* s);
    static const char* u32ToBitStr(uint32_t value);

    // Start-up steps of main(), exposed for tests: the command line is the arguments after the
    // program name joined by single blanks (arguments that no longer fit are left off); the work
    // directory is the folder of argv[0], or the current directory.
    static void setCommandLine(int argc, char** argv);
    static void setWorkDirectoryFromArgs(int argc, char** argv);

    // Engine state.
    static uint32_t ulFlags;
    static uint32_t ulCount;
    static uint32_t ulWindowSizeX;
    static uint32_t ulWindowSizeY;
    static uint32_t ulIntervalCount;
    static char strTitleName[kTITLE_SIZE];
    static char strExecPath[kPATH_SIZE];
    static char g_pCmdLine[kCMDLINE_SIZE];
    static char** g_pCmdLineArray;
    static int32_t slTerminateStatus;

    // Timing records of the last frame (microseconds unless named otherwise).
    static uint32_t ulDrawPhaseTime;
    static uint32_t ulUserExecuteTime;
    static uint32_t ulControlPhaseTime;
    static uint32_t ulSceneGraphTime[kSCENE_MANAGERS];
    static uint32_t ulUserExecuteStartTime; // milliseconds
    static uint32_t ulUserExecuteStartTimeHighPrec;
    static uint32_t ulWaitFrameEndTime;
    static uint32_t ulPrevCPUTime;
    static uint32_t ulPrevGPUTime;

    static int32_t nWorkerThreads;
    static dravik::ThreadPool* pThreadPool;

    // X input state, kept by the main loop.
    static bool g_isUse_Joystick;
    static bool g_isUse_Keyboard;
    static bool g_isUse_Mouse;
    static unsigned char g_ucX11KeyTrgList[65536];
    static unsigned char g_ucX11ButtonTrgList[5];

private:
    static void runUserInitialize();
    static void runUserExecute();
    static void runUserTerminate();
};
