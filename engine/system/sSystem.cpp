#include "engine/system/sSystem.h"

#include <cstdio>
#include <cstring>

#include "core/dravik/Thread.h"
#include "core/dravik/ThreadPool.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/system/X11proc.h"
#include "engine/system/platform/linux/Platform.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sMemoryManager.h"
#include "engine/system/sRegistry.h"

_sEngineHooks g_engineHooks = {};

uint32_t _sSystem::ulFlags = 0;
uint32_t _sSystem::ulCount = 0;
uint32_t _sSystem::ulWindowSizeX = 640;
uint32_t _sSystem::ulWindowSizeY = 480;
uint32_t _sSystem::ulIntervalCount = 1;
char _sSystem::strTitleName[kTITLE_SIZE] = " ko client.";
char _sSystem::strExecPath[kPATH_SIZE] = "";
char _sSystem::g_pCmdLine[kCMDLINE_SIZE] = "";
char** _sSystem::g_pCmdLineArray = nullptr;
int32_t _sSystem::slTerminateStatus = 0;

uint32_t _sSystem::ulDrawPhaseTime = 0;
uint32_t _sSystem::ulUserExecuteTime = 0;
uint32_t _sSystem::ulControlPhaseTime = 0;
uint32_t _sSystem::ulSceneGraphTime[kSCENE_MANAGERS] = {};
uint32_t _sSystem::ulUserExecuteStartTime = 0;
uint32_t _sSystem::ulUserExecuteStartTimeHighPrec = 0;
uint32_t _sSystem::ulWaitFrameEndTime = 0;
uint32_t _sSystem::ulPrevCPUTime = 0;
uint32_t _sSystem::ulPrevGPUTime = 0;

int32_t _sSystem::nWorkerThreads = 3;
dravik::ThreadPool* _sSystem::pThreadPool = nullptr;

bool _sSystem::g_isUse_Joystick = false;
bool _sSystem::g_isUse_Keyboard = false;
bool _sSystem::g_isUse_Mouse = false;
unsigned char _sSystem::g_ucX11KeyTrgList[65536] = {};
unsigned char _sSystem::g_ucX11ButtonTrgList[5] = {};

namespace {

_sSystem::UserHooks g_userHooks = {nullptr, nullptr, nullptr};
bool g_terminated = false;

// A hook left null belongs to a part that is not in the program; its step is skipped.
void callHook(void (*hook)())
{
    if (hook)
        hook();
}

// Frame-rate memory of getFPS.
uint32_t g_fpsValue = 0;
uint32_t g_fpsTime = 0;
uint32_t g_fpsCount = 0;

const long kExitPauseMicroSec = 5000000;

// Copies text into a buffer of size bytes; false (buffer unchanged) when it does not fit.
bool copyFitting(char* buffer, size_t size, const char* text, size_t length)
{
    if (length >= size)
        return false;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return true;
}

// The folder part of a path (cut at its last '/'), into strExecPath; false when it has no '/' or
// the folder does not fit.
bool setFolderOf(const char* path)
{
    if (!path)
        return false;
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return false;
    return copyFitting(_sSystem::strExecPath, sizeof(_sSystem::strExecPath), path,
                       size_t(slash - path));
}

} // namespace

void _sSystem::setUserHooks(const UserHooks& hooks)
{
    g_userHooks = hooks;
}

void _sSystem::runUserInitialize()
{
    if (g_userHooks.pInitialize)
        g_userHooks.pInitialize();
}

void _sSystem::runUserExecute()
{
    if (g_userHooks.pExecute)
        g_userHooks.pExecute();
}

void _sSystem::runUserTerminate()
{
    if (g_userHooks.pTerminate)
        g_userHooks.pTerminate();
}

void _sSystem::setCommandLine(int argc, char** argv)
{
    g_pCmdLine[0] = '\0';
    size_t used = 0;
    for (int i = 1; argv && i < argc; ++i) {
        if (!argv[i])
            continue;
        const size_t length = std::strlen(argv[i]);
        const size_t blank = used ? 1 : 0;
        if (used + blank + length >= sizeof(g_pCmdLine)) {
            nuvo::Platform::printf(
                "[_sSystem] warning: command line too long, arguments from %d left off\n", i);
            break;
        }
        if (blank)
            g_pCmdLine[used++] = ' ';
        std::memcpy(g_pCmdLine + used, argv[i], length);
        used += length;
        g_pCmdLine[used] = '\0';
    }
}

