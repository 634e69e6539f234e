#pragma once
// The engine's graphics for a benchmark: the object system, then a window and GL context opened
// through the engine's own start-up (Mesa's software renderer under xvfb-run); and the one set-up
// a program's cases share on them, with the skip of a case when it could not be made. Include it
// in one source file of a benchmark: it defines the leak checker's suppressions for the GL driver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "core/morvane/System.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"

namespace enginegraphics {

// True when the graphics are up, in a window of the given size; false without an X server.
inline bool start(uint32_t width = 256, uint32_t height = 256)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    morvane::System::initializeSystem(0, nullptr);
    if (!std::getenv("DISPLAY"))
        return false;
    _sSystem::create();
    _sSystem::ulWindowSizeX = width;
    _sSystem::ulWindowSizeY = height;
    _sScene::initializeGraph(nullptr);
    if ((_sSystem::ulFlags & _sSystem::kFLAG_GRAPHICS_UP) == 0)
        return false;
    _sScene::initialize();
    return true;
}

// The program's one T, made at its first use and left to the end of the process: what it holds
// draws through the engine, which is never ended either.
template <class T>
T& shared()
{
    static T* instance = new T();
    return *instance;
}

// True, with the case skipped for T::kLACK, when the set-up could not be made (its `ready`
// false: no X server, no programs, no data).
template <class T>
bool skipped(benchmark::State& state, const T& setUp)
{
    if (setUp.ready)
        return false;
    state.SkipWithError(T::kLACK);
    return true;
}

} // namespace enginegraphics

// Mesa's software driver keeps some allocations to the end of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}
