// A small program on the engine: it supplies the game's three hooks, opens the window, clears a
// few frames in changing colours, checks one of them by reading it back, and ends. Its exit status
// is the engine's: 0 after an orderly run, 1 when the graphics could not start.
#include <GL/gl.h>

#include <cstdio>

#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"

namespace {

const uint32_t kFrames = 30;
const uint32_t kCheckedFrame = 10;
uint32_t g_frame = 0;
uint32_t g_firstFrameTime = 0;
bool g_started = false;

// The colour of a frame: red, green and blue by turns.
_sSerial::_sColor8 colourOf(uint32_t frame)
{
    static const uint32_t kColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    return _sSerial::_sColor8(kColours[frame % 3]);
}

bool pixelIs(uint32_t argb)
{
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(int(_sSystem::ulWindowSizeX / 2), int(_sSystem::ulWindowSizeY / 2), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    return rgba[0] == ((argb >> 16) & 0xFF) && rgba[1] == ((argb >> 8) & 0xFF)
           && rgba[2] == (argb & 0xFF);
}

} // namespace

void _sSystem::userInitialize()
{
    std::snprintf(strTitleName, sizeof(strTitleName), "%s", "engine demo");
    ulWindowSizeX = 320;
    ulWindowSizeY = 240;
    ulIntervalCount = 1;
    ulFlags |= kFLAG_XLIB_THREADS;
    nWorkerThreads = 1;
    _sScene::setIsUseFBO(true);
    initialize(nullptr, 0x04112904);
    g_started = (ulFlags & kFLAG_INITIALIZED) != 0;
    if (!g_started)
        std::printf("enginedemo: the engine did not start\n");
}

void _sSystem::userExecute()
{
    if (!g_started)
        return;
    if (g_frame == 0)
        g_firstFrameTime = getTime();
    const _sSerial::_sColor8 colour = colourOf(g_frame);
    _sRender::clear(true, true, false, colour, 1.0f, 0);
    if (g_frame == kCheckedFrame && !pixelIs(colour.color)) {
        std::printf("enginedemo: frame %u does not show its clear colour\n", g_frame);
        slTerminateStatus = 2;
    }
    if (++g_frame == kFrames) {
        std::printf("enginedemo: %u frames shown in %u ms\n", ulCount,
                    getTime() - g_firstFrameTime);
        terminate();
    }
}

void _sSystem::userTerminate()
{
    std::printf("enginedemo: shutting down after %u frames\n", g_frame);
}
