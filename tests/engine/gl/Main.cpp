// The drawing tests share one window and GL context, opened through the engine's own graphics
// start-up once per process, on the X server of the test run (Xvfb with Mesa's software renderer),
// and the object system that the scene classes need, started before the graphics and ended after.
// A set-up that cannot open the display or make the context fails every test (tests/TestMain.h).

// Before the X headers, whose macros (None, Bool) would break GoogleTest's.
#include "tests/TestMain.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/X11proc.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/WindowResize.h"

namespace gltest {

int g_xErrors = 0;

namespace {

// Installed before the engine's error hook, which hands every X error on to it: the tests provoke
// errors on purpose and go on.
int recordXError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "the drawing tests need an X server: run them under scripts/xserver.sh";
        XSetErrorHandler(recordXError);
        morvane::System::initializeSystem(0, nullptr);
        ASSERT_NE(morvane::Object::getObjectSystem(), nullptr) << "the object system did not start";
        _sSystem::create();
        _sSystem::ulWindowSizeX = kWindowWidth;
        _sSystem::ulWindowSizeY = kWindowHeight;
        _sScene::initializeGraph(nullptr);
        ASSERT_TRUE(_sSystem::ulFlags & _sSystem::kFLAG_GRAPHICS_UP) << sWinProc_GetLastError();
        _sScene::initialize();
    }

    // The display stays open to the end of the process: closing it unloads the GL driver, whose
    // own allocations the leak checker could then no longer tell from the program's.
    void TearDown() override
    {
        _sScene::terminate();
        _sScene::terminateGraph();
        morvane::System::terminateSystem();
    }
};

// Every test starts without the GL errors an earlier test left pending: GL keeps an error flag
// until it is read, so a test's own glGetError check would otherwise see another test's fault.
class GlErrorReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { clearGlErrors(); }
};

} // namespace

} // namespace gltest

// Mesa's software driver keeps some compiler allocations to the end of the process (it compiles
// its clear and ARB-program code on first use); they are the driver's, not the engine's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

int main(int argc, char** argv)
{
    // Mesa's software renderer, also when the variable is not set by the caller.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return testmain::run(argc, argv, new gltest::GraphicsEnvironment, new gltest::GlErrorReset);
}