void _sSystem::setWorkDirectoryFromArgs(int argc, char** argv)
{
    strExecPath[0] = '\0';
    if (argv && argc > 0 && setFolderOf(argv[0]))
        return;
    char current[8192];
    if (ko::platform::currentDirectory(current, sizeof(current))
        && copyFitting(strExecPath, sizeof(strExecPath), current, std::strlen(current)))
        return;
    strExecPath[0] = '\0';
}

int _sSystem::main(int argc, char** argv)
{
    morvane::System::initializeSystem(0, nullptr);
    g_pCmdLineArray = argv;
    setWorkDirectoryFromArgs(argc, argv);
    setCommandLine(argc, argv);
    {
        char program[8192];
        if (ko::platform::executablePath(program, sizeof(program)))
            setFolderOf(program);
    }
    g_isUse_Joystick = false;
    g_isUse_Keyboard = false;
    g_isUse_Mouse = false;
    create();
    g_terminated = false;

    runUserInitialize();

    while (!(ulFlags & kFLAG_TERMINATED)) {
        if (sWinProc_HandlePendingEvent())
            continue;
        execute();
        if (ulFlags & kFLAG_TERMINATED)
            break;
        if (ulFlags & kFLAG_TERMINATE_REQUEST) {
            terminate();
            break;
        }
    }
    // A failed start-up enters no frame; its shut-down still runs once.
    if (!g_terminated)
        terminate();

    sWinProc_CloseDisplay();
    const int status = slTerminateStatus;
    morvane::System::terminateSystem();
    std::fflush(stdout);
    dravik::sleep(kExitPauseMicroSec);
    return status;
}

void _sSystem::create()
{
    ulFlags = 0;
    ulCount = 0;
    ulIntervalCount = 1;
    ulWindowSizeX = 640;
    ulWindowSizeY = 480;
    std::snprintf(strTitleName, sizeof(strTitleName), "%s", " ko client.");
    if (g_engineHooks.pFixSetPosition)
        g_engineHooks.pFixSetPosition(8, 8);
    if (g_engineHooks.pSceneCreate)
        g_engineHooks.pSceneCreate();
    ulFlags |= kFLAG_WINDOW_ACTIVE;
}

void _sSystem::initialize(_sInitParam* param, unsigned long)
{
    slTerminateStatus = 0;
    if (nWorkerThreads > 0)
        createThreadPool();
    if (g_engineHooks.pSceneInitializeGraph)
        g_engineHooks.pSceneInitializeGraph(param ? param->pSceneInitParam : nullptr);
    if (ulFlags & kFLAG_ABORTED) {
        // Graphics start-up failed (its reason is printed); the program ends without a frame.
        slTerminateStatus = 1;
        return;
    }
    _sMatrixStack::initialize();
    callHook(g_engineHooks.pSceneInitialize);
    callHook(g_engineHooks.pSceneInitializeShader);
    ulFlags |= kFLAG_INITIALIZED;
}

void _sSystem::execute()
{
    uint32_t start = getTimeHighPrec();
    if (!(ulFlags & kFLAG_SKIP_DRAW)) {
        callHook(g_engineHooks.pSceneBeginGraph);
        callHook(g_engineHooks.pSceneExecute);
        callHook(g_engineHooks.pSceneEndGraph);
    }
    ulDrawPhaseTime = getTimeHighPrec() - start;

    ulUserExecuteStartTime = getTime();
    ulUserExecuteStartTimeHighPrec = getTimeHighPrec();
    runUserExecute();
    ulUserExecuteTime = getTimeHighPrec() - ulUserExecuteStartTimeHighPrec;
    if (ulFlags & kFLAG_TERMINATED)
        return;

    start = getTimeHighPrec();
    callHook(g_engineHooks.pCheckKill);
    ulControlPhaseTime = getTimeHighPrec() - start;

    callHook(g_engineHooks.pSceneWaitFrame);
}

void _sSystem::terminate()
{
    if (g_terminated)
        return;
    g_terminated = true;
    runUserTerminate();
    if (g_engineHooks.pFixTerminate)
        g_engineHooks.pFixTerminate();
    callHook(g_engineHooks.pSceneTerminate);
    callHook(g_engineHooks.pSceneTerminateShader);
    callHook(g_engineHooks.pSceneTerminateGraph);
    destroyThreadPool();
    _sMemoryManager::terminatePartition();
    ulFlags |= kFLAG_TERMINATED;
}

