#include "cabinet/sArcadeManager.h"

#include "cabinet/sArcadeManagerSettings.h"
#include "core/nuvoset/Platform.h"
#include "platform/kswap/kswapapi.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace arcade {

_sArcadeContext _sArcadeManager::_arcadeContext = {};

namespace {

constexpr const char* kSTATE_FOLDER = "state";
constexpr const char* kMARKER_FOLDER = "platform";
constexpr const char* kMARKER_FILE = "testmode";
constexpr const char* kLIBRARY_SUBFOLDER = "lib";
constexpr uint32_t kKSWAP_INTERVAL_MS = 1000;

struct Kswap
{
    std::mutex lock;
    void* handle = nullptr;
    kswap::CollectFunction collect = nullptr;
    uint32_t intervalMs = kKSWAP_INTERVAL_MS;
    bool called = false; // the library was called at least once since loading
    std::chrono::steady_clock::time_point lastCall;
    uint64_t calls = 0;
};

Kswap& kswapState()
{
    static Kswap state;
    return state;
}

struct Folders
{
    std::mutex lock;
    std::string state = kSTATE_FOLDER;
    std::string marker = std::string(kSTATE_FOLDER) + "/" + kMARKER_FOLDER + "/" + kMARKER_FILE;
    std::string libraryOverride;
    std::string library;
};

Folders& folders()
{
    static Folders state;
    return state;
}

// "<folder of the running program>/lib"; "lib" when the program's path cannot be read.
std::string builtInLibraryFolder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return kLIBRARY_SUBFOLDER;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash)
        return kLIBRARY_SUBFOLDER;
    *slash = '\0';
    return std::string(path) + "/" + kLIBRARY_SUBFOLDER;
}

void copyText(char* destination, size_t size, const char* source)
{
    std::snprintf(destination, size, "%s", source ? source : "");
}

void unloadLocked(Kswap& state)
{
    if (state.handle)
        dlclose(state.handle);
    state.handle = nullptr;
    state.collect = nullptr;
    state.called = false;
    state.calls = 0;
}

// Makes every missing folder of the path; true when it ends as a folder.
bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void _sArcadeManager::initialize(const sDeviceSettings& settings)
{
    copyText(_arcadeContext.mainBoardId, sizeof(_arcadeContext.mainBoardId), settings.mainBoardId);
    copyText(_arcadeContext.mediaBoardId, sizeof(_arcadeContext.mediaBoardId),
             settings.mediaBoardId);
    copyText(_arcadeContext.serial, sizeof(_arcadeContext.serial), settings.serialId);
    _arcadeContext.networkFlags = _sArcadeContext::NETWORK_DHCP;
    _arcadeContext.staticGateway = 0;

    std::string folder;
    {
        Folders& paths = folders();
        std::lock_guard<std::mutex> guard(paths.lock);
        paths.library =
            paths.libraryOverride.empty() ? builtInLibraryFolder() : paths.libraryOverride;
        folder = paths.library;
    }

    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    unloadLocked(state);
    if (settings.kswapLibrary[0] == '\0')
        return;
    if (!isPlainFileName(settings.kswapLibrary)) {
        nuvo::Platform::printf("[Device] KSWAP_LIBRARY: not a plain file name, not loaded\n");
        return;
    }
    std::string path = folder + "/" + settings.kswapLibrary;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return; // the library is optional: its absence is the normal case off the cabinet
    void* symbol = dlsym(handle, kswap::kCOLLECT_SYMBOL);
    if (!symbol) {
        nuvo::Platform::printf("%s: no %s, not used\n", path.c_str(), kswap::kCOLLECT_SYMBOL);
        dlclose(handle);
        return;
    }
    state.handle = handle;
    state.collect = reinterpret_cast<kswap::CollectFunction>(symbol);
}

void _sArcadeManager::terminate()
{
    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    unloadLocked(state);
}

long _sArcadeManager::kswap_collect(long amount)
{
    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.collect)
        return -1;
    auto now = std::chrono::steady_clock::now();
    if (state.called && now - state.lastCall < std::chrono::milliseconds(state.intervalMs))
        return 0;
    state.called = true;
    state.lastCall = now;
    ++state.calls;
    return state.collect(amount);
}

bool _sArcadeManager::isKswapLoaded()
{
    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.collect != nullptr;
}

bool _sArcadeManager::prepareJumpToTestMode()
{
    std::string folder;
    std::string marker;
    {
        Folders& paths = folders();
        std::lock_guard<std::mutex> guard(paths.lock);
        folder = paths.state + "/" + kMARKER_FOLDER;
        marker = paths.marker;
    }
    if (!makeFolders(folder)) {
        nuvo::Platform::printf("%s: folder cannot be made, no test-mode marker\n", folder.c_str());
        return false;
    }
    // O_NOFOLLOW: a link planted in the marker's place must not make us truncate its target.
    int descriptor =
        open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        nuvo::Platform::printf("%s: cannot be created\n", marker.c_str());
        return false;
    }
    return close(descriptor) == 0;
}

const char* _sArcadeManager::getStateFolder()
{
    Folders& paths = folders();
    std::lock_guard<std::mutex> guard(paths.lock);
    return paths.state.c_str();
}

const char* _sArcadeManager::getMarkerPath()
{
    Folders& paths = folders();
    std::lock_guard<std::mutex> guard(paths.lock);
    return paths.marker.c_str();
}

const char* _sArcadeManager::getLibraryFolder()
{
    Folders& paths = folders();
    std::lock_guard<std::mutex> guard(paths.lock);
    if (paths.library.empty())
        paths.library =
            paths.libraryOverride.empty() ? builtInLibraryFolder() : paths.libraryOverride;
    return paths.library.c_str();
}

namespace test {

void setStateFolder(const char* folder)
{
    Folders& paths = folders();
    std::lock_guard<std::mutex> guard(paths.lock);
    paths.state = folder ? folder : kSTATE_FOLDER;
    paths.marker = paths.state + "/" + kMARKER_FOLDER + "/" + kMARKER_FILE;
}

void setLibraryFolder(const char* folder)
{
    Folders& paths = folders();
    std::lock_guard<std::mutex> guard(paths.lock);
    paths.libraryOverride = folder ? folder : "";
    paths.library.clear();
}

void setKswapInterval(uint32_t milliseconds)
{
    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.intervalMs = milliseconds;
}

uint64_t kswapCallsMade()
{
    Kswap& state = kswapState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.calls;
}

} // namespace test

} // namespace arcade
