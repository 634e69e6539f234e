#include "app/main/UserHooks.h"

#include <cstdio>

#include "app/base/cSettingFile.h"
#include "app/main/cApplication.h"
#include "core/morvane/ChunkProcessor.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/system/sSystem.h"
#include "media/audio/caCueSheetADX.h"

namespace {

// A value of a range that is a whole multiple of 8, else the fallback; absent or no number also
// gives the fallback.
uint32_t windowSize(const cSettingFile& file, const char* key, int64_t minimum, int64_t maximum,
                    uint32_t fallback)
{
    int32_t value = 0;
    if (!file.getIntValue("Graphics", key, minimum, maximum, &value) || value % 8 != 0)
        return fallback;
    return uint32_t(value);
}

} // namespace

sStartupSettings readStartupSettings(const cSettingFile* settingsFile)
{
    sStartupSettings settings;
    if (!settingsFile)
        return settings;
    const cSettingFile& file = *settingsFile;
    settings.loaded = true;
    // The section is written "[ Graphics ]": a header "[Graphics]" names "Graphics]" and is not
    // this one.
    settings.width = windowSize(file, "Width", 640, 1600, sStartupSettings::kDEFAULT_WIDTH);
    if (file.getValue("Graphics", "Width"))
        settings.height = windowSize(file, "Height", 400, 1200, sStartupSettings::kDEFAULT_HEIGHT);
    // An interval past 4 would stall every frame for most of a second; it counts as absent.
    int32_t interval = 1;
    if (!file.getIntValue("DebugSetting", "SYNCMODE", 0, 4, &interval))
        interval = 1;
    settings.interval = uint32_t(interval);
    int32_t step = 0;
    if (file.getIntValue("DebugSetting", "FRAME_STEP_MS", 0, 1000, &step))
        settings.frameStepMs = uint32_t(step);
    int32_t every = 0;
    if (file.getIntValue("DebugSetting", "FRAME_LOG", 0, 1000000, &every))
        settings.frameLogEvery = uint32_t(every);
    int32_t cues = 0;
    settings.cueLog = file.getIntValue("DebugSetting", "CUE_LOG", 0, 1, &cues) && cues == 1;
    return settings;
}

void userInitializeGame()
{
    gApp.checkCmdLine();
    morvane::ChunkProcessorBinary::_verifyCRC = false;
    _sScene::setIsUseFBO(true);

    const sStartupSettings settings = readStartupSettings(gApp.settings());
    if (settings.loaded)
        _sSystem::ulFlags |= _sSystem::kFLAG_FULLSCREEN;
    _sSystem::ulWindowSizeX = settings.width;
    _sSystem::ulWindowSizeY = settings.height;
    std::snprintf(_sSystem::strTitleName, sizeof(_sSystem::strTitleName), "%s", kWINDOW_TITLE);
    _sSystem::ulIntervalCount = settings.interval;
    gApp.frameStepMs = int32_t(settings.frameStepMs);
    gApp.frameLogEvery = settings.frameLogEvery;
    caCueSheetADX::logCues = settings.cueLog;
    if (settings.interval == 0)
        _sSystem::ulFlags |= _sSystem::kFLAG_NO_FRAME_WAIT;
    _sSystem::ulFlags |= _sSystem::kFLAG_XLIB_THREADS;
    _sSystem::nWorkerThreads = 1;

    _sSystem::initialize(nullptr, kENGINE_VERSION);
    if (!(_sSystem::ulFlags & _sSystem::kFLAG_INITIALIZED))
        return; // the reason is printed; the engine ends without a frame

    _sMatrixStack::initialize();
    _sFix::initialize(true, kFIX_FONT_FOLDER);
    _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
    gApp.create();
}

void userExecuteGame()
{
    _sFix::clear();
    if (!gApp.run())
        _sSystem::terminate();
}

void userTerminateGame()
{
    gApp.destroy();
}