// Both clocks are taken modulo 2^32: cutting the seconds to 32 bits first gives the same result.
uint32_t _sSystem::getTime()
{
    const ko::platform::TimeOfDay now = ko::platform::timeOfDay();
    return uint32_t(now.seconds) * 1000u + now.microseconds / 1000u;
}

uint32_t _sSystem::getTimeHighPrec()
{
    if (!(ulFlags & kFLAG_HIGH_PREC_CLOCK))
        return getTime() * 1000u;
    const ko::platform::TimeOfDay now = ko::platform::timeOfDay();
    return uint32_t(now.seconds) * 1000000u + now.microseconds;
}

uint32_t _sSystem::getFrameTime()
{
    return ulUserExecuteStartTime;
}

uint32_t _sSystem::getFrameTimeHighPrec()
{
    if (ulFlags & kFLAG_HIGH_PREC_CLOCK)
        return ulUserExecuteStartTimeHighPrec;
    return ulUserExecuteStartTime * 1000u;
}

uint32_t _sSystem::getFPS()
{
    const uint32_t now = getTime();
    const uint32_t elapsed = now - g_fpsTime;
    if (elapsed > 1000) {
        g_fpsValue = ((ulCount - g_fpsCount) * 1000u + 1000u) / elapsed;
        g_fpsTime = now;
        g_fpsCount = ulCount;
    }
    return g_fpsValue;
}

void _sSystem::sleepMilliSec(uint32_t ms)
{
    // In 64 bits: ms * 1000 overflows 32 bits from 4294968 ms (about 72 minutes) on.
    dravik::sleep(long(ms) * 1000L + 1L);
}

bool _sSystem::createThreadPool()
{
    if (pThreadPool)
        return false;
    pThreadPool = nuvo::create<dravik::ThreadPool>();
    if (!pThreadPool)
        return false;
    return pThreadPool->initialize(nWorkerThreads);
}

void _sSystem::destroyThreadPool()
{
    if (!pThreadPool)
        return;
    pThreadPool->cancel();
    pThreadPool->waitIdle(-1);
    pThreadPool->terminate();
    nuvo::destroy(pThreadPool);
    pThreadPool = nullptr;
}

void _sSystem::enableIniFile(bool enable)
{
    if (enable)
        ulFlags &= ~kFLAG_INI_DISABLED;
    else
        ulFlags |= kFLAG_INI_DISABLED;
}

int _sSystem::loadInitializeFile(const char* path)
{
    if (!path)
        return 0;
    nuvo::HostFile file;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK)
        return 0;
    // The settings text is at most 4095 bytes, terminated.
    char text[4096];
    size_t n = 0;
    // A file that fails part-way (a folder, a medium error) is treated as one that cannot be read.
    if (file.read(text, sizeof(text) - 1, &n) != nuvo::HostFile::RESULT_OK || n == 0)
        return 0;
    text[n] = '\0';
    return _sRegistry::_globalRegistry._parse(text) ? 1 : 0;
}

const char* _sSystem::getCommandLine()
{
    return g_pCmdLine;
}

const char* _sSystem::getWorkDirectory()
{
    return strExecPath;
}

bool _sSystem::setWorkDirectory(const char* path)
{
    if (!path)
        return false;
    return copyFitting(strExecPath, sizeof(strExecPath), path, std::strlen(path));
}

char* _sSystem::strcpy(char* dst, const char* src)
{
    if (!dst)
        return nullptr;
    if (!src) {
        dst[0] = '\0';
        return dst;
    }
    return std::strcpy(dst, src);
}

uint32_t _sSystem::strlen(const char* s)
{
    return s ? uint32_t(std::strlen(s)) : 0;
}

const char* _sSystem::u32ToBitStr(uint32_t value)
{
    static char text[36];
    int n = 0;
    for (int bit = 31; bit >= 0; --bit) {
        text[n++] = (value >> bit) & 1 ? '1' : '0';
        if (bit % 8 == 0 && bit != 0)
            text[n++] = '.';
    }
    text[n] = '\0';
    return text;
}
