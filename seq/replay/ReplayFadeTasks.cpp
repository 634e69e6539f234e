/*
 * Turns elapsed frame-clock time into a progress value that each fade maps to a black overlay's
 * alpha or to a music level. The race ticks a task, onTick computes the progress and customTick
 * applies it; the screen fades then draw the stored alpha in onDraw.
 */
#include "seq/replay/ReplayFadeTasks.h"

#include "app/base/cTimer.h"
#include "app/cPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/adx_talk.h"

namespace {

void musicLevel(int32_t level)
{
    caPlayADX* music = g_caAppAudio.musicPlayer;
    if (music && music->handle)
        ADXT_SetOutVol(static_cast<AdxtHandle>(music->handle), caUtil::volumeOf(level));
}

cBgmFadeOutTask::LevelSink s_levelSink = &musicLevel;

} // namespace

int32_t cFadeTask::progressOf(int32_t elapsedMs, int32_t durationMs)
{
    if (durationMs <= 0 || elapsedMs <= 0)
        return 0;
    // The 64-bit product cannot overflow on long waits. 500 ms of 1000 gives 127500 / 1000 = 127.
    const int64_t p = int64_t(elapsedMs) * 255 / durationMs;
    return p > 255 ? 255 : int32_t(p);
}

void cFadeTask::onTick()
{
    const int32_t now = cTimer::now();
    // The first two ticks both retake the start time and report 0, so time spent before the second
    // tick does not shorten the fade.
    if (phase < 2) {
        startTime = now;
        progress = 0;
        ++phase;
    } else {
        progress = progressOf(now - startTime, duration);
    }
    customTick(progress);
}

void cFadeScreenTask::onDraw()
{
    _sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER);
    if (!screen)
        return;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    screen->getViewport(&x, &y, &width, &height);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(kSORT_GROUP);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setColor(_sSerial::_sColor8(0, 0, 0, uint8_t(alpha)));
    cPrimitive::setRectangle(0.0f, 0.0f, float(width), float(height), kDEPTH);
    cPrimitive::end(screen);
}

void cFadeInTask::customTick(long p)
{
    alpha = 255 - int32_t(p);
    // Progress 255 means alpha 0, so nothing visible is lost by the deletion.
    if (p > 254)
        requestDelete();
}

void cFadeOutTask::customTick(long p)
{
    alpha = int32_t(p);
}

int32_t cBgmFadeOutTask::levelOf(long p, int32_t level)
{
    // At p 127 and level 200 this is 128 * 200 / 255 = 100.
    const long value = (255 - p) * level / 255;
    return value < 0 ? 0 : value > 255 ? 255 : int32_t(value);
}

void cBgmFadeOutTask::setLevelSink(LevelSink sink)
{
    s_levelSink = sink ? sink : &musicLevel;
}

void cBgmFadeOutTask::customTick(long p)
{
    s_levelSink(levelOf(p, startLevel));
}
